// The coefficient designs and layouts, the ratio split, the display record's
// upkeep and the drivers' kernel choice and output placement.
#include "acquisition/interp_lib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "acquisition/interp_kernels.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// The S taps of phase p (output at n + p/L) in the order they multiply
// x[n - S/2 + 1] .. x[n + S/2], read straight from the half filter.
std::vector<float> tapsOfPhase(const std::vector<float>& c, int L, int S, int p)
{
    std::vector<float> taps;
    // Sample n + t lies |t * L - p| fine steps from the output point, and the filter is symmetric,
    // so one half indexed by the absolute distance serves both sides. For L 4, S 10, p 1 the
    // indices are 17, 13, 9, 5, 1, 3, 7, 11, 15, 19. Only p 0 reaches the last entry, L * S / 2,
    // at t = S / 2.
    for (int t = -S / 2 + 1; t <= S / 2; ++t)
        taps.push_back(c[std::abs(t * L - p)]);
    return taps;
}

float sum(const std::vector<float>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0f);
}

TEST(InterpDesign, NormalisedPhasesHaveUnityGainAndPhaseZeroSumsToTwo)
{
    const int L = 4, S = 10;
    std::vector<float> c(L * S / 2 + 1);
    computeSinxCoeffs(c.data(), L, S, 1);
    for (int p = 1; p < L; ++p)
        EXPECT_NEAR(sum(tapsOfPhase(c, L, S, p)), 1.0f, 1e-6f) << "phase " << p;
    // c[0], the near-zero values at multiples of L and the tail entry.
    EXPECT_NEAR(sum(tapsOfPhase(c, L, S, 0)), 2.0f, 1e-6f);
    EXPECT_EQ(c[0], 1.0f);
    // The tail entry is exactly 1 as well; phases 1 to 3 read no index above 19, so it does not
    // disturb their unity gain.
    EXPECT_EQ(c[L * S / 2], 1.0f);

    // Without normalisation the table is the windowed sinc itself.
    computeSinxCoeffs(c.data(), L, S, 0, 3.0 /* ignored */);
    for (int i : {1, 2, 5, 19}) {
        const double x = i * kPi / L;
        // The window's 400 is (L * S / 2) squared. At i = 2, x is pi / 2, so the value is 0.6366 *
        // exp(-0.0175), about 0.6256.
        EXPECT_FLOAT_EQ(c[i], static_cast<float>(std::sin(x) / x * std::exp(-1.75 * i * i / 400.0))) << i;
    }
}

TEST(InterpDesign, FourSegmentDesignUsesItsExponentAndNormalises)
{
    for (int L : {3, 4, 5}) {
        std::vector<float> c(2 * L + 1, -7.0f);
        computeSinxCoeffsFL4(c.data(), L, 4, 0, -1.0);
        const double x = kPi / L;
        EXPECT_FLOAT_EQ(c[1], static_cast<float>(std::sin(x) / x * std::exp(-1.0 / (4.0 * L * L))));
        computeSinxCoeffsFL4(c.data(), L, 4, 1, -1.0);
        // The four taps of phase j lie at distances L + j, j, L - j and 2 * L - j; for L 4 and
        // phase 1 these are entries 5, 1, 3 and 7.
        for (int j = 1; j < L; ++j)
            EXPECT_NEAR(c[L + j] + c[j] + c[L - j] + c[2 * L - j], 1.0f, 1e-6f) << "L " << L << " phase " << j;
        EXPECT_EQ(c[2 * L], -7.0f) << "no tail entry";
    }
}

// Every block of a layout is the taps of one fine phase; the table says which.
struct LayoutCase {
    // A layout has L blocks of S taps, taken from a fine design with Lmax phases per sample
    // interval. D is the decimation and skew the shift of the first block, which counts D times in
    // the fractional layout.
    int L, S, Lmax, skew, D;
    std::vector<int> phases;   // fine phase of each block
};

