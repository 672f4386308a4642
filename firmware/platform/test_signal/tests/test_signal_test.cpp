// The simulated test signal: its waveforms, the records wfmGet fills from it,
// the noise it draws and the glitch that moves from record to record.
#include "platform/test_signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/random_lib.h"
#include "platform/sys_log.h"
#include "run_in_task.h"

namespace {

// One record is also one period of the default signal, so tests index both with the same modulus.
constexpr int kPeriod = Signal::kRecordPeriod;

// Variance of trunc(Y) for Y normal with mean 0 and standard deviation sigma.
double truncatedNormalVariance(double sigma)
{
    // Standard normal distribution function, written with erfc.
    auto phi = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    double v = 0.0;
    // trunc(Y) is k for Y from k up to k + 1 and -k on the mirrored range, so each k adds 2 k^2
    // P(k <= Y < k + 1). With sigma 1 the terms 0.272 + 0.171 + 0.024 + 0.001 give about 0.468.
    // Stopping at 59 loses nothing visible for the sigmas used here: 60 is 12 sigmas at sigma 5.
    for (int k = 1; k < 60; ++k) v += 2.0 * k * k * (phi((k + 1) / sigma) - phi(k / sigma));
    return v;
}

// Each test starts from the default parameters, as setupTestSig fills TestSig again, so tests may
// change its fields without putting them back. The random generator is not reseeded by this: noise
// and glitch positions depend on what was drawn before, hence the statistical checks below.
class TestSignalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        semInitForQueueCheckLogMsg();
        // Cleared before setupTestSig, which logs when it is non-zero.
        SysGenDebug = 0;
        simDebugMag = 1;
        setupTestSig();
    }
    void TearDown() override
    {
        SysGenDebug = 0;
        simDebugMag = 1;
    }
    // A copy of the samples, to be taken before a glitch is switched on: getSigRecord changes the
    // samples in place.
    std::vector<int16_t> clean() const
    {
        return std::vector<int16_t>(TestSig.samples, TestSig.samples + Signal::kSampleCount);
    }
};

}  // namespace

// First in the file: it needs a process in which nothing has drawn yet.
TEST(TestSignalStart, FirstSetUpDrawsTheNoiseOfTheDefaultSeeds)
{
    // A plain TEST, since the fixture's SetUp would already have drawn one noise table.
    semInitForQueueCheckLogMsg();
    setupTestSig();
    // Copied because the next set-up overwrites the table.
    const std::vector<int16_t> first(TestSig.noise, TestSig.noise + Signal::kNoiseCount);
    EXPECT_EQ(&TestSig, myTempSig);

    // Seeding explicitly and getting the same table pins these two numbers as the seeds an
    // untouched process starts from.
    setall(1234567890, 123456789);
    setupTestSig();
    const std::vector<int16_t> again(TestSig.noise, TestSig.noise + Signal::kNoiseCount);
    EXPECT_EQ(first, again);

    // Another start point gives another table.
    setall(1, 2);
    setupTestSig();
    EXPECT_NE(first, std::vector<int16_t>(TestSig.noise, TestSig.noise + Signal::kNoiseCount));
}

TEST_F(TestSignalTest, SetUpSineHoldsFivePeriodsOfPlusMinus25CountsTimes256)
{
    // Without noise, and with offset 0 and multiplier 1, the output is the samples times 256.
    TestSig.noiseKind = kSigNone;
    std::vector<int16_t> values(kPeriod);
    wfmGet(values.data(), kPeriod, 0);

    // sin(2 pi * 5 j / 500) * 25, truncated toward zero.
    const struct {
        int j;
        int counts;
    } points[] = {{0, 0}, {10, 14}, {25, 25}, {50, 0}, {60, -14}, {75, -25}, {90, -14}, {425, 25}};
    // Sample 10 is a tenth of a period in: 25 * sin(36 degrees) = 14.69, truncated to 14. Sample
    // 60 gives -14, where rounding down would give -15.
    for (const auto& p : points) EXPECT_EQ(p.counts * 256, values[p.j]) << "sample " << p.j;
    EXPECT_EQ(25 * 256, *std::max_element(values.begin(), values.end()));
    EXPECT_EQ(-25 * 256, *std::min_element(values.begin(), values.end()));

    // Counts the upward zero crossings. The test is <= 0 because each period starts on a sample of
    // exactly 0, sample 0 included; the step from -1 to 0 does not count, so no crossing is
    // counted twice.
    int rising = 0;
    for (int j = 0; j + 1 < kPeriod; ++j) rising += values[j] <= 0 && values[j + 1] > 0;
    EXPECT_EQ(5, rising);
}

