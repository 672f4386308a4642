// The effective-bits fits against sines synthesised here with known frequency,
// amplitude, phase, noise and per-pipe delays: the effective bits of the noise, the
// delays each pipe was made with, the FFT against a plain DFT, the linear solve
// against a known system, the statuses and the residual records.
#include "digitizer/ebits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The defaults give 200.37 cycles in 20000 samples, about 99.8 samples a cycle. The fraction keeps
// the frequency off a whole FFT bin, so the fit has to refine the first guess.
struct Signal {
    int32_t n = 20000;
    double cycles = 200.37;     // per n samples
    double amplitude = 20000;   // 16-bit codes
    double phaseDeg = 40;       // the fit's phase: y = A cos(w n - phase)
    double offset = 300;
    double noise = 0;           // standard deviation, codes
    double samplePs = 100;
    std::vector<double> delaysPs;   // per pipe; sample k belongs to pipe k mod size
    uint32_t seed = 7;
};

// Noise comes from a fixed seed, so a failure repeats exactly. If clean is given, it receives the
// same samples before noise and before rounding to float, as the reference for the residual tests.
std::vector<float> synthesise(const Signal& s, std::vector<double>* clean = nullptr)
{
    std::mt19937 rng(s.seed);
    // The distribution requires a positive deviation, so 1.0 takes the place of 0; in that case no
    // sample is drawn from it.
    std::normal_distribution<double> noise(0.0, s.noise > 0 ? s.noise : 1.0);
    std::vector<float> y(s.n);
    if (clean)
        clean->assign(s.n, 0.0);
    const double w = 2 * kPi * s.cycles / s.n;
    for (int32_t k = 0; k < s.n; ++k) {
        // The delay is added to the sample's time as a fraction of a sample: 3 ps at 100 ps
        // spacing moves the pipe's samples by 0.03.
        const double delay = s.delaysPs.empty() ? 0.0 : s.delaysPs[k % s.delaysPs.size()];
        const double x = s.offset + s.amplitude * std::cos(w * (k + delay / s.samplePs) - s.phaseDeg * kPi / 180);
        if (clean)
            (*clean)[k] = x;
        y[k] = static_cast<float>(x + (s.noise > 0 ? noise(rng) : 0.0));
    }
    return y;
}

// The analysis works through global pointers, which are aimed here at the fixture's vectors.
// TearDown must clear them, since the vectors die with the fixture and the pointers would dangle.
class EbitsFit : public ::testing::Test {
protected:
    std::vector<float> in, re, im, out;

    void SetUp() override
    {
        // The buffers hold 60000 points, more than the longest record used here (25000). load
        // copies without a check, so a longer record needs larger buffers.
        in.assign(60000, 0.0f);
        re = im = out = in;
        input_data = in.data();
        fft_real = re.data();
        fft_comp = im.data();
        error_data = out.data();
        ebitsBufferPoints = static_cast<int32_t>(in.size());
        bits_data = BitsData{};
        interleaveDebug = 0;
    }
    void TearDown() override
    {
        input_data = fft_real = fft_comp = error_data = nullptr;
        ebitsBufferPoints = 0;
        interleaveDebug = 0;
    }
    // Just the start of the input buffer is overwritten, and count marks where the record ends.
    // The residual mode, mask and names in bits_data are left as they were. A pipe count of 0 asks
    // for the fit of the whole record alone.
    void load(const std::vector<float>& y, int32_t pipes)
    {
        std::copy(y.begin(), y.end(), in.begin());
        bits_data.count = static_cast<int32_t>(y.size());
        bits_data.pipes = pipes;
    }
    // The ps each pipe is off the pipes' mean, as the analysis reports it (a late
    // pipe shows a negative error).
    static std::vector<double> expectedErrors(const std::vector<double>& delays)
    {
        // Delays of 1.5, -2, 4 and 0.5 ps have a mean of 1, so the errors are -0.5, 3, -3 and 0.5.
        // A delay common to the pipes cannot be seen, as it just shifts the fitted phase.
        const double mean = std::accumulate(delays.begin(), delays.end(), 0.0) / delays.size();
        std::vector<double> e;
        for (double d : delays)
            e.push_back(mean - d);
        return e;
    }
};