TEST(InterpDesign, LayoutBlocksAreTheTapsOfTheirPhases)
{
    // Block b has the fine phase (skew + b * Lmax / L) * D modulo Lmax. With L 5, Lmax 100, skew 7
    // and D 2 the step is 40: 14, 54, 94, then 134 becomes 34 and 174 becomes 74.
    const std::vector<LayoutCase> cases = {
        {4, 10, 4, 0, 1, {0, 1, 2, 3}},
        {4, 10, 100, 3, 1, {3, 28, 53, 78}},
        {5, 10, 100, 0, 2, {0, 40, 80, 20, 60}},   // wraps into the next interval
        {5, 8, 100, 7, 2, {14, 54, 94, 34, 74}},
        {7, 10, 70, 0, 4, {0, 40, 10, 50, 20, 60, 30}},
    };
    for (const LayoutCase& k : cases) {
        std::vector<float> fine(k.Lmax * k.S / 2 + 1);
        computeSinxCoeffs(fine.data(), k.Lmax, k.S, 1);
        std::vector<float> dst(k.L * k.S);
        if (k.D > 1)
            scrambleCoeffsFractInterp(dst.data(), fine.data(), k.L, k.S, k.skew, k.Lmax, 0, k.D);
        else
            scrambleCoeffs(dst.data(), fine.data(), k.L, k.S, k.skew, k.Lmax, 1);
        for (int b = 0; b < k.L; ++b) {
            std::vector<float> want = tapsOfPhase(fine, k.Lmax, k.S, k.phases[b]);
            if (k.D > 1 && k.phases[b] == 0)
                want.back() = 0.0f;   // the fractional layout drops the tail entry
            std::vector<float> got(dst.begin() + b * k.S, dst.begin() + (b + 1) * k.S);
            EXPECT_EQ(got, want) << "L " << k.L << " Lmax " << k.Lmax << " block " << b;
        }
    }
}

TEST(InterpDesign, AllModesDesignsAndLaysOutInOneCall)
{
    const int L = 5, S = 10, Lmax = 100, D = 2, skew = 1;
    std::vector<float> fine(Lmax * S / 2 + 1), laid(L * S);
    computeSinxCoeffs(fine.data(), Lmax, S, 1);
    scrambleCoeffsFractInterp(laid.data(), fine.data(), L, S, skew, Lmax, 0, D);

    std::vector<float> dest(L * S + Lmax * S / 2 + 1);
    computeSinxCoeffs_allModes(dest.data(), L, S, 1, 1, Lmax, skew, 1, D, -1.75);
    EXPECT_EQ(std::vector<float>(dest.begin(), dest.begin() + L * S), laid);
    EXPECT_EQ(std::vector<float>(dest.begin() + L * S, dest.end()), fine);

    // Only one block for an integer layout without all phases.
    std::fill(dest.begin(), dest.end(), -5.0f);
    computeSinxCoeffs_allModes(dest.data(), L, S, 1, 1, Lmax, 4, 0, 1, -1.75);
    EXPECT_EQ(std::vector<float>(dest.begin(), dest.begin() + S), tapsOfPhase(fine, Lmax, S, 4));
    EXPECT_EQ(dest[S], -5.0f);

    std::vector<float> plain(L * S / 2 + 1);
    computeSinxCoeffs(plain.data(), L, S, 0);
    computeSinxCoeffs_allModes(dest.data(), L, S, 0, 0, Lmax, 0, 0, 1, -1.75);
    EXPECT_EQ(std::vector<float>(dest.begin(), dest.begin() + plain.size()), plain);
}

// The ratio is split into L / D with the smallest whole D that makes D * ratio whole, such as 16 *
// 1.5625 = 25.
TEST(InterpRatio, DecompositionWithTheDisplayLimit)
{
    struct Case {
        float ratio;
        int32_t D, L;
    };
    // Where no fraction is found, D is 1 and L goes up to the next whole number: 2.49951 gives 3
    // and pi gives 4. Adding 0.0005 to 2.4995 gives 2.5, but 2.49951 lands just past it.
    const Case cases[] = {
        {2.5f, 2, 5},    {3.0f, 1, 3},     {1.5625f, 16, 25}, {1.75f, 4, 7}, {1.25f, 4, 5},
        {2.4995f, 2, 5},  // exact only after the 0.0005 step
        {2.49951f, 1, 3}, {static_cast<float>(kPi), 1, 4},   // no fraction in either search
    };
    for (const Case& k : cases) {
        int32_t L = -1;
        EXPECT_EQ(findIntDivisorFromFloat(&L, 250, k.ratio), k.D) << k.ratio;
        EXPECT_EQ(L, k.L) << k.ratio;
    }
    int32_t product = 0;
    EXPECT_EQ(testNumFloatForIntDivisor(&product, 4, 1.75f), 4);
    EXPECT_EQ(product, 7);
    // Up to 3 the multiples are 1.75, 3.5 and 5.25, none of them whole, so the result is -1.
    EXPECT_EQ(testNumFloatForIntDivisor(&product, 3, 1.75f), -1);
}

