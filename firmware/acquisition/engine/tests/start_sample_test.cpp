// Trigger point and start sample from latched trigger-position records.
#include <gtest/gtest.h>

#include <cmath>

#include "acquisition/acq_setup_records.h"
#include "acquisition/start_sample.h"
#include "acquisition/ti_limits.h"
#include "run_in_task.h"
#include "trigger/trigger_skew.h"

using fwtest::LogCapture;
using fwtest::runInTaskState;

namespace {

constexpr uint32_t DIGsample = 0x000A0004;
constexpr uint32_t DIGpkDetect = 0x000A8004;

// Times in whole samples: sample interval 1 s, BTL base 1 s with 1/16 s steps, an
// interpolator whose count 800 means no time (gain 32767, zero offset 0, full
// scale 800). With BTL bits 0 and that count the trigger point lies
// postTTime + 1 + skew samples before the latched address.
class StartSample : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = tSetup;
        tSetup = TimebaseSetup{};
        tSetup.siVal = 1.0f;
        tSetup.btlTimeBase = 1.0;
        tSetup.btlStep = 0.0625;
        tSetup.bytesPerPoint = 2;
        tSetup.decimation = 1;
        tSetup.deciIlvRatio = 1;
        tSetup.ilvRatio = 1;
        tSetup.hwAcqMode = DIGsample;
        cc_acqTICons[0][0] = TiCalEntry{};
        cc_acqTICons[0][0].fullScale = 800;
        cc_acqTICons[0][0].gain = 32767;
        assignTIcalScaling(0, 0);
        absGlitchFilterSkew = 0.0f;
    }
    void TearDown() override { tSetup = saved_; }

    // Frame at blocks 32 to 95 (bytes 1024 to 3071), trigger latched at address.
    static AcqTrigPosRecord record(uint32_t address)
    {
        AcqTrigPosRecord r{};
        r.frameStart = 32;
        r.frameStop = 95;
        r.acqAddrHigh = static_cast<uint16_t>(address >> 16);
        r.acqAddrLow = static_cast<uint16_t>(address & 0xFFFF);
        r.tiCountHigh = 800 >> 8;
        r.tiCountLow = 800 & 0xFF;
        return r;
    }

private:
    TimebaseSetup saved_{};
};

}  // namespace

TEST_F(StartSample, TriggerPointAddressAndFraction)
{
    // Latched 0x1005: last point 0x1000 - 2 + 32 = 4126, offset 5 | 0x20 = 37.
    struct Case {
        double postTTime, skew;
        int32_t address;
        double fraction;
    } cases[] = {
        {1.0, 0.25, 4126 + 37 - 2 * 2 - 1, 0.75},   // p = -2.25
        {-3.0, -0.5, 4126 + 37 + 2 * 2, 0.5},       // p = 2.5
        {-1.0, 0.0, 4126 + 37, 0.0},                // p = 0
    };
    for (const Case& c : cases) {
        tSetup.postTTime = c.postTTime;
        const AcqTrigPosRecord r = record(0x1005);
        double fraction = -1;
        EXPECT_EQ(c.address, relativeTrigPos(&r, &fraction, c.skew)) << c.postTTime;
        EXPECT_DOUBLE_EQ(c.fraction, fraction) << c.postTTime;
        EXPECT_DOUBLE_EQ(c.postTTime + 1.0, ptTime);
    }
}

