// The roll acquisition executor running for real under the acquisition net manager:
// the test plays the block's mapping runs and the demultiplexers' roll points
// (rollSimDeliver: points into the FIFO, then PtAvail as the interrupt would post
// it); the copy task runs but delivers nothing itself. A reading executor takes the
// channel slots through the slot manager.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "acq_horiz_state.h"
#include "acq_mapping_run.h"
#include "acq_timebase_for_moves.h"
#include "acq_slot_reader.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_roll.h"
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
#include "platform/hw/rax_init.h"
#include "platform/hw_account.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/up_data_sender.h"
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

// The test signal's noise is new at every move, so a record is checked by its shape:
// the points rolled before stay as they were, the new ones hold the signal (not all
// zero), and the rest of the record is still empty.
bool rolledOn(const std::vector<int16_t>& before, size_t filledBefore, const std::vector<int16_t>& now, size_t filled)
{
    if (now.size() < filled || before.size() != now.size())
        return false;
    for (size_t k = 0; k < filledBefore; ++k)
        if (now[k] != before[k])
            return false;
    bool signal = false;
    for (size_t k = filledBefore; k < filled; ++k)
        signal |= now[k] != 0;
    for (size_t k = filled; k < now.size(); ++k)
        if (now[k] != 0)
            return false;
    return signal || filled == filledBefore;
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
        rollSimAutoPortions = 0;
        for (int32_t q : {UPQ_IMMEDIATE, UPQ_FAST, UPQ_SLOW}) {
            UpMapperQueues[q] = new MapperUpDataSender();
            UpMapperQueues[q]->registerEndOfTransmission([](MapperUpDataReceiver*) {});
            UpMapperQueues[q]->registerReceiveData([](MapperUpDataReceiver*, int32_t, int32_t, int32_t, const void*) {});
        }
        UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(&takeUpValue);
        new exectest::Environment();
        ASSERT_EQ(slotMgrStart(), OK);
        xCreate(nullptr, &executionTimerSet);

        MapperRtlDataList& list = AcqMapperRtlDataList;
        list.addRtlData(*new MapperRtlData(HORIZ_ACQ_STATE_ITEM, &acqState, sizeof acqState));
        list.addRtlData(*new MapperRtlData(HORIZ_ACQ_TYPE_ITEM, &acqType, sizeof acqType));
        list.addRtlData(*new MapperRtlData(HORIZ_RUN_STOP_ITEM, &runStop, sizeof runStop));
        const SDL_PId netMgr = xCreate(nullptr, &aAcqNetMgrSet);
        sendFromEnv(netMgr, sig::systemInit);
        sendFromEnv(netMgr, sig::systemHookup);
        ASSERT_TRUE(eventually([netMgr] { return xQueuedCount(netMgr) == 0; }));
        // The hookup registers its consumer functions in the net manager's task.
        ASSERT_TRUE(eventually([] { return TheAcqRtlDataList.findIndexUsingId(HORIZ_FRAME_COUNT_ITEM) >= 0; }));
        const int32_t ids[] = {HORIZ_ACQ_STATE_ITEM, HORIZ_ACQ_TYPE_ITEM, HORIZ_RUN_STOP_ITEM};
        TheAcqConsFuncDataDispatcher.addConsFunc(8, ids, 3, new ConsFuncObject(&notePass));
        list.registerCppNetMgr(&TheAcqCppNetMgr);
        sendFromEnv(netMgr, sig::systemStartup);
        ASSERT_TRUE(eventually([] { return acqLocalWfmHeader[3].header != nullptr; }));
        ASSERT_TRUE(eventually([netMgr] { return xQueuedCount(netMgr) == 0; }));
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
        ASSERT_TRUE(eventually([] { return rollHwRunning() && rollCopyTaskRunning(); }));
        ASSERT_EQ(rollUnfilledPoints(), ACQ_RECORD_POINTS);
        // The timebase's run signal of the batch restarts the roll once more.
        ASSERT_TRUE(eventually([this] { return executorIdle(); }));
        ASSERT_EQ(rollUnfilledPoints(), ACQ_RECORD_POINTS);
    }

    // The executor has served everything sent to it: nothing queued, its task waiting.
    bool executorIdle() const { return xQueuedCount(exec) == 0 && taskIsReady(xTaskOfPid(exec)) == FALSE; }

    // Back to real time: the roll executor stops, the next test starts a new one.
    void TearDown() override
    {
        vxsimClockManual(false);
        mappingRun({HORIZ_ACQ_TYPE_ITEM}, [] { acqType = ACQ_TYPE_RT; });
        EXPECT_TRUE(eventually([] { return aAcqRollExecutorSet.liveCount() == 0; }));
        EXPECT_FALSE(rollCopyTaskRunning());
    }

    // Delivers a portion and reads channels 1 and 2 until their records hold `filled`
    // points, the earlier ones unchanged.
    void portion(int32_t points, int32_t filled)
    {
        rollSimDeliver(points);
        expectRecords(filled);
    }

    void expectRecords(int32_t filled)
    {
        Samples s;
        const size_t n = static_cast<size_t>(filled);
        // Until the roll has taken the points too: a portion's points can reach the
        // roll after the record read holds what the check accepts.
        ASSERT_TRUE(readUntil({1, 2}, &seen, &s, [this, n, filled](const Samples& r) {
            if (r.perSlot.size() != 2 || rollUnfilledPoints() != ACQ_RECORD_POINTS - filled)
                return false;
            for (size_t k = 0; k < 2; ++k) {
                const std::vector<int16_t> empty(r.perSlot[k].size(), 0);
                if (!rolledOn(k < records.size() ? records[k] : empty, recordFilled, r.perSlot[k], n))
                    return false;
            }
            return true;
        })) << "the records do not hold " << filled << " points";
        records = s.perSlot;
        recordFilled = n;
        EXPECT_EQ(rollUnfilledPoints(), ACQ_RECORD_POINTS - filled);
    }

    SDL_PId exec = SDL_NULL;
    TimestampStructType seen{};
    std::vector<std::vector<int16_t>> records;
    size_t recordFilled = 0;
};

