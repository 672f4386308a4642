// The histogram box, mode, scaling and state, the hardcopy toggle and the gain
// click's gain on the instrument's definition.
#include <cmath>
#include <string>
#include <vector>

#include "constraints/conversions/wfm_enum.h"
#include "constraints/histogram/histogram_constraints.h"
#include "display/cursor_constraint_lib.h"
#include "paramdb/pseudo_func_manager.h"
#include "timebase_fixture.h"
#include "vertical/gain_click.h"

namespace {

// ON, OFF, DONE, the two directions, HARDCOPYready and three of the parameter ids below are
// repeated as private constants in histogram_modes.cpp, so the two sets have to stay equal.
constexpr uint32_t ON = 0x00268004, OFF = 0x00264004, DONE = 0x000B8004;
constexpr uint32_t ZOOMacq = 0x004C4004;
constexpr uint32_t HISTOhoriz = 0x00570004, HISTOvert = 0x0066C004;
constexpr uint32_t HISTOlimits = 0x00AD8004, HISTOlocation = 0x00ADC004;
constexpr uint32_t HARDCOPYready = 0x00C2C004, HARDCOPYexportStart = 0x01714004;

constexpr uint32_t histogram_boxX1 = 0x001F4260, histogram_boxX1Pcnt = 0x005F8060;
constexpr uint32_t histogram_boxX2Pcnt = 0x007C0060;
constexpr uint32_t histogram_boxY1 = 0x007C8260, histogram_boxY1Pcnt = 0x007D0060;
constexpr uint32_t histogram_boxY2Pcnt = 0x00A84060;
constexpr uint32_t histogram_boxXYlock = 0x0115C070, histogram_source = 0x00AA00F0;
constexpr uint32_t histogram_mode = 0x00A94070, histogram_display = 0x00A8C070;
constexpr uint32_t histogram_function = 0x00A90070, histogram_displayState = 0x01160070;
constexpr uint32_t histogram_scaling = 0x01164070, histogram_state = 0x00AA4070;
constexpr uint32_t hardcopyMgr_filename = 0x01714068, hardcopyMgr_toggle = 0x0171C170;
constexpr uint32_t signalPathMgr_gain = 0x0053405C, signalPathMgr_gainReq = 0x0066405C;
constexpr uint32_t signalPathMgr_gainClick = 0x00538054;
constexpr uint32_t refMgr_recordLength = 0x00B14054, refMgr_sampleDensity = 0x01A90054;
constexpr uint32_t refMgr_viewSize = 0x01A94054, refMgr_trigPositionDelay = 0x013580E0;
constexpr uint32_t refMgr_hRef = 0x01354060, refMgr_horzTDiv = 0x00170060;
constexpr uint32_t refMgr_horzUnits = 0x00B08068;

class Histogram : public tbtest::TimeBase {
protected:
    static dbmsNString nstring(const char* t)
    {
        dbmsNString s{};
        s.fillWith(t);
        return s;
    }
    // Takes the string by its character count, so the result does not depend on a terminator. The
    // check is an EXPECT because a googletest ASSERT can only stand in a function that returns
    // void.
    std::string text(uint32_t id)
    {
        dbmsNString s{};
        EXPECT_EQ(store->dbmsGetCurrentValue(36, id, &s, -1), 0) << std::hex << id;
        return std::string(s.chars, static_cast<size_t>(s.numChars));
    }
    // The buffer is zeroed and one byte longer than DBMS_UNITS_LEN, so units of that full length
    // still end in a null when they become a string.
    std::string units(uint32_t id)
    {
        unsigned char u[DBMS_UNITS_LEN + 1] = {};
        EXPECT_EQ(store->dbmsGetCurrentUnits(36, id, u, -1), 0) << std::hex << id;
        return reinterpret_cast<const char*>(u);
    }
    // A failed ASSERT in here leaves only this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test too.
    void box(double x1, double x2, double y1, double y2)
    {
        // HISTOlimits has to come first: in location mode a written left or bottom edge carries
        // the opposite one along, and the box would not end where asked.
        ASSERT_EQ(transaction(histogram_boxXYlock, HISTOlimits), 0);
        // The four edges go in one transaction because an edge written alone can drag its
        // opposite: left at 90 on a 25..75 box leaves both at 90.
        ASSERT_EQ(transaction({set(histogram_boxX1Pcnt, x1), set(histogram_boxX2Pcnt, x2),
                               set(histogram_boxY1Pcnt, y1), set(histogram_boxY2Pcnt, y2)}),
                  0);
    }
};

}  // namespace

