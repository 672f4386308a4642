// The random library against independent references: the generator's defining
// recurrence and modular powers worked out here in 64-bit arithmetic, values
// computed outside the project with exact integer arithmetic, and the moments
// of each distribution over fixed-seed runs.
//
// The first two tests look at the state of a fresh process; ctest runs every
// test in a process of its own, and a whole-program run keeps file order.
#include "platform/random_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "run_in_task.h"

namespace {

// Compares the library with results reached by other means and checks that bad calls end only
// their own task. Exact tests replay the stream with ReferenceGenerator or with modular powers and
// compare integers or float bits; the statistical tests fix their seeds first, so their samples
// repeat from run to run. endsTheTask wraps the calls that must not return. The generator state is
// shared by the whole process, so most tests begin with setall, and those that change the current
// generator or the antithetic flag put it back.
constexpr int64_t kM1 = 2147483563;
constexpr int64_t kM2 = 2147483399;
constexpr int64_t kA1 = 40014;
constexpr int64_t kA2 = 40692;
// The same pair that ignlgi hands to setall on an unseeded first draw and that phrtsd starts from.
constexpr int32_t kDefaultSeed1 = 1234567890;
constexpr int32_t kDefaultSeed2 = 123456789;

// The combined generator straight from its recurrence.
struct ReferenceGenerator {
    // 64-bit state lets next() multiply without overflow: 40014 * 2147483562 is about 8.6e13.
    int64_t s1;
    int64_t s2;
    int32_t next()
    {
        s1 = kA1 * s1 % kM1;
        s2 = kA2 * s2 % kM2;
        int64_t z = s1 - s2;
        // Moves a difference of 0 or less into 1..kM1 - 1, the range ignlgi returns.
        if (z < 1) z += kM1 - 1;
        return static_cast<int32_t>(z);
    }
    // Multiplies in double and rounds once to float, as ranf does; another order of rounding could
    // break the bit comparisons.
    float uniform() { return static_cast<float>(next() * 4.656613057E-10); }
};

// Square and multiply: exponent 5, binary 101, multiplies in b and b^4. Exponent 0 gives 1, which
// is the case of generator 1. Both factors stay below 2^31, so no product overflows 64 bits.
int64_t powMod(int64_t base, uint64_t exponent, int64_t m)
{
    uint64_t result = 1;
    uint64_t b = static_cast<uint64_t>(base % m);
    while (exponent) {
        if (exponent & 1) result = result * b % m;
        b = b * b % m;
        exponent >>= 1;
    }
    return static_cast<int64_t>(result);
}

// a^(2^k) mod m by squaring k times.
int64_t powTwoPower(int64_t a, int k, int64_t m)
{
    // Needs a below m on entry, as k = 0 returns it unreduced.
    for (int i = 0; i < k; ++i) a = a * a % m;
    return a;
}

// Comparing bits demands exact equality and tells 0.0 from -0.0. memcpy reads them without
// breaking the aliasing rules.
uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Runs body in a task; true when the task ended before reaching the line after it.
bool endsTheTask(const std::function<void()>& body, std::string* errors)
{
    // Stays false when body ends the task, because the assignment after the call is then never
    // reached.
    bool pastCall = false;
    // The capture starts before the task does and covers the whole process, so text written by the
    // other task is caught.
    testing::internal::CaptureStderr();
    const int state = fwtest::runInTaskState([&] {
        body();
        pastCall = true;
    });
    *errors = testing::internal::GetCapturedStderr();
    // Both conditions count: a body that returns normally sets pastCall, and a non-zero state is
    // not accepted as a proper end.
    return 0 == state && !pastCall;
}

}  // namespace