TEST_F(TestSignalTest, LongRequestRepeatsTheRecordAndItsNoiseEvery500Samples)
{
    // The counter runs on across tests, so only differences from here are checked.
    const int before = wfmGetCount;
    std::vector<int16_t> values(1200);
    wfmGet(values.data(), 1200, 0);
    // The index drawn by the call just made; the next wfmGet replaces it.
    const int index = TestSig.getNoiseIndex();
    ASSERT_LE(index, 0x7FF);
    for (int i = 0; i < 1200; ++i) {
        // Signal and noise restart together: value 700 is sample 200 plus noise entry index + 200.
        // The highest entry reached is 2047 + 499 = 2546, well inside the table.
        const int k = i % kPeriod;
        ASSERT_EQ((TestSig.samples[k] + TestSig.noise[index + k]) * 256, values[i]) << "sample " << i;
    }
    EXPECT_EQ(before + 1, wfmGetCount);

    // Each record starts its noise at a newly drawn index.
    std::set<int> indices;
    // Ten samples are enough, as the index is drawn per call. Twenty draws out of 2048 may repeat
    // now and then, so more than 10 different ones are asked for, not 20.
    for (int r = 0; r < 20; ++r) {
        wfmGet(values.data(), 10, 0);
        indices.insert(TestSig.getNoiseIndex());
    }
    EXPECT_GT(indices.size(), 10u);
    EXPECT_EQ(before + 21, wfmGetCount);
}

TEST_F(TestSignalTest, OffsetAndMagnifierScaleTheOutput)
{
    TestSig.noiseKind = kSigNone;
    simDebugMag = 3;
    std::vector<int16_t> values(100);
    wfmGet(values.data(), 100, -2);
    // The offset is added before the multiplication: a sample of 25 gives (25 - 2) * 3 = 69
    // counts, not 25 * 3 - 2 = 73.
    for (int i = 0; i < 100; ++i) ASSERT_EQ((TestSig.samples[i] - 2) * 3 * 256, values[i]);

    // The shift keeps the low 16 bits, as the board's int16 store does.
    simDebugMag = 1;
    // Sample 0 of the sine is 0, so the offset stands alone; the stored value is 51200 - 65536 =
    // -14336.
    wfmGet(values.data(), 1, 200);   // 200 * 256 = 51200 wraps
    EXPECT_EQ(static_cast<int16_t>(51200), values[0]);
}

TEST_F(TestSignalTest, NoiseHasTheConfiguredMeanAndSpreadOverALongRun)
{
    // Amplitudes become whole counts first: 0.1 * 25 = 2.5 gives a = 2 and 0.4 * 25 gives a = 10.
    // The expected variances are in counts squared.
    const struct {
        uint8_t kind;
        float amplitude;
        double variance;
    } cases[] = {
        // Gaussian: trunc(N(0, 50 a)) / 100 is trunc of a normal with sigma a / 2.
        {kSigGaussian, 0.1f, truncatedNormalVariance(1.0)},
        {kSigGaussian, 0.4f, truncatedNormalVariance(5.0)},
        // Uniform: trunc of U(-a, a); a = 2 gives -1, 0, 1 with 1/4, 1/2, 1/4.
        {kSigUniform, 0.1f, 0.5},
        {kSigUniform, 0.4f, 2.0 * 285 / 20},   // a = 10: 2 * (1 + 4 + ... + 81) / 20
    };
    for (const auto& c : cases) {
        TestSig.noiseKind = c.kind;
        TestSig.noiseAmplitude = c.amplitude;
        // The table was drawn at set-up; a new kind or amplitude reaches it only by drawing it
        // again.
        TestSig.buildNoise();
        std::vector<int16_t> values(kPeriod);
        double sum = 0.0, sumSq = 0.0;
        const int records = 400;
        for (int r = 0; r < records; ++r) {
            wfmGet(values.data(), kPeriod, 0);
            for (int k = 0; k < kPeriod; ++k) {
                // Every output is a multiple of 256, so the division undoes the shift exactly, and
                // subtracting the sample leaves the noise. The sine's 25 counts leave about 100
                // for noise before the int16 would wrap.
                const double n = values[k] / 256 - TestSig.samples[k];
                sum += n;
                sumSq += n * n;
            }
        }
        // These 200000 values are far from independent: they overlap in entries 0 to 2047 + 499,
        // which is why the mean's tolerance divides by 2547 instead.
        const double count = double(records) * kPeriod;
        const double mean = sum / count;
        // The records share the first 2547 table entries: their sampling error rules.
        EXPECT_NEAR(0.0, mean, 4.0 * std::sqrt(c.variance / 2547)) << int(c.kind) << " " << c.amplitude;
        EXPECT_NEAR(c.variance, sumSq / count - mean * mean, 0.1 * c.variance)
            << int(c.kind) << " " << c.amplitude;
    }
}

