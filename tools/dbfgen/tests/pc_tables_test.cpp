// The PC dictionary tables as dbfgen --pc-tables writes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbf_compiler.h"
#include "dbf_logger_names.h"
#include "dbf_pc_tables.h"

namespace {

// A file that cannot be opened gives an empty string and no error, so the caller's own checks must
// notice it. Binary mode keeps line ends as they are on disk.
std::string readFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The line of a generated table that holds `what`, or "" when none does.
std::string lineWith(const std::string& text, const std::string& what) {
    size_t p = text.find(what);
    if (p == std::string::npos) return "";
    // On the first line rfind returns npos, and npos + 1 wraps to 0, the start of the text. On a
    // last line without a newline, substr cuts the oversized length at the end.
    size_t a = text.rfind('\n', p) + 1;
    return text.substr(a, text.find('\n', p) - a);
}

// Zero-based table row of a line: the generated tables hold two comment lines
// and then one line per row.
int rowOf(const std::string& text, const std::string& what) {
    // Counts the newlines before the first match: three of them put it on the fourth line, which
    // is row 1. Since -1 means not found, search for something that the two comment lines do not
    // contain.
    size_t p = text.find(what);
    if (p == std::string::npos) return -1;
    int lines = 0;
    for (size_t i = 0; i < p; ++i) lines += text[i] == '\n';
    return lines - 2;
}

const char* kSmall =
    "enum ON 0x00268004 text=\"On\"\n"
    "enum SPECTRALdegree 0x009CC004 text=\"Degrees\" short=\"\\xB0\"\n"
    "enum MASKnone 0x00824084\n"
    "enum MASKClkCoax 0x00D44084\n"
    "enum Tavishel 0x004EC084 pc=TAVISHEL\n"
    "enum ACQfastFraming 0x01730004 side=board\n"
    "enum EMAILexportAll -1 side=pc text=\"\"\n"
    "enum EMAILsend -2 side=pc\n"
    "param acqMgr_acqCount 0x00004058 longlong full=\"Acquisition Count\"\n"
    "param acqMgr_zvhMode 0x00934070 enum list=ON value=ON full=\"Acquisition Mode\" abbr=\"Mode\"\n"
    "param signalPathMgr_bandwidth 0x0051005C float elems=4\n"
    "param dsyMgr_screenTextXPos 0x00480050 short elems=8\n"
    "param acqMgr_runAgg 0x00010064 aggregate members=acqMgr_acqCount side=board\n"
    "param limitTest_SRQOnFailure -1 side=pc\n"
    "param limitTest_UIhorzDelta -2 side=pc elems=4\n";

TEST(DbfgenPcTables, RowsLabelsTextsAndTheTwoEnumsFollowTheMarks) {
    DbfPcTables t;
    std::string error;
    ASSERT_TRUE(dbfPcTables(kSmall, "s", 6, 7, t, error)) << error;

    // Positive identifiers in their own row, negative ones after row 1998 in the
    // order -1, -2; labels by used row in row order.
    EXPECT_EQ(lineWith(t.serverParams, "\"acqMgr_acqCount\""), "{0x00004058, \"acqMgr_acqCount\", 0, 5001, 5002, 7},");
    EXPECT_EQ(rowOf(t.serverParams, "\"acqMgr_acqCount\""), 1);
    // A positive identifier's row is the identifier shifted right by 14, here 288. Rows without a
    // parameter are still written, which is why the table has 2048 lines of rows.
    EXPECT_EQ(rowOf(t.serverParams, "\"dsyMgr_screenTextXPos\""), 0x480050 >> 14);
    // Each used row takes two label numbers from 5001 on. The used rows are 1, 288, 324 and 589,
    // so bandwidth, the third, gets 5001 + 2 * 2 = 5005 and 5006. The first of a pair is the
    // abbreviated label, the second the full one.
    EXPECT_EQ(lineWith(t.serverParams, "signalPathMgr_bandwidth"), "{0x0051005C, \"signalPathMgr_bandwidth\", 4, 5005, 5006, 7},");
    EXPECT_EQ(lineWith(t.serverParams, "acqMgr_zvhMode"), "{0x00934070, \"acqMgr_zvhMode\", 0, 5007, 5008, 7},");
    EXPECT_EQ(lineWith(t.serverParams, "limitTest_SRQ"), "{-1, \"limitTest_SRQOnFailure\", 0, 5009, 5010, 7},");
    // A negative identifier n lies in row 1998 - n, so -1 gives 1999 and -2 gives 2000.
    EXPECT_EQ(rowOf(t.serverParams, "limitTest_SRQ"), 1999);
    EXPECT_EQ(rowOf(t.serverParams, "limitTest_UIhorzDelta"), 2000);
    EXPECT_EQ(lineWith(t.serverParams, "limitTest_UIhorzDelta"), "{-2, \"limitTest_UIhorzDelta\", 4, 5011, 5012, 7},");
    EXPECT_EQ(std::count(t.serverParams.begin(), t.serverParams.end(), '\n'), 2 + 2048);
    // Drops the text before the second newline, because the comment lines of the client and server
    // tables may differ while their rows must not.
    auto rows = [](const std::string& t) { return t.substr(t.find('\n', t.find('\n') + 1)); };
    // Comparing inside EXPECT_TRUE keeps a failure from printing both tables in full.
    EXPECT_TRUE(rows(t.clientParams) == rows(t.serverParams));
    EXPECT_EQ(t.serverParams.find("acqMgr_runAgg"), std::string::npos);

    // Labels: full=/abbr=, a readable name otherwise, "%d" on arrays.
    for (const char* l : {"5001 = \"Acquisition Count\"", "5002 = \"Acquisition Count\"", "5005 = \"Ch%d Bandwidth\"",
                          "5006 = \"Ch%d Bandwidth\"", "5007 = \"Mode\"", "5008 = \"Acquisition Mode\"",
                          "5004 = \"Screen Text X Pos %d\"", "5010 = \"SRQ On Failure\""})
        EXPECT_NE(t.labels.find(l), std::string::npos) << l << "\n" << t.labels;

    // Enumerators: texts, the PC spelling, icons 10000 + 2k, -1 and -2 after row 1483.
    EXPECT_EQ(lineWith(t.serverEnums, "\"ON\""), "{0x00268004, \"ON\", \"On\", \"\", 10000},");
    // In C++ a \x escape swallows all hex digits that follow it, so the literal is closed right
    // after B0 and an empty one joined on. Icon 10006 is the fourth used row, after ON, Tavishel
    // and MASKnone.
    EXPECT_EQ(lineWith(t.serverEnums, "SPECTRALdegree"), "{0x009CC004, \"SPECTRALdegree\", \"Degrees\", \"\\xB0\"\"\", 10006},");
    EXPECT_EQ(lineWith(t.serverEnums, "MASKClkCoax"), "{0x00D44084, \"MASKClkCoax\", \"Clk Coax\", \"\", 10008},");
    EXPECT_EQ(lineWith(t.serverEnums, "TAVISHEL"), "{0x004EC084, \"TAVISHEL\", \"Tavishel\", \"\", 10002},");
    // The opening text "TAVISHEL", with its quotes, comma and space is 12 characters long, so the
    // first "Tavishel" must be the display text beside it and not a name of its own.
    EXPECT_EQ(t.serverEnums.find("\"Tavishel\","), t.serverEnums.find("\"TAVISHEL\", ") + 12);
    EXPECT_EQ(t.serverEnums.find("ACQfastFraming"), std::string::npos);
    EXPECT_EQ(rowOf(t.serverEnums, "EMAILexportAll"), 1484);
    // An explicit text="" stays empty, whereas EMAILsend, which has no text=, gets Send from its
    // name.
    EXPECT_EQ(lineWith(t.serverEnums, "EMAILexportAll"), "{-1, \"EMAILexportAll\", \"\", \"\", 10010},");
    EXPECT_EQ(lineWith(t.serverEnums, "EMAILsend"), "{-2, \"EMAILsend\", \"Send\", \"\", 10012},");
    EXPECT_EQ(std::count(t.serverEnums.begin(), t.serverEnums.end(), '\n'), 2 + 1495);

    // The type library's enums: the knob pseudo-parameters first, then row order.
    size_t top = t.idl.find("PARAM_mpk_top = 1,\n    PARAM_mpk_bottom = 2,\n    PARAM_acqMgr_acqCount = 0x00004058,");
    EXPECT_NE(top, std::string::npos) << t.idl;
    // The missing comma after -2 shows that it closes the parameter enum.
    EXPECT_LT(t.idl.find("PARAM_limitTest_SRQOnFailure = -1,"), t.idl.find("PARAM_limitTest_UIhorzDelta = -2\n"));
    EXPECT_NE(t.idl.find("ENUM_TAVISHEL = 0x004EC084"), std::string::npos);
    EXPECT_NE(t.idl.find("ENUM_EMAILsend = -2\n} ISDBENUM_TYPE;"), std::string::npos);
    EXPECT_EQ(t.idl.find("ACQfastFraming"), std::string::npos);
    EXPECT_EQ(std::count(t.idl.begin(), t.idl.end(), '"') / 2, 2);  // the two help strings
}

// Labels derived from names: capitals as words, "UI" twins by the setting's
// name, abbreviations glued to the next word kept whole.
TEST(DbfgenPcTables, LabelsDerivedFromNamesReadAsWords) {
    // Each pair is a parameter name and the label expected from it. A %d in the label makes the
    // parameter an array of four in the generated source.
    const std::pair<const char*, const char*> cases[] = {
        {"acqMgr_acqCount", "Acq Count"},
        {"limitTest_SRQOnFailure", "SRQ On Failure"},
        {"signalPathMgr_UIbandwidth", "Ch%d Bandwidth"},
        {"trigMgr_UImainTriggerLevel", "Main Trigger Level"},
        {"trigMgr_UIBTrigger", "B Trigger"},
        {"trigMgr_uiMainType", "Main Type"},
        {"tposMgr_UIchannelDeskew", "Channel Deskew %d"},
        {"measMgr_UIMeasString", "Meas String"},
        {"trigMgr_UImainLogicCh1Threshold", "Main Logic Ch 1 Threshold"},
        {"trigMgr_mainTriggerInit50", "Main Trigger Init 50"},
        {"mainMenu_uiState", "State"},
        {"userMgr_uidNumber", "Uid Number"},
        {"realDateTime_currentGMTtime", "Current GMT Time"},
        {"gpibMgr_IOdevice", "IO Device"},
        {"trigMgr_presampleAMIbits", "Presample AMI Bits"},
        {"horzCmdr_mainSIsetting", "Main SI Setting"},
        {"trevanish_refTSfracSec", "Ref TS Frac Sec"},
        {"triggerMgr_triggerVidNTSCOnLine", "Trigger Vid NTSC On Line"},
        {"dsyMgr_MPKActive", "MPK Active"},
        {"cursorMgr_cursor1HBarPos", "Cursor 1 H Bar Pos"},
        {"wfmMgr_lastSelectedCHAN", "Last Selected CHAN"},
        {"horzCmdr_mainRLenRestricted", "Main R Len Restricted"},
        {"plainname", "Plainname"},
    };
    std::string source;
    int row = 1;
    for (const auto& [name, label] : cases) {
        const bool array = std::string(label).find("%d") != std::string::npos;
        char id[16];
        // Rows count up from 1, giving 0x00004054, 0x00008054 and so on, so label numbers follow
        // the order of the cases. The ten characters and the NUL fit in id.
        std::snprintf(id, sizeof id, "0x%08X", (row++ << 14) | 0x54);
        source += std::string("param ") + name + " " + id + " long" + (array ? " elems=4" : "") + "\n";
    }
    DbfPcTables t;
    std::string error;
    // row has moved one past the last case, so row - 1 is the number of parameters; the source has
    // no enumerators.
    ASSERT_TRUE(dbfPcTables(source, "s", row - 1, 0, t, error)) << error;
    int label = 5001;
    for (const auto& [name, expected] : cases) {
        // With neither full= nor abbr= both labels of a pair hold the same text. The closing quote
        // and newline in the search make sure that nothing follows it.
        for (int k : {0, 1})
            EXPECT_NE(t.labels.find(std::to_string(label + k) + " = \"" + expected + "\"\n"), std::string::npos)
                << name << " should read \"" << expected << "\"\n" << t.labels;
        label += 2;
    }
}

TEST(DbfgenPcTables, PcOnlyEntriesStayOutOfTheBoardsFileAndNameTables) {
    std::string small = kSmall, boardOnly;
    std::istringstream in(small);
    // getline removes the newline, so it is put back on each line that is kept. What remains is
    // kSmall without its side=pc entries.
    for (std::string l; std::getline(in, l);)
        if (l.find("side=pc") == std::string::npos) boardOnly += l + "\n";
    std::vector<uint8_t> a, b;
    std::string error, la, lb;
    ASSERT_TRUE(dbfCompile(small, "s", a, error)) << error;
    ASSERT_TRUE(dbfCompile(boardOnly, "s", b, error)) << error;
    // The whole files are compared, with the header's stamp and CRC, so PC-only lines must not
    // influence those words either.
    EXPECT_EQ(a, b);
    ASSERT_TRUE(dbfLoggerNames(small, "s", la, error)) << error;
    ASSERT_TRUE(dbfLoggerNames(boardOnly, "s", lb, error)) << error;
    EXPECT_EQ(la, lb);
    EXPECT_NE(la.find("ACQfastFraming"), std::string::npos);  // side=board stays on the board
    // pc= changes the spelling in the PC tables alone; the board's names keep the one in the
    // source.
    EXPECT_NE(la.find("Tavishel"), std::string::npos);
}

TEST(DbfgenPcTables, MisplacedEntriesMarksAndCountsAreRefusedNamingTheEntry) {
    // params and enums are the totals passed in. x_gap passes 7 parameters, the right total with
    // it added, so that the gap is what gets refused; the last two cases leave the totals
    // unchanged so that the count itself fails.
    struct Case {
        std::string extra;
        int params, enums;
        std::string error;
    } cases[] = {
        {"param x_neg -3 long\n", 6, 7, "s:16: negative identifier of x_neg without side=pc"},
        {"param x_neg -3\n", 6, 7, "s:16: negative identifier of x_neg without side=pc"},
        {"enum EMAILbad -3\n", 6, 7, "s:16: negative identifier of EMAILbad without side=pc"},
        {"param x_gap -4 side=pc\n", 7, 7, "s:16: PC parameter x_gap -4 leaves identifier -3 out"},
        {"enum EMAILgap -4 side=pc\n", 6, 8, "s:16: PC enumerator EMAILgap -4 leaves identifier -3 out"},
        {"param x_high 0x01F3C054 long\n", 7, 7, "s:16: parameter x_high 0x01F3C054 lies in row 1999"},
        {"enum Xhigh 0x01734004\n", 6, 8, "s:16: enumerator Xhigh 0x01734004 lies in row 1485"},
        {"param x_twin 0x00004054 long side=pc\n", 7, 7, "s:16: parameter x_twin takes row 1 of acqMgr_acqCount"},
        {"param x_name 0x00008054 long pc=TAVISHEL\n", 7, 7, "s:5: PC name TAVISHEL is already used on line 16"},
        {"param x_side 0x00008054 long side=both\n", 7, 7, "s:16: side must be pc or board"},
        {"enum Xfield 0x00008004 full=\"x\"\n", 6, 8, "s:16: field full does not apply to enumerator Xfield"},
        // a firmware-only entry added without side=board
        {"param acqMgr_newFlag 0x00008070 enum list=ON\n", 6, 7, "s:16: the PC tables hold 7 parameters, not 6 (last: acqMgr_newFlag"},
        {"enum ACQnew 0x00008004\n", 6, 7, "s:16: the PC tables hold 8 enumerators, not 7 (last: ACQnew"},
    };
    // The row limits follow from the shift by 14: 0x01F3C054 lands in 1999, the row of identifier
    // -1, and 0x01734004 in 1485, the row of -2. x_twin differs from acqMgr_acqCount in its low
    // bits but shares row 1.
    for (const Case& c : cases) {
        DbfPcTables t;
        std::string error;
        EXPECT_FALSE(dbfPcTables(std::string(kSmall) + c.extra, "s", c.params, c.enums, t, error)) << c.extra;
        // Only the start of the message is compared, so the case texts may stop before its end, as
        // the two count messages do.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.extra << " -> " << error;
        EXPECT_TRUE(t.serverParams.empty() && t.labels.empty() && t.idl.empty());
    }
    DbfPcTables t;
    std::string error;
    // The same entry that was refused for its count passes once marked side=board, with the totals
    // still at 6 and 7.
    EXPECT_TRUE(dbfPcTables(std::string(kSmall) + "param acqMgr_newFlag 0x00008070 enum list=ON side=board\n", "s", 6,
                            7, t, error))
        << error;
}

TEST(DbfgenPcTables, InstrumentSourceGivesTheWholePcVocabulary) {
    DbfPcTables t;
    std::string error;
    const std::string source = readFile(DBDEF_SOURCE);
    // Both totals are exact, so adding or removing an entry that belongs in the PC tables means
    // changing 1055 or 971 here.
    ASSERT_TRUE(dbfPcTables(source, DBDEF_SOURCE, 1055, 971, t, error)) << error;
    EXPECT_EQ(lineWith(t.serverParams, "\"acqMgr_acqCount\""), "{0x00004058, \"acqMgr_acqCount\", 0, 5001, 5002, 7},");
    EXPECT_EQ(rowOf(t.serverParams, "\"limitTest_SRQOnFailure\""), 1999);
    // Row 2047 is the table's last and belongs to identifier -49, since 1998 + 49 = 2047.
    EXPECT_EQ(rowOf(t.serverParams, "\"emailMgr_wfmAttachment\""), 2047);
    EXPECT_EQ(rowOf(t.serverEnums, "\"EMAILexportAll\""), 1484);
    EXPECT_NE(lineWith(t.serverEnums, "\"ACQbuttonStop\"").find(", 10000}"), std::string::npos);
    // With 971 enumerators the last one gets icon 10000 + 2 * 970 = 11940.
    EXPECT_NE(lineWith(t.serverEnums, "\"EMAILsend\"").find(", 11940}"), std::string::npos);
    for (const char* e : {"{0x009CC004, \"SPECTRALdegree\", \"Degrees\", \"\\xB0\"\"\",",
                          "{0x009E8004, \"SPECTRALradian\", \"Radians\", \"r\",",
                          "{0x00D68084, \"MASKE1Coax\", \"E1 Coax Pair (2.048 Mb/s)\", \"E1 Coax Pair\",",
                          "{0x016E0004, \"SCROLLfastForward\", \"FF\", \"\",", "{-1, \"EMAILexportAll\", \"\", \"\",",
                          "{0x00268004, \"ON\", \"On\", \"\",", "{0x00264004, \"OFF\", \"Off\", \"\",",
                          "{0x015B8004, \"TrevanishOverlay\",", "{0x004EC084, \"TAVISHEL\","})
        EXPECT_NE(t.serverEnums.find(e), std::string::npos) << e;
    for (const char* l : {"5001 = \"Acquisition Count\"", "5004 = \"Equivalent\\nTime\"", "5153 = \"Ch%d Bandwidth\"",
                          "\"Ch%d Coupling\""})
        EXPECT_NE(t.labels.find(l), std::string::npos) << l;
    // Tavishel is searched for together with its identifier because the bare word may still stand
    // as a display text; what must be gone is its use as the name.
    for (const char* gone : {"\"ACQfastFraming\"", "\"acqMgr_runAgg\"", "{0x004EC084, \"Tavishel\"", "\"FFOverlay\""})
        EXPECT_EQ((t.serverParams + t.serverEnums).find(gone), std::string::npos) << gone;
}

}  // namespace
