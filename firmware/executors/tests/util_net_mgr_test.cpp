// The utility net manager running for real with its two executors: the environment
// and the activity coordinator as the start-up makes them, two plain queues
// registered as the acquisition and display net managers, the utility mapper list
// with the diagnostic and save/recall items written by the test, and the test's
// queue as the slot manager.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "mapping_run.h"
#include "acqproc_sim.h"
#include "diagnostics/cal_diag_exec.h"
#include "diagnostics/cal_manager_steps.h"
#include "diagnostics/event_logger.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "executive/tests/exec_test_support.h"
#include "executors/utility/diag_executor.h"
#include "executors/utility/sr_wfm_executor.h"
#include "executors/utility/util_net_mgr_process.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/rtl_data.h"
#include "mapper/util_map.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "paramdb/tests/store_test_support.h"
#include "platform/tests/run_in_task.h"
#include "waveform/sr_wfm_exec.h"

using exectest::sendFromEnv;

namespace {

constexpr int32_t kDiagMode = 0x400000, kDiagRequest = 0x400001, kMode = 0x200000;

bool eventually(const std::function<bool()>& cond, int ms = 20000)
{
    for (int k = 0; k < ms / 2; ++k) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return cond();
}

// A net-manager record (netAct or registerWithActCoor) from a queue of the test.
void sendAs(SDL_PId from, SDL_PId to, int32_t id, int32_t request, int32_t netMgr)
{
    unsigned char buf[SDT_MAX_RECORD] = {};
    auto* s = reinterpret_cast<xSignalNode>(buf);
    s->id = id;
    s->sender = from;
    s->receiver = to;
    SignalParamWriter w(xParams(s), SDT_MAX_RECORD - SDT_HEADER_BYTES);
    w.putInt(request);
    if (id == sig::netAct) {
        NetMgrList list;
        list.numberOfNetMgrs = 1;
        list.netMgrs[0] = netMgr;
        w.put(list);
    }
    ASSERT_EQ(xSendWaiting(to, buf, SDT_HEADER_BYTES + w.offset()), OK);
}

struct Items {
    CalDiagDiagModeSetting mode{};
    CalDiagSetting request{};
    Struct_SaveWfmData saveRecall{};
};

class UtilNetMgrTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root = new storetest::DataRoot();
        // Leaving diagnostic mode re-initialises the devices; the display driver and
        // the phase calibration are not part of this test.
        acqprocSimInstall();
        raxInit();
        initSysWaiter();
        calSetDisplayCleanupSteps(nullptr, nullptr);
        calSetPhaseCalStep(nullptr);
        EventLoggerPtr = new EventLogger("/nvram/");
        slotMgr_env_mq = msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO);
        env = new exectest::Environment();
        acq = new exectest::Collector();
        dsy = new exectest::Collector();
        sendAs(acq->pid(), env->coordinator, sig::registerWithActCoor, sig::NETMGR_ACQ, 0);
        sendAs(dsy->pid(), env->coordinator, sig::registerWithActCoor, sig::NETMGR_DSY, 0);
        netMgr = xCreate(nullptr, &aUtilNetMgrSet);
        sendFromEnv(netMgr, sig::systemInit);
        sendFromEnv(netMgr, sig::systemHookup);
        ASSERT_TRUE(eventually([] { return TheUtilCppNetMgr.getMapperRtlDataList() == &UtilMapperRtlDataList; }));
        items = new Items();
        UtilMapperRtlDataList.addRtlData(*new MapperRtlData(kDiagMode, &items->mode, sizeof items->mode));
        UtilMapperRtlDataList.addRtlData(*new MapperRtlData(kDiagRequest, &items->request, sizeof items->request));
        UtilMapperRtlDataList.addRtlData(*new MapperRtlData(kMode, &items->saveRecall, sizeof items->saveRecall));
        UtilMapperRtlDataList.registerCppNetMgr(&TheUtilCppNetMgr);
        sendFromEnv(netMgr, sig::systemStartup);
        ASSERT_TRUE(eventually([] { return aSaveRecallWfmExecutorSet.liveCount() == 1; }));
        ASSERT_EQ(aDiagExecutorSet.liveCount(), 1);
    }

    // A mapping run writing the items; returns once the net manager fetched them.
    void run(const std::function<void()>& write, std::initializer_list<int32_t> changed)
    {
        ASSERT_TRUE(exectest::mappingRun(UtilMapperRtlDataList, ++transaction, changed, write));
    }

    // The save/recall executor has the batch whose mode word is `marker`.
    static bool saveRecallHas(uint32_t marker) { return srWfmModeRecord().mode == marker; }

    static storetest::DataRoot* root;
    static exectest::Environment* env;
    static exectest::Collector* acq;
    static exectest::Collector* dsy;
    static SDL_PId netMgr;
    static Items* items;
    static uint64_t transaction;
};
storetest::DataRoot* UtilNetMgrTest::root = nullptr;
exectest::Environment* UtilNetMgrTest::env = nullptr;
exectest::Collector* UtilNetMgrTest::acq = nullptr;
exectest::Collector* UtilNetMgrTest::dsy = nullptr;
SDL_PId UtilNetMgrTest::netMgr = SDL_NULL;
Items* UtilNetMgrTest::items = nullptr;
uint64_t UtilNetMgrTest::transaction = 0;