TEST(RandomLib, CallsBeforeInitialisationAreRefusedAndEndOnlyTheCaller)
{
    int32_t initialised = -1;
    gsrgs(0, &initialised);
    // Any earlier draw would have run inrgcm, and the calls below would then pass their check
    // instead of being refused.
    ASSERT_EQ(0, initialised) << "needs a process in which nothing has drawn yet";

    int32_t a = 0, b = 0;
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[] { advnst(3); }, " ADVNST called before random generator initialized - ABORT"},
        {[&] { getsd(&a, &b); }, " GETSD called before random number generator  initialized -- abort!"},
        {[] { setsd(1, 2); }, " SETSD called before random number generator  initialized -- abort!"},
        {[] { setant(1); }, " SETANT called before random number generator  initialized -- abort!"},
        {[] { initgn(0); }, " INITGN called before random number generator  initialized -- abort!"},
    };
    // Each call gets a task of its own, so one that ends does not stop the loop. The message is
    // searched for as a substring because some texts end in a newline and others do not.
    for (const auto& c : cases) {
        std::string errors;
        EXPECT_TRUE(endsTheTask(c.call, &errors)) << c.message;
        EXPECT_NE(std::string::npos, errors.find(c.message)) << errors;
    }
    // A refused call must leave the flag clear; the later cases in the loop rely on that as well.
    gsrgs(0, &initialised);
    EXPECT_EQ(0, initialised);
}

TEST(RandomLib, FirstDrawsAfterStartComeFromTheDefaultSeeds)
{
    // First raw integers and uniforms of a generator seeded with 1234567890 and
    // 123456789, computed outside the project with exact integer arithmetic.
    const int32_t firstIntegers[] = {695163044, 696626468, 1059541850};
    // Hexadecimal literals give the exact float bits with no decimal rounding.
    const float firstUniforms[] = {0x1.27a8ccp-2f, 0x1.697a8ep-2f, 0x1.3b4fd6p-3f};

    // There is no setall before this: the first ignlgi must do the set-up and the default seeding
    // itself.
    for (int32_t expected : firstIntegers) EXPECT_EQ(expected, ignlgi());
    for (float expected : firstUniforms) EXPECT_EQ(bitsOf(expected), bitsOf(ranf()));

    ReferenceGenerator ref{kDefaultSeed1, kDefaultSeed2};
    // Skips the three integers and three uniforms already drawn, so both sides go on from draw 6,
    // counted from 0.
    for (int i = 0; i < 6; ++i) ref.next();
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(ref.next(), ignlgi()) << "draw " << i + 6;

    // The flag was set by the setall call inside ignlgi.
    int32_t qset = 0;
    gssst(0, &qset);
    EXPECT_EQ(1, qset);
}

TEST(RandomLib, UniformDeviatesTakeOneDrawEachFromTheSameStream)
{
    setall(kDefaultSeed1, kDefaultSeed2);
    ReferenceGenerator ref{kDefaultSeed1, kDefaultSeed2};
    const struct {
        float low, high;
    } ranges[] = {{0.0f, 1.0f}, {-100.0f, 100.0f}, {0.0f, 100.0f}, {3.0f, 3.0f}, {-2.5f, -1.0f}};
    for (int round = 0; round < 200; ++round) {
        for (const auto& r : ranges) {
            // Taken for every range, so even the zero-width 3..3 must use up one draw or the
            // streams fall out of step.
            const float u = ref.uniform();
            // Kept in float and in this order, since the result is compared bit for bit.
            const float expected = r.low + (r.high - r.low) * u;
            const float got = genunf(r.low, r.high);
            ASSERT_EQ(bitsOf(expected), bitsOf(got)) << r.low << ".." << r.high;
            // The margin lets 3..3 pass the strict comparisons, where the result equals both
            // bounds.
            ASSERT_GT(got, r.low - 1e-6f);
            ASSERT_LT(got, r.high + 1e-6f);
        }
        // A plain draw after the five ranges shows that genunf took exactly one draw per call.
        ASSERT_EQ(bitsOf(ref.uniform()), bitsOf(ranf()));
    }
}

