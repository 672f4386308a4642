// The cursor group on the harness: the function's OFF that switches the cursors
// off in the message's batch while STATE OFF is sent on its own, the position
// headers whose suffix picks cursor 1 or 2 (and the older POS form, which the
// walks leave out), the paired and split headers over the same settings, the
// difference readouts, and the split cursors' second source under its one suffix.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_group_test.h"
#include "remote/commands/cursor_ids.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/pt_error_srun.h"

using namespace cursorIds;

namespace {

class CursorCmds : public cmdtest::CommandGroupTest {};

TEST_F(CursorCmds, FunctionOffSwitchesTheCursorsOffInTheBatchAndKeepsTheKind)
{
    h.send(0, ":CURSor:FUNCtion VBArs;:CURSor:STATE ON");
    ASSERT_EQ(static_cast<uint32_t>(h.number(cursorMgr_function)), CURSORvbar);
    ASSERT_EQ(static_cast<uint32_t>(h.number(cursorMgr_state)), ON);

    // OFF joins the batch of the mode: one transaction for both.
    int before = h.transactions(0);
    EXPECT_EQ(h.send(0, ":CURSor:MODe INDependent;:CURSor:FUNCtion OFF"), "");
    EXPECT_EQ(h.transactions(0) - before, 1);
    EXPECT_EQ(static_cast<uint32_t>(h.number(cursorMgr_state)), OFF);
    EXPECT_EQ(static_cast<uint32_t>(h.number(cursorMgr_function)), CURSORvbar);
    EXPECT_EQ(static_cast<uint32_t>(h.number(cursorMgr_trackMode)), CURSORindependent);
    EXPECT_EQ(ask(":CURSor:FUNCtion?;:CURSor:STATE?"), "VBARS;0");

    // STATE is a transaction of its own, after what was pending.
    h.send(0, ":CURSor:STATE ON");
    before = h.transactions(0);
    EXPECT_EQ(h.send(0, ":CURSor:MODe TRACk;:CURSor:STATE OFF"), "");
    EXPECT_EQ(h.transactions(0) - before, 2);
    EXPECT_EQ(static_cast<uint32_t>(h.number(cursorMgr_state)), OFF);

    // A kind does not switch the cursors on.
    h.send(0, ":CURSor:FUNCtion HBArs");
    EXPECT_EQ(static_cast<uint32_t>(h.number(cursorMgr_function)), CURSORhbar);
    EXPECT_EQ(static_cast<uint32_t>(h.number(cursorMgr_state)), OFF);
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(CursorCmds, ThePositionKeywordsSuffixPicksTheCursor)
{
    // Values inside the screen's range (microseconds, tenths of volts), so that
    // the readouts keep them.
    constexpr double kTime = 1e-6, kVolts = 0.1;
    struct Case {
        const char* header;
        uint32_t written;
        uint32_t untouched;
        double unit;
    } cases[] = {
        {":CURSor:VBArs:POSITION1", cursorMgr_cursor1VBarPosReadOut, cursorMgr_cursor2VBarPosReadOut, kTime},
        {":CURSor:VBArs:POSITION", cursorMgr_cursor1VBarPosReadOut, cursorMgr_cursor2VBarPosReadOut, kTime},
        {":CURSor:VBArs:POSITION2", cursorMgr_cursor2VBarPosReadOut, cursorMgr_cursor1VBarPosReadOut, kTime},
        {":CURSor:VBArs:POS2", cursorMgr_cursor2VBarPosReadOut, cursorMgr_cursor1VBarPosReadOut, kTime},
        {":CURSor:PAIred:POSITION1", cursorMgr_cursor1VBarPosReadOut, cursorMgr_cursor2VBarPosReadOut, kTime},
        {":CURSor:PAIred:POS2", cursorMgr_cursor2VBarPosReadOut, cursorMgr_cursor1VBarPosReadOut, kTime},
        {":CURSor:SPLit:POSITION2", cursorMgr_cursor2VBarPosReadOut, cursorMgr_cursor1VBarPosReadOut, kTime},
        {":CURSor:SPLit:POS1", cursorMgr_cursor1VBarPosReadOut, cursorMgr_cursor2VBarPosReadOut, kTime},
        {":CURSor:HBArs:POSITION1", cursorMgr_cursor1HBarPosReadOut, cursorMgr_cursor2HBarPosReadOut, kVolts},
        {":CURSor:HBArs:POSITION2", cursorMgr_cursor2HBarPosReadOut, cursorMgr_cursor1HBarPosReadOut, kVolts},
        {":CURSor:HBArs:POS2", cursorMgr_cursor2HBarPosReadOut, cursorMgr_cursor1HBarPosReadOut, kVolts},
    };
    double step = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        step += 0.25;
        const double value = step * c.unit;
        const double other = h.real(c.untouched);
        char argument[32];
        std::snprintf(argument, sizeof argument, " %.9g", value);
        h.send(0, c.header + std::string(argument));
        EXPECT_TRUE(h.events(0).empty());
        EXPECT_NEAR(h.real(c.written), value, c.unit * 1e-2);
        EXPECT_DOUBLE_EQ(h.real(c.untouched), other);
        // The query of the same header reads the same setting.
        EXPECT_NEAR(std::stod(ask(std::string(c.header) + "?")), value, c.unit * 1e-2);
    }
}

TEST_F(CursorCmds, PairedAndSplitReadTheBarsReadouts)
{
    h.send(0, ":CURSor:VBArs:POSITION1 1E-6;:CURSor:VBArs:POSITION2 3E-6;:CURSor:HBArs:POSITION1 -0.2;"
              ":CURSor:HBArs:POSITION2 0.15");
    ASSERT_TRUE(h.events(0).empty());
    const std::string hpos1 = ask(":CURSor:HBArs:POSITION1?");
    const std::string hpos2 = ask(":CURSor:HBArs:POSITION2?");
    EXPECT_NEAR(std::stod(hpos1), -0.2, 1e-6);
    EXPECT_EQ(ask(":CURSor:PAIred:HPOS1?;:CURSor:SPLit:HPOS1?"), hpos1 + ";" + hpos1);
    EXPECT_EQ(ask(":CURSor:PAIred:HPOS2?;:CURSor:SPLit:HPOS2?"), hpos2 + ";" + hpos2);
    EXPECT_EQ(ask(":CURSor:PAIred:POSITION2?"), ask(":CURSor:VBArs:POSITION2?"));

    // The differences: amplitude for HDELTA, time for VDELTA.
    const std::string amplitude = ask(":CURSor:HBArs:DELTa?");
    const std::string time = ask(":CURSor:VBArs:DELTa?");
    EXPECT_EQ(ask(":CURSor:PAIred:HDELTA?;:CURSor:SPLit:HDELTA?"), amplitude + ";" + amplitude);
    EXPECT_EQ(ask(":CURSor:PAIred:VDELTA?;:CURSor:SPLit:VDELTA?"), time + ";" + time);
    EXPECT_NEAR(std::stod(amplitude), h.real(cursorMgr_deltaVReadOut), 1e-6);
    EXPECT_NEAR(std::stod(time), h.real(cursorMgr_deltaTReadOut), 1e-6);
    EXPECT_NE(std::stod(amplitude), std::stod(time));
}

TEST_F(CursorCmds, TheSplitSourceTakesOnlyTheSuffixTwo)
{
    h.send(0, ":CURSor:SPLit:SOUrce2 REF3");
    EXPECT_TRUE(h.events(0).empty());
    EXPECT_EQ(static_cast<uint32_t>(h.number(cursorMgr_source2)), WFMref3);
    EXPECT_EQ(ask(":CURSor:SPLit:SOUrce2?"), "REF3");
    const uint32_t before = static_cast<uint32_t>(h.number(cursorMgr_source2));
    for (const char* refused : {":CURSor:SPLit:SOUrce REF1", ":CURSor:SPLit:SOUrce1 REF1"}) {
        SCOPED_TRACE(refused);
        h.send(0, refused);
        const std::vector<cmdtest::Event> events = h.events(0);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, 113);
        EXPECT_EQ(events[0].detail, "Command not found");
        EXPECT_EQ(static_cast<uint32_t>(h.number(cursorMgr_source2)), before);
    }
}