TEST_F(AcqRollExecutorTest, EachPortionIsWrittenIntoBothSlotsUnderOneStampAndTheRecordFillsFromItsStart)
{
    portion(40, 40);
    const TimestampStructType first = seen;
    EXPECT_EQ(first.transactionId, transaction);
    portion(30, 70);
    EXPECT_GT(seen.acquisitionCounter, first.acquisitionCounter) << "each portion its own stamp";
    EXPECT_EQ(seen.transactionId, transaction);
    EXPECT_EQ(lastStatus(), ACQrolling) << "a free-running roll goes on";
}

TEST_F(AcqRollExecutorTest, ASingleSequencePausesAtOnceWritesOnWhilePausingAndStopsWhenTheRecordIsFull)
{
    portion(100, 100);
    sendSdlSignal_acqPause();   // free-running: stopped at once
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQstopped; }));
    EXPECT_FALSE(rollHwRunning());
    // Run with a single sequence: the timebase sends the run, and the single sequence
    // pauses itself at once.
    mappingRun({HORIZ_RUN_STOP_ITEM}, [] { runStop = HorizRunStop{ACQrun, ACQsingleSeq}; });
    ASSERT_TRUE(eventually([this] {
        return lastStatus() == ACQrolling && rollUnfilledPoints() == ACQ_RECORD_POINTS && executorIdle();
    }));
    const size_t statuses = statusCount();
    // Portions while pausing, the slots read meanwhile (a write waits for its reader).
    auto deliver = [this](int32_t points, int32_t unfilled) {
        rollSimDeliver(points);
        ASSERT_TRUE(eventually([this, unfilled] {
            acqtest::Grant g;
            if (acqtest::theSlotReader().read({1, 2}, seen, &g, 20))
                seen = g.stamp;
            return rollUnfilledPoints() == unfilled;
        })) << unfilled << " points left unfilled";
    };
    deliver(200, 300);
    deliver(250, 50);
    EXPECT_EQ(statusCount(), statuses) << "nothing reported before the record is full";
    EXPECT_TRUE(rollHwRunning());
    deliver(80, 0);   // the last 30 points are beyond the record
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQstopped; }));
    EXPECT_FALSE(rollHwRunning());
    EXPECT_EQ(upMapped(acqMgr_stopped).back(), ACQsingleSeq) << "a completed single sequence";
}

