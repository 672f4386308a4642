// The roll acquisition executor running for real under the acquisition net manager:
// the test plays the block's mapping runs and the simulated board's roll (its ring
// advanced by hand, every channel a ramp); the demultiplexers announce samples with
// the point-available interrupt and the moves read the ring by programmed DMA. A
// reading executor takes the channel slots through the slot manager.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "kept_for_good.h"
#include "acq_horiz_state.h"
#include "acq_mapping_run.h"
#include "acq_net_mgr_start.h"
#include "acq_timebase_for_moves.h"
#include "acq_slot_reader.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_roll.h"
#include "acquisition/acq_roll_records.h"
#include "acquisition/horiz_records.h"
#include "exec_test_support.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_control.h"
#include "executive/src/execution_timer.h"
#include "executive/src/rtl_signal_bridge.h"
#include "executors/acquisition/acq_executor_process.h"
#include "executors/acquisition/acq_net_mgr_process.h"
#include "executors/acquisition/acq_roll_executor.h"
#include "hw_db_fixture.h"
#include "mapper/tests/up_queues.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw_account.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/up_data_sender.h"
#include "demux_acq_sim.h"
#include "demux_roll_sim.h"
#include "pai_sim.h"
#include "platform/hw/pai.h"
#include "platform/test_signal/test_signal.h"
#include "platform/wfm_mem.h"
#include "sdt.h"
#include "taskLib.h"
#include "vxsim.h"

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
constexpr uint32_t ACQbuttonStop = 0x00004004;
constexpr uint32_t ACQsingleSeq = 0x00014004;
constexpr uint32_t ACQstopped = 0x006C8004;
constexpr uint32_t ACQrolling = 0x006BC004;
constexpr uint32_t acqMgr_stopped = 0x00020070;
constexpr uint32_t acqMgr_acqStatus = 0x009A8070;

// ---- What goes up the immediate queue: status and stop reason, in order.
std::mutex upLock;
// Never destroyed: the executor tasks outlive main and may still report while the
// process exits.
std::vector<std::pair<uint32_t, int64_t>>& upValues = *new std::vector<std::pair<uint32_t, int64_t>>();

void takeUpValue(MapperUpDataReceiver*, int32_t paramId, int32_t, int32_t size, const void* data)
{
    const auto id = static_cast<uint32_t>(paramId);
    if ((id != acqMgr_acqStatus && id != acqMgr_stopped) || size != 4)
        return;
    int32_t w;
    std::memcpy(&w, data, 4);
    std::lock_guard<std::mutex> hold(upLock);
    upValues.emplace_back(id, w);
}
std::vector<int64_t> upMapped(uint32_t id)
{
    std::lock_guard<std::mutex> hold(upLock);
    std::vector<int64_t> out;
    for (const auto& [k, v] : upValues)
        if (k == id)
            out.push_back(v);
    return out;
}
int64_t lastStatus()
{
    const std::vector<int64_t> s = upMapped(acqMgr_acqStatus);
    return s.empty() ? 0 : s.back();
}
size_t statusCount() { return upMapped(acqMgr_acqStatus).size(); }

// ---- The block's mapper side.
HorizAcqState acqState = acqtest::consistentAcqState({ACQ_CHANNEL_ON});
uint32_t acqType = 0;
HorizRunStop runStop{};


// The samples of each waveform of a grant, slot by slot.
struct Samples {
    std::vector<std::vector<int16_t>> perSlot;
    std::vector<uint32_t> postCharge;   // post-charge start of each, in bytes
    TimestampStructType stamp;
};

// Reads the slots newer than `after` until `cond` holds for what was read (20 s
// at most); `last` keeps the last grant's samples.
bool readUntil(std::initializer_list<WfmSlotIdType> ids, TimestampStructType* after, Samples* last,
               const std::function<bool(const Samples&)>& cond)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        Grant g;
        Samples s;
        auto look = [&s](WfmFacade* w) {
            auto* a = static_cast<int16_t*>(w->getCurveBufferStartPtr());
            auto* b = static_cast<int16_t*>(w->getCurveBufferEndPtr());
            s.perSlot.emplace_back(a, b);
            s.postCharge.push_back(w->getPostChargeStartOffsetInBytes());
        };
        if (!acqtest::theSlotReader().read(ids, *after, &g, 200, look))
            continue;
        *after = g.stamp;
        s.stamp = g.stamp;
        *last = s;
        if (cond(s))
            return true;
    }
    return false;
}