// The walks name SOURCE2 and POSITION<x>, never the older POS<x> nor the readouts.
// (The learn string writes a header after ";" relative to the one before it.)
TEST_F(CursorCmds, TheLearnStringNamesSource2AndLeavesOutThePosForm)
{
    h.send(0, ":HEADER ON");
    const std::string learn = h.send(0, "*LRN?");
    const size_t split = learn.find(":CURSOR:SPLIT:POSITION1 ");
    ASSERT_NE(split, std::string::npos);
    EXPECT_NE(learn.find(";SOURCE2 CH1;", split), std::string::npos);
    EXPECT_NE(learn.find(":CURSOR:VBARS:UNITS SECONDS;POSITION1 "), std::string::npos);
    // The cursor group's units run from its first header to the next absolute header
    // of another group (other groups have headers of these names).
    const size_t first = learn.find(":CURSOR:");
    size_t end = first;
    while ((end = learn.find(";:", end + 1)) != std::string::npos && learn.compare(end + 2, 7, "CURSOR:") == 0) {
    }
    const std::string cursorPart = learn.substr(first, end == std::string::npos ? std::string::npos : end - first);
    for (const char* absent : {"POS1 ", "POS2 ", "DELTA", "HPOS", "SOURCE1"})
        EXPECT_EQ(cursorPart.find(absent), std::string::npos) << absent << " in " << cursorPart;
    const std::string branch = h.send(0, ":CURSor:VBArs?");
    EXPECT_EQ(branch.find(":CURSOR:VBARS:UNITS SECONDS;POSITION1 "), 0u) << branch;
    EXPECT_NE(branch.find(";POSITION2 "), std::string::npos) << branch;
    EXPECT_EQ(branch.find("POS2 "), std::string::npos) << branch;
    EXPECT_EQ(branch.find("DELTA"), std::string::npos) << branch;
}

TEST(CursorGroup, LoadsItsThirtyHeaders)
{
    ParseTreeSrun tree;
    PTErrorSrun error;
    gpibCursorCmds(&tree, 20, &error);
    EXPECT_FALSE(error.hasError()) << error.detail();
    EXPECT_EQ(tree.numHeaders(), 30);
}

}  // namespace
