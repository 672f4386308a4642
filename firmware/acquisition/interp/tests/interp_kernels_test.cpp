// The kernels checked against what they must compute: decimated outputs against
// the full L-fold grid, linear walks against exact positions, the merges against
// their rules, and the clamp at the 16-bit limits.
#include "acquisition/interp_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "acquisition/interp_lib.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);
constexpr int16_t kUntouched = 0x1234;

// Samples with `lead` look-back samples in front of x[0].
struct Signal {
    static constexpr int lead = 16;
    std::vector<int16_t> buf;
    explicit Signal(const std::function<double(int)>& f, int count = 400)
    {
        for (int i = -lead; i < count; ++i)
            buf.push_back(static_cast<int16_t>(std::lround(f(i))));
    }
    const int16_t* x() const { return buf.data() + lead; }
    std::vector<float> floats() const { return std::vector<float>(buf.begin(), buf.end()); }
};

// 40 samples per period: the designs' Gaussian window droops 0.3 % there.
double sineAt(double t)
{
    return 12000.0 * std::sin(2 * kPi * t / 40.0 + 0.3);
}

double sine(int i)
{
    return sineAt(i);
}

std::vector<float> table(int L, int S)
{
    std::vector<float> c(L * S / 2 + 1);
    if (S > 4)
        computeSinxCoeffs(c.data(), static_cast<int16_t>(L), static_cast<int16_t>(S), 1);
    else
        computeSinxCoeffsFL4(c.data(), static_cast<int16_t>(L), 4, 1, -1.75);
    return c;
}

// Writes up to the first untouched sample.
std::vector<int16_t> written(const std::vector<int16_t>& out)
{
    size_t n = 0;
    while (n < out.size() && out[n] != kUntouched)
        ++n;
    return std::vector<int16_t>(out.begin(), out.begin() + static_cast<long>(n));
}

TEST(InterpKernels, SinxIsTheWindowedSincSumAndKeepsRealSamples)
{
    const int L = 4, S = 10, n = 20;
    const std::vector<float> c = table(L, S);
    Signal s(sine);
    std::vector<int16_t> out(200, kUntouched);
    sinxInterp(s.x(), out.data(), c.data(), L, n, S);
    ASSERT_EQ(written(out).size(), size_t(n * L));
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(out[k * L], s.x()[k]);
        for (int j = 1; j < L; ++j) {
            double y = 0;   // the same taps, in double, as an independent sum
            for (int t = -S / 2 + 1; t <= S / 2; ++t)
                y += s.x()[k + t] * c[std::abs(t * L - j)];
            EXPECT_NEAR(out[k * L + j], y, 1.0) << k << "." << j;
            EXPECT_NEAR(out[k * L + j], sineAt(k + double(j) / L), 50.0) << "follows the sine";
        }
    }
    std::vector<int16_t> none(8, kUntouched);
    sinxInterp(s.x(), none.data(), c.data(), L, 0, S);
    EXPECT_EQ(none[0], kUntouched) << "count 0 writes nothing";
    sinxInterp(s.x(), none.data(), c.data(), 1, 3, S);
    EXPECT_EQ(std::vector<int16_t>(none.begin(), none.begin() + 4),
              (std::vector<int16_t>{s.x()[0], s.x()[1], s.x()[2], kUntouched}))
        << "L 1 copies the input";
}