TEST_F(EbitsFit, NoisySineGivesTheEffectiveBitsOfItsNoiseAndItsParameters)
{
    struct Case {
        double noise, cycles;
        int32_t n;
    };
    for (const Case c : {Case{64, 200.37, 20000}, Case{8, 973.3, 25000}, Case{300, 61.8, 4099}}) {
        SCOPED_TRACE(testing::Message() << "noise " << c.noise << ", " << c.cycles << " cycles in " << c.n);
        Signal s;
        s.noise = c.noise;
        s.cycles = c.cycles;
        s.n = c.n;
        load(synthesise(s), 0);
        ASSERT_EQ(0, computeBits(nullptr, 100));
        // Ideal: log2(65536 / (sqrt(12) sigma)).
        const double ideal = std::log2(65536.0 / (std::sqrt(12.0) * c.noise));
        // An ideal converter with step q has an rms error of q / sqrt(12). Equating this to the
        // noise gives the bits: noise 64 leads to 65536 / 221.7 = 295.6 steps, or 8.21 bits.
        EXPECT_NEAR(ideal, bits_data.ebits, 0.03);
        EXPECT_NEAR(c.cycles, bits_data.freq, 1e-3);
        // The allowance follows the noise averaged over the record. For noise 300 and 4099 points
        // it is 3 * 300 / 64.02 + 0.5, about 14.6 codes.
        EXPECT_NEAR(s.amplitude, bits_data.ampl, 3 * c.noise / std::sqrt(c.n) + 0.5);
        EXPECT_NEAR(s.phaseDeg, bits_data.phase, 0.05);
        EXPECT_NEAR(s.offset, bits_data.offset, 3 * c.noise / std::sqrt(c.n) + 0.5);
    }
}

TEST_F(EbitsFit, PipeErrorsAreTheDelaysThePipesWereMadeWith)
{
    struct Case {
        int32_t pipes;
        double samplePs;
        std::vector<double> delays;
    };
    const Case cases[] = {
        {2, 400, {3.0, -3.0}},
        {4, 200, {1.5, -2.0, 4.0, 0.5}},
        {8, 100, {6.0, -4.0, 3.5, -7.0, 5.0, -2.5, 8.0, -5.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pipes << " pipes");
        Signal s;
        s.noise = 16;
        s.samplePs = c.samplePs;
        s.delaysPs = c.delays;
        load(synthesise(s), c.pipes);
        // The huge preset makes a pipe that the analysis fails to write miss its expected value.
        std::vector<float> errors(c.pipes, 1e9f);
        ASSERT_EQ(0, computeBits(errors.data(), static_cast<int16_t>(c.samplePs)));
        // For the eight pipes the mean delay is 0.4375 ps, so pipe 0 with 6 ps is expected at
        // -5.5625.
        const std::vector<double> want = expectedErrors(c.delays);
        for (int32_t j = 0; j < c.pipes; ++j)
            EXPECT_NEAR(want[j], errors[j], 0.3) << "pipe " << j;
    }
}

TEST_F(EbitsFit, InterleavedFitRecoversThePipeDelaysToo)
{
    Signal s;
    s.noise = 16;
    s.delaysPs = {6.0, -4.0, 3.5, -7.0, 5.0, -2.5, 8.0, -5.5};
    load(synthesise(s), 8);
    // The pipes sit 100 ps apart and together span the 800 ps passed as the first argument.
    const double nominal[8] = {0, 100, 200, 300, 400, 500, 600, 700};
    double errors[8];
    ASSERT_EQ(0, computeBitsIlv(800, 0, errors, nominal));
    // This variant takes the mean phase less the pipe's: a late pipe is positive.
    const std::vector<double> early = expectedErrors(s.delaysPs);
    // The sign is the reverse of computeBits: pipe 0, 6 ps late against a mean of 0.4375, is now
    // expected at +5.5625.
    for (int j = 0; j < 8; ++j)
        EXPECT_NEAR(-early[j], errors[j], 0.3) << "pipe " << j;
}

TEST_F(EbitsFit, PipeTablePrintsAndTheOddPipesTweak)
{
    Signal s;
    s.delaysPs = {3.0, -3.0};
    s.samplePs = 400;
    load(synthesise(s), 2);
    const char* names[2] = {"U700c . U100", "U700d . U100"};
    bits_data.names = names;
    // Bit 0 asks for the pipe table. Pipe 1 is 3 ps early, so its error reads 3.00; at 400 ps a
    // sample and 200.37 cycles in 20000 samples this is 0.027 degrees, printed as 0.03. The tweak,
    // 1.500, is half that error.
    interleaveDebug = 1;
    testing::internal::CaptureStdout();
    float errors[2];
    ASSERT_EQ(0, computeBits(errors, 400));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Pipe#      Offset   Amp-Err Phase-Err   ps error\n")) << out;
    EXPECT_NE(std::string::npos, out.find("   1       -0.00     -0.00      0.03      3.00   U700d . U100\n")) << out;
    EXPECT_NE(std::string::npos, out.find("interleaveCalTweak =   1.500\n")) << out;
    EXPECT_EQ(nullptr, bits_data.names) << "the names are cleared after the pipes";
    // Bit 1 alone: the errors on one line, no table.
    interleaveDebug = 2;
    // The record is not loaded again: the second fit uses what the first left in the input buffer.
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, computeBits(errors, 400));
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("ps err:  -3.00   3.00 \n")) << out;
    EXPECT_EQ(std::string::npos, out.find("Pipe#")) << out;
}

