// The zoom windows through real transactions on the instrument's definition: the
// last activated zoom, zooms on zooms, buttons, positions and factors with the
// measurement gate that follows a zoom.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "math_fixture.h"

namespace mathtest {
namespace {

constexpr uint32_t kMulti = 0x01E20070, kSource = 0x01EBC070, kLast = 0x01EC0070;
constexpr uint32_t kFactor = 0x00E940F4, kPos = 0x006500DC, kUIpos = 0x018440DC;
// Both hold 48 elements, 12 for each of the 4 zooms, indexed zoom x 12 + waveform: element 3 is
// waveform 3 of zoom 0, and element 15 is the same waveform in zoom 1.
constexpr uint32_t kVertFactor = 0x00EA40F8, kVertPos = 0x00BAC0E0;
constexpr uint32_t kState = 0x00BA8070, kAxis = 0x01154070;
constexpr uint32_t kHorzButton = 0x01070070, kStateButton = 0x016DC070, kVertButton = 0x016E0070;
constexpr uint32_t kGating = 0x007A4170, kStartGate = 0x007B0060, kEndGate = 0x00750060;
constexpr uint32_t kFilter = 0x01BC80F0, kFormat = 0x00124070, kScroll = 0x01E8C070;

constexpr uint32_t kAcq = 0x004C4004;
// Listed in the order of the zoom index, so kZoom[z] names the zoom whose state, factor and
// position are element z of their parameters.
constexpr uint32_t kZoom[4] = {0x01704004, 0x01708004, 0x0170C004, 0x01710004};
constexpr uint32_t kStart = 0x002B4004, kDone = 0x000B8004;
constexpr uint32_t kHorizontal = 0x00A20004, kVertical = 0x00A24004;
constexpr uint32_t kYt = 0x000E0004, kXy = 0x000DC004, kScrollStop = 0x016F0004, kScrollForward = 0x016E8004;

using Zoom = MathDefinition;

TEST_F(Zoom, LastActivatedFollowsTheStatesAndMustNameAZoomThatIsOn)
{
    struct Step {
        int zoom;
        uint32_t state;
        uint32_t last;
    };
    // The rows build on each other, so their order matters: each starts from the zooms the rows
    // before it left on.
    const Step steps[] = {
        {0, kOn, kZoom[0]}, {1, kOn, kZoom[1]}, {2, kOn, kZoom[2]},
        {2, kOff, kZoom[1]},   // the highest zoom still on
        {0, kOff, kZoom[1]},   // not the last one: unchanged
        {1, kOff, kZoom[0]},   // none on
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.zoom) + (s.state == kOn ? " on" : " off"));
        ASSERT_EQ(transaction({set(kMulti, s.state, s.zoom)}), 0);
        EXPECT_EQ(value<uint32_t>(kLast), s.last);
    }
    // Zoom 3 is still off, so naming it is refused with error 104. Zoom 0 is accepted although it
    // was turned off too, since it is the value used when no zoom is on.
    EXPECT_EQ(transaction({set(kLast, kZoom[3])}), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{104});
    EXPECT_EQ(transaction({set(kLast, kZoom[0])}), 0);
    ASSERT_EQ(transaction({set(kMulti, kOn, 3)}), 0);
    EXPECT_EQ(transaction({set(kLast, kZoom[3])}), 0);
}