// Decimation keeps every D-th point of the full L-fold grid: L outputs per D
// inputs for every pair, the pairs with L mod D other than 1 included.
TEST(InterpKernels, DecimatingSinxKeepsEveryDthPointOfTheFullGrid)
{
    struct Case {
        int L, D, S;
    };
    const Case cases[] = {{5, 2, 10}, {5, 4, 10}, {25, 4, 10}, {7, 4, 10}, {3, 2, 10},
                          {8, 3, 10}, {25, 16, 20}, {5, 2, 4},  {7, 4, 4}};
    Signal s(sine);
    const int n = 48;   // a whole number of cycles for every D above
    for (const Case& k : cases) {
        const std::vector<float> c = table(k.L, k.S);
        std::vector<int16_t> full(n * k.L + 8, kUntouched), dec(n * k.L + 8, kUntouched);
        std::vector<float> ffull(n * k.L), fdec(n * k.L + 8, 1e9f);
        const std::vector<float> fx = s.floats();
        const float* fin = fx.data() + Signal::lead;
        if (k.S > 4) {
            sinxInterp(s.x(), full.data(), c.data(), k.L, n, k.S);
            sinxInterpDec(s.x(), dec.data(), c.data(), k.L, n, k.S, k.D);
            sinxInterpFloat(fin, ffull.data(), c.data(), k.L, n, k.S);
            sinxInterpDecFloat(fin, fdec.data(), c.data(), k.L, n, k.S, k.D);
        } else {
            sinxInterpFL4(s.x(), full.data(), c.data(), k.L, n, k.S);
            sinxInterpDecFL4(s.x(), dec.data(), c.data(), k.L, n, k.S, k.D, 0);
            sinxInterpFL4Float(fin, ffull.data(), c.data(), k.L, n, k.S);
            sinxInterpDecFL4Float(fin, fdec.data(), c.data(), k.L, n, k.S, k.D, 0);
        }
        const std::string what = "L " + std::to_string(k.L) + " D " + std::to_string(k.D) + " S " + std::to_string(k.S);
        const std::vector<int16_t> got = written(dec);
        ASSERT_EQ(got.size(), size_t(n * k.L / k.D)) << what;
        for (size_t q = 0; q < got.size(); ++q) {
            ASSERT_EQ(got[q], full[q * k.D]) << what << " output " << q;
            ASSERT_EQ(fdec[q], ffull[q * k.D]) << what << " float output " << q;
        }
        EXPECT_EQ(fdec[got.size()], 1e9f) << what;
    }
    // L 5, D 2: fine positions 0, 2, 4 from the first sample and 6, 8 from the second.
    const std::vector<float> c = table(5, 10);
    std::vector<int16_t> full(10), dec(6, kUntouched);
    sinxInterp(s.x(), full.data(), c.data(), 5, 2, 10);
    sinxInterpDec(s.x(), dec.data(), c.data(), 5, 2, 10, 2);
    EXPECT_EQ(dec, (std::vector<int16_t>{full[0], full[2], full[4], full[6], full[8], kUntouched}));
}

// Every interpolating kernel, integer and float, over a constant input.
TEST(InterpKernels, ConstantInputStaysConstant)
{
    using Run = std::function<void(const int16_t*, int16_t*, const float*, const float*, float*)>;
    struct Case {
        const char* what;
        int L, S;
        Run run;
    };
    const int n = 30;
    const std::vector<Case> cases = {
        {"sinxInterp", 4, 10, [](auto x, auto o, auto c, auto, auto) { sinxInterp(x, o, c, 4, n, 10); }},
        {"sinxInterpDec", 5, 10, [](auto x, auto o, auto c, auto, auto) { sinxInterpDec(x, o, c, 5, n, 10, 2); }},
        {"sinxInterpFL4", 4, 4, [](auto x, auto o, auto c, auto, auto) { sinxInterpFL4(x, o, c, 4, n, 4); }},
        {"sinxInterpDecFL4", 7, 4,
         [](auto x, auto o, auto c, auto, auto) { sinxInterpDecFL4(x, o, c, 7, n, 4, 4, 0); }},
        {"linearInterpFract", 5, 10, [](auto x, auto o, auto, auto, auto) { linearInterpFract(x, o, n, 2, 2.5f); }},
        {"sinxInterpFloat", 4, 10,
         [](auto, auto, auto c, auto fx, auto fo) { sinxInterpFloat(fx, fo, c, 4, n, 10); }},
        {"sinxInterpDecFloat", 7, 10,
         [](auto, auto, auto c, auto fx, auto fo) { sinxInterpDecFloat(fx, fo, c, 7, n, 10, 4); }},
        {"sinxInterpFL4Float", 3, 4,
         [](auto, auto, auto c, auto fx, auto fo) { sinxInterpFL4Float(fx, fo, c, 3, n, 4); }},
        {"linearInterpFractFloat", 7, 10,
         [](auto, auto, auto, auto fx, auto fo) { linearInterpFractFloat(fx, fo, n, 4, 1.75f); }},
    };
    for (int16_t v : {1000, -20000}) {
        Signal s([v](int) { return v; });
        const std::vector<float> fx = s.floats();
        for (const Case& k : cases) {
            const std::vector<float> c = table(k.L, k.S);
            std::vector<int16_t> out(n * k.L + 4, kUntouched);
            std::vector<float> fout(n * k.L + 4, 1e9f);
            k.run(s.x(), out.data(), c.data(), fx.data() + Signal::lead, fout.data());
            const std::vector<int16_t> got = written(out);
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_NEAR(got[i], v, 1) << k.what << " at " << i;
            for (size_t i = 0; i < fout.size() && fout[i] != 1e9f; ++i)
                ASSERT_NEAR(fout[i], v, 0.05) << k.what << " at " << i;
            EXPECT_GT(got.size() + (fout[0] != 1e9f ? 1 : 0), 0u) << k.what;
        }
    }
}