TEST_F(EbitsFit, PipeCountsOutsideTheRecordAndOnePipe)
{
    Signal s;
    s.n = 4000;
    s.noise = 8;
    const std::vector<float> y = synthesise(s);
    // N / 4 + 1 pipes: no pipe table, nothing written.
    load(y, s.n / 4 + 1);
    // The array has two entries while 1001 pipes are asked for, so a single write per pipe would
    // run past its end. The 123 shows that pipe analysis was skipped, although the fit itself
    // still returns 0.
    float errors[2] = {123.0f, 123.0f};
    interleaveDebug = 1;
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, computeBits(errors, 100));
    EXPECT_EQ(std::string::npos, testing::internal::GetCapturedStdout().find("Pipe#"));
    EXPECT_EQ(123.0f, errors[0]);
    // One pipe is the whole record: every difference 0.
    load(y, 1);
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, computeBits(errors, 100));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("   0        0.00      0.00      0.00      0.00\n")) << out;
    EXPECT_NEAR(0.0, errors[0], 1e-6);
}

TEST_F(EbitsFit, PhaseErrorIsTakenTheShortWayRound)
{
    // Two pipes at 350 and 30 degrees: the record's phase is 10, pipe 0 is -20
    // degrees off it (not +340).
    const int32_t n = 8000;
    // A cycle lasts 8000 / 101.3 samples, or about 7897 ps, so 20 degrees are about 439 ps. Two
    // pipes of equal amplitude at 350 and 30 degrees sum to a sine at 10. The tolerance equals
    // 0.01 degrees.
    const double cycles = 101.3, w = 2 * kPi * cycles / n, amplitude = 10000;
    std::vector<float> y(n);
    for (int32_t k = 0; k < n; ++k)
        y[k] = static_cast<float>(amplitude * std::cos(w * k - (k % 2 == 0 ? 350.0 : 30.0) * kPi / 180));
    load(y, 2);
    float errors[2];
    ASSERT_EQ(0, computeBits(errors, 100));
    EXPECT_NEAR(10.0, bits_data.phase, 0.01);
    const double period = n / bits_data.freq * 100;   // ps
    EXPECT_NEAR(-20.0 / 360 * period, errors[0], 0.01 * period / 360);
    EXPECT_NEAR(20.0 / 360 * period, errors[1], 0.01 * period / 360);
}