TEST_F(StartSample, ComponentsOfARecord)
{
    AcqTrigPosRecord r = record(0x21005);
    EXPECT_EQ(1024, startGet(&r));
    EXPECT_EQ(3071, stopGet(&r));
    EXPECT_EQ(0x21000 - 2 + 32, lastPointGet(&r));

    // BTL counts from btlHack on take the doubled base time.
    r.btlBits = 19;
    EXPECT_DOUBLE_EQ(1.0 - 19 * 0.0625, btlTimeGet(&r));
    r.btlBits = 20 | 0x20;   // bit 5 is not part of the count
    EXPECT_DOUBLE_EQ(2.0 - 20 * 0.0625, btlTimeGet(&r));

    // Decimation fraction: (5 - 1) / 8 = 0.5 -> 0.5; 16 / 8 = 2 -> 0.
    r.dcntr1 = 5;
    r.dstate = 1;
    tSetup.decimation = 8;
    EXPECT_DOUBLE_EQ(0.5, dfracGet(&r));
    r.dcntr1 = 17;
    EXPECT_DOUBLE_EQ(0.0, dfracGet(&r));

    // Interleave correction: none with a ratio of 1; with 2, DSTATE bit 13 picks
    // the half and the low address bits add (5 x 1) / 4.
    EXPECT_DOUBLE_EQ(0.0, intvcntGet(&r));
    tSetup.deciIlvRatio = 2;
    tSetup.ilvRatio = 4;
    r.dstate = 0;
    EXPECT_DOUBLE_EQ(16 + 1.25, intvcntGet(&r));
    r.dstate = 1 << 13;
    EXPECT_DOUBLE_EQ(1.25, intvcntGet(&r));
}

TEST_F(StartSample, InterpolatorCountsAreClampedTwentyBeyondTheCalibratedSpan)
{
    struct Case {
        int count;
        double time;
    } cases[] = {
        {500, 400 * 0.0625 / 800 - 0.0625},
        {0x1FFF, 820 * 0.0625 / 800 - 0.0625},
        {0, -20 * 0.0625 / 800 - 0.0625},
    };
    tiCalVals->zeroOffset = 100;
    for (const Case& c : cases) {
        AcqTrigPosRecord r = record(0);
        r.tiCountHigh = static_cast<uint8_t>(c.count >> 8);
        r.tiCountLow = static_cast<uint8_t>(c.count & 0xFF);
        EXPECT_DOUBLE_EQ(c.time, tiTimeGet(&r)) << c.count;
    }
    EXPECT_EQ(3, tiCalVals->sampleCount);   // each count tracked
}

// An interpolator not yet calibrated (full scale 0, as at load) gives the middle of
// the BTL step, so the trigger position stays a number.
TEST_F(StartSample, AnUncalibratedInterpolatorGivesTheMiddleOfTheStepNotNaN)
{
    tiCalVals->fullScale = 0;
    AcqTrigPosRecord r = record(0);
    r.tiCountLow = 200;
    EXPECT_DOUBLE_EQ(-0.5 * tSetup.btlStep, tiTimeGet(&r));
    double fraction = -1;
    relativeTrigPos(&r, &fraction, 0.0);
    EXPECT_FALSE(std::isnan(fraction));
    EXPECT_GE(fraction, 0.0);
    EXPECT_LE(fraction, 1.0);
}

// With postTTime -1 the trigger point is the latched address's block + 30 plus its
// offset (low five bits | 0x20): latched 2016 -> 2078, 1024 -> 1086, 2017 -> 2079.
TEST_F(StartSample, StartWrapsIntoTheFrameAndPeakDetectKeepsPairsAligned)
{
    tSetup.postTTime = -1.0;
    struct Case {
        uint32_t latched;
        uint32_t frameStop;
        double preTTime;
        uint32_t mode;
        int32_t start;
    } cases[] = {
        {2016, 95, 100, DIGsample, 1878},
        // Trigger point in the frame's first bytes: the start wraps to its end part.
        {1024, 95, 100, DIGsample, 1086 - 200 + 2048},
        {2017, 95, 100, DIGsample, 1879},
        {2017, 95, 100, DIGpkDetect, 1878},
        // 4064 + 30 + 33 = 4127, 15 samples back: 4097, even 4096.
        {4065, 255, 15, DIGsample, 4097},
        {4065, 255, 15, DIGpkDetect, 4096},
    };
    for (const Case& c : cases) {
        tSetup.preTTime = c.preTTime;
        tSetup.hwAcqMode = c.mode;
        AcqTrigPosRecord r = record(c.latched);
        r.frameStop = c.frameStop;
        double fraction = 0;
        EXPECT_EQ(c.start, startOfRecord(&r, &fraction, 0.0, nullptr)) << c.latched << " " << c.mode;
    }
    // A target area lies after the trigger point.
    tSetup.hwAcqMode = DIGsample;
    AcqTrigPosRecord r = record(2016);
    double fraction = 0;
    const double target = 10.0;
    EXPECT_EQ(2078 + 20, startOfRecord(&r, &fraction, 0.0, &target));
}