// One edge dragged at a time: outside location mode the opposite edge is pushed
// along; in location mode the box moves whole and stops at the screen's edge.
TEST_F(Histogram, EdgesKeepTheirOrderAndLocationMovesTheBox)
{
    // In location mode, left written as 35 moves 25..75 by 10 to 35..85. Written as 55 it would
    // put the right edge at 105, so the box stops at 50..100 with its width of 50 kept. Bottom
    // written as 40 would put the top at -10, so that box stops at 0..50. In HISTOlimits mode an
    // edge written past its opposite leaves both at the written value, and one written inside
    // moves alone.
    struct Case {
        const char* name;
        uint32_t lock, edge;
        double to;
        double x1, x2, y1, y2;   // afterwards, from the box 25..75 both ways
    } cases[] = {
        {"left +10, location", HISTOlocation, histogram_boxX1Pcnt, 35, 35, 85, 25, 75},
        {"left to the limit, location", HISTOlocation, histogram_boxX1Pcnt, 55, 50, 100, 25, 75},
        {"bottom -10, location", HISTOlocation, histogram_boxY2Pcnt, 65, 25, 75, 15, 65},
        {"bottom to the limit, location", HISTOlocation, histogram_boxY2Pcnt, 40, 25, 75, 0, 50},
        {"right in location mode", HISTOlocation, histogram_boxX2Pcnt, 20, 25, 20, 25, 75},
        {"top below the bottom", HISTOlimits, histogram_boxY1Pcnt, 80, 25, 75, 80, 80},
        {"bottom above the top", HISTOlimits, histogram_boxY2Pcnt, 20, 25, 75, 20, 20},
        {"left past the right", HISTOlimits, histogram_boxX1Pcnt, 90, 90, 90, 25, 75},
        {"right past the left", HISTOlimits, histogram_boxX2Pcnt, 10, 10, 10, 25, 75},
        {"left inside", HISTOlimits, histogram_boxX1Pcnt, 40, 40, 75, 25, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(box(25, 75, 25, 75));
        // The lock is written after box(), which itself sets HISTOlimits; in the reverse order the
        // location cases would run in the wrong mode.
        ASSERT_EQ(transaction(histogram_boxXYlock, c.lock), 0);
        ASSERT_EQ(transaction(c.edge, c.to), 0);
        // Checking all four edges, not just the written one, also catches a move that leaks into
        // the other axis.
        EXPECT_NEAR(value<double>(histogram_boxX1Pcnt), c.x1, 1e-9);
        EXPECT_NEAR(value<double>(histogram_boxX2Pcnt), c.x2, 1e-9);
        EXPECT_NEAR(value<double>(histogram_boxY1Pcnt), c.y1, 1e-9);
        EXPECT_NEAR(value<double>(histogram_boxY2Pcnt), c.y2, 1e-9);
    }
}

// The mode is the display and the direction; it is written whole, never stepped.
TEST_F(Histogram, ModeOverDisplayAndDirection)
{
    // Nothing has been written yet, so this relies on the display starting OFF; histogramGetMode
    // then gives OFF without looking at the direction.
    EXPECT_EQ(value<uint32_t>(histogram_mode), OFF);
    // One write of the mode sets two parameters, and reading the mode puts it together again from
    // them, so both halves are checked as well as the result.
    ASSERT_EQ(transaction(histogram_mode, HISTOvert), 0);
    EXPECT_EQ(value<uint32_t>(histogram_display), ON);
    EXPECT_EQ(value<uint32_t>(histogram_function), HISTOvert);
    EXPECT_EQ(value<uint32_t>(histogram_mode), HISTOvert);
    ASSERT_EQ(transaction(histogram_mode, HISTOhoriz), 0);
    EXPECT_EQ(value<uint32_t>(histogram_mode), HISTOhoriz);
    ASSERT_EQ(transaction(histogram_mode, OFF), 0);
    EXPECT_EQ(value<uint32_t>(histogram_display), OFF);
    // Writing OFF returns from histogramSetMode before the direction is touched, so the last one,
    // HISTOhoriz, is still there for the next time the display comes on.
    EXPECT_EQ(value<uint32_t>(histogram_function), HISTOhoriz);
    EXPECT_EQ(value<uint32_t>(histogram_mode), OFF);
    // histogramSetMode returns 1 for a step before it writes any output. The transaction's result
    // is only required to differ from -1; the refusal itself shows in the display staying OFF.
    EXPECT_NE(transaction({step(histogram_mode, 1, setRelative)}), -1);
    EXPECT_EQ(value<uint32_t>(histogram_display), OFF);
}

// The scaling is kept in the display state; the display brings it back; the state
// is the display state while the display is on.
TEST_F(Histogram, ScalingAndStateFollowTheDisplay)
{
    // A notice for the scaling makes histogramScaling copy it into the display state, and this
    // happens with the display off as well.
    ASSERT_EQ(transaction(histogram_scaling, ON), 0);
    EXPECT_EQ(value<uint32_t>(histogram_displayState), ON);
    EXPECT_EQ(value<uint32_t>(histogram_state), OFF);   // display still off
    ASSERT_EQ(transaction(histogram_display, ON), 0);
    EXPECT_EQ(value<uint32_t>(histogram_state), ON);
    EXPECT_EQ(value<uint32_t>(histogram_scaling), ON);
    // histogramScaling has no case for the display state, so this write changes the kept value
    // while the scaling itself stays ON. The two now differ, which is what lets the last check
    // tell where the scaling came from.
    ASSERT_EQ(transaction(histogram_displayState, OFF), 0);
    EXPECT_EQ(value<uint32_t>(histogram_state), OFF);
    // Turning the display off copies nothing; only the notice with the display on brings the kept
    // OFF into the scaling.
    ASSERT_EQ(transaction(histogram_display, OFF), 0);
    ASSERT_EQ(transaction(histogram_display, ON), 0);
    EXPECT_EQ(value<uint32_t>(histogram_scaling), OFF);   // back from the display state
}

// Horizontal edges in user units on a reference of 50000 points spanning 100
// divisions: the get rounds with the record length, the set places the value
// with the view size.
TEST_F(Histogram, HorizontalEdgeUsesRecordLengthInGetAndViewSizeInSet)
{
    // Element 1 of each reference parameter belongs to reference 2, the source chosen below.
    ASSERT_EQ(transaction({set(refMgr_recordLength, int32_t{50000}, 1), set(refMgr_sampleDensity, int32_t{10}, 1),
                           set(refMgr_trigPositionDelay, 51.0, 1), set(refMgr_hRef, 1.23456789e-9, 1),
                           set(refMgr_horzTDiv, 1e-6, 1), set(refMgr_horzUnits, nstring("s"), 1)}),
              0);
    // The view size is read back, not written. The set check needs it to be 100: with 10 divisions
    // the reference would sit at 51 % on both paths, and the test could not tell them apart.
    ASSERT_EQ(value<int32_t>(refMgr_viewSize, 1), 100);
    ASSERT_EQ(transaction(histogram_source, ::WFMref2), 0);
    ASSERT_NO_FATAL_FAILURE(box(60.3, 75, 25, 75));
    // Get: 10 divisions, the reference at 51 %, rounded to 1e-5 s / 50000 / 1000.
    const double raw = getHorzPositionInUserUnitsFromPct(60.3, 51.0, 1.23456789e-9, 1e-5, 10.0);
    // This is 2e-13 s: the 1e-5 s across 10 divisions of 1 us, split over 50000 points and then
    // into thousandths.
    const double res = 1e-5 / 50000 / 1000;
    // Adding 0.5 before floor rounds to the nearest multiple of res; the tolerance is a thousandth
    // of one such step.
    EXPECT_NEAR(value<double>(histogram_boxX1), std::floor(raw / res + 0.5) * res, res * 1e-3);
    // Rules out the coarser rounding to 1e-11 s. The reference time has digits below that step, so
    // the two roundings land more than res apart.
    EXPECT_GT(std::fabs(value<double>(histogram_boxX1) - std::floor(raw / 1e-11 + 0.5) * 1e-11), res);
    EXPECT_EQ(units(histogram_boxX1), "s");
    // Set: 100 divisions put the reference at (51 - 50) x 10 + 50 = 60 %.
    ASSERT_EQ(transaction(histogram_boxX1, 1.23456789e-9), 0);
    // The value written is the reference time itself, so the edge must land exactly on the
    // reference, wherever the set function places it.
    EXPECT_NEAR(value<double>(histogram_boxX1Pcnt), 60.0, 1e-9);
}

// A knob step on a horizontal edge starts from the edge, in location mode from the
// opposite edge; a list-index write fails.
TEST_F(Histogram, HorizontalEdgeStepsStartFromTheOppositeEdgeInLocationMode)
{
    // zoomState comes last and defaults to OFF, so the rows without zoom can leave it out. A
    // coarse click is worth 10 % and a fine click 1 %.
    struct Case {
        uint32_t lock;
        DbmsSetCmdType kind;
        int32_t clicks;
        int32_t result;
        double edge;
        uint32_t zoomState = OFF;
    } cases[] = {
        {HISTOlimits, setRelative, 1, 0, 40.0},       // 30 + 10
        {HISTOlimits, setRelativeFine, -2, 0, 28.0},  // 30 - 2
        {HISTOlocation, setRelative, -1, 0, 60.0},    // 70 - 10
        {HISTOlocation, setRelativeFine, 1, 0, 71.0},
        {HISTOlimits, setListIndex, 1, 1, 30.0},
        // Zoom 1 at x10 on 30 % (box 25..35) shows the edge: a tenth of the step.
        {HISTOlimits, setRelativeFine, 1, 0, 30.1, ON},
        {HISTOlimits, setRelative, -1, 0, 29.0, ON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " x" << c.clicks);
        // The set function alone, with its bound arguments built here: channel 1
        // at 1 us/div, the edge at 30 % and the opposite edge at 70 %.
        double edge = 30.0, written = 0.0, opposite = 70.0;
        // The lock picks the starting point of a step: HISTOlimits starts from the edge at 30,
        // HISTOlocation from the opposite edge at 70, hence 60 after one coarse click down.
        uint32_t lock = c.lock, source = ::WFMch1, delay = OFF;
        int32_t rlen = 5000, mathLen[4] = {}, refLen[4] = {}, views[4] = {10, 10, 10, 10};
        double view = 10.0, tdiv = 1e-6, tpos = 50.0, dtpos = 50.0, delayTime = 0.0, zeros[4] = {};
        uint32_t bases[4] = {0x00AF0004, 0x00AF0004, 0x00AF0004, 0x00AF0004};
        dbmsNString text[4] = {};
        // The first zoom is on in every case, but it counts only when zoomState is ON: a coarse
        // click then moves the edge by 1 instead of 10, giving 29 from 30.
        uint32_t zoomState = c.zoomState, zoomOn[4] = {ON, OFF, OFF, OFF};
        uint32_t zoomSources[4] = {ZOOMacq, ZOOMacq, ZOOMacq, ZOOMacq};
        int32_t zoomFactors[4] = {10, 1, 1, 1};
        float zoomPositions[4] = {30.0f, 50.0f, 50.0f, 50.0f};
        // The set function finds its arguments by position alone, so this order must match its
        // own. Slots whose values play no part in the cases share the same arrays, and args[0] is
        // the edge that the test reads back.
        std::vector<void*> args = {&edge, &written, &lock, &opposite, &source, &rlen, &view, &tdiv, &delay,
                                   &tpos, &dtpos, &delayTime, text, mathLen, &views[0], &views[1], &views[2],
                                   &views[3], zeros, bases, zeros, zeros, &text[0], &text[1], &text[2],
                                   &text[3], refLen, &views[0], &views[1], &views[2], &views[3], zeros, zeros,
                                   zeros, zeros, &text[0], &text[1], &text[2], &text[3], &zoomState, zoomOn,
                                   zoomSources, zoomFactors, zoomPositions};
        // Called directly, the function has no transaction to tell it about the step, so the kind
        // and the clicks are put into the manager by hand.
        store->pseudoFcnMgr->pendingSetType = c.kind;
        store->pseudoFcnMgr->pendingClicks = c.clicks;
        EXPECT_EQ(histogramBoxSetPseudo(static_cast<int32_t>(args.size()), args.data()), c.result);
        // The manager outlives this call, so the direct-set state is put back before the check;
        // otherwise the pending step would still be there for later sets.
        store->pseudoFcnMgr->pendingSetType = directSet;
        store->pseudoFcnMgr->pendingClicks = 0;
        EXPECT_NEAR(edge, c.edge, 1e-9);
    }
}

// Vertical edges on channel 1 at 0.5 V/div: up is towards 0 %.
TEST_F(Histogram, VerticalEdgeInUserUnits)
{
    // Element 0 is channel 1. The source is not written in this test, so it depends on channel 1
    // being the one selected at the start.
    ASSERT_EQ(transaction(signalPathMgr_gain, 0.5f, 0), 0);
    ASSERT_NO_FATAL_FAILURE(box(25, 75, 25, 75));
    // 25 % of the 8 divisions is 2 below the top, which is 2 above the centre at 4.
    EXPECT_NEAR(value<double>(histogram_boxY1), 1.0, 1e-12);   // (4 - 2) x 0.5 V
    EXPECT_EQ(units(histogram_boxY1), "V");
    ASSERT_EQ(transaction(histogram_boxY1, -1.0), 0);
    // -1.0 V is 2 divisions below the centre, 6 of 8 from the top. That just meets the bottom edge
    // at 75, so nothing is pushed.
    EXPECT_NEAR(value<double>(histogram_boxY1Pcnt), 75.0, 1e-9);
    ASSERT_EQ(transaction({step(histogram_boxY1, 1, setRelative)}), 0);
    // Clicks count upwards while percent counts downwards, so one coarse click up takes 75 to 65,
    // and two fine clicks down then take 65 to 67.
    EXPECT_NEAR(value<double>(histogram_boxY1Pcnt), 65.0, 1e-9);
    ASSERT_EQ(transaction({step(histogram_boxY1, -2, setRelativeFine)}), 0);
    EXPECT_NEAR(value<double>(histogram_boxY1Pcnt), 67.0, 1e-9);
    EXPECT_NE(transaction({step(histogram_boxY1, 1, setListIndex)}), -1);   // refused, "tmgr" goes on
    EXPECT_NEAR(value<double>(histogram_boxY1Pcnt), 67.0, 1e-9);
}

// The directory is put in front only when the toggle is written, and only for a name that is
// exactly "untitled".
TEST_F(Histogram, HardcopyFileNameAndToggle)
{
    // "untitled2" guards the comparison by length: it begins with the default name but has 9
    // characters instead of 8, so it must stay as it is.
    struct Case {
        const char *name, *becomes;
    } cases[] = {
        {"untitled", "C:\\MvlScope\\Images\\untitled"},
        {"scope1", "scope1"},
        {"untitled2", "untitled2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name has to be in place before the toggle, since the notice for the toggle is what
        // makes hardcopyToggle look at it.
        ASSERT_EQ(transaction(hardcopyMgr_filename, nstring(c.name)), 0);
        ASSERT_EQ(transaction(hardcopyMgr_toggle, HARDCOPYexportStart), 0);
        EXPECT_EQ(text(hardcopyMgr_filename), c.becomes);
    }
    // A client's READY after the display finished (DONE committed) keeps DONE.
    ASSERT_EQ(transaction(hardcopyMgr_toggle, DONE), 0);
    // hardcopyToggle compares the new READY with the toggle's check-point value. That is DONE from
    // the transaction before, so READY is turned back into DONE.
    ASSERT_EQ(transaction(hardcopyMgr_toggle, HARDCOPYready), 0);
    EXPECT_EQ(value<uint32_t>(hardcopyMgr_toggle), DONE);
    // Committing another value in between replaces the DONE check-point, so the next READY is
    // kept.
    ASSERT_EQ(transaction(hardcopyMgr_toggle, HARDCOPYexportStart), 0);
    ASSERT_EQ(transaction(hardcopyMgr_toggle, HARDCOPYready), 0);
    EXPECT_EQ(value<uint32_t>(hardcopyMgr_toggle), HARDCOPYready);
}

// getFloatGain takes the element from the manager, so the click is written to element 2 and the
// gain read from the same element; the expected value uses the same conversion and narrowing to
// float.
TEST_F(Histogram, GainRequestReadsTheGainOfItsClick)
{
    const int32_t click = makeGainClick(-2, 43);
    ASSERT_EQ(transaction(signalPathMgr_gainClick, click, 2), 0);
    EXPECT_FLOAT_EQ(value<float>(signalPathMgr_gainReq, 2), static_cast<float>(gainClickToFloat(click)));
}

// Which box pseudo parameters a notice re-reads, with reference 2 as the source;
// nothing while the histogram is not shown.
TEST(HistogramForceNotify, BoxesByNotice)
{
    constexpr uint32_t refMgr_vertScale = 0x00B24160, refMgr_horzPosition = 0x00B00060;
    constexpr uint32_t mathMgr_vertScale = 0x00B740E0, tposMgr_mainHRef = 0x00D141E0;
    // The source is reference 2, so a reference notice counts for element 1, or for -1 in the rows
    // that use it, and not for elements 0 or 2. A math notice for element 1 sets nothing, as the
    // source is no math waveform.
    struct Case {
        uint32_t display, param;
        int32_t elem;
        int32_t x, y, pct;   // the horizontal and vertical flags, the percent edges' flags
    } cases[] = {
        {ON, refMgr_vertScale, 1, 0, -9, 0},
        {ON, refMgr_vertScale, 2, 0, 0, 0},
        {ON, refMgr_vertScale, -1, 0, -9, 0},
        {ON, mathMgr_vertScale, 1, 0, 0, 0},
        {ON, refMgr_recordLength, 1, -9, 0, 0},
        {ON, tposMgr_mainHRef, -1, -9, 0, 0},
        {ON, histogram_boxY2Pcnt, -1, 0, -9, 0},
        {ON, histogram_source, -1, -9, -9, 0},
        {ON, refMgr_horzPosition, 1, 0, 0, 1},
        {ON, refMgr_horzPosition, 0, 0, 0, 0},
        {OFF, histogram_source, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.param << " elem " << std::dec << c.elem);
        int32_t count = 1;
        dbmsParameterChangeNoticeType notice{c.param, c.elem};
        uint32_t display = c.display, displayState = ON, source = ::WFMref2;
        // Flags start at 0, so a 0 afterwards means that no re-read was asked for. They are passed
        // in pairs: two horizontal edges, two vertical edges, two percent edges.
        int32_t flags[6] = {};
        void* args[] = {&count, &notice, &display, &displayState, &source, &flags[0], &flags[1], &flags[2],
                        &flags[3], &flags[4], &flags[5]};
        // The result is 0 even when no flag is set, so a notice that does not concern the source
        // is not an error.
        ASSERT_EQ(histogramForceNotifyBoxes(11, args), 0);
        EXPECT_EQ(flags[0], c.x);
        EXPECT_EQ(flags[1], c.x);
        EXPECT_EQ(flags[2], c.y);
        EXPECT_EQ(flags[3], c.y);
        EXPECT_EQ(flags[4], c.pct);
        EXPECT_EQ(flags[5], c.pct);
    }
}
