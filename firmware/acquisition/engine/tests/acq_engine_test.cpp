// The acquisition engine on the simulated board: how each kind of engine ends its
// cycles (the signals it posts to the running executor, read here from the signal
// bridge's queue), where the frames' trigger points are, and the engine's answers
// to faults of the board (metastable frames, missing done interrupts, a DSP slow
// to abort).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/start_sample.h"
#include "acquisition/ti_limits.h"
#include "timebase_engine_step.h"
#include "board_engine_env.h"
#include "demux_acq_sim.h"
#include "digitizer/acq_strobes.h"
#include "digitizer/dsp_port.h"
#include "executive/signal_ids.h"
#include "executive/src/rtl_signal_bridge.h"
#include "pai_sim.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_init.h"
#include "platform/hw_account.h"
#include "run_in_task.h"
#include "sdt.h"
#include "taskLib.h"
#include "tickLib.h"
#include "vxsim.h"

using fwtest::LogCapture;

namespace {

constexpr int kInput = sig::inputAvailable;
constexpr int kShutDown = sig::acqHwShutDown;

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override { boardtest::setUpBoardEngine(77, false); }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

using boardtest::eventually;

// The next signal posted within the time (-1: none); an inputAvailable is
// acknowledged as the executor does.
int nextSignal(int timeoutMs = 20000)
{
    RtlSignalMessage m{};
    for (int waited = 0; waited <= timeoutMs; waited += 2) {
        if (msgQReceive(rtlInEnvQueue(), reinterpret_cast<char*>(&m), sizeof m, NO_WAIT) > 0) {
            if (m.signalId == static_cast<uint32_t>(kInput))
                ackAcqInputAvail();
            return static_cast<int>(m.signalId);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

int pendingSignals() { return msgQNumMsgs(rtlInEnvQueue()); }

TASK_ID engineTask() { return taskNameToId(use_acq_engine == 1 ? "acqEngine" : "acqEngineOneSplat"); }

// Idle: the engine's task waits for its next cycle, so nothing more can come.
bool engineIdle()
{
    return eventually([] {
        const TASK_ID tid = engineTask();
        return acqEngineState.load() != ACQ_ENG_RUNNING && (tid == ERROR || !taskIsReady(tid));
    });
}

// The signals of a cycle after its ending, all of them.
std::vector<int> endingOf(int count, int timeoutMs = 20000)
{
    std::vector<int> seen;
    for (int k = 0; k < count; ++k)
        seen.push_back(nextSignal(timeoutMs));
    EXPECT_TRUE(engineIdle());
    EXPECT_EQ(pendingSignals(), 0) << "a signal more than the ending";
    return seen;
}

class AcqEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(true, 200);
        tSetup.siVal = 1e-9f;
        tSetup.bytesPerPoint = 1;
        tSetup.frameDemuxCount = 0;
        while (nextSignal(0) != -1) {
        }
    }

    // The timebase's set-up of a cycle of frames frames on that engine.
    static void prepare(int engine, int32_t frames, bool segmented = false)
    {
        use_acq_engine = engine;
        acqtest::timebaseEngineStep(segmented, frames);
        ASSERT_TRUE(engineIdle());
    }
};

}  // namespace

TEST_F(AcqEngine, AStartBeforeTheFirstPreparationPostsNothing)
{
    ASSERT_EQ(acqEngineInitialized.load(), 0) << "each test runs in a program of its own";
    use_acq_engine = 2;
    acqEngStart(15);
    EXPECT_EQ(acqEngineState.load(), ACQ_ENG_IDLE);
    EXPECT_EQ(pendingSignals(), 0);
}

TEST_F(AcqEngine, AStopWhileIdleOrDonePostsTheShutdownAndLeavesNoRequest)
{
    for (int engine : {1, 2}) {
        prepare(engine, 1);
        for (auto stop : {&acqEngStopNow, &acqEngTrevanishStop}) {
            stop(15);
            EXPECT_EQ(endingOf(1), (std::vector<int>{kShutDown})) << engine;
            EXPECT_EQ(acqEngineStopFlag.load(), 0);
        }
        startAcqEngine();   // done afterwards
        EXPECT_EQ(endingOf(1), (std::vector<int>{kInput}));
        acqEngStopNow(15);
        EXPECT_EQ(endingOf(1), (std::vector<int>{kShutDown})) << engine;
        EXPECT_EQ(acqEngineStopFlag.load(), 0);
    }
}

// Each cycle ends with exactly one of: inputAvailable, acqHwShutDown, acqHwShutDown
// then inputAvailable; a start while running changes nothing.
TEST_F(AcqEngine, EveryEngineEndsEachCycleWithExactlyOneOfTheThreeEndings)
{
    for (int engine : {1, 2}) {
        SCOPED_TRACE(engine);
        prepare(engine, 3, true);
        const int before = demuxAcqSimFramesAcquired();
        startAcqEngine();
        EXPECT_EQ(endingOf(1), (std::vector<int>{kInput}));
        EXPECT_EQ(acqEngGetAcquiredFrameCount(0), 3);
        EXPECT_EQ(demuxAcqSimFramesAcquired() - before, 3);

        // A stop now, the first frame never triggering.
        demuxAcqSimSetAutoFrames(false);
        startAcqEngine();
        startAcqEngine();   // while running: ignored
        EXPECT_EQ(acqEngineState.load(), ACQ_ENG_RUNNING);
        sdtAcqEngStopNow();
        EXPECT_EQ(endingOf(1), (std::vector<int>{kShutDown}));
        EXPECT_EQ(acqEngineStopFlag.load(), 0);

        // A segmented stop after one frame of three keeps that frame.
        startAcqEngine();
        ASSERT_TRUE(eventually([] { return demuxAcqSimTrigger(); }));
        ASSERT_TRUE(eventually([before] { return demuxAcqSimFramesAcquired() == before + 4; }));
        sdtAcqEngTrevanishStop();
        EXPECT_EQ(endingOf(2), (std::vector<int>{kShutDown, kInput}));
        EXPECT_EQ(acqEngTakeKeptFrames(), 1);
        EXPECT_EQ(acqEngineState.load(), ACQ_ENG_DONE);
        demuxAcqSimSetAutoFrames(true, 200);
    }
}

TEST_F(AcqEngine, WithoutAnEngineTheStartPostsTheInputAtOnceAndTheDoneTestReadsTheDemultiplexer)
{
    prepare(2, 1);   // the timebase's record for the done test
    use_acq_engine = 0;
    demuxAcqSimSetAutoFrames(false);
    startAcqEngine();
    EXPECT_EQ(nextSignal(0), kInput) << "posted within the start call";
    EXPECT_EQ(isAcqEngineDone(), 0) << "the frame has not triggered";
    ASSERT_TRUE(eventually([] { return demuxAcqSimTrigger(); }));
    EXPECT_TRUE(eventually([] { return isAcqEngineDone() == 1; }));
    sdtAcqEngStopNow();
    EXPECT_EQ(nextSignal(0), kShutDown);
    EXPECT_EQ(pendingSignals(), 0);
}

// A stop may come at any point of a cycle, also just as the cycle ends: either the
// cycle ends with the shutdown, or it ends normally and the stop, finding it
// done, posts its own shutdown. A stop is never lost nor left for the next cycle.
TEST_F(AcqEngine, AStopRacingTheEndOfACycleIsNeverLost)
{
    for (int engine : {1, 2}) {
        SCOPED_TRACE(engine);
        prepare(engine, 2, true);
        demuxAcqSimSetAutoFrames(true, 50);
        int stoppedEarly = 0;
        int stoppedLate = 0;
        for (int trial = 0; trial < 60; ++trial) {
            startAcqEngine();
            std::this_thread::sleep_for(std::chrono::microseconds(trial * 40));
            sdtAcqEngStopNow();
            const int first = nextSignal();
            if (first == kShutDown) {
                ++stoppedEarly;
            } else {
                ASSERT_EQ(first, kInput) << trial;
                ASSERT_EQ(nextSignal(), kShutDown) << "the stop's own shutdown, trial " << trial;
                ++stoppedLate;
            }
            ASSERT_TRUE(engineIdle());
            ASSERT_EQ(pendingSignals(), 0) << trial;
            ASSERT_EQ(acqEngineStopFlag.load(), 0) << trial;
        }
        // The next cycle is not cut short by a stop left over.
        startAcqEngine();
        EXPECT_EQ(endingOf(1), (std::vector<int>{kInput}));
        EXPECT_EQ(acqEngGetAcquiredFrameCount(0), 2);
        EXPECT_GT(stoppedEarly + stoppedLate, 0);
    }
}

// The records give each frame's trigger point as the board placed it.
TEST_F(AcqEngine, TheRecordsGiveEachFramesTriggerSampleAndFraction)
{
    const struct {
        int32_t sample;
        double fraction;
    } points[] = {{100, 0.0}, {37, 0.25}, {400, 0.75}};
    // The board's timing: BTL step one sample, base time 64 samples, no post-trigger
    // time, the interpolator's full scale 800 counts, one byte per point.
    tSetup.btlStep = tSetup.siVal;
    tSetup.btlTimeBase = DEMUX_ACQ_SIM_BTL_BASE_SAMPLES * tSetup.siVal;
    tSetup.postTTime = 0;
    tSetup.decimation = 1;
    tSetup.deciIlvRatio = 1;
    for (TiCalEntry& e : cc_acqTICons[0]) {
        e.fullScale = DEMUX_ACQ_SIM_TI_FULL_SCALE;
        e.zeroOffset = 0;
        e.gain = 32767;
    }
    assignTIcalScaling(0, 0);
    const double oneCount = 1.0 / DEMUX_ACQ_SIM_TI_FULL_SCALE;
    for (int engine : {1, 2}) {
        SCOPED_TRACE(engine);
        prepare(engine, 3, true);
        for (int f = 0; f < 3; ++f)
            demuxAcqSimSetTriggerPoint(f, points[f].sample, points[f].fraction);
        startAcqEngine();
        ASSERT_EQ(endingOf(1), (std::vector<int>{kInput}));
        for (int f = 0; f < 3; ++f) {
            AcqTrigPosRecord r{};
            acqEngTrigHwRead(f, &r);
            const uint32_t ag = (static_cast<uint32_t>(r.acqAddrHigh) << 16 | r.acqAddrLow) / 32;
            EXPECT_GE(ag, r.frameStart) << f;
            EXPECT_LE(ag, r.frameStop) << f;
            double fraction = 0;
            const int32_t address = relativeTrigPos(&r, &fraction, 0.0);
            const double found = (address - static_cast<int32_t>(r.frameStart * 32)) / tSetup.bytesPerPoint + fraction;
            EXPECT_NEAR(found, points[f].sample + points[f].fraction, oneCount + 1e-9) << f;
        }
    }
}

// A metastable frame is armed again and not counted.
TEST_F(AcqEngine, TheFrameEngineArmsAMetastableFrameAgain)
{
    prepare(1, 3, true);
    demuxAcqSimSetAutoFrames(false);
    demuxAcqSimSetFrameKind(1, DemuxFrameKind::Metastable);
    startAcqEngine();
    // At least four triggers for three frames: the metastable one is taken once more
    // (a frame its restart armed may also be taken before the frame is armed again).
    int triggers = 0;
    while (pendingSignals() == 0 && triggers < 10) {
        bool triggered = false;
        ASSERT_TRUE(eventually([&triggered] {
            triggered = demuxAcqSimTrigger();
            return triggered || pendingSignals() > 0;
        }));
        triggers += triggered ? 1 : 0;
    }
    EXPECT_GE(triggers, 4);
    EXPECT_EQ(endingOf(1), (std::vector<int>{kInput}));
    EXPECT_EQ(acqEngGetAcquiredFrameCount(0), 3);
}

// After the first frame each wait for a done interrupt is bounded: 3 ticks while
// the trigger runs free, else 50; the cycle then ends normally with what it has.
TEST_F(AcqEngine, AMissingDoneInterruptEndsTheCycleAfterTheTimeout)
{
    for (const auto& c : {std::pair<DemuxFrameKind, ULONG>{DemuxFrameKind::Auto, 3},
                          std::pair<DemuxFrameKind, ULONG>{DemuxFrameKind::Normal, 50}}) {
        SCOPED_TRACE(c.second);
        prepare(1, 3, true);
        acqEngSetTimeout(ACQ_ENG_ON, 50, 3);   // as for a real-time acquisition
        for (int f = 0; f < 3; ++f)
            demuxAcqSimSetFrameKind(f, c.first);
        // A cycle before: the trigger runs free, or not, as the next one starts.
        demuxAcqSimSetAutoFrames(true, 200);
        startAcqEngine();
        ASSERT_EQ(endingOf(1), (std::vector<int>{kInput}));
        demuxAcqSimSetAutoFrames(false);
        demuxAcqSimWithholdDoneInterrupt(1);
        vxsimClockManual(true);
        startAcqEngine();
        ASSERT_TRUE(eventually([] { return demuxAcqSimTrigger(); }));   // frame 0
        ASSERT_TRUE(eventually([] { return acqEngGetAcquiredFrameCount(0) == 1; }));
        ASSERT_TRUE(eventually([] { return demuxAcqSimTrigger(); }));   // frame 1, no interrupt
        ASSERT_TRUE(eventually([] { return !taskIsReady(engineTask()); }));
        for (ULONG t = 1; t < c.second; ++t) {
            vxsimClockAdvance(1);
            ASSERT_TRUE(eventually([] { return !taskIsReady(engineTask()); }));
            ASSERT_EQ(pendingSignals(), 0) << "ended after " << t << " ticks";
        }
        vxsimClockAdvance(1);
        EXPECT_EQ(nextSignal(), kInput);
        vxsimClockManual(false);
        EXPECT_TRUE(engineIdle());
        // Frame 1 was acquired, only its interrupt is missing: found done at the time-out.
        EXPECT_EQ(acqEngGetAcquiredFrameCount(0), 2);
        demuxAcqSimWithholdDoneInterrupt(-1);
    }
}

// The DSP answers the abort only after 600 ticks: the engine closes the cycle after
// its abort request and two more ticks, with the count the DSP reports then.
TEST_F(AcqEngine, AOneSplatStopClosesTheCycleEvenWhenTheDspLagsTheAbort)
{
    constexpr int kLag = 600;
    prepare(2, 5, true);
    demuxAcqSimSetAutoFrames(false);
    demuxAcqSimSetAbortLagTicks(kLag);
    startAcqEngine();
    ASSERT_TRUE(eventually([] { return demuxAcqSimTrigger(); }));
    ASSERT_TRUE(eventually([] { return demuxAcqSimFramesAcquired() >= 1; }));
    const ULONG stopped = tickGet();
    sdtAcqEngStopNow();
    EXPECT_EQ(nextSignal(), kShutDown);
    const ULONG closed = tickGet();
    EXPECT_GE(closed - stopped, 2u) << "two ticks after the abort request";
    EXPECT_LT(closed - stopped, static_cast<ULONG>(kLag)) << "closed before the DSP answered";
    EXPECT_TRUE(engineIdle());
    EXPECT_EQ(acqEngGetAcquiredFrameCount(0), 1);
    demuxAcqSimSetAbortLagTicks(0);
}

// Frames of the one-splat engine are fetched in windows of up to 1000 per
// demultiplexer: frame 1000 after 0-999 reloads the window from 1000.
TEST_F(AcqEngine, TriggerPositionsComeInWindowsOfAThousandFrames)
{
    prepare(2, 1);
    finishedAcq(1500);
    const int32_t array = acqEngPointerToTrigPosArray[1][0];
    for (int32_t f : {0, 999, 1000, 1499})
        demuxAcqSimPoke(0, static_cast<uint32_t>(array + f * 20 + 2), static_cast<uint16_t>(f + 7));
    struct Step {
        int32_t frame;
        int32_t first, last;
    } steps[] = {{0, 0, 999}, {999, 0, 999}, {1000, 1000, 1499}, {1499, 1000, 1499}, {999, 999, 1499}};
    for (const Step& s : steps) {
        const AcqEngTrigPosElement e = trigPosInfo(1, s.frame);
        EXPECT_EQ(e.w[1], s.frame + 7) << s.frame;
        int32_t first = -1, last = -1, stale = -1;
        acqEngCacheWindow(1, &first, &last, &stale);
        EXPECT_EQ(first, s.first) << s.frame;
        EXPECT_EQ(last, s.last) << s.frame;
        EXPECT_EQ(stale, 0);
    }
    finishedAcq(1500);
    int32_t first = -1, last = -1, stale = -1;
    acqEngCacheWindow(1, &first, &last, &stale);
    EXPECT_EQ(stale, 1) << "every cycle's end makes the windows stale";
}

// The per-frame engine's element store has 7900 places: a longer request is cut to
// them, logged once.
TEST_F(AcqEngine, TheFrameEngineNeverAcquiresBeyondItsElementStore)
{
    prepare(1, 8000, true);
    demuxAcqSimSetAutoFrames(true, 1);
    LogCapture log;
    constexpr int kLongCycleMs = 200000;   // 7900 frames, also under the sanitizers
    startAcqEngine();
    EXPECT_EQ(endingOf(1, kLongCycleMs), (std::vector<int>{kInput}));
    EXPECT_EQ(acqEngGetAcquiredFrameCount(0), ACQ_ENG_MAX_FRAMES);
    startAcqEngine();
    EXPECT_EQ(endingOf(1, kLongCycleMs), (std::vector<int>{kInput}));
    EXPECT_EQ(log.count("acquiring 7900"), 1);
}

TEST_F(AcqEngine, WhyDontAcqGoAfterAFreezeNamesTheStuckAcquisitionInit)
{
    freezeAcq();
    testing::internal::CaptureStdout();
    whyDontAcqGo();
    const std::string out = testing::internal::GetCapturedStdout();
    for (const char* text : {"Demux:\n", "\nBTL:\n", "\nGTL:\n", "\n ==== SUMMARY: ====\n",
                             "  ACQINIT   (1) Acquisition is stuck in reset or turned OFF\n",
                             " ***  START Delay Path register group ***\n"})
        EXPECT_NE(out.find(text), std::string::npos) << text;
}
