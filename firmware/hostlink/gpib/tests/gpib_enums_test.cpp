// The enumeration keyword table: its contents against the definition, both
// searches over every row, the keyword rules (any case, longer keywords differ),
// failed lookups with their log lines, and the shared keyword lists.
#include "hostlink/gpib/gpib_enums.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "platform/hw_account.h"
#include "remote/parser/enum_list_srun.h"
#include "remote/parser/help_buffer_srun.h"
#include "run_in_task.h"

namespace {

constexpr uint32_t horzCmdr_acqMode = 0x00194170;
constexpr uint32_t mask_selection = 0x0179C2F0;
constexpr uint32_t measMgr_type = 0x00778270;
constexpr uint32_t trigMgr_commStandard = 0x01A582F0;
constexpr uint32_t DIGsample = 0x000AC004;

class GpibEnumsTest : public ::testing::Test {
protected:
    void SetUp() override { gpibSortEnumTables(); }
};

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST_F(GpibEnumsTest, TableHoldsItsRowsSortedBothWays)
{
    std::set<uint32_t> values, params;
    for (const GpibEnumEntry& row : gpibEnums) {
        values.insert(row.value);
        params.insert(row.paramId);
    }
    EXPECT_EQ(534u, values.size());
    EXPECT_EQ(177u, params.size());
    for (int i = 1; i < kGpibNumEnums; ++i) {
        EXPECT_LE(gpibEnumValCompare(&gpibEnums[i - 1], &gpibEnums[i]), 0) << i;
        EXPECT_LE(gpibEnumStringCompare(&gpibEnumStrings[i - 1], &gpibEnumStrings[i]), 0) << i;
    }
}

// Every row is found by its keyword in any case, and its value gives back a keyword
// of that value (a parameter may have several keywords for one enumerator).
TEST_F(GpibEnumsTest, EveryRowIsFoundBothWays)
{
    for (int i = 0; i < kGpibNumEnums; ++i) {
        const GpibEnumEntry& row = gpibEnumStrings[i];
        const std::string k = row.keyword;
        EXPECT_EQ(static_cast<int32_t>(row.value), gpibGetEnumVal(row.paramId, k.c_str())) << k;
        EXPECT_EQ(static_cast<int32_t>(row.value), gpibGetEnumVal(row.paramId, upper(k).c_str())) << k;
        EXPECT_EQ(static_cast<int32_t>(row.value), gpibGetEnumVal(row.paramId, lower(k).c_str())) << k;
        const char* back = gpibGetEnumStr(row.paramId, row.value);
        ASSERT_NE(nullptr, back) << k;
        EXPECT_EQ(static_cast<int32_t>(row.value), gpibGetEnumVal(row.paramId, back)) << k;
    }
}

TEST_F(GpibEnumsTest, KeywordsNameTheirEnumerators)
{
    struct Case {
        uint32_t paramId;
        const char* keyword;
        int32_t value;
    } cases[] = {
        {horzCmdr_acqMode, "sample", 0x000AC004},         // DIGsample
        {horzCmdr_acqMode, "ZIZIR", 0x010F0004},          // DIGwfmDB
        {mask_selection, "E4_0", 0x00D78084},             // MASKE4Bin0
        {mask_selection, "stm1e_0", 0x00D94084},          // MASKSTM1E0
        {0x00EA0070, "RESET", 0x00868004},                // zoomMgr_resetFactors: ZOOMresetAllWfms
        {0x00EA0070, "RESETLIVE", 0x0086C004},            // a longer keyword is another one
        {0x01C84070, "reset", 0x002B4004},                // dsyMgr_usrPaletteReset: START
        {0x000F40F0, "FIELD1", 0x00F18004},                // trigMgr_triggerVideoOnField: odd field
        {0x01DE8070, "OVERlay", 0x015B8004},              // trevanish_multipleFrames: FFOverlay
        {measMgr_type, "PHASE", 0x00514084},              // the phase measurement
        {horzCmdr_acqMode, "SAM", -1},                    // a short form is not a table keyword
        {horzCmdr_acqMode, "samplex", -1},
        {horzCmdr_acqMode, "", -1},
        {mask_selection, "sample", -1},                   // a keyword of another parameter
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, gpibGetEnumVal(c.paramId, c.keyword)) << c.keyword;
}

TEST_F(GpibEnumsTest, FailedLookupsAnswerNothingAndLog)
{
    fwtest::LogCapture log;
    EXPECT_EQ(-1, gpibGetEnumVal(horzCmdr_acqMode, "nosuch"));
    EXPECT_EQ(nullptr, gpibGetEnumStr(horzCmdr_acqMode, 0x12345));
    // A value of another parameter has no row for this one.
    EXPECT_EQ(nullptr, gpibGetEnumStr(mask_selection, DIGsample));
    const auto lines = log.lines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("HASH LOOKUP FAILED FOR nosuch\n", lines[0]);
    EXPECT_EQ("HASH LOOKUP FAILED FOR 0x12345\n", lines[1]);
    EXPECT_EQ("HASH LOOKUP FAILED FOR 0xac004\n", lines[2]);
}

// Keywords come from remote commands and user mask files: one that does not fit
// the 64-byte key is not found (and the key is never overrun), however it starts.
TEST_F(GpibEnumsTest, KeywordTooLongForTheKeyIsNotFound)
{
    fwtest::LogCapture log;
    const std::string longest(63, 'A');
    const std::string tooLong = "SAMple" + std::string(200, 'x');
    EXPECT_EQ(-1, gpibGetEnumVal(horzCmdr_acqMode, longest.c_str()));
    EXPECT_EQ(-1, gpibGetEnumVal(horzCmdr_acqMode, tooLong.c_str()));
    EXPECT_EQ(static_cast<int32_t>(DIGsample), gpibGetEnumVal(horzCmdr_acqMode, "SAMple"));
    const auto lines = log.lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("HASH LOOKUP FAILED FOR " + tooLong.substr(0, 63) + "\n", lines[1]);
}

TEST(GpibEnumCompareTest, Orders)
{
    struct Case {
        const char* a;
        uint32_t paramA;
        const char* b;
        uint32_t paramB;
        int sign;
    } cases[] = {
        {"SAMple", 1, "sample", 1, 0},
        {"RESET", 1, "RESETLive", 1, -1},
        {"RESETLive", 1, "RESET", 1, 1},
        {"AUTO", 2, "auto", 1, 1},
        {"AUTO", 0x80000000u, "AUTO", 1, 1},   // identifiers compare unsigned
    };
    for (const Case& c : cases) {
        GpibEnumEntry a{}, b{};
        std::strcpy(a.keyword, c.a);
        std::strcpy(b.keyword, c.b);
        a.paramId = c.paramA;
        b.paramId = c.paramB;
        const int r = gpibEnumStringCompare(&a, &b);
        EXPECT_EQ(c.sign, (r > 0) - (r < 0)) << c.a << " " << c.b;
    }
    GpibEnumEntry x{0x80000000u, 1, "X"}, y{1, 2, "X"}, z{1, 0x80000000u, "X"};
    EXPECT_GT(gpibEnumValCompare(&x, &y), 0);
    EXPECT_LT(gpibEnumValCompare(&y, &z), 0);
    EXPECT_EQ(0, gpibEnumValCompare(&y, &y));
}

// The enumerators as the help text writes them ("LOGIc").
std::vector<std::string> keywordsOf(const EnumListSrun* list)
{
    HelpBufferSrun help;
    list->generateHelpString(help);
    std::vector<std::string> out;
    std::string text = help.getPtr();
    for (size_t start = 0, bar; !text.empty(); start = bar + 1) {
        bar = text.find('|', start);
        out.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
    }
    return out;
}

// The long forms, with the suffix each takes ("E4_0", "MEAS1", "AMPLITUDE").
std::vector<std::string> longFormsOf(const EnumListSrun* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) {
        char form[32];
        list->fetchLongEnum(i, form, sizeof form);
        out.emplace_back(form);
    }
    return out;
}