TEST_F(EbitsFit, FailuresGiveTheirStatusesAndMessages)
{
    // Too few points.
    bits_data.count = 3;
    testing::internal::CaptureStderr();
    EXPECT_EQ(EBITS_TOO_FEW_POINTS, computeBits(nullptr, 100));
    EXPECT_EQ("Not enough points: 3 (<4).\n", testing::internal::GetCapturedStderr());

    // bestfit3's checks, the outputs zeroed and the frequency kept in nf.
    Signal s;
    s.n = 1000;
    load(synthesise(s), 0);
    // The outputs start at 1, so the sum of 0 after the refused call shows that they were cleared.
    double o = 1, c = 1, sn = 1, r = 1;
    testing::internal::CaptureStderr();
    // A ratio of 2 has pipes 0 and 1, so a start of 2 is out of range. The global nf still takes
    // the 5.0 passed in.
    EXPECT_EQ(EBITS_BAD_PARAMETERS, bestfit3(1000, 2, 2, input_data, &o, &c, &sn, &r, 5.0, 0, 0));
    EXPECT_EQ("Bad interleave parameters: ilr - 2; ils - 2; n - 1000\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(0.0, o + c + sn + r);
    EXPECT_EQ(5.0, nf);
    testing::internal::CaptureStderr();
    // Frequencies count cycles per record: 0.0005 is next to 0, and 500 in 1000 points is exactly
    // Nyquist. Near either end the sine and cosine terms can no longer be told apart from the
    // offset or from each other.
    EXPECT_EQ(EBITS_NEAR_DC_OR_NYQUIST, bestfit3(1000, 1, 0, input_data, &o, &c, &sn, &r, 0.0005, 0, 0));
    EXPECT_EQ(0u, testing::internal::GetCapturedStderr().find("Frequency too close to 0 or nyquist: incsin - "));
    EXPECT_EQ(EBITS_NEAR_DC_OR_NYQUIST, bestfit3(1000, 1, 0, input_data, &o, &c, &sn, &r, 500.0, 0, 0));

    // A constant record has no FFT peak: a status, not a read before bin 0.
    std::vector<float> flat(4096, 1234.0f);
    load(flat, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(EBITS_NO_PEAK, computeBits(nullptr, 100));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("constant"));
    // The interleaved fit must stop at the same constant record with the same status.
    bits_data.pipes = 2;
    EXPECT_EQ(EBITS_NO_PEAK, computeBitsIlv(200, 0, nullptr, nullptr));

    // Without work buffers large enough, nothing is read or written.
    load(synthesise(Signal{}), 0);
    // The buffers are declared to hold 100 points while the record has 20000. The true size has to
    // be put back before the interleaved checks below.
    ebitsBufferPoints = 100;
    testing::internal::CaptureStderr();
    EXPECT_EQ(EBITS_NO_BUFFER, computeBits(nullptr, 100));
    testing::internal::GetCapturedStderr();

    // The interleaved checks.
    ebitsBufferPoints = static_cast<int32_t>(in.size());
    bits_data.pipes = 33;
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, computeBitsIlv(200, 0, nullptr, nullptr));
    EXPECT_EQ("iratio (33) > MAXPIPES (32).\n", testing::internal::GetCapturedStderr());
    // Four pipes need 4 x 4 = 16 points, and 12 fall short.
    bits_data.count = 12;
    bits_data.pipes = 4;
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, computeBitsIlv(200, 0, nullptr, nullptr));
    EXPECT_EQ("Not enough points: 12 (< 4 x 4).\n", testing::internal::GetCapturedStderr());
}

TEST_F(EbitsFit, FftGuessNearAWholeBinHasTheLeastUncertainty)
{
    struct Case {
        double cycles;
        double minDelta, maxDelta;
    };
    // 4096 points, no scaling: an estimate on a whole bin is clamped up to 0.00199;
    // one half-way between bins at most 0.5.
    for (const Case c : {Case{100.0, 0.00199, 0.00199}, Case{100.5, 0.00199, 0.5}, Case{37.0004, 0.00199, 0.00199}}) {
        Signal s;
        s.n = 4096;
        s.cycles = c.cycles;
        load(synthesise(s), 0);
        // A delta of -1 lies below the least allowed value, so an estimate that is not written
        // fails.
        double delta = -1;
        const double f = fftGuess(4096, &delta);
        EXPECT_NEAR(c.cycles, f, 0.05) << c.cycles;
        EXPECT_GE(delta, c.minDelta) << c.cycles;
        EXPECT_LE(delta, c.maxDelta) << c.cycles;
    }
}

