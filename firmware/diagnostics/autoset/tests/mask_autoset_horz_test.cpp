/*
 * Checks how the mask autoset finds its horizontal reference in 500-point records and in the hit
 * array. The crossing and run searches work on plain arrays and report through output pointers.
 * The placement tests read a mask's geometry from the table, compute the expected reference point
 * themselves and compare it with autosetResults. Those placement calls also depend on the globals
 * timePerDivFinal and curTimePerDot, so a test sets both before calling.
 */
#include <gtest/gtest.h>

#include <vector>

#include "diagnostics/mask_autoset.h"
#include "diagnostics/statware.h"
#include "hit_array_fixture.h"
#include "masks/standard_masks.h"

namespace {

constexpr uint32_t OFF = 0x00264004;
constexpr int16_t N = WFM_NULL_POINT;

std::vector<int16_t> flat(int16_t level) { return std::vector<int16_t>(AUTOSET_RECLEN, level); }

// The position lies on the straight line between the last point at or below the level and the next
// one: -1000 at 99 and 3000 at 100 give 99 + 1000 / 4000 = 99.25. The confirmation count includes
// the first point past the level, so an edge at 476 has 24 points, 476 to 499, and fails a count
// of 25.
TEST(MaskAutosetHorzTest, CrossingsNeedTheirConfirmationCountAndInterpolateBetweenTheLastPoints)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int16_t>> points;   // index, code; the rest -1000
        int32_t n;
        int32_t wanted;
        int32_t result;
        double position;
    } cases[] = {
        {"a rising step", {{100, 1000}}, 25, CROSS_RISING, CROSS_RISING, 99.5},
        {"count 1 confirms at once", {{100, 3000}}, 1, CROSS_NONE, CROSS_RISING, 99.25},
        {"an edge in the last 24 points", {{476, 1000}}, 25, CROSS_NONE, CROSS_NONE, 0.0},
        {"the same edge with 24 points needed", {{476, 1000}}, 24, CROSS_NONE, CROSS_RISING, 475.5},
        {"a null point after the candidate neither counts nor restarts", {{100, 1000}, {110, N}}, 25,
         CROSS_RISING, CROSS_RISING, 99.5},
        {"a point at the level restarts a rising count", {{100, 1000}, {110, 0}}, 25, CROSS_RISING,
         CROSS_RISING, 110.0},
        {"a falling crossing is passed over for a rising one", {{0, 2000}, {1, 2000}, {100, 1000}}, 25,
         CROSS_RISING, CROSS_RISING, 99.5},
        {"leading nulls and points at the level are skipped", {{0, N}, {1, 0}, {100, 1000}}, 25, CROSS_FALLING,
         CROSS_NONE, 0.0},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> record = flat(-1000);
        for (auto [index, code] : c.points) {
            // Only these two indexes start a step that lasts to the end of the record; a point at
            // another index changes one sample. A case with its edge elsewhere needs its index
            // added here.
            if (index == 100 || index == 476)
                std::fill(record.begin() + index, record.end(), code);
            else
                record[index] = code;
        }
        // Points set after a step go back over it.
        for (auto [index, code] : c.points)
            record[index] = code;
        double position = -1.0;
        EXPECT_EQ(find_next_crossing(record.data(), 0, c.n, 0, c.wanted, &position), c.result) << c.what;
        if (c.result != CROSS_NONE) {
            EXPECT_DOUBLE_EQ(position, c.position) << c.what;
        }
    }
}

// The edge at 200 has only ten points below the level before the zero at 210, short of 25. The
// count starts over there, so the crossing lies between 210 and 211, and the zero puts it at
// exactly 210.0.
TEST(MaskAutosetHorzTest, AFallingCountRestartsOnAPointAtTheLevel)
{
    std::vector<int16_t> record = flat(1000);
    std::fill(record.begin() + 200, record.end(), int16_t{-1000});
    record[210] = 0;   // at the level: the last point above
    double position = 0.0;
    int32_t first = 0, last = 499;
    ASSERT_EQ(msr_find_one_crossing(&first, &last, 0, 25, &position, record.data()), CROSS_FALLING);
    EXPECT_EQ(first, 210);
    EXPECT_EQ(last, 211);
    EXPECT_DOUBLE_EQ(position, 210.0);
    // A span of one point has no pair to cross between, so even a count of 1 finds nothing. The
    // search starting at 499 ends the same way.
    first = last = 7;
    EXPECT_EQ(msr_find_one_crossing(&first, &last, 0, 1, &position, record.data()), CROSS_NONE);
    EXPECT_EQ(find_next_crossing(record.data(), 0, 1, 499, CROSS_NONE, &position), CROSS_NONE);
}

// Both searches include their limit: a 2 is small at limit 2, and a 10 is large at limit 10. The
// pair at 100 and 101 is too short, cut off by the 10 at 102, so the run of three at 103 is the
// first accepted. A return of 1 means nothing was found.
TEST(MaskAutosetHorzTest, RunsOfSmallValuesAndTheNextLargeOne)
{
    uint32_t h[AUTOSET_RECLEN];
    std::fill(h, h + AUTOSET_RECLEN, 10u);
    int32_t at = -1;
    EXPECT_EQ(find_next_set_of_smalls(h, 9, 0, &at), 1);
    h[100] = h[101] = 1;
    h[103] = h[104] = h[105] = 2;
    ASSERT_EQ(find_next_set_of_smalls(h, 2, 0, &at), 0);
    EXPECT_EQ(at, 103);
    h[497] = h[498] = h[499] = 0;
    EXPECT_EQ(find_next_set_of_smalls(h, 2, 106, &at), 1);   // a run must start by 496
    EXPECT_EQ(find_next_larger(h, 10, 100, &at), 0);
    EXPECT_EQ(at, 102);
    EXPECT_EQ(find_next_larger(h, 11, 0, &at), 1);
}