TEST(InterpRatio, AlternativeDecimation)
{
    struct Case {
        double ratio;
        int32_t D, L;
        int16_t is3Fourth;
    };
    // 1.56 is not exactly 25 / 16 = 1.5625, so this split works with a tolerance. The third result
    // is 1 for 7 / 4 alone among these ratios.
    const Case cases[] = {{1.56, 16, 25, 0}, {3.0, 1, 3, 0}, {2.5, 2, 5, 0}, {1.25, 4, 5, 0}, {1.75, 4, 7, 1}};
    for (const Case& k : cases) {
        int32_t L = 0;
        int16_t three = -1;
        EXPECT_EQ(getDecimation(&L, &three, k.ratio), k.D) << k.ratio;
        EXPECT_EQ(L, k.L) << k.ratio;
        EXPECT_EQ(three, k.is3Fourth) << k.ratio;
    }
}

TEST(InterpDriver, OutputStartIndex)
{
    struct Case {
        float ttoff, pNorm, ratio;
        int16_t index;
        int moved;   // samples the input start moves back
    };
    // The index is 100 + k, with k the part before the point of (ttoff - pNorm) * ratio; when
    // ttoff is not below pNorm, 1 is taken from the difference and the input starts one sample
    // earlier. Case two: (0.7 - 0.3 - 1) * 4 = -2.4, so k is -2 and the index 98. Case four gives
    // 100 - 200, held at 0.
    const Case cases[] = {
        {0.3f, 0.7f, 4.0f, 99, 0},   // k = -1
        {0.7f, 0.3f, 4.0f, 98, 1},   // k = -2, one sample earlier
        {0.5f, 0.5f, 4.0f, 96, 1},
        {0.0f, 0.5f, 400.0f, 0, 0},  // clamped below
        {0.9f, 0.0f, 4.0f, 100, 1},  // k = 0: the wanted point is the first output
    };
    int16_t buf[8];
    float fbuf[8];
    for (const Case& k : cases) {
        int16_t* start = buf + 4;
        float* fstart = fbuf + 4;
        EXPECT_EQ(getOutputStartIndex(&start, 100, k.ttoff, k.pNorm, k.ratio), k.index) << k.ttoff << " " << k.pNorm;
        EXPECT_EQ(buf + 4 - start, k.moved);
        EXPECT_EQ(getOutputStartIndexFloat(&fstart, 100, k.ttoff, k.pNorm, k.ratio), k.index);
        EXPECT_EQ(fbuf + 4 - fstart, k.moved);
    }
}

// A display-path record over a sine with the look-back the drivers expect.
struct DriverFixture {
    // 100 input samples at L 401 need 40100 outputs, and the start index adds at most prebuf to
    // that.
    static constexpr int kIn = 300, kOut = 45000;   // L 401 writes 401 points per sample
    std::vector<int16_t> in = std::vector<int16_t>(kIn);
    // out and direct share one filler, so comparing the whole vectors also catches writes before
    // or after the expected range.
    std::vector<int16_t> out = std::vector<int16_t>(kOut, 0x1234);
    std::vector<int16_t> direct = std::vector<int16_t>(kOut, 0x1234);
    std::vector<int16_t> acc = std::vector<int16_t>(kOut, 100);
    std::vector<float> table = std::vector<float>(SINX_FILTER_LEN);
    InterpParams p{};