// Samples moved from the ring so far when the generator stands at `written`: whole
// blocks of 32 but the one being written (every portion brings two blocks or more).
int32_t movedAt(int64_t written) { return static_cast<int32_t>(32 * (written / 32 - 1)); }

// A roll record holds the `moved` samples of its demultiplexer's ring in order, ending
// where the post-charge ends, with nulls before them (the first move nulled the buffer).
bool holdsRing(const std::vector<int16_t>& words, uint32_t postCharge, int demux, int32_t moved)
{
    const int64_t end = (postCharge + 32) / 2;
    if (end > static_cast<int64_t>(words.size()) || end - moved < 1)
        return false;
    for (int32_t t = 0; t < moved; ++t)
        if (static_cast<uint16_t>(words[static_cast<size_t>(end - moved + t)]) != demuxRollSimWord(demux, t))
            return false;
    return static_cast<uint16_t>(words[static_cast<size_t>(end - moved - 1)]) == 0x8000;
}

class AcqRollExecutorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hwtest::startDatabase(4 << 20);
        acqtest::initTimebaseHardware();   // the engine set-up after each batch writes the registers
        hwAccount.Acq_memActual = 0x800000;   // the inventory as the start-up probed it
        wfmMemInit(0);
        ASSERT_NE(wfmMemInitialized, 0);
        // Each test ends back in real time, whose acquisitions the executor moves
        // through the PAI until the process ends.
        paiSimInstall();
        paiSimReset();
        paiInit();
        setupTestSig();
        // The interrupt paths: the samples come by programmed DMA at move time.
        enableFifo = 0;
        demuxAcqSimSetPattern(-1, 1, 1, 0);
        demuxRollSimSetAutoAdvance(false);
        uptest::installQuietUpQueues();
        UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(&takeUpValue);
        fwtest::keepForGood(new exectest::Environment());   // its tasks run on for the whole program
        ASSERT_EQ(slotMgrStart(), OK);
        xCreate(nullptr, &executionTimerSet);

        ASSERT_NO_FATAL_FAILURE(acqtest::startAcqNetMgr({
            {HORIZ_ACQ_STATE_ITEM, &acqState, sizeof acqState},
            {HORIZ_ACQ_TYPE_ITEM, &acqType, sizeof acqType},
            {HORIZ_RUN_STOP_ITEM, &runStop, sizeof runStop}}));
    }

    // A roll with channels 1 and 2 on, freshly started from an empty record.
    void SetUp() override
    {
        mappingRun({HORIZ_ACQ_STATE_ITEM, HORIZ_ACQ_TYPE_ITEM, HORIZ_RUN_STOP_ITEM}, [] {
            acqType = ACQ_TYPE_ROLL;
            runStop = HorizRunStop{ACQrun, ACQbuttonStop};
            acqState.chanState[0] = kOn;
            acqState.chanState[1] = kOn;
            acqState.chanState[2] = kOff;
            acqState.chanState[3] = kOff;
        });
        ASSERT_EQ(aAcqRollExecutorSet.liveCount(), 1);
        exec = aAcqRollExecutorSet.newest();
        ASSERT_TRUE(eventually([] { return lastStatus() == ACQrolling; }));
        // The timebase's run signal of the batch restarts the roll once more.
        ASSERT_TRUE(eventually([this] { return executorIdle() && demuxRollSimRolling(0); }));
        ASSERT_EQ(0, isUsingFifo());
        ASSERT_EQ(1, rollFastSampling);
        for (int ch = 0; ch < 2; ++ch) {
            ASSERT_GT(rollInfo[ch].didx, 0) << ch;
            demux[ch] = rollInfo[ch].didx - 1;
        }
        ASSERT_EQ(0, demuxRollSimSamples(demux[0])) << "an empty ring";
    }

    // The executor has served everything sent to it: nothing queued, its task waiting.
    bool executorIdle() const { return xQueuedCount(exec) == 0 && taskIsReady(xTaskOfPid(exec)) == FALSE; }

    // Back to real time: the roll executor stops, the next test starts a new one.
    void TearDown() override
    {
        vxsimClockManual(false);
        mappingRun({HORIZ_ACQ_TYPE_ITEM}, [] { acqType = ACQ_TYPE_RT; });
        EXPECT_TRUE(eventually([] { return aAcqRollExecutorSet.liveCount() == 0; }));
        EXPECT_FALSE(demuxRollSimRolling(0)) << "the demultiplexers left roll";
    }

    // The ring advances by `samples`; channels 1 and 2 are read until their records
    // hold what was moved by then.
    void portion(int32_t samples)
    {
        // After an interrupt whose signal met a grant wait, the samples it announced
        // wait for the next one: the ring advances only once nothing is in flight.
        ASSERT_TRUE(eventually([this] { return quiescent(); }))
            << "the roll never settled: idle " << executorIdle() << ", status 0x" << std::hex << paiSimRegister(240)
            << ", enables " << raxRead(demuxRegister(DEMUX_PTAVAIL_INTEN), 1, 0)
            << raxRead(demuxRegister(DEMUX_PTAVAIL_INTEN), 2, 0) << raxRead(demuxRegister(DEMUX_PTAVAIL_INTEN), 3, 0)
            << raxRead(demuxRegister(DEMUX_PTAVAIL_INTEN), 4, 0) << ", pai enables 0x" << paiSimRegister(0)
            << ", unfilled " << std::dec << rollUnfillsInWfm;
        written += samples;
        demuxRollSimAdvance(samples);
        expectRecords(movedAt(written));
    }

    // A reader keeps both slots and the ring advances by 40: the executor counts the
    // portion and then waits for its write grants.
    void portionWhileTheSlotsAreHeld()
    {
        Grant held;
        ASSERT_TRUE(acqtest::theSlotReader().read({1, 2}, TimestampStructType{}, &held, 20000, {}, true));
        seen = held.stamp;
        // The last portion's grants may be written before its interrupts are on again.
        ASSERT_TRUE(eventually([this] { return quiescent(); })) << "the last portion never settled";
        written += 40;
        demuxRollSimAdvance(40);
        // The count itself shows the portion taken: the timer task's count of sets moves
        // with the execution timer's period too, whether the executor ran or not.
        const int32_t unfilled = tSetup.acqRecordPoints - movedAt(written);
        ASSERT_TRUE(eventually([this, unfilled] { return executorIdle() && rollUnfillsInWfm == unfilled; }))
            << "the portion was not counted before its grants: " << tSetup.acqRecordPoints - rollUnfillsInWfm
            << " samples counted, " << movedAt(written) << " moved";
    }

    void expectRecords(int32_t moved)
    {
        Samples s;
        ASSERT_TRUE(readUntil({1, 2}, &seen, &s, [this, moved](const Samples& r) {
            if (r.perSlot.size() != 2)
                return false;
            for (size_t k = 0; k < 2; ++k)
                if (!holdsRing(r.perSlot[k], r.postCharge[k], demux[k], moved))
                    return false;
            return true;
        })) << "the records do not hold the " << moved << " samples moved";
    }

    // The executor waits for a signal with the point-available interrupts on and
    // none pending.
    bool quiescent() const
    {
        if (!executorIdle() || (paiSimRegister(240) & 0x02) != 0)
            return false;
        for (int32_t didx = 1; didx <= 4; ++didx)
            if (raxRead(demuxRegister(DEMUX_PTAVAIL_INTEN), didx, 0) != 1)
                return false;
        return true;
    }

    int demux[2] = {0, 0};
    int64_t written = 0;
    SDL_PId exec = SDL_NULL;
    TimestampStructType seen{};
};