TEST_F(TestSignalTest, SetUpGaussianNoiseIsMostlyZeroOrOneCount)
{
    int small = 0;
    // Table entries are the normal draw divided by 100 and truncated, so -1, 0 and 1 cover every
    // draw between -200 and 200. The tolerance is over six standard errors for 8192 entries (about
    // 0.0023 each).
    for (int16_t n : TestSig.noise) small += n >= -1 && n <= 1;
    // P(|N(0, 100)| < 200) = 0.954.
    EXPECT_NEAR(0.954, double(small) / Signal::kNoiseCount, 0.015);
}

TEST_F(TestSignalTest, WithoutGlitchTheRecordNeverChanges)
{
    // Set-up leaves the glitch off, so 50 draws must leave all 5000 samples as they were.
    const std::vector<int16_t> before = clean();
    for (int r = 0; r < 50; ++r) {
        const int16_t* rec = TestSig.getSigRecord();
        ASSERT_TRUE(std::equal(before.begin(), before.end(), rec)) << "record " << r;
    }
}

TEST_F(TestSignalTest, GlitchReplacesThePreviousOneEachRecord)
{
    const std::vector<int16_t> base = clean();
    const struct {
        uint8_t kind;
        float width;
        float position;
        float probability;
        int count;        // samples raised by one count in every record
        int fixedStart;   // -1: anywhere
    } cases[] = {
        {kSigRandomGlitch, 10.0f, 0.25f, 1.0f, 50, -1},
        {1, 10.0f, 25.0f, 1.0f, 50, 125},
        {kSigRandomGlitch, 0.05f, 0.25f, 1.0f, 0, -1},   // trunc(0.25) samples
        {kSigRandomGlitch, 10.0f, 0.25f, 0.0f, 0, -1},   // never drawn
    };
    // Width and position are percentages of the 500-sample length: 10 percent is 50 samples, and
    // position 25 puts the start at 125. The random kind ignores the position.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " width " + std::to_string(c.width));
        // Samples and glitchCount are reset together: a count left over with restored samples
        // would have the next draw take out a glitch that is no longer there.
        std::copy(base.begin(), base.end(), TestSig.samples);
        TestSig.glitchCount = 0;
        TestSig.glitchKind = c.kind;
        TestSig.glitchWidth = c.width;
        TestSig.glitchPosition = c.position;
        TestSig.glitchProbability = c.probability;
        std::set<int> starts;
        for (int r = 0; r < 20; ++r) {
            const int16_t* rec = TestSig.getSigRecord();
            std::vector<int> raised;
            for (int j = 0; j < Signal::kSampleCount; ++j) {
                // A glitch left in from the record before would show as a sample two counts up
                // where both overlap, or as more than c.count raised samples where they do not.
                ASSERT_TRUE(rec[j] == base[j] || rec[j] == base[j] + 1) << "sample " << j;
                if (rec[j] != base[j]) raised.push_back(j);
            }
            ASSERT_EQ(size_t(c.count), raised.size());
            if (raised.empty()) continue;
            // With exactly c.count samples raised, this span proves them to be one unbroken run,
            // such as 125 to 174.
            EXPECT_EQ(raised.front() + c.count - 1, raised.back());
            if (c.fixedStart >= 0) {
                EXPECT_EQ(c.fixedStart, raised.front());
            }
            starts.insert(raised.front());
        }
        if (c.count && c.fixedStart < 0) {
            EXPECT_GT(starts.size(), 5u);
        }
        // One more draw with the kind set to none takes the last glitch out and adds no other.
        TestSig.glitchKind = kSigNone;
        TestSig.getSigRecord();
        ASSERT_TRUE(std::equal(base.begin(), base.end(), TestSig.samples));
    }
}

