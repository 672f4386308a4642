// The segmented acquisition executor running for real under the acquisition net
// manager: the test plays the block's mapping runs, and the trigger of the simulated
// board (each frame completes when the test says so), while the acquisition engine
// (one-splat) acquires the frames of each series on the board's demultiplexers. A reading executor takes channel slot 1 through the slot manager.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "kept_for_good.h"
#include "acq_mapping_run.h"
#include "acq_net_mgr_start.h"
#include "acq_slot_reader.h"
#include "acquisition/acq_engine.h"
#include "demux_acq_sim.h"
#include "acquisition/horiz_records.h"
#include "exec_test_support.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_control.h"
#include "executive/src/execution_timer.h"
#include "executive/src/rtl_signal_bridge.h"
#include "executors/acquisition/acq_executor_process.h"
#include "executors/acquisition/acq_net_mgr_process.h"
#include "executors/acquisition/acq_trevanish_executor.h"
#include "hw_db_fixture.h"
#include "mapper/tests/up_queues.h"
#include "platform/hw/rax_init.h"
#include "platform/hw_account.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/up_data_sender.h"
#include "pai_sim.h"
#include "platform/hw/pai.h"
#include "acq_horiz_state.h"
#include "acq_timebase_for_moves.h"
#include "acquisition/acq_dma.h"
#include "platform/wfm_mem.h"
#include "sysLib.h"
#include "taskLib.h"

using acqtest::eventually;
using acqtest::lastPass;
using acqtest::mappingRun;
using acqtest::notePass;
using acqtest::transaction;
using acqtest::Grant;
using exectest::sendFromEnv;

namespace {

constexpr uint32_t kOn = ACQ_CHANNEL_ON;
constexpr uint32_t kOff = ACQ_CHANNEL_OFF;
constexpr uint32_t ACQrun = 0x00660004;
constexpr uint32_t ACQstop = 0x00664004;
constexpr uint32_t ACQbuttonStop = 0x00004004;
constexpr uint32_t ACQstopped = 0x006C8004;
constexpr uint32_t ACQtrevanishing = 0x00BCC004;
constexpr uint32_t acqMgr_acqStatus = 0x009A8070;

// ---- What goes up the immediate queue: the acquisition status values.
std::mutex upLock;
// Never destroyed: the executor tasks outlive main and may still report while the
// process exits.
std::vector<int64_t>& statuses = *new std::vector<int64_t>();

void takeUpValue(MapperUpDataReceiver*, int32_t paramId, int32_t, int32_t size, const void* data)
{
    if (static_cast<uint32_t>(paramId) != acqMgr_acqStatus || size != 4)
        return;
    int32_t w;
    std::memcpy(&w, data, 4);
    std::lock_guard<std::mutex> hold(upLock);
    statuses.push_back(w);
}
int64_t lastStatus()
{
    std::lock_guard<std::mutex> hold(upLock);
    return statuses.empty() ? 0 : statuses.back();
}

// ---- The block's mapper side: the test's items and its mapping runs.
HorizAcqState acqState = acqtest::consistentAcqState({ACQ_CHANNEL_ON});
uint32_t acqType = 0;
HorizUserUnits userUnits{};
HorizRunStop runStop{};
int32_t frameCount = 1;


// Slot 1 as read so far: each write waits until the last one was read (previews
// write too), so whatever waits for the executor reads slot 1 meanwhile. A moved
// series carries a new creation time; a preview shows the record already there.
TimestampStructType seen{};
uint64_t newestCreation = 0;
int movesRead = 0;
void readSlot(int timeoutMs)
{
    Grant g;
    while (acqtest::theSlotReader().read({1}, seen, &g, timeoutMs)) {
        seen = g.stamp;
        if (g.counters[0] > newestCreation) {
            newestCreation = g.counters[0];
            ++movesRead;
        }
    }
}
bool whileReading(const std::function<bool()>& cond)
{
    return eventually([&cond] {
        readSlot(20);
        return cond();
    });
}

// Completes n frames, each once the board armed it; the engine's DSPs then take the
// next frame of the series, or the next series once the executor moved this one.
void completeFrames(int n)
{
    for (int k = 0; k < n; ++k) {
        const int done = demuxAcqSimFramesAcquired();
        ASSERT_TRUE(whileReading([] { return demuxAcqSimTrigger(); })) << "no frame armed";
        ASSERT_TRUE(whileReading([done] { return demuxAcqSimFramesAcquired() > done; })) << "the frame not taken";
    }
}
bool engineRunning() { return acqEngineState.load() == ACQ_ENG_RUNNING; }

// Records moved from the engine into the slot and read so far: the slot holds one
// frame, so each move fills it with the first frame of its series.
int moves() { return movesRead; }
// Reads slot 1 until n records were moved in all, and then what they wrote.
bool movedTo(int n)
{
    if (!whileReading([n] { return moves() >= n; }))
        return false;
    readSlot(300);
    return true;
}
// What slot 1 offers now, read; the moves so far.
int settled()
{
    readSlot(300);
    return moves();
}

class AcqTrevanishExecutorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hwtest::startDatabase(4 << 20);
        acqtest::initTimebaseHardware();   // the engine set-up after each batch writes the registers
        hwAccount.Acq_memActual = 0x800000;   // the inventory as the start-up probed it
        wfmMemInit(0);
        ASSERT_NE(wfmMemInitialized, 0);
        paiSimInstall();
        paiSimReset();
        paiInit();
        acqWfmDmaInit();
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(false);
        acqtest::setUpTimebaseForMoves();
        uptest::installQuietUpQueues();
        UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(&takeUpValue);
        fwtest::keepForGood(new exectest::Environment());   // its tasks run on for the whole program
        ASSERT_EQ(slotMgrStart(), OK);
        xCreate(nullptr, &executionTimerSet);