// A table scaled by 2 turns a constant 20000 into sums of 40000: every integer
// kernel writes 32767 (and -32767 for -40000), never the null 0x8000.
TEST(InterpKernels, LargeSumsClampToTheSixteenBitLimits)
{
    using Run = std::function<void(const int16_t*, int16_t*, const float*, int16_t*, int16_t*)>;
    const int n = 12;
    struct Case {
        const char* what;
        int L, S;
        Run run;
    };
    const std::vector<Case> cases = {
        {"sinxInterp", 4, 10, [](auto x, auto o, auto c, auto, auto) { sinxInterp(x, o, c, 4, n, 10); }},
        {"sinxInterpDec", 5, 10, [](auto x, auto o, auto c, auto, auto) { sinxInterpDec(x, o, c, 5, n, 10, 2); }},
        {"sinxInterpFL4", 4, 4, [](auto x, auto o, auto c, auto, auto) { sinxInterpFL4(x, o, c, 4, n, 4); }},
        {"sinxInterpDecFL4", 5, 4,
         [](auto x, auto o, auto c, auto, auto) { sinxInterpDecFL4(x, o, c, 5, n, 4, 2, 0); }},
        {"sinxInterpThenAvg", 4, 10,
         [](auto x, auto o, auto c, auto acc, auto) { sinxInterpThenAvg(x, o, c, 4, n, 10, acc, 1, 0.0); }},
        {"sinxInterpDecThenAvg", 5, 10,
         [](auto x, auto o, auto c, auto acc, auto) { sinxInterpDecThenAvg(x, o, c, 5, n, 10, 2, acc, 1, 0.0); }},
    };
    for (int sign : {1, -1}) {
        Signal s([sign](int) { return sign * 20000; });
        for (const Case& k : cases) {
            std::vector<float> c = table(k.L, k.S);
            for (size_t i = 1; i < c.size(); ++i)
                c[i] *= 2.0f;
            std::vector<int16_t> out(n * k.L + 4, kUntouched), acc(n * k.L + 4, 0);
            int16_t toggle = 1;
            k.run(s.x(), out.data(), c.data(), acc.data(), &toggle);
            const std::vector<int16_t> got = written(out);
            ASSERT_GE(got.size(), size_t(n * 2)) << k.what;
            int clamped = 0;
            for (int16_t y : got) {
                ASSERT_TRUE(y == sign * 20000 || y == sign * 32767) << k.what << " wrote " << y;
                clamped += y == sign * 32767;
            }
            EXPECT_GT(clamped, n) << k.what;
        }
    }
    // The envelope merge sees the clamped value as well.
    Signal s([](int) { return -20000; });
    std::vector<float> c = table(4, 10);
    for (size_t i = 1; i < c.size(); ++i)
        c[i] *= 2.0f;
    std::vector<int16_t> acc(48, 0);
    int16_t toggle = 0;   // minimum first
    sinxInterpThenEnv(s.x(), acc.data(), c.data(), 4, 12, 10, acc.data(), &toggle);
    EXPECT_EQ(acc[2], -32767);
    EXPECT_EQ(acc[1], 0) << "a maximum position keeps the larger old value";
}

