// Qualifier combination, texts and event codes, and the running statistics
// against a numpy oracle.
#include "measurements/mathmeas_statcross.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "remote/parser/error_tab_srun.h"

namespace {

// Checks the qualifier arithmetic and the running statistics of the measurement library.
// Qualifiers are small integers: the combination functions and the MinQual and MaxQual tables are
// compared with written-out answers, and the codes 4 to 43 are matched with their events and
// texts. The statistics tests feed values one at a time to doStatMeanStddev, which updates the
// caller's count, extremes, mean and deviation and also relies on state kept inside the library,
// so that state is reset before a run.
typedef Qual (*QualFn)(Qual, Qual);

TEST(MathMeasQual, CombinationCasesOfTheQualifierRules)
{
    // A bound of 2 means the true value lies below the one shown, 3 that it lies above.
    // Subtracting a 2 therefore gives a 3, and subtracting a 2 from a 2 leaves no known side, 4.
    // Of two warnings the first wins, as in 5 with 6. A 0 operand gives 15 unless the other
    // operand is an error, as in 14 with 0.
    struct Case {
        const char* fn;
        QualFn f;
        Qual a, b, expected;
    } cases[] = {
        {"add", addQFn, 2, 3, 4},    {"sub", subQFn, 1, 2, 3},    {"sub", subQFn, 2, 2, 4},
        {"add", addQFn, 5, 20, 20},  {"add", addQFn, 5, 6, 5},    {"add", addQFn, 0, 1, 15},
        {"divPN", divQPNFn, 2, 1, 3}, {"divPP", divQPPFn, 2, 1, 2},
        // errors beat warnings whichever side, the first of two errors wins
        {"add", addQFn, 6, 21, 21},  {"mpy", mpyQPPFn, 22, 17, 22}, {"divNP", divQNPFn, 1, 7, 7},
        {"sub", subQFn, 3, 0, 15},   {"divPP", divQPPFn, 14, 0, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.f(c.a, c.b), c.expected) << c.fn << "(" << c.a << ", " << c.b << ")";
}

// The 3 x 3 blocks of bounds, written as rows a = 1, 2, 3.
TEST(MathMeasQual, BoundBlocksOfEveryTable)
{
    // The row is the first operand, the column the second. In divPP, 1 over 3 gives 2: a divisor
    // larger than shown makes the quotient smaller.
    struct Table {
        const char* name;
        QualFn f;
        Qual block[3][3];
    } tables[] = {
        {"add", addQFn, {{1, 2, 3}, {2, 2, 4}, {3, 4, 3}}},
        {"sub", subQFn, {{1, 3, 2}, {2, 4, 2}, {3, 3, 4}}},
        {"mpyPP", mpyQPPFn, {{1, 2, 3}, {2, 4, 4}, {3, 4, 3}}},
        {"divPP", divQPPFn, {{1, 4, 2}, {2, 4, 2}, {3, 4, 4}}},
        {"divPN", divQPNFn, {{1, 3, 4}, {3, 3, 4}, {2, 4, 4}}},
        {"divNP", divQNPFn, {{1, 4, 3}, {2, 4, 4}, {3, 4, 3}}},
    };
    for (const Table& t : tables) {
        for (Qual a = 0; a <= 3; ++a)
            for (Qual b = 0; b <= 3; ++b) {
                // A 0 on either side gives 15, whatever the other operand's bound.
                const Qual expected = (a == 0 || b == 0) ? 15 : t.block[a - 1][b - 1];
                EXPECT_EQ(t.f(a, b), expected) << t.name << "(" << a << ", " << b << ")";
            }
    }
}

TEST(MathMeasQual, SumsBySampleKindsAndRangeEnds)
{
    // The second argument is a set of bits for the kinds of sample met: 1 under range, 2 in range,
    // 4 over range, with 8 alone giving 39. The third and fourth arguments are the qualifiers of
    // the range's start and end.
    EXPECT_EQ(sumQFn(1, 2, 1, 1), 1);
    EXPECT_EQ(sumQFn(1, 3, 1, 1), 2);
    EXPECT_EQ(sumQFn(1, 8, 1, 1), 39);
    // A bound at the range's end gives 10, while the same kind of doubt at its start gives 4.
    EXPECT_EQ(sumQFn(1, 2, 1, 3), 10);
    EXPECT_EQ(sumQFn(5, 2, 1, 1), 5);
    EXPECT_EQ(sumQFn(1, 0, 1, 1), 15);   // nothing summed
    EXPECT_EQ(sumQFn(1, 2, 17, 1), 17);  // the start's error
    EXPECT_EQ(sumQFn(1, 2, 2, 1), 4);    // a bound at the start
    EXPECT_EQ(sumQFn(1, 12, 1, 1), 4);
    // Squares of under-range samples are large, not small.
    EXPECT_EQ(sumQFn(1, 1, 1, 1), 2);
    EXPECT_EQ(sumSqQFn(1, 1, 1, 1), 3);
    EXPECT_EQ(sumSqQFn(1, 8, 1, 1), 39);
    EXPECT_EQ(sumSqQFn(2, 2, 1, 3), 10);
}

TEST(MathMeasQual, MinimumAndMaximumBySampleKinds)
{
    // The index is the same set of sample kinds. An under-range sample decides the minimum, so
    // every odd index gives 12; an over-range one decides the maximum, so every index with bit 4
    // gives 11. In-range samples together with bit 8, index 10, leave bounds: 2 for the minimum, 3
    // for the maximum.
    const Qual minq[16] = {15, 12, 1, 12, 11, 12, 1, 12, 39, 12, 2, 12, 14, 12, 2, 12};
    const Qual maxq[16] = {15, 12, 1, 1, 11, 11, 11, 11, 39, 14, 3, 3, 11, 11, 11, 11};
    for (int m = 0; m < 16; ++m) {
        EXPECT_EQ(MinQual[m], minq[m]) << m;
        EXPECT_EQ(MaxQual[m], maxq[m]) << m;
    }
}

// The texts are the remote event table's for the qualifier's event code.
TEST(MathMeasQual, EveryWarningAndErrorHasItsEventAndText)
{
    std::set<int32_t> events;
    for (Qual q = 4; q <= 43; ++q) {
        const int32_t event = MathMeas_QualEventCode(q);
        const bool warning = q <= 13;
        EXPECT_TRUE(warning ? (event >= 540 && event <= 549) : (event >= 2200 && event <= 2230)) << q;
        events.insert(event);
        const char* text = MathMeas_QualText(q);
        // Stops the test on a null, since a std::string is built from the text below.
        ASSERT_NE(text, nullptr) << q;
        ASSERT_NE(eventTableText(event), nullptr) << event;
        EXPECT_STREQ(text, eventTableText(event)) << q;
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(std::string(text).rfind(warning ? "Measurement warning" : "Measurement error", 0), 0u) << q;
    }
    // Forty qualifiers with forty different events: no two share one. The ten warnings thus use up
    // 540 to 549, while the thirty errors leave one code of 2200 to 2230 unused.
    EXPECT_EQ(events.size(), 40u);
    for (Qual q : {-1, 0, 1, 2, 3, 44, 1000}) {
        EXPECT_EQ(MathMeas_QualEventCode(q), 0) << q;
        EXPECT_EQ(MathMeas_QualText(q), nullptr) << q;
    }
    EXPECT_EQ(MathMeas_QualEventCode(14), 2225);
    EXPECT_EQ(MathMeas_QualEventCode(13), 547);
    EXPECT_EQ(MathMeas_QualEventCode(11), 548);
    EXPECT_EQ(MathMeas_QualEventCode(42), 2227);
}

class MathMeasStatistics : public ::testing::Test {
protected:
    // This state belongs to the library and outlives a test, so without the reset one run's weight
    // handling would reach into the next.
    void SetUp() override { mathmeasStatState() = {0, 0, 0.0, 0.0}; }
    void add(double value, uint32_t weight) { doStatMeanStddev(count, max, min, mean, stdDev, value, weight); }

    uint32_t count = 0;
    double max = 0, min = 0, mean = 0, stdDev = 0;
};

TEST_F(MathMeasStatistics, WeightFourTurnsExponentialAtTheFifthValue)
{
    // Up to the fourth value this is the plain mean. The fifth moves it by a quarter of its
    // distance, 2.5 + (5 - 2.5) / 4 = 3.125, where the plain mean would be 3.
    const double means[] = {1, 1.5, 2, 2.5, 3.125};
    for (int i = 0; i < 5; ++i) {
        add(i + 1, 4);
        EXPECT_DOUBLE_EQ(mean, means[i]) << i;
        EXPECT_EQ(count, uint32_t(i + 1));
        if (i == 0) {
            EXPECT_EQ(stdDev, 0.0);
            // The first value sets both extremes; the zeros the fields started with do not take
            // part.
            EXPECT_EQ(min, 1.0);
            EXPECT_EQ(max, 1.0);
        }
    }
    EXPECT_EQ(min, 1.0);
    EXPECT_EQ(max, 5.0);
    // After 1..4: s^2 = 5/3; d = 3.125 - 5; A = 1/4, B = 4*7/(2*9) = 14/9.
    const double s2 = 5.0 / 3.0, d = 3.125 - 5;
    EXPECT_NEAR(stdDev, std::sqrt(s2 + 0.25 * (14.0 / 9.0 * d * d - s2)), 1e-14);
}

TEST_F(MathMeasStatistics, WeightChangeAtTheThirdValueRestartsKeepingTheExtremes)
{
    add(10, 8);
    add(-4, 8);
    // The new weight makes this value the first of a new run, so the count and mean forget 10 and
    // -4, but the extremes do not.
    add(3, 16);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(mean, 3.0);
    EXPECT_EQ(stdDev, 0.0);
    EXPECT_EQ(min, -4.0);
    EXPECT_EQ(max, 10.0);
    add(5, 16);  // the run goes on from the restart
    EXPECT_EQ(count, 2u);
    EXPECT_DOUBLE_EQ(mean, 4.0);
    EXPECT_NEAR(stdDev, std::sqrt(2.0), 1e-14);
}

TEST_F(MathMeasStatistics, WeightChangeAtTheSecondValueRestartsAtTheThird)
{
    add(2, 8);
    add(6, 3);
    // The second value is still averaged with the first in spite of its new weight: mean 4,
    // deviation sqrt(4 + 4).
    EXPECT_EQ(count, 2u);
    EXPECT_DOUBLE_EQ(mean, 4.0);
    EXPECT_NEAR(stdDev, std::sqrt(8.0), 1e-14);
    // The restart comes only now, although this weight equals the previous one.
    add(7, 3);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(mean, 7.0);
    EXPECT_EQ(stdDev, 0.0);
    EXPECT_EQ(max, 7.0);
    EXPECT_EQ(min, 2.0);
    add(1, 3);
    EXPECT_EQ(count, 2u);
    EXPECT_DOUBLE_EQ(mean, 4.0);
}

// Weight 1 follows the newest value with no spread, weight 0 never turns
// exponential; neither yields a NaN or an infinity.
TEST_F(MathMeasStatistics, WeightsZeroAndOneStayFinite)
{
    const double values[] = {3, -1, 8, 2.5, 4};
    for (double v : values) {
        add(v, 1);
        EXPECT_EQ(mean, v);
        EXPECT_EQ(stdDev, 0.0);
    }
    calculateCorrectionFactor(1);
    EXPECT_TRUE(std::isfinite(mathmeasStatState().factorB));

    // A new run needs both resets: the library's state through SetUp, and the caller's count,
    // whose zero marks the next value as the first.
    SetUp();
    count = 0;
    double sum = 0;
    for (int i = 0; i < 5; ++i) {
        add(values[i], 0);
        sum += values[i];
        EXPECT_DOUBLE_EQ(mean, sum / (i + 1)) << i;
        EXPECT_TRUE(std::isfinite(stdDev)) << i;
    }
    // The factor A is 1/4 at weight 4, so a bare reciprocal would be infinite at weight 0.
    calculateCorrectionFactor(0);
    EXPECT_TRUE(std::isfinite(mathmeasStatState().factorA));
}

// A weight above the count is the plain sample mean and n-1 deviation.
TEST_F(MathMeasStatistics, PlainRunMatchesNumpy)
{
    std::mt19937_64 random(194);
    std::uniform_real_distribution<double> uniform(-3.0, 7.0);
    std::vector<double> values(300);
    for (double& v : values)
        v = uniform(random);
    const std::string path = ::testing::TempDir() + "mathmeas_stat_values.txt";
    {
        std::ofstream out(path);
        // Seventeen significant digits carry a double through text unchanged, which the 1e-12
        // comparison relies on. The enclosing block closes the file before Python reads it.
        out.precision(17);
        for (double v : values)
            out << v << "\n";
    }
    // The deviation of one value is written as 0.0, because numpy's n - 1 form would give a NaN
    // there.
    const std::string script =
        "import numpy as np\n"
        "v = np.loadtxt('" + path + "')\n"
        "for k in range(1, len(v) + 1):\n"
        "    print(repr(float(np.mean(v[:k]))), repr(float(np.std(v[:k], ddof=1)) if k > 1 else 0.0))\n";
    // The Debian interpreter, which has the numpy package.
    const std::string command = "/usr/bin/python3 -c \"" + script + "\"";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::pair<double, double>> oracle;
    double m, s;
    while (std::fscanf(pipe, "%lf %lf", &m, &s) == 2)
        oracle.emplace_back(m, s);
    // popen succeeds even when the interpreter cannot be run; the failure shows only in this exit
    // status.
    ASSERT_EQ(pclose(pipe), 0) << "numpy oracle failed";
    std::remove(path.c_str());
    ASSERT_EQ(oracle.size(), values.size());

    for (size_t i = 0; i < values.size(); ++i) {
        // The weight is far above the 300 values, so the mean never turns exponential.
        add(values[i], 1000000);
        EXPECT_NEAR(mean, oracle[i].first, 1e-12 * std::fabs(oracle[i].first)) << i;
        // The tolerance is relative, so for the first value, where numpy's column holds 0, the
        // deviation must be exactly 0.
        EXPECT_NEAR(stdDev, oracle[i].second, 1e-12 * std::fabs(oracle[i].second)) << i;
    }
}

}  // namespace
