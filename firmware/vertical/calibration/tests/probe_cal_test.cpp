// Probe calibration: stimulus rounding, CVR clipping, the tolerances of each
// result with their debug lines, and the calibration file (format, tag, folders,
// refused path components, a failed save).
#include "vertical/probe_cal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../../dac/tests/vertical_board_env.h"
#include "diagnostics/cal_channel_banks.h"
#include "ramDrv.h"
#include "front_end_sim.h"
#include "acqproc_sim.h"
#include "platform/hw/cvr_atten.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "probe_comp_sim.h"
#include "vertical/accessory_port.h"
#include "vertical/attached_accessory.h"
#include "vertical/probe_cc_filer.h"
#include "vertical/probe_desc.h"
#include "vertical/spc_state.h"
#include "vertical/cal_dac.h"
#include "vertical/cvr_driver.h"
#include "vertical/vert_cal_debug.h"
#include "vertical/vert_install.h"
#include "vertical/vert_signal_path.h"
#include "vertical/vert_stage.h"
#include "vxfs.h"

namespace {

// Runs while statics are initialised, before the tests start. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

// Puts the captured log into the message of a failed expectation. An empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

TEST(ProbeCalStimulus, RoundsToTheMantissaOneWhenItStartsWithOne)
{
    // In volts a mantissa that starts with 1 drops to exactly 1: 15 V becomes 10 V, while 3 V
    // stays. The ampere rows fit the same rule applied to twice the value: 0.75 A doubles to 1.5,
    // rounds to 1 and halves to 0.5, and 1.5 A doubles to 3 and stays.
    struct Case {
        float in;
        bool amps;
        float out;
    } cases[] = {{1.5f, false, 1.0f}, {3.0f, false, 3.0f},  {15.0f, false, 10.0f}, {0.5f, false, 0.5f},
                 {-1.5f, false, -1.0f}, {0.05f, false, 0.05f}, {0.75f, true, 0.5f}, {1.5f, true, 1.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.out, probeBestResolutionStimulus(c.in, c.amps)) << c.in << (c.amps ? " A" : " V");
}

TEST(ProbeCalStimulus, AmplitudeIsClippedToWhatTheProbeTakes)
{
    // The sign is dropped before the limit applies: -5 for a current probe comes back as +1.6.
    EXPECT_FLOAT_EQ(1.6f, probeClipCVRamplitude(-5.0f, true, 1.0e6f));
    EXPECT_FLOAT_EQ(10.0f, probeClipCVRamplitude(20.0f, false, 1.0e6f));
    EXPECT_FLOAT_EQ(6.0f, probeClipCVRamplitude(20.0f, false, 10.0f));   // at least 50 Ohm
    // A value inside the limit passes through without being rounded.
    EXPECT_FLOAT_EQ(1.422f, probeClipCVRamplitude(1.422f, false, 1.0e6f));
}

// A probe calibration task that never runs: its checks store into one record.
class ProbeCalChecks : public ::testing::Test {
protected:
    // The nominal gain of 0.1 and the offset correction of 1.7 are the references for the
    // percentages in the tests below. The task keeps a pointer to rec, so a stored result shows up
    // directly in the fixture.
    void SetUp() override
    {
        vertSPCchannelErrorMask = 0;
        rec = DefaultProbeInfo;
        rec.nominalGain = 0.1f;
        rec.gain = 0.1f;
        rec.imbalance = 0.0f;
        rec.offsetGainCorrection = 1.7f;
        // The argument counts channels from 0, so a failed check sets bit 1 of the error mask,
        // which is the value 2.
        cal = new ProbeCal(1);
        cal->record = &rec;
        vtest::logs->clear();
    }
    // The switches, the phase and the error mask are globals. Left set, they would carry debug
    // output or an old error into the next test.
    void TearDown() override
    {
        delete cal;
        for (VertSPCswitch& sw : vertSPCswitches)
            sw = {0, 0};
        vertSPCactivePhase = SPC_PHASE_IDLE;
        vertSPCchannelErrorMask = 0;
    }
    ProbeConfigBehavior rec{};
    ProbeCal* cal = nullptr;
};

// The rows sit on either side of the limits. With a nominal gain of 0.1, 0.1029 is stored and
// 0.0969 is refused; with a correction of 1.7, 1.85 is 8.8 % high and stored, and 1.52 is 10.6 %
// low and refused.
TEST_F(ProbeCalChecks, ResultsWithinToleranceAreStoredOutsideAreErrors)
{
    struct Case {
        const char* what;
        // A pointer to member lets one loop drive three different checks, as they share the same
        // signature.
        void (ProbeCal::*check)(float);
        float value;
        bool stored;
    } cases[] = {
        {"imbalance 0.049", &ProbeCal::vetteImbalance, 0.049f, true},
        {"imbalance -0.05", &ProbeCal::vetteImbalance, -0.05f, false},
        {"gain +2.9 %", &ProbeCal::vetteGain, 0.1029f, true},
        {"gain -3.1 %", &ProbeCal::vetteGain, 0.0969f, false},
        {"offset scaling 1.85", &ProbeCal::vetteOffsetScaling, 1.85f, true},
        {"offset scaling 1.52", &ProbeCal::vetteOffsetScaling, 1.52f, false},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that the error bit of a refused value isn't charged to the row
        // after it.
        vertSPCchannelErrorMask = 0;
        // Each row works on its own copy. The fixture's record stays as it was and serves as the
        // reference for whether something was stored.
        ProbeConfigBehavior r = rec;
        ProbeCal fresh(1);
        fresh.record = &r;
        (fresh.*c.check)(c.value);
        // A stored result is recognised by a changed field, so a row that expects storing must use
        // a value different from the starting one: 0.049 against 0, 0.1029 against 0.1, 1.85
        // against 1.7.
        const bool changed = r.imbalance != rec.imbalance || r.gain != rec.gain ||
                             r.offsetGainCorrection != rec.offsetGainCorrection;
        EXPECT_EQ(c.stored, changed) << c.what;
        EXPECT_EQ(c.stored ? 0u : 2u, vertSPCchannelErrorMask) << c.what;
    }
}

TEST_F(ProbeCalChecks, DebugLinesCarryTheNumberFormattedIntoTheText)
{
    // The lines are expected with the probe calibration phase active and the bits of the switch
    // set. The three values lie inside the tolerances, so the checks reach the point where they
    // store.
    vertSPCactivePhase = SPC_PHASE_PROBECAL;
    vertSPCswitches[1] = {0xFFFFFFFFu, 0xFFFFFFFFu};   // switch 2: constant changes
    cal->vetteImbalance(0.0125f);
    cal->vetteGain(0.101f);
    cal->vetteOffsetScaling(1.75f);
    EXPECT_EQ(1, vtest::logs->count("Setting probe imbalance = 0.0125"));
    EXPECT_EQ(1, vtest::logs->count("Setting probe gain = 0.101"));
    EXPECT_EQ(1, vtest::logs->count("Setting probe offset dac scaling = 1.75"));
}

TEST_F(ProbeCalChecks, ANegativeGainIsStoredByMagnitudeAndLogged)
{
    // The magnitude equals the nominal gain, so only the sign is unusual: the result is stored as
    // +0.1, with a log line instead of an error.
    cal->vetteGain(-0.1f);
    EXPECT_FLOAT_EQ(0.1f, rec.gain);
    EXPECT_EQ(1, vtest::logs->count("Probe output/input xfer had negative sign!"));
}

// The probe calibration's measurements on the simulated front end, with a probe
// hooked onto the compensation output: the task drives the real CVR and measures
// the channel's A/D input once its register writes are committed.
class FrontEndProbeCal : public ProbeCal {
public:
    explicit FrontEndProbeCal(uint32_t channel) : ProbeCal(channel) {}
    // Replaces the acquisition: it commits the queued writes, waits until the simulated
    // co-processor holds the same control values as the registers, then converts the simulated
    // input to clipped divisions.
    float measureDivs() override
    {
        // Has to come before the comparison below. With writes still queued, registers and
        // co-processor could agree on the old values and the measurement would be taken too early.
        flushRegisters();
        // The CVR (its range and value), coarse and probe offsets come from the co-processor, which
        // applies what it is sent a little later.
        const int c = static_cast<int>(index());
        // The four values must match in the same poll. Value 0 is the CVR, 1 + c the coarse offset
        // and 5 + c the probe offset, so channel index 1 looks at values 0, 2 and 6.
        const bool applied = vtest::eventually([c] {
            return acqprocSimCvrAttenByte() == cvrCommand[1] &&
                   acqprocSimDacValue(0) == raxRead(&DACRegisters[DAC_CVR], 0, 0) &&
                   acqprocSimDacValue(1 + c) == raxRead(&DACRegisters[DAC_CoarseOffset], 0, c) &&
                   acqprocSimDacValue(5 + c) == raxRead(&DACRegisters[DAC_ProbeOffset], 0, c);
        });
        // An EXPECT, because ASSERT macros can only be used in functions that return void. The
        // measurement goes on and returns a number even after a timeout.
        EXPECT_TRUE(applied) << "the co-processor never took the control voltages";
        // The A/D's codes 0..255 about 128, 25 a division: it clips there.
        const double d = frontEndSimDivisions(static_cast<int>(index()), 0.0);
        // The limits are -128/25 = -5.12 and 127/25 = 5.08 divisions. A reading at one of them
        // says only that the input was at least that far out.
        setFloat(static_cast<float>(std::fmin(std::fmax(d, -128.0 / 25.0), 127.0 / 25.0)));
        return getFloat();
    }
    // Sits below the task's own setCVR(), so the recorded value is the one after the conversion
    // for current probes. The leading :: picks the free driver function instead of the member of
    // the same name.
    float applyCVRVoltage(float volts) override
    {
        // Path changes still in the queue take effect before the stimulus moves.
        flushRegisters();
        requested.push_back(volts);
        return ::setCVR(volts);
    }
    // Holds the requests in order, including the 0 V that prepare() makes; tests that count them
    // clear it first.
    std::vector<float> requested;
};

class ProbeCalOnBoard : public ::testing::Test {
protected:
    static constexpr int ch = 1;
    void SetUp() override
    {
        // The static initialiser runs vertInstall() once per process, at the first test of this
        // fixture; the comma expression only supplies a value to keep.
        static bool installed = (vertInstall(), true);
        (void)installed;
        vertSPCchannelErrorMask = 0;
        vtest::logs->clear();
        rec = DefaultProbeInfo;
        rec.nominalGain = 0.1f;
        rec.gain = 0.1f;
        // A window of 10 V either way leaves the stimulus of the ordinary tests unrestricted by
        // the probe; two tests below narrow it.
        rec.maxValidInput = 10.0f;
        rec.minValidInput = -10.0f;
    }
    // Takes the simulated probe away first and then rebuilds the channel's normal path, also when
    // a failed ASSERT has left a test early with the probe still hooked on.
    void TearDown() override
    {
        probeCompSimReset();
        raxWrite(gtlRegister(GTL_ProbeComp), 0, 0, 0, nullptr);
        // Applies what the test left in the queue now, so that it can't mix with the path settings
        // queued further down.
        raxConsumeDeferredList(&VertCalTask::deferList);
        setCVR(0.0f);
        vertSPCchannelErrorMask = 0;
        vertSPCactivePhase = SPC_PHASE_IDLE;
        initPathForSPC(ch, &VertCalTask::deferList);
        loadOperatingState(ch);
        // The path was only queued by initPathForSPC(); without this second pass the next test
        // would start with the writes pending.
        raxConsumeDeferredList(&VertCalTask::deferList);
    }
    // What the calibration task does before its records: the calibration path at
    // 1X and 2 mV, the zero level through it, then the probe's output at the input.
    void prepare(FrontEndProbeCal& cal)
    {
        // The task must point at a record before a calibration starts, as the results are stored
        // through this pointer.
        cal.record = &rec;
        raxWrite(gtlRegister(GTL_ProbeComp), 0, 0, 1, nullptr);   // the CVR to the probe output
        initPathForSPC(ch, cal.deferlist());
        setStageKind(STAGE_ATTENUATION, ch, 2, cal.deferlist());
        setStageKind(STAGE_STEPGAIN, ch, 1, cal.deferlist());
        setStageKind(STAGE_COUPLER, ch, 3, cal.deferlist());
        // Read once the stages have been chosen: these two factors turn divisions into volts, as
        // the amplitude check below does by hand.
        cal.attenGain = gainOfStage(findStage(ch, STAGE_ATTENUATION), ch);
        cal.stepSensitivity = gainOfStage(findStage(ch, STAGE_STEPGAIN), ch);
        cal.refreshPath();
        // The balance level without a probe. A probe's imbalance is later added to this value, not
        // to zero.
        cal.balanceReference = cal.dacOutput(&BalanceDac);
        cal.setCVR(0.0f);
        // Measured at 0 V before the coupling changes, so the zero level belongs to the channel
        // alone. The 4.8 divisions stay inside the converter's clipping points of -5.12 and 5.08.
        cal.zeroLevel = cal.measureWithin(4.8f);
        // From here on the probe's output is at the input, and the flush makes that effective
        // before the caller goes on. Moved above the zero measurement, it would fold the probe
        // into the zero level.
        raxWrite(attenuatorRegister(ATTENUATOR_Coupling), 0, ch, 2, cal.deferlist());
        cal.flushRegisters();
    }
    ProbeConfigBehavior rec{};
};

TEST_F(ProbeCalOnBoard, AProbeGainErrorWithinToleranceAndItsImbalanceAreCalibratedOut)
{
    // Both gain errors are inside the 3 % tolerance: the simulated gains are 0.102 and 0.0975. The
    // third row checks that a perfect probe is left as it is.
    struct Case {
        double gainError, imbalance;
    } cases[] = {{0.02, 0.012}, {-0.025, -0.02}, {0.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gainError);
        vertSPCchannelErrorMask = 0;
        FrontEndProbeCal cal(ch);
        prepare(cal);
        const double gain = 0.1 * (1.0 + c.gainError);
        probeCompSimHook(ch, gain, c.imbalance, 0.0, 1.7, 0);
        // The record outlives the loop pass. Without these two lines a row would start from the
        // result of the row before.
        rec.gain = rec.nominalGain;
        rec.imbalance = 0.0f;
        cal.calibrateProbePath(true);
        EXPECT_EQ(0u, vertSPCchannelErrorMask) << joined(vtest::logs->lines());
        // The tolerance is far below the injected error: for a gain of 0.102 it is 0.0003, while a
        // record left at 0.1 would be 0.002 off.
        EXPECT_NEAR(gain, rec.gain, gain * 0.003);
        EXPECT_NEAR(c.imbalance, rec.imbalance, 0.002);

        // The acquired amplitude afterwards: a step at the tip, read back through the
        // calibrated gain, is the step that was applied.
        // The balance DAC takes out the imbalance, as the channel's offset does; the
        // tip sees the compensation output, 1.016 times the CVR.
        cal.setDac(&CoarseDac, 0.0f);
        // Shifts the channel by the imbalance just calibrated, so that both readings below fall
        // near the middle of the screen.
        cal.dacAchieveValue(&BalanceDac, cal.balanceReference + rec.imbalance, 0);
        // Declarators are evaluated from left to right, so the CVR is set before its reading is
        // taken. The sums use the voltage that setCVR() reports, not the one asked for.
        const float in1 = cal.setCVR(0.05f) * 1.016f, d1 = cal.measureDivs();
        const float in2 = cal.setCVR(-0.05f) * 1.016f, d2 = cal.measureDivs();
        // A clipped reading would make the difference too small and look like a gain error, so the
        // test stops here instead.
        ASSERT_LT(std::fabs(d1), 5.0f);
        ASSERT_LT(std::fabs(d2), 5.0f);
        // Taking the difference cancels what offset remains. At 1X, 2 mV a division and a gain of
        // 0.1, tips of +/-0.0508 V give about +/-2.54 divisions, and 5.08 x 0.002 / 1 / 0.1 =
        // 0.1016 V.
        const float volts = (d1 - d2) * cal.stepSensitivity / cal.attenGain / rec.gain;
        EXPECT_NEAR(in1 - in2, volts, (in1 - in2) * 0.005);
        cal.setCVR(0.0f);
        // The next row's prepare() measures the zero level and expects no probe on the output.
        probeCompSimUnhook(ch);
    }
}

TEST_F(ProbeCalOnBoard, AGainErrorBeyondToleranceIsACalibrationError)
{
    FrontEndProbeCal cal(ch);
    prepare(cal);
    // The gain of 0.105 is 5 % above nominal, past the 3 % tolerance, with nothing else wrong with
    // the probe.
    probeCompSimHook(ch, 0.1 * 1.05, 0.0, 0.0, 1.7, 0);
    cal.calibrateProbePath(true);
    EXPECT_EQ(1u << ch, vertSPCchannelErrorMask);
    EXPECT_FLOAT_EQ(0.1f, rec.gain);   // not stored
}

TEST_F(ProbeCalOnBoard, TheOffsetDacScalingIsMeasuredThroughTheProbe)
{
    // Record and simulated probe must agree on the offset scale of 5; the other tests hook the
    // probe with a scale of 0.
    rec.offsetScale = 5.0f;
    rec.offsetDacUpper = 0.5f;
    rec.offsetDacLower = -0.5f;
    // Against the starting 1.7 the first two corrections are 4.7 % off and pass, while 1.95 is
    // 14.7 % off and is refused.
    struct Case {
        double correction;
        bool passes;
    } cases[] = {{1.78, true}, {1.62, true}, {1.95, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.correction);
        vertSPCchannelErrorMask = 0;
        // A passing row stores its correction, so the starting value is put back for each row.
        rec.offsetGainCorrection = 1.7f;
        FrontEndProbeCal cal(ch);
        prepare(cal);
        probeCompSimHook(ch, 0.1, 0.0, 5.0, c.correction, 0);
        cal.calibrateProbePath(true);
        if (c.passes) {
            EXPECT_EQ(0u, vertSPCchannelErrorMask) << joined(vtest::logs->lines());
            // A record left at 1.7 would miss by 0.08 and fail, so this also shows that the result
            // was stored.
            EXPECT_NEAR(c.correction, rec.offsetGainCorrection, 0.02);
        } else {
            EXPECT_EQ(1u << ch, vertSPCchannelErrorMask);
            EXPECT_FLOAT_EQ(1.7f, rec.offsetGainCorrection);
        }
        probeCompSimUnhook(ch);
    }
}

TEST_F(ProbeCalOnBoard, ACurrentProbeGetsDoubledRequestsAndHalvedResultsAndNarrowWindowsOnePass)
{
    FrontEndProbeCal cal(ch);
    prepare(cal);
    cal.amps = true;
    // Drops the 0 V request made by prepare(), so that the next one is at index 0.
    cal.requested.clear();
    // For a current probe 0.25 is requested from the CVR as 0.5, and the voltage it reports is
    // halved again before it is returned.
    const float delivered = cal.setCVR(0.25f);
    ASSERT_EQ(1u, cal.requested.size());
    EXPECT_FLOAT_EQ(0.5f, cal.requested[0]);
    EXPECT_NEAR(0.25f, delivered, 0.002f);
    // The member function takes the probe type from the task, so the current limit of 1.6 applies
    // although the window allows 10.
    EXPECT_FLOAT_EQ(1.6f, cal.clipCVRamplitude(14.22f));

    // A window below 0.1 V: one pass, two points (hi and lo), and the one-pass fit.
    cal.amps = false;
    // The window is now 0.08 wide, from -0.04 to 0.04.
    rec.maxValidInput = 0.04f;
    rec.minValidInput = -0.04f;
    probeCompSimHook(ch, 1.0, 0.0, 0.0, 1.7, 0);
    // Nominal gain and simulated gain are both 1 here, so the measured gain is within tolerance
    // and no error may appear.
    rec.nominalGain = 1.0f;
    rec.gain = 1.0f;
    cal.requested.clear();
    cal.characterizeGain();
    int points = 0;
    // Requests for 0 V are not counted as stimulus points.
    for (float v : cal.requested)
        if (v != 0.0f)
            ++points;
    EXPECT_EQ(2, points);
    EXPECT_EQ(0u, vertSPCchannelErrorMask) << joined(vtest::logs->lines());
}

TEST_F(ProbeCalOnBoard, AGainWithoutTwoDistinctInputsIsACalibrationErrorNotAnAssertion)
{
    // A valid-input window of one point: a single stimulus, 0 V, measured once.
    FrontEndProbeCal cal(ch);
    prepare(cal);
    probeCompSimHook(ch, 0.1, 0.0, 0.0, 1.7, 0);
    // A gain is a slope and needs two different inputs. With both limits at 0 there is no
    // difference to divide by, and the task has to report that as an error and keep the old gain.
    rec.maxValidInput = 0.0f;
    rec.minValidInput = 0.0f;
    cal.requested.clear();
    cal.characterizeGain();
    EXPECT_EQ(1u << ch, vertSPCchannelErrorMask);
    EXPECT_EQ(1, vtest::logs->count("gain undetermined"));
    EXPECT_FLOAT_EQ(0.1f, rec.gain);
}

TEST(ProbeCalRun, AChannelWithoutBanksInUseEndsAtOnceWithoutAStatus)
{
    ProbeConfigBehavior bank = DefaultProbeInfo;
    ProbeDesc bare{&bank, 0, 1, 0, 0};   // no banks in use
    // The global table points at a local object until the entry is put back below, so the test
    // must not return in between.
    ProbeDesc* saved = probeDescriptions[2];
    probeDescriptions[2] = &bare;
    vtest::logs->clear();
    const intptr_t phase = vertSPCactivePhase;
    {
        // The inner scope destroys the task while the bare descriptor is still installed.
        ProbeCal cal(2);
        cal.run();
        EXPECT_EQ(0u, cal.step());
        EXPECT_EQ(0, cal.contextDepth());
    }
    probeDescriptions[2] = saved;
    EXPECT_EQ(phase, vertSPCactivePhase);
    EXPECT_EQ(0, vtest::logs->count("Probe cal"));
    // The configuration lock was never taken: it is free for another.
    theProbeMonitor->accessConfiguration();
    theProbeMonitor->closeConfiguration();
}

// The calibration file on a boot disk of its own.
class ProbeFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char dir[] = "/tmp/probecal-test-XXXXXX";
        // mkdtemp() replaces the six X in place, hence the writable array instead of a string
        // constant.
        ASSERT_NE(nullptr, mkdtemp(dir));
        dataRoot = dir;
        vxfsSetDataRoot(dir);
        // 8192 blocks of 512 bytes make a 4 MB disk. It is shared by the tests of this suite, so
        // files of one test are still there in the next.
        ASSERT_NE(nullptr, dosFsMkfs("C:\\vxBoot", ramDevCreate(nullptr, 512, 32, 8192, 0)));
    }
    // The disks' files live under the data root: a run leaves nothing in /tmp.
    static void TearDownTestSuite() { std::filesystem::remove_all(dataRoot); }
    static inline std::string dataRoot;

