// Stage calibrations on the simulated front end with injected errors, the gain
// measurement beyond the CVR's reach, the bandwidth calibrations and the sanity
// check's reports.
#include "vertical/chan_cal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "../../dac/tests/vertical_board_env.h"
#include "diagnostics/event_logger.h"
#include "diagnostics/vert_cal_tables.h"
#include "cal_source_sim.h"
#include "front_end_sim.h"
#include "platform/hw/device_table_softswitches.h"
#include "platform/hw/rax_deferral.h"
#include "vertical/bw_cal.h"
#include "vertical/cal_const_desc.h"
#include "vertical/cal_dac.h"
#include "vertical/cvr_driver.h"
#include "vertical/spc_state.h"
#include "vertical/vert_cal_debug.h"
#include "vertical/vert_gain.h"
#include "vertical/vert_install.h"
#include "vertical/vert_signal_path.h"
#include "vertical/vert_time_skew.h"

namespace {

// Runs the calibration routines against a simulated front end whose errors are known, then
// compares the stored constants with the nominal values changed by those errors. FrontEndTask is
// handed to a routine and turns its requests into simulator readings, while RecordingGainCal notes
// the requested voltages without any hardware. The simulator and the constant tables outlive a
// test, so the fixture resets them for all four channels, and prepare() has to bring a channel to
// its compensation state before a routine measures it.
const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

// A calibration task on one channel of the simulated front end: it drives the real
// CVR and measures the channel's A/D input once its register writes are committed.
class FrontEndTask : public VertCalTask {
public:
    explicit FrontEndTask(uint32_t channel) : VertCalTask("tFrontEndCal", channel, 0) {}
    // Empty because the tests pass the task to the calibration routines as an argument and do the
    // work in their own thread.
    void run() override {}
    float measureDivs() override
    {
        // Register writes are deferred; without the flush the reading would show the path as it
        // was before the last change.
        flushRegisters();
        // As the A/D sees it: a trace off screen reads at the edge of its codes
        // (0..255, 128 the middle, 25 a division), never beyond.
        const double d = frontEndSimDivisions(static_cast<int>(index()), 0.0);
        // The limits differ: -128 / 25 = -5.12 and 127 / 25 = 5.08 divisions. A trace at 7
        // divisions reads 5.08, so a routine has to notice by itself that it measured off screen.
        setFloat(static_cast<float>(std::clamp(d, -128.0 / 25.0, 127.0 / 25.0)));
        return getFloat();
    }
    // The co-processor takes the calibrator's range and DAC from its serial link in
    // its own time: the board's output is awaited before anything is measured.
    float applyCVRVoltage(float volts) override
    {
        flushRegisters();
        // The leading :: picks the driver's function. What it reports as delivered, not what was
        // asked for, is returned and awaited.
        const float delivered = ::setCVR(volts);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The tolerance is 0.1 mV plus 0.1 % of the voltage, 0.6 mV at 0.5 V, so that 0 V can be
        // met as well. After ten seconds the wait ends without an error, and a calibrator that did
        // not follow shows up in the measurements instead.
        while (std::fabs(cvrSimVolts() - delivered) > 1e-4 + 1e-3 * std::fabs(delivered) &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return delivered;
    }
    void calBreak() override {}
    void setPlumbing(uint32_t) override {}
    void dbgMeasure() override {}
};

// The gain calibration thread with its CVR requests recorded instead of served.
class RecordingGainCal : public ChanCalPart2 {
public:
    explicit RecordingGainCal(uint32_t channel) : ChanCalPart2(channel) {}
    float applyCVRVoltage(float volts) override
    {
        requested.push_back(volts);
        // Slightly more than requested, so a result built from the request instead of the
        // delivered voltage fails the comparison.
        return volts * 1.001f;
    }
    std::vector<float> requested;
};

// The whole path 2 % above nominal.
constexpr double kPathGainTrim = 0.02;

class ChanCalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A static initialiser, so the installation runs once per process however many tests use
        // the fixture.
        static bool installed = (vertInstall(), true);
        (void)installed;
        vertCalTablesReset();
        vertSPCchannelErrorMask = 0;
        vertSPCactivePhase = SPC_PHASE_IDLE;
        for (VertSPCswitch& sw : vertSPCswitches)
            sw = {0, 0};
        // Errors are cleared for every channel, not just the one a test uses, because the
        // simulator keeps them from one test to the next.
        for (int ch = 0; ch < 4; ++ch) {
            frontEndSimSetErrors(ch, 0.0, 0.0, 0.0);
            for (int a = 0; a < 3; ++a)
                frontEndSimSetAttenuatorError(ch, a, 0.0, 0.0);
            for (int s = 0; s < 8; ++s)
                frontEndSimSetStepError(ch, s, 0.0, 0.0);
            frontEndSimSetDacScalingErrors(ch, 0.0, 0.0, 0.0);
            frontEndSimSetVarigainCurve(ch, 0.0, 0);
        }
        // Comes last, so messages logged during the set-up do not enter a test's counts.
        vtest::logs->clear();
    }
    void TearDown() override
    {
        // What a test left in the shared deferred list is consumed first, ahead of the calibrator
        // going to 0 V and the paths being initialised again.
        raxConsumeDeferredList(&VertCalTask::deferList);
        setCVR(0.0f);
        vertSPCchannelErrorMask = 0;
        for (int ch = 0; ch < 4; ++ch) {
            frontEndSimSetVarigainCurve(ch, 0.0, 0);
            initPathForSPC(ch, &VertCalTask::deferList);
            loadOperatingState(ch);
        }
        raxConsumeDeferredList(&VertCalTask::deferList);
    }
    // The channel at its compensation state, with the varigain fully on; the
    // internal volts per division and the full-on gain.
    static void prepare(FrontEndTask& task, float* v, float* g)
    {
        const int ch = static_cast<int>(task.index());
        // The trim cancels in a ratio to the default setting. A gain stored without that reference
        // would be about 2 % off, well beyond the 0.3 % the attenuator test allows.
        frontEndSimSetErrors(ch, kPathGainTrim, 0.0, 0.0);
        *v = initPathForSPC(ch, task.deferlist());
        *g = driveVarigainToLimit(ch, 1, task.deferlist());
        // The two calls above just queue their writes on the task's list; the path has its new
        // state after this flush.
        task.flushRegisters();
    }
};