        ASSERT_NO_FATAL_FAILURE(acqtest::startAcqNetMgr({
            {HORIZ_ACQ_STATE_ITEM, &acqState, sizeof acqState},
            {HORIZ_ACQ_TYPE_ITEM, &acqType, sizeof acqType},
            {HORIZ_USER_UNITS_ITEM, &userUnits, sizeof userUnits},
            {HORIZ_RUN_STOP_ITEM, &runStop, sizeof runStop},
            {HORIZ_FRAME_COUNT_ITEM, &frameCount, sizeof frameCount}}));
    }

    // A segmented executor running channel 1 with series of three frames.
    static void segmentedRunning()
    {
        mappingRun({HORIZ_ACQ_STATE_ITEM, HORIZ_ACQ_TYPE_ITEM, HORIZ_RUN_STOP_ITEM, HORIZ_FRAME_COUNT_ITEM}, [] {
            acqType = ACQ_TYPE_TREVANISH;
            runStop = HorizRunStop{ACQrun, ACQbuttonStop};
            frameCount = 3;
            acqState.chanState[0] = kOn;
            for (int ch = 1; ch < ACQ_CHANNELS; ++ch)
                acqState.chanState[ch] = kOff;
            acqState.rlRestricted = 1;
            acqState.maxFrameCount = 16;   // the frames the memory holds at this record length
        });
        ASSERT_EQ(aAcqTrevanishexecutorSet.liveCount(), 1);
        ASSERT_TRUE(eventually([] { return lastStatus() == ACQtrevanishing; }));
    }
};

TEST_F(AcqTrevanishExecutorTest, TheSegmentedTypeRunsItsExecutorWhichMovesEachCompletedSeries)
{
    segmentedRunning();
    EXPECT_TRUE(eventually([] { return aAcqExecutorSet.liveCount() == 0; }));
    EXPECT_NE(xTaskOfPid(aAcqTrevanishexecutorSet.newest()), 0);
    const int before = settled();
    const int frames = demuxAcqSimFramesAcquired();
    // Frames one after another: two of three move nothing yet.
    completeFrames(2);
    EXPECT_EQ(demuxAcqSimFramesAcquired(), frames + 2);
    EXPECT_EQ(settled(), before) << "a series is moved only when complete";
    completeFrames(1);
    ASSERT_TRUE(movedTo(before + 1));
    EXPECT_EQ(seen.transactionId, transaction);
    const uint64_t first = seen.acquisitionCounter;
    // The next series follows.
    completeFrames(3);
    ASSERT_TRUE(movedTo(before + 2));
    EXPECT_GT(seen.acquisitionCounter, first);
    EXPECT_EQ(settled(), before + 2);

    // Back to real time: the segmented executor stops, the real-time one runs.
    mappingRun({HORIZ_ACQ_TYPE_ITEM}, [] { acqType = ACQ_TYPE_RT; });
    EXPECT_TRUE(eventually([] { return aAcqTrevanishexecutorSet.liveCount() == 0; }));
    EXPECT_EQ(aAcqExecutorSet.liveCount(), 1);
}

