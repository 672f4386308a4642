// Null tests and the repair of records with null samples.
#include "acquisition/null_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/make_nan.h"

namespace {

// Short enough that a run of nulls can be read by its position in the sample tables below.
constexpr int16_t N = NULL_SAMPLE;

}  // namespace

// Both null tests look only at the exponent field, so infinities of either sign count as null
// along with NaN. The largest finite value is the near miss: its exponent is one below all ones.
TEST(NullValues, ExponentAllOnesIsNull)
{
    const float fmax = std::numeric_limits<float>::max();
    const float finf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(isNAN(makeNAN()), 1);
    EXPECT_EQ(isNAN(finf), 1);
    EXPECT_EQ(isNAN(-finf), 1);
    EXPECT_EQ(isNAN(fmax), 0);
    EXPECT_EQ(isNAN(-0.0f), 0);
    EXPECT_EQ(isNAN(std::numeric_limits<float>::denorm_min()), 0);

    EXPECT_EQ(isDoubleNAN(makeDoubleNAN()), 1);
    EXPECT_EQ(isDoubleNAN(makeDoublePINF()), 1);
    EXPECT_EQ(isDoubleNAN(makeDoubleNINF()), 1);
    EXPECT_EQ(isDoubleNAN(std::numeric_limits<double>::max()), 0);
    EXPECT_EQ(isDoubleNAN(-1.0), 0);
    EXPECT_EQ(makeDoublePINF(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(makeDoubleNINF(), -std::numeric_limits<double>::infinity());
}

TEST(NullValues, PatternsRoundTripWordByWord)
{
    EXPECT_EQ(flotsam(1.0f), 0x3F800000u);
    EXPECT_EQ(flotsam(-2.0f), 0xC0000000u);
    EXPECT_EQ(hexToFloat(0x3F800000u), 1.0f);
    // A NaN never compares equal to itself, so the round trip is checked on the bit pattern rather
    // than on the float.
    EXPECT_EQ(flotsam(hexToFloat(0x7FC00001u)), 0x7FC00001u);

    uint32_t high = 0, low = 0;
    doubleGuts(1.0, &high, &low);
    EXPECT_EQ(high, 0x3FF00000u);
    EXPECT_EQ(low, 0u);
    // The two words share no digits in the same place, so a swapped or truncated half would show.
    doubleGuts(hexToDouble(0x12345678u, 0x9ABCDEF0u), &high, &low);
    EXPECT_EQ(high, 0x12345678u);
    EXPECT_EQ(low, 0x9ABCDEF0u);
    EXPECT_EQ(hexToDouble(0xC0000000u, 0), -2.0);
}

TEST(NullValues, RepairOfSixteenBitRecords)
{
    // An inner run becomes a straight line between its valid neighbours, and a run at either end
    // repeats the nearest valid sample. A record with no valid sample has nothing to draw from and
    // stays null. The pair 32767 and -32767 differs by -65534, which does not fit in 16 bits, yet
    // its midpoint must come out as 0.
    const struct {
        std::vector<int16_t> in, out;
    } cases[] = {
        {{10, N, N, 40}, {10, 20, 30, 40}},
        {{N, N, 7}, {7, 7, 7}},
        {{7, N}, {7, 7}},
        {{10, N, 11}, {10, 10, 11}},            // 10.5 truncated
        {{-10, N, -11}, {-10, -10, -11}},       // toward zero, not down
        {{N, 5, N, N, 8, 9, N}, {5, 5, 6, 7, 8, 9, 9}},
        {{32767, N, -32767}, {32767, 0, -32767}},
        {{1, 2, 3}, {1, 2, 3}},
        {{N, N, N}, {N, N, N}},
    };
    for (const auto& c : cases) {
        const int32_t n = static_cast<int32_t>(c.in.size());
        std::vector<int16_t> dst(c.in.size() + 2, 99);   // one guard sample each side
        copyDataAndReplaceNulls(c.in.data(), dst.data() + 1, n);
        EXPECT_EQ(std::vector<int16_t>(dst.begin() + 1, dst.end() - 1), c.out) << ::testing::PrintToString(c.in);
        EXPECT_EQ(dst.front(), 99);
        EXPECT_EQ(dst.back(), 99);
    }
}

TEST(NullValues, RunLongerThanASixteenBitCountIsStillALine)
{
    // The line has 70000 steps from 0 to 7000, a tenth per sample, so index 10000 holds 1000. A
    // 16-bit count would wrap 70000 to 4464 and give a far steeper line.
    const int32_t n = 70001;
    std::vector<int16_t> src(n, N), dst(n, 0);
    src.front() = 0;
    src.back() = 7000;
    copyDataAndReplaceNulls(src.data(), dst.data(), n);
    EXPECT_EQ(dst[10000], 1000);
    EXPECT_EQ(dst[35000], 3500);
    EXPECT_EQ(dst[n - 1], 7000);
}

TEST(NullValues, RepairOfFloatRecords)
{
    const float nan = makeNAN();
    const float inf = std::numeric_limits<float>::infinity();
    // Infinities are repaired like NaN: in the third row the leading one takes 2, the middle one
    // becomes 3 and the trailing NaN takes 4. Unlike the 16-bit repair, a record of nulls alone
    // comes out as zeros.
    const struct {
        std::vector<float> in, out;
    } cases[] = {
        {{10, nan, nan, 40}, {10, 20, 30, 40}},
        {{10, nan, 11}, {10, 10.5f, 11}},   // no truncation
        {{inf, 2, -inf, 4, nan}, {2, 2, 3, 4, 4}},
        {{nan, nan}, {0, 0}},
    };
    for (const auto& c : cases) {
        const int32_t n = static_cast<int32_t>(c.in.size());
        std::vector<float> dst(c.in.size() + 1, 99.0f);
        copyDataAndReplaceNullsFloat(c.in.data(), dst.data(), n);
        EXPECT_EQ(std::vector<float>(dst.begin(), dst.end() - 1), c.out) << ::testing::PrintToString(c.in);
        EXPECT_EQ(dst.back(), 99.0f);
    }
}

TEST(NullValues, LinearFillWritesCountPlusOneSamples)
{
    int16_t d[6] = {0, 0, 0, 0, 0, 99};
    // The count is the number of steps, not of samples: 4 steps of -25 from 100 write five values,
    // both ends included, and the sixth keeps its 99.
    replaceNulls(d, 100, 0, 4);
    EXPECT_EQ(std::vector<int16_t>(d, d + 6), (std::vector<int16_t>{100, 75, 50, 25, 0, 99}));
    float f[4] = {0, 0, 0, 99};
    replaceNullsFloat(f, 1.0f, 2.0f, 2);
    EXPECT_EQ(std::vector<float>(f, f + 4), (std::vector<float>{1.0f, 1.5f, 2.0f, 99.0f}));

    // A count that wrapped negative writes nothing, neither before dst nor at it.
    int16_t guarded[3] = {5, 6, 7};
    replaceNulls(guarded + 1, 1, 2, -3);
    // The values checked below, 1.0 and 1.5, are those the earlier float fill left behind.
    replaceNullsFloat(f + 1, 1.0f, 2.0f, -1);
    EXPECT_EQ(std::vector<int16_t>(guarded, guarded + 3), (std::vector<int16_t>{5, 6, 7}));
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(f[1], 1.5f);
}