TEST_F(AcqRollExecutorTest, EachPortionIsWrittenIntoBothSlotsUnderOneStampAndTheRecordRollsOn)
{
    portion(100);
    const TimestampStructType first = seen;
    EXPECT_EQ(first.transactionId, transaction);
    portion(70);
    EXPECT_GT(seen.acquisitionCounter, first.acquisitionCounter) << "each portion its own stamp";
    EXPECT_EQ(seen.transactionId, transaction);
    EXPECT_EQ(lastStatus(), ACQrolling) << "a free-running roll goes on";
    EXPECT_EQ(rollUnfillsInWfm, tSetup.acqRecordPoints - movedAt(written));
}

TEST_F(AcqRollExecutorTest, ASingleSequencePausesAtOnceWritesOnWhilePausingAndStopsWhenTheRecordIsFull)
{
    portion(100);
    sendSdlSignal_acqPause();   // free-running: stopped at once
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQstopped; }));
    EXPECT_TRUE(rollAcqHwOff);
    EXPECT_FALSE(demuxRollSimRolling(demux[0]));
    // Run with a single sequence: the timebase sends the run, and the single sequence
    // pauses itself at once; the ring starts again.
    mappingRun({HORIZ_RUN_STOP_ITEM}, [] { runStop = HorizRunStop{ACQrun, ACQsingleSeq}; });
    ASSERT_TRUE(eventually([this] {
        return lastStatus() == ACQrolling && executorIdle() && demuxRollSimRolling(demux[0]);
    }));
    ASSERT_EQ(0, demuxRollSimSamples(demux[0]));
    written = 0;
    const size_t statuses = statusCount();
    portion(200);   // written while pausing
    EXPECT_EQ(statusCount(), statuses) << "nothing reported before the record is full";
    EXPECT_FALSE(rollAcqHwOff);
    // Past the record's end: the last portion completes it and the roll stops.
    const int32_t points = tSetup.acqRecordPoints;
    const int64_t full = 32 * ((points + 31) / 32 + 1);
    demuxRollSimAdvance(static_cast<int32_t>(full - written));
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQstopped; }));
    EXPECT_TRUE(rollAcqHwOff);
    EXPECT_LE(rollUnfillsInWfm, 0);
    EXPECT_FALSE(demuxRollSimRolling(demux[0])) << "the acquisition init line raised";
    EXPECT_EQ(upMapped(acqMgr_stopped).back(), ACQsingleSeq) << "a completed single sequence";
}