TEST_F(TestSignalTest, WaveformKindsBuildTheirPeriod)
{
    // The offset has two units: constant, pulse and sine add it in counts, the triangle in
    // divisions, so offset 1 lifts its sample 0 to 25. Triangle sample 10 has e = 2.1 * 0.2 =
    // 0.42, hence 10 counts, or 35 with the offset. Clipped, sample 1 is already 0.42 and sample
    // 10 would be 4.2, so it is held at 1.05 * 25 = 26.
    const struct {
        uint8_t kind;
        float amplitude;
        int16_t offset;
        std::vector<std::pair<int, int>> points;   // (sample, counts)
        int max, min;                              // over one period
    } cases[] = {
        {kSigConstant, 2.0f, 3, {{0, 3}, {250, 3}, {499, 3}, {500, 3}}, 3, 3},
        // Samples trunc(0.3 L) to trunc(0.31 L) - 1 carry trunc(A * 25) more.
        {kSigPulse, 2.0f, 1, {{149, 1}, {150, 51}, {154, 51}, {155, 1}, {500, 1}}, 51, 1},
        {kSigSine, 2.0f, 4, {{0, 4}, {25, 29}, {75, -21}}, 29, -21},
        // 5 periods: phase 0.01 per sample; 25 (e + O) truncated.
        {kSigTriangle, 2.1f, 0, {{0, 0}, {10, 10}, {32, 18}, {82, -18}, {110, 10}}, 26, -26},
        {kSigTriangle, 2.1f, 1, {{0, 25}, {10, 35}}, 51, -1},
        // Ten times the amplitude, clamped to trunc((O -+ A/2) * 25).
        {kSigClippedTriangle, 2.1f, 0, {{1, 10}, {10, 26}, {82, -26}}, 26, -26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " offset " + std::to_string(c.offset));
        TestSig.waveformKind = c.kind;
        TestSig.amplitude = c.amplitude;
        TestSig.offset = c.offset;
        TestSig.buildSignal();
        // Points at sample 500 and beyond the first period check that the table goes on past one
        // record.
        for (const auto& [j, counts] : c.points) EXPECT_EQ(counts, TestSig.samples[j]) << "sample " << j;
        EXPECT_EQ(c.max, *std::max_element(TestSig.samples, TestSig.samples + kPeriod));
        EXPECT_EQ(c.min, *std::min_element(TestSig.samples, TestSig.samples + kPeriod));
    }

    // An unknown kind leaves the samples as they were.
    std::fill(TestSig.samples, TestSig.samples + Signal::kSampleCount, int16_t{7});
    // Equal minimum and maximum of 7 below prove that not one sample was written.
    TestSig.waveformKind = 99;
    TestSig.buildSignal();
    EXPECT_EQ(7, *std::min_element(TestSig.samples, TestSig.samples + Signal::kSampleCount));
    EXPECT_EQ(7, *std::max_element(TestSig.samples, TestSig.samples + Signal::kSampleCount));
}

TEST_F(TestSignalTest, SetUpLogsOnlyWhenSysGenDebugIsSet)
{
    fwtest::LogCapture log;
    setupTestSig();
    initTestSig();
    EXPECT_TRUE(log.lines().empty());

    SysGenDebug = 1;
    setupTestSig();
    initTestSig();
    // The whole list is compared in order, so a missing, repeated or extra line fails too.
    const std::vector<std::string> expected = {
        "About to run the constructor for TestSig.\n",
        "About to run the setup code for TestSig.\n",
        "About to leave setupTestSig.\n",
        "About to run the global constructor in TestSig.\n",
    };
    EXPECT_EQ(expected, log.lines());
}