TEST_F(ChanCalTest, GainRequestsBeyondOneVoltShareTheLoadWithTheReferenceOffsetCodes)
{
    const int ch = 1;
    // One word holds both codes, the coarse one in the upper half and the fine one in the lower:
    // 0x0A000700 is 0xA00 and 0x700. Entry 0 serves positive requests, entry 1 negative ones.
    vert100mVDac[ch][0] = 0x0A000700;
    vert100mVDac[ch][1] = 0x06000900;
    struct Case {
        // For 1.5 V the calibrator is asked for 0.5 V and delivers 0.5005 V, and the offset codes
        // account for 1.0 V, so the result is 1.5005 V. The split needs a reference of the
        // opposite sign to the request.
        float volts, ref0, ref1;
        float cvrAsked, added;
        int32_t coarse, fine;
    } cases[] = {
        {1.5f, -0.1f, 0.1f, 0.5f, 1.0f, 0xA00, 0x700},     // index 0 codes, delivered + 1.0
        {0.9f, -0.1f, 0.1f, 0.9f, 0.0f, 0x800, 0x800},     // within reach: both at mid-scale
        {-1.5f, -0.1f, 0.1f, -0.5f, -1.0f, 0x600, 0x900},  // negative side: index 1
        {1.5f, 0.1f, 0.1f, 1.5f, 0.0f, 0x800, 0x800},      // the reference would add: CVR alone
        {1.0f, -0.1f, 0.1f, 1.0f, 0.0f, 0x800, 0x800},     // exactly 1 V is within reach
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volts);
        vert100mV[ch][0] = c.ref0;
        vert100mV[ch][1] = c.ref1;
        RecordingGainCal task(ch);
        // Start codes that no case expects, so finding 0x800 afterwards proves that mid-scale was
        // written and not merely left in place.
        task.setDacInteger(&CoarseDac, 0x123);
        task.setDacInteger(&FineDac, 0x321);
        const float result = task.applyGainMeasuringCVR(c.volts);
        task.flushRegisters();
        ASSERT_EQ(1u, task.requested.size());
        EXPECT_FLOAT_EQ(c.cvrAsked, task.requested[0]);
        EXPECT_FLOAT_EQ(c.cvrAsked * 1.001f + c.added, result);
        EXPECT_EQ(c.coarse, task.getDacInteger(&CoarseDac));
        EXPECT_EQ(c.fine, task.getDacInteger(&FineDac));
    }
}

