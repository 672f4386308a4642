// The server's dictionary look-ups, measurement messages and error texts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "isdb_dictionary.h"

namespace {

using osv::isdbDictionary;
using osv::kIsdbEnumTable;
using osv::kIsdbParamTable;

// Scans the raw table instead of asking the dictionary, so a test can compare the two. The
// identifier is checked first because a row with identifier 0 is unused and its name must not be
// compared. The first match wins, and -1 means no used row has the name.
int32_t paramRowOfName(const std::string& name)
{
    for (int r = 0; r < osv::kIsdbParamRows; ++r)
        if (kIsdbParamTable[r].id && name == kIsdbParamTable[r].name) return r;
    return -1;
}

TEST(IsdbDictionary, ParametersByNameIdentifierRowAndLabelNumbers)
{
    const auto& d = isdbDictionary();
    // The identifier carries its own row: 0x4058 >> 14 is 1, which is why row 1 of the table must
    // hold it. The bits below give type 22, from (0x4058 >> 2) & 0x1F.
    EXPECT_EQ(d.paramIdFromName("acqMgr_acqCount"), 0x4058);
    EXPECT_EQ(d.paramName(0x4058), "acqMgr_acqCount");
    EXPECT_EQ(kIsdbParamTable[1].id, 0x4058);
    EXPECT_EQ(d.shortLabelId(0x4058), 5001);
    EXPECT_EQ(d.longLabelId(0x4058), 5002);
    EXPECT_EQ(kIsdbParamTable[1].flags, 7u);
    // the PC-only settings: found by name, in the last rows from -1 on
    const int32_t first = d.paramIdFromName("limitTest_SRQOnFailure");
    const int32_t last = d.paramIdFromName("emailMgr_wfmAttachment");
    // These identifiers run downwards while the rows run upwards: -1 sits in row 1999 and -49 in
    // row 2047, so the row is 1998 minus the identifier. isdbRow cannot find them, because the
    // shift and mask turn -1 into 131071, past the table's 2048 rows.
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -49);
    EXPECT_EQ(paramRowOfName("limitTest_SRQOnFailure"), 1999);
    EXPECT_EQ(paramRowOfName("emailMgr_wfmAttachment"), 2047);
    EXPECT_EQ(kIsdbParamTable[0].id, 0);
    // knob pseudo-parameters, unknown names
    EXPECT_EQ(d.paramIdFromName("mpk_top"), 1);
    EXPECT_EQ(d.paramIdFromName("mpk_bottom"), 2);
    EXPECT_EQ(d.paramName(2), "mpk_bottom");
    // Names match by exact case and without a prefix; a miss gives 0, which no used row has as its
    // identifier.
    EXPECT_EQ(d.paramIdFromName("ACQMGR_ACQCOUNT"), 0);
    EXPECT_EQ(d.paramIdFromName("PARAM_acqMgr_acqCount"), 0);
    // 0x4054 also shifts down to row 1 but has type 21 instead of 22. A look-up must therefore
    // compare the whole identifier, or this one would get the name and labels of 0x4058.
    EXPECT_EQ(d.paramName(0x4054), "");
    EXPECT_EQ(d.shortLabelId(0x4054), 0);
    // element counts
    EXPECT_EQ(d.arrayLength(0x4058), 0);
    EXPECT_EQ(d.arrayLength(d.paramIdFromName("signalPathMgr_bandwidth")), 4);
    EXPECT_EQ(d.arrayLength(0x4054), -1);
    // Far fewer than the 2048 rows: unused rows stay out of the list, which otherwise keeps table
    // order from row 1 to row 2047.
    EXPECT_EQ(d.names().size(), 1055u);
    EXPECT_EQ(d.names().front(), "acqMgr_acqCount");
    EXPECT_EQ(d.names().back(), "emailMgr_wfmAttachment");
}

