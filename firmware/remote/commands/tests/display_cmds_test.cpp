// The display group on the harness: both views' palettes at once and the older
// palette header that sets the record view only, the user palette's colours (three
// writes in one batch, three NR1 answers) at each header's entry, the graticule
// keywords the simulated board refuses, the display mode and cursor tick keywords
// in both answer forms and their answer to a value they have no keyword for, the
// older message header over label 1, the format sent on its own and the
// persistence reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_group_test.h"
#include "remote/commands/display_ids.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/pt_error_srun.h"

using namespace displayIds;

namespace {

class DisplayCmds : public cmdtest::CommandGroupTest {};

TEST_F(DisplayCmds, ThePaletteSetsBothViewsInOneTransactionAndRegularOnlyTheRecordView)
{
    const int before = h.transactions(0);
    h.send(0, ":DISplay:COLOr:PALEtte TEMPErature");
    EXPECT_EQ(h.transactions(0) - before, 1);
    EXPECT_EQ(static_cast<uint32_t>(h.number(dsyMgr_palette, 0)), DSYpalTemperature);
    EXPECT_EQ(static_cast<uint32_t>(h.number(dsyMgr_palette, 1)), DSYpalTemperature);
    EXPECT_EQ(ask(":DISplay:COLOr:PALEtte:RECORDView?;:DISplay:COLOr:PALEtte:IMAGEView?"), "TEMPERATURE;TEMPERATURE");

    h.send(0, ":DISplay:COLOr:PALEtte:REGular MONOGRAY");
    EXPECT_EQ(static_cast<uint32_t>(h.number(dsyMgr_palette, 0)), DSYpalGray);
    EXPECT_EQ(static_cast<uint32_t>(h.number(dsyMgr_palette, 1)), DSYpalTemperature);
    h.send(0, ":VERBose OFF");
    EXPECT_EQ(ask(":DISplay:COLOr:PALEtte:RECORDView?;:DISplay:COLOr:PALEtte:IMAGEView?"), "MONOGRAY;TEMPE");
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(DisplayCmds, EachUserColourHeaderWritesItsEntryOfTheThreeArraysInOneBatch)
{
    struct Case {
        const char* header;
        int32_t entry;
    } cases[] = {
        {"GRAticule", 1}, {"HIStogram", 2}, {"CARet", 3}, {"MASK", 4}, {"MASKHighlight", 5},
        {"CH1", 6},       {"CH", 6},        {"CH4", 9},   {"MATH1", 10}, {"MATH2", 11},
        {"MATH4", 13},    {"REF1", 14},     {"REF3", 16}, {"REF4", 17},
    };
    int hue = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        ++hue;
        const std::string header = std::string(":DISplay:COLOr:PALEtte:USEr:") + c.header;
        const int64_t neighbour = h.number(dsyMgr_usrPaletteColorsH, c.entry - 1);
        const int before = h.transactions(0);
        h.send(0, header + " " + std::to_string(hue) + ",40,60");
        EXPECT_EQ(h.transactions(0) - before, 1);
        EXPECT_TRUE(h.events(0).empty());
        EXPECT_EQ(h.number(dsyMgr_usrPaletteColorsH, c.entry), hue);
        EXPECT_EQ(h.number(dsyMgr_usrPaletteColorsL, c.entry), 40);
        EXPECT_EQ(h.number(dsyMgr_usrPaletteColorsS, c.entry), 60);
        EXPECT_EQ(h.number(dsyMgr_usrPaletteColorsH, c.entry - 1), neighbour);
        EXPECT_EQ(ask(header + "?"), std::to_string(hue) + ",40,60");
    }
}

TEST_F(DisplayCmds, VideoGraticulesAreRefusedWithoutTheVideoTrigger)
{
    h.send(0, ":DISplay:GRAticule GRId");
    ASSERT_EQ(static_cast<uint32_t>(h.number(dsyMgr_gratType)), GRATgrid);
    for (const char* keyword : {"NTSc", "PAL", "IRE", "MV"}) {
        SCOPED_TRACE(keyword);
        h.send(0, std::string(":DISplay:GRAticule ") + keyword);
        EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{141});
        EXPECT_EQ(static_cast<uint32_t>(h.number(dsyMgr_gratType)), GRATgrid);
    }
    h.send(0, ":DISplay:GRAticule CROSSHair");
    EXPECT_EQ(ask(":DISplay:GRAticule?"), "CROSSHAIR");
}