TEST_F(Zoom, SourceChainsMustEndInTheAcquisitionThroughZoomsThatAreOn)
{
    struct Case {
        const char* name;
        std::vector<Set> sets;
        int32_t result;
        std::set<uint32_t> errors;
    };
    // Error 103 stands for a chain that comes back to itself, 104 for one that passes through a
    // zoom that is off. Each row is one transaction, so the circular case is judged on both links
    // together.
    const Case cases[] = {
        {"circular", {set(kSource, kZoom[0], 1), set(kSource, kZoom[1], 0)}, 1, {103}},
        {"self", {set(kSource, kZoom[2], 2)}, 1, {103}},
        {"source off", {set(kSource, kZoom[3], 1)}, 1, {104}},
        {"on with its source off", {set(kSource, kZoom[3], 1), set(kMulti, kOff, 3)}, 1, {104}},
        {"chain", {set(kSource, kZoom[0], 1), set(kSource, kZoom[1], 2)}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Set> reset;
        // Every case starts with all four zooms on the acquisition, zooms 0 to 2 on and zoom 3
        // off; links accepted in one row would otherwise reach into the next.
        for (int z = 0; z < 4; ++z) {
            reset.push_back(set(kSource, kAcq, z));
            reset.push_back(set(kMulti, z == 3 ? kOff : kOn, z));
        }
        ASSERT_EQ(transaction(reset), 0);
        EXPECT_EQ(transaction(c.sets), c.result);
        EXPECT_EQ(errors, c.errors);
    }
}

TEST_F(Zoom, TurningAParentOffRebasesItsChildrenOnItsSource)
{
    ASSERT_EQ(transaction({set(kMulti, kOn, 0), set(kFactor, int32_t{4}, 0), set(kPos, 50.0f, 0),
                           set(kVertFactor, 2.0f, 3), set(kVertPos, 1.0, 3)}),
              0);
    // Zoom 1 becomes the child of zoom 0. Vertical element 15 is the same waveform as the parent's
    // element 3, so the two scales combine.
    ASSERT_EQ(transaction({set(kMulti, kOn, 1), set(kSource, kZoom[0], 1), set(kFactor, int32_t{2}, 1),
                           set(kPos, 25.0f, 1), set(kVertFactor, 2.0f, 15), set(kVertPos, 0.5, 15)}),
              0);
    // The parent must still be at 4 after the child was set up, or the product checked below would
    // prove nothing.
    ASSERT_EQ(value<int32_t>(kFactor, 0), 4);

    ASSERT_EQ(transaction({set(kMulti, kOff, 0)}), 0);
    // The child keeps showing the same part of the record: 2 within the parent's 4 is 8 on the
    // acquisition.
    EXPECT_EQ(value<int32_t>(kFactor, 1), 8);
    EXPECT_FLOAT_EQ(value<float>(kPos, 1), 43.75f);   // 50 - 12.5 + 25 x 25 / 100
    EXPECT_EQ(value<uint32_t>(kSource, 1), kAcq);
    EXPECT_FLOAT_EQ(value<float>(kVertFactor, 15), 4.0f);
    // The parent's position is multiplied by the child's own factor before the child's position is
    // added.
    EXPECT_DOUBLE_EQ(value<double>(kVertPos, 15), 2.5);   // 0.5 + 1 x 2
    EXPECT_FLOAT_EQ(value<float>(kVertFactor, 14), 1.0f);   // a waveform the parent did not scale
    EXPECT_EQ(value<uint32_t>(kLast), kZoom[1]);
}

TEST_F(Zoom, FactorsKeepFivePointsInViewAlongTheChainAndAResetIsConsumed)
{
    constexpr uint32_t kReset = 0x00EA0070, kResetWhich = 0x01F2C070;
    constexpr uint32_t kResetAll = 0x00868004, kResetNone = 0x00870004;
    // 5000 points (the definition's record length): x1000 leaves 5.
    ASSERT_EQ(transaction({set(kMulti, kOn, 0), set(kFactor, int32_t{1000}, 0), set(kPos, 30.0f, 0)}), 0);
    EXPECT_EQ(value<int32_t>(kFactor, 0), 1000);
    // x2 on it would leave 2: the next allowed factor below that leaves 5 is 1.
    ASSERT_EQ(transaction({set(kMulti, kOn, 1), set(kSource, kZoom[0], 1), set(kFactor, int32_t{2}, 1)}), 0);
    EXPECT_EQ(value<int32_t>(kFactor, 1), 1);
    // x500 on x10: 1 point; down the list to x100 (5000 / 1000 = 5), not past it.
    ASSERT_EQ(transaction({set(kFactor, int32_t{10}, 0)}), 0);
    ASSERT_EQ(transaction({set(kFactor, int32_t{500}, 1)}), 0);
    EXPECT_EQ(value<int32_t>(kFactor, 1), 100);

    // A reset of zoom 1 puts its factor and position back and is consumed.
    ASSERT_EQ(transaction({set(kResetWhich, kZoom[0]), set(kReset, kResetAll)}), 0);
    EXPECT_EQ(value<int32_t>(kFactor, 0), 1);
    EXPECT_FLOAT_EQ(value<float>(kPos, 0), 50.0f);
    EXPECT_EQ(value<uint32_t>(kReset), kResetNone);
    EXPECT_EQ(transaction({set(kReset, kResetAll)}), 0) << "a second request is a change again";
    EXPECT_EQ(value<uint32_t>(kReset), kResetNone);
}

TEST_F(Zoom, ButtonsTurnZoomOnWithTheirFactorsAndGoBackToDone)
{
    struct Case {
        const char* name;
        uint32_t button;
        uint32_t stateBefore;
        uint32_t stateAfter, axis;
        int32_t horzFactor;
        float vertFactor;
    };
    // A direction button that finds zoom off turns it on, sets its own factors to 2 and the other
    // direction's to 1. With zoom already on it leaves the factors alone, as the state button does
    // in both directions.
    const Case cases[] = {
        {"horizontal, zoom off", kHorzButton, kOff, kOn, kHorizontal, 2, 1.0f},
        {"horizontal, zoom on", kHorzButton, kOn, kOn, kHorizontal, 1, 0.5f},
        {"vertical, zoom off", kVertButton, kOff, kOn, kVertical, 1, 2.0f},
        {"state, zoom off", kStateButton, kOff, kOn, kHorizontal, 1, 0.5f},
        {"state, zoom on", kStateButton, kOn, kOff, kHorizontal, 1, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The vertical factors start at 0.5 so that being set to 1 can be told from being left
        // alone, and the axis starts vertical so that the horizontal button has to change it.
        std::vector<Set> setup = {set(kState, c.stateBefore), set(kAxis, kVertical)};
        for (int z = 0; z < 4; ++z)
            setup.push_back(set(kFactor, int32_t{1}, z));
        for (int e = 0; e < 48; ++e)
            setup.push_back(set(kVertFactor, 0.5f, e));
        ASSERT_EQ(transaction(setup), 0);
        ASSERT_EQ(transaction({set(c.button, kStart)}), 0);
        EXPECT_EQ(value<uint32_t>(c.button), kDone);
        EXPECT_EQ(value<uint32_t>(kState), c.stateAfter);
        if (c.button != kStateButton) {
            EXPECT_EQ(value<uint32_t>(kAxis), c.axis);
        }
        for (int z = 0; z < 4; ++z)
            EXPECT_EQ(value<int32_t>(kFactor, z), c.horzFactor) << z;
        // Samples from zooms 0, 1 and 3: the button reaches the whole array, not just one zoom's
        // 12 waveforms.
        for (int e : {0, 13, 47})
            EXPECT_FLOAT_EQ(value<float>(kVertFactor, e), c.vertFactor) << e;
    }
}

TEST_F(Zoom, TwoButtonsInOneBatchAreRefused)
{
    ASSERT_EQ(transaction({set(kState, kOff)}), 0);
    // The whole batch is refused: neither button stays at start and zoom stays off, so a later
    // single press works normally.
    EXPECT_EQ(transaction({set(kHorzButton, kStart), set(kVertButton, kStart)}), 1);
    EXPECT_EQ(value<uint32_t>(kHorzButton), kDone);
    EXPECT_EQ(value<uint32_t>(kVertButton), kDone);
    EXPECT_EQ(value<uint32_t>(kState), kOff);
    // The transaction task goes on.
    EXPECT_EQ(transaction({set(kHorzButton, kStart)}), 0);
    EXPECT_EQ(value<uint32_t>(kState), kOn);
}

TEST_F(Zoom, MeasurementGateFollowsTheZoomsFactorAndPosition)
{
    ASSERT_EQ(transaction({set(kGating, kZoom[0], 1)}), 0);
    struct Case {
        int32_t factor;
        float position;
        double start, end;
    };
    // The gate is the zoom's window in percent, 100 / factor wide and centred on the position: 10
    // at 30 gives 30 - 5 to 30 + 5. The second row changes only the factor and the third only the
    // position, so each must move the gate by itself.
    const Case cases[] = {{10, 30.0f, 25.0, 35.0}, {2, 30.0f, 5.0, 55.0}, {2, 60.0f, 35.0, 85.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.factor) + " at " + std::to_string(c.position));
        ASSERT_EQ(transaction({set(kFactor, c.factor, 0)}), 0);
        ASSERT_EQ(transaction({set(kPos, c.position, 0)}), 0);
        EXPECT_DOUBLE_EQ(value<double>(kStartGate, 1), c.start);
        EXPECT_DOUBLE_EQ(value<double>(kEndGate, 1), c.end);
    }
    // A zoom on that zoom: its window in acquisition terms.
    ASSERT_EQ(transaction({set(kMulti, kOn, 1), set(kSource, kZoom[0], 1), set(kFactor, int32_t{5}, 1),
                           set(kPos, 50.0f, 1), set(kGating, kZoom[1], 2)}),
              0);
    EXPECT_DOUBLE_EQ(value<double>(kStartGate, 2), 55.0);   // centre 60, factor 10
    EXPECT_DOUBLE_EQ(value<double>(kEndGate, 2), 65.0);
}

TEST_F(Zoom, HorizontalPositionKnobStepsScaleWithTheFactor)
{
    struct Case {
        int32_t factor;
        DbmsSetCmdType kind;
        int32_t clicks;
        float to;
    };
    // At factor 5 one coarse click moves 1.0; at factor 2 five fine clicks back move 0.5, or 0.1
    // each. Twenty coarse clicks at factor 1 reach 100, the end of the percent scale.
    const Case cases[] = {
        {5, setRelative, 1, 51.0f}, {2, setRelativeFine, -5, 49.5f}, {1, setRelative, 20, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        ASSERT_EQ(transaction({set(kFactor, c.factor, 2), set(kPos, 50.0f, 2)}), 0);
        ASSERT_EQ(transaction({step(kUIpos, c.clicks, c.kind, 2)}), 0);
        EXPECT_FLOAT_EQ(value<float>(kPos, 2), c.to);
    }
    // An absolute value passes to the position unscaled, whatever the factor; a list index is no
    // valid kind of step here and is refused.
    ASSERT_EQ(transaction({set(kUIpos, 12.5f, 2)}), 0);
    EXPECT_FLOAT_EQ(value<float>(kPos, 2), 12.5f);
    EXPECT_EQ(transaction({step(kUIpos, 1, setListIndex, 2)}), 1);
}

TEST_F(Zoom, ZoomOnIsRefusedDuringOpticalFilteringAndOtherwiseTakesYt)
{
    ASSERT_EQ(transaction({set(kState, kOn)}), 0);
    // Scrolling is started while zoom is on, so that turning zoom off is what has to stop it.
    ASSERT_EQ(transaction({set(kScroll, kScrollForward)}), 0);
    ASSERT_EQ(transaction({set(kState, kOff)}), 0);
    EXPECT_EQ(value<uint32_t>(kScroll), kScrollStop);   // zoom off stops scrolling

    ASSERT_EQ(transaction({set(kFilter, kOn)}), 0);
    EXPECT_EQ(transaction({set(kState, kOn)}), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{59});
    EXPECT_EQ(value<uint32_t>(kState), kOff);

    // The filter goes off first, or turning zoom on would be refused with error 59 again before
    // the change from XY to YT could be seen.
    ASSERT_EQ(transaction({set(kFilter, kOff)}), 0);
    ASSERT_EQ(transaction({set(kFormat, kXy)}), 0);
    ASSERT_EQ(transaction({set(kState, kOn)}), 0);
    EXPECT_EQ(value<uint32_t>(kFormat), kYt);
}

}  // namespace
}  // namespace mathtest