TEST(RandomLib, VirtualGeneratorsAndBlocksLieAtThePublishedDistances)
{
    const int32_t seed1 = 987654321, seed2 = 192837465;
    setall(seed1, seed2);
    // Generator g starts 2^50 (g - 1) draws after generator 1.
    for (int32_t g = 1; g <= 32; ++g) {
        // getsd reports the current generator, so g must be selected first.
        gscgn(1, &g);
        int32_t s1 = 0, s2 = 0;
        getsd(&s1, &s2);
        // The largest exponent, 31 * 2^50, is below 2^55 and fits easily.
        const uint64_t e = (uint64_t{1} << 50) * static_cast<uint64_t>(g - 1);
        // seed1 is widened to 64 bits by the int64_t factor, and the product stays below 2^62.
        EXPECT_EQ(seed1 * powMod(kA1, e, kM1) % kM1, s1) << "generator " << g;
        EXPECT_EQ(seed2 * powMod(kA2, e, kM2) % kM2, s2) << "generator " << g;
    }

    int32_t g = 7;
    gscgn(1, &g);
    int32_t start1 = 0, start2 = 0;
    getsd(&start1, &start2);
    // Moves the current seeds off the block start. The next block must still be measured from
    // start1 and start2, not from here.
    for (int i = 0; i < 5; ++i) ignlgi();

    // The next block starts 2^30 draws after the current one.
    initgn(1);
    int32_t s1 = 0, s2 = 0;
    getsd(&s1, &s2);
    EXPECT_EQ(start1 * powTwoPower(kA1, 30, kM1) % kM1, s1);
    EXPECT_EQ(start2 * powTwoPower(kA2, 30, kM2) % kM2, s2);
    const int32_t block1 = s1, block2 = s2;

    // 0 returns to the start of the block, -1 to the initial seeds.
    ignlgi();
    // The draw just before moved the current seeds, so getting block1 and block2 back shows a real
    // return.
    initgn(0);
    getsd(&s1, &s2);
    EXPECT_EQ(block1, s1);
    EXPECT_EQ(block2, s2);
    // Also resets the block start, undoing the earlier step to the next block.
    initgn(-1);
    getsd(&s1, &s2);
    EXPECT_EQ(start1, s1);
    EXPECT_EQ(start2, s2);

    // Drawing from generator 7 leaves generator 1 where it was.
    int32_t one = 1;
    // setall keeps the current generator, so this also leaves later tests of the same process on
    // generator 1.
    gscgn(1, &one);
    getsd(&s1, &s2);
    EXPECT_EQ(seed1, s1);
    EXPECT_EQ(seed2, s2);
}

TEST(RandomLib, AdvnstSkipsTwoToTheKDrawsAndSetsdRestarts)
{
    setall(kDefaultSeed1, kDefaultSeed2);
    for (int i = 0; i < 3; ++i) ignlgi();
    int32_t s1 = 0, s2 = 0;
    getsd(&s1, &s2);
    // Starts from the seeds reached after three draws, since advnst counts from the current
    // position and not from the initial seeds.
    ReferenceGenerator ref{s1, s2};
    // 32 = 2^5 draws, the distance that advnst(5) must cover in one step.
    for (int i = 0; i < 32; ++i) ref.next();

    advnst(5);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(ref.next(), ignlgi());

    // setsd makes new initial seeds that initgn(-1) returns to.
    setsd(11111, 22222);
    const int32_t first = ignlgi();
    // A second draw moves further on, so initgn(-1) has to rewind two draws to give first again.
    ignlgi();
    initgn(-1);
    EXPECT_EQ(first, ignlgi());
}

TEST(RandomLib, AntitheticGeneratorGivesTheMirroredIntegers)
{
    setall(kDefaultSeed1, kDefaultSeed2);
    std::vector<int32_t> plain;
    for (int i = 0; i < 50; ++i) plain.push_back(ignlgi());
    // Rewinds to the seeds given to setall, so the mirrored run meets the same states as the plain
    // one.
    initgn(-1);
    setant(1);
    // The first plain draw, 695163044, must come back as 2147483563 - 695163044 = 1452320519.
    for (int32_t z : plain) ASSERT_EQ(kM1 - z, ignlgi());
    // Neither setall nor initgn clears the flag, so leaving it set would mirror the draws of later
    // tests.
    setant(0);
    initgn(-1);
    EXPECT_EQ(plain[0], ignlgi());
}