// The hardware-dependent keywords come with their hardware only, in their order.
TEST(GpibEnumListsTest, HardwareDependentKeywords)
{
    const HwAccountType saved = hwAccount;
    struct Case {
        int16_t video, comm, clockRecovery;
        std::vector<std::string> triggerTypes, autoset, gratTypes, auxSources, commSources;
    } cases[] = {
        {0, 0, 0, {"EDGE", "LOGIc", "PULse", "SERIAL"}, {"EXECute", "UNDo"}, {"CROSSHair", "FRAme", "FULl", "GRId"},
         {"ATRIGger", "BTRIGger", "MAIn", "DELayed"}, {"DATa", "CLOCk"}},
        {1, 1, 1, {"EDGE", "LOGIc", "PULse", "COMMunication", "SERIAL", "VIDeo"},
         {"EXECute", "UNDo", "VIDeo", "VLInes", "VFIelds"},
         {"CROSSHair", "FRAme", "FULl", "GRId", "IRE", "MV", "PAL", "NTSc"},
         {"ATRIGger", "BTRIGger", "MAIn", "DELayed", "EVENT"}, {"DATa", "CLOCk", "RECOVered"}},
        {0, 1, 0, {"EDGE", "LOGIc", "PULse", "COMMunication", "SERIAL"}, {"EXECute", "UNDo"},
         {"CROSSHair", "FRAme", "FULl", "GRId"}, {"ATRIGger", "BTRIGger", "MAIn", "DELayed", "EVENT"},
         {"DATa", "CLOCk"}},
        // Flags the inventory has not computed yet count as absent.
        {NOTINIT, NOTINIT, NOTINIT, {"EDGE", "LOGIc", "PULse", "SERIAL"}, {"EXECute", "UNDo"},
         {"CROSSHair", "FRAme", "FULl", "GRId"}, {"ATRIGger", "BTRIGger", "MAIn", "DELayed"}, {"DATa", "CLOCk"}},
    };
    for (const Case& c : cases) {
        hwAccount.Scope_allowsVideo = c.video;
        hwAccount.Scope_allowsComm = c.comm;
        hwAccount.Trig_hasClockRecovery = c.clockRecovery;
        initLongEnumLists();
        EXPECT_EQ(c.triggerTypes, keywordsOf(EnumsTriggerTypes)) << c.video << c.comm << c.clockRecovery;
        EXPECT_EQ(c.autoset, keywordsOf(EnumsAutosetFunctions));
        EXPECT_EQ(c.gratTypes, keywordsOf(EnumsDispGratTypes));
        EXPECT_EQ(c.auxSources, keywordsOf(EnumsAuxSourceTypes));
        EXPECT_EQ(c.commSources, keywordsOf(EnumsTrigCommSourceTypes));
    }
    hwAccount = saved;
}

