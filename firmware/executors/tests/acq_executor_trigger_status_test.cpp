// The acquisition executor's slow timer and the trigger logic's latched status, with
// the trigger system the block's init builds: while a run is armed each slow
// pass reads the latches, sends the status up and clears them; stopped, previewing
// included, it sends the stopped status and leaves the latches to whoever drives the
// trigger logic (the shell's diagnostics read them while the executor runs).
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "acq_horiz_state.h"
#include "acq_mapping_run.h"
#include "acq_net_mgr_start.h"
#include "acq_slot_reader.h"
#include "acq_timebase_for_moves.h"
#include "acquisition/acq_dma.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine.h"
#include "acquisition/horiz_records.h"
#include "demux_acq_sim.h"
#include "exec_test_support.h"
#include "executive/slotmanager/slot_control.h"
#include "executive/src/execution_timer.h"
#include "executive/src/rtl_signal_bridge.h"
#include "executors/acquisition/acq_executor_process.h"
#include "hw_db_fixture.h"
#include "mapper/tests/up_queues.h"
#include "mapper/up_data_sender.h"
#include "pai_sim.h"
#include "platform/hw/pai.h"
#include "platform/hw_account.h"
#include "platform/wfm_mem.h"
#include "taskLib.h"
#include "tickLib.h"
#include "trigger/trigger_facade.h"
#include "trigger_sim.h"

namespace {

constexpr uint32_t ACQrun = 0x00660004;
constexpr uint32_t ACQstop = 0x00664004;
constexpr uint32_t ACQbuttonStop = 0x00004004;
constexpr uint32_t ACQrunning = 0x006C4004;
constexpr uint32_t ACQstopped = 0x006C8004;
constexpr uint32_t ACQpreviewing = 0x00BD0004;
constexpr uint32_t acqMgr_acqStatus = 0x009A8070;
constexpr uint32_t trigMgr_status = 0x01298070;
// Main and delayed events seen (MTRIGPK, DTRIGPK, MTIDONE, DTIDONE): a status a
// running pass reports as triggered and clears whatever the delayed state.
constexpr uint32_t kLatched = 1u << 1 | 1u << 2 | 1u << 3 | 1u << 4;

using acqtest::eventually;
using acqtest::mappingRun;

// What goes up on a queue: the values of one parameter, in order.
struct Recorder {
    std::mutex lock;
    std::vector<std::pair<uint32_t, int32_t>> values;
    void take(int32_t id, int32_t size, const void* data)
    {
        int32_t v = 0;
        if (size == 4)
            std::memcpy(&v, data, 4);
        std::lock_guard<std::mutex> hold(lock);
        values.emplace_back(static_cast<uint32_t>(id), v);
    }
    std::vector<int32_t> of(uint32_t id)
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<int32_t> out;
        for (const auto& [i, v] : values)
            if (i == id)
                out.push_back(v);
        return out;
    }
};
// Never destroyed: the executor's task outlives main.
Recorder& immediate = *new Recorder();
Recorder& slow = *new Recorder();

uint32_t lastStatus()
{
    const std::vector<int32_t> s = immediate.of(acqMgr_acqStatus);
    return s.empty() ? 0 : static_cast<uint32_t>(s.back());
}
uint32_t latched() { return triggerSimRegister(0x44) & 0xFF; }

HorizAcqState acqState = acqtest::consistentAcqState({ACQ_CHANNEL_ON, ACQ_CHANNEL_ON});
uint32_t acqType = 0;
HorizUserUnits userUnits = acqtest::consistentUserUnits(acqState);
HorizRunStop runStop{};
uint8_t resetEvent = 0;

class AcqExecutorTriggerStatusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hwtest::startDatabase(4 << 20);
        acqtest::initTimebaseHardware();
        hwAccount.Acq_memActual = 0x800000;
        wfmMemInit(0);
        ASSERT_NE(wfmMemInitialized, 0);
        paiSimInstall();
        paiSimReset();
        paiInit();
        acqWfmDmaInit();
        acqtest::setUpTimebaseForMoves();
        uptest::installQuietUpQueues();
        UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(
            [](MapperUpDataReceiver*, int32_t id, int32_t, int32_t size, const void* data) {
                immediate.take(id, size, data);
            });
        UpMapperQueues[UPQ_SLOW]->registerReceiveData(
            [](MapperUpDataReceiver*, int32_t id, int32_t, int32_t size, const void* data) {
                slow.take(id, size, data);
            });
        env = new exectest::Environment();
        ASSERT_EQ(slotMgrStart(), OK);
        xCreate(nullptr, &executionTimerSet);
        ASSERT_NO_FATAL_FAILURE(acqtest::startAcqNetMgr({{HORIZ_ACQ_STATE_ITEM, &acqState, sizeof acqState},
                                                         {HORIZ_ACQ_TYPE_ITEM, &acqType, sizeof acqType},
                                                         {HORIZ_USER_UNITS_ITEM, &userUnits, sizeof userUnits},
                                                         {HORIZ_RUN_STOP_ITEM, &runStop, sizeof runStop},
                                                         {HORIZ_RESET_EVENT_ITEM, &resetEvent, sizeof resetEvent}},
                                                        nullptr, env->coordinator));
        // The block's init built the trigger system (the facade the slow passes ask).
        ASSERT_NE(trigger, nullptr);
        triggerSimReset();
    }

    void SetUp() override
    {
        use_acq_engine = 2;
        demuxAcqSimSetAutoFrames(true);
    }

    // Reads acquisitions (a write waits for its reader, and the slow passes with
    // it) until `cond` holds; false after 20 s.
    static bool readingUntil(const std::function<bool()>& cond)
    {
        for (int k = 0; k < 60; ++k) {
            if (cond())
                return true;
            acqtest::theSlotReader().read({1, 2}, stamp, &grant, 300);
            if (!grant.counters.empty())
                stamp = grant.stamp;
        }
        return cond();
    }

    static exectest::Environment* env;
    static inline TimestampStructType stamp{};
    static inline acqtest::Grant grant{};
};
exectest::Environment* AcqExecutorTriggerStatusTest::env = nullptr;

TEST_F(AcqExecutorTriggerStatusTest, SlowPassesReadAndClearTheLatchesOnlyWhileARunIsArmed)
{
    mappingRun({HORIZ_ACQ_STATE_ITEM, HORIZ_ACQ_TYPE_ITEM, HORIZ_RUN_STOP_ITEM}, [] {
        acqType = ACQ_TYPE_RT;
        runStop = HorizRunStop{ACQrun, ACQbuttonStop};
        acqtest::setChannelStates(acqState, {ACQ_CHANNEL_ON, ACQ_CHANNEL_ON, ACQ_CHANNEL_OFF, ACQ_CHANNEL_OFF});
        acqState.rlRestricted = 1;
    });
    ASSERT_TRUE(readingUntil([] { return lastStatus() == ACQrunning; }));

    // Running: a pass reads what the events latched and clears it.
    triggerSimSetStatus(kLatched);
    ASSERT_TRUE(readingUntil([] { return latched() == 0; })) << "a running pass clears the latches";
    EXPECT_TRUE(eventually([] {
        const std::vector<int32_t> s = slow.of(trigMgr_status);
        return !s.empty() && s.back() != static_cast<int32_t>(TriggerFacade::TRIGsave);
    })) << "a running status";

    // Stopped by the user, then a view change while stopped: previewing.
    mappingRun({HORIZ_RUN_STOP_ITEM}, [] { runStop = HorizRunStop{ACQstop, ACQbuttonStop}; });
    sendSdlSignal_acqPause();
    ASSERT_TRUE(readingUntil([] { return lastStatus() == ACQstopped; }));
    struct Case {
        const char* what;
        std::function<void()> enter;
        uint32_t acqStatus;
    } cases[] = {
        {"stopped", [] {}, ACQstopped},
        {"previewing", [] { mappingRun({HORIZ_USER_UNITS_ITEM}, [] { userUnits.timePerDiv = 5e-3; }); },
         ACQpreviewing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.enter();
        ASSERT_TRUE(readingUntil([&] { return lastStatus() == c.acqStatus; }));
        // Whoever drives the trigger logic now latches a status there.
        triggerSimSetStatus(kLatched);
        const size_t before = slow.of(trigMgr_status).size();
        ASSERT_TRUE(eventually([&] { return slow.of(trigMgr_status).size() >= before + 3; }))
            << "the slow passes go on while stopped";
        EXPECT_EQ(latched(), kLatched) << "a stopped pass cleared the latches";
        const std::vector<int32_t> sent = slow.of(trigMgr_status);
        for (size_t k = before; k < sent.size(); ++k)
            EXPECT_EQ(sent[k], static_cast<int32_t>(TriggerFacade::TRIGsave)) << k;
    }

    // Run again: the passes read and clear the latches once more.
    mappingRun({HORIZ_RUN_STOP_ITEM}, [] { runStop = HorizRunStop{ACQrun, ACQbuttonStop}; });
    sendSdlSignal_acqRun();
    ASSERT_TRUE(readingUntil([] { return lastStatus() == ACQrunning; }));
    EXPECT_TRUE(readingUntil([] { return latched() == 0; })) << "what was latched while stopped outlived the run";
    triggerSimSetStatus(kLatched);
    EXPECT_TRUE(readingUntil([] { return latched() == 0; })) << "a running pass clears the latches";
}

}  // namespace
