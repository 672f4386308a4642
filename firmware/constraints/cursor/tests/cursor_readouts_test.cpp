// The bar readouts on the instrument's definition: positions through the readouts
// (values and knob steps, tracking), the readouts' values, sources and rounding.
#include <cmath>

#include "constraints/cursor/cursor_constraints.h"
#include "cursor_fixture.h"
#include "display/cursor_constraint_lib.h"

using namespace cursortest;

namespace {

class CursorReadouts : public CursorTest {
protected:
    void SetUp() override
    {
        CursorTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(channel(0, 0.5f, "V"));
        ASSERT_NO_FATAL_FAILURE(channel(1, 1.0f, "A"));
        ASSERT_EQ(transaction({set(cursorMgr_source1, ::WFMch1), set(cursorMgr_source2, ::WFMch2)}), 0);
    }
};

}  // namespace

TEST(CursorTracking, CursorTwoFollowsWithinTheScreen)
{
    struct Case {
        double oldPos, newPos, c2, endPos, endC2;
    } cases[] = {
        {50, 60, 100, 50, 100},   // cursor 2 at the right edge: neither moves right
        {50, 20, 20, 30, 0},      // left by more than cursor 2's position
        {50, 40, 0, 50, 0},       // cursor 2 at the left edge: neither moves left
        {30, 40, 60, 40, 70},     // both move
        {80, 90, 95, 85, 100},    // cursor 2 stops at the right edge, cursor 1 keeps the distance
        {0, -5, 50, -5, 50},      // from the left edge leftwards: no tracking move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.oldPos << " -> " << c.newPos << " c2 " << c.c2);
        double nw = c.newPos, c2 = c.c2;
        cursorTrack(c.oldPos, &nw, &c2);
        EXPECT_DOUBLE_EQ(nw, c.endPos);
        EXPECT_DOUBLE_EQ(c2, c.endC2);
    }
}

// Knob turns on cursor 1's vertical-bar readout in V Bars mode (coarse 10 %, fine 1 %).
TEST_F(CursorReadouts, VerticalBarKnobMovesTrackingCursors)
{
    ASSERT_EQ(transaction(cursorMgr_function, CURSORvbar), 0);
    struct Case {
        uint32_t track;
        double c1, c2;
        DbmsSetCmdType kind;
        int32_t clicks;
        double endC1, endC2;
    } cases[] = {
        {CURSORtrack, 50, 100, setRelative, 1, 50, 100},
        {CURSORtrack, 50, 20, setRelative, -3, 30, 0},
        {CURSORtrack, 30, 60, setRelative, 1, 40, 70},
        {CURSORtrack, 30, 60, setRelativeFine, 2, 32, 62},
        {CURSORindependent, 50, 20, setRelative, -3, 20, 20},
        {CURSORindependent, 95, 20, setRelative, 1, 100, 20},   // cursor 1 stays on the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c1 << "/" << c.c2 << " kind " << c.kind << " x" << c.clicks);
        ASSERT_EQ(transaction(cursorMgr_trackMode, c.track), 0);
        ASSERT_NO_FATAL_FAILURE(bars(cursorMgr_cursor1VBarPos, cursorMgr_cursor2VBarPos, c.c1, c.c2));
        ASSERT_EQ(transaction({step(cursorMgr_cursor1VBarPosReadOut, c.clicks, c.kind)}), 0);
        EXPECT_NEAR(value<double>(cursorMgr_cursor1VBarPos), c.endC1, 1e-9);
        EXPECT_NEAR(value<double>(cursorMgr_cursor2VBarPos), c.endC2, 1e-9);
    }
}

// Horizontal bars: a value in volts goes to its percent; a knob turn up (a positive
// count) moves the bar up, towards 0 %; cursor 2's readout moves only cursor 2.
TEST_F(CursorReadouts, HorizontalBarTakesValuesAndSteps)
{
    ASSERT_EQ(transaction(cursorMgr_function, CURSORhbar), 0);
    ASSERT_EQ(transaction(cursorMgr_trackMode, CURSORtrack), 0);
    ASSERT_NO_FATAL_FAILURE(bars(cursorMgr_cursor1HBarPos, cursorMgr_cursor2HBarPos, 50, 70));
    // 0.5 V/div: +1 V is two divisions above the centre, 25 %.
    ASSERT_EQ(transaction(cursorMgr_cursor1HBarPosReadOut, 1.0), 0);
    EXPECT_NEAR(value<double>(cursorMgr_cursor1HBarPos), 25.0, 1e-9);
    EXPECT_NEAR(value<double>(cursorMgr_cursor2HBarPos), 45.0, 1e-9);
    ASSERT_EQ(transaction({step(cursorMgr_cursor1HBarPosReadOut, 1, setRelativeFine)}), 0);
    EXPECT_NEAR(value<double>(cursorMgr_cursor1HBarPos), 24.0, 1e-9);
    EXPECT_NEAR(value<double>(cursorMgr_cursor2HBarPos), 44.0, 1e-9);
    ASSERT_EQ(transaction({step(cursorMgr_cursor2HBarPosReadOut, -1, setRelative)}), 0);
    EXPECT_NEAR(value<double>(cursorMgr_cursor1HBarPos), 24.0, 1e-9);
    EXPECT_NEAR(value<double>(cursorMgr_cursor2HBarPos), 54.0, 1e-9);
}