TEST(IsdbDictionary, LabelsShowTheElementNumber)
{
    const auto& d = isdbDictionary();
    const int32_t bw = d.paramIdFromName("signalPathMgr_bandwidth");
    const int32_t coupling = d.paramIdFromName("signalPathMgr_coupling");
    // The label shows index + 1, so index 3 reads Ch4 and index -1 reads Ch0. An index of -1 is
    // not rejected, and it leaves a label without a number, such as the acquisition count,
    // unchanged.
    EXPECT_EQ(d.shortLabel(bw, 3), "Ch4 Bandwidth");
    EXPECT_EQ(d.longLabel(bw, 0), "Ch1 Bandwidth");
    EXPECT_EQ(d.shortLabel(bw, -1), "Ch0 Bandwidth");
    EXPECT_EQ(d.longLabel(coupling, 1), "Ch2 Coupling");
    EXPECT_EQ(d.longLabel(0x4058, -1), "Acquisition Count");
    EXPECT_EQ(d.longLabel(d.paramIdFromName("acqMgr_repet"), -1), "Equivalent\nTime");
    EXPECT_EQ(d.shortLabel(d.paramIdFromName("acqMgr_zvhMode"), -1), "Mode");
    EXPECT_EQ(d.longLabel(d.paramIdFromName("acqMgr_zvhMode"), -1), "Acquisition Mode");
    EXPECT_EQ(d.longLabel(0x4054, 0), "");
    EXPECT_EQ(osv::formatLabel("Set 50%%", 1), "Set 50%");
    EXPECT_EQ(osv::formatLabel("Math%d n =", 4), "Math4 n =");
}

TEST(IsdbDictionary, EnumeratorsNamesTextsIconsAndTheirFailures)
{
    const auto& d = isdbDictionary();
    // Starts non-empty so that the checks below show the look-up really writes its output.
    std::string name = "x";
    EXPECT_EQ(d.enumName(0x4004, name), 0);
    EXPECT_EQ(name, "ACQbuttonStop");
    // 0x4008 falls in row 1 like 0x4004 but has type 2 instead of 1. The name look-up still
    // reports success and empties the name, while enumIcon refuses the same identifier further
    // down. Callers cannot take a 0 from enumName as proof of a name.
    EXPECT_EQ(d.enumName(0x4008, name), 0);
    EXPECT_EQ(name, "");
    EXPECT_EQ(d.enumName(0, name), osv::kErrInvalidEnumId);
    EXPECT_EQ(osv::enumErrorText(osv::kErrInvalidEnumId, 0, ""),
              "IDS_INVALID_ISDBENUM_ID_ERROR: ISDB enum id '0' does not exist in database.");
    // Starts at 7 so that the 0 expected after the failure proves that a failed look-up resets the
    // identifier.
    int32_t id = 7;
    EXPECT_EQ(d.enumIdFromName("ACQnoSuchThing", id), osv::kErrInvalidEnumName);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(osv::enumErrorText(osv::kErrInvalidEnumName, 0, "ACQnoSuchThing"),
              "IDS_INVALIDENUMNAME_ERROR: ISDB enum 'ACQnoSuchThing' does not exist in database.");
    EXPECT_EQ(d.enumIdFromName("EMAILsend", id), 0);
    EXPECT_EQ(id, -10);
    EXPECT_EQ(d.enumIdFromName("TAVISHEL", id), 0);
    EXPECT_EQ(id, 0x004EC084);
    EXPECT_EQ(d.enumIdFromName("Tavishel", id), osv::kErrInvalidEnumName);

    uint32_t icon = 0;
    EXPECT_EQ(d.enumIcon(0x4004, icon), 0);
    EXPECT_EQ(icon, 10000u);
    EXPECT_EQ(d.enumIcon(0x4008, icon), osv::kErrInvalidEnumId);
    // the last row, EMAILsend, holds 11940; a negative identifier names no row
    EXPECT_EQ(kIsdbEnumTable[1493].id, -10);
    EXPECT_EQ(kIsdbEnumTable[1493].icon, 11940u);
    // The row does hold an icon, but isdbRow(-10) is 131071, far beyond the 1495 enumerator rows,
    // so the look-up by identifier fails although the name look-up finds -10.
    EXPECT_EQ(d.enumIcon(-10, icon), osv::kErrInvalidEnumId);

    EXPECT_EQ(d.enumText(0x9CC004), "Degrees");
    EXPECT_EQ(d.enumShortText(0x9CC004), "\xB0");
    EXPECT_EQ(d.enumText(0x9E8004), "Radians");
    EXPECT_EQ(d.enumShortText(0x9E8004), "r");
    EXPECT_EQ(d.enumText(0xD68084), "E1 Coax Pair (2.048 Mb/s)");
    EXPECT_EQ(d.enumShortText(0xD68084), "E1 Coax Pair");
    EXPECT_EQ(d.enumText(0x16E0004), "FF");
    EXPECT_EQ(d.enumText(-1), "");
    EXPECT_EQ(d.enumText(0x268004), "On");
    EXPECT_EQ(d.enumText(0x264004), "Off");
}