TEST_F(AcqRollExecutorTest, ASecondPauseWhilePausingShutsTheRollDownAtOnce)
{
    // The timebase's run with a single sequence restarts the roll, which pauses itself
    // at once: the first pause.
    const size_t statuses = statusCount();
    mappingRun({HORIZ_RUN_STOP_ITEM}, [] { runStop = HorizRunStop{ACQrun, ACQsingleSeq}; });
    ASSERT_TRUE(eventually([this, statuses] {
        return statusCount() > statuses && lastStatus() == ACQrolling && executorIdle() &&
               demuxRollSimRolling(demux[0]);
    }));
    ASSERT_EQ(0, demuxRollSimSamples(demux[0]));
    portion(100);
    EXPECT_EQ(lastStatus(), ACQrolling) << "pausing until the record is full";
    sendSdlSignal_acqPause();
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQstopped; }));
    EXPECT_TRUE(rollAcqHwOff);
    EXPECT_EQ(rollUnfillsInWfm, tSetup.acqRecordPoints - movedAt(written));
}

// A run that reaches the executor with a pause, before the pause's shutdown: the run
// ends the pause, and the shutdown that comes after it must not end the next one.
TEST_F(AcqRollExecutorTest, AShutDownLeftByAPauseARunEndedDoesNotEndTheNextPause)
{
    const TASK_ID task = xTaskOfPid(exec);
    const size_t before = statusCount();
    ASSERT_EQ(taskSuspend(task), OK);
    sendSdlSignal_acqPause();   // free-running: the hardware stops and the shutdown is sent after the run
    sendSdlSignal_acqRun();
    ASSERT_EQ(taskResume(task), OK);
    // Rolling from the run, the pause's stop, rolling again from the run it passes on.
    ASSERT_TRUE(eventually([this, before] {
        return statusCount() >= before + 3 && lastStatus() == ACQrolling && executorIdle() &&
               demuxRollSimRolling(demux[0]) && !rollAcqHwOff;
    })) << "the run did not restart the roll";
    // A single sequence pauses itself at once and goes on until the record is full.
    const size_t statuses = statusCount();
    mappingRun({HORIZ_RUN_STOP_ITEM}, [] { runStop = HorizRunStop{ACQrun, ACQsingleSeq}; });
    ASSERT_TRUE(eventually([this, statuses] {
        return statusCount() > statuses && executorIdle() && demuxRollSimRolling(demux[0]);
    }));
    ASSERT_EQ(0, demuxRollSimSamples(demux[0]));
    written = 0;
    portion(100);
    EXPECT_EQ(lastStatus(), ACQrolling) << "the single sequence stopped before its record was full";
    EXPECT_FALSE(rollAcqHwOff);
}

