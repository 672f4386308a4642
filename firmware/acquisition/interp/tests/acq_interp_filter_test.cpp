// Sub-sample deskew: the grid the update derives from the sample interval and the
// ratio, the split of a skew into whole samples and a fraction with its index and
// polyphase table, the kept-point bookkeeping of fractional ratios, and the deskew
// kernels through their dispatch checked against the sine they interpolate (the
// oracle is the analytic sine at the skewed output positions). Also the centred FIR.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "acquisition/acq_interp.h"
#include "acquisition/acq_interp_filter.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/deskew_kernels.h"
#include "acquisition/interp_lib.h"
#include "acquisition/move_acq.h"

namespace {

constexpr int32_t DSYsincFilter = 0x000D0004;
constexpr int32_t DSYlinearFilter = 0x000CC004;
constexpr uint32_t ACQrt = 0x006C0004, ACQet = 0x006B0004;
constexpr double kPi = 3.14159265358979323846;

class AcqDeskew : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (acqSinxFilter[0] == nullptr)
            initForAcqDeskewInterp();
        savedT_ = tSetup;
        savedA_ = acqSetup;
        initAcqInterp(&acqInterpArgs);
        initAcqDeskewParams(acqDeskewParams);
        subSampleDeskewAtSlowRate_Debug = 0;
        for (uint32_t& c : rtTrigCnt)
            c = 0;
    }
    void TearDown() override
    {
        tSetup = savedT_;
        acqSetup = savedA_;
    }
    // The deskew grid for a sample interval (ilv digitizers of siVal) and ratio.
    static InterpFilterParams* grid(double timePerSample, float ratio, int32_t type = DSYsincFilter)
    {
        tSetup.siVal = static_cast<float>(2 * timePerSample);
        tSetup.fInterpRatio = ratio;
        InterpFilterParams* P = acqDeskewParams;
        initAcqDeskewParams(P);
        P->subSampleDeskewOnOff = 1;
        updateAcqDeskewParams(P, type, 0, 0, 2, 0, 0, 0.0f, timePerSample / ratio);
        return P;
    }
    // Skew of frac samples on channel ch.
    static void skew(int ch, double frac, double timePerSample, float ratio)
    {
        setupForSubSampleDeskew(ch, frac * timePerSample, 0.0, timePerSample, timePerSample / ratio, 0.0);
    }

private:
    TimebaseSetup savedT_;
    AcqSetup savedA_;
};

TEST_F(AcqDeskew, UpdateDerivesTheFineGrid)
{
    struct Case {
        double timePerSample;
        float ratio;
        int16_t N, Lmax, L, D, interpolating, sinx;
        float perInterval;
        double resolution;
    } cases[] = {
        {50e-12, 2.5f, 50, 100, 5, 2, 1, 1, 20.0f, 1e-12},     // 20 steps per output interval of 1 ps
        {50e-12, 1.0f, 50, 50, 50, 1, 0, 0, 50.0f, 1e-12},     // not interpolating: Lmax = N
        {400e-12, 1.75f, 400, 1596, 7, 4, 1, 0, 228.571426f, 1e-12 * 228.571426 / 228},
        {1.6e-9, 2.5f, 2, 5, 5, 2, 1, 1, 0.8f, 1.6e-9 / 2 * 0.8},   // a ratio above N: one step per interval
        {2.7e-9, 4.0f, 3, 4, 4, 1, 1, 1, 0.75f, 2.7e-9 / 3 * 0.75},
    };
    for (const Case& c : cases) {
        InterpFilterParams* P = grid(c.timePerSample, c.ratio);
        const std::string what = std::to_string(c.timePerSample) + " ratio " + std::to_string(c.ratio);
        EXPECT_EQ(c.N, P->deskewMaxInterpFactorIsSampleInterval) << what;
        EXPECT_EQ(c.interpolating, P->isInterpolating) << what;
        EXPECT_EQ(c.sinx, P->isSinx) << what;
        EXPECT_FLOAT_EQ(c.perInterval, P->smallPointsPerIntervalFloat) << what;
        EXPECT_NEAR(c.resolution, P->deskewResolution, c.resolution * 1e-6) << what;
        if (c.Lmax <= ACQ_DESKEW_MAX_GRID) {
            EXPECT_EQ(c.Lmax, P->deskewMaxInterpFactor) << what;
            EXPECT_EQ(c.L, P->interpFactor) << what;
            EXPECT_EQ(c.D, P->decimateByFractInterp) << what;
            EXPECT_EQ(1, P->subSampleDeskewOnOff) << what;
        }
    }
}