    DriverFixture(int L, int D, int S, int16_t isSinx)
    {
        for (int i = 0; i < kIn; ++i)
            in[i] = static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * kPi * i / 23.0)));
        initInterp(&p);
        // initInterp points the record at the static buffers, so these assignments have to follow
        // it.
        p.inputPtr = in.data();
        p.outputPtr = out.data();
        p.validOutputPtr = out.data() + p.prebuf;
        p.extraPoints = 2;
        p.horZoomFactor = static_cast<int16_t>(L);
        p.decRatio = static_cast<int16_t>(D);
        p.interpFactorFloat = static_cast<float>(L) / D;
        p.filterSegments = static_cast<int16_t>(S);
        p.precharge = static_cast<int16_t>(S / 2 - 1);
        p.isSinx = isSinx;
        p.inputLength = 100;
        p.filterPtr = table.data();
        p.prevDataPtr = acc.data();
        p.rtTrigCnt = 3;
        p.dither = 0.0;
        // With ttoff below pNorm the input start does not move. At a ratio of 4, (0.3 - 0.7) * 4 =
        // -1.6 gives k = -1, so the output starts one point before prebuf.
        p.ttoff = 0.3f;
        p.pNorm = 0.7f;
        // Above 400 the table stays zero, so a driver that still took the sin(x)/x kernel would
        // produce zeros and fail the comparison.
        if (L <= 400) {
            if (S > 4)
                computeSinxCoeffs(table.data(), static_cast<int16_t>(L), static_cast<int16_t>(S), 1);
            else
                computeSinxCoeffsFL4(table.data(), static_cast<int16_t>(L), 4, 1, -1.75);
        }
    }
    // Where the driver starts reading and writing, and the offset it returns.
    int16_t index()
    {
        // getOutputStartIndex also moves the pointer it is given, so a throwaway copy is passed
        // and just the index is used.
        int16_t* s = in.data();
        return getOutputStartIndex(&s, p.prebuf, p.ttoff, p.pNorm, p.interpFactorFloat);
    }
    const int16_t* start()
    {
        // The base skips precharge and extraPoints, 6 samples for ten taps, so the first tap still
        // falls inside the input after a step back by one.
        int16_t* s = in.data() + p.precharge + p.extraPoints;
        getOutputStartIndex(&s, p.prebuf, p.ttoff, p.pNorm, p.interpFactorFloat);
        return s;
    }
    int16_t* directOut() { return direct.data() + index(); }
    int16_t realPointOffset()
    {
        // With prebuf 100, L 4 and index 99 this is 4 - 1 = 3. When the output starts at prebuf
        // itself the offset equals L, a whole interval, and is reported as 0.
        const int offset = p.horZoomFactor - (p.prebuf - index());
        return static_cast<int16_t>(offset == p.horZoomFactor ? 0 : offset);
    }
};

using Direct = std::function<void(DriverFixture&)>;