TEST_F(DisplayCmds, ModeAndCursorTickAnswerTheirOwnKeywordsInBothForms)
{
    struct Case {
        const char* set;
        uint32_t parameter;
        uint32_t written;
        const char* query;
        const char* verbose;
        const char* terse;
    } cases[] = {
        {":DISplay:MODe PRELlux", acqMgr_zvhState, ON, ":DISplay:MODe?", "ZVH", "ZVH"},
        {":DISplay:MODe NORMal", acqMgr_zvhState, OFF, ":DISplay:MODe?", "NORMAL", "NORM"},
        {":DISplay:MODe ZVH", acqMgr_zvhState, ON, ":DISplay:MODe?", "ZVH", "ZVH"},
        {":DISplay:CURSORTick SHORt", preferenceMgr_cursorTickType, CURSORbarShort, ":DISplay:CURSORTick?", "SHORT",
         "SHOR"},
        {":DISplay:CURSORTick LONG", preferenceMgr_cursorTickType, CURSORbarLong, ":DISplay:CURSORTick?", "LONG",
         "LONG"},
        {":DISplay:CURSORTick X", preferenceMgr_cursorTickType, CURSORbarX, ":DISplay:CURSORTick?", "X", "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        h.send(0, ":VERBose ON");
        h.send(0, c.set);
        EXPECT_EQ(static_cast<uint32_t>(h.number(c.parameter)), c.written);
        EXPECT_EQ(ask(c.query), c.verbose);
        h.send(0, ":VERBose OFF");
        EXPECT_EQ(ask(c.query), c.terse);
        EXPECT_TRUE(h.events(0).empty());
    }
    // The same setting through the cursor group's keywords.
    h.send(0, ":DISplay:CURSORTick SHORt");
    EXPECT_EQ(ask(":CURSor:WAVEform:STYle?"), "LINE_X");
}

// The graticule's OFF (no graticule drawn), which no keyword names, answers event
// 220 and no value; the channel carries on with the rest of the message.
TEST_F(DisplayCmds, AValueWithoutAKeywordAnswersEvent220AndTheChannelCarriesOn)
{
    h.put(dsyMgr_gratType, OFF);
    EXPECT_EQ(ask(":DISplay:GRAticule?;:DISplay:MODe?"), "NORMAL");
    EXPECT_EQ(h.events(0), (std::vector<cmdtest::Event>{{220, "No keyword for the setting's value"}}));
    EXPECT_EQ(ask(":DISplay:GRAticule?"), "");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{220});
    h.send(0, ":DISplay:GRAticule GRId");
    EXPECT_EQ(ask(":DISplay:GRAticule?"), "GRID");
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(DisplayCmds, MessageShowAndLabelOneWriteElementZero)
{
    h.send(0, ":MESSage:SHOW \"first\"");
    EXPECT_EQ(h.text(dsyMgr_screenText, 0), "first");
    EXPECT_EQ(ask(":DISplay:SCREENTExt:LABel1:NAMe?"), "\"first\"");
    h.send(0, ":DISplay:SCREENTExt:LABel1:NAMe \"second\";:DISplay:SCREENTExt:LABel3:NAMe \"third\"");
    EXPECT_EQ(ask(":MESSage:SHOW?"), "\"second\"");
    EXPECT_EQ(h.text(dsyMgr_screenText, 2), "third");
    EXPECT_EQ(h.text(dsyMgr_screenText, 1), "");
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(DisplayCmds, FormatGoesBeforeTheRestAndThePersistenceResetStartsTheCounts)
{
    // The pending style goes first, then the format on its own, then the filter.
    int before = h.transactions(0);
    h.send(0, ":DISplay:STYle DOTs;:DISplay:FORMat XY;:DISplay:FILTer SINX");
    EXPECT_EQ(h.transactions(0) - before, 3);
    EXPECT_EQ(static_cast<uint32_t>(h.number(dsyMgr_format)), DSYxyFormat);
    EXPECT_EQ(static_cast<uint32_t>(h.number(dsyMgr_interpolationFilter)), DSYsincFilter);
    h.send(0, ":DISplay:FORMat YT");

    before = h.transactions(0);
    h.send(0, ":DISplay:PERSistence:RESET;:DISplay:PERSistence VARpersist");
    EXPECT_EQ(h.transactions(0) - before, 1);
    // The reset alone is a set of its own (the counters' constraint turns START
    // back into DONE once it has passed the reset on).
    before = h.transactions(0);
    h.send(0, ":DISplay:PERSistence:RESET");
    EXPECT_EQ(h.transactions(0) - before, 1);
    EXPECT_EQ(static_cast<uint32_t>(h.number(mask_countReset)), DONE);
    EXPECT_EQ(static_cast<uint32_t>(h.number(dsyMgr_persistence)), DSYvariable);
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(DisplayCmds, BothIntensitiesTakeOneNumber)
{
    h.send(0, ":DISplay:INTENSITy:WAVEform 40");
    EXPECT_DOUBLE_EQ(h.real(dsyMgr_traceIntensity, 0), 40.0);
    EXPECT_DOUBLE_EQ(h.real(dsyMgr_traceIntensity, 1), 40.0);
    h.send(0, ":DISplay:INTENSITy:WAVEform:IMAGEView 60");
    EXPECT_DOUBLE_EQ(h.real(dsyMgr_traceIntensity, 0), 40.0);
    EXPECT_DOUBLE_EQ(std::stod(ask(":DISplay:INTENSITy:WAVEform:IMAGEView?")), 60.0);
    EXPECT_TRUE(h.events(0).empty());
}

TEST(DisplayGroup, LoadsItsFiftyTwoHeaders)
{
    ParseTreeSrun tree;
    PTErrorSrun error;
    gpibDisplayCmds(&tree, 5, &error);
    EXPECT_FALSE(error.hasError()) << error.detail();
    EXPECT_EQ(tree.numHeaders(), 52);
}

}  // namespace