TEST_F(AcqRollExecutorTest, ASecondPauseWhilePausingShutsTheRollDownAtOnce)
{
    // The timebase's run with a single sequence restarts the roll, which pauses itself
    // at once: the first pause.
    const size_t statuses = statusCount();
    mappingRun({HORIZ_RUN_STOP_ITEM}, [] { runStop = HorizRunStop{ACQrun, ACQsingleSeq}; });
    ASSERT_TRUE(eventually([this, statuses] {
        return statusCount() > statuses && lastStatus() == ACQrolling && executorIdle();
    }));
    ASSERT_TRUE(eventually([] { return rollHwRunning(); }));
    portion(60, 60);
    EXPECT_EQ(lastStatus(), ACQrolling) << "pausing until the record is full";
    sendSdlSignal_acqPause();
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQstopped; }));
    EXPECT_FALSE(rollHwRunning());
    EXPECT_EQ(rollUnfilledPoints(), ACQ_RECORD_POINTS - 60);
}

TEST_F(AcqRollExecutorTest, APointAvailableWhileGrantsAreAwaitedIsDroppedAndItsPointsComeWithTheNextPortion)
{
    portion(50, 50);
    // The reader keeps the slots: the next portion's grants wait.
    Grant held;
    ASSERT_TRUE(acqtest::theSlotReader().read({1, 2}, TimestampStructType{}, &held, 20000, {}, true));
    seen = held.stamp;
    rollSimDeliver(20);
    ASSERT_TRUE(eventually([] { return rollFifoPoints() == 0; })) << "the portion's points taken";
    rollSimDeliver(15);   // its PtAvail meets the grant wait
    ASSERT_TRUE(eventually([this] { return xQueuedCount(exec) == 0; }));
    acqtest::theSlotReader().release();
    expectRecords(85);   // the dropped portion's points come with the next one
    EXPECT_EQ(rollFifoPoints(), 0);
}

TEST_F(AcqRollExecutorTest, AReaderHoldingASlotTooLongStopsTheRollSilentlyAndTheNextUserStopIsReported)
{
    portion(50, 50);
    Grant held;
    ASSERT_TRUE(acqtest::theSlotReader().read({1, 2}, TimestampStructType{}, &held, 20000, {}, true));
    vxsimClockManual(true);
    const uint32_t sets = xTimerSetsTaken();
    rollSimDeliver(20);
    ASSERT_TRUE(eventually([sets] { return xTimerSetsTaken() != sets; })) << "the write time-out was never set";
    vxsimClockAdvance(ROLL_CANCEL_WRITE_DELAY - 1);
    ASSERT_TRUE(eventually([this] { return xQueuedCount(exec) == 0; }));
    EXPECT_TRUE(rollHwRunning()) << "not yet";
    const size_t statuses = statusCount();
    vxsimClockAdvance(1);
    ASSERT_TRUE(eventually([] { return !rollHwRunning(); })) << "the roll did not stop";
    vxsimClockManual(false);
    acqtest::theSlotReader().release();
    ASSERT_TRUE(eventually([this] { return xQueuedCount(exec) == 0; }));
    EXPECT_EQ(statusCount(), statuses) << "no stop reason for the executor's own stop";
    EXPECT_EQ(lastStatus(), ACQrolling);

    // The user's stop after it is reported.
    sendSdlSignal_acqPause();
    EXPECT_TRUE(eventually([] { return lastStatus() == ACQstopped; })) << "the user's stop went unreported";
}

}  // namespace