TEST_F(ChanCalTest, AttenuatorCalibrationsRecoverInjectedErrorsAndLeaveTheDefaultUnmeasured)
{
    const int ch = 2;
    frontEndSimSetAttenuatorError(ch, ATTEN_100X, 0.02, 0.0);
    frontEndSimSetAttenuatorError(ch, ATTEN_1X, -0.015, 0.004);
    FrontEndTask task(ch);
    float v = 0.0f, g = 0.0f;
    prepare(task, &v, &g);
    task.setStage(&StepGain, 0);
    const float s = gainOfStage(&StepGain, ch) / g;

    attenGainCal(&task, &Attenuation, &CoarseDac, &FineDac, 0.1f, s);
    const int d = Attenuation.defaultSetting;
    // Compared exactly: the default setting is the one the others are measured against and takes
    // its nominal value without a measurement.
    EXPECT_EQ(task.getNominal(&AttenGain, d), vertAttenGains[ch][d]) << "the reference is its nominal";
    // Indexed by attenuator setting, in step with the errors injected above.
    const float errors[3] = {0.02f, 0.0f, -0.015f};
    for (int n = 0; n < 3; ++n) {
        if (n == d)
            continue;
        // Division by the default's own error covers a default that is itself off. Against a
        // default without error, the 2 % at setting 0 must give 1.02 times its nominal; the 0.3 %
        // tolerance tells that from an uncorrected value.
        EXPECT_NEAR(task.getNominal(&AttenGain, n) * (1.0f + errors[n]) / (1.0f + errors[d]), vertAttenGains[ch][n],
                    std::fabs(task.getNominal(&AttenGain, n)) * 0.003f)
            << "setting " << n;
    }
    EXPECT_NE(0x08000800u, vert100mVDac[ch][1]) << "the reference codes were measured";
    EXPECT_EQ(0u, task.channelFailures());

    // The target is the trace with the varigain off and no calibrator, as the
    // balance calibration measures it.
    prepare(task, &v, &g);
    task.applyCVRVoltage(0.0f);
    driveVarigainToLimit(ch, 0, task.deferlist());
    const float off = task.measureWithin(CAL_ONSCREEN_DIVS);
    // The varigain was off just for the target reading; the balance calibration itself starts with
    // it fully on.
    driveVarigainToLimit(ch, 1, task.deferlist());
    task.setStage(&StepGain, 0);
    attenBalanceCal(&task, &AttenuatorImbalance, &BalanceDac, s, 0.0f, off);
    EXPECT_EQ(0.0f, vertAttenImbals[ch][AttenuatorImbalance.defaultSetting]);
    // Checks merely that a number was stored; the offset injected at 1X is not compared.
    for (int n = 0; n < 3; ++n)
        EXPECT_FALSE(std::isnan(vertAttenImbals[ch][n])) << "setting " << n;
    EXPECT_EQ(0u, task.channelFailures());
}

TEST_F(ChanCalTest, BandwidthCalibrationsStoreExactlyOneForTheDefaultGain)
{
    const int ch = 0;
    FrontEndTask task(ch);
    float v = 0.0f, g = 0.0f;
    prepare(task, &v, &g);
    const float off = bwBalanceCal(&task, &Bandwidth);
    EXPECT_EQ(vertBandwidthImbal[ch][Bandwidth.defaultSetting], off);
    bwGainCal(&task, &Bandwidth, v);
    EXPECT_EQ(1.0f, vertBandwidthGain[ch][Bandwidth.defaultSetting]);
    // A slow signal sees no bandwidth limit: the measured settings agree, whatever
    // the uncalibrated varigain leaves of the path's gain.
    const int a = Bandwidth.defaultSetting == 0 ? 1 : 0;
    const int b = Bandwidth.defaultSetting == 2 ? 1 : 2;
    EXPECT_NEAR(vertBandwidthGain[ch][a], vertBandwidthGain[ch][b], 0.002f);
    EXPECT_FALSE(std::isnan(vertBandwidthGain[ch][a]));
    EXPECT_EQ(Bandwidth.defaultSetting, getStageSetting(&Bandwidth, ch));
    // Depth 0 means that every context the routines saved on the task was also restored.
    EXPECT_EQ(0, task.contextDepth());
}

