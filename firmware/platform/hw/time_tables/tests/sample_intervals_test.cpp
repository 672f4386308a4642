// The one sample-interval table the constraints, the digitizer and the timebase
// index: all 67 values in seconds.
#include <gtest/gtest.h>

#include "platform/hw/sample_intervals.h"

TEST(SampleIntervals, TheSixtySevenValues)
{
    const double expected[] = {
        4e-10,   8e-10,    1.6e-09, 2e-09,   3.2e-09,  4e-09,   6.4e-09,  8e-09,   1e-08,   1.28e-08, 1.6e-08,
        2e-08,   3.2e-08,  4e-08,   6.4e-08, 8e-08,    1e-07,   1.28e-07, 1.6e-07, 2e-07,   2.56e-07, 3.2e-07,
        4e-07,   5e-07,    5.12e-07, 8e-07,  1e-06,    1.28e-06, 1.6e-06, 2e-06,   2.048e-06, 2.5e-06, 2.56e-06,
        4e-06,   5e-06,    5.12e-06, 8e-06,  1e-05,    1.024e-05, 1.25e-05, 1.6e-05, 2e-05,  2.5e-05, 2.56e-05,
        4e-05,   5e-05,    5.12e-05, 8e-05,  0.0001,   0.00016, 0.0002,   0.0004,  0.0008,  0.001,   0.0016,
        0.002,   0.004,    0.008,   0.01,    0.016,    0.02,    0.04,     0.08,    0.1,     0.2,     0.4,
        0.8,
    };
    static_assert(sizeof expected / sizeof expected[0] == NUM_SAMPLE_INTERVALS);
    for (int i = 0; i < NUM_SAMPLE_INTERVALS; ++i)
        EXPECT_EQ(validSampleIntervals[i], static_cast<float>(expected[i])) << "index " << i;
}