TEST_F(StartSample, TriggerPointFarBeforeTheFrameEndsAtTheFrameStop)
{
    // Latched 0: trigger point 62 - 2 x (postTTime + 1); the frame is 2048 bytes from 1024.
    tSetup.preTTime = 0;
    struct Case {
        double postTTime;
        int32_t start;
    } cases[] = {
        {-1.0, 62 + 2048},               // one wrap
        // Two wraps; a whole negative p still takes the byte before (fraction 1).
        {1000.0, 62 - 2002 - 1 + 2 * 2048},
        {1600.0, 3071},                  // a third wrap ends at the frame stop
    };
    for (const Case& c : cases) {
        tSetup.postTTime = c.postTTime;
        AcqTrigPosRecord r = record(0);
        double fraction = 0;
        EXPECT_EQ(c.start, startOfRecord(&r, &fraction, 0.0, nullptr)) << c.postTTime;
    }
}

TEST_F(StartSample, UnplaceableStartIsClampedOnceLoggedWithoutSkewConstantElseFatal)
{
    // Trigger point 2078, 3200 bytes of pre-trigger: not inside a 2048-byte frame.
    tSetup.postTTime = -1.0;
    tSetup.preTTime = 1600;
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        AcqTrigPosRecord r = record(2016);
        double fraction = 0;
        EXPECT_EQ(1024, startOfRecord(&r, &fraction, 0.0, nullptr));
    }
    EXPECT_EQ(1, log.count("invalid absGlitchFilterSkewConst; factory cal required\n"));
    // A pre-trigger time billions of samples long, or no number at all, is as
    // unplaceable, with no int overflow on the way.
    for (const double pre : {1e12, std::nan("")}) {
        tSetup.preTTime = pre;
        AcqTrigPosRecord r = record(2016);
        double fraction = 0;
        EXPECT_EQ(1024, startOfRecord(&r, &fraction, 0.0, nullptr)) << pre;
    }
    tSetup.preTTime = 1600;

    absGlitchFilterSkew = 1e-9f;
    EXPECT_EQ(1, runInTaskState([] {
        AcqTrigPosRecord r = record(2016);
        double fraction = 0;
        startOfRecord(&r, &fraction, 0.0, nullptr);
    }));
    EXPECT_EQ(1, log.count("Assertion failed: 0, file "));
    absGlitchFilterSkew = 0.0f;
}

TEST_F(StartSample, ZeroSampleIntervalAsserts)
{
    LogCapture log;
    tSetup.siVal = 0.0f;
    EXPECT_EQ(1, runInTaskState([] {
        AcqTrigPosRecord r{};
        double fraction = 0;
        relativeStartSampleFind(&r, 0, &fraction, 0, 0.0);
    }));
    EXPECT_EQ(1, log.count("Assertion failed: tSetup.siVal != 0"));
}

TEST_F(StartSample, CheckStartAddrMovesAnAddressBeyondTheFrameDownOneLength)
{
    const AcqTrigPosRecord r = record(0);
    int32_t inside = 2 * 95;
    int32_t beyond = 2 * 95 + 3;
    EXPECT_EQ(0, checkStartAddr(2, &r, &inside));
    EXPECT_EQ(0, checkStartAddr(2, &r, &beyond));
    EXPECT_EQ(2 * 95, inside);
    EXPECT_EQ(2 * 95 + 3 - (2 * 95 - 2 * 32) - 1, beyond);
}