TEST(IsdbDictionary, MeasurementMessages)
{
    const auto& d = isdbDictionary();
    EXPECT_EQ(d.measureMessage(0), "Not yet\r\ncomputed");
    // Codes 27 and 29 differ only by the space before the line break, so the texts must be kept
    // byte for byte.
    EXPECT_EQ(d.measureMessage(27), "Wfm does not\r\ncross ref");
    EXPECT_EQ(d.measureMessage(29), "Wfm does not \r\ncross ref");
    EXPECT_EQ(d.measureMessage(43), "High Ref <\r\nLow Ref");
    EXPECT_EQ(d.measureMessage(44), "");
    EXPECT_EQ(d.measureMessage(-1), "");
    // 2 + 256 + 256 bytes, with no padding between or after the fields.
    EXPECT_EQ(sizeof(osv::MeasureMessageRow), 514u);
    // A message's code is also its position in the table.
    for (int c = 0; c < osv::kMeasureMessages; ++c) EXPECT_EQ(osv::kMeasureMessageTable[c].code, c);
}

TEST(IsdbErrorTexts, TextsByCode)
{
    EXPECT_STREQ(osv::instrumentErrorText(2), "Loading firmware from CD-ROM");
    // Codes on both sides of the used ranges and in the gaps must give an empty string; a null
    // pointer would fail the string comparison too.
    for (int32_t none : {30, 31, 32, 60, 61, 0, 1, 29, 106, -1})
        EXPECT_STREQ(osv::instrumentErrorText(none), "") << none;
    const std::string four = osv::instrumentErrorText(4);
    size_t pairs = 0;
    // Steps past both characters of a found pair before searching on, so that no pair counts
    // twice.
    for (size_t p = four.find("\r\n"); p != std::string::npos; p = four.find("\r\n", p + 2)) ++pairs;
    EXPECT_EQ(pairs, 2u);
    EXPECT_NE(four.find("1M\xC0 due"), std::string::npos);
    EXPECT_NE(four.find("50\xC0 termination."), std::string::npos);
    EXPECT_NE(std::string(osv::instrumentErrorText(57)).find("Parsing stopped here: $$mask_recallErrorString."),
              std::string::npos);
    EXPECT_STREQ(osv::instrumentErrorText(105), "Zoom warning; Zoom turned Off.");
}

// The definition source read line by line, apart from dbfgen: every entry not
// marked side=board is in the dictionary under its PC name.
TEST(IsdbDictionary, HoldsEveryPcEntryOfTheDefinitionSource)
{
    std::ifstream in(DBDEF_SOURCE);
    ASSERT_TRUE(in);
    const auto& d = isdbDictionary();
    int params = 0, enums = 0;
    for (std::string line; std::getline(in, line);) {
        // Without a '#' the find gives npos, and substr then keeps the whole line.
        std::string code = line.substr(0, line.find('#'));
        std::istringstream words(code);
        std::string kind, name, idText, word;
        words >> kind >> name >> idText;
        // Blank and comment-only lines leave kind empty and drop out here, before idText is
        // converted.
        if (kind != "param" && kind != "enum") continue;
        bool board = false;
        // Reads to the end of the line, so side=board and pc= may come in either order; a pc= word
        // replaces the name read before it.
        while (words >> word) {
            if (word == "side=board") board = true;
            if (word.rfind("pc=", 0) == 0) name = word.substr(3);
        }
        if (board) continue;
        // Base 0 accepts decimal, 0x and negative forms. The 64-bit conversion also takes
        // hexadecimal values above 0x7FFFFFFF, which the cast then brings to 32 bits.
        const int32_t id = static_cast<int32_t>(std::stoll(idText, nullptr, 0));
        if (kind == "param") {
            ++params;
            EXPECT_EQ(d.paramIdFromName(name), id) << name;
            // Only positive identifiers carry their row number; the negative ones would index far
            // outside the table.
            if (id > 0) {
                EXPECT_EQ(kIsdbParamTable[osv::isdbRow(id)].id, id) << name;
            }
        } else {
            ++enums;
            int32_t got = 0;
            EXPECT_EQ(d.enumIdFromName(name, got), 0) << name;
            EXPECT_EQ(got, id) << name;
        }
    }
    // The totals catch a loop that skipped entries, which would otherwise pass with fewer checks.
    EXPECT_EQ(params, 1055);
    EXPECT_EQ(enums, 971);
}

}  // namespace