TEST(InterpDriver, ChoosesTheKernelTheRecordAsksFor)
{
    auto sinxDec = [](DriverFixture& f) {
        sinxInterpDec(f.start(), f.directOut(), f.p.filterPtr, f.p.horZoomFactor, 100, f.p.filterSegments,
                      f.p.decRatio);
    };
    auto sinx = [](DriverFixture& f) {
        sinxInterp(f.start(), f.directOut(), f.p.filterPtr, f.p.horZoomFactor, 100, f.p.filterSegments);
    };
    auto linear = [](DriverFixture& f) {
        linearInterpFract(f.start(), f.directOut(), 100, f.p.decRatio, f.p.interpFactorFloat);
    };
    struct Case {
        int L, D, S;
        int16_t isSinx, replicate, reals;
        int32_t mode;
        Direct direct;
        const char* what;
    };
    const std::vector<Case> cases = {
        {5, 2, 10, 1, 0, 0, INTERP_DIGsample, sinxDec, "D 2 decimating sin(x)/x"},
        {9, 4, 10, 1, 0, 0, INTERP_DIGsample, sinxDec, "D 4"},
        {13, 6, 10, 1, 0, 0, INTERP_DIGsample, sinxDec, "D 6"},
        {17, 8, 10, 1, 0, 0, INTERP_DIGsample, sinxDec, "D 8"},
        {10, 3, 10, 1, 0, 0, INTERP_DIGsample, linear, "D 3 forced linear"},
        {11, 5, 10, 1, 0, 0, INTERP_DIGsample, linear, "D 5"},
        {15, 7, 10, 1, 0, 0, INTERP_DIGsample, linear, "D 7"},
        {21, 10, 10, 1, 0, 0, INTERP_DIGsample, linear, "D 10"},
        {4, 1, 10, 1, 0, 0, INTERP_DIGsample, sinx, "integer sin(x)/x"},
        {401, 1, 10, 1, 0, 0, INTERP_DIGsample, linear, "L 401 is linear"},
        {4, 1, 10, 0, 0, 0, INTERP_DIGsample, linear, "linear asked for"},
        {4, 1, 4, 1, 0, 0, INTERP_DIGsample,
         [](DriverFixture& f) { sinxInterpFL4(f.start(), f.directOut(), f.p.filterPtr, 4, 100, 4); }, "four taps"},
        {5, 2, 4, 1, 0, 0, INTERP_DIGsample,
         [](DriverFixture& f) { sinxInterpDecFL4(f.start(), f.directOut(), f.p.filterPtr, 5, 100, 4, 2, 0); },
         "four taps decimating"},
        {5, 2, 10, 1, 0, 0, INTERP_DIGaverage,
         [](DriverFixture& f) {
             sinxInterpDecThenAvg(f.start(), f.directOut(), f.p.filterPtr, 5, 100, 10, 2, f.acc.data(), 3, 0.0);
         },
         "averaging"},
        {4, 1, 10, 0, 0, 0, INTERP_DIGaverage,
         [](DriverFixture& f) { linearInterpFractThenAvg(f.start(), f.directOut(), 100, 1, 3, f.acc.data(), 4.0f, 0.0); },
         "averaging linear"},
        {4, 1, 10, 1, 0, 1, INTERP_DIGsample,
         [](DriverFixture& f) { interpShowRealsOnly(f.start(), f.directOut(), 100, 1, 4.0f); }, "real points"},
        {4, 1, 10, 1, 1, 0, INTERP_DIGsample,
         [](DriverFixture& f) { pointReplicateFract(f.start(), f.directOut(), 100, 1, 4.0f); }, "replicate"},
        {4, 1, 10, 1, 1, 1, INTERP_DIGsample,
         [](DriverFixture& f) { pointReplicateShowRealsOnly(f.start(), f.directOut(), 100, 1, 4.0f); },
         "replicated real points"},
    };
    for (const Case& k : cases) {
        DriverFixture f(k.L, k.D, k.S, k.isSinx);
        f.p.isReplicate = k.replicate;
        f.p.isShowRealsOnly = k.reals;
        f.p.acqMode = k.mode;
        EXPECT_EQ(interpolator(&f.p), f.realPointOffset()) << k.what;
        // The direct kernel runs second on the same input. In the averaging rows both read acc, so
        // the driver must leave it unchanged while writing to out.
        k.direct(f);
        EXPECT_EQ(f.out, f.direct) << k.what;
    }
}

TEST(InterpDriver, EnvelopeDriverMergesIntoTheAccumulatedRecord)
{
    DriverFixture f(5, 2, 10, 1);
    f.p.acqMode = INTERP_DIGenvelope;
    f.p.envToggle = 1;
    f.p.outputPtr = f.acc.data();
    // With prebuf 0, k = (0 - 1) * 2.5 gives -2, which is held at 0, so the driver and the direct
    // call both start at element 0 with the input not moved.
    f.p.prebuf = 0;   // the acquisition instance places its output itself
    f.p.pNorm = 1.0f;
    f.p.ttoff = 0.0f;
    // Copied before the driver runs: the output and the accumulated record are the same buffer
    // here, so the merge overwrites its own input.
    std::vector<int16_t> want = f.acc;
    int16_t toggle = 1;
    sinxInterpDecThenEnv(f.start(), want.data(), f.table.data(), 5, 100, 10, 2, want.data(), &toggle);
    interpolator(&f.p);
    EXPECT_EQ(f.acc, want);
    EXPECT_EQ(f.p.envToggle, toggle);
    EXPECT_NE(f.acc, std::vector<int16_t>(f.acc.size(), 100)) << "the envelope grew";
}

