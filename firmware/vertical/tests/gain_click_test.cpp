// Gain clicks against the 1-2-5 sequence written out by hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "vertical/gain_click.h"

TEST(GainClick, WordsAndGainsOfTheSequence)
{
    struct Case {
        double gain;
        int32_t coarse, fine;
    } cases[] = {
        {1.0, 0, 0},        {2.0, 1, 0},      {5.0, 2, 0},         {10.0, 3, 0},
        {0.1, -3, 0},       {0.2, -2, 0},     {0.5, -1, 0},        {1e-3, -9, 0},
        {0.143, -3, 43},    {3.5, 1, 75},     {9.9, 2, 98},        {0.0005, -10, 0},
        {9.99, 3, 0},   // within 0.2 % of 10: the coarse value 10
        {1.0 / 1.0015, 0, 0},   // 0.15 % below 1: still index 0, fine truncates to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        const int32_t click = floatToGainClick(c.gain);
        EXPECT_EQ(gainClickCoarse(click), c.coarse);
        EXPECT_EQ(gainClickFine(click), c.fine);
        if (c.fine == 0 && c.gain >= 1e-3) {
            EXPECT_NEAR(gainClickToFloat(click), c.gain, c.gain * 2e-3);
        }
    }
    EXPECT_DOUBLE_EQ(gainClickToFloat(makeGainClick(-3, 43)), 0.143);
    EXPECT_DOUBLE_EQ(gainClickToFloat(makeGainClick(1, 150)), 5.0);   // a full fine range is the next step
}

TEST(GainClick, FineStepsPerCoarseStepAndOrdering)
{
    // From a 2 to a 5 takes 150 fine steps of 1 %, from 1 or 5 to the next 100.
    for (int32_t index = -9; index <= 9; ++index) {
        const int32_t expected = ((index % 3) + 3) % 3 == 1 ? 150 : 100;
        EXPECT_EQ(clixInRange(index), expected) << index;
    }
    // Signed comparison of words orders them by gain, below 1 V too.
    const int32_t words[] = {makeGainClick(-10, 0), makeGainClick(-3, 0), makeGainClick(-3, 43),
                             makeGainClick(-2, 0), makeGainClick(0, 0), makeGainClick(1, 99)};
    for (size_t i = 1; i < sizeof words / sizeof words[0]; ++i) {
        EXPECT_LT(words[i - 1], words[i]);
        EXPECT_LT(gainClickToFloat(words[i - 1]), gainClickToFloat(words[i]));
    }
}

TEST(GainClick, ExtremesAreClamped)
{
    EXPECT_EQ(floatToGainClick(0.0), floatToGainClick(1e-21));
    EXPECT_EQ(gainClickCoarse(floatToGainClick(1e30)), gainClickCoarse(floatToGainClick(1e21)));
    EXPECT_DOUBLE_EQ(gainClickToFloat(makeGainClick(100, 0)), gainClickToFloat(makeGainClick(63, 0)));
}

TEST(OneTwoFive, StepsValuesAndClamping)
{
    struct Case {
        int32_t step;
        double value;
    } cases[] = {
        {0, 1.0},     {-9, 0.001},  {1, 2.0},     {2, 5.0},    {3, 10.0},   {-1, 0.5},
        {-4, 0.05},   {9, 1000.0},  {63, 1e21},   {-63, 1e-21}, {64, 1e21},  {-64, 1e-21},
        {1000, 1e21}, {-1000, 1e-21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_DOUBLE_EQ(oneTwoFiveFor(c.step), c.value);
        // Each value finds its own step back (clamped steps find the end step).
        EXPECT_EQ(fastOneTwoFive(c.value), std::clamp(c.step, -63, 63));
    }
}

TEST(OneTwoFive, ValuesBetweenStepsTakeTheStepBelow)
{
    struct Case {
        double x;
        int32_t step;
    } cases[] = {
        {0.0499999, -4},   // a hair below 0.05 is lifted onto it
        {0.0499, -5},      {0.07, -4},   {0.1, -3},   {1.9999, 0},   {4.99, 1},
        {999.0, 8},        {0.0, -63},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fastOneTwoFive(c.x), c.step) << c.x;
    // whichOneTwoFive clamps first: beyond the ends it gives the end steps.
    EXPECT_EQ(whichOneTwoFive(0.0), -63);
    EXPECT_EQ(whichOneTwoFive(1e30), 63);
    EXPECT_EQ(whichOneTwoFive(0.07), -4);
}

TEST(OneTwoFive, GainClicksOfTheFiftyMillivoltStepAndFineRanges)
{
    const int32_t click = floatToGainClick(0.05);
    EXPECT_EQ(gainClickCoarse(click), -4);
    EXPECT_EQ(gainClickFine(click), 0);
    EXPECT_DOUBLE_EQ(gainClickToFloat(click), 0.05);
    for (int32_t step : {-2, 1, 4})
        EXPECT_EQ(clixInRange(step), 150) << step;
    for (int32_t step : {-3, -1, 0, 2, 3})
        EXPECT_EQ(clixInRange(step), 100) << step;
}