TEST(RandomLib, MltmodEqualsTheWideProduct)
{
    // The cases cover the edges: modulus 2 is the smallest that allows any arguments, (m - 1)^2
    // leaves 1, 32767 * 32769 = 2^30 - 1 needs no reduction, and 2^30 * 2 mod (2^31 - 1) wraps to
    // 1.
    const struct {
        int32_t a, s, m;
    } cases[] = {
        {1, 1, 2},
        {40014, 1234567890, static_cast<int32_t>(kM1)},
        {static_cast<int32_t>(kM1 - 1), static_cast<int32_t>(kM1 - 1), static_cast<int32_t>(kM1)},
        {32767, 32769, static_cast<int32_t>(kM2)},
        {2082007225, 2082007225, static_cast<int32_t>(kM1)},
        {1073741824, 2, 2147483647},
    };
    for (const auto& c : cases) {
        const int64_t expected = static_cast<int64_t>(c.a) * c.s % c.m;
        EXPECT_EQ(expected, mltmod(c.a, c.s, c.m)) << c.a << " * " << c.s << " mod " << c.m;
    }
}

TEST(RandomLib, PhraseSeedsIgnoreTrailingBlanks)
{
    // Seeds computed outside the project from the published character table.
    const struct {
        const char* phrase;
        int32_t seed1, seed2;
    } cases[] = {
        {"abc", 1030857168, 139422406},
        {"abc   ", 1030857168, 139422406},
        {"Scope 7", 844198420, 223561977},
        {"", kDefaultSeed1, kDefaultSeed2},
        {"    ", kDefaultSeed1, kDefaultSeed2},
    };
    // "abc   " must equal "abc" because lennob cuts the trailing blanks, while the blank inside
    // "Scope 7" is hashed like any character missing from the table. The two blank phrases run no
    // round and keep the default seeds.
    for (const auto& c : cases) {
        int32_t s1 = 0, s2 = 0;
        phrtsd(c.phrase, &s1, &s2);
        EXPECT_EQ(c.seed1, s1) << '"' << c.phrase << '"';
        EXPECT_EQ(c.seed2, s2) << '"' << c.phrase << '"';
    }
    EXPECT_EQ(3, lennob("a b  "));
    EXPECT_EQ(3, lennob(" \tx "));   // tabs are not blanks
    EXPECT_EQ(0, lennob(""));
}

TEST(RandomLib, NormalDeviatesMatchThePublishedRoutine)
{
    // The published routine's first standard normal deviates from the default
    // seeds, from a separate transcription of it.
    const float firstNormals[] = {0x1.bd9b9p-1f, 0x1.beefdep-1f, 0x1.f26114p+0f,
                                  0x1.f70e1cp-1f, 0x1.6a75bp-2f, -0x1.0416d2p-3f};
    setall(kDefaultSeed1, kDefaultSeed2);
    for (float expected : firstNormals) EXPECT_EQ(bitsOf(expected), bitsOf(snorm()));

    // Reseeding makes gennor meet the same normal deviates again, so each result must be the
    // standard deviation times z plus the mean, rounded in float.
    setall(kDefaultSeed1, kDefaultSeed2);
    for (float z : firstNormals) {
        const float expected = 100.0f * z + 3.0f;
        EXPECT_EQ(bitsOf(expected), bitsOf(gennor(3.0f, 100.0f)));
    }
}

TEST(RandomLib, StandardNormalFollowsTheNormalDistribution)
{
    setall(24680, 13579);
    const int n = 100000;
    std::vector<double> x(n);
    for (double& v : x) v = snorm();
    // The distance below needs sorted values: x[i] then has i of the n values before it.
    std::sort(x.begin(), x.end());
    double maxGap = 0.0;   // Kolmogorov-Smirnov distance
    for (int i = 0; i < n; ++i) {
        // The normal distribution function written through erfc, which keeps its accuracy in the
        // lower tail.
        const double cdf = 0.5 * std::erfc(-x[i] / std::sqrt(2.0));
        // The empirical distribution jumps from i / n to (i + 1) / n at x[i], so the largest gap
        // can lie on either side of the jump.
        maxGap = std::max({maxGap, std::fabs(cdf - double(i) / n), std::fabs(cdf - double(i + 1) / n)});
    }
    // The bound is about 1.95 / sqrt(100000) = 0.0062.
    EXPECT_LT(maxGap, 0.0062);   // 0.1 % critical value for this n
    // Tails beyond the table's centre (|x| > 2.15) are reached and mirrored.
    EXPECT_LT(x.front(), -3.0);
    // About 135 of 100000 normal deviates lie above 3, so a sample without one points to a broken
    // tail.
    EXPECT_GT(x.back(), 3.0);
}