TEST(InterpKernels, AverageOfOnePointRoundsHalfAwayFromZero)
{
    struct Case {
        double value, old, N, dither, result;
    };
    const Case cases[] = {{10, 0, 4, 0, 3.0}, {-10, 0, 4, 0, -3.0}, {7, 5, 2, 0, 6.5}, {5, 5, 3, 1.5, 6.0}};
    for (const Case& k : cases)
        EXPECT_DOUBLE_EQ(averageThisPoint(k.value, k.old, k.N, k.dither), k.result) << k.value << " " << k.old;

    // Stored truncated: the merged first sample of 10 and -10 over an empty record.
    for (int16_t v : {10, -10}) {
        Signal s([v](int) { return v; });
        std::vector<int16_t> out(16, kUntouched), acc(16, 0);
        linearInterpFractThenAvg(s.x(), out.data(), 2, 1, 4, acc.data(), 2.0f, 0.0);
        EXPECT_EQ(out[0], v / 10 * 3);
        sinxInterpThenAvg(s.x(), out.data(), table(4, 10).data(), 4, 2, 10, acc.data(), 4, 0.0);
        EXPECT_EQ(out[0], v / 10 * 3);
    }
}

TEST(InterpKernels, EnvelopeMergeAlternatesMaximumAndMinimum)
{
    struct Case {
        std::vector<int16_t> values, result;
    };
    const Case cases[] = {{{7, 3}, {7, 3}}, {{4, 6}, {5, 5}}, {{4, 3}, {5, 3}}};
    for (const Case& k : cases) {
        std::vector<int16_t> acc = {5, 5};
        int16_t toggle = 1;
        int16_t* old = acc.data();
        int16_t* out = acc.data();
        int16_t* t = &toggle;
        for (int16_t v : k.values)
            findMinMax(v, &old, &out, &t);
        EXPECT_EQ(acc, k.result);
        EXPECT_EQ(toggle, 1);
        EXPECT_EQ(out, acc.data() + 2);
    }
}

// Linear walks over a ramp of 100 per sample: point k lies at k/f samples.
TEST(InterpKernels, FractionalLinearWalkPlacesPointsAtMultiplesOfOneOverF)
{
    Signal four([](int i) { return 10 * i; });
    std::vector<int16_t> out(16, kUntouched);
    linearInterpFract(four.x(), out.data(), 3, 1, 2.0f);
    EXPECT_EQ(written(out), (std::vector<int16_t>{0, 5, 10, 15, 20, 25}));

    // I intervals walked give the I * f points before position I, and maybe the
    // one on it: the float steps may land just short of the interval's end.
    struct Case {
        float f;
        int D, n;
        size_t count;   // I * f
    };
    const Case cases[] = {{2.0f, 1, 3, 6}, {2.5f, 2, 4, 10}, {1.75f, 4, 8, 14}, {4.0f, 1, 5, 20}, {1.5625f, 16, 16, 25},
                          {2.5f, 2, 5, 15}};
    Signal ramp([](int i) { return 100 * i; });
    const std::vector<float> framp = ramp.floats();
    for (const Case& k : cases) {
        std::vector<int16_t> o(200, kUntouched);
        std::vector<float> fo(200, 1e9f);
        linearInterpFract(ramp.x(), o.data(), k.n, static_cast<int16_t>(k.D), k.f);
        linearInterpFractFloat(framp.data() + Signal::lead, fo.data(), k.n, static_cast<int16_t>(k.D), k.f);
        const std::vector<int16_t> got = written(o);
        EXPECT_TRUE(got.size() == k.count || got.size() == k.count + 1) << k.f << ": " << got.size();
        for (size_t q = 0; q < got.size(); ++q) {
            EXPECT_NEAR(got[q], 100.0 * q / k.f, 1.0) << k.f << " point " << q;
            EXPECT_NEAR(fo[q], 100.0 * q / k.f, 0.01) << k.f << " point " << q;
        }
        EXPECT_EQ(fo[got.size()], 1e9f);
    }
}

