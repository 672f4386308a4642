// The measurement value a new record starts with.
#include "measurements/meas_values.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

TEST(MeasValues, DblNanIsTheQuietNegativeNanPattern)
{
    const double v = dblNAN();
    EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(std::bit_cast<uint64_t>(v), 0xFFF8000000000000u);
    static_assert(sizeof(Qual) == 4);
}
