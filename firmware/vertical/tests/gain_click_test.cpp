// Gain clicks against the 1-2-5 sequence written out by hand.
#include <gtest/gtest.h>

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