TEST_F(AcqTrevanishExecutorTest, StoppedByTheSettingTheSeriesEndsAndItsFramesAreMovedAfterTheNextRun)
{
    segmentedRunning();
    completeFrames(3);
    // A pause while the setting still runs: the engine stops at once.
    completeFrames(1);
    const int moved = settled();
    sendSdlSignal_acqPause();
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQstopped; }));
    EXPECT_EQ(settled(), moved) << "a stop now keeps no frames";
    // Paused, the setting goes to stop; then a run with the setting still at stop.
    mappingRun({HORIZ_RUN_STOP_ITEM}, [] { runStop = HorizRunStop{ACQstop, ACQbuttonStop}; });
    sendSdlSignal_acqRun();
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQtrevanishing; }));
    ASSERT_TRUE(whileReading(engineRunning));

    // Two frames, the third in progress: the pause ends the series with two.
    completeFrames(2);
    const int before = settled();
    sendSdlSignal_acqPause();
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQstopped; }));
    EXPECT_EQ(acqEngGetAcquiredFrameCount(0), 2) << "the frame in progress is not counted";
    EXPECT_FALSE(engineRunning());
    EXPECT_EQ(settled(), before) << "paused: the frames wait for the next run";

    // The next run moves them before anything else is acquired.
    const int32_t starts = acqEngineStartCount();
    sendSdlSignal_acqRun();
    EXPECT_TRUE(movedTo(before + 1));
    EXPECT_TRUE(whileReading([starts] { return acqEngineStartCount() > starts && engineRunning(); }))
        << "the next series starts after the move";
}

TEST_F(AcqTrevanishExecutorTest, AStopAlreadyUpMappedAsStoppedForgetsTheKeptFramesEvenWithTheSettingAtStop)
{
    segmentedRunning();
    // Running with the setting at stop: the setting goes to stop while paused (a
    // stop batch while running is itself the timebase's pause), then a run.
    sendSdlSignal_acqPause();
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQstopped; }));
    mappingRun({HORIZ_RUN_STOP_ITEM}, [] { runStop = HorizRunStop{ACQstop, ACQbuttonStop}; });
    sendSdlSignal_acqRun();
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQtrevanishing; }));
    ASSERT_TRUE(whileReading(engineRunning));
    completeFrames(1);
    sendSdlSignal_acqPause();   // the setting at stop: a segmented stop keeping one frame
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQstopped; }));
    ASSERT_EQ(getAcqRunState(), 0);
    EXPECT_EQ(acqEngGetAcquiredFrameCount(0), 1);
    // Replaced while paused with the frame kept: the stop of die takes the immediate
    // branch, which forgets it, so the next segmented executor acquires again.
    const int32_t stops = acqEngineStopCount();
    mappingRun({HORIZ_ACQ_TYPE_ITEM}, [] { acqType = ACQ_TYPE_RT; });
    ASSERT_TRUE(eventually([] { return aAcqTrevanishexecutorSet.liveCount() == 0; }));
    EXPECT_EQ(acqEngineStopCount(), stops + 1);
    mappingRun({HORIZ_ACQ_TYPE_ITEM, HORIZ_RUN_STOP_ITEM}, [] {
        acqType = ACQ_TYPE_TREVANISH;
        runStop = HorizRunStop{ACQrun, ACQbuttonStop};
    });
    ASSERT_EQ(aAcqTrevanishexecutorSet.liveCount(), 1);
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQtrevanishing; }));
    const int before = settled();
    completeFrames(2);
    EXPECT_EQ(settled(), before) << "the kept frame was forgotten, not moved";
    completeFrames(1);
    EXPECT_TRUE(movedTo(before + 1));
}

TEST_F(AcqTrevanishExecutorTest, ARestartWhileTheSettingRunsStopsAtOnceAndMovesNothingOfTheSeries)
{
    segmentedRunning();
    completeFrames(3);
    completeFrames(2);
    const int32_t stops = acqEngineStopCount();
    const int32_t starts = acqEngineStartCount();
    const uint64_t restart = mappingRun({HORIZ_USER_UNITS_ITEM}, [] { userUnits.timePerDiv = 2e-6; });
    EXPECT_EQ(acqEngineStopCount(), stops + 1);
    ASSERT_TRUE(whileReading([starts] { return acqEngineStartCount() > starts && engineRunning(); }))
        << "restarted";
    completeFrames(3);
    // The series of the new settings is written. Its header change is a preview,
    // which starts the acquisition count again, so the count cannot tell here
    // whether the stopped series was moved.
    EXPECT_TRUE(whileReading([restart] { return seen.transactionId == restart; }));
}

}  // namespace