TEST(InterpDriver, FloatDriverMatchesTheIntegerOneOnIntegerValues)
{
    for (int16_t isSinx : {0, 1}) {
        DriverFixture f(5, 2, 10, isSinx);
        std::vector<float> fin(f.in.begin(), f.in.end()), fout(DriverFixture::kOut, 0.0f);
        // The integer run has to come first, as the next lines switch the same record to the float
        // buffers.
        interpolator(&f.p);
        f.p.inputPtr = reinterpret_cast<int16_t*>(fin.data());
        f.p.outputPtr = reinterpret_cast<int16_t*>(fout.data());
        EXPECT_EQ(interpolatorFloat(&f.p), f.realPointOffset());
        // 100 samples at 2.5 give 250 outputs. A tolerance of one count covers the conversion of
        // the integer driver's results to 16 bits.
        for (int i = f.index(); i < f.index() + 250; ++i)
            EXPECT_NEAR(fout[i], f.out[i], 1.0f) << "isSinx " << isSinx << " at " << i;
    }
}

TEST(InterpDriver, NothingIsWrittenWithoutInterpolation)
{
    for (int variant = 0; variant < 3; ++variant) {
        DriverFixture f(4, 1, 10, 1);
        if (variant == 0)
            f.p.isInterp = 0;
        else
            f.p.horZoomFactor = variant == 1 ? 1 : 0;
        const std::vector<int16_t> before = f.out;
        EXPECT_EQ(interpolator(&f.p), 0);
        EXPECT_EQ(interpolatorFloat(&f.p), 0);
        EXPECT_EQ(f.out, before);
    }
    DriverFixture f(4, 1, 10, 1);
    // k = (0.9 - 0 - 1) * 4 = -0.4 is cut to 0. A result of 0 therefore does not tell whether
    // anything was interpolated.
    f.p.ttoff = 0.9f;
    f.p.pNorm = 0.0f;   // index prebuf
    EXPECT_EQ(interpolator(&f.p), 0) << "realPointOffset is 0 when the output starts at prebuf";
}

struct WfmDeleter {
    void operator()(WfmFacade* f) const { wfmHdrDelete(f); }
};

TEST(InterpUpkeep, InitKeepsTheCreationFieldsAndUsesTheStaticBuffers)
{
    InterpParams p = interpArgs;
    EXPECT_EQ(p.extraPoints, 2);
    EXPECT_EQ(p.outputLength, 500);
    p.extraPoints = 7;
    p.outputLength = 123;
    p.sinxCoeffsForInterp = 9;
    EXPECT_EQ(initInterp(&p), &p);
    EXPECT_EQ(p.extraPoints, 7);
    EXPECT_EQ(p.outputLength, 123);
    EXPECT_EQ(p.sinxCoeffsForInterp, 9);
    EXPECT_EQ(p.inputPtr, interpInBuf);
    EXPECT_EQ(p.validOutputPtr, interpOutBuf + 100);
    EXPECT_EQ(p.filterPtr, sinxFilter);
    EXPECT_EQ(p.acqMode, INTERP_DIGsample);

    EXPECT_EQ(updateIsInterp(&p, 0.98)->isInterp, 1);
    EXPECT_EQ(updateIsInterp(&p, 0.99)->isInterp, 0);
}

