// The demux phase calibration against the simulated board's step generator
// (demux_step_sim.h): the phase moves, the interpolator time, the edge search on
// fixture records, the trigger set-up, and whole runs on hidden demux phases, on a
// trigger that never comes, on an error beyond one divider cycle and without
// waveform memory.
#include "digitizer/phase_cal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "acq_trigger_sim.h"
#include "acqboard_registers.h"
#include "acqproc_sim.h"
#include "demux_acq_sim.h"
#include "demux_dsp_sim.h"
#include "demux_step_sim.h"
#include "diagnostics/cal_manager_steps.h"
#include "diagnostics/cal_phase_consts.h"
#include "diagnostics/cal_ti_consts.h"
#include "hw_db_fixture.h"
#include "platform/hw/daculator_chain.h"
#include "platform/hw/device_table_atod.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "platform/tests/run_in_task.h"
#include "platform/time_tag.h"
#include "platform/wfm_mem.h"
#include "tickLib.h"
#include "ti_interp_sim.h"
#include "trigger/trig_supervisor.h"
#include "trigger_sim.h"
#include "trigger_status_sim.h"

namespace {

using fwtest::LogCapture;

constexpr double kSamplePs = 800.0;

int32_t phaseOf(int k) { return raxRead(demuxRegister(DEMUX_PHASE), k, 0); }

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class PhaseCal : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ppcTixPerSec = TIME_BASE_HZ;
        raxInit();
        initSysWaiter();
        initDaculator(theChains, 1);
        acqboardRegistersInstall();
        acqprocSimInstall();
        acqprocSimReset();
        for (const RaxDevice* d : {&GTL, &BTL, &DTC, &Preamp, &Attenuator, &DAC, &DEMUX, &ATOD})
            raxRequireInitOf(d);
        acqTriggerSimInstall();
        hwtest::startDatabase(8 << 20);
        if (!wfmMemInitialized)   // once per program, with its database
            wfmMemInit(0);
    }
    void SetUp() override
    {
        ASSERT_TRUE(wfmMemInitialized);
        demuxAcqSimReset();
        triggerSimReset();
        triggerStatusSimReset();
        tiInterpSimReset();
        ccTiBankToFactory();
        ccPhaseBanksToFactory();
        // A calibrated interpolator range: no equivalent-time calibration first.
        const int32_t range = 801;
        cc_atIdPut(CC_ACQTI_MAIN_ET_RANGE, &range);
        enablePhaseCal = 1;
        digPhaseDebug = 0;
        digPhaseDebugFlag = 0;
    }
    void TearDown() override
    {
        freeWfmMemory();
        demuxAcqSimReset();
        ccTiBankToFactory();
        ccPhaseBanksToFactory();
        digPhaseDebug = 0;
        digPhaseDebugFlag = 0;
    }

    // Runs the calibration, its console text in out.
    static int32_t run(std::string* out)
    {
        testing::internal::CaptureStdout();
        const int32_t word = doDigPhaseCal(0);
        *out = testing::internal::GetCapturedStdout();
        return word;
    }

    // Where the last frame put each demux's step relative to demux 1's, in samples.
    static double spread()
    {
        double lo = 1e9, hi = -1e9;
        for (int k = 0; k < 4; ++k) {
            lo = std::min(lo, demuxStepSimCrossing(k));
            hi = std::max(hi, demuxStepSimCrossing(k));
        }
        return hi - lo;
    }

    // The set-up the calibration must hand back: preamplifiers and attenuators at
    // their initial values, the auto trigger as it was.
    static void expectRestored(int32_t autoTrig)
    {
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(2, raxRead(preampRegister(PREAMP_Bandwidth), 0, ch)) << "channel " << ch;
            EXPECT_NE(3, raxRead(attenuatorRegister(ATTENUATOR_Coupling), 0, ch)) << "channel " << ch;
        }
        EXPECT_EQ(autoTrig, raxRead(gtlRegister(GTL_AUTOTRIGEN), 0, 0));
        EXPECT_EQ(nullptr, wfmBuffer);
    }
};

// ---- phase moves ------------------------------------------------------------------