    void SetUp() override
    {
        vtest::logs->clear();
        // Ports count from 0 and folders from 1: port 1 gives the folder probe2 in the expected
        // paths.
        port = new AccessoryPort(1);
        probe = new AttachedAccessory(port, 0);
        probe->addTypeAndSerialNumber("P6243", "B010101");
        banks[0] = DefaultProbeInfo;
        banks[1] = DefaultProbeInfo;
        // The two banks differ from the defaults in different fields, so records read back in the
        // wrong order would be noticed.
        banks[0].gain = 0.0995f;
        banks[0].imbalance = -0.0031f;
        banks[1].offsetGainCorrection = 1.69f;
        banks[1].offsetZero = 12.5f;
        // The extra bit 0x10 in the flags has to survive the round trip through the file.
        desc = ProbeDesc{banks, 0, 2, static_cast<uint8_t>(PROBE_BANKS_IN_USE | 0x10), 0};
    }
    void TearDown() override
    {
        // The accessory was built on the port, so it goes first.
        delete probe;
        delete port;
    }
    AccessoryPort* port = nullptr;
    AttachedAccessory* probe = nullptr;
    ProbeConfigBehavior banks[2];
    ProbeDesc desc{};
};

TEST_F(ProbeFileTest, PathFollowsPortModelAndSerial)
{
    EXPECT_EQ("C:/vxBoot/calCons/probe2/P6243/B010101.cal", ProbeCCFiler::makePathName(probe));
}