// A write kind the readouts do not take fails the write and moves nothing.
TEST_F(CursorReadouts, ListIndexWriteIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(bars(cursorMgr_cursor1HBarPos, cursorMgr_cursor2HBarPos, 50, 70));
    ASSERT_NO_FATAL_FAILURE(bars(cursorMgr_cursor1VBarPos, cursorMgr_cursor2VBarPos, 50, 70));
    for (uint32_t readout : {cursorMgr_cursor1HBarPosReadOut, cursorMgr_cursor1VBarPosReadOut}) {
        SCOPED_TRACE(testing::Message() << std::hex << readout);
        EXPECT_NE(transaction({step(readout, 1, setListIndex)}), -1);   // "tmgr" goes on
        EXPECT_EQ(value<double>(cursorMgr_cursor1HBarPos), 50.0);
        EXPECT_EQ(value<double>(cursorMgr_cursor1VBarPos), 50.0);
    }
}

// Which source each horizontal-bar readout shows, by function: source 2 only in
// Waveform and Screen; Paired and Waveform show the acquired readouts.
TEST_F(CursorReadouts, HorizontalBarReadoutSourcesAndRounding)
{
    ASSERT_NO_FATAL_FAILURE(bars(cursorMgr_cursor1HBarPos, cursorMgr_cursor2HBarPos, 25.0001, 75));
    ASSERT_EQ(transaction({set(cursorMgr_cursor1AcquiredReadOut, 0.01234567),
                           set(cursorMgr_cursor2AcquiredReadOut, 1.23456)}),
              0);
    struct Case {
        uint32_t function;
        double c1, c2;
        const char* units2;
    } cases[] = {
        // (4 - 2.000008) x 0.5 V rounds to 1 V at 0.0002 x 0.5 V.
        {CURSORhbar, 1.0, -1.0, "V"},
        {CURSORvbar, 1.0, -1.0, "V"},
        {CURSORscreen, 1.0, -2.0, "A"},
        {CURSORpaired, 0.0123, 0.1235, "V"},   // both on channel 1
        {CURSORsplit, 0.0123, 1.2346, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.function);
        ASSERT_EQ(transaction(cursorMgr_function, c.function), 0);
        if (c.function == CURSORpaired) {
            ASSERT_EQ(transaction(cursorMgr_cursor2AcquiredReadOut, 0.123456), 0);
        } else if (c.function == CURSORsplit) {
            ASSERT_EQ(transaction(cursorMgr_cursor2AcquiredReadOut, 1.23456), 0);
        }
        EXPECT_NEAR(value<double>(cursorMgr_cursor1HBarPosReadOut), c.c1, 1e-12);
        EXPECT_NEAR(value<double>(cursorMgr_cursor2HBarPosReadOut), c.c2, 1e-12);
        EXPECT_EQ(units(cursorMgr_cursor1HBarPosReadOut), "V");
        EXPECT_EQ(units(cursorMgr_cursor2HBarPosReadOut), c.units2);
    }
}

// A channel's vertical bar in time: reference at the trigger position, 10 divisions
// of the time base, rounded to duration / record length / 1000.
TEST_F(CursorReadouts, VerticalBarReadoutInTime)
{
    ASSERT_EQ(transaction(cursorMgr_function, CURSORvbar), 0);
    ASSERT_NO_FATAL_FAILURE(bars(cursorMgr_cursor1VBarPos, cursorMgr_cursor2VBarPos, 25.00001, 75));
    const double duration = 10.0 * value<double>(horzCmdr_mainTDiv);
    const double view = value<double>(acqMgr_mainViewSize);
    const int32_t length = value<int32_t>(horzCmdr_mainRLen);
    const double reference = 50.0;   // the factory trigger position, delay off
    const double raw = getHorzPositionInUserUnitsFromPct(25.00001, reference, 0.0, duration, view);
    const double res = duration / length / 1000.0;
    EXPECT_NEAR(value<double>(cursorMgr_cursor1VBarPosReadOut), std::floor(raw / res + 0.5) * res, res * 1e-9);
    EXPECT_NE(std::floor(raw / res + 0.5) * res, raw);   // the case shows the rounding
    EXPECT_EQ(units(cursorMgr_cursor1VBarPosReadOut), "s");
}

