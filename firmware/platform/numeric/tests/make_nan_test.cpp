/*
 * Checks that both null values are NaNs with every bit set, comparing bit patterns because a NaN
 * never equals itself.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/make_nan.h"

TEST(MakeNan, AllBitsSet)
{
    const double nan = makeDoubleNAN();
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_EQ(std::bit_cast<uint64_t>(nan), ~uint64_t{0});
}

TEST(MakeNan, NullFloatHasAllBitsSet)
{
    const float nan = makeNAN();
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_EQ(std::bit_cast<uint32_t>(nan), ~uint32_t{0});
}