TEST_F(ProbeFileTest, ComponentsThatWouldLeaveTheFolderGiveNoPath)
{
    // A slash in the serial only drops the serial, leaving a file named after the model. A bad
    // model, or a serial of two dots or with a backslash, gives no path at all.
    struct Case {
        const char* model;
        const char* serial;
        bool path;
    } cases[] = {{"P6243", "B01/0101", true},   // a serial with '/' is left out
                 {"../../etc", "B1", false},     {"P/6243", "B1", false},  {"P6243", "..", false},
                 {"P6243", "a\\b", false},       {"C:", "B1", false}};
    for (const Case& c : cases) {
        AttachedAccessory a(port, 0);
        a.addTypeAndSerialNumber(c.model, c.serial);
        const std::string path = ProbeCCFiler::makePathName(&a);
        EXPECT_EQ(c.path, !path.empty()) << c.model << " " << c.serial << " -> " << path;
        if (c.path) {
            EXPECT_EQ("C:/vxBoot/calCons/probe2/P6243.cal", path);
        } else {
            // An empty path must also stop the filer: write() reports -1 instead of opening some
            // other file.
            ProbeCCFiler filer;
            filer.setFilename(&a);
            EXPECT_EQ(-1, filer.write(&desc)) << c.model << " " << c.serial;
        }
    }
}

