// The display net manager running for real with its executor: the environment and
// the activity coordinator as the start-up makes them, the display's mapper list
// with every catalogued item (the test's mapping runs write them), the test as the
// slot manager (it reads the slot manager's queue and answers the kill) and a
// process of the test as the execution timer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kept_for_good.h"
#include "mapping_run.h"
#include "display/dsy_draw.h"
#include "dsy_sim.h"
#include "pai_sim.h"
#include "platform/hw/device_table_dsy.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_init.h"
#include "serial_trace.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_sync.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_items.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "executive/tests/exec_test_support.h"
#include "executors/display/dsy_executor.h"
#include "executors/display/dsy_net_mgr_process.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/rtl_data.h"
#include "platform/tests/run_in_task.h"
#include "taskLib.h"
#include "vxsim.h"
#include "up_queues.h"

using exectest::sendFromEnv;

namespace {

// ---- The execution timer: answers an unregistration.
void timerAnswer(xPrsNode* self, xSignalNode s)
{
    if (s->id != sig::execTimerUnregister)
        return;
    xSignalNode done = xNewSignal(sig::execTimerUnregistered, 0);
    xOutput(self, &done, self->sender);
}
xProcessType fakeTimerType("dsyNetMgrTestTimer", nullptr, 0);
const xInstanceSet fakeTimerSet("aDsyNetMgrTestTimer", &fakeTimerType);

const bool declared = [] {
    xStateDecl& timing = fakeTimerType.state("Timing");
    for (int32_t id : {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck})
        timing.input(id, timerAnswer);
    fakeTimerType.start([](xPrsNode* self, xSignalNode) { xNextState(self, "Timing"); });
    // No execution timer runs in this program: the executor's requests reach the
    // test's.
    xConnect(&aDsyExecutorSet, "T1", &fakeTimerSet,
             {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck});
    return true;
}();

bool eventually(const std::function<bool()>& cond, int ms = 20000)
{
    for (int k = 0; k < ms / 2; ++k) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return cond();
}

MSG_Q_ID slotQueue = nullptr;

// The id of the next slot-manager request (-1: none within the time).
int32_t nextRequestId(int timeoutMs = 20000)
{
    unsigned char buf[SDT_MAX_RECORD];
    for (int waited = 0; waited <= timeoutMs; waited += 2) {
        const int n = msgQReceive(slotQueue, reinterpret_cast<char*>(buf), sizeof buf, NO_WAIT);
        if (n >= SDT_HEADER_BYTES)
            return reinterpret_cast<xSignalNode>(buf)->id;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

std::vector<DsyCall> callsNamed(std::initializer_list<const char*> names)
{
    std::vector<DsyCall> out;
    for (const DsyCall& c : dsyCalls())
        for (const char* n : names)
            if (std::strcmp(c.entry, n) == 0)
                out.push_back(c);
    return out;
}

std::vector<std::string> entries(const std::vector<DsyCall>& calls)
{
    std::vector<std::string> out;
    for (const DsyCall& c : calls)
        out.push_back(c.entry);
    return out;
}

class DsyNetMgrProcessTest : public ::testing::Test {
protected:
    // The environment, the net manager through its three phases (the test clock
    // standing still when asked) and the first executor.
    void startBlock(bool manualClock)
    {
        // The display controller that a stop for diagnostics starts again: its
        // clears end with interrupts through the PAI.
        static const bool board = [] {
            hwtest::prepareBoard();
            paiSimInstall();
            dsySimInstall();
            paiInit();
            raxInitDevice(&Dsy, true, false);
            // The display's syncs send marker positions and answers up.
            uptest::installQuietUpQueues();
            return true;
        }();
        (void)board;
        if (manualClock)
            vxsimClockManual(true);
        slotQueue = msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO);
        slotMgr_env_mq = slotQueue;
        diagRequester = fwtest::keptForGood(new exectest::Collector());   // the block's tasks run on
        env = fwtest::keptForGood(new exectest::Environment());
        xCreate(nullptr, &fakeTimerSet);
        netMgr = xCreate(nullptr, &aDsyNetMgrSet);
        sendFromEnv(netMgr, sig::systemInit);
        sendFromEnv(netMgr, sig::systemHookup);
        ASSERT_TRUE(eventually([this] { return xQueuedCount(netMgr) == 0 && dsyCallCount("dsyCppNetMgrStartup") == 0; }));
        // The mapper side of every catalogued item, as the display area's hookup
        // makes it (the hookup phase bound the list to the net manager's object).
        ASSERT_TRUE(eventually([] { return TheDsyCppNetMgr.getMapperRtlDataList() == &DsyMapperRtlDataList; }));
        for (const DsyItemRange& r : DSY_ITEM_CATALOGUE)
            for (int32_t id = r.first; id < r.first + r.count; ++id)
                DsyMapperRtlDataList.addRtlData(*new MapperRtlData(id, new uint8_t[static_cast<size_t>(r.size)](), r.size));
        // The global modes name a palette and a graticule type, as the mapper's do
        // (the display's sync asserts on values that are neither).
        auto* modes = static_cast<DsyGlobalModesRecord*>(
            DsyMapperRtlDataList.retriveRtlDataElement(DSY_GLOBAL_MODES_ITEM)->getDataPtr());
        modes->paletteInUse = modes->palette[0] = modes->palette[1] = 0x00560004;   // DSYpalNormal
        modes->gratType = 0x00264004;                                               // OFF
        DsyMapperRtlDataList.registerCppNetMgr(&TheDsyCppNetMgr);
        sendFromEnv(netMgr, sig::systemStartup);
        ASSERT_TRUE(eventually([] { return aDsyExecutorSet.liveCount() == 1; }));
        firstExecutor = aDsyExecutorSet.newest();
        EXPECT_EQ(nextRequestId(), sig::RegisterReadAllBuffers);
        // Started once the executor reported updated: the net manager registers.
        ASSERT_EQ(xAwaitTransitions(env->coordinator), OK);
        ASSERT_EQ(xAwaitTransitions(netMgr), OK);
        EXPECT_EQ(dsyCallCount("dsyCppNetMgrStartup"), 1);
    }

    // A mapping run writing the items; returns once the net manager fetched them.
    void run(const std::vector<int32_t>& changed)
    {
        ASSERT_TRUE(exectest::mappingRun(DsyMapperRtlDataList, ++transactionId, changed));
    }

    void diagRequest(int32_t request)
    {
        unsigned char buf[SDT_MAX_RECORD] = {};
        auto* s = reinterpret_cast<xSignalNode>(buf);
        s->id = sig::netAct;
        s->sender = diagRequester->pid();
        s->receiver = env->coordinator;
        NetMgrList list;
        list.numberOfNetMgrs = 1;
        list.netMgrs[0] = sig::NETMGR_DSY;
        SignalParamWriter w(xParams(s), SDT_MAX_RECORD - SDT_HEADER_BYTES);
        w.putInt(request);
        w.put(list);
        ASSERT_EQ(xSendWaiting(env->coordinator, buf, SDT_HEADER_BYTES + w.offset()), OK);
    }

    // Moves the test clock a tick at a time until cond holds.
    static bool ticksUntil(const std::function<bool()>& cond)
    {
        for (int k = 0; k < 2000; ++k) {
            if (cond())
                return true;
            vxsimClockAdvance(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return cond();
    }

    exectest::Environment* env = nullptr;
    exectest::Collector* diagRequester = nullptr;
    SDL_PId netMgr = SDL_NULL;
    SDL_PId firstExecutor = SDL_NULL;
    uint64_t transactionId = 0x900000000ull;
};

TEST_F(DsyNetMgrProcessTest, CursorsAndUserColoursAreAppliedAtOnceBeforeTheExecutorRuns)
{
    startBlock(false);
    dsyClearRecords();
    const int32_t doneBefore = dsySyncingDoneCount;
    run({0x100001, 0x100019, 0x200005, 0x300001, 0x300002});
    ASSERT_TRUE(eventually([doneBefore] { return dsySyncingDoneCount > doneBefore; }));
    const std::vector<DsyCall> calls =
        callsNamed({"dsyUpdateUserPaletteColors", "dsyRepositionCursors", "dsySyncGM", "dsySyncZmWfm",
                    "dsySyncCursorPos", "dsySyncSpectralGates", "dsySyncingDone"});
    // The net manager's own two first, in its task, then the batch without them
    // and with its last id kept.
    EXPECT_EQ(entries(calls), (std::vector<std::string>{"dsyUpdateUserPaletteColors", "dsyRepositionCursors",
                                                        "dsySyncGM", "dsySyncZmWfm", "dsySyncSpectralGates",
                                                        "dsySyncingDone"}));
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[2].identifier, 0x100001);
    EXPECT_EQ(calls[3].identifier, 0x200005);
    EXPECT_EQ(calls[4].identifier, 0x300002);
    EXPECT_TRUE(eventually([] { return dsyCallCount("dsyPreviewStartTimer") == 1; }));

    // A batch of the transaction and the user colours alone still runs the executor.
    run({0x100019});
    ASSERT_TRUE(eventually([doneBefore] { return dsySyncingDoneCount > doneBefore + 1; }));
    EXPECT_EQ(dsyCallCount("dsyUpdateUserPaletteColors"), 2);
}

TEST_F(DsyNetMgrProcessTest, DiagnosticsDuringABatchStopTheExecutorAndMakeANewOneWhenDone)
{
    startBlock(true);
    // The executor waits in its first pass's frame end: the batch stays queued, and
    // the net manager waits for its updated.
    ASSERT_TRUE(eventually([] { return dsyFrameEndCount >= 1; }));
    const int32_t doneBefore = dsySyncingDoneCount;
    run({0x100001});
    ASSERT_TRUE(eventually([this] { return xQueuedCount(firstExecutor) == 1; }));
    diagRequest(sig::DIAG_START);
    ASSERT_TRUE(eventually([this] { return xQueuedCount(firstExecutor) == 2; })) << "no die behind the batch";

    // The executor finishes the batch, then stops: the test answers the kill.
    ASSERT_TRUE(ticksUntil([doneBefore] { return dsySyncingDoneCount > doneBefore; }));
    EXPECT_EQ(nextRequestId(), sig::UnregisterReadAllBuffers);
    EXPECT_EQ(nextRequestId(), sig::KillSlots);
    sendSlotsKilled(firstExecutor);
    ASSERT_TRUE(ticksUntil([] { return aDsyExecutorSet.liveCount() == 0; }));
    const exectest::Report ready = diagRequester->next();
    EXPECT_EQ(ready.code, sig::actNet);
    EXPECT_EQ(ready.value, sig::DIAG_READY);
    EXPECT_EQ(aDsyExecutorSet.liveCount(), 0) << "an executor runs during diagnostics";

    diagRequest(sig::DIAG_DONE);
    ASSERT_TRUE(eventually([] { return aDsyExecutorSet.liveCount() == 1; }));
    const SDL_PId second = aDsyExecutorSet.newest();
    EXPECT_NE(second, firstExecutor);
    EXPECT_EQ(nextRequestId(), sig::RegisterReadAllBuffers);
    EXPECT_EQ(dsyCallCount("dsyCppNetMgrStartup"), 1) << "the block started twice";

    // Back in Idle: the next batch reaches the new executor.
    ASSERT_EQ(xAwaitTransitions(netMgr), OK);
    run({0x100001});
    ASSERT_TRUE(ticksUntil([doneBefore] { return dsySyncingDoneCount > doneBefore + 1; }));
}

}  // namespace