TEST_F(AcqDeskew, GridAbove800PhasesTurnsDeskewOff)
{
    testing::internal::CaptureStdout();
    InterpFilterParams* P = grid(400e-12, 1.75f, DSYlinearFilter);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, P->subSampleDeskewOnOff);
    EXPECT_EQ(800, P->deskewMaxInterpFactor);
    EXPECT_NE(std::string::npos, text.find("ERROR!! not correct deskewMaxInterpFactor=800,timePerSample=4e-10, "
                                           "smallSampleInPointsFloat=1.000000, DeskewParams->useMoveAcqInterp=0, "
                                           "tSetup.fInterpRatio=1.750000, interpFactor=7, decimateByFractInterp=4\n"))
        << text;
    // Without interleave the switch goes off unless the slow-rate switch keeps it.
    tSetup.siVal = 50e-12f;
    tSetup.fInterpRatio = 2.5f;
    P->subSampleDeskewOnOff = 1;
    updateAcqDeskewParams(P, DSYsincFilter, 0, 0, 1, 0, 0, 0.0f, 40e-12);
    EXPECT_EQ(0, P->subSampleDeskewOnOff);
    subSampleDeskewAtSlowRate_Debug = 1;
    P->subSampleDeskewOnOff = 1;
    updateAcqDeskewParams(P, DSYsincFilter, 0, 0, 1, 0, 0, 0.0f, 40e-12);
    EXPECT_EQ(1, P->subSampleDeskewOnOff);
}

TEST_F(AcqDeskew, SkewSplitsIntoWholeSamplesAndAFraction)
{
    const double tps = 50e-12;
    struct Case {
        double samples;
        double adjust;   // in samples, subIvaltPos 3 samples
        float frac;
        int16_t neg;
    } cases[] = {{0.0, 3.0, 0.0f, 0}, {2.3, 1.0, 0.3f, 0}, {-0.3, 3.0, 0.7f, 1}, {-1.6, 4.0, 0.4f, 1}};
    for (const Case& c : cases) {
        grid(tps, 2.5f);
        const double adjust = setupForSubSampleDeskew(1, c.samples * tps, 3 * tps, tps, tps / 2.5, 0.0);
        EXPECT_NEAR(c.adjust * tps, adjust, 1e-18) << c.samples;
        EXPECT_NEAR(c.frac, acqInterpArgs.acqSkewFrac[1], 2e-5) << c.samples;
        EXPECT_EQ(c.neg, acqDeskewParams->indexWasNeg[1]) << c.samples;
    }
    // With the acquisition mover in charge the fraction stays negative.
    grid(tps, 2.5f);
    acqDeskewParams->useMoveAcqInterp = 1;
    setupForSubSampleDeskew(2, -0.3 * tps, 0.0, tps, tps / 2.5, 0.0);
    EXPECT_NEAR(-0.3f, acqInterpArgs.acqSkewFrac[2], 2e-5);
    EXPECT_EQ(0, acqDeskewParams->indexWasNeg[2]);
}

TEST_F(AcqDeskew, FractionBecomesTheTablesPhaseOffset)
{
    const double tps = 50e-12;
    InterpFilterParams* P = grid(tps, 2.5f);
    skew(3, 0.3, tps, 2.5f);
    EXPECT_EQ(15, P->indexToSkewedPoint[3]);
    EXPECT_EQ(15, subSampleSkew(3));

    // The fine half filter (Lmax 100, S 10, normalised) laid out from phase 30 of 100:
    // blocks step by D x Lmax / L = 40 and wrap into the next interval past 100.
    std::vector<float> c(100 * 10 / 2 + 1);
    computeSinxCoeffs(c.data(), 100, 10, 1);
    const int phases[5] = {30, 70, 10, 50, 90};
    const float* table = acqSinxFilter[3];
    for (int b = 0; b < 5; ++b) {
        const int p = phases[b];
        std::vector<float> block;
        for (int m = 4; m >= 0; --m)
            block.push_back(c[static_cast<size_t>(m * 100 + p)]);
        for (int m = 1; m <= 5; ++m)
            block.push_back(c[static_cast<size_t>(m * 100 - p)]);
        for (int t = 0; t < 10; ++t)
            EXPECT_FLOAT_EQ(block[static_cast<size_t>(t)], table[b * 10 + t]) << "block " << b << " tap " << t;
    }
    clearVarsUsedBySubSampleDeskew();
    EXPECT_EQ(0, P->indexToSkewedPoint[3]);
}