TEST_F(ProbeFileTest, AWrittenFileIsFoundAgainOnTheNextAttachAndRestoresTheRecords)
{
    // The disk is shared and another test writes the same file, so it is removed before exists()
    // is checked.
    vxfsRemove("C:/vxBoot/calCons/probe2/P6243/B010101.cal");
    ProbeCCFiler writer;
    writer.setFilename(probe);
    EXPECT_FALSE(writer.exists());
    ASSERT_EQ(0, writer.write(&desc));   // the port's folders are created
    EXPECT_TRUE(writer.exists());

    // The next attach: a fresh filer and records at their defaults.
    ProbeCCFiler reader;
    reader.setFilename(probe);
    ASSERT_TRUE(reader.exists());
    ProbeConfigBehavior fresh[2] = {DefaultProbeInfo, DefaultProbeInfo};
    // The flags start without 0x10. Finding that bit after read() shows that it came from the
    // file.
    ProbeDesc again{fresh, 0, 2, PROBE_BANKS_IN_USE, 0};
    reader.read(&again);
    ASSERT_EQ(2u, reader.parsedRecords().size());
    // Compared exactly, not within a tolerance: the file must give back the same floats that were
    // saved.
    EXPECT_EQ(0.0995f, fresh[0].gain);
    EXPECT_EQ(-0.0031f, fresh[0].imbalance);
    EXPECT_EQ(1.69f, fresh[1].offsetGainCorrection);
    EXPECT_EQ(12.5f, fresh[1].offsetZero);
    EXPECT_EQ(DefaultProbeInfo.nominalGain, fresh[1].nominalGain);
    EXPECT_EQ(0x10, again.flags & 0xF0);

    FILE* f = vxfsFopen("C:/vxBoot/calCons/probe2/P6243/B010101.cal", "r");
    ASSERT_NE(nullptr, f);
    char line[100];
    ASSERT_NE(nullptr, std::fgets(line, sizeof line, f));
    char expected[64];
    // The tag is printed in hexadecimal. The newline belongs to the expected text because fgets()
    // keeps it.
    std::snprintf(expected, sizeof expected, "%lX  # Factory Cal Tag\n", static_cast<unsigned long>(extndTag));
    EXPECT_STREQ(expected, line);
    ASSERT_NE(nullptr, std::fgets(line, sizeof line, f));
    EXPECT_STREQ("1\n", line);
    std::fclose(f);
}