TEST_F(ChanCalTest, VarigainTableFollowsABentCurveAndAFlatOneIsNonMonotonic)
{
    struct Case {
        const char* what;
        double bend;
        int flat;
        bool fails;
    } cases[] = {{"straight", 0.0, 0, false}, {"bent", 0.3, 0, false}, {"flat", 0.0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole test, so the tables, the error mask and the log are reset
        // here for each curve; otherwise the flat case could not be told from its predecessors.
        vertCalTablesReset();
        vertSPCchannelErrorMask = 0;
        vtest::logs->clear();
        const int ch = 3;
        frontEndSimSetVarigainCurve(ch, c.bend, c.flat);
        FrontEndTask task(ch);
        float v = 0.0f, g = 0.0f;
        prepare(task, &v, &g);
        task.applyCVRVoltage(0.0f);   // the previous case ends with the calibrator on
        varigainCal(&task, &Varigain, v, task.measureWithin(CAL_ONSCREEN_DIVS));
        // Channel 3 is bit 3 of the mask, hence 8.
        EXPECT_EQ(c.fails ? 8u : 0u, task.channelFailures());
        EXPECT_EQ(c.fails, vtest::logs->count("Non monotonic varigain") > 0);
        if (!c.fails) {
            // Eight points give seven neighbouring pairs, and each pair must rise strictly: two
            // equal gains would fail as well.
            for (int i = 0; i + 1 < 8; ++i)
                EXPECT_LT(vgTableGains[ch][i], vgTableGains[ch][i + 1]) << "point " << i;
        }
        EXPECT_EQ(0, task.contextDepth());
    }
}

TEST_F(ChanCalTest, StepGainCalibrationMeasuresEachSettingsError)
{
    const int ch = 1;
    frontEndSimSetStepError(ch, 1, 0.04, 0.0);
    FrontEndTask task(ch);
    float v = 0.0f, g = 0.0f;
    prepare(task, &v, &g);
    stepgainCal(&task, &StepGain, v);
    const int d = StepGain.defaultSetting;
    for (int n = 0; n < StepGain.settingsQty; ++n) {
        // Dividing by the default's value removes what is common to all settings, such as the path
        // trim. Setting 1 must not be the default, or its ratio would be 1 whatever error is
        // injected.
        const float ratio = vertStepGains[ch][n] / vertStepGains[ch][d];
        // Stepgain, which getNominal() takes, and StepGain, the stage that is calibrated, are two
        // different objects whose names differ in the case of one letter.
        const float expected = task.getNominal(&Stepgain, n) / task.getNominal(&Stepgain, d);
        // The measurement is a sensitivity: more gain, fewer volts per division.
        EXPECT_NEAR(n == 1 ? expected / 1.04f : expected, ratio, expected * 0.01f) << "setting " << n;
    }
    EXPECT_EQ(0u, task.channelFailures());
}

TEST_F(ChanCalTest, SanityErrorsReachTheEventLogOncePerChannelAndTheLogAlways)
{
    // The event log is shared, so entries are counted from here on: three reports on two channels
    // add two entries.
    const int before = EventLoggerPtr->numberOfLogEntries();
    reportSanityError("Ch2 sanity check gain error at 5.00 mV/div : 1.01\n", 1);
    reportSanityError("Ch2 sanity check balance error at 5.00 mV/div : -1.20\n", 1);
    reportSanityError("Ch4 sanity check gain error at 5.00 mV/div : 1.50\n", 3);
    ASSERT_EQ(before + 2, EventLoggerPtr->numberOfLogEntries());
    EXPECT_EQ(1, EventLoggerPtr->logEntryAt(before).code);
    EXPECT_EQ(3, EventLoggerPtr->logEntryAt(before).client);
    EXPECT_EQ(3, EventLoggerPtr->logEntryAt(before + 1).code);
    // Bits 1 and 3, the zero-based channels of the reports, whose texts count from one as Ch2 and
    // Ch4.
    EXPECT_EQ(0xAu, vertSPCchannelErrorMask);
    EXPECT_EQ(1, vtest::logs->count("balance error at 5.00 mV/div : -1.20"));
    EXPECT_EQ(3, vtest::logs->count("sanity check"));

    // The limit belongs to the passing side: a tap of exactly 1 or -1 is accepted and 1.01 is not.
    struct {
        float tap;
        bool fails;
    } taps[] = {{1.0f, false}, {-1.0f, false}, {1.01f, true}, {-1.01f, true}, {0.0f, false}};
    for (const auto& t : taps)
        EXPECT_EQ(t.fails, sanityTapFails(t.tap)) << t.tap;
}

TEST_F(ChanCalTest, SanityWalkOfCalibratedChannelsPassesAndEndsEachTable)
{
    for (int ch = 0; ch < 4; ++ch)
        loadOperatingState(ch);
    EXPECT_EQ(0u, checkChannelSanity());
    for (int ch = 0; ch < 4; ++ch) {
        const VertRangeStress* r = vertRangeStresses[ch];
        int records = 0;
        // The table has no stored length; a record with 0 mV per division ends it.
        while (r[records].mVperDiv != 0.0f) {
            EXPECT_LE(std::fabs(r[records].gainTap), 1.0f);
            ++records;
        }
        EXPECT_EQ(22, records) << "both ends of the eleven ranges below the last";
        // The ranges are in volts and the records in millivolts, hence the factor 1000. Records
        // come in pairs, the low end of a range before its high end, which makes 2 x 11 = 22.
        EXPECT_FLOAT_EQ(gainRanges[0].low * 1000.0f, r[0].mVperDiv);
        EXPECT_FLOAT_EQ(gainRanges[0].high * 1000.0f, r[1].mVperDiv);
    }
}

}  // namespace