// The long lists hold all their keywords, and each names an enumerator of the
// parameter its commands set ("?" standing for a final 0).
TEST(GpibEnumListsTest, LongListsAgreeWithTheTable)
{
    gpibSortEnumTables();
    initLongEnumLists();
    struct Case {
        const EnumListSrun* list;
        int count;
        uint32_t paramId;
    } cases[] = {
        {EnumsMeasTypes, 52, measMgr_type},
        {EnumsMaskStandards, 140, mask_selection},
        {EnumsTrigCommStandards, 54, trigMgr_commStandard},
        {EnumsTrigSerialStandards, 16, 0x01A78270},   // trigMgr_serialStandard
        {EnumsChMathRefHist, 13, 0x0042C070},         // measMgr_source1
        {EnumsWfmEncdgTypes, 8, 0x00C24070},          // saveRecallWfm_dataEncoding
        {EnumsTrigVideoClasses, 11, 0x000D0170},      // trigMgr_videoFormat
        {EnumsTrigVideoFieldChoices, 7, 0x000F40F0},  // trigMgr_triggerVideoOnField
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.count, c.list->count());
        for (const std::string& k : longFormsOf(c.list)) {
            // The mask list offers FS, which no row of the table names.
            if (c.list == EnumsMaskStandards && k == "FS")
                continue;
            EXPECT_NE(-1, gpibGetEnumVal(c.paramId, k.c_str())) << k;
        }
    }
    EXPECT_EQ("E4_0", longFormsOf(EnumsMaskStandards)[14]);
    EXPECT_EQ(16, EnumsOptMaskStandards->count());
    EXPECT_EQ(11, EnumsMaskSerialTrig->count());
}

TEST(EnumListSrunTest, ConstructionLimits)
{
    const EnumListSrun untilNull{"ON", "OFF", nullptr, "NEVER"};
    EXPECT_EQ((std::vector<std::string>{"ON", "OFF"}), keywordsOf(&untilNull));
    const char* many[60];
    for (const char*& k : many)
        k = "K";
    EnumListSrun counted(60, many);
    EXPECT_EQ(60, counted.count());
    counted.addEnum("LAST");
    EXPECT_EQ("LAST", longFormsOf(&counted)[60]);
}

}  // namespace