TEST_F(AcqRollExecutorTest, APortionWhoseGrantsAreAwaitedIsWrittenOnceTheReaderLetsGo)
{
    portion(100);
    // The reader keeps the slots: the next portion's grants wait.
    ASSERT_NO_FATAL_FAILURE(portionWhileTheSlotsAreHeld());
    acqtest::theSlotReader().release();
    expectRecords(movedAt(written));
    portion(64);   // the interrupts are on again
}

// The first channel's move re-enables demultiplexer 2 while the second grant is still
// awaited: its latched point interrupts, the handler acknowledges every latch and its
// signal meets the grant wait. No sample follows, yet the portion is written.
TEST_F(AcqRollExecutorTest, PointsAcknowledgedWhileTheLastGrantIsAwaitedAreWrittenWithoutAFurtherSample)
{
    portion(100);
    ASSERT_NO_FATAL_FAILURE(portionWhileTheSlotsAreHeld());
    written += 60;
    demuxRollSimAdvance(60);   // latched with the interrupts off
    ASSERT_TRUE(eventually([this] { return executorIdle(); }));
    const int raised = paiSimInterruptsRaised();
    acqtest::theSlotReader().release({1});
    ASSERT_TRUE(eventually([this, raised] {
        return paiSimInterruptsRaised() > raised && (paiSimRegister(240) & 0x02) == 0 && executorIdle();
    })) << "the first move did not let the latched point interrupt";
    acqtest::theSlotReader().release({2});
    expectRecords(movedAt(written));
    EXPECT_EQ(rollUnfillsInWfm, tSetup.acqRecordPoints - movedAt(written));
}

TEST_F(AcqRollExecutorTest, AReaderHoldingASlotTooLongStopsTheRollSilentlyAndTheNextUserStopIsReported)
{
    portion(100);
    Grant held;
    ASSERT_TRUE(acqtest::theSlotReader().read({1, 2}, TimestampStructType{}, &held, 20000, {}, true));
    vxsimClockManual(true);
    const uint32_t sets = xTimerSetsTaken();
    demuxRollSimAdvance(40);
    ASSERT_TRUE(eventually([sets] { return xTimerSetsTaken() != sets; })) << "the write time-out was never set";
    vxsimClockAdvance(ROLL_CANCEL_WRITE_DELAY - 1);
    ASSERT_TRUE(eventually([this] { return xQueuedCount(exec) == 0; }));
    EXPECT_FALSE(rollAcqHwOff) << "not yet";
    const size_t statuses = statusCount();
    vxsimClockAdvance(1);
    ASSERT_TRUE(eventually([] { return rollAcqHwOff; })) << "the roll did not stop";
    vxsimClockManual(false);
    acqtest::theSlotReader().release();
    ASSERT_TRUE(eventually([this] { return xQueuedCount(exec) == 0; }));
    EXPECT_EQ(statusCount(), statuses) << "no stop reason for the executor's own stop";
    EXPECT_EQ(lastStatus(), ACQrolling);
    EXPECT_FALSE(demuxRollSimRolling(demux[0]));

    // The user's stop after it is reported.
    sendSdlSignal_acqPause();
    EXPECT_TRUE(eventually([] { return lastStatus() == ACQstopped; })) << "the user's stop went unreported";
}

}  // namespace
