#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "diagnostics/statware.h"
#include "hit_array_fixture.h"
#include "masks/standard_masks.h"

namespace {

constexpr uint32_t OFF = 0x00264004, ON = 0x00268004;

TEST(StatwareTest, CodesFallIntoLevelBinsWithTheLowWrapInTheTopBin)
{
    struct Case {
        int16_t code;
        int16_t bin;
    } cases[] = {
        {0, 100}, {255, 100}, {256, 101}, {-1, 99}, {25599, 199}, {25600, 199}, {32767, 199},
        {-25600, 0}, {-25345, 0}, {-25601, 199}, {-32768, 199},
    };
    for (const Case& c : cases)
        EXPECT_EQ(msr_et_to_hist(c.code), c.bin) << c.code;
    EXPECT_DOUBLE_EQ(statware_hist_to_volt(150, 0.2, 1.0), 1.4);
    EXPECT_DOUBLE_EQ(statware_hist_to_volt(75, 0.2, 0.0), -0.2);
}

TEST(StatwareTest, RecordHistogramCountsEveryPointAndSkipsNullsInTheExtent)
{
    std::vector<int16_t> record(AUTOSET_RECLEN, WFM_NULL_POINT);
    HistoExtent e{};
    msr_histogram(record.data(), ref_histogram, &e, 1.0, 0.0);
    EXPECT_EQ(e.high, -32767);
    EXPECT_EQ(e.low, 32767);
    EXPECT_EQ(ref_histogram[199], 500u);
    EXPECT_EQ(e.width, 500);

    // 300 points at +2 divisions, 150 at -1, 50 null.
    std::fill(record.begin(), record.begin() + 300, int16_t{12800});
    std::fill(record.begin() + 300, record.begin() + 450, int16_t{-6400});
    msr_histogram(record.data(), ref_histogram, &e, 1.0, 0.0);
    EXPECT_EQ(ref_histogram[150], 300u);
    EXPECT_EQ(ref_histogram[75], 150u);
    EXPECT_EQ(ref_histogram[199], 50u);
    EXPECT_EQ(e.high, 12800);
    EXPECT_EQ(e.low, -6400);
    EXPECT_EQ(e.middle, 3200);
    EXPECT_EQ(e.span, 19200);
    EXPECT_EQ(e.width, 500 / 3);
}

TEST(StatwareTest, MovingSumsUseTheRangeEndsBeyondItAndShrinkTheirWidthToShortRanges)
{
    uint32_t src[AUTOSET_RECLEN], dst[AUTOSET_RECLEN];
    uint32_t most = 0;
    std::fill(src, src + AUTOSET_RECLEN, 1u);
    statware_mov_avg_histo(src, dst, 0, 499, 15, &most);
    EXPECT_TRUE(std::all_of(dst, dst + AUTOSET_RECLEN, [](uint32_t v) { return v == 15; }));
    EXPECT_EQ(most, 15u);

    // A ramp 0..9 with width 5: the first sum takes the first value three times.
    for (uint32_t i = 0; i < 10; ++i)
        src[i] = i;
    statware_mov_avg_histo(src, dst, 0, 9, 5, &most);
    EXPECT_EQ(dst[0], 0u + 0 + 0 + 1 + 2);
    EXPECT_EQ(dst[5], 3u + 4 + 5 + 6 + 7);
    EXPECT_EQ(dst[9], 7u + 8 + 9 + 9 + 9);
    EXPECT_EQ(most, 42u);

    // Three points and width 25: k becomes 0, the values are copied.
    src[20] = 4, src[21] = 9, src[22] = 2;
    statware_mov_avg_histo(src, dst, 20, 22, 25, &most);
    EXPECT_EQ(dst[20], 4u);
    EXPECT_EQ(dst[21], 9u);
    EXPECT_EQ(dst[22], 2u);
    EXPECT_EQ(most, 9u);

    // A first index above the last becomes the last: one value, copied.
    dst[30] = 0;
    src[30] = 7;
    statware_mov_avg_histo(src, dst, 40, 30, 9, &most);
    EXPECT_EQ(dst[30], 7u);
    EXPECT_EQ(most, 7u);
}

int16_t ruleAnswer(const int16_t*, int16_t low, int16_t high) { return static_cast<int16_t>(low * 100 + high); }

TEST(StatwareTest, ModeBelowThresholdFallsBackToTheRuleOrTheDefault)
{
    uint32_t h[HIST_LEVELS] = {};
    for (int i = 40; i <= 160; ++i)
        h[i] = 3;
    h[120] = 5;
    HistoExtent e{160, 40, 100, 120, 0};
    EXPECT_EQ(statware_bt(h, 100, 160, 5, 160, nullptr, nullptr, e), 120);
    EXPECT_EQ(statware_bt(h, 100, 160, 6, 160, nullptr, nullptr, e), 160);
    EXPECT_EQ(statware_bt(h, 100, 160, 6, 160, nullptr, &ruleAnswer, e), 40 * 100 + 160);
    // The first of equal counts wins.
    EXPECT_EQ(statware_bt(h, 40, 100, 3, 40, nullptr, nullptr, e), 40);
}

TEST(StatwareTest, TopAndBaseAreTheModesAboveAndBelowTheMiddleAndTheRuleFollowsTheInversion)
{
    uint32_t h[HIST_LEVELS] = {};
    HistoExtent e{};
    statware_min_max(h, HIST_LEVELS, &e);
    EXPECT_EQ(e.high, 0);
    EXPECT_EQ(e.low, 0);
    EXPECT_EQ(e.span, 0);
    int16_t top = 0, base = 0;
    statware_top_base(h, e, &top, &base, nullptr, nullptr);
    EXPECT_EQ(top, -1);
    EXPECT_EQ(base, -1);

    // Two plateaus with a sparse transition between them.
    for (int i = 60; i <= 140; ++i)
        h[i] = 1;
    h[62] = 200;
    h[137] = 150;
    statware_min_max(h, HIST_LEVELS, &e);
    EXPECT_EQ(e.low, 60);
    EXPECT_EQ(e.high, 140);
    EXPECT_EQ(e.middle, 100);
    statware_top_base(h, e, &top, &base, nullptr, nullptr);
    EXPECT_EQ(top, 137);
    EXPECT_EQ(base, 62);

    // Below the threshold (twice the mean count) the rule answers for the top,
    // or for the base while the mask is inverted.
    h[137] = 2;
    const uint32_t saved = invertY;
    invertY = OFF;
    statware_top_base(h, e, &top, &base, nullptr, &ruleAnswer);
    EXPECT_EQ(top, 60 * 100 + 140);
    EXPECT_EQ(base, 62);
    h[137] = 150;
    h[62] = 2;
    invertY = ON;
    statware_top_base(h, e, &top, &base, nullptr, &ruleAnswer);
    EXPECT_EQ(top, 137);
    EXPECT_EQ(base, 60 * 100 + 140);
    invertY = saved;
}

TEST(StatwareTest, HitArrayHistogramsSumAlongEitherAxisWithinTheClampedRange)
{
    HitArray hits;
    hits.add(10, 19, 50, 2);      // ten columns at level 50
    hits.add(15, 15, 150, 7);     // one column at level 150
    hits.set(499, 199, 0x100000005ull);   // only the low 32 bits count

    uint32_t h[AUTOSET_RECLEN];
    std::fill(h, h + AUTOSET_RECLEN, 99u);
    meas_histo_use_2dspectra(h, 300, -5, 0, 600, HISTO_VERTICAL, 0);
    EXPECT_EQ(h[50], 20u);
    EXPECT_EQ(h[150], 7u);
    EXPECT_EQ(h[199], 5u);
    EXPECT_EQ(h[100], 0u);
    EXPECT_EQ(h[250], 99u);   // a vertical histogram clears its 200 words only

    meas_histo_use_2dspectra(h, 199, 0, 0, 499, HISTO_HORIZONTAL, 0);
    EXPECT_EQ(h[10], 2u);
    EXPECT_EQ(h[15], 9u);
    EXPECT_EQ(h[20], 0u);
    EXPECT_EQ(h[499], 5u);

    // A band of levels over some columns; keep mode leaves the other bins alone.
    std::fill(h, h + AUTOSET_RECLEN, 99u);
    meas_histo_use_2dspectra(h, 160, 100, 14, 16, HISTO_VERTICAL, HISTO_KEEP);
    EXPECT_EQ(h[150], 7u);
    EXPECT_EQ(h[120], 0u);
    EXPECT_EQ(h[50], 99u);

    int16_t top = 0, base = 0;
    stan_mask_top_base(ref_histogram, &top, &base, true);
    EXPECT_EQ(top, 199);
    EXPECT_EQ(base, 50);
}

// OC1 at 100 record points per unit interval: an eye window of 20 points starting
// 40 points after a crossing in the left half, ending 40 before one in the right.
TEST(StatwareTest, EyeMeansComeFromTheWindowBesideTheCrossingAndAWindowOffTheRecordFails)
{
    constexpr int32_t kOc1 = 1;
    double rate = 0.0;
    rd_stan_mask_field(kOc1, stanFieldBitRate, &rate);
    const double H = 1.0 / rate / 2.0;

    HitArray hits;
    hits.add(140, 160, 60, 5);
    hits.add(140, 160, 140, 5);
    hits.add(240, 260, 40, 5);
    hits.add(240, 260, 160, 5);
    hits.add(161, 170, 10, 50);   // just outside both windows
    hits.add(230, 239, 190, 50);

    double baseMean = 0.0, topMean = 0.0;
    ASSERT_EQ(stan_mask_top_base_mean(ref_histogram, 150, 50, kOc1, H, 100.0, &baseMean, &topMean), 0);
    EXPECT_DOUBLE_EQ(baseMean, 60.0);
    EXPECT_DOUBLE_EQ(topMean, 140.0);
    ASSERT_EQ(stan_mask_top_base_mean(ref_histogram, 150, 50, kOc1, H, 300.0, &baseMean, &topMean), 0);
    EXPECT_DOUBLE_EQ(baseMean, 40.0);
    EXPECT_DOUBLE_EQ(topMean, 160.0);
    // Inverted levels exchange the regions.
    ASSERT_EQ(stan_mask_top_base_mean(ref_histogram, 50, 150, kOc1, H, 300.0, &baseMean, &topMean), 0);
    EXPECT_DOUBLE_EQ(baseMean, 160.0);
    EXPECT_DOUBLE_EQ(topMean, 40.0);

    // A thousand points per unit interval: the window lies beyond either end.
    EXPECT_EQ(stan_mask_top_base_mean(ref_histogram, 150, 50, kOc1, H / 10.0, 100.0, &baseMean, &topMean), 1);
    EXPECT_EQ(stan_mask_top_base_mean(ref_histogram, 150, 50, kOc1, H / 10.0, 300.0, &baseMean, &topMean), 1);
}

}  // namespace
