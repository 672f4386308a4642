// Cursor positions between percent and user units, knob steps seen through the
// zooms, the zoom-box tests and the waveform association table.
#include <gtest/gtest.h>

#include <cmath>

#include "constraints/conversions/wfm_enum.h"
#include "display/cursor_constraint_lib.h"
#include "mapper_test_support.h"

namespace {

constexpr uint32_t ON = 0x00268004, OFF = 0x00264004;
constexpr uint32_t ZOOMacq = 0x004C4004u, ZOOM1 = 0x01704004u, ZOOM2 = 0x01708004u;

// Zoom 1 on at x10 centred at 50 % (box 45..55), the others off; vertical factor 1.
struct Zooms {
    uint32_t on[4] = {ON, OFF, OFF, OFF};
    uint32_t sources[4] = {ZOOMacq, ZOOMacq, ZOOMacq, ZOOMacq};
    int32_t hFactors[4] = {10, 1, 1, 1};
    float hPositions[4] = {50.0f, 50.0f, 50.0f, 50.0f};
    float vFactors[48];
    double vPositions[48];
    uint32_t state = ON;
    Zooms()
    {
        for (int i = 0; i < 48; ++i) {
            vFactors[i] = 1.0f;
            vPositions[i] = 0.0;
        }
    }
    CursorZoomSettings settings() const
    {
        return CursorZoomSettings{state, on, sources, hFactors, hPositions, vFactors, vPositions};
    }
};

double horzStep(const Zooms& z, int32_t steps, float resolution, double p, bool ignoreVert = true)
{
    return setHorizPosFromUserUnitsToPct(steps, z.settings(), resolution, 50.0, 10.0, p, p, 40.0, 60.0, 0.0, 0.0,
                                         1e-6, 0, ignoreVert);
}

}  // namespace