TEST_F(AcqDeskew, KeptPointsCountTheBlocksOfEachInputInterval)
{
    struct Case {
        int16_t L, D, Lmax, k;
        std::vector<int16_t> kept;
    } cases[] = {
        {5, 2, 100, 0, {3, 2}},          // phases 0, 40, 80 | 20, 60
        {5, 2, 100, 15, {2, 3}},         // 30, 70 | 10, 50, 90
        {7, 4, 140, 0, {2, 2, 2, 1}},    // L mod D = 3
        {31, 30, 62, 0, std::vector<int16_t>(30, 1)},   // D past the old 18 entries
    };
    for (const Case& c : cases) {
        std::vector<int16_t> kept(c.kept.size() + 1, -99);
        findKeptInterpPoints(c.L, c.D, c.Lmax, c.k, kept.data());
        EXPECT_EQ(-99, kept.back()) << "written past D entries for L " << c.L;
        kept.pop_back();
        std::vector<int16_t> expected = c.kept;
        if (c.L == 31)
            expected[0] = 2;   // phases 0 and 60 share the first interval
        EXPECT_EQ(expected, kept) << "L " << c.L << " D " << c.D << " k " << c.k;
    }
}

TEST_F(AcqDeskew, DeskewIsAllowedForRealTimeSampleAndAverage)
{
    struct Case {
        uint32_t type, mode;
        int32_t onOff;
        int16_t allowed;
    } cases[] = {
        {ACQrt, INTERP_DIGsample, 1, 1},   {ACQrt, INTERP_DIGaverage, 1, 1}, {ACQrt, INTERP_DIGenvelope, 1, 0},
        {ACQet, INTERP_DIGsample, 1, 0},   {ACQrt, INTERP_DIGsample, 0, 0},
    };
    for (const Case& c : cases) {
        acqSetup.acqType = c.type;
        acqSetup.acqMode = c.mode;
        setSubSampleDeskewOnOff(c.onOff);
        EXPECT_EQ(c.onOff, getSubSampleDeskewOnOff());
        EXPECT_EQ(c.allowed, isSubSampleDeskewAllowed()) << std::hex << c.type << " " << c.mode;
    }
}

// A sine of period 40 samples and amplitude 10000, sample t at window[pre + t].
std::vector<int16_t> sineWindow(int32_t pre, int32_t n)
{
    std::vector<int16_t> w(static_cast<size_t>(pre + n + pre + 4));
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = static_cast<int16_t>(10000.0 * std::sin(2 * kPi * (static_cast<double>(i) - pre) / 40.0));
    return w;
}

// Largest distance of out[0 .. count) from the sine at m / ratio + shift samples.
double worstError(const std::vector<int16_t>& out, int32_t count, double ratio, double shift)
{
    double worst = 0.0;
    for (int32_t m = 0; m < count; ++m) {
        const double t = m / ratio + shift;
        worst = std::max(worst, std::fabs(out[static_cast<size_t>(m)] - 10000.0 * std::sin(2 * kPi * t / 40.0)));
    }
    return worst;
}