TEST(RandomLib, DistributionsHaveTheirMeansAndVariances)
{
    // Means and variances follow from the formulas: gengam(2, 4) has rate 2 and shape 4, so 4 / 2
    // = 2 and 4 / 2^2 = 1; ignuin(-3, 3) has 7 equally likely values, so (7^2 - 1) / 12 = 4.
    const struct {
        const char* name;
        std::function<double()> draw;
        double mean, variance;
    } cases[] = {
        {"gennor(5, 2)", [] { return gennor(5.0f, 2.0f); }, 5.0, 4.0},
        {"sexpo", [] { return sexpo(); }, 1.0, 1.0},
        {"genexp(3)", [] { return genexp(3.0f); }, 3.0, 9.0},
        {"sgamma(0.5)", [] { return sgamma(0.5f); }, 0.5, 0.5},
        {"sgamma(3)", [] { return sgamma(3.0f); }, 3.0, 3.0},
        {"sgamma(20)", [] { return sgamma(20.0f); }, 20.0, 20.0},
        {"gengam(2, 4)", [] { return gengam(2.0f, 4.0f); }, 2.0, 1.0},
        {"genchi(4)", [] { return genchi(4.0f); }, 4.0, 8.0},
        {"gennch(4, 2)", [] { return gennch(4.0f, 2.0f); }, 6.0, 16.0},
        {"genf(5, 20)", [] { return genf(5.0f, 20.0f); }, 20.0 / 18.0, 2.0 * 400 * 23 / (5.0 * 324 * 16)},
        {"genbet(0.5, 0.5)", [] { return genbet(0.5f, 0.5f); }, 0.5, 0.125},
        {"genbet(2, 5)", [] { return genbet(2.0f, 5.0f); }, 2.0 / 7, 10.0 / (49 * 8)},
        {"genbet(5, 2)", [] { return genbet(5.0f, 2.0f); }, 5.0 / 7, 10.0 / (49 * 8)},
        {"ignbin(20, 0.3)", [] { return ignbin(20, 0.3f); }, 6.0, 4.2},
        {"ignbin(1000, 0.4)", [] { return ignbin(1000, 0.4f); }, 400.0, 240.0},
        {"ignbin(1000, 0.8)", [] { return ignbin(1000, 0.8f); }, 800.0, 160.0},
        {"ignpoi(4)", [] { return ignpoi(4.0f); }, 4.0, 4.0},
        {"ignpoi(40)", [] { return ignpoi(40.0f); }, 40.0, 40.0},
        {"ignnbn(5, 0.5)", [] { return ignnbn(5, 0.5f); }, 5.0, 10.0},
        {"ignuin(-3, 3)", [] { return ignuin(-3, 3); }, 0.0, 4.0},
    };
    // Seeded once for the whole table, so adding or moving a case changes the draws of those after
    // it.
    setall(1357, 2468);
    const int n = 40000;
    for (const auto& c : cases) {
        double sum = 0.0, sumSq = 0.0;
        for (int i = 0; i < n; ++i) {
            const double v = c.draw();
            sum += v;
            sumSq += v * v;
        }
        const double mean = sum / n;
        const double variance = sumSq / n - mean * mean;
        // Six standard errors of the mean; 10 % (or 0.02) on the variance.
        EXPECT_NEAR(c.mean, mean, 6.0 * std::sqrt(c.variance / n)) << c.name;
        // The floor of 0.02 takes over for variances below 0.2, such as the 0.125 of genbet(0.5,
        // 0.5).
        EXPECT_NEAR(c.variance, variance, std::max(0.1 * c.variance, 0.02)) << c.name;
    }
}