TEST(CursorConstraintLib, PercentAndUserUnitsBothWays)
{
    const CursorZoomSettings none{OFF, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    struct Vert {
        double pct, scale, position, offset, level;
    } verts[] = {
        {0, 0.5, 1.0, 2.0, 4 * 0.5 - 1.0 * 0.5 + 2.0},      // 0 %: four divisions above centre
        {100, 0.5, 1.0, 2.0, -4 * 0.5 - 1.0 * 0.5 + 2.0},   // 100 %: four below
        {50, 2.0, 0.0, -3.0, -3.0},
        {75, 0.5, 1.0, 0.0, -1.5},
    };
    for (const Vert& c : verts) {
        SCOPED_TRACE(testing::Message() << "vertical " << c.pct << " %");
        EXPECT_NEAR(getVertPosInUserUnitsFromPct(c.pct, c.scale, c.position, c.offset), c.level, 1e-12);
        EXPECT_NEAR(setVertPosFromUserUnitsToPct(0, none, 0.0f, 0, 0, 0, 0, c.level, c.scale, c.position, c.offset,
                                                 0, true),
                    c.pct, 1e-9);
    }
    struct Horz {
        double pct, position, offset, span, divisions, time;
    } horzs[] = {
        {25, 50, 0, 1e-5, 10, -2.5e-6},
        {70, 60, 0, 1e-5, 20, 0.0},          // 20 divisions: (60 - 50) x 2 + 50 = 70 first
        {60, 50, 1e-6, 1e-5, 0, 2e-6},       // 0 divisions count as 10
        {100, 40, -1.0, 2.0, 20, 0.4},       // (40 - 50) x 2 + 50 = 30 %
    };
    for (const Horz& c : horzs) {
        SCOPED_TRACE(testing::Message() << "horizontal " << c.pct << " % over " << c.divisions);
        EXPECT_NEAR(getHorzPositionInUserUnitsFromPct(c.pct, c.position, c.offset, c.span, c.divisions), c.time,
                    1e-15);
        EXPECT_NEAR(setHorizPosFromUserUnitsToPct(0, none, 0.0f, c.position, c.divisions, 0, 0, 0, 0, c.time,
                                                  c.offset, c.span, 0, true),
                    c.pct, 1e-9);
    }
}

TEST(CursorConstraintLib, AZeroScaleSpanOrFactorGivesAPlaceNotAFault)
{
    const CursorZoomSettings none{OFF, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(setVertPosFromUserUnitsToPct(0, none, 0.0f, 0, 0, 0, 0, 1.0, 0.0, 0, 0, 0, true), 50.0);
    EXPECT_EQ(setHorizPosFromUserUnitsToPct(0, none, 0.0f, 60, 20, 0, 0, 0, 0, 1.0, 0, 0.0, 0, true), 70.0);
    EXPECT_FALSE(isInZoomBoxHoriz(50, 50, 50.0f, 0, false));
    EXPECT_FALSE(isInZoomBoxVert(50, 50, 0.0, 0.0f, false));
    Zooms z;
    z.hFactors[0] = 0;
    z.vFactors[0] = 0.0f;
    const double h = horzStep(z, 1, 1.0f, 50.0);
    EXPECT_TRUE(std::isfinite(h));
    const double v = setVertPosFromUserUnitsToPct(1, z.settings(), 1.0f, 50, 50, 50, 50, 0, 1, 0, 0, 0, true);
    EXPECT_TRUE(std::isfinite(v));
}

TEST(CursorConstraintLib, AKnobStepIsAColumnOfTheZoomThatShowsTheCursor)
{
    Zooms z;
    struct Case {
        const char* what;
        uint32_t state;
        int32_t steps;
        float resolution;
        int32_t factor;
        double p;
        double step;
    } cases[] = {
        {"inside a x10 zoom", ON, 1, 1.0f, 10, 50.0, 0.02},
        {"no zoom", OFF, 1, 1.0f, 10, 50.0, 0.2},
        {"outside the box", ON, 1, 1.0f, 10, 30.0, 0.2},
        {"three counts in x10", ON, -3, 1.0f, 10, 50.0, -0.06},
        {"fine resolution divided by both", ON, 1, 0.5f, 10, 50.0, 0.02},
        {"fine resolution coarser than the zoom", ON, 1, 0.5f, 2, 50.0, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z.state = c.state;
        z.hFactors[0] = c.factor;
        EXPECT_NEAR(horzStep(z, c.steps, c.resolution, c.p), c.step, 1e-12);
    }
    // Vertically: a quarter percent a count, divided by the vertical factor seen.
    z = Zooms{};
    z.vFactors[0 * 12 + 2] = 4.0f;
    EXPECT_NEAR(setVertPosFromUserUnitsToPct(2, z.settings(), 1.0f, 50, 50, 50, 50, 0, 1, 0, 0, 2, false), 0.125,
                1e-12);
    // The same bar outside zoom 1's box is seen unmagnified.
    EXPECT_NEAR(setVertPosFromUserUnitsToPct(2, z.settings(), 1.0f, 10, 10, 50, 50, 0, 1, 0, 0, 2, false), 0.5,
                1e-12);
    // ... unless the horizontal test is ignored.
    EXPECT_NEAR(setVertPosFromUserUnitsToPct(2, z.settings(), 1.0f, 10, 10, 50, 50, 0, 1, 0, 0, 2, true), 0.125,
                1e-12);
}

TEST(CursorConstraintLib, SteppingAcrossAZoomBoxEdgeStopsJustInside)
{
    Zooms z;   // box 45..55 at x10: a tenth of a zoom column is 0.01 %
    EXPECT_NEAR(44.9 + horzStep(z, 1, 1.0f, 44.9), 45.01, 1e-9);
    EXPECT_NEAR(55.1 + horzStep(z, -1, 1.0f, 55.1), 54.99, 1e-9);
    // A step that does not reach the edge is left alone.
    EXPECT_NEAR(horzStep(z, 1, 1.0f, 40.0), 0.2, 1e-12);
    // The vertical condition: a bar span outside the zoom's window does not stop.
    z.vFactors[0] = 1.0f;
    z.vPositions[0] = 50.0;   // window far below the screen
    EXPECT_NEAR(horzStep(z, 1, 1.0f, 44.9, false), 0.2, 1e-12);
}

TEST(CursorConstraintLib, ZoomOnZoomChainsAndCyclesEnd)
{
    Zooms z;
    // Zoom 2 at x2 and 25 % of zoom 1 (x4 at 50 %): x8 centred at 43.75 %.
    z.on[1] = ON;
    z.hFactors[0] = 4;
    z.sources[1] = ZOOM1;
    z.hFactors[1] = 2;
    z.hPositions[1] = 25.0f;
    z.on[0] = OFF;
    // p at 40 % lies inside 43.75 +- 6.25: magnified x8.
    EXPECT_NEAR(horzStep(z, 1, 1.0f, 40.0), 0.2 / 8, 1e-12);
    // A cycle set remotely: neither zoom reaches the acquisition (the walks end after
    // four steps), nothing is magnified.
    z.sources[0] = ZOOM2;
    z.on[0] = ON;
    EXPECT_NEAR(horzStep(z, 1, 1.0f, 40.0), 0.2, 1e-12);
    z.vFactors[0 * 12 + 1] = 2.0f;
    EXPECT_NEAR(setVertPosFromUserUnitsToPct(1, z.settings(), 1.0f, 50, 50, 50, 50, 0, 1, 0, 0, 1, true), 0.25,
                1e-12);
}

TEST(CursorConstraintLib, TheZoomWindowTests)
{
    struct Case {
        double p1, p2, position;
        float vFactor;
        bool both, inside;
    } verts[] = {
        {50, 50, 0, 1, false, true},     // centre
        {0, 0, 0, 1, false, false},      // on the window's edge: open interval
        {0, 100, 0, 2, true, true},      // the span covers it
        {0, 10, 0, 2, true, false},      // (0.8 - 4) x 2 = -6.4 below -4
        {75, 75, 4, 2, false, true},     // (6 - 4) x 2 = 4 inside (0, 8)
    };
    for (const Case& c : verts) {
        SCOPED_TRACE(testing::Message() << "vertical " << c.p1 << ".." << c.p2 << " at " << c.position);
        EXPECT_EQ(isInZoomBoxVert(c.p1, c.p2, c.position, c.vFactor, c.both), c.inside);
    }
    EXPECT_TRUE(isInZoomBoxHoriz(46, 46, 50.0f, 10, false));
    EXPECT_FALSE(isInZoomBoxHoriz(45, 55, 50.0f, 10, false));   // both on the edges
    EXPECT_TRUE(isInZoomBoxHoriz(45, 55, 50.0f, 10, true));     // but the span overlaps
    EXPECT_FALSE(isInZoomBoxHoriz(20, 40, 50.0f, 10, true));
}

TEST(CursorConstraintLib, EachWaveformHasItsKindAndIndices)
{
    const uint32_t enums[12] = {WFMch1,   WFMch2,   WFMch3,   WFMch4,   WFMmath1, WFMmath2,
                                WFMmath3, WFMmath4, WFMref1,  WFMref2,  WFMref3,  WFMref4};
    for (int i = 0; i < 12; ++i) {
        const WfmIDMeaning* m = associationForID(enums[i]);
        EXPECT_EQ(m->kind, i / 4);
        EXPECT_EQ(m->indexInKind, i % 4);
        EXPECT_EQ(m->overallIndex, i);
    }
    EXPECT_TRUE(maptest::assertsWith("0 <= scan", [] { associationForID(WFMnone); }));
}
