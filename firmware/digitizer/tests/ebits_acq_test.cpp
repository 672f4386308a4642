// The effective-bits analysis of a normal acquisition: the part of the record it
// analyses, the residual display replacing only those samples, the residual
// request's modes and masked pipes, and work buffers held by another analysis
// left alone.
#include "digitizer/ebits_acq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "acqboard_registers.h"
#include "digitizer/acq_frames_report.h"
#include "digitizer/ebits.h"
#include "hw_db_fixture.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/wfm_mem.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A sine of signed levels around 0 as records hold them (8-bit levels in the high
// byte, two's complement, so it crosses 0 / -1 every half period), with a small
// fixed noise.
std::vector<int16_t> record(int32_t length)
{
    std::vector<int16_t> r(length);
    for (int32_t k = 0; k < length; ++k) {
        const double level = 90 * std::sin(2 * kPi * 0.0373 * k) + 0.3 * std::sin(1.7 * k * k);
        r[k] = static_cast<int16_t>(std::lround(level * 256));
    }
    return r;
}

class EbitsOfNormalAcq : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        raxInit();
        acqboardRegistersInstall();
        raxRequireInitOf(&DEMUX);
        hwtest::startDatabase(8 << 20);
        if (!wfmMemInitialized)   // once per program, with its database
            wfmMemInit(0);
    }
    void SetUp() override
    {
        ASSERT_TRUE(wfmMemInitialized);
        showEbitsError(0, 0);
        freeBefore = wfmMemPartFindMax();
    }
    void TearDown() override
    {
        showEbitsError(0, 0);
        EXPECT_EQ(freeBefore, wfmMemPartFindMax()) << "work buffers left allocated";
    }
    int freeBefore = 0;
};

TEST_F(EbitsOfNormalAcq, AnalysesAtMost50000PointsFromTheFirstWholePipeGroup)
{
    // L 60000 and 4 pipes from position 2: samples 2 on, 49996 of them.
    std::vector<int16_t> r = record(60000);
    const std::vector<int16_t> original = r;
    showEbitsError(2, 0);
    testing::internal::CaptureStdout();
    ebitsOfNormalAcq(0, r.data(), 60000, 4, 2, 100);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(49996, bits_data.count);
    EXPECT_EQ(4, bits_data.pipes);
    EXPECT_NEAR(0.0373 * 49996, bits_data.freq, 0.01);
    EXPECT_EQ(original[0], r[0]);
    EXPECT_EQ(original[1], r[1]);
    for (int32_t k = 2; k < 2 + 49996; ++k)
        ASSERT_LT(std::abs(r[k]), 256) << "sample " << k << " is not the residual";
    for (int32_t k = 2 + 49996; k < 60000; ++k)
        ASSERT_EQ(original[k], r[k]) << "sample " << k << " was not analysed";
    EXPECT_EQ(2, ebitsDebug) << "the residual display lasts";
    EXPECT_EQ(nullptr, input_data);
    EXPECT_EQ(nullptr, error_data);
    // Ended: the next record stays as acquired.
    showEbitsError(0, 0);
    EXPECT_EQ(0, ebitsDebug);
    r = original;
    testing::internal::CaptureStdout();
    ebitsOfNormalAcq(0, r.data(), 60000, 4, 2, 100);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(original, r);
}

TEST_F(EbitsOfNormalAcq, UnknownResidualModeIsTheResidualAndMaskedPipesPrintOnce)
{
    std::vector<int16_t> r = record(8000);
    showEbitsError(9, 0x2);
    EXPECT_EQ(EBITS_RESID_RECORD, ebitsResidualRequest());
    testing::internal::CaptureStdout();
    ebitsOfNormalAcq(0, r.data(), 8000, 2, 0, 400);
    std::string out = testing::internal::GetCapturedStdout();
    const std::string header = "Pipe(s) with output masked\n";
    EXPECT_NE(std::string::npos, out.find(header)) << out;
    // Pipe 1 masked: every other analysed sample (from sample 2) is 0.
    for (int32_t k = 2; k < 7998; ++k) {
        if ((k - 2) % 2 == 1)
            ASSERT_EQ(0, r[k]) << k;
        else
            ASSERT_LT(std::abs(r[k]), 256) << k;
    }
    testing::internal::CaptureStdout();
    ebitsOfNormalAcq(0, r.data(), 8000, 2, 0, 400);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, out.find(header)) << "printed twice";
}

TEST_F(EbitsOfNormalAcq, BuffersHeldByAnotherAnalysisAreLeftAlone)
{
    // Another analysis holds buffers of 1000 points: a record of 8000 is not analysed,
    // its buffers are neither written nor freed.
    std::vector<float> held(1000, 7.0f);
    input_data = fft_real = fft_comp = error_data = held.data();
    ebitsBufferPoints = 1000;
    std::vector<int16_t> r = record(8000);
    const std::vector<int16_t> original = r;
    showEbitsError(2, 0);
    testing::internal::CaptureStdout();
    ebitsOfNormalAcq(0, r.data(), 8000, 2, 0, 400);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("ebit buffers already allocated\n")) << out;
    EXPECT_NE(std::string::npos, out.find("not analysed")) << out;
    EXPECT_EQ(original, r);
    EXPECT_EQ(held.data(), input_data);
    EXPECT_EQ(1000, ebitsBufferPoints);
    for (float v : held)
        ASSERT_EQ(7.0f, v);
    input_data = fft_real = fft_comp = error_data = nullptr;
    ebitsBufferPoints = 0;
}

TEST_F(EbitsOfNormalAcq, ARecordWaveformMemoryCannotHoldIsNotAnalysed)
{
    // Four buffers of 4 x L bytes each: more than the 8 MiB partition.
    const int32_t huge = 1 << 20;
    std::vector<int16_t> r(huge, 0x1234);
    showEbitsError(2, 0);
    testing::internal::CaptureStdout();
    ebitsOfNormalAcq(0, r.data(), huge, 2, 0, 400);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("waveform memory cannot supply")) << out;
    EXPECT_EQ(nullptr, input_data);
    for (int16_t v : r)
        ASSERT_EQ(0x1234, v);
}

}  // namespace