// The fine step of a vertical bar: 1 % in V Bars and Screen, else five samples of
// the record on the screen, at least 0.1 %.
TEST_F(CursorReadouts, VerticalBarFineStep)
{
    ASSERT_EQ(transaction(cursorMgr_trackMode, CURSORindependent), 0);
    ASSERT_EQ(transaction(horzCmdr_mainRLen, int32_t{500}), 0);
    const double view = value<double>(acqMgr_mainViewSize);
    const int32_t length = value<int32_t>(horzCmdr_mainRLen);
    const double samples = static_cast<float>(std::max(0.1, view * 50.0 / length));
    struct Case {
        uint32_t function;
        double stepPct;
    } cases[] = {{CURSORvbar, 1.0}, {CURSORscreen, 1.0}, {CURSORpaired, samples}, {CURSORsplit, samples}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.function);
        ASSERT_EQ(transaction(cursorMgr_function, c.function), 0);
        ASSERT_NO_FATAL_FAILURE(bars(cursorMgr_cursor1VBarPos, cursorMgr_cursor2VBarPos, 40, 60));
        ASSERT_EQ(transaction({step(cursorMgr_cursor1VBarPosReadOut, 1, setRelativeFine)}), 0);
        EXPECT_NEAR(value<double>(cursorMgr_cursor1VBarPos), 40.0 + c.stepPct, 1e-9);
    }
    EXPECT_GT(samples, 0.1);   // the record length makes the step larger than the floor
}

// With measurement gating on the cursors, the gate follows the vertical bars.
TEST_F(CursorReadouts, CursorGatingTakesTheBars)
{
    ASSERT_EQ(transaction(cursorMgr_function, CURSORvbar), 0);
    ASSERT_EQ(transaction(measMgr_gating, MEASgatingCursor, 0), 0);
    ASSERT_NO_FATAL_FAILURE(bars(cursorMgr_cursor1VBarPos, cursorMgr_cursor2VBarPos, 30, 60));
    ASSERT_EQ(transaction({step(cursorMgr_cursor2VBarPosReadOut, -5, setRelative)}), 0);
    EXPECT_NEAR(value<double>(measMgr_startGate, 0), 10.0, 1e-9);
    EXPECT_NEAR(value<double>(measMgr_endGate, 0), 30.0, 1e-9);
}

// A knob step moves a vertical bar one column of the zoom that shows it, and a
// bar stepping into a zoom's box stops a tenth of a zoom column inside it.
TEST_F(CursorReadouts, VerticalBarStepsFollowTheZoomThatShowsThem)
{
    constexpr uint32_t ON = 0x00268004;
    constexpr uint32_t zoomMgr_multiState = 0x01E20070, zoomMgr_horzScale = 0x00E940F4,
                       zoomMgr_horzPos = 0x006500DC;
    ASSERT_EQ(transaction(cursorMgr_trackMode, CURSORindependent), 0);
    ASSERT_EQ(transaction(cursorMgr_function, CURSORvbar), 0);
    ASSERT_EQ(transaction({set(zoomMgr_state, ON), set(zoomMgr_multiState, ON, 0),
                           set(zoomMgr_horzScale, int32_t{10}, 0), set(zoomMgr_horzPos, 40.0f, 0)}),
              0);
    ASSERT_EQ(value<int32_t>(zoomMgr_horzScale, 0), 10);
    struct Case {
        double from;
        int32_t clicks;
        double to;
    } cases[] = {
        {40.0, 1, 40.1},     // inside the x10 box 35..45: a tenth of the screen step
        {40.0, -2, 39.8},
        {20.0, 1, 21.0},     // outside: the plain 1 % step
        {34.5, 1, 35.01},    // across the box's left edge: just inside
        {45.5, -1, 44.99},   // across its right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " x" << c.clicks);
        ASSERT_NO_FATAL_FAILURE(bars(cursorMgr_cursor1VBarPos, cursorMgr_cursor2VBarPos, c.from, 80));
        ASSERT_EQ(transaction({step(cursorMgr_cursor1VBarPosReadOut, c.clicks, setRelativeFine)}), 0);
        EXPECT_NEAR(value<double>(cursorMgr_cursor1VBarPos), c.to, 1e-6);
    }
    ASSERT_EQ(transaction(zoomMgr_state, 0x00264004u), 0);
    ASSERT_NO_FATAL_FAILURE(bars(cursorMgr_cursor1VBarPos, cursorMgr_cursor2VBarPos, 40.0, 80));
    ASSERT_EQ(transaction({step(cursorMgr_cursor1VBarPosReadOut, 1, setRelativeFine)}), 0);
    EXPECT_NEAR(value<double>(cursorMgr_cursor1VBarPos), 41.0, 1e-6) << "zoom off: the screen step";
}
