/*
 * Tests and builds special floating-point values through their bit patterns, and repairs records
 * that contain null samples. Both copy functions run one template, which is given a null test and
 * a line fill for its sample type. It walks the record once, remembers the last valid sample and
 * closes a gap when the next valid one turns up. The public replace functions reach the same fills
 * with a 16-bit count.
 */
#include "acquisition/null_values.h"

#include <bit>
#include <cmath>

namespace {

constexpr uint32_t FLOAT_EXPONENT = 0x7F800000;
constexpr uint32_t DOUBLE_EXPONENT_HIGH = 0x7FF00000;

// The fills take a 32-bit count: a run of nulls in a long record may be longer than
// the 16-bit count of replaceNulls allows.
void fillLine(int16_t* dst, int16_t a, int16_t b, int32_t count)
{
    // For a 0, b 10 and count 4 the step is 2.5, which gives 0, 2, 5, 7 and then b itself in
    // dst[4], so count + 1 elements are written. With count 0 the quotient goes unused and dst[0]
    // becomes b.
    const float delta = (static_cast<float>(b) - static_cast<float>(a)) / static_cast<float>(count);
    for (int32_t k = 0; k < count; ++k)
        dst[k] = static_cast<int16_t>(std::trunc(std::fmaf(delta, static_cast<float>(k), static_cast<float>(a))));
    dst[count] = b;
}

void fillLineFloat(float* dst, float a, float b, int32_t count)
{
    const float delta = (b - a) / static_cast<float>(count);
    for (int32_t k = 0; k < count; ++k)
        dst[k] = std::fmaf(delta, static_cast<float>(k), a);
    dst[count] = b;
}

template <typename T, typename IsNull, typename Fill>
void repair(const T* src, T* dst, int32_t n, T allNull, IsNull isNull, Fill fill)
{
    int32_t last = -1;   // the last valid sample so far
    for (int32_t i = 0; i < n; ++i) {
        if (isNull(src[i]))
            continue;
        if (last < 0) {
            for (int32_t k = 0; k < i; ++k)
                dst[k] = src[i];
            dst[i] = src[i];
        } else if (i - last > 1) {
            // The fill starts on the last valid sample and ends on the new one. For 1, null, null,
            // 7 the count is 3 and the step 2, giving 1, 3, 5, 7.
            fill(&dst[last], src[last], src[i], i - last);
        } else {
            dst[i] = src[i];
        }
        last = i;
    }
    if (last < 0) {
        for (int32_t k = 0; k < n; ++k)
            dst[k] = allNull;
        return;
    }
    for (int32_t k = last + 1; k < n; ++k)
        dst[k] = src[last];
}

}  // namespace

int isNAN(float x) { return (std::bit_cast<uint32_t>(x) & FLOAT_EXPONENT) == FLOAT_EXPONENT ? 1 : 0; }

int isDoubleNAN(double x)
{
    uint32_t high, low;
    doubleGuts(x, &high, &low);
    // All exponent bits of a double lie in its high word, so the low word plays no part.
    return (high & DOUBLE_EXPONENT_HIGH) == DOUBLE_EXPONENT_HIGH ? 1 : 0;
}

double makeDoublePINF() { return hexToDouble(0x7FF00000, 0); }
double makeDoubleNINF() { return hexToDouble(0xFFF00000, 0); }

uint32_t flotsam(float x) { return std::bit_cast<uint32_t>(x); }

void doubleGuts(double x, uint32_t* high, uint32_t* low)
{
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    *high = static_cast<uint32_t>(bits >> 32);
    *low = static_cast<uint32_t>(bits);
}

float hexToFloat(uint32_t pattern) { return std::bit_cast<float>(pattern); }

double hexToDouble(uint32_t high, uint32_t low)
{
    return std::bit_cast<double>(static_cast<uint64_t>(high) << 32 | low);
}

void copyDataAndReplaceNulls(const int16_t* src, int16_t* dst, int32_t n)
{
    repair(src, dst, n, NULL_SAMPLE, [](int16_t s) { return s == NULL_SAMPLE; }, fillLine);
}

void copyDataAndReplaceNullsFloat(const float* src, float* dst, int32_t n)
{
    repair(src, dst, n, 0.0f, [](float s) { return isNAN(s) != 0; }, fillLineFloat);
}

// A negative count (a run too long for 16 bits) would write before dst.
void replaceNulls(int16_t* dst, int16_t a, int16_t b, int16_t count)
{
    if (count >= 0)
        fillLine(dst, a, b, count);
}

void replaceNullsFloat(float* dst, float a, float b, int16_t count)
{
    if (count >= 0)
        fillLineFloat(dst, a, b, count);
}
