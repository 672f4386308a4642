/*
 * Turns a double into a 32-bit numerator and denominator by means of a continued fraction. convert
 * takes off the sign and whole part, lets continuedFraction refine the rest, then clamps,
 * truncates and restores the sign. The limits set by reset and the last result stay in the object,
 * where getFraction reads the latter.
 */
#include "platform/decimal2fract.h"

#include <cmath>
#include <cstdint>

#include "platform/fuzzy_compare.h"
#include "platform/num_utils.h"
#include "platform/sys_assert.h"

namespace {

// Truncation towards zero that saturates like the board's float-to-int conversion.
int32_t truncToInt(double x)
{
    // The range tests come before the cast because casting an out-of-range double is undefined in
    // C++; NaN becomes INT32_MIN.
    if (std::isnan(x) || x <= -2147483648.0)
        return INT32_MIN;
    if (x >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(x);
}

}  // namespace

Decimal2Fract::Decimal2Fract()
{
    reset();
}

Decimal2Fract::Decimal2Fract(double maxTermArg, double toleranceArg)
{
    reset(maxTermArg, toleranceArg);
}

void Decimal2Fract::reset()
{
    reset(1e15, 1e-15);
}

void Decimal2Fract::reset(double maxTermArg, double toleranceArg)
{
    value = error = term = num = den = fractionNum = 0.0;
    fraction = {0, 0};
    maxTerm = maxTermArg;
    tolerance = toleranceArg;
}

void Decimal2Fract::continuedFraction(double p0, double q0, double p1, double q1, double n, double d)
{
    for (;;) {
        // For 2.75 the passes give 3/1 and then 11/4, whose error is 0.
        term = instfw::floor(n / d);
        num = term * p1 + p0;
        den = term * q1 + q0;
        error = std::fabs(num / den - value);
        // A convergent that reaches the limit or is NaN is dropped in favour of the previous one,
        // p1/q1.
        if (num >= maxTerm || den >= maxTerm || std::isnan(num) || std::isnan(den)) {
            fractionNum = p1;
            fraction.den = truncToInt(q1);
            return;
        }
        if (error <= tolerance) {
            fractionNum = num;
            fraction.den = truncToInt(den);
            return;
        }
        double nextD = n - term * d;
        p0 = p1;
        q0 = q1;
        p1 = num;
        q1 = den;
        n = d;
        d = nextD;
    }
}

Decimal2Fract::Fraction Decimal2Fract::convert(double x)
{
    value = std::fabs(x);
    double integral = instfw::floor(value);
    double fractional = value - integral;
    if (fuzzyDoubleCompare(fractional, 0.0) > 0) {
        continuedFraction(1.0, 0.0, integral, 1.0, 1.0, fractional);
    } else {
        fractionNum = integral;
        fraction.den = 1;
    }
    // Only a whole part above maxTerm gets here, and both paths then leave the denominator at 1.
    if (fractionNum > maxTerm) {
        SYS_ASSERT(fraction.den == 1);
        fractionNum = maxTerm;
    }
    fraction.num = truncToInt(fractionNum);
    if (fuzzyDoubleCompare(x, 0.0) < 0)
        fraction.num = -fraction.num;
    return fraction;
}

Decimal2Fract::Fraction Decimal2Fract::getFraction(int32_t* numerator, int32_t* denominator) const
{
    *numerator = fraction.num;
    *denominator = fraction.den;
    return fraction;
}