TEST_F(AcqDeskew, DeskewedRecordFollowsTheShiftedSine)
{
    const double tps = 50e-12;
    struct Case {
        float ratio;
        int32_t type;
        double frac;
        int32_t points;       // for 40 inputs
        double tolerance;     // counts of 10000
    } cases[] = {
        {2.5f, DSYsincFilter, 0.3, 100, 50},    // k 15, D 2: fractional layout, every point filtered
        {2.5f, DSYsincFilter, 0.0, 100, 50},    // real samples copied at every 5th point
        {2.75f, DSYsincFilter, 0.3, 110, 50},   // L 11, D 4: L mod D = 3
        {4.0f, DSYsincFilter, 0.3, 160, 50},    // D 1: all points from blocks 0 .. 3
        {4.0f, DSYsincFilter, 0.0, 160, 50},
        {2.5f, DSYlinearFilter, 0.3, 100, 40},  // the linear phase walk
        {2.5f, DSYlinearFilter, 0.0, 100, 40},
        {4.0f, DSYlinearFilter, 0.3, 160, 40},
        {4.0f, DSYlinearFilter, 0.0, 160, 40},
        {1.0f, DSYlinearFilter, 0.3, 40, 40},   // a pure shift by k / Lmax
    };
    for (const Case& c : cases) {
        InterpFilterParams* P = grid(tps, c.ratio, c.type);
        skew(0, c.frac, tps, c.ratio);
        const int16_t k = P->indexToSkewedPoint[0];
        // The skew the table or the walk applies, in input samples: D x k of Lmax fine
        // phases, except the integer-ratio linear kernel, which steps k of N.
        const double Lmax = P->deskewMaxInterpFactor;
        double shift = P->decimateByFractInterp * k / Lmax;
        if (P->isInterpolating != 0 && P->decimateByFractInterp <= 1 && P->isSinx == 0)
            shift = static_cast<double>(k) / P->deskewMaxInterpFactorIsSampleInterval;
        EXPECT_EQ(c.frac != 0.0, k != 0) << c.ratio;

        const std::vector<int16_t> w = sineWindow(P->precharge, 40);
        std::vector<int16_t> out(static_cast<size_t>(c.points) + 8, 0x1234);
        doAcqInterpFilter(const_cast<int16_t*>(w.data()), out.data(), 40, INTERP_DIGsample, P, 0);
        const std::string what = std::to_string(c.ratio) + (c.type == DSYsincFilter ? " sinx" : " linear") +
                                 " frac " + std::to_string(c.frac) + " k " + std::to_string(k);
        EXPECT_EQ(0x1234, out[static_cast<size_t>(c.points)]) << what << ": more points than L per D inputs";
        EXPECT_NE(0x1234, out[static_cast<size_t>(c.points) - 1]) << what;
        EXPECT_LT(worstError(out, c.points, c.ratio, shift), c.tolerance) << what;
        if (k == 0 && c.ratio > 1.0f) {
            for (int32_t m = 0; m < c.points; m += static_cast<int32_t>(P->interpFactor)) {
                EXPECT_NEAR(w[static_cast<size_t>(P->precharge + m / P->interpFactor * P->decimateByFractInterp)],
                            out[static_cast<size_t>(m)], 1)
                    << what << " real sample at " << m;
            }
        }
    }
}

TEST_F(AcqDeskew, AveragingFractionalLinearDeskewUsesThePlainOnesScale)
{
    const double tps = 50e-12;
    InterpFilterParams* P = grid(tps, 2.5f, DSYlinearFilter);
    skew(0, 0.3, tps, 2.5f);
    ASSERT_EQ(15, P->indexToSkewedPoint[0]);
    const std::vector<int16_t> w = sineWindow(P->precharge, 40);
    std::vector<int16_t> plain(100, 0), averaged(100, 0);
    doAcqInterpFilter(const_cast<int16_t*>(w.data()), plain.data(), 40, INTERP_DIGsample, P, 0);
    // The first merge of weight 1 without dither rounds the point instead of truncating.
    rtTrigCnt[0] = 2;
    P->rtTrigCnt = 1;
    P->dither = 0.0;
    doAcqInterpFilter(const_cast<int16_t*>(w.data()), averaged.data(), 40, INTERP_DIGaverage, P, 0);
    EXPECT_EQ(INTERP_DIGaverage, P->acqMode);
    for (size_t m = 0; m < plain.size(); ++m)
        EXPECT_NEAR(plain[m], averaged[m], 1) << m;
}