TEST_F(PhaseCal, AdjustPhaseWritesThePhaseAndTwoSampleBumps)
{
    struct Case {
        int32_t a, fraction;
        int32_t phase, bumps, fractionAfter, move;
    };
    const Case cases[] = {
        {5, 100, 0, 2, 100, 5},      {-1, 0, 0, 39, 0, -1},  {0, 0, 2, 0, 0, 0},
        {5, 650, 2, 3, -150, 6},     {-40, 0, 2, 20, 0, -40}, {39, 599, 0, 19, 599, 39},
        {85, 0, 0, 2, 0, 5},         {-85, 0, 0, 37, 0, -5},
    };
    for (const Case& c : cases) {
        demuxStepSimReset();
        digPhaseDebugFlag = 0;
        adjustPhase(3, c.a, c.fraction);
        EXPECT_EQ(c.phase, phaseOf(3)) << "a = " << c.a;
        EXPECT_EQ(c.bumps, demuxStepSimBumps(2)) << "a = " << c.a;
        EXPECT_EQ(c.fractionAfter, xer_ps[2]) << "a = " << c.a;
        EXPECT_EQ(c.move, demuxStepSimMove(2)) << "a = " << c.a;
        EXPECT_EQ(0, demuxStepSimBumps(0)) << "only demux 3 moves";
    }
}