TEST_F(ProbeFileTest, AFileWithAnotherTagGivesNoRecords)
{
    // Folders are made one level at a time, parents first. The results are ignored, since an
    // earlier test may have created them.
    vxfsMkdir("C:/vxBoot/calCons");
    vxfsMkdir("C:/vxBoot/calCons/probe2");
    vxfsMkdir("C:/vxBoot/calCons/probe2/P6243");
    FILE* f = vxfsFopen("C:/vxBoot/calCons/probe2/P6243/B010101.cal", "w");
    ASSERT_NE(nullptr, f);
    std::fprintf(f, "%lX  # Factory Cal Tag\n1\n1\n\n# Record 0\n3DCCCCCD\n0\n3FD9999A\n0\n",
                 static_cast<unsigned long>(extndTag ^ 1u));
    std::fclose(f);
    ProbeCCFiler filer;
    filer.setFilename(probe);
    ProbeConfigBehavior fresh[2] = {DefaultProbeInfo, DefaultProbeInfo};
    ProbeDesc d{fresh, 0, 2, PROBE_BANKS_IN_USE, 0};
    filer.read(&d);
    // The record values in the file must not get through: nothing is parsed, the preference is 0
    // and the bank keeps its default gain.
    EXPECT_TRUE(filer.parsedRecords().empty());
    EXPECT_EQ(0u, filer.termPreference());
    EXPECT_EQ(DefaultProbeInfo.gain, fresh[0].gain);
}

TEST_F(ProbeFileTest, AFailedSaveIsReported)
{
    ProbeCCFiler filer;
    AttachedAccessory other(port, 0);
    other.addTypeAndSerialNumber("P6139", "C77");
    filer.setFilename(&other);
    vxfsSetFull("C:\\vxBoot", true);
    const int32_t result = filer.write(&desc);
    // Cleared straight after the write, before the results are checked, so the shared disk isn't
    // left full for other tests.
    vxfsSetFull("C:\\vxBoot", false);
    EXPECT_EQ(-1, result);
    // At least one line, since a save may fail at more than one point.
    EXPECT_GE(vtest::logs->count("ProbeCCFiler: can't"), 1);
}

}  // namespace