TEST_F(AcqDeskew, MergingKernelsAverageAndEnvelopeEveryPoint)
{
    const double tps = 50e-12;
    struct Case {
        float ratio;
        int32_t type;
        double frac;
        int32_t points;
    } cases[] = {{2.5f, DSYsincFilter, 0.3, 50},   {2.5f, DSYsincFilter, 0.0, 50},   {4.0f, DSYsincFilter, 0.3, 80},
                 {4.0f, DSYsincFilter, 0.0, 80},   {2.5f, DSYlinearFilter, 0.3, 50}, {2.5f, DSYlinearFilter, 0.0, 50},
                 {4.0f, DSYlinearFilter, 0.3, 80}, {4.0f, DSYlinearFilter, 0.0, 80}, {1.0f, DSYlinearFilter, 0.3, 20}};
    for (const Case& c : cases) {
        InterpFilterParams* P = grid(tps, c.ratio, c.type);
        skew(2, c.frac, tps, c.ratio);
        const std::string what = std::to_string(c.ratio) + (c.type == DSYsincFilter ? " sinx" : " linear") +
                                 " k " + std::to_string(P->indexToSkewedPoint[2]);
        std::vector<int16_t> in(40, 1000);
        rtTrigCnt[2] = 2;

        // Average of weight 2 over a record of zeros: half of 1000.
        std::vector<int16_t> record(static_cast<size_t>(c.points) + 4, 0);
        record[static_cast<size_t>(c.points)] = 0x1234;
        P->rtTrigCnt = 2;
        P->dither = 0.0;
        doAcqInterpFilter(in.data(), record.data(), 20, INTERP_DIGaverage, P, 2);
        for (int32_t m = 0; m < c.points; ++m)
            ASSERT_EQ(500, record[static_cast<size_t>(m)]) << what << " point " << m;
        EXPECT_EQ(0x1234, record[static_cast<size_t>(c.points)]) << what;

        // Envelope from maxima: every other point takes the 1000, the others keep 0.
        std::fill(record.begin(), record.end() - 4, int16_t{0});
        P->envToggle = 1;
        doAcqInterpFilter(in.data(), record.data(), 20, INTERP_DIGenvelope, P, 2);
        for (int32_t m = 0; m < c.points; ++m)
            ASSERT_NEAR(m % 2 == 0 ? 1000 : 0, record[static_cast<size_t>(m)], 1) << what << " point " << m;
        EXPECT_EQ(0x1234, record[static_cast<size_t>(c.points)]) << what;
    }
}

TEST_F(AcqDeskew, ScrambledSumsAreClampedShortOfTheNull)
{
    std::vector<float> table(10, 0.0f);
    table[4] = 2.0f;
    std::vector<int16_t> acc(4, 0);
    for (int16_t v : {20000, -20000}) {
        const std::vector<int16_t> w(14, v);
        std::vector<int16_t> out(4, 0);
        filter_ScrambledCoefs(w.data(), out.data(), table.data(), 1, 4, 10);
        EXPECT_EQ(std::vector<int16_t>(4, v > 0 ? 32767 : -32767), out);
        filter_ScrambledCoefsThenAvg(w.data(), out.data(), table.data(), 1, 4, 10, acc.data(), 1, 0.0);
        EXPECT_EQ(std::vector<int16_t>(4, v > 0 ? 32767 : -32767), out);
    }
}

TEST_F(AcqDeskew, FirIsCentredOnEachSample)
{
    std::vector<int16_t> src(20, 0);
    src[10] = 100;   // an impulse at 10; the ramp checks the DC gain
    const float coefs[3] = {1.0f, 2.0f, 3.0f};
    std::vector<float> scratch(18), out(14);   // count + taps - 1 of the widest filter
    filterFIR(14, src.data() + 3, scratch.data(), out.data(), 3, coefs);
    // out[m] = 1 x src[m + 1] + 2 x src[m] + 3 x src[m - 1] (from src + 3).
    for (int m = 0; m < 14; ++m)
        EXPECT_FLOAT_EQ(m == 6 ? 100.0f : m == 7 ? 200.0f : m == 8 ? 300.0f : 0.0f, out[static_cast<size_t>(m)]) << m;
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<int16_t>(10 * i);
    const float smooth[5] = {0.1f, 0.2f, 0.4f, 0.2f, 0.1f};
    filterFIR(14, src.data() + 3, scratch.data(), out.data(), 5, smooth);
    for (int m = 0; m < 14; ++m)
        EXPECT_NEAR(10.0f * (m + 3), out[static_cast<size_t>(m)], 1e-3) << m;
}

}  // namespace