struct MaskGeometry {
    double ui, tdiv;
    float f10, f22, f23;
};
MaskGeometry geometryOf(int32_t mask)
{
    MaskGeometry g{};
    double rate = 0.0;
    rd_stan_mask_field(mask, stanFieldBitRate, &rate);
    g.ui = 1.0 / rate;
    rd_stan_mask_field(mask, stanFieldTimePerDiv, &g.tdiv);
    rd_stan_mask_field(mask, stanFieldHorzRef, &g.f10);
    rd_stan_mask_field(mask, stanFieldXMin, &g.f22);
    rd_stan_mask_field(mask, stanFieldXMax, &g.f23);
    return g;
}

TEST(MaskAutosetHorzTest, ReferenceAndWrapPeriodFollowTheMaskTable)
{
    struct Case {
        int32_t mask;
        double units;   // of the unit interval
    } cases[] = {{66, 1.0}, {18, 16.0}, {11, 2.0}, {23, 0.5}, {14, 12.0}, {22, 6.0}, {6, 1.0}};
    for (const Case& c : cases) {
        const MaskGeometry m = geometryOf(c.mask);
        timePerDivFinal = m.tdiv * 2.0;   // the mask shown at twice its own scale
        curTimePerDot = m.tdiv / 50.0;
        // The acquired scale over the final one, tdiv / (2 * tdiv). Dividing a point at the final
        // scale by it gives the point in the acquired record.
        const double g = 0.5;
        ASSERT_EQ(calc_horz_pos(c.mask, 0, 321.0, g), 0);
        EXPECT_DOUBLE_EQ(autosetResults[4], m.ui * c.units) << c.mask;
        // The reference point's divisions from the centre at the final scale.
        const double divisions = (m.f10 - (m.f22 + m.f23) / 2.0) / ((m.f23 - m.f22) / (0.5 * 10.0));
        // A reference at the mask's centre gives 0 divisions and point 250; 250 / 0.5 = 500, so
        // the expected correction would be 321 - 500 = -179 points, times curTimePerDot.
        const double point = divisions * 50.0 + 250.0;
        EXPECT_NEAR(autosetResults[2], (321.0 - point / g) * curTimePerDot, 1e-3 * curTimePerDot) << c.mask;
    }
}

// A window from -3 is cut to start at 0 if it ends at 49 but refused if it ends at 60, and one
// wholly before the record becomes 0..3. At the other end, 499 is the last index that fits.
TEST(MaskAutosetHorzTest, BaseLineWindowsBeforeTheRecordStartAtZeroOrFail)
{
    struct Case {
        int32_t from, to;
        bool fits;
        int32_t fromAfter, toAfter;
    } cases[] = {
        {-3, 40, true, 0, 40}, {-3, 49, true, 0, 49}, {-3, 60, false, 0, 0}, {-10, -2, true, 0, 3},
        {10, 20, true, 10, 20}, {450, 499, true, 450, 499}, {450, 500, false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t from = c.from, to = c.to;
        EXPECT_EQ(maskBaseWindowFits(&from, &to), c.fits) << c.from << ".." << c.to;
        // For a refused window nothing is asserted about from and to.
        if (c.fits) {
            EXPECT_EQ(from, c.fromAfter);
            EXPECT_EQ(to, c.toAfter);
        }
    }
}

// An eye of two levels with crossings every 200 columns: the crossing band is
// empty inside the eye and full around its crossings.
TEST(MaskAutosetHorzTest, EyeCrossingIsTheWeightedCentreOfTheBandAroundTheFirstFullColumns)
{
    constexpr int32_t kOc1 = 1;
    invertY = OFF;
    const MaskGeometry m = geometryOf(kOc1);
    // The final scale equals the acquired one, so the ratio passed below is 1.0 and the mask spans
    // all ten divisions in the expected point.
    timePerDivFinal = m.tdiv;
    curTimePerDot = m.tdiv / 50.0;
    HitArray hits;
    hits.add(0, 499, 60, 20);
    hits.add(0, 499, 140, 20);
    // Equal hits in columns 145 to 155 are symmetric about 150, which makes 150 their weighted
    // centre.
    for (int32_t l = 60; l <= 140; ++l) {   // crossings at 150 and 350, 11 columns wide
        hits.add(145, 155, l, 3);
        hits.add(345, 355, l, 3);
    }
    double column = 0.0;
    ASSERT_EQ(horz_pos_eye(kOc1, 140, 60, &column, 1.0), 0);
    EXPECT_NEAR(column, 150.0, 1e-3);
    const double point = (m.f10 - (m.f22 + m.f23) / 2.0) / ((m.f23 - m.f22) / 10.0) * 50.0 + 250.0;
    EXPECT_NEAR(autosetResults[2], (column - point) * curTimePerDot, 1e-3 * curTimePerDot);
    // A level of -1 is what statware_top_base reports for an empty histogram, so the search must
    // refuse it.
    EXPECT_EQ(horz_pos_eye(kOc1, -1, 60, &column, 1.0), 1);

    // Hits in the band everywhere: the smoothed histogram never falls to an eighth.
    for (int32_t c = 0; c < HIT_COLUMNS; ++c)
        hits.add(c, c, 100, 30);
    // Same arguments as the successful call above, so the added hits alone cause this failure.
    EXPECT_EQ(horz_pos_eye(kOc1, 140, 60, &column, 1.0), 1);
}

}  // namespace