// One test: the net manager's diagnostic mode carries from batch to batch.
TEST_F(UtilNetMgrTest, DiagnosticsStopTheOtherBlocksRunOnceAndOnlyThenLetSaveRecallHaveTheBatch)
{
    // Without diagnostic ids, and with the mode datum present but unchanged (off),
    // the batch goes to save/recall only and the coordinator stays out of it.
    run([] { items->saveRecall.mode = 1; }, {kMode});
    ASSERT_TRUE(eventually([] { return saveRecallHas(1); }));
    run([] { items->saveRecall.mode = 2; }, {kDiagMode, kMode});
    ASSERT_TRUE(eventually([] { return saveRecallHas(2); }));
    EXPECT_EQ(acq->pending() + dsy->pending(), 0);
    EXPECT_EQ(calDiagManagerRuns, 0);

    // The mode on with a request: DIAG_START to both blocks, and nothing more until
    // both are ready.
    run([] {
        items->mode.diagMode = 1;
        items->request.calDiagRequest = 4;
        items->saveRecall.mode = 3;
    }, {kDiagMode, kDiagRequest, kMode});
    for (exectest::Collector* block : {acq, dsy}) {
        exectest::Report r = block->next();
        EXPECT_EQ(r.code, sig::actNet);
        EXPECT_EQ(r.value, sig::DIAG_START);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(calDiagManagerActive, 0) << "the diagnostic executor had the batch before DIAG_READY";
    EXPECT_FALSE(saveRecallHas(3));
    sendAs(acq->pid(), env->coordinator, sig::netAct, sig::DIAG_READY, sig::NETMGR_ACQ);
    sendAs(dsy->pid(), env->coordinator, sig::netAct, sig::DIAG_READY, sig::NETMGR_DSY);
    // The run, then save/recall: when save/recall has the batch the run is over.
    ASSERT_TRUE(eventually([] { return saveRecallHas(3); }));
    EXPECT_EQ(calDiagManagerRuns, 1);
    EXPECT_EQ(calDiagLastRequest, 4);
    EXPECT_EQ(calDiagManagerActive, 1);

    // The mode off: DIAG_DONE to both, and the batch goes on without their answer.
    run([] {
        items->mode.diagMode = 0;
        items->request.calDiagRequest = 0;
        items->saveRecall.mode = 4;
    }, {kDiagMode, kDiagRequest, kMode});
    for (exectest::Collector* block : {acq, dsy}) {
        exectest::Report r = block->next();
        EXPECT_EQ(r.code, sig::actNet);
        EXPECT_EQ(r.value, sig::DIAG_DONE);
    }
    ASSERT_TRUE(eventually([] { return saveRecallHas(4); }));
    EXPECT_EQ(calDiagHwReinits, 1);
    EXPECT_EQ(calDiagManagerActive, 0);
    EXPECT_EQ(calDiagManagerRuns, 1) << "a request word of 0 runs nothing";

    // A request outside diagnostic mode is not handed over, and the net manager goes on.
    run([] {
        items->request.calDiagRequest = 2;
        items->saveRecall.mode = 5;
    }, {kDiagRequest, kMode});
    ASSERT_TRUE(eventually([] { return saveRecallHas(5); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(calDiagManagerRuns, 1);
    EXPECT_EQ(acq->pending() + dsy->pending(), 0);
}

}  // namespace