TEST_F(EbitsFit, FftMatchesAPlainDft)
{
    constexpr int32_t n = 64;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1000, 1000);
    // The imaginary input is filled with 5, yet the expected spectrum is that of the real input
    // alone. fft2 therefore has to ignore what the imaginary array holds on entry and use it just
    // for output.
    std::vector<float> x(n), r(n), i(n, 5.0f);
    for (float& v : x)
        v = u(rng);
    r = x;
    fft2(r.data(), i.data(), n);
    for (int32_t k = 0; k < n; ++k) {
        double sr = 0, si = 0;
        for (int32_t m = 0; m < n; ++m) {
            // The reference is the direct sum over the untouched copy x, since fft2 overwrites its
            // input with the result.
            sr += x[m] * std::cos(2 * kPi * k * m / n);
            si += x[m] * std::sin(2 * kPi * k * m / n);   // positive exponent
        }
        EXPECT_NEAR(sr, r[k], 0.05) << "bin " << k;
        EXPECT_NEAR(si, i[k], 0.05) << "bin " << k;
    }
    // revbin: the bit-reversed sequence of 8.
    revbin(8);
    std::vector<int32_t> seq;
    for (int k = 0; k < 8; ++k)
        seq.push_back(revbin(0));
    EXPECT_EQ((std::vector<int32_t>{0, 4, 2, 6, 1, 5, 3, 7}), seq);
    // The peak: first index 1..n/2 with the largest magnitude; 0 when none.
    const float pr[8] = {9, 1, 3, 3, 0, 0, 0, 0}, pi[8] = {9, 0, 0, 0, 0, 0, 0, 0}, zero[8] = {};
    // Bin 0 has the largest value but is passed over, as it holds the offset. Bins 2 and 3 tie at
    // 3, and the lower one wins.
    EXPECT_EQ(2, peakMagnitude(pr, pi, 8));
    EXPECT_EQ(0, peakMagnitude(zero, zero, 8));
}

