// The zoom computations of the zoom constraints: effective settings through zoom
// chains, the interpolation bound, resets, locked moves and trace indices; and
// that sources pointing in a circle or factors of zero neither hang nor crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "display/dsy_zoom_box.h"
#include "display/zoom_constraint_lib.h"
#include "mapper_test_support.h"

namespace {

// Sources are given here as database enumerators, not as the -1 and 0-3 of DsyZoomMulti::source.
// The four zoom values follow at steps of 0x4000 from dsyzoom::ZOOM1, in slot order, so kZ[n]
// selects index n of the factor and position arrays.
constexpr uint32_t kAcq = 0x004C4004u;
constexpr uint32_t kZ[4] = {0x01704004u, 0x01708004u, 0x0170C004u, 0x01710004u};
constexpr uint32_t kZoomAll = 0x0172C004u;
// kResetNone is the value a finished reset leaves behind; passed in as a request it is invalid and
// asserts.
constexpr uint32_t kResetAll = 0x00868004u, kResetLive = 0x0086C004u, kResetNone = 0x00870004u;
constexpr uint32_t kOn = 0x00268004u, kOff = 0x00264004u;
constexpr uint32_t kStop = 0x016F0004u, kForward = 0x016E8004u;

ZoomFactorList listOf(std::initializer_list<int32_t> factors)
{
    // The braces zero the count, which the loop then uses as write index and final length.
    ZoomFactorList l{};
    for (int32_t f : factors)
        l.factors[l.count++] = f;
    return l;
}

// Factors multiply up the chain, and a position is a percentage of the parent's view. Three deep:
// zoom 1 (x2 at 50) shows 25 to 75; zoom 2 is then x4 at 50 and shows 37.5 to 62.5; zoom 3 at 0 %
// of that sits on its left edge, 37.5, with factor 8.
TEST(ZoomLib, EffectiveHorizontalSettingsFollowTheChainToTheAcquisition)
{
    struct Case {
        const char* name;
        int32_t factors[4];
        float positions[4];
        uint32_t sources[4];
        int32_t zoom;
        int32_t factor;
        float position;
    };
    const Case cases[] = {
        {"direct", {4, 1, 1, 1}, {30, 50, 50, 50}, {kAcq, kAcq, kAcq, kAcq}, 0, 4, 30.0f},
        // zoom 1's view is 37.5 % to 62.5 %; 25 % of it is 43.75 %
        {"zoom on zoom", {4, 2, 1, 1}, {50, 25, 50, 50}, {kAcq, kZ[0], kAcq, kAcq}, 1, 8, 43.75f},
        {"three deep", {2, 2, 2, 1}, {50, 50, 0, 50}, {kAcq, kZ[0], kZ[1], kAcq}, 2, 8, 37.5f},
        {"a zero factor counts as 1", {0, 2, 1, 1}, {50, 25, 50, 50}, {kAcq, kZ[0], kAcq, kAcq}, 1, 2, 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -1 is no expected result, so an output left unwritten fails. The return value is true
        // when the chain ended at the acquisition.
        int32_t factor = -1;
        float position = -1;
        EXPECT_TRUE(zOnZHParam2Acq(c.positions, c.factors, c.sources, c.zoom, &factor, &position));
        EXPECT_EQ(factor, c.factor);
        EXPECT_FLOAT_EQ(position, c.position);
    }
}

// The vertical arrays hold twelve traces per zoom, indexed zoom * 12 + trace. The parent's
// position is scaled by the child's factor before the child's own is added: 4 x 1.5 - 0.5 = 5.5.
TEST(ZoomLib, EffectiveVerticalSettingsComposeWithTheParentsTrace)
{
    double vertPos[48] = {};
    float vertFactors[48];
    std::fill(std::begin(vertFactors), std::end(vertFactors), 1.0f);
    const uint32_t sources[4] = {kAcq, kZ[0], kAcq, kAcq};
    vertPos[0 * 12 + 3] = 1.5;   // zoom 1, trace 3
    vertFactors[0 * 12 + 3] = 2.0f;
    vertPos[1 * 12 + 3] = -0.5;  // zoom 2 on zoom 1
    vertFactors[1 * 12 + 3] = 4.0f;
    float factor = 0;
    double position = 0;
    zOnZVParam2Acq(vertPos, vertFactors, sources, 1, 3, &factor, &position);
    EXPECT_FLOAT_EQ(factor, 8.0f);
    EXPECT_DOUBLE_EQ(position, 1.5 * 4.0 - 0.5);
    // Trace 4 has factor 1 and position 0 in both zooms, so anything else here would have leaked
    // over from trace 3.
    zOnZVParam2Acq(vertPos, vertFactors, sources, 1, 4, &factor, &position);   // another trace: untouched
    EXPECT_FLOAT_EQ(factor, 1.0f);
    EXPECT_DOUBLE_EQ(position, 0.0);
}

TEST(ZoomLib, SourcesInACircleStopAfterFourSteps)
{
    // Zoom 1 shows zoom 2 and zoom 2 shows zoom 1: a remote client can set this.
    const int32_t factors[4] = {2, 2, 1, 1};
    const float positions[4] = {50, 50, 50, 50};
    const uint32_t sources[4] = {kZ[1], kZ[0], kAcq, kAcq};
    int32_t factor = 0;
    float position = 0;
    EXPECT_FALSE(zOnZHParam2Acq(positions, factors, sources, 0, &factor, &position));
    EXPECT_EQ(factor, 32);   // its own factor and four steps up
    // The position can't show the number of steps: 50 % of a view centred on 50 is 50 again at
    // each level. Only the factor, 2 to the fifth power, does.
    EXPECT_FLOAT_EQ(position, 50.0f);

    double vertPos[48] = {};
    float vertFactors[48];
    std::fill(std::begin(vertFactors), std::end(vertFactors), 2.0f);
    float vf = 0;
    double vp = 0;
    // Entered from the other zoom of the circle, the walk has the same limit: five factors of 2
    // give 32.
    EXPECT_FALSE(zOnZVParam2Acq(vertPos, vertFactors, sources, 1, 0, &vf, &vp));
    EXPECT_FLOAT_EQ(vf, 32.0f);

    int32_t checked[4] = {1000, 1000, 1, 1};
    ZoomFactorList lists[4];
    std::fill(std::begin(lists), std::end(lists), listOf({1, 2, 5, 10, 100, 1000}));
    // The single check takes the list of the zoom it bounds; the recursive one takes the array of
    // four, since it may visit several zooms.
    zoomCheckInterpolationBounds(checked, 0, sources, &lists[0], 5000);
    zoomRecursCheckInterpolationBounds(checked, 1, sources, lists, 5000);   // returns: no endless recursion
    EXPECT_GE(checked[0], 1);
}

// A zoom must keep at least 5 points, counted as the record's points divided by the product of the
// factors up its chain. 200 points at x50 leave 4, so the factor drops to 40, which leaves exactly
// 5 and is allowed. In the chain case 1000 / (10 x 50) leaves 2, and 20 is the largest entry that
// fits: 1000 / 200 = 5.
TEST(ZoomLib, TheInterpolationBoundLowersAFactorAlongItsList)
{
    struct Case {
        const char* name;
        int32_t factors[4];
        uint32_t sources[4];
        ZoomFactorList list;
        int32_t points;
        int32_t zoom;
        int32_t expected;
    };
    const Case cases[] = {
        {"200 points at x50: 4 left, drops to 40", {50, 1, 1, 1}, {kAcq, kAcq, kAcq, kAcq},
         listOf({1, 2, 5, 10, 20, 40, 50, 100}), 200, 0, 40},
        {"enough points: unchanged", {40, 1, 1, 1}, {kAcq, kAcq, kAcq, kAcq}, listOf({1, 10, 40, 50}), 200, 0, 40},
        {"x5 on x10 over 1000 points leaves 20", {10, 5, 1, 1}, {kAcq, kZ[0], kAcq, kAcq},
         listOf({1, 2, 5, 10, 20}), 1000, 1, 5},
        {"the chain's product counts", {10, 50, 1, 1}, {kAcq, kZ[0], kAcq, kAcq}, listOf({1, 2, 5, 10, 20, 50}),
         1000, 1, 20},
        {"none is small enough: the smallest", {10, 50, 1, 1}, {kAcq, kZ[0], kAcq, kAcq}, listOf({2, 5, 50}), 20,
         1, 2},
        {"a factor of 0 divides as 1", {0, 1, 1, 1}, {kAcq, kAcq, kAcq, kAcq}, listOf({1, 2}), 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t factors[4];
        // The check lowers the factor in place, so it works on a copy of the constant case.
        std::copy(std::begin(c.factors), std::end(c.factors), factors);
        zoomCheckInterpolationBounds(factors, c.zoom, c.sources, &c.list, c.points);
        EXPECT_EQ(factors[c.zoom], c.expected);
    }
}

TEST(ZoomLib, TheDepthFirstCheckBoundsChildrenByTheirCheckedParents)
{
    // Zoom 1 (x100) on the acquisition, zoom 2 (x10) on zoom 1, zoom 3 (x1000) on
    // the acquisition; 5000 points. Zoom 1 keeps 100 (50 points), zoom 2 must
    // then drop to 10 (5 points), zoom 3 to 1000 (5 points).
    int32_t factors[4] = {100, 20, 1000, 1};
    const uint32_t sources[4] = {kAcq, kZ[0], kAcq, kAcq};
    ZoomFactorList lists[4];
    std::fill(std::begin(lists), std::end(lists), listOf({1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}));
    // The second argument is a source number as zoomSourceNumber gives it: 0 starts with the zooms
    // on the acquisition, 1 with those on zoom 1. Parents go first because a child's bound divides
    // by the parent's factor as already lowered.
    zoomRecursCheckInterpolationBounds(factors, 0, sources, lists, 5000);
    EXPECT_EQ(factors[0], 100);
    EXPECT_EQ(factors[1], 10);
    EXPECT_EQ(factors[2], 1000);
    EXPECT_EQ(factors[3], 1);

    // Below zoom 1 only: zoom 3 is left alone.
    int32_t again[4] = {100, 20, 2000, 1};
    // At x2000 zoom 3 would keep only 2.5 points and be lowered if it were visited, so its
    // unchanged value proves that the walk stayed below zoom 1.
    zoomRecursCheckInterpolationBounds(again, 1, sources, lists, 5000);
    EXPECT_EQ(again[1], 10);
    EXPECT_EQ(again[2], 2000);
}

// Horizontal settings exist once per zoom and go back with either kind of reset. Vertical ones
// exist per trace, and a live reset stops after traces 0-7, leaving 8-11 as they were.
TEST(ZoomLib, ResetPutsTheSelectedZoomsBackAndConsumesTheRequest)
{
    struct Case {
        const char* name;
        uint32_t kind;
        uint32_t selection;
        int first, last, traces;
    };
    const Case cases[] = {
        {"all waveforms of zoom 1", kResetAll, kZ[0], 0, 0, 12},
        {"live waveforms keep the references", kResetLive, kZ[2], 2, 2, 8},
        {"every zoom", kResetAll, kZoomAll, 0, 3, 12},
        {"anything else selects zoom 1", kResetLive, 0x12345678u, 0, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double vp[48];
        float vf[48], hp[4];
        int32_t hf[4];
        // The starting values all differ from the defaults, so a missed reset and one that reaches
        // too far both show.
        std::fill(std::begin(vp), std::end(vp), 3.0);
        std::fill(std::begin(vf), std::end(vf), 5.0f);
        std::fill(std::begin(hp), std::end(hp), 10.0f);
        std::fill(std::begin(hf), std::end(hf), 20);
        double dvp[48];
        float dvf[48];
        std::fill(std::begin(dvp), std::end(dvp), 0.0);
        std::fill(std::begin(dvf), std::end(dvf), 1.0f);
        const float dhp[4] = {50, 50, 50, 50};
        const int32_t dhf[4] = {1, 1, 1, 1};
        uint32_t kind = c.kind;
        // The kind is passed by address because the call sets it to kResetNone, so that one
        // request resets once.
        zoomProcessZoomResetFactors(vp, vf, hp, hf, dvp, dvf, dhp, dhf, &kind, c.selection);
        EXPECT_EQ(kind, kResetNone);
        for (int z = 0; z < 4; ++z) {
            const bool selected = z >= c.first && z <= c.last;
            EXPECT_EQ(hf[z], selected ? 1 : 20) << "zoom " << z;
            EXPECT_FLOAT_EQ(hp[z], selected ? 50.0f : 10.0f) << "zoom " << z;
            for (int t = 0; t < 12; ++t) {
                const bool reset = selected && t < c.traces;
                EXPECT_DOUBLE_EQ(vp[z * 12 + t], reset ? 0.0 : 3.0) << "zoom " << z << " trace " << t;
                EXPECT_FLOAT_EQ(vf[z * 12 + t], reset ? 1.0f : 5.0f) << "zoom " << z << " trace " << t;
            }
        }
    }
}

// A caller must check that a reset is pending before the call, since the idle value is rejected
// too.
TEST(ZoomLib, AnUnknownResetKindIsLoggedAndAsserts)
{
    EXPECT_TRUE(maptest::assertsWith("ERROR: zoomProcessZoomResetFactors run with invalid value.", [] {
        double vp[48] = {};
        float vf[48] = {}, hp[4] = {};
        int32_t hf[4] = {};
        uint32_t kind = kResetNone;
        zoomProcessZoomResetFactors(vp, vf, hp, hf, vp, vf, hp, hf, &kind, kZ[0]);
    }));
}

// ExecMultiZGD is global, so the fixture puts back what it found. The lock positions it sets equal
// the previous positions of each case except the last, where zoom 1 starts at 99.
class ZoomMoves : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = {ExecMultiZGD[0], ExecMultiZGD[1], ExecMultiZGD[2], ExecMultiZGD[3]};
        const float locks[4] = {50.0f, 30.0f, 70.0f, 90.0f};
        for (int z = 0; z < 4; ++z)
            ExecMultiZGD[z] = {kOn, kOn, -1, locks[z]};
    }
    void TearDown() override
    {
        for (int z = 0; z < 4; ++z)
            ExecMultiZGD[z] = saved[z];
    }
    std::array<DsyZoomMulti, 4> saved{};
};

// Companions are locked zooms with the same source as the moved one, and they move by the same
// amount: 50 to 55 takes 30 to 35 and 70 to 75. When one would leave the record, the moved zoom
// gets only the room that is left, the companions keep their previous positions and scrolling
// stops. Downwards zoom 2 at 30 is the nearest to the limit, so zoom 1 ends at 50 - 30 = 20.
TEST_F(ZoomMoves, LockedZoomsMoveTogetherKeepingTheirSpacing)
{
    struct Case {
        const char* name;
        float previous[4];
        float moved;   // zoom 1's new position
        uint32_t locks[4];
        uint32_t enable;
        uint32_t sources[4];
        float expected[4];
        uint32_t direction;
    };
    const Case cases[] = {
        {"companions follow", {50, 30, 70, 90}, 55, {kOn, kOn, kOn, kOff}, kOn, {kAcq, kAcq, kAcq, kAcq},
         {55, 35, 75, 90}, kForward},
        {"not enabled: alone", {50, 30, 70, 90}, 55, {kOn, kOn, kOn, kOff}, kOff, {kAcq, kAcq, kAcq, kAcq},
         {55, 30, 70, 90}, kForward},
        {"another source: alone", {50, 30, 70, 90}, 55, {kOn, kOn, kOn, kOff}, kOn, {kAcq, kZ[0], kAcq, kAcq},
         {55, 30, 75, 90}, kForward},
        // zoom 4 (locked, at 90) would pass 100: zoom 1 stops 10 further on
        {"a companion stops the move at 100 %", {50, 30, 70, 90}, 65, {kOn, kOn, kOn, kOn}, kOn,
         {kAcq, kAcq, kAcq, kAcq}, {60, 30, 70, 90}, kStop},
        {"and at 0 %", {50, 30, 70, 90}, 10, {kOn, kOn, kOn, kOn}, kOn, {kAcq, kAcq, kAcq, kAcq},
         {20, 30, 70, 90}, kStop},
        {"the end of the record stops scrolling", {99, 30, 70, 90}, 100, {kOn, kOff, kOff, kOff}, kOn,
         {kAcq, kAcq, kAcq, kAcq}, {100, 30, 70, 90}, kStop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float positions[4];
        std::copy(std::begin(c.previous), std::end(c.previous), positions);
        // On entry only the moved zoom, named by the index 0 in the call, holds its new position;
        // the others still hold their previous ones.
        positions[0] = c.moved;
        // The direction is left as it is unless a limit is reached, so it must be set again for
        // each case.
        uint32_t direction = kForward;
        zoomSetZoomHorzPos(positions, c.previous, 0, c.locks, c.enable, c.sources, &direction);
        for (int z = 0; z < 4; ++z)
            EXPECT_FLOAT_EQ(positions[z], c.expected[z]) << "zoom " << z;
        EXPECT_EQ(direction, c.direction);
    }
}

TEST(ZoomLib, TraceIndexOfTheLastSelectedWaveform)
{
    // The enumerators are not evenly spaced, so the index can't be computed from the value. The
    // order here is the trace order of the per-trace arrays.
    const uint32_t waveforms[12] = {0x00448004u, 0x0044C004u, 0x00450004u, 0x00454004u, 0x00484004u, 0x00488004u,
                                    0x0048C004u, 0x006AC004u, 0x004A0004u, 0x004A4004u, 0x004A8004u, 0x004AC004u};
    for (int32_t t = 0; t < 12; ++t)
        EXPECT_EQ(convertLastSelected(waveforms[t]), t);
    // These numbers are one above DsyZoomMulti::source: 0 for the acquisition, 1-4 for the zooms,
    // and -1 for a value that is no source.
    EXPECT_EQ(zoomSourceNumber(kAcq), 0);
    EXPECT_EQ(zoomSourceNumber(kZ[3]), 4);
    EXPECT_EQ(zoomSourceNumber(kOff), -1);
    // A waveform outside the twelve asserts, as there is no index to return for it.
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: 0", [] { convertLastSelected(0x007B8004u); }));
}

}  // namespace
