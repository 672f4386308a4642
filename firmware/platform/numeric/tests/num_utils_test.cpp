// The firmware's numeric helpers: floor and ceil without -0.0, decimal text of
// 64-bit integers, the straight-line fit and fractions from decimals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "platform/decimal2fract.h"
#include "platform/line_fit.h"
#include "platform/num_utils.h"
#include "run_in_task.h"

namespace {

// -0.0 == 0.0 is true, so EXPECT_EQ cannot tell the two apart; the sign bit can.
bool isNegativeZero(double x)
{
    return x == 0.0 && std::signbit(x);
}

}  // namespace

TEST(NumUtils, FloorAndCeilMatchTheLibraryButNeverGiveNegativeZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The values reach the separate paths of the rounding: magnitudes below 1 down to the
    // subnormal 1e-310, whole numbers, and 1e300 and the infinities, which return early.
    // 4503599627370495.5 is 2^52 - 0.5, where a double has a single fraction bit left.
    const double values[] = {-0.5, 0.5, -0.0, 0.0, 0.2, 2.0, -2.0, 2.5, -2.5, 1e300, -1e300,
                             4503599627370495.5, -4503599627370495.5, 1e-310, -1e-310,
                             123456.789, -123456.789, 0.999999999, -1.0000001, inf, -inf};
    for (double x : values) {
        double f = instfw::floor(x), c = instfw::ceil(x);
        EXPECT_EQ(f, std::floor(x)) << x;
        EXPECT_EQ(c, std::ceil(x)) << x;
        EXPECT_FALSE(isNegativeZero(f)) << x;
        EXPECT_FALSE(isNegativeZero(c)) << x;
    }
    EXPECT_EQ(instfw::floor(-0.5), -1.0);
    EXPECT_EQ(instfw::ceil(-0.5), 0.0);
    // NaN stays out of the table above because EXPECT_EQ on it would fail even for a right result.
    EXPECT_TRUE(std::isnan(instfw::floor(std::nan(""))));
    EXPECT_TRUE(std::isnan(instfw::ceil(std::nan(""))));
}

TEST(NumUtils, LltoaWritesDecimalText)
{
    // The minimum has no positive counterpart in long long, and -1 read as unsigned is 2^64 - 1.
    // Both texts are 20 characters long, the longest possible, and need 21 bytes with the
    // terminator.
    struct Case {
        long long value;
        int isSigned;
        const char* text;
    } cases[] = {
        {0, 1, "0"},
        {7, 0, "7"},
        {-42, 1, "-42"},
        {std::numeric_limits<long long>::min(), 1, "-9223372036854775808"},
        {std::numeric_limits<long long>::max(), 1, "9223372036854775807"},
        {-1, 0, "18446744073709551615"},
        {1000000, 1, "1000000"},
    };
    for (const Case& c : cases) {
        char buf[32];
        // With the buffer full of 'x', a missing terminator shows up as a wrong text.
        std::memset(buf, 'x', sizeof buf);
        int n = lltoa(buf, c.value, c.isSigned);
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    }
}

TEST(NumUtils, LineFit)
{
    LineFit fit;
    fit.enterPoint(0, 1);
    fit.enterPoint(1, 3);
    fit.enterPoint(2, 5);
    EXPECT_DOUBLE_EQ(fit.slope(), 2.0);
    EXPECT_DOUBLE_EQ(fit.intercept(), 1.0);
    // The second fit comes out right only if clear dropped the earlier sums: the slope is (2*-16 -
    // 2*0) / (2*10 - 2*2) = -2.
    fit.clear();
    fit.enterPoint(-1, 4);
    fit.enterPoint(3, -4);
    EXPECT_DOUBLE_EQ(fit.slope(), -2.0);
    EXPECT_DOUBLE_EQ(fit.intercept(), 2.0);

    // What a caller checks before either, instead of halting on the assertion.
    EXPECT_TRUE(fit.isDetermined());
    LineFit undetermined;
    EXPECT_FALSE(undetermined.isDetermined());
    undetermined.enterPoint(2, 1);
    EXPECT_FALSE(undetermined.isDetermined());
    // Two points at x = 2 leave the denominator at 2*8 - 4*4 = 0, so the count alone does not
    // decide.
    undetermined.enterPoint(2, 5);
    EXPECT_FALSE(undetermined.isDetermined()) << "two points with one input";
    undetermined.enterPoint(3, 5);
    EXPECT_TRUE(undetermined.isDetermined());

    // Run in a task of their own because the assertion is expected to stop them: one point here,
    // two points with equal x below.
    EXPECT_FALSE(fwtest::runInTask([] {
        LineFit one;
        one.enterPoint(1, 1);
        one.slope();
    }, 300));
    EXPECT_FALSE(fwtest::runInTask([] {
        LineFit sameX;
        sameX.enterPoint(2, 1);
        sameX.enterPoint(2, 5);
        sameX.intercept();
    }, 300));
}

TEST(NumUtils, Decimal2FractConverts)
{
    // Covers negative, whole and zero input, and 0.1 and 1/3, which a double holds only
    // approximately, so the tolerance has to end the expansion.
    struct Case {
        double x;
        int32_t num, den;
    } cases[] = {
        {0.75, 3, 4}, {-2.5, -5, 2}, {3.0, 3, 1}, {0.0, 0, 1}, {1.0 / 3.0, 1, 3},
        {-0.125, -1, 8}, {0.1, 1, 10}, {2.75, 11, 4},
    };
    for (const Case& c : cases) {
        Decimal2Fract d;
        Decimal2Fract::Fraction f = d.convert(c.x);
        EXPECT_EQ(f.num, c.num) << c.x;
        EXPECT_EQ(f.den, c.den) << c.x;
        int32_t n = 0, m = 0;
        // The stored result must agree with the one convert returned.
        d.getFraction(&n, &m);
        EXPECT_EQ(n, c.num);
        EXPECT_EQ(m, c.den);
    }
    // A small maximum term stops at the last convergent below it.
    Decimal2Fract coarse(100.0, 1e-15);
    // The convergents of pi run 3, 22/7, 333/106, so 22/7 is the last one with both terms below
    // 100.
    Decimal2Fract::Fraction f = coarse.convert(3.14159265358979);
    EXPECT_EQ(f.num, 22);
    EXPECT_EQ(f.den, 7);
    // An integer above the maximum term is cut to it.
    coarse.reset(1000.0, 1e-15);
    f = coarse.convert(5000.0);
    EXPECT_EQ(f.num, 1000);
    EXPECT_EQ(f.den, 1);
}
