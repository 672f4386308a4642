// Comparisons that treat nearly equal floating-point values as equal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/fuzzy_compare.h"
#include "platform/make_nan.h"
#include "acquisition/null_values.h"

namespace {

float floatSteps(float x, int32_t steps)
{
    int32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits += steps;
    std::memcpy(&x, &bits, sizeof bits);
    return x;
}

double doubleSteps(double x, int64_t steps)
{
    int64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits += steps;
    std::memcpy(&x, &bits, sizeof bits);
    return x;
}

}  // namespace

TEST(FuzzyCompare, PatternsFourBelowToThreeAboveAreEqual)
{
    // a is b moved by `steps` units in the last place (pattern of a minus pattern of b).
    struct Case {
        int steps;
        int expected;
    } cases[] = {{-5, -1}, {-4, 0}, {-1, 0}, {0, 0}, {3, 0}, {4, 1}, {100, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(fuzzyFloatCompare(floatSteps(1.0f, c.steps), 1.0f), c.expected) << c.steps;
        EXPECT_EQ(fuzzyDoubleCompare(doubleSteps(1.0, c.steps), 1.0), c.expected) << c.steps;
    }
}

TEST(FuzzyCompare, OrderOfDistantValues)
{
    EXPECT_EQ(fuzzyFloatCompare(2.0f, 1.0f), 1);
    EXPECT_EQ(fuzzyFloatCompare(-2.0f, 1.0f), -1);
    EXPECT_EQ(fuzzyDoubleCompare(-1e300, 1e300), -1);
    EXPECT_EQ(fuzzyDoubleCompare(0.1, 0.0), 1);
    // +0 and -0 are far apart as patterns but equal as numbers.
    EXPECT_EQ(fuzzyDoubleCompare(0.0, -0.0), 1);
    EXPECT_EQ(fuzzyFloatCompare(-0.0f, 0.0f), 1);
    // Patterns whose difference does not fit 64 bits are not "close".
    double nanHigh;
    int64_t bits = std::numeric_limits<int64_t>::max();
    std::memcpy(&nanHigh, &bits, sizeof bits);
    EXPECT_NE(fuzzyDoubleCompare(nanHigh, -0.0), 0);
}

TEST(FuzzyCompare, UnorderedPairsCountAsGreater)
{
    const float fnan = makeNAN();
    const double dnan = makeDoubleNAN();
    const double quiet = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b;
        int expected;
    } cases[] = {
        {dnan, 1.0, 1},  {1.0, dnan, 1},   {quiet, -1e300, 1}, {-1e300, quiet, 1},
        {dnan, dnan, 0},   // the same pattern
        {makeDoublePINF(), 1.0, 1}, {makeDoubleNINF(), 1.0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fuzzyDoubleCompare(c.a, c.b), c.expected) << c.a << " against " << c.b;
    EXPECT_EQ(fuzzyFloatCompare(fnan, 1.0f), 1);
    EXPECT_EQ(fuzzyFloatCompare(1.0f, fnan), 1);
    EXPECT_EQ(fuzzyFloatCompare(std::numeric_limits<float>::quiet_NaN(), -5.0f), 1);
    EXPECT_EQ(fuzzyFloatCompare(fnan, fnan), 0);
}
