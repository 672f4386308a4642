// The executor base types against the real net-manager base, slot manager and
// execution timer. The test executor's procedures report to its net manager, which
// hands every report and every signal from the executor to one collector in arrival
// order, so the collector shows the executor's order of calls and outputs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "exec_test_support.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_control.h"
#include "executive/slotmanager/slot_requests.h"
#include "executive/src/execution_timer.h"
#include "executive/src/executor.h"
#include "executive/src/net_manager_base.h"
#include "mapper/tests/up_queues.h"
#include "mathmeas/runtime/executor_die_signal.h"
#include "mathmeas/runtime/executor_interruption.h"
#include "mapper/up_data_sender.h"
#include "platform/tests/run_in_task.h"
#include "vxsim.h"

using exectest::Collector;
using exectest::report;
using exectest::sendFromEnv;

namespace {

enum : int32_t {
    R_INIT = 600, R_STEADY, R_CHANGES, R_ENTER, R_INPUT, R_NEXT, R_STOPSLOTUSE, R_DATA, R_NEXTREAD, R_TIMED,
    R_KILLED = 620,
    // Commands to the net manager: create (kind), update (count), input, die, kill.
    T_CREATE = 650, T_UPDATE, T_INPUT, T_DIE, T_KILL,
    // Kinds of executor.
    K_PLAIN = 0, K_READER, K_SLOW_TIMED, K_COMPUTING, K_BLOCKED,
    // Early signals after the creation: updateSettings then inputAvailable.
    K_EARLY_FLAG = 16,
};

Collector* collector;

// ---- The net manager: forwards everything it gets from its executor.
struct TestNetMgrVars : NetManagerVars {
    SDL_PId exec;
    int32_t execTask;
};
TestNetMgrVars& nmVars(xPrsNode* self) { return xVars<TestNetMgrVars>(self); }

void nmInit(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    *xLocals<InitNetMgrParams>(frame).cppNetMgr = nullptr;
    xVars<NetManagerVars>(self).netMgrId = sig::NETMGR_MATH;
}
void nmEmpty(xPrsNode*, xPrdNode*, xSignalNode) {}

void nmForward(xPrsNode* self, xSignalNode s)
{
    if (s->id == sig::executorBorn)
        nmVars(self).execTask = xGetWord(s, 5);
    report(self, collector->pid(), s->id, xSignalSize(s) > SDT_HEADER_BYTES ? xGetWord(s, 5) : 0);
}

xSignalNode updateRecord(int32_t count)
{
    RtlDataIdChangedType changes;
    changes.changeCount = count;
    for (int32_t k = 0; k < count; ++k)
        changes.dataId[static_cast<size_t>(k)] = 100 + k;
    xSignalNode out = xNewSignal(sig::updateSettings, RtlDataIdChangedType::kBytes);
    SignalParamWriter w(xParams(out), RtlDataIdChangedType::kBytes);
    w.put(changes);
    return out;
}

const xInstanceSet* execSetOf(int32_t kind);

void nmCreate(xPrsNode* self, xSignalNode s)
{
    const int32_t kind = xGetWord(s, 5);
    const int32_t base = kind & ~K_EARLY_FLAG;
    nmVars(self).exec = xCreate(self, execSetOf(base), &base, sizeof base);
    if (kind & K_EARLY_FLAG) {
        xSignalNode u = updateRecord(1);
        xOutput(self, &u, nmVars(self).exec);
        xSignalNode in = xNewSignal(sig::inputAvailable, 0);
        xOutput(self, &in, nmVars(self).exec);
    }
}
void nmUpdate(xPrsNode* self, xSignalNode s)
{
    xSignalNode u = updateRecord(xGetWord(s, 5));
    xOutput(self, &u, nmVars(self).exec);
}
void nmSimple(xPrsNode* self, int32_t id)
{
    xSignalNode out = xNewSignal(id, 0);
    xOutput(self, &out, nmVars(self).exec);
}
void nmInput(xPrsNode* self, xSignalNode) { nmSimple(self, sig::inputAvailable); }
void nmDie(xPrsNode* self, xSignalNode) { nmSimple(self, sig::die); }
void nmKill(xPrsNode* self, xSignalNode)
{
    killExecutorWithTimeout(self, nmVars(self).exec, nmVars(self).execTask);
    report(self, collector->pid(), R_KILLED, 0);
}

xProcedureType nmInitProc("initNetMgr", sizeof(InitNetMgrParams), nmInit);
xProcedureType nmHookupProc("hookupNetMgr", 0, nmEmpty);
xProcedureType nmStartupProc("startupNetMgr", 0, nmEmpty);
xProcessType testNetMgrType("execTestNetMgr", &netManagerType, sizeof(TestNetMgrVars));
const xInstanceSet testNetMgrSet("aMathNetMgr", &testNetMgrType);

// ---- The executors.
struct TestExecVars : ReadWriteExecutorVars {
    int32_t kind;
};
TestExecVars& exVars(xPrsNode* self) { return xVars<TestExecVars>(self); }
void toNetMgr(xPrsNode* self, int32_t code, int32_t value = 0) { report(self, self->parent, code, value); }

std::atomic<bool> computing{false};
std::atomic<bool> blocked{false};

void exInit(xPrsNode* self, xPrdNode*, xSignalNode)
{
    toNetMgr(self, R_INIT);
    if (exVars(self).kind == K_SLOW_TIMED) {
        xSignalNode reg = xNewSignal(sig::execTimerRegister, 4);
        xPutWord(reg, 5, sig::EXEC_TIMER_SLOW_LIST);
        xOutput(self, &reg, xFindReceiver(sig::execTimerRegister, self, "T1"));
    }
}
void exSteady(xPrsNode* self, xPrdNode*, xSignalNode) { toNetMgr(self, R_STEADY); }
void exChanges(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    ExecProcessChangesParams& p = xLocals<ExecProcessChangesParams>(frame);
    p.stamp->transactionId = 77;   // by reference: the executor's own stamp
    toNetMgr(self, R_CHANGES, p.changes.changeCount);
}
void exEnter(xPrsNode* self, xPrdNode*, xSignalNode)
{
    toNetMgr(self, R_ENTER, static_cast<int32_t>(exVars(self).execTimestamp.transactionId));
}
void exInputBlockedWake(xPrsNode*, xPrdNode*, xSignalNode) {}
void exInput(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    toNetMgr(self, R_INPUT);
    if (exVars(self).kind == K_COMPUTING) {
        // A long computation that never calls the kernel.
        computing.store(true);
        volatile uint64_t spin = 0;
        for (;;)
            spin = spin + 1;
    }
    if (exVars(self).kind == K_BLOCKED) {
        blocked.store(true);
        xPrdNextState(frame, "waitForever");   // a receive nothing answers
    }
}
void exNext(xPrsNode* self, xPrdNode*, xSignalNode) { toNetMgr(self, R_NEXT); }
void exStopSlotUse(xPrsNode* self, xPrdNode*, xSignalNode) { toNetMgr(self, R_STOPSLOTUSE); }
void exData(xPrsNode* self, xPrdNode*, xSignalNode) { toNetMgr(self, R_DATA, exVars(self).readGrantReqId); }
void exNextRead(xPrsNode* self, xPrdNode*, xSignalNode) { toNetMgr(self, R_NEXTREAD); }
// The base's own acknowledgement, then the report: a test that reads the report and
// advances the clock finds the acknowledgement already queued ahead of the periods.
void exTimed(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    const int32_t listId = xLocals<ExecTimedOperationsParams>(frame).listId;
    executorBaseTimedOperations(self, listId);
    toNetMgr(self, R_TIMED, listId);
}

xProcedureType exInitProc("initialization", 0, exInit);
xProcedureType exSteadyProc("setUpSteadyState", 0, exSteady);
xProcedureType exChangesProc("processChanges", sizeof(ExecProcessChangesParams), exChanges);
xProcedureType exEnterProc("enterSteadyState", 0, exEnter);
xProcedureType exInputProc("processInput", 0, exInput);
xProcedureType exNextProc("nextCycleSetUp", 0, exNext);
xProcedureType exStopSlotUseProc("stopSlotUse", 0, exStopSlotUse);
xProcedureType exDataProc("processData", 0, exData);
xProcedureType exNextReadProc("nextReadCycleSetUp", 0, exNextRead);
xProcedureType exTimedProc("timedOperations", sizeof(ExecTimedOperationsParams), exTimed);

// A leaf start transition: the base variables, its own, the interruption point.
void exStart(xPrsNode* self, xSignalNode s)
{
    executorSetDefaults(self);
    readWriteExecutorSetDefaults(self);
    std::memcpy(&exVars(self).kind, xStartParams(s), sizeof(int32_t));
    executorInterruptionPoint(self);
    executorAwaitSetup(self);
}

xProcessType plainExecType("testPlainExecutor", &executorType, sizeof(TestExecVars));
xProcessType readerExecType("testReaderExecutor", &readWriteExecutorType, sizeof(TestExecVars));
const xInstanceSet plainExecSet("aTestPlainExec", &plainExecType);
const xInstanceSet readerExecSet("aTestReaderExec", &readerExecType);

const xInstanceSet* execSetOf(int32_t kind) { return kind == K_READER ? &readerExecSet : &plainExecSet; }

const bool declared = [] {
    testNetMgrType.virtualProcedure("initNetMgr", &nmInitProc)
        .virtualProcedure("hookupNetMgr", &nmHookupProc)
        .virtualProcedure("startupNetMgr", &nmStartupProc);
    testNetMgrType.state("Idle")
        .input(T_CREATE, nmCreate)
        .input(T_UPDATE, nmUpdate)
        .input(T_INPUT, nmInput)
        .input(T_DIE, nmDie)
        .input(T_KILL, nmKill)
        .input(sig::executorBorn, nmForward)
        .input(sig::updated, nmForward)
        .input(sig::stopped, nmForward);
    for (int32_t code = R_INIT; code <= R_TIMED; ++code)
        testNetMgrType.state("Idle").input(code, nmForward);
    netMgrDeclareStatic(&testNetMgrSet, SYSINIT_MATH_GATE);
    for (xProcessType* t : {&plainExecType, &readerExecType}) {
        t->start(exStart)
            .virtualProcedure("initialization", &exInitProc)
            .virtualProcedure("setUpSteadyState", &exSteadyProc)
            .virtualProcedure("processChanges", &exChangesProc)
            .virtualProcedure("enterSteadyState", &exEnterProc)
            .virtualProcedure("processInput", &exInputProc)
            .virtualProcedure("nextCycleSetUp", &exNextProc)
            .virtualProcedure("stopSlotUse", &exStopSlotUseProc)
            .virtualProcedure("processData", &exDataProc)
            .virtualProcedure("nextReadCycleSetUp", &exNextReadProc)
            .virtualProcedure("timedOperations", &exTimedProc);
    }
    exInputProc.state("waitForever").input(T_CREATE, exInputBlockedWake);
    for (const xInstanceSet* s : {&plainExecSet, &readerExecSet}) {
        xConnect(s, "M1", &testNetMgrSet, {sig::executorBorn, sig::updated, sig::stopped});
        xConnect(s, "T1", &executionTimerSet, {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck});
    }
    return true;
}();

bool eventually(const std::function<bool()>& cond, int ms = 20000)
{
    for (int k = 0; k < ms / 5; ++k) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return cond();
}

using Seq = std::vector<int32_t>;

struct ExecutorFixture : ::testing::Test {
    static void SetUpTestSuite()
    {
        // The timer ends the slow queue's transmission before each slow pass.
        uptest::installQuietUpQueues({UPQ_FAST, UPQ_SLOW});
        collector = new Collector();
        static exectest::Environment environment;   // its tasks run on for the whole program
        (void)environment;
        ASSERT_EQ(slotMgrStart(), OK);
        netMgr = xCreate(nullptr, &testNetMgrSet);
        for (int32_t phase : {sig::systemInit, sig::systemHookup, sig::systemStartup})
            sendFromEnv(netMgr, phase);
    }
    void TearDown() override { EXPECT_EQ(collector->next(200).code, -1) << "nothing more"; }
    // The next n report codes.
    static Seq codes(size_t n)
    {
        Seq got;
        for (size_t k = 0; k < n; ++k)
            got.push_back(collector->next().code);
        return got;
    }
    // Creates an executor and takes its start: executorBorn (its task id), then
    // initialisation, steady state and updated.
    static TASK_ID create(int32_t kind)
    {
        sendFromEnv(netMgr, T_CREATE, {kind});
        const exectest::Report born = collector->next();
        EXPECT_EQ(born.code, sig::executorBorn);
        EXPECT_EQ(codes(3), (Seq{R_INIT, R_STEADY, sig::updated}));
        return born.value;
    }
    static SDL_PId netMgr;
};
SDL_PId ExecutorFixture::netMgr = SDL_NULL;

TEST_F(ExecutorFixture, ChangesAndInputRunTheirProceduresInOrderAndDieWaitsForTheSlotsKilled)
{
    const TASK_ID tid = create(K_PLAIN);
    EXPECT_NE(tid, 0);
    const SDL_PId exec = plainExecSet.newest();
    int priority = 0;
    ASSERT_EQ(taskPriorityGet(tid, &priority), OK);
    EXPECT_EQ(priority, 150) << "POSIX 105 once set up";

    sendFromEnv(netMgr, T_UPDATE, {3});
    const exectest::Report changes = collector->next();
    EXPECT_EQ(changes.code, R_CHANGES);
    EXPECT_EQ(changes.value, 3);
    EXPECT_EQ(codes(2), (Seq{R_STEADY, sig::updated}));
    const exectest::Report enter = collector->next();
    EXPECT_EQ(enter.code, R_ENTER) << "after the net manager was told";
    EXPECT_EQ(enter.value, 77) << "processChanges wrote the executor's own stamp";

    sendFromEnv(netMgr, T_INPUT);
    EXPECT_EQ(codes(2), (Seq{R_INPUT, R_NEXT}));

    // A read grant is no plain executor's business.
    const int32_t readReqId = 42;
    const TimestampStructType stamp{1, 2};
    const SlotDataList data;
    sendReadGrant(exec, &readReqId, &stamp, &data);

    sendFromEnv(netMgr, T_DIE);
    EXPECT_EQ(collector->next().code, R_STOPSLOTUSE);
    EXPECT_EQ(collector->next().code, sig::stopped) << "after the slot manager's SlotsKilled";
    EXPECT_EQ(vxsimTaskWait(tid, 20000), 0) << "the process ended";
    EXPECT_EQ(executorInterruptEntries(), 0) << "die dropped its entry";
}

TEST_F(ExecutorFixture, SignalsBeforeTheSetUpIsConsumedAreHandledAfterItInArrivalOrder)
{
    sendFromEnv(netMgr, T_CREATE, {K_PLAIN | K_EARLY_FLAG});
    EXPECT_EQ(collector->next().code, sig::executorBorn);
    EXPECT_EQ(codes(9), (Seq{R_INIT, R_STEADY, sig::updated, R_CHANGES, R_STEADY, sig::updated, R_ENTER, R_INPUT,
                             R_NEXT}));
    sendFromEnv(netMgr, T_DIE);
    EXPECT_EQ(codes(2), (Seq{R_STOPSLOTUSE, sig::stopped}));
}

TEST_F(ExecutorFixture, AReadWriteExecutorTakesReadGrantsAndDecidesTheRestLikeTheBase)
{
    const TASK_ID tid = create(K_READER);
    const SDL_PId exec = readerExecSet.newest();
    const int32_t readReqId = 42;
    const TimestampStructType stamp{5, 6};
    SlotDataList data;
    data.numberOfEntries = 1;
    sendReadGrant(exec, &readReqId, &stamp, &data);
    const exectest::Report granted = collector->next();
    EXPECT_EQ(granted.code, R_DATA);
    EXPECT_EQ(granted.value, 42);
    EXPECT_EQ(collector->next().code, R_NEXTREAD);
    sendFromEnv(netMgr, T_INPUT);
    EXPECT_EQ(codes(2), (Seq{R_INPUT, R_NEXT}));
    sendFromEnv(netMgr, T_DIE);
    EXPECT_EQ(codes(2), (Seq{R_STOPSLOTUSE, sig::stopped}));
    EXPECT_EQ(vxsimTaskWait(tid, 20000), 0);
}

// The base timedOperations acknowledges at once with the tick's list: the slow list
// keeps ticking it every 15 ticks, with no report of an unknown executor.
TEST_F(ExecutorFixture, ASlowTickIsAcknowledgedWithTheSlowList)
{
    fwtest::LogCapture log;
    vxsimClockManual(true);
    const uint32_t before = xTimerSetsTaken();
    const SDL_PId timer = xCreate(nullptr, &executionTimerSet);
    ASSERT_TRUE(eventually([&] { return xTimerSetsTaken() >= before + 1; }));
    const TASK_ID tid = create(K_SLOW_TIMED);
    ASSERT_TRUE(eventually([&] { return xTimerSetsTaken() >= before + 2; })) << "registered";
    // Three slow passes: each tick comes only when the last one was acknowledged.
    for (int pass = 1; pass <= 3; ++pass) {
        for (int period = 0; period < 3; ++period) {
            const uint32_t sets = xTimerSetsTaken();
            vxsimClockAdvance(EXEC_TIMER_PERIOD_TICKS);
            ASSERT_TRUE(eventually([&] { return xTimerSetsTaken() > sets; })) << "pass " << pass;
        }
        const exectest::Report tick = collector->next();
        EXPECT_EQ(tick.code, R_TIMED) << "pass " << pass;
        EXPECT_EQ(tick.value, sig::EXEC_TIMER_SLOW_LIST);
    }
    EXPECT_EQ(log.count("RtlTimer"), 0);
    EXPECT_EQ(vxsimTaskWait(xTaskOfPid(timer), 200), -1) << "the timer is still waiting";
    taskSuspend(xTaskOfPid(timer));
    vxsimClockManual(false);
    sendFromEnv(netMgr, T_DIE);
    EXPECT_EQ(codes(2), (Seq{R_STOPSLOTUSE, sig::stopped}));
    EXPECT_EQ(vxsimTaskWait(tid, 20000), 0);
}

// killExecutorWithTimeout: die goes unheard, the task signal 50 ticks later reaches
// an executor computing and one blocked in a receive alike; each runs stopProc, has
// its slots killed and sends stopped.
TEST_F(ExecutorFixture, AnInterruptedExecutorStopsWhetherComputingOrBlocked)
{
    for (int32_t kind : {K_COMPUTING, K_BLOCKED}) {
        const TASK_ID tid = create(kind);
        sendFromEnv(netMgr, T_INPUT);
        EXPECT_EQ(collector->next().code, R_INPUT) << kind;
        std::atomic<bool>& busy = kind == K_COMPUTING ? computing : blocked;
        ASSERT_TRUE(eventually([&] { return busy.load(); }));
        vxsimClockManual(true);
        const uint32_t sets = xTimerSetsTaken();
        sendFromEnv(netMgr, T_KILL);
        ASSERT_TRUE(eventually([&] { return xTimerSetsTaken() > sets; })) << "the kill timer is set";
        vxsimClockAdvance(NETMGR_KILL_FIRST_TICKS);
        // The saved reports come out behind the kill's end.
        EXPECT_EQ(collector->next().code, R_KILLED) << kind;
        EXPECT_EQ(collector->next().code, R_STOPSLOTUSE) << kind;
        vxsimClockManual(false);
        EXPECT_EQ(vxsimTaskWait(tid, 20000), 0) << kind;
        EXPECT_EQ(executorInterruptEntries(), 0);
        busy.store(false);
    }
}

// After a normal die the entry is gone: a task signal while the executor waits for
// its slots to die changes nothing, and stopped still follows SlotsKilled.
TEST_F(ExecutorFixture, ALateSignalAfterDieDoesNothing)
{
    const TASK_ID tid = create(K_PLAIN);
    const TASK_ID slotControl = xTaskOfPid(slotControlSet.newest());
    ASSERT_EQ(taskSuspend(slotControl), OK);   // holds back the SlotsKilled
    sendFromEnv(netMgr, T_DIE);
    EXPECT_EQ(collector->next().code, R_STOPSLOTUSE);
    EXPECT_EQ(executorSendVxWorksDieSignal(tid), 0);
    sendFromEnv(netMgr, T_DIE);   // a second die is discarded meanwhile
    EXPECT_EQ(collector->next(300).code, -1) << "no stopped before SlotsKilled";
    EXPECT_EQ(vxsimTaskWait(tid, 100), -1) << "still waiting for its slots";
    ASSERT_EQ(taskResume(slotControl), OK);
    EXPECT_EQ(collector->next().code, sig::stopped);
    EXPECT_EQ(vxsimTaskWait(tid, 20000), 0);
}

}  // namespace
