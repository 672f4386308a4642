// Bar positions in percent and in user units, both ways.
#include <gtest/gtest.h>

#include "display/dsy_user_units.h"

TEST(DsyUserUnits, HorizontalPositionsAndTheirInverse)
{
    struct Case {
        double pct, reference, duration, view, offset, value;
    } cases[] = {
        {25, 50, 1e-5, 10, 0, -2.5e-6},        // 10 divisions: the reference as it is
        {60, 50, 1e-5, 0, 1e-6, 2e-6},         // a view size of 0 counts as 10
        {60, 51, 1e-5, 100, 0, 0.0},           // 100 divisions: the reference at 60 %
        {100, 40, 2.0, 20, -1.0, 0.4},         // (40 - 50) x 2 + 50 = 30 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pct << " ref " << c.reference << " view " << c.view);
        EXPECT_NEAR(getHorzPositionInUserUnitsFromPct(c.pct, c.reference, c.duration, c.view, c.offset), c.value,
                    1e-15);
        EXPECT_NEAR(setHorizPosFromUserUnitsToPct(0.0, c.reference, c.duration, c.view, c.offset, 0, c.value),
                    c.pct, 1e-9);
    }
    // A step gives the percent change of the knob turn; no duration leaves the reference.
    EXPECT_DOUBLE_EQ(setHorizPosFromUserUnitsToPct(10.0, 50, 1e-5, 10, 0, -3, 99.0), -30.0);
    EXPECT_DOUBLE_EQ(setHorizPosFromUserUnitsToPct(0.0, 51, 0.0, 100, 0, 0, 1.0), 60.0);
}

TEST(DsyUserUnits, VerticalPositionsAndTheirInverse)
{
    struct Case {
        double pct, scale, position, offset, value;
    } cases[] = {
        {0, 1.0, 0, 0, 4.0},        // the top edge: four divisions up
        {50, 0.5, 0, 0, 0.0},
        {75, 0.5, 1.0, 0, -1.5},    // (4 - 6 - 1) x 0.5
        {100, 2.0, 0, 3.0, -5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pct << " scale " << c.scale);
        EXPECT_NEAR(getVertPosInUserUnitsFromPct(c.pct, c.scale, c.position, c.offset), c.value, 1e-12);
        EXPECT_NEAR(setVertPosFromUserUnitsToPct(0.0, 0, c.value, c.scale, c.position, c.offset), c.pct, 1e-9);
    }
    EXPECT_DOUBLE_EQ(setVertPosFromUserUnitsToPct(1.0, 4, 0.0, 1.0, 0, 0), 4.0);
    EXPECT_DOUBLE_EQ(setVertPosFromUserUnitsToPct(0.0, 0, 1.0, 0.0, 0, 0), 50.0);
}