TEST(InterpUpkeep, TableIsRedesignedOnlyWhenLChanges)
{
    std::vector<float> table(SINX_FILTER_LEN, -9.0f);
    InterpParams p{};
    initInterp(&p);
    p.filterPtr = table.data();
    // sinxCoeffsForInterp holds the L the table was designed for. Setting 5 claims a finished
    // design, so 2.5 = 5 / 2 must leave the fillers alone.
    p.sinxCoeffsForInterp = 5;
    updateInterpParams(nullptr, &p, 2.5f, 40, 500, 1, 0, 0.25f, 0.5f);
    EXPECT_EQ(table[1], -9.0f) << "L 5 was designed already";
    EXPECT_EQ(p.horZoomFactor, 5);
    EXPECT_EQ(p.decRatio, 2);
    // 500 outputs at 2.5 come from 200 inputs, and the record asks for two more.
    EXPECT_EQ(p.inputLength, 202);
    EXPECT_EQ(p.horizOffset, 40);
    EXPECT_FLOAT_EQ(p.ttoff, 0.5f);

    // 1.75 = 7 / 4 changes L from 5 to 7 and so forces the design: 36 values for ten taps.
    updateInterpParams(nullptr, &p, 1.75f, 0, 500, 1, 0, 0.0f, 0.0f);
    std::vector<float> want(7 * 10 / 2 + 1);
    computeSinxCoeffs(want.data(), 7, 10, 1);
    EXPECT_EQ(std::vector<float>(table.begin(), table.begin() + want.size()), want);
    EXPECT_EQ(p.sinxCoeffsForInterp, 7);
    EXPECT_EQ(p.decRatio, 4);

    // Above L 400 the drivers interpolate linearly: no design, no write past the table.
    updateInterpParams(nullptr, &p, 1999.0f, 0, 500, 1, 0, 0.0f, 0.0f);
    EXPECT_EQ(p.horZoomFactor, 1999);
    // Still 7: the mark goes on describing what the table really holds, although the record's
    // factor is now 1999.
    EXPECT_EQ(p.sinxCoeffsForInterp, 7);
}

TEST(InterpUpkeep, MinMaxRecordsReplicate)
{
    std::unique_ptr<WfmFacade, WfmDeleter> set(wfmCreateWaveformSet(WFMSET_SINGLE, WFMDATA_VECTOR, 1, 0));
    InterpParams p{};
    initInterp(&p);
    updateInterpParams(set.get(), &p, 4.0f, 0, 500, 1, 0, 0.0f, 0.7f);
    EXPECT_EQ(p.isReplicate, 0);
    EXPECT_EQ(p.isSinx, 1);
    wfmSetExplicitDimensionStorageType(set.get(), EXPLICIT_MIN_MAX, 0, 0);
    updateInterpParams(set.get(), &p, 4.0f, 0, 500, 0, 0, 0.0f, 0.7f);
    EXPECT_EQ(p.isReplicate, 1);
    EXPECT_EQ(p.isSinx, 1) << "keeps its value when replicating";
    EXPECT_EQ(p.ttoff, 0.0f);

    testInterp = 1;
    replicate = 0;
    updateInterpParams(set.get(), &p, 4.0f, 0, 500, 0, 0, 0.0f, 0.7f);
    testInterp = 0;
    EXPECT_EQ(p.isReplicate, 0) << "the diagnostic overrides the storage type";
    EXPECT_FLOAT_EQ(p.ttoff, 0.7f);
}

// The display path end to end: a sine sampled 40 times per period, stretched by
// 2.5 with sin(x)/x, follows the analytic sine at every output point (the
// design's Gaussian window droops 0.3 % at that frequency).
TEST(InterpUpkeep, DisplayPathFollowsTheSine)
{
    InterpParams p = interpArgs;
    initInterp(&p);
    updateIsInterp(&p, 0.4);
    updateInterpParams(nullptr, &p, 2.5f, 0, 500, 1, 0, 0.0f, 0.5f);
    const int lead = p.precharge + p.extraPoints;
    auto sine = [](double t) { return 12000.0 * std::sin(2 * kPi * t / 40.0); };
    // Sample time 0 sits at index lead. The samples after inputLength feed the taps that reach
    // ahead of the last input.
    for (int i = 0; i < lead + p.inputLength + p.precharge + 4; ++i)
        interpInBuf[i] = static_cast<int16_t>(std::lround(sine(i - lead)));
    interpolator(&p);
    // ttoff >= pNorm: the first output is the sample before the first real one,
    // written at index prebuf + k.
    const int index = 100 + static_cast<int>((0.5f - 0.0f - 1.0f) * 2.5f);
    // The index is 100 + (-1.25 cut to -1) = 99. Output q then stands for time -1 + q / 2.5: q 0
    // is one sample before time 0 and q 5 is time 1.
    for (int q = 0; q < 480; ++q) {
        const double t = -1.0 + q / 2.5;
        // A droop of 0.3 % at an amplitude of 12000 is 36 counts, so 50 leaves a margin for
        // rounding.
        ASSERT_NEAR(interpOutBuf[index + q], sine(t), 50.0) << "output " << q;
    }
}

}  // namespace