TEST(RandomLib, VectorRoutinesKeepTheirInvariants)
{
    setall(777, 888);

    // Multinomial: counts sum to n, means follow the probabilities.
    const float p[] = {0.2f, 0.3f};
    // p lists two probabilities for three categories; the last one gets the remaining 0.5, hence
    // the expected mean of 50.
    double means[3] = {0, 0, 0};
    for (int i = 0; i < 2000; ++i) {
        // Filled with -1 so that a category left unwritten upsets the sum of 100.
        int32_t ix[3] = {-1, -1, -1};
        genmul(100, p, 3, ix);
        ASSERT_EQ(100, ix[0] + ix[1] + ix[2]);
        for (int k = 0; k < 3; ++k) means[k] += ix[k] / 2000.0;
    }
    // The standard error of this mean is sqrt(100 * 0.2 * 0.8 / 2000), about 0.09; all three
    // tolerances are more than six standard errors wide.
    EXPECT_NEAR(20.0, means[0], 0.6);
    EXPECT_NEAR(30.0, means[1], 0.7);
    EXPECT_NEAR(50.0, means[2], 0.7);

    // Permutation: the same members, not the same order every time.
    std::vector<int32_t> a(50);
    std::iota(a.begin(), a.end(), 1);
    const std::vector<int32_t> sorted = a;
    genprm(a.data(), static_cast<int32_t>(a.size()));
    EXPECT_NE(sorted, a);
    std::vector<int32_t> b = a;
    std::sort(b.begin(), b.end());
    // Sorting the result back finds a lost or doubled member, which the inequality above would let
    // through.
    EXPECT_EQ(sorted, b);

    // Multivariate normal from a prepared block: p = 2, mean (1, -1), upper
    // Cholesky factor A = [2 1; 0 1], so the covariance is A'A = [4 2; 2 2].
    const float parm[] = {2.0f, 1.0f, -1.0f, 2.0f, 1.0f, 1.0f};
    // The factor is packed column by column: 2, then 1 and 1. With independent normals z1 and z2
    // this means x[0] = 1 + 2 z1 and x[1] = -1 + z1 + z2.
    const int n = 40000;
    double m0 = 0, m1 = 0, c00 = 0, c01 = 0, c11 = 0;
    for (int i = 0; i < n; ++i) {
        float x[2], work[2];
        genmn(parm, x, work);
        m0 += x[0];
        m1 += x[1];
        c00 += x[0] * x[0];
        c01 += x[0] * x[1];
        c11 += x[1] * x[1];
    }
    m0 /= n;
    m1 /= n;
    // Six standard errors: sqrt(4 / 40000) = 0.01.
    EXPECT_NEAR(1.0, m0, 0.06);
    EXPECT_NEAR(-1.0, m1, 0.05);
    // Takes the mean product minus the product of the means, so the covariance is checked apart
    // from the mean vector.
    EXPECT_NEAR(4.0, c00 / n - m0 * m0, 0.2);
    EXPECT_NEAR(2.0, c01 / n - m0 * m1, 0.12);
    EXPECT_NEAR(2.0, c11 / n - m1 * m1, 0.12);
}