TEST_F(PhaseCal, RoundingUpDemuxOneMovesItsFractionAndATooLargeMoveIsModed)
{
    phaseOffset_Frac = 650;
    digPhaseDebugFlag = 1;
    testing::internal::CaptureStdout();
    adjustPhase(1, 4, 650);
    adjustPhase(2, 85, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(-150, phaseOffset_Frac);
    EXPECT_EQ(5, demuxStepSimMove(0));
    EXPECT_NE(out.find("rounding up 1 sample\n"), std::string::npos);
    EXPECT_NE(out.find("edge adjustment of 85 is too large, moding to 5\n"), std::string::npos) << out;
}

// ---- interpolator time ---------------------------------------------------------------

TEST_F(PhaseCal, InterpolatorTimeIsScaledFromTheOffsetAndLimitedToItsSpan)
{
    struct Case {
        int count;
        int32_t scale, offset, range, ps;
    };
    const Case cases[] = {
        {100, 32767, 170, 800, 0},       // below the offset
        {570, 32767, 170, 800, 1600},    // 400 counts of 4 ps
        {570, 16383, 170, 800, 795},     // half scale: 199 counts (integer division), 795.99 ps truncated
        {8191, 32767, 170, 800, 3200},   // beyond the span
        {370, 32767, 170, 400, 1600},    // half the range: 8 ps a count
    };
    for (const Case& c : cases) {
        tiInterpSimSetStuck(0, c.count);
        raxWrite(gtlRegister(GTL_FEDGEWR), 0, 0, 1, nullptr);   // fires the interpolators: MTIDONE
        EXPECT_EQ(c.ps, digPhsGetTIcontribution(c.scale, c.offset, c.range, 0)) << "count " << c.count;
    }
    tiInterpSimSetStuck(0, -1);
}

// ---- edge search ------------------------------------------------------------------

// A record of low before `at` (fractional sample of the 50 % point), high after,
// rising linearly over `rise` samples; levels in 8-bit codes in the high byte.
std::vector<int16_t> stepRecord(double at, int low, int high, double rise = 2.0)
{
    std::vector<int16_t> r(PHS_RECORD);
    for (int i = 0; i < PHS_RECORD; ++i) {
        double f = 0.5 + (i - at) / rise;
        f = f < 0 ? 0 : f > 1 ? 1 : f;
        r[i] = static_cast<int16_t>(std::lround((low + (high - low) * f) * 256.0));
    }
    return r;
}

TEST_F(PhaseCal, EdgeSearchFindsTheCrossingWithinItsSample)
{
    for (double at : {300.0, 312.25, 427.5, 455.75}) {
        std::vector<int16_t> r = stepRecord(at, -60, 60);
        int32_t width = 0;
        digPhaseCalErrorFlag = 0;
        int16_t* edge = searchForStepPtr(r.data(), &width);
        ASSERT_NE(edge, nullptr) << at;
        const double found = (edge - r.data()) + DD / kSamplePs;
        EXPECT_NEAR(at, found, 0.02) << at;
        EXPECT_TRUE(width == 1 || width == 2) << at << ": " << width;   // the 1.6 ns rise
        EXPECT_EQ(0, digPhaseCalErrorFlag) << at;
    }
}

TEST_F(PhaseCal, EdgeSearchReportsSmallClippedAndMissingSteps)
{
    digPhaseDebugFlag = 0;
    testing::internal::CaptureStdout();
    std::vector<int16_t> small = stepRecord(400, -20, 20);   // 40 levels
    digPhaseCalErrorFlag = 0;
    EXPECT_NE(nullptr, searchForStepPtr(small.data(), nullptr)) << "a small step is still searched";
    EXPECT_EQ(PHS_ERR_STEP_SMALL, digPhaseCalErrorFlag);
    EXPECT_EQ(1, digPhaseDebugFlag & 1);

    std::vector<int16_t> clipped = stepRecord(400, -128, 127);
    digPhaseCalErrorFlag = 0;
    searchForStepPtr(clipped.data(), nullptr);
    EXPECT_EQ(PHS_ERR_CLIP_START | PHS_ERR_CLIP_END, digPhaseCalErrorFlag);

    std::vector<int16_t> flat(PHS_RECORD, 10 * 256);
    EXPECT_EQ(nullptr, searchForStepPtr(flat.data(), nullptr));
    std::vector<int16_t> early = stepRecord(-5, -60, 60);   // above the middle from sample 0 on
    EXPECT_EQ(nullptr, searchForStepPtr(early.data(), nullptr));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR ... step of 40.00 DLs is too small\n"), std::string::npos) << out;
    EXPECT_EQ(2, count(out, "Failed to find an edge!"));
}

TEST_F(PhaseCal, LeastSquaresEdgeTimeOfARamp)
{
    // -100 to +100 over 21 samples of 0.8 ns: the reference 0 is crossed at sample 10.
    std::vector<int16_t> ramp;
    for (int i = 0; i <= 20; ++i)
        ramp.push_back(static_cast<int16_t>(-100 + 10 * i));
    EXPECT_NEAR(10 * 0.8e-9, comp_edge(ramp.data(), ramp.data() + 20, 0, 0.8e-9), 1e-15);
    // A reference of 50 moves the crossing to sample 15; the fit answers at the
    // middle of the record's ends less the reference.
    EXPECT_NEAR(10 * 0.8e-9, comp_edge(ramp.data(), ramp.data() + 20, 50, 0.8e-9), 1e-15);
}

// ---- trigger set-up ------------------------------------------------------------------

TEST_F(PhaseCal, TheStoredManufacturingLevelIsReusedUnlessItIsTheDefault)
{
    setupTrigSupervisor();
    struct Case {
        float pelm;
        int32_t mode;
        const char* line;
    };
    const Case cases[] = {
        {200.0f, 0, "doInit50 phaseCalTrigLevel"},   // the default: searched even in mode 0
        {0.42f, 1, "doInit50 phaseCalTrigLevel"},    // mode 1 always searches
        {0.42f, 0, "\nreuse phaseCalTrigLevel 0.420000\n"},
    };
    for (const Case& c : cases) {
        phaseCalInitFiftyPELM = c.pelm;
        testing::internal::CaptureStdout();
        const double level = setupStepTrigger(c.mode, 1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_FLOAT_EQ(static_cast<float>(level), phaseCalInitFiftyPU);
    }
}

// On the step path, quiet and with the auto trigger off, a frame waits for the step;
// a forced trigger still completes it, as the calibrations that balance the channels
// on that path acquire.
TEST_F(PhaseCal, AForcedTriggerCompletesAFrameOnTheQuietStepPath)
{
    const int32_t autoTrig = raxRead(gtlRegister(GTL_AUTOTRIGEN), 0, 0);
    digPhsSetupStepThroughPreamp();
    digPhsCalSourceOFF();
    raxWrite(gtlRegister(GTL_AUTOTRIGEN), 0, 0, 0, nullptr);
    acqinit();
    EXPECT_FALSE(demuxAcqSimElapse(100000)) << "no frame completes by itself";
    raxWrite(gtlRegister(GTL_FTRIGREG), 0, 0, 1, nullptr);
    testing::internal::CaptureStdout();
    const int32_t done = isAcqDn();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, done) << out;
    EXPECT_EQ(0, demuxStepSimFrames()) << "forced, not the step's frame";
    raxInitializeDevice(&Preamp);
    raxInitializeDevice(&Attenuator);
    raxWrite(gtlRegister(GTL_AUTOTRIGEN), 0, 0, autoTrig, nullptr);
}

// ---- whole runs -----------------------------------------------------------------------

TEST_F(PhaseCal, HiddenDemuxPhasesAreAlignedAndVerified)
{
    const int32_t autoTrig = raxRead(gtlRegister(GTL_AUTOTRIGEN), 0, 0);
    digPhaseDebug = 0x18;
    std::string out;
    EXPECT_EQ(0, run(&out)) << out;
    EXPECT_NE(out.find("--------> PASS!!, demux phase cal succeeded\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_EQ(2, demuxStepSimFrames()) << "one calibrating and one verifying step";
    // The verifying frame: the four steps within a fraction of a sample.
    EXPECT_LT(spread(), 0.5) << out;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0, xer[k]) << "demux " << k + 1;
    // The moves undo the whole samples of the hidden errors against demux 1
    // (40, 2490, -1660 and 5620 ps), demux 1 itself on its nominal place.
    EXPECT_EQ(0, demuxStepSimMove(0));
    EXPECT_EQ(3, demuxStepSimMove(1));
    EXPECT_EQ(-2, demuxStepSimMove(2));
    EXPECT_EQ(7, demuxStepSimMove(3));
    EXPECT_EQ(phaseOffset_Frac, phaseCalFractionPU);
    expectRestored(autoTrig);
}

TEST_F(PhaseCal, AForcedAcquisitionBeforeLeavesTheAddressCounterToTheStep)
{
    // A diagnostic's forced ramp acquisition on every demux, its register then back
    // at its initial word: the step frames latch the counter the trigger position
    // is read from.
    for (int k = 1; k <= 4; ++k) {
        for (int32_t w : {0x12D0, 0x12D8, 0x12D0, 0x12F0, 0x12D0, 0})
            raxWrite(demuxRegister(DEMUX_DIAGREG), k, 0, w, nullptr);
    }
    std::string out;
    EXPECT_EQ(0, run(&out)) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_LT(spread(), 0.5) << out;
}

TEST_F(PhaseCal, ATriggerThatNeverComesGivesUpAfterFiveAttempts)
{
    const int32_t autoTrig = raxRead(gtlRegister(GTL_AUTOTRIGEN), 0, 0);
    demuxStepSimSetNoTrigger(1);
    std::string out;
    EXPECT_EQ(PHS_ERR_NO_TRIGGER, run(&out));
    EXPECT_EQ(5, count(out, "NO TRIGGER! DIGstatusReg"));
    EXPECT_EQ(5, count(out, "no trigger\n"));
    EXPECT_EQ(4, count(out, "recalibrating demuxes ...\n"));
    EXPECT_EQ(1, count(out, "giving up, leaving demuxes uncalibrated ...\n"));
    EXPECT_LT(out.find("no trigger\n"), out.find("giving up")) << out;
    // The acquisition's own diagnosis once, after the last attempt, before giving up.
    EXPECT_EQ(1, count(out, " ==== SUMMARY: ====\n")) << out;
    EXPECT_LT(out.rfind("no trigger\n"), out.find(" ==== SUMMARY: ====\n")) << out;
    EXPECT_LT(out.find(" ==== SUMMARY: ====\n"), out.find("giving up")) << out;
    EXPECT_EQ(0, demuxStepSimFrames());
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0, demuxStepSimBumps(k)) << "no demux moved";
    expectRestored(autoTrig);
}

TEST_F(PhaseCal, AnErrorBeyondOneDividerCycleFailsCleanly)
{
    const int32_t autoTrig = raxRead(gtlRegister(GTL_AUTOTRIGEN), 0, 0);
    demuxStepSimSetPhaseError(2, 85 * kSamplePs + 40);
    digPhaseDebug = 1;
    std::string out;
    const int32_t word = run(&out);
    EXPECT_NE(out.find("edge adjustment of 85 is too large, moding to 5\n"), std::string::npos) << out;
    if (word != 0) {
        EXPECT_EQ(PHS_ERR_NOT_ALIGNED, word & PHS_ERR_NOT_ALIGNED) << out;
        EXPECT_EQ(1, count(out, "giving up, leaving demuxes uncalibrated ...\n"));
        EXPECT_EQ(5, count(out, "demux phase cal failed\n"));
    } else {
        EXPECT_LT(spread(), 0.5);
    }
    expectRestored(autoTrig);
}

TEST_F(PhaseCal, BypassedCalibrationLogsAndLeavesTheDemuxesAlone)
{
    enablePhaseCal = 0;
    for (int k = 1; k <= 4; ++k)
        raxWrite(demuxRegister(DEMUX_PHASE), k, 0, 5, nullptr);
    LogCapture log;
    EXPECT_EQ(0, doDigPhaseCal(0));
    EXPECT_EQ(1, log.count("\n############ bypassing Phase Cal ############\n"));
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(5, phaseOf(k));
    EXPECT_EQ(1, raxRead(gtlRegister(GTL_HFSTEP), 0, 0));
    EXPECT_EQ(0, demuxStepSimFrames());
    // The calibration manager's step reaches the same calibration.
    EXPECT_EQ(0, runPhaseCal());
    EXPECT_EQ(2, log.count("bypassing Phase Cal"));
}

TEST_F(PhaseCal, NoWaveformMemoryFailsTheRunWithoutTouchingABuffer)
{
    std::vector<void*> held;
    for (UINT32 size = 1u << 20; size >= 64; size /= 2) {
        void* b = nullptr;
        while (wfmMemAlloc(size, &b) == 0)
            held.push_back(b);
    }
    std::string out;
    const int32_t word = run(&out);
    for (void* b : held)
        wfmMemFree(b);
    EXPECT_EQ(PHS_ERR_UNKNOWN, word);
    EXPECT_EQ(5, count(out, "doDigPhaseCal: no waveform memory for the work buffers\n"));
    EXPECT_EQ(1, count(out, "giving up, leaving demuxes uncalibrated ...\n"));
    EXPECT_EQ(nullptr, wfmBuffer);
}

}  // namespace