TEST(InterpKernels, LinearMergesWalkWholeGroups)
{
    Signal ramp([](int i) { return 100 * i; });
    // f 2.5, D 2, n 3: two whole groups, four intervals of 2.5 points.
    std::vector<int16_t> out(32, kUntouched), acc(32, 0);
    linearInterpFractThenAvg(ramp.x(), out.data(), 3, 2, 1, acc.data(), 2.5f, 0.0);
    const std::vector<int16_t> got = written(out);
    ASSERT_EQ(got.size(), 10u);
    for (size_t q = 0; q < got.size(); ++q)
        EXPECT_EQ(got[q], std::lround(100.0 * q / 2.5)) << "weight 1 rounds to the nearest count";

    std::vector<int16_t> env(32, 200);
    int16_t toggle = 1;
    linearInterpFractThenEnv(ramp.x(), env.data(), 3, 2, env.data(), &toggle, 2.5f);
    for (size_t q = 0; q < 10; ++q) {
        const double v = 100.0 * q / 2.5;
        EXPECT_NEAR(env[q], q % 2 == 0 ? std::max(v, 200.0) : std::min(v, 200.0), 1.0) << q;
    }
    EXPECT_EQ(env[10], 200);
    EXPECT_EQ(toggle, 1) << "ten points flip the toggle back";
}

// The skewed walk lies k/N of a sample later than the unskewed one: at every
// real-sample position it agrees with the plain linear deskew
// x[i] + (x[i+1] - x[i]) / N * k.
TEST(InterpKernels, SkewedLinearWalkShiftsByKOverNOfASample)
{
    Signal s(sine);
    const int16_t N = 100;
    for (int16_t k : {0, 30, 75}) {
        std::vector<int16_t> plain(64, kUntouched), avg(64, kUntouched), acc(64, 0), env(64, 0);
        linearInterpFractWithSkew(s.x(), plain.data(), 8, 2, 2.5f, N, k);
        linearInterpFractWithSkew_Avg(s.x(), avg.data(), 8, 2, 2.5f, N, k, acc.data(), 1, 0.0);
        int16_t toggle = 1;
        linearInterpFractWithSkew_Env(s.x(), env.data(), 8, 2, 2.5f, N, k, env.data(), &toggle);
        const std::vector<int16_t> got = written(plain);
        ASSERT_GE(got.size(), 18u);
        for (size_t q = 0; q < 18; ++q) {
            const double pos = q / 2.5 + double(k) / N;
            const int i = static_cast<int>(pos);
            const double want = s.x()[i] + (s.x()[i + 1] - s.x()[i]) * (pos - i);
            EXPECT_NEAR(got[q], want, 1.0) << "k " << k << " point " << q;
            EXPECT_NEAR(avg[q], want, 1.0) << "k " << k << " point " << q;
            if (q % 5 == 0) {   // real-sample positions: the plain deskew's value
                const int r = static_cast<int>(q * 2 / 5);
                EXPECT_NEAR(got[q], s.x()[r] + (s.x()[r + 1] - s.x()[r]) / double(N) * k, 1.0);
            }
        }
        if (k == 0) {
            std::vector<int16_t> unskewed(64, kUntouched);
            linearInterpFract(s.x(), unskewed.data(), 8, 2, 2.5f);
            EXPECT_EQ(got, written(unskewed));
        }
        EXPECT_NE(env[0], 0) << "the first (maximum) point extends the envelope";
    }
}