// Set-ups cached between calls must not leak from one parameter to another:
// drawing after an interleaved call gives what a fresh set-up gives.
TEST(RandomLib, CachedSetUpsSurviveInterleavedParameters)
{
    const struct {
        const char* name;
        std::function<void()> before;       // builds the cache, then interleaves
        std::function<void()> resetCache;   // forces a fresh set-up
        std::function<double()> draw;
    } cases[] = {
        {"gamma shape 2 after a shape below 1",
         [] {
             // sgamma fills its step-4 values only when a draw gets past the two quick
             // acceptances, so it is called many times to build them.
             for (int i = 0; i < 50; ++i) sgamma(2.0f);
             // Clears the shape remembered for step 1 but not the one for step 4, so the next
             // shape-2 draw reuses step-4 values from before this call.
             sgamma(0.5f);
         },
         [] {
             // A different shape of at least 1 replaces the step-1 values at once and the step-4
             // values as soon as a draw gets that far.
             for (int i = 0; i < 50; ++i) sgamma(3.0f);
         },
         [] { return sgamma(2.0f); }},
        {"Poisson table after a large mean",
         [] {
             for (int i = 0; i < 30; ++i) ignpoi(5.0f);
             for (int i = 0; i < 3; ++i) ignpoi(20.0f);
         },
         [] {
             // 7 is neither of the means used before, so the next draw with 5 sees a change of
             // mean.
             for (int i = 0; i < 3; ++i) ignpoi(7.0f);
         },
         [] { return ignpoi(5.0f); }},
    };
    for (const auto& c : cases) {
        setall(31415, 27182);
        c.before();
        int32_t s1 = 0, s2 = 0;
        // Marks where the first series starts, so the second can begin at the same point.
        getsd(&s1, &s2);
        std::vector<double> afterInterleave;
        for (int i = 0; i < 3000; ++i) afterInterleave.push_back(c.draw());

        c.resetCache();
        // resetCache used up draws of its own, so the seeds go back after it. The two series then
        // differ only in how their set-up was reached.
        setsd(s1, s2);
        std::vector<double> fresh;
        for (int i = 0; i < 3000; ++i) fresh.push_back(c.draw());
        // Equality is exact: a single different set-up value could alter a result or the number of
        // draws taken.
        EXPECT_EQ(fresh, afterInterleave) << c.name;
    }

    // A mean of 0 always gives 0, whatever means came before.
    ignpoi(20.0f);
    ignpoi(5.0f);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(0, ignpoi(0.0f));
}

TEST(RandomLib, InvalidArgumentsPrintTheMessageAndEndOnlyTheCaller)
{
    // Needed for initgn(2) below, which would otherwise stop at the initialisation check and print
    // another message.
    setall(kDefaultSeed1, kDefaultSeed2);
    int32_t zero = 0;
    int32_t ix[2];
    // One entry is enough for two categories, since the last probability is implied.
    const float badP[] = {1.5f};
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[] { genunf(1.0f, 0.0f); }, "LOW > HIGH in GENUNF: LOW     1.000000E+00 HIGH:     0.000000E+00\n"},
        {[] { ignuin(5, 4); }, " low > high in ignuin - ABORT"},
        {[] { ignuin(-2000000000, 2000000000); }, " high - low too large in ignuin - ABORT"},
        {[] { genbet(-1.0f, -1.0f); }, " AA or BB <= 0 in GENBET - Abort!"},
        {[] { genchi(0.0f); }, "DF <= 0 in GENCHI - ABORT"},
        {[] { gennch(1.0f, 2.0f); }, "DF <= 1 or XNONC < 0 in GENNCH - ABORT"},
        {[] { genf(0.0f, 3.0f); }, "Degrees of freedom nonpositive in GENF - abort!"},
        {[] { ignnbn(3, 1.0f); }, "P >= 1 in IGNNBN\n"},
        {[&] { genmul(10, badP, 2, ix); }, "Some P(i) > 1 in GENMUL\n"},
        {[] { mltmod(0, 5, 7); }, " a, m, s out of order in mltmod - ABORT!"},
        {[] { mltmod(7, 5, 7); }, " a, m, s out of order in mltmod - ABORT!"},
        {[] { mltmod(3, 0, 7); }, " a, m, s out of order in mltmod - ABORT!"},
        {[] { mltmod(3, 7, 7); }, " a, m, s out of order in mltmod - ABORT!"},
        {[] { initgn(2); }, "isdtyp not in range in INITGN\n"},
        {[&] { gscgn(1, &zero); }, " Generator number out of range in GSCGN"},
        {[] { ftnstop("stopped here"); }, "stopped here\n"},
    };
    // The four mltmod cases sit just outside the limits: a = 0, a = m, s = 0 and s = m. The second
    // ignuin range spans 4000000000, more than a 32-bit integer holds.
    for (const auto& c : cases) {
        std::string errors;
        EXPECT_TRUE(endsTheTask(c.call, &errors)) << c.message;
        EXPECT_NE(std::string::npos, errors.find(c.message)) << errors;
    }
    // The library goes on serving, on generator 1.
    int32_t g = 0;
    // The refused gscgn(1, &zero) must not have changed the selection.
    gscgn(0, &g);
    EXPECT_EQ(1, g);
    const float u = ranf();
    EXPECT_GT(u, 0.0f);
    EXPECT_LT(u, 1.0f);
}
