// The net manager base: the phases, a batch pulled through the bridge, virtual
// procedures left undefined, and both kill procedures on the test clock.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "exec_test_support.h"
#include "executive/signal_ids.h"
#include "executive/src/net_manager_base.h"
#include "mapper/cpp_net_mgr.h"
#include "platform/tests/run_in_task.h"
#include "vxsim.h"

using exectest::Collector;
using exectest::report;
using exectest::sendFromEnv;

namespace {

// Runs a net manager process of a test type and reads back what it did as reports, each a code
// with a value, sent to one shared collector. The virtual procedures and kill inputs given to the
// type do little but report, so the order in which a test reads the collector is the order in
// which the process must have acted. Data enters through `list` on the mapper side, crosses
// `bridge` and lands in `received`, which needs the init phase to have tied the bridge to the
// process. The kill tests add executor processes, a SIGUSR1 handler that records the task it hit,
// and a clock moved by hand.
enum : int32_t {
    // An enumerator without a value is one more than its neighbour: R_HOOKUP is 301, R_STARTUP
    // 302. A group must not grow into the start of the next, or two different reports would
    // compare equal.
    R_INIT = 300, R_HOOKUP, R_STARTUP,
    R_CHANGES = 310, R_ID0, R_ID1, R_IDLAST,
    R_ACT = 320,
    R_KILLED = 330, R_LIST_DONE,
    R_DIE_SEEN = 340,
    // These are signal ids taken by the test processes, not report codes; T_KILL_LIST is 201 and
    // T_STOP 202.
    T_KILL = 200, T_KILL_LIST, T_STOP,
};

// Replaced by every SetUp and read at the moment of reporting, so a process reports to the
// collector that is current then, not to the one it was created under.
Collector* collector;

// ---- A one-item block on the mapper side.
struct Item {
    int32_t a;
};
// The writing and the receiving copy of the same datum. SetUp does not assign either of them, so a
// test writes the value it later expects.
Item mapped{}, received{};

class OneItemCppNetMgr : public CppNetMgr {
public:
    // Stores the element straight into the receiving list under its identifier, which is why each
    // block of these tests is added to both lists under the same id.
    void handleDataElementSent(int32_t identifier, int32_t size, void* data) override
    {
        getRtlDataList()->receiveData(identifier, size, data);
    }
};
OneItemCppNetMgr* bridge;
MapperRtlDataList* list;

// ---- The net manager under test.
void testInit(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    xVars<NetManagerVars>(self).netMgrId = sig::NETMGR_ACQ;
    // Ties the bridge to this process through its pid cell; the frame then hands the bridge back
    // to the caller. The report comes last, so a test that has read R_INIT knows both are done.
    bridge->initCppNetMgr(netMgrPidCell(self));
    *xLocals<InitNetMgrParams>(frame).cppNetMgr = bridge;
    report(self, collector->pid(), R_INIT, 0);
}
void testHookup(xPrsNode* self, xPrdNode*, xSignalNode) { report(self, collector->pid(), R_HOOKUP, 0); }
void testStartup(xPrsNode* self, xPrdNode*, xSignalNode) { report(self, collector->pid(), R_STARTUP, 0); }
// Sends four reports for each call, so a test has to read four for every list of changes. With a
// count of 2, dataId[1] and the last id are the same cell and the same id is reported twice.
void testChanges(xPrsNode* self, xPrdNode* frame, xSignalNode)
{
    const ProcessChangesParams& p = xLocals<ProcessChangesParams>(frame);
    report(self, collector->pid(), R_CHANGES, p.changes.changeCount);
    report(self, collector->pid(), R_ID0, p.changes.dataId[0]);
    report(self, collector->pid(), R_ID1, p.changes.dataId[1]);
    report(self, collector->pid(), R_IDLAST, p.changes.dataId[p.changes.changeCount - 1]);
}
// Takes the executor's pid from word 5 and its task id from word 6, the order in which the tests
// pass them. R_KILLED goes out only after the kill procedure has returned, so it marks the end of
// the wait.
void onKill(xPrsNode* self, xSignalNode s)
{
    killExecutorWithTimeout(self, static_cast<SDL_PId>(xGetWord(s, 5)), xGetWord(s, 6));
    report(self, collector->pid(), R_KILLED, 0);
}
// Unpacks the brute force flag from word 5 and the number of executors from word 6. As in onKill,
// the report follows the return of the procedure.
void onKillList(xPrsNode* self, xSignalNode s)
{
    ExecIdList l;
    l.useBruteForce = xGetWord(s, 5);
    l.execCount = xGetWord(s, 6);
    // Pair k sits at words 7 + 2k and 8 + 2k: words 7 and 8 are the first executor's pid and task
    // id, 9 and 10 the second's.
    for (int k = 0; k < 2; ++k)
        l.execIds[k] = {static_cast<SDL_PId>(xGetWord(s, 7 + 2 * k)), xGetWord(s, 8 + 2 * k)};
    killExecListWithTimeout(self, l);
    report(self, collector->pid(), R_LIST_DONE, 0);
}

// The size given here has to be that of the struct the procedure reads from its frame; the two
// procedures that read no frame pass 0.
xProcedureType initProc("initNetMgr", sizeof(InitNetMgrParams), testInit);
xProcedureType hookupProc("hookupNetMgr", 0, testHookup);
xProcedureType startupProc("startupNetMgr", 0, testStartup);
xProcedureType changesProc("processChanges", sizeof(ProcessChangesParams), testChanges);

// Derives from the base type and keeps its variables as they are, so what differs is the virtual
// procedures and the two kill inputs added below.
xProcessType testNetMgrType("testNetMgr", &netManagerType, sizeof(NetManagerVars));
const xInstanceSet testNetMgrSet("aAcqNetMgr", &testNetMgrType);

// Types that leave one virtual procedure more undefined each.
xProcessType bareType("bareNetMgr", &netManagerType, sizeof(NetManagerVars));
xProcessType initOnlyType("initOnlyNetMgr", &netManagerType, sizeof(NetManagerVars));
xProcessType noStartupType("noStartupNetMgr", &netManagerType, sizeof(NetManagerVars));
const xInstanceSet bareSet("aBareNetMgr", &bareType);
const xInstanceSet initOnlySet("aInitOnlyNetMgr", &initOnlyType);
const xInstanceSet noStartupSet("aNoStartupNetMgr", &noStartupType);

// ---- Executors: a deaf one ignores die; every one stops on T_STOP.
struct ExecVars {
    // Pid that gets the `stopped` signal. It need not be a net manager that is killing this
    // executor, which the stranger test uses.
    SDL_PId netMgr;
    int32_t deaf;
};
// Copies the start parameters byte for byte, so the creator must pass exactly one ExecVars, as
// executor() does. The copy precedes the Run state because the inputs there read these variables.
void execStart(xPrsNode* self, xSignalNode s)
{
    std::memcpy(&xVars<ExecVars>(self), xStartParams(s), sizeof(ExecVars));
    xNextState(self, "Run");
}
// Sends `stopped` while the process still exists and only then stops it. The kill procedures wait
// for this signal.
void execStop(xPrsNode* self)
{
    xSignalNode out = xNewSignal(sig::stopped, 0);
    xOutput(self, &out, xVars<ExecVars>(self).netMgr);
    xStop(self);
}
// Reports before it looks at `deaf`, so a test can tell that the signal arrived even when the
// executor does not obey it.
void execDie(xPrsNode* self, xSignalNode)
{
    report(self, collector->pid(), R_DIE_SEEN, 0);
    if (!xVars<ExecVars>(self).deaf)
        execStop(self);
}
// Lets a test end a deaf executor at a moment of its choosing, and with it the net manager's wait.
void execStopNow(xPrsNode* self, xSignalNode) { execStop(self); }
xProcessType execType("testExecutor", nullptr, sizeof(ExecVars));
const xInstanceSet execSet("aTestExecutor", &execType);

// The variable exists so that the lambda runs during static initialisation. Objects of one source
// file are built in the order of their definition, so this must stay below the procedures, types
// and sets it uses.
const bool declared = [] {
    testNetMgrType.virtualProcedure("initNetMgr", &initProc)
        .virtualProcedure("hookupNetMgr", &hookupProc)
        .virtualProcedure("startupNetMgr", &startupProc)
        .virtualProcedure("processChanges", &changesProc);
    // The kill inputs belong to the Idle state, so a test brings the process through its three
    // phases before it sends one.
    testNetMgrType.state("Idle").input(T_KILL, onKill).input(T_KILL_LIST, onKillList);
    initOnlyType.virtualProcedure("initNetMgr", &initProc);
    noStartupType.virtualProcedure("initNetMgr", &initProc).virtualProcedure("hookupNetMgr", &hookupProc);
    for (const xInstanceSet* s : {&testNetMgrSet, &bareSet, &initOnlySet, &noStartupSet})
        netMgrDeclareStatic(s, SYSINIT_ACQ_GATE);
    execType.start(execStart);
    execType.state("Run").input(sig::die, execDie).input(T_STOP, execStopNow);
    return true;
}();

// ---- The interruption signal, as a task that set itself up would take it.
// `interrupts` counts handlers that have recorded their task, so a test that saw
// the count also sees the task.
std::atomic<int> interrupts{0}, claimed{0};
// Room for four tasks; a further interruption is still counted but its task is not recorded.
std::atomic<TASK_ID> interrupted[4];
// Runs as a signal handler on whichever task was hit, so it takes no lock and works on atomics.
// Each run claims a slot of its own first: the third one gets k = 2, stores its task in slot 2 and
// then raises the count to 3.
void onInterrupt(int)
{
    const int k = claimed.fetch_add(1);
    if (k < 4)
        interrupted[k].store(taskIdSelf());
    interrupts.fetch_add(1);
}
// The stores are separate steps, so call it only when no interruption is under way; a handler
// running in between could lose its record.
void resetInterrupts()
{
    claimed.store(0);
    interrupts.store(0);
    for (auto& t : interrupted)
        t.store(0);
}
void armInterruptHandler()
{
    resetInterrupts();
    // The empty initialiser leaves sa_flags at 0, thus without SA_RESTART.
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    // The handler holds for the whole process. It has to be in place before a kill runs out of
    // time, since the default action of SIGUSR1 ends the program.
    sigaction(SIGUSR1, &sa, nullptr);
}

// Polls every 5 ms of real time, independent of the test clock: the default of 20000 gives 4000
// rounds.
bool eventually(const std::function<bool()>& cond, int ms = 20000)
{
    for (int k = 0; k < ms / 5; ++k) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more look, for a condition that came true during the last sleep.
    return cond();
}

// Waits until the timer task has taken `sets` set requests in all (a timer counts
// from there), moves the test clock ticks - 1 on, checks nothing happened, then one
// tick more.
void advanceTo(int ticks, const std::function<bool()>& happened, uint32_t sets)
{
    // A failed ASSERT leaves this function only; the calling test carries on.
    ASSERT_TRUE(eventually([&] { return xTimerSetsTaken() >= sets; })) << "the timer is set";
    vxsimClockAdvance(static_cast<ULONG>(ticks - 1));
    // Real time for the tasks to act on the moved clock. Without it an expiry that comes too early
    // could go unnoticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(happened()) << "before " << ticks << " ticks";
    vxsimClockAdvance(1);
    EXPECT_TRUE(eventually(happened)) << "after " << ticks << " ticks";
}

struct NetMgrFixture : ::testing::Test {
    void SetUp() override
    {
        collector = new Collector();
        bridge = new OneItemCppNetMgr();
        list = new MapperRtlDataList();
        // The mapper's block and the receiving block share the id 0x51 and the size of one Item.
        list->addRtlData(*new MapperRtlData(0x51, &mapped, sizeof mapped));
        auto* receiving = new NetMgrRtlDataList();
        receiving->addRtlData(*new NetMgrRtlData(0x51, &received, sizeof received));
        bridge->setRtlDataList(receiving);
        bridge->setMapperRtlDataList(list);
        // The bridge is registered after it has been given both lists, so it is complete once the
        // mapper's list knows it.
        list->registerCppNetMgr(bridge);
        env = new exectest::Environment();
    }
    // The environment's tasks run on; only the record of their ids goes.
    void TearDown() override
    {
        delete env;
        env = nullptr;
    }
    // Queues the three phase signals at once and then reads their reports in order. The collector
    // is empty afterwards, so the next report belongs to the test's own step.
    SDL_PId startIdle()
    {
        SDL_PId nm = xCreate(nullptr, &testNetMgrSet);
        sendFromEnv(nm, sig::systemInit);
        sendFromEnv(nm, sig::systemHookup);
        sendFromEnv(nm, sig::systemStartup);
        for (int32_t code : {R_INIT, R_HOOKUP, R_STARTUP})
            EXPECT_EQ(collector->next().code, code);
        return nm;
    }
    // Creates an executor that answers to `nm`; a deaf one reports a die signal but stops only on
    // T_STOP.
    SDL_PId executor(SDL_PId nm, bool deaf)
    {
        ExecVars v{nm, deaf ? 1 : 0};
        return xCreate(nullptr, &execSet, &v, sizeof v);
    }
    exectest::Environment* env = nullptr;
};

TEST_F(NetMgrFixture, OneChangedDatumGivesChangeCountTwoAndAChangeBeforeStartupWaitsForIdle)
{
    // Not startIdle, because the process has to be held between hookup and startup.
    SDL_PId nm = xCreate(nullptr, &testNetMgrSet);
    // In systemInit a change signal is lost.
    sendFromEnv(nm, sig::changeNotify);
    sendFromEnv(nm, sig::systemInit);
    sendFromEnv(nm, sig::systemHookup);
    EXPECT_EQ(collector->next().code, R_INIT);
    EXPECT_EQ(collector->next().code, R_HOOKUP);

    // A mapping run while the net manager waits for startup: its change signal comes
    // through the bridge, and so does the startup signal behind it.
    list->lock();
    // The transaction id counts as a change of its own with id 0, so this run yields the two ids 0
    // and 0x51.
    list->updateTransactionId(7);
    static_cast<Item*>(list->openDataForWrite(0x51)->getDataPtr())->a = 42;
    list->consumeChanges();
    list->unlock();
    RtlSignalMessage startup{};
    startup.signalId = sig::systemStartup;
    startup.receiver = nm;
    // The length is that of the header alone, as the signal carries no parameters.
    addSignalToRtlQueue(&startup, RTL_MSG_HEADER_BYTES);

    EXPECT_EQ(collector->next().code, R_STARTUP);
    const exectest::Report changes = collector->next();
    EXPECT_EQ(changes.code, R_CHANGES);
    EXPECT_EQ(changes.value, 2) << "the transaction id and the datum";
    EXPECT_EQ(collector->next().value, 0) << "id 0 first";
    EXPECT_EQ(collector->next().value, 0x51);
    EXPECT_EQ(collector->next().value, 0x51) << "the last id";
    EXPECT_EQ(received.a, 42);
    // A code of -1 means that no report came within the limit.
    EXPECT_EQ(collector->next(300).code, -1) << "the change before init was lost";
}

// A batch carries the transaction id and one id per list item: a full block list
// (200 items, all changed) gives one id more than a changed-id list holds. Every id
// reaches processChanges, the last in a second list that starts with id 0 too.
TEST_F(NetMgrFixture, ABatchOfAFullBlockListReachesProcessChangesInTwoLists)
{
    // Static, because the lists keep working with these addresses and the process runs on after
    // the test. Element 0 stays unused: the fixture has already added id 0x51 with its own pair.
    static Item more[NETMGR_MAX_CHANGED_IDS], arrived[NETMGR_MAX_CHANGED_IDS];
    NetMgrRtlDataList* receiving = bridge->getRtlDataList();
    for (int32_t k = 1; k < NETMGR_MAX_CHANGED_IDS; ++k) {
        list->addRtlData(*new MapperRtlData(0x51 + k, &more[k], sizeof(Item)));
        receiving->addRtlData(*new NetMgrRtlData(0x51 + k, &arrived[k], sizeof(Item)));
    }
    ASSERT_EQ(list->count(), NETMGR_MAX_CHANGED_IDS);
    startIdle();

    list->lock();
    list->updateTransactionId(9);
    for (int32_t k = 0; k < NETMGR_MAX_CHANGED_IDS; ++k)
        static_cast<Item*>(list->openDataForWrite(0x51 + k)->getDataPtr())->a = 1000 + k;
    list->consumeChanges();
    list->unlock();

    const int32_t last = 0x51 + NETMGR_MAX_CHANGED_IDS - 1;
    // The 201 ids are 0 and then 0x51 up to `last`. The first list takes 0 and 199 items, ending
    // at last - 1; the second takes 0 and `last`, hence a count of 2.
    struct Want {
        int32_t count, id1, idLast;
    } lists[] = {{NETMGR_MAX_CHANGED_IDS, 0x51, last - 1}, {2, last, last}};
    for (const Want& w : lists) {
        exectest::Report r = collector->next();
        ASSERT_EQ(r.code, R_CHANGES);
        EXPECT_EQ(r.value, w.count);
        EXPECT_EQ(collector->next().value, 0) << "every list starts with the transaction id";
        EXPECT_EQ(collector->next().value, w.id1);
        EXPECT_EQ(collector->next().value, w.idLast);
    }
    EXPECT_EQ(collector->next(300).code, -1) << "nothing more";
    EXPECT_EQ(received.a, 1000);
    EXPECT_EQ(arrived[NETMGR_MAX_CHANGED_IDS - 1].a, 1000 + NETMGR_MAX_CHANGED_IDS - 1);
}

TEST_F(NetMgrFixture, AVirtualProcedureLeftUndefinedAssertsWithItsText)
{
    // The phases before the last one in each row have their procedure defined, so the assertion
    // must come from the last.
    struct Case {
        const xInstanceSet* set;
        std::initializer_list<int32_t> phases;
        const char* text;
    } cases[] = {
        {&bareSet, {sig::systemInit}, "netManager::initNetMgr has not been redefined."},
        {&initOnlySet, {sig::systemInit, sig::systemHookup}, "netManager::hookupNetMgr has not been redefined."},
        {&noStartupSet,
         {sig::systemInit, sig::systemHookup, sig::systemStartup},
         "netManager::startupNetMgr has not been redefined."},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the count of 1 covers this process alone.
        fwtest::LogCapture log;
        SDL_PId nm = xCreate(nullptr, c.set);
        for (int32_t phase : c.phases)
            sendFromEnv(nm, phase);
        // A result of 1 means that the task was found suspended, which is how an assertion leaves
        // it.
        EXPECT_EQ(vxsimTaskWait(xTaskOfPid(nm), 20000), 1) << c.text;
        EXPECT_EQ(log.count(c.text), 1) << c.text;
    }
}

TEST_F(NetMgrFixture, ADeafExecutorIsInterruptedAfter50TicksAndLogged100Later)
{
    armInterruptHandler();
    vxsimClockManual(true);
    SDL_PId nm = startIdle();
    SDL_PId deaf = executor(nm, true);
    const TASK_ID tid = xTaskOfPid(deaf);
    fwtest::LogCapture log;
    // Read before the kill is sent, so that sets + 1 stands for the timer set by the first wait
    // and sets + 2 for the second.
    const uint32_t sets = xTimerSetsTaken();
    sendFromEnv(nm, T_KILL, {static_cast<int32_t>(deaf), tid});
    ASSERT_EQ(collector->next().code, R_DIE_SEEN);
    advanceTo(50, [] { return interrupts.load() == 1; }, sets + 1);
    EXPECT_EQ(interrupted[0].load(), tid) << "only the executor's task";
    const char* line = "killExecutorWithTimeout: The executor did not respond to the second die signal.\n";
    // The second wait is counted from its own timer, so the log line is due 150 ticks after the
    // first timer was set.
    advanceTo(100, [&] { return log.count(line) == 1; }, sets + 2);
    // Some other signal must not be mistaken for `stopped` and end the wait.
    sendFromEnv(nm, sig::updated);
    EXPECT_EQ(collector->next(300).code, -1) << "still waiting";
    sendFromEnv(deaf, T_STOP);
    EXPECT_EQ(collector->next().code, R_KILLED);
    EXPECT_EQ(interrupts.load(), 1);
    vxsimClockManual(false);
}

TEST_F(NetMgrFixture, WithoutATaskIdTheKillEndsOnlyOnStopped)
{
    armInterruptHandler();
    vxsimClockManual(true);
    SDL_PId nm = startIdle();
    SDL_PId deaf = executor(nm, true);
    sendFromEnv(nm, T_KILL, {static_cast<int32_t>(deaf), 0});
    ASSERT_EQ(collector->next().code, R_DIE_SEEN);
    // Well past the 50 and 100 ticks of the two waits, so an interruption due in spite of the zero
    // task id would have happened.
    vxsimClockAdvance(500);
    sendFromEnv(nm, sig::updated);
    EXPECT_EQ(collector->next(300).code, -1);
    sendFromEnv(deaf, T_STOP);
    EXPECT_EQ(collector->next().code, R_KILLED);
    EXPECT_EQ(interrupts.load(), 0);
    vxsimClockManual(false);
}

TEST_F(NetMgrFixture, AKillListInterruptsOnlyTheDeafExecutorAndOnlyWithBruteForce)
{
    armInterruptHandler();
    vxsimClockManual(true);
    SDL_PId nm = startIdle();
    // The same net manager takes both rounds, so the second also shows that it went back to Idle
    // after the first list.
    for (int32_t brute : {0, 1}) {
        SCOPED_TRACE(brute);
        resetInterrupts();
        SDL_PId willing = executor(nm, false), deaf = executor(nm, true);
        const TASK_ID deafTid = xTaskOfPid(deaf);
        const uint32_t sets = xTimerSetsTaken();
        sendFromEnv(nm, T_KILL_LIST,
                    {brute, 2, static_cast<int32_t>(willing), xTaskOfPid(willing), static_cast<int32_t>(deaf),
                     deafTid});
        // Both executors send the same code, so the order in which they answer does not matter.
        EXPECT_EQ(collector->next().code, R_DIE_SEEN);
        EXPECT_EQ(collector->next().code, R_DIE_SEEN);
        if (brute) {
            advanceTo(50, [] { return interrupts.load() == 1; }, sets + 1);
            // One interruption, and it hit the deaf task: the willing one had its task id in the
            // list too but had already stopped.
            EXPECT_EQ(interrupted[0].load(), deafTid);
        } else {
            // Four times the 50 ticks after which the other round sees its interruption.
            vxsimClockAdvance(200);
            EXPECT_EQ(collector->next(300).code, -1);
            EXPECT_EQ(interrupts.load(), 0);
        }
        sendFromEnv(deaf, T_STOP);
        EXPECT_EQ(collector->next().code, R_LIST_DONE);
    }
    vxsimClockManual(false);
}

TEST_F(NetMgrFixture, AKillListAssertsOnAnEmptyListAndAStrangerStopped)
{
    {
        fwtest::LogCapture log;
        SDL_PId nm = startIdle();
        // An execCount of 0 must trip the assertion before any executor is asked to die.
        sendFromEnv(nm, T_KILL_LIST, {0, 0});
        EXPECT_EQ(vxsimTaskWait(xTaskOfPid(nm), 20000), 1);
        EXPECT_EQ(log.count("netMgr: killExecListWithTimeout received with empty exec list"), 1);
    }
    {
        fwtest::LogCapture log;
        SDL_PId nm = startIdle();
        // Both are deaf so that neither stops by itself, and both answer to `nm`, so the
        // stranger's `stopped` reaches a net manager that did not list it.
        SDL_PId member = executor(nm, true), stranger = executor(nm, true);
        sendFromEnv(nm, T_KILL_LIST, {0, 1, static_cast<int32_t>(member), xTaskOfPid(member)});
        EXPECT_EQ(collector->next().code, R_DIE_SEEN);
        sendFromEnv(stranger, T_STOP);
        EXPECT_EQ(vxsimTaskWait(xTaskOfPid(nm), 20000), 1);
        EXPECT_EQ(log.count("netMgr: killExecListWithTimeout: stopped received from an exec that is not in the list"),
                  1);
    }
}

}  // namespace