TEST(InterpKernels, RealPointsOnlyAndReplicatedPairs)
{
    Signal s([](int i) { return 100 + i; });
    std::vector<int16_t> out(64, kUntouched);
    interpShowRealsOnly(s.x(), out.data(), 3, 1, 4.0f);
    const int16_t N0 = INTERP_NULL_SAMPLE;
    EXPECT_EQ(written(out), (std::vector<int16_t>{100, N0, N0, N0, 101, N0, N0, N0, 102, N0, N0, N0, 103}));

    std::fill(out.begin(), out.end(), kUntouched);
    interpShowRealsOnly(s.x(), out.data(), 2, 2, 2.5f);
    EXPECT_EQ(written(out), (std::vector<int16_t>{100, N0, N0, N0, N0, 102}));

    const std::vector<float> fx = s.floats();
    std::vector<float> fout(16, 0.0f);
    interpShowRealsOnlyFloat(fx.data() + Signal::lead, fout.data(), 1, 1, 4.0f);
    EXPECT_EQ(std::vector<float>(fout.begin(), fout.begin() + 5),
              (std::vector<float>{100, 32768.0f, 32768.0f, 32768.0f, 101}));

    // Pairs (min, max): the second pair at output pair 4.
    std::fill(out.begin(), out.end(), kUntouched);
    pointReplicateShowRealsOnly(s.x(), out.data(), 4, 1, 4.0f);
    EXPECT_EQ(written(out), (std::vector<int16_t>{100, 101, N0, N0, N0, N0, N0, N0, 102, 103, N0, N0, N0, N0,
                                                  N0, N0, 104, 105}));

    // f 2.5, D 2: pairs repeated 3 and 2 times, five output pairs per two input pairs.
    std::fill(out.begin(), out.end(), kUntouched);
    pointReplicateFract(s.x(), out.data(), 8, 2, 2.5f);
    EXPECT_EQ(written(out), (std::vector<int16_t>{100, 101, 100, 101, 100, 101, 102, 103, 102, 103, 104, 105, 104,
                                                  105, 104, 105, 106, 107, 106, 107}));
    std::fill(fout.begin(), fout.end(), 0.0f);
    pointReplicateFractFloat(fx.data() + Signal::lead, fout.data(), 4, 2, 2.5f);
    EXPECT_EQ(std::vector<float>(fout.begin(), fout.begin() + 12),
              (std::vector<float>{100, 101, 100, 101, 100, 101, 102, 103, 102, 103, 0, 0}));
}

TEST(InterpKernels, IntegerFactorOperations)
{
    Signal ramp([](int i) { return 100 * i; });
    const int16_t N0 = INTERP_NULL_SAMPLE;
    std::vector<int16_t> out(64, kUntouched);
    linearInterp(ramp.x(), out.data(), 4, 2, 0);
    EXPECT_EQ(written(out), (std::vector<int16_t>{0, 25, 50, 75, 100, 125, 150, 175}));
    std::fill(out.begin(), out.end(), kUntouched);
    linearInterp(ramp.x(), out.data(), 4, 1, 1);
    EXPECT_EQ(written(out), (std::vector<int16_t>{0, N0, N0, N0}));

    // L 5, D 2: x[c], then two points per interval stepping by 2*100/5.
    std::fill(out.begin(), out.end(), kUntouched);
    linearInterpDec(ramp.x(), out.data(), 5, 4, 2, 0);
    EXPECT_EQ(written(out), (std::vector<int16_t>{0, 40, 80, 120, 160, 200, 240, 280, 320, 360}));

    const std::vector<float> fr = ramp.floats();
    std::vector<float> fout(16, -1.0f);
    linearInterpFloat(fr.data() + Signal::lead, fout.data(), 4, 1, 0);
    linearInterpDecFloat(fr.data() + Signal::lead, fout.data() + 4, 5, 2, 2, 0);
    EXPECT_EQ(std::vector<float>(fout.begin(), fout.begin() + 10),
              (std::vector<float>{0, 25, 50, 75, 0, 40, 80, 120, 160, -1}));

    Signal pairs([](int i) { return i; });
    std::fill(out.begin(), out.end(), kUntouched);
    pointReplicate(pairs.x(), out.data(), 3, 4);
    EXPECT_EQ(written(out), (std::vector<int16_t>{0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3}));
    std::fill(out.begin(), out.end(), kUntouched);
    pointReplicateDec(pairs.x(), out.data(), 5, 4, 2);
    EXPECT_EQ(written(out), (std::vector<int16_t>{0, 1, 0, 1, 2, 3, 2, 3, 2, 3}));
    std::fill(out.begin(), out.end(), kUntouched);
    pointReplicateReals(pairs.x(), out.data(), 5, 4, 2);
    EXPECT_EQ(written(out), (std::vector<int16_t>{0, 1, N0, N0, 2, 3, N0, N0, N0, N0}));
    std::fill(out.begin(), out.end(), kUntouched);
    pointReplicateReals(pairs.x(), out.data(), 3, 2, 1);
    EXPECT_EQ(written(out), (std::vector<int16_t>{0, 1, N0, N0, N0, N0}));

    const std::vector<float> fp = pairs.floats();
    std::fill(fout.begin(), fout.end(), -1.0f);
    pointReplicateDecFloat(fp.data() + Signal::lead, fout.data(), 5, 4, 2);
    pointReplicateRealsFloat(fp.data() + Signal::lead, fout.data() + 10, 2, 2, 1);
    EXPECT_EQ(std::vector<float>(fout.begin(), fout.begin() + 15),
              (std::vector<float>{0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 0, 1, 32768.0f, 32768.0f, -1}));
    pointReplicateFloat(fp.data() + Signal::lead, fout.data(), 2, 2);
    EXPECT_EQ(std::vector<float>(fout.begin(), fout.begin() + 4), (std::vector<float>{0, 1, 0, 1}));
}