TEST_F(EbitsFit, DecompositionSolvesAndEstimatesCondition)
{
    // The matrix is stored by columns with 10 places per column, of which three are used. The
    // helper takes indices from 1: element (2, 3) goes to 2 * 10 + 1 = 21.
    double a[30] = {};
    auto set = [&](int i, int j, double v) { a[(j - 1) * 10 + (i - 1)] = v; };
    // A = [[2, 1, 1], [4, -6, 0], [-2, 7, 2]], x = (1, 2, 3).
    const double rows[3][3] = {{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            set(i + 1, j + 1, rows[i][j]);
    // The right side is A times (1, 2, 3), which gives 7, -8 and 18.
    double b[3] = {2 + 2 + 3, 4 - 12, -2 + 14 + 6};
    int32_t ipvt[3];
    double condition = 0;
    // decomp replaces the matrix by its factors and records the row exchanges in ipvt. solve needs
    // both from the same call and puts the solution in place of b.
    decomp(10, 3, a, &condition, ipvt);
    EXPECT_GE(condition, 1.0);
    EXPECT_LT(condition, 100.0);
    solve(10, 3, a, b, ipvt);
    EXPECT_NEAR(1.0, b[0], 1e-12);
    EXPECT_NEAR(2.0, b[1], 1e-12);
    EXPECT_NEAR(3.0, b[2], 1e-12);
    // A singular matrix.
    double s[30] = {};
    // The second column is twice the first, so no unique solution exists. This is reported through
    // the condition, 1e32, and not through a return value.
    s[0] = 1, s[1] = 2, s[2] = 3, s[10] = 2, s[11] = 4, s[12] = 6, s[20] = 1, s[21] = 0, s[22] = 1;
    decomp(10, 3, s, &condition, ipvt);
    EXPECT_EQ(1e32, condition);
}

TEST_F(EbitsFit, PolarFormAndSort)
{
    struct Case {
        double x, y, magnitude, phase;
    };
    // The phase runs from 0 up to 360 degrees, so (-1, -1) is 225 and not -135. The points on the
    // vertical axis would divide by 0 in y / x, and the origin is given phase 0.
    for (const Case c : {Case{1, 1, std::sqrt(2.0), 45}, Case{-1, 1, std::sqrt(2.0), 135}, Case{-1, -1, std::sqrt(2.0), 225},
                         Case{1, -1, std::sqrt(2.0), 315}, Case{0, 2, 2, 90}, Case{0, -2, 2, 270}, Case{0, 0, 0, 0}}) {
        double m, p;
        rect_to_polar(c.x, c.y, &m, &p);
        EXPECT_NEAR(c.magnitude, m, 1e-12) << c.x << "," << c.y;
        EXPECT_NEAR(c.phase, p, 1e-9) << c.x << "," << c.y;
    }
    // The data are five rows of three values, sorted by the third. Whole rows move together: the
    // row with 0.1 comes first with its 2, 2.
    std::vector<double> rows = {1, 1, 0.5, 2, 2, 0.1, 3, 3, 0.9, 4, 4, 0.3, 5, 5, 0.2};
    kibsort(5, rows.data());
    EXPECT_EQ((std::vector<double>{2, 2, 0.1, 5, 5, 0.2, 4, 4, 0.3, 1, 1, 0.5, 3, 3, 0.9}), rows);
}

TEST_F(EbitsFit, ResidualModes)
{
    Signal s;
    s.n = 8000;
    s.noise = 4;
    std::vector<double> clean;
    const std::vector<float> y = synthesise(s, &clean);

    // Mode 1: the fitted model.
    load(y, 2);
    bits_data.residualMode = EBITS_RESID_MODEL;
    ASSERT_EQ(0, computeBits(nullptr, 100));
    // The model is compared with the noise-free samples, because it should contain none of the
    // noise.
    double worst = 0;
    for (int32_t k = 0; k < s.n; ++k)
        worst = std::max(worst, std::fabs(out[k] - clean[k]));
    EXPECT_LT(worst, 0.5);

    // Mode 2: the residual; pipe 1 masked gives 0 there.
    load(y, 2);
    bits_data.residualMode = EBITS_RESID_RECORD;
    // The mask has a bit for each pipe, so 2 means pipe 1, the odd samples.
    bits_data.maskedPipes = 2;
    ASSERT_EQ(0, computeBits(nullptr, 100));
    // A copy is needed because the next fit overwrites the output buffer.
    std::vector<float> residual(out.begin(), out.begin() + s.n);
    for (int32_t k = 0; k < s.n; ++k) {
        if (k % 2 == 1)
            ASSERT_EQ(0.0f, residual[k]) << k;
        else
            ASSERT_NEAR(y[k] - clean[k], residual[k], 0.5) << k;
    }

    // Mode 3: the same residuals, ordered by the sine's phase at each sample.
    load(y, 2);
    // The mask from the previous mode is still set, as load leaves it alone, so the masked zeros
    // take part in the ordering too.
    bits_data.residualMode = EBITS_RESID_BY_PHASE;
    ASSERT_EQ(0, computeBits(nullptr, 100));
    const double w = 2 * kPi * bits_data.freq / s.n;
    std::vector<int32_t> order(s.n);
    std::iota(order.begin(), order.end(), 0);
    // The fit is a cosine with its phase subtracted; 90 degrees more turns it into a sine's phase,
    // and a further 360 keeps the sum positive, so trunc folds it into one turn. With phase 40,
    // sample 0 is at 410 degrees, which folds to 50.
    auto phaseOf = [&](int32_t k) {
        const double p = w * k + (450 - bits_data.phase) * 2 * kPi / 360;
        return p - std::trunc(p / (2 * kPi)) * 2 * kPi;
    };
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return phaseOf(a) < phaseOf(b); });
    // Place k of the output must hold the residual of the sample with the k-th smallest phase. The
    // fitted frequency and phase are used for the ordering, since the true values could swap
    // samples of nearly equal phase.
    for (int32_t k = 0; k < s.n; ++k)
        ASSERT_NEAR(residual[order[k]], out[k], 1e-3) << k;
}

}  // namespace