TEST(InterpKernels, PrefilterSoftensOnlyLargeIsolatedSteps)
{
    struct Case {
        std::vector<int16_t> in, out;
    };
    const Case cases[] = {
        // A 20000 step: x2 lowered and x3 raised by 7 * (20000 / 2) / 32.
        {{0, 0, 0, -20000, -20000, -20000}, {0, 0, -2187, -17813, -20000, -20000}},
        // Below the threshold (2 * 6000 < 12800) nothing moves.
        {{0, 0, 0, -6000, -6000, -6000}, {0, 0, 0, -6000, -6000, -6000}},
        // A slope before the step keeps x2 as it is.
        {{-9000, 0, 0, -20000, -20000, -20000}, {-9000, 0, 0, -17813, -20000, -20000}},
    };
    for (const Case& k : cases) {
        std::vector<int16_t> x = k.in;
        prefilter(x.data(), nullptr, 1, 1);
        EXPECT_EQ(x, k.out);
        std::vector<float> fx(k.in.begin(), k.in.end());
        for (float& v : fx)
            v /= 32768.0f;   // the float twin works on full-scale 1.0
        prefilterFloat(fx.data(), nullptr, 1, 1);
        for (size_t i = 0; i < fx.size(); ++i)
            EXPECT_NEAR(fx[i] * 32768.0f, k.out[i], 3.0f) << i;
    }
    // Advancing walks the softener along; staying repeats it on one position.
    std::vector<int16_t> x = {0, 0, 0, 0, -20000, -20000, -20000};
    prefilter(x.data(), nullptr, 2, 0);
    EXPECT_EQ(x[3], 0);
    prefilter(x.data(), nullptr, 2, 1);
    EXPECT_EQ(x[3], -2187);
}

TEST(InterpKernels, Copies)
{
    std::vector<float> src = {40000.0f, -40000.0f, 12.7f, -12.7f};
    std::vector<int16_t> dst(4);
    copyFloatDataToIntBuff(src.data(), dst.data(), 4, 1.0);
    EXPECT_EQ(dst, (std::vector<int16_t>{static_cast<int16_t>(40000 - 65536), static_cast<int16_t>(65536 - 40000), 12,
                                         -12}))
        << "no clamp: the low 16 bits";
    const float quarters[] = {2.75f, -2.75f};
    copyFloatDataToIntBuff(quarters, dst.data(), 2, 10.0);
    EXPECT_EQ(dst[0], 27);
    EXPECT_EQ(dst[1], -27);
    copyFloatDataToBuff(src.data(), dst.data(), 4);
    EXPECT_EQ(dst, (std::vector<int16_t>{32767, -32767, 12, -12}));
    EXPECT_EQ(src[0], 32767.0f) << "clamped in place";
    std::vector<int16_t> copy(4);
    copyIntDataToBuff(dst.data(), copy.data(), 4);
    EXPECT_EQ(copy, dst);
    std::vector<float> fcopy(4);
    copyFloatDataToFloatBuff(src.data(), fcopy.data(), 4);
    EXPECT_EQ(fcopy, src);
}

}  // namespace
