// Routing, remote procedures, the interruption, stopping, many short-lived
// processes and the failure report of outputs that cannot be delivered.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>

#include "sdt_test_support.h"
#include "semLib.h"
#include "vxsim.h"

using namespace sdttest;

namespace {

enum : int32_t { A = 1, B = 2, C = 3, D = 4, H = 8, DIE = 9, K = 11, O = 12, P = 13, BORN = 5, CALL = 93 };

// The storage of the process types in this file. The collector's pid must be filled in by the
// start transition before anything is reported, since report sends to it.
struct Vars {
    SDL_PId collector;
    int32_t n;
};

void report(xPrsNode* self, int32_t code, int32_t value = 0)
{
    trace(self, xVars<Vars>(self).collector, code, value);
}

// The start parameters are the four bytes that create passes, the collector's pid. Types that need
// more at their start call this first and then add their own steps.
void startRun(xPrsNode* self, xSignalNode sig)
{
    std::memcpy(&xVars<Vars>(self).collector, xStartParams(sig), 4);
    xNextState(self, "Run");
}

// The report goes out before the stop, so a test that has read 99 may still find the process
// alive. Tests that need it gone poll for that afterwards.
void stopNow(xPrsNode* self, xSignalNode)
{
    report(self, 99);
    xStop(self);
}

SDL_PId create(const xInstanceSet& set, const Collector& col)
{
    SDL_PId collector = col.pid();
    return xCreate(nullptr, &set, &collector, sizeof collector);
}

// ---- Routing: executors reach their own block's net manager through M1.
void netMgrBorn(xPrsNode* self, xSignalNode sig)
{
    // The executor's task id travels in one 32-bit word.
    bool idMatches = static_cast<TASK_ID>(xGetWord(sig, 5)) == xTaskOfPid(self->sender);
    // Both net manager sets share this type, so the set's name tells which of them was reached: 61
    // for aAcqNetMgr, 62 for the other. The value is 1 when the task id in word 5 matches the
    // sender's task.
    report(self, std::strcmp(self->set->name(), "aAcqNetMgr") == 0 ? 61 : 62, idMatches);
}
xProcessType netMgrType("NetMgrTest", nullptr, sizeof(Vars));
xInstanceSet acqNetMgr("aAcqNetMgr", &netMgrType);
xInstanceSet dsyNetMgr("aDsyNetMgr", &netMgrType);

// Reports before it sends BORN, so the collector gets 70 ahead of the net manager's 61 or 62. The
// gate is asked for as "m1" though it was connected as "M1"; the routing test depends on both
// spellings finding the same connection.
void execA(xPrsNode* self, xSignalNode)
{
    report(self, 70, xFindReceiver(A, self) == self->self);
    xSignalNode born = xNewSignal(BORN, 4);
    xPutWord(born, 5, taskIdSelf());
    xOutput(self, &born, xFindReceiver(BORN, self, "m1"));
}
xProcessType execType("ExecutorTest", nullptr, sizeof(Vars));
xInstanceSet acqExec("aAcqExecutor", &execType);
xInstanceSet dsyExec("aDsyExecutor", &execType);

// ---- Remote procedure: the exporter answers once the test lets it.
SEM_ID exporterGo;
void exporterStart(xPrsNode* self, xSignalNode sig)
{
    startRun(self, sig);
    xExportRemote(self, CALL);
}
// Blocks between the call and the reply, which gives the test time to send the caller other
// signals. The argument is read from word 6 of the call, while the reply carries it in word 5: 41
// comes in and 42 goes back.
void exporterCall(xPrsNode* self, xSignalNode call)
{
    report(self, CALL, xGetWord(call, 6));
    semTake(exporterGo, WAIT_FOREVER);
    xSignalNode reply = xRemoteReply(call);
    xPutWord(reply, 5, xGetWord(reply, 5) + 1);
    xOutput(self, &reply, call->sender);
}
xProcessType exporterType("Exporter", nullptr, sizeof(Vars));
xInstanceSet exporterSet("aExporter", &exporterType);

// The transition lasts until the reply is there, so signals sent to the caller meanwhile are not
// handled before it ends. The reply belongs to the caller, which reads it before releasing it.
void callerK(xPrsNode* self, xSignalNode)
{
    int32_t arg = 41;
    xSignalNode reply = xRemoteCall(self, xRemoteExporter(CALL), CALL, &arg, sizeof arg);
    report(self, reply->id, xGetWord(reply, 5));
    xReleaseSignal(&reply);
}
void takeA(xPrsNode* self, xSignalNode) { report(self, 11); }
void takeB(xPrsNode* self, xSignalNode) { report(self, 12); }
xProcessType callerType("Caller", nullptr, sizeof(Vars));
xInstanceSet callerSet("aCaller", &callerType);

// ---- Interruption: an executor-like type resumes its start after a jump.
void interruptedStopProc(xPrsNode* self, xPrdNode*, xSignalNode) { report(self, 40); }
xProcedureType interruptedStop("stopProc", 0, interruptedStopProc);
// Runs after the jump in place of the abandoned transition and reports what survived. Code 50
// packs two numbers into one value: depth 0 with two saved records gives 20, and one frame left
// over would give 1020.
void resumed(xPrsNode* self, xSignalNode)
{
    // Procedure stack and state reset; variables and saved records kept.
    report(self, 50, xPrdDepth(self) * 1000 + xSaveQLength(self) * 10);
    report(self, 51, xVars<Vars>(self).n);
    report(self, 52, self->state == nullptr);
    xCallVirtual(self, "stopProc");
    report(self, 99);
    xStop(self);
}
void interruptibleStart(xPrsNode* self, xSignalNode sig)
{
    startRun(self, sig);
    // Differs from the 6 that workA writes, so the value reported after the interruption shows
    // whether that write was kept or the start value came back.
    xVars<Vars>(self).n = 5;
    xSetInterruptResume(self, resumed);
}
// Nothing in this procedure returns: its one state saves what arrives. The call in workA therefore
// stays open until the task is interrupted.
void deepStart(xPrsNode*, xPrdNode* f, xSignalNode) { xPrdNextState(f, "Wait"); }
xProcedureType deep("Deep", 0, deepStart);
void workA(xPrsNode* self, xSignalNode)
{
    xVars<Vars>(self).n = 6;
    report(self, 11);
    xCallProcedure(self, &deep);
    report(self, 19);   // never: the interruption ends the procedure's wait
}
xProcessType interruptibleType("Interruptible", nullptr, sizeof(Vars));
xInstanceSet interruptibleSet("aInterruptible", &interruptibleType);

// ---- Stop with records queued and saved; outputs that fail.
SEM_ID holdGo;
// Holds the process inside a transition so that the test can fill its queue. State Hold, which
// saves one signal and stops on another, is entered once the semaphore is given.
void holdH(xPrsNode* self, xSignalNode)
{
    report(self, 80);
    semTake(holdGo, WAIT_FOREVER);
    xNextState(self, "Hold");
}
void senderO(xPrsNode* self, xSignalNode sig)
{
    report(self, 81);
    xSignalNode out = xNewSignal(A, 0);
    xOutput(self, &out, static_cast<SDL_PId>(xGetWord(sig, 5)));
    report(self, 82);   // never: the output fails
}
// Unlike senderO it expects to go on when the target has stopped, and reports 83 with 1 for sent
// or 0 for skipped. For a null pid or a full queue the output fails here too, and 83 does not
// come.
void senderP(xPrsNode* self, xSignalNode sig)
{
    report(self, 81);
    xSignalNode out = xNewSignal(A, 0);
    bool sent = xOutputUnlessStopped(self, &out, static_cast<SDL_PId>(xGetWord(sig, 5)));
    report(self, 83, sent ? 1 : 0);
}
xProcessType lifeType("Life", nullptr, sizeof(Vars));
xInstanceSet lifeSet("aLife", &lifeType);

// Stops within its start transition, so the type needs no states. The process lives just long
// enough to send one report.
void shortStart(xPrsNode* self, xSignalNode sig)
{
    std::memcpy(&xVars<Vars>(self).collector, xStartParams(sig), 4);
    report(self, 1);
    xStop(self);
}
xProcessType shortType("Short", nullptr, sizeof(Vars));
xInstanceSet shortSet("Consistent_Set", &shortType);

// Runs during static initialization, so the types are wired before a test starts. It must stay
// below the types, sets and semaphores it uses, because objects in one source file are initialized
// in the order they are defined.
const bool declared = [] {
    netMgrType.start(startRun);
    netMgrType.state("Run").input(BORN, netMgrBorn).input(DIE, stopNow);
    execType.start(startRun);
    execType.state("Run").input(A, execA).input(DIE, stopNow);
    // The two executor sets have the same type and the same gate name; just these connections send
    // one to aAcqNetMgr and the other to aDsyNetMgr. BORN must be in the list for execA to find
    // its receiver.
    xConnect(&acqExec, "M1", &acqNetMgr, {2, 4, BORN, 6});
    xConnect(&acqExec, "S1", nullptr, {17, 18});
    xConnect(&dsyExec, "M1", &dsyNetMgr, {2, 4, BORN, 6});
    exporterType.start(exporterStart);
    exporterType.state("Run").input(CALL, exporterCall).input(DIE, stopNow);
    callerType.start(startRun);
    callerType.state("Run").input(K, callerK).input(A, takeA).input(B, takeB).input(DIE, stopNow);
    interruptibleType.start(interruptibleStart).virtualProcedure("stopProc", &interruptedStop);
    interruptibleType.state("Run").input(A, workA).save(B);
    deep.state("Wait").saveOthers();
    lifeType.start(startRun);
    lifeType.state("Run").input(H, holdH).input(O, senderO).input(P, senderP).input(DIE, stopNow);
    lifeType.state("Hold").save(A).input(DIE, stopNow);
    shortType.start(shortStart);
    // Both semaphores start at 0, so a transition that takes one blocks until the test gives it.
    exporterGo = semCCreate(SEM_Q_FIFO, 0);
    holdGo = semCCreate(SEM_Q_FIFO, 0);
    return true;
}();

// Each test gets its own collector, so traces left unread by one test cannot be taken for those of
// the next.
class ProcessLife : public ::testing::Test {
protected:
    void SetUp() override { Failures::install(); }
    Collector col;
};

TEST_F(ProcessLife, ExecutorsReachTheirOwnBlocksNetManagerAndTheNewestOfTwo)
{
    SDL_PId acqNm = create(acqNetMgr, col), dsyNm = create(dsyNetMgr, col);
    SDL_PId acqEx = create(acqExec, col), dsyEx = create(dsyExec, col);
    EXPECT_EQ(xFindReceiver(17, nullptr), SDL_NULL);

    // One A yields two traces, the executor's 70 and then the net manager's. That is why the later
    // rounds drop one trace before they look at the sender.
    send(acqEx, A);
    EXPECT_EQ(col.next().value, 1) << "a type that takes the id routes to itself";
    Collector::Trace t = col.next();
    EXPECT_EQ(t.code, 61);
    EXPECT_EQ(t.from, acqNm);
    EXPECT_EQ(t.value, 1) << "the task id came through its word";

    send(dsyEx, A);
    col.next();
    t = col.next();
    EXPECT_EQ(t.code, 62);
    EXPECT_EQ(t.from, dsyNm);

    SDL_PId newer = create(acqNetMgr, col);
    EXPECT_EQ(acqNetMgr.liveCount(), 2);
    send(acqEx, A);
    col.next();
    EXPECT_EQ(col.next().from, newer);
    send(newer, DIE);
    EXPECT_EQ(col.next().code, 99);
    // The 99 comes before the stop is complete. Without this wait the next A could still be routed
    // to the newer net manager.
    ASSERT_TRUE(eventually([&] { return acqNetMgr.newest() == acqNm; }));
    send(acqEx, A);
    col.next();
    EXPECT_EQ(col.next().from, acqNm) << "the newest live one once the newer stopped";
    for (SDL_PId p : {acqNm, dsyNm, acqEx, dsyEx}) send(p, DIE);
    col.codes(4);
}

TEST_F(ProcessLife, RemoteCallSavesEverythingElseUntilTheReply)
{
    SDL_PId exporter = create(exporterSet, col);
    // The exporter registers itself in its own task. The caller looks it up as soon as it handles
    // its request, so it must not be asked before the registration is visible.
    ASSERT_TRUE(eventually([] { return xRemoteExporter(CALL) != SDL_NULL; }));
    SDL_PId caller = create(callerSet, col);
    send(caller, K);
    Collector::Trace call = col.next();
    EXPECT_EQ(call.code, CALL);
    EXPECT_EQ(call.value, 41);
    // The caller waits for the reply: A and B arrive meanwhile.
    send(caller, A);
    send(caller, B);
    // An empty queue shows that the caller has taken both signals in while it still waits. Giving
    // the semaphore earlier could let them arrive after the reply, and the test would then prove
    // nothing about saving.
    ASSERT_TRUE(eventually([&] { return xQueuedCount(caller) == 0; }));
    semGive(exporterGo);
    Collector::Trace reply = col.next();
    EXPECT_EQ(reply.code, CALL + 1);
    EXPECT_EQ(reply.value, 42) << "the reply's word 5 started as the call's word 6";
    EXPECT_EQ(col.codes(2), (std::vector<int32_t>{11, 12}));
    send(caller, DIE);
    send(exporter, DIE);
    col.codes(2);
    EXPECT_TRUE(eventually([] { return xRemoteExporter(CALL) == SDL_NULL; }));
}

TEST_F(ProcessLife, AwaitingTransitionsReturnsOnceTheEarlierRecordsHaveRunNotWhenTheQueueEmpties)
{
    SDL_PId exporter = create(exporterSet, col);
    ASSERT_TRUE(eventually([] { return xRemoteExporter(CALL) != SDL_NULL; }));
    SDL_PId caller = create(callerSet, col);
    send(caller, K);
    send(caller, A);
    EXPECT_EQ(col.next().code, CALL);
    // The caller's queue is empty while its transition still waits for the reply.
    auto waiter = std::async(std::launch::async, [caller] { return xAwaitTransitions(caller); });
    ASSERT_TRUE(eventually([&] { return xQueuedCount(caller) == 0; }));
    // Here the time-out is the wanted result: the queue is already empty, so a wait that merely
    // watched the queue would have returned by now.
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_EQ(xAwaitTransitions(caller, 50), ERROR) << "a short wait gives up";
    semGive(exporterGo);
    ASSERT_EQ(waiter.get(), OK);
    // Counted before codes takes them out. Two traces already present show that both transitions
    // had run by the time the wait returned.
    EXPECT_EQ(col.pending(), 2) << "the reply and A were both reported before the wait ended";
    EXPECT_EQ(col.codes(2), (std::vector<int32_t>{CALL + 1, 11}));
    EXPECT_EQ(xAwaitTransitions(caller), OK) << "an idle process answers at once";
    send(caller, DIE);
    send(exporter, DIE);
    col.codes(2);
    ASSERT_TRUE(eventually([caller] { return xQueuedCount(caller) == ERROR; }));
    EXPECT_EQ(xAwaitTransitions(caller), ERROR) << "a stopped process";
}

TEST_F(ProcessLife, InterruptionResetsProceduresAndStateKeepingQueueAndVariables)
{
    SDL_PId pid = create(interruptibleSet, col);
    TASK_ID tid = xTaskOfPid(pid);
    send(pid, B);   // saved in Run
    send(pid, A);   // into the procedure, which waits
    EXPECT_EQ(col.next().code, 11);
    send(pid, D);   // saved by the procedure
    // The second signal must have left the queue before the interruption, or the saved count
    // reported by resumed would be 1 instead of 2.
    ASSERT_TRUE(eventually([&] { return xQueuedCount(pid) == 0; }));
    // The procedure blocks in its receive: the interruption still reaches it.
    ASSERT_EQ(xInterruptTask(tid), OK);
    Collector::Trace t = col.next();
    EXPECT_EQ(t.code, 50);
    EXPECT_EQ(t.value, 0 * 1000 + 2 * 10) << "no procedure frame left; B and D still saved";
    t = col.next();
    EXPECT_EQ(t.code, 51);
    EXPECT_EQ(t.value, 6) << "variables as the interrupted transition left them";
    EXPECT_EQ(col.next().value, 1) << "back in the start state";
    EXPECT_EQ(col.codes(2), (std::vector<int32_t>{40, 99}));
    EXPECT_TRUE(eventually([&] { return xQueuedCount(pid) == ERROR; }));
}

TEST_F(ProcessLife, InterruptingATaskWithoutAResumePointDoesNothing)
{
    SDL_PId pid = create(lifeSet, col);
    // Nothing in this type sets a resume point, and the test's own task is no process at all, so
    // both attempts must be refused. The process must still answer its stop request afterwards.
    ASSERT_TRUE(eventually([&] { return xTaskOfPid(pid) != 0; }));
    EXPECT_EQ(xInterruptTask(xTaskOfPid(pid)), ERROR);
    EXPECT_EQ(xInterruptTask(taskIdSelf()), ERROR);
    send(pid, DIE);
    EXPECT_EQ(col.next().code, 99);
}

TEST_F(ProcessLife, StopReleasesQueuedAndSavedRecordsAndThePidFailsForGood)
{
    // Taken after the fixture's collector has registered and before the process exists, so a
    // return to this number means that nothing of the process or its records is left.
    size_t before = xHandleCount();
    SDL_PId pid = create(lifeSet, col);
    send(pid, H);
    EXPECT_EQ(col.next().code, 80);
    // The process is still blocked in holdH, so these ten, the stop request and the ten after it
    // pile up in its queue: 21 records. Once it goes on, ten become saved, the stop is taken and
    // ten remain queued, which covers both places a record can be left in.
    for (int k = 0; k < 10; ++k) send(pid, A);   // saved in Hold
    send(pid, DIE);
    for (int k = 0; k < 10; ++k) send(pid, B);   // still queued at the stop
    semGive(holdGo);
    EXPECT_EQ(col.next().code, 99);
    EXPECT_TRUE(eventually([&] { return xQueuedCount(pid) == ERROR; }));
    EXPECT_TRUE(eventually([&] { return xHandleCount() == before; }));
    // A new process never gets the old pid.
    SDL_PId next = create(lifeSet, col);
    EXPECT_GT(next, pid);
    send(next, DIE);
    EXPECT_EQ(col.next().code, 99);
}

TEST_F(ProcessLife, HundredsOfShortLivedProcessesFreeTheirEntriesAndNeverRepeatAPid)
{
    size_t before = xHandleCount();
    SDL_PId last = SDL_NULL;
    std::vector<SDL_PId> pids;
    for (int k = 0; k < 400; ++k) {
        SDL_PId pid = create(shortSet, col);
        // Comparing with the last pid is enough: if each is greater than the one before, no two of
        // the 400 are equal.
        ASSERT_GT(pid, last);
        last = pid;
        pids.push_back(pid);
        EXPECT_EQ(col.next().code, 1);
    }
    EXPECT_TRUE(eventually([&] { return xHandleCount() == before; }));
    EXPECT_TRUE(eventually([] { return shortSet.liveCount() == 0; }));
    for (SDL_PId p : pids) EXPECT_EQ(xQueuedCount(p), ERROR);
}

TEST_F(ProcessLife, OutputUnlessStoppedDeliversToTheLivingAndSkipsTheStopped)
{
    // A queue that nobody reads stands in for a living process, so the delivered record stays
    // there to be counted.
    MSG_Q_ID queue = msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO);
    SDL_PId live = xRegisterQueue(queue);
    SDL_PId gone = create(lifeSet, col);
    send(gone, DIE);
    EXPECT_EQ(col.next().code, 99);
    ASSERT_TRUE(eventually([&] { return xQueuedCount(gone) == ERROR; }));
    SDL_PId sender = create(lifeSet, col);
    ASSERT_TRUE(eventually([&] { return xTaskOfPid(sender) != 0; }));
    // The task id is fetched while the sender is alive, because it is needed to wait for the
    // task's end after the stop.
    TASK_ID tid = xTaskOfPid(sender);

    send(sender, P, static_cast<int32_t>(live));
    EXPECT_EQ(col.next().code, 81);
    auto t = col.next();
    EXPECT_EQ(t.code, 83);
    EXPECT_EQ(t.value, 1);
    EXPECT_EQ(xQueuedCount(live), 1);
    send(sender, P, static_cast<int32_t>(gone));
    EXPECT_EQ(col.next().code, 81);
    t = col.next();
    EXPECT_EQ(t.code, 83);
    EXPECT_EQ(t.value, 0) << "nothing sent";
    send(sender, DIE);
    EXPECT_EQ(col.next().code, 99) << "the sender goes on";
    EXPECT_EQ(vxsimTaskWait(tid, 20000), 0);
    xUnregisterQueue(live);
    msgQDelete(queue);
}

// One way for an output to fail: which target the test builds, which request makes the sender
// output to it, and the error name that the report must contain.
struct FailingOutput {
    const char* what;
    int target;   // 0 null pid, 1 a full queue, 2 a stopped process
    const char* code;
    int32_t output = O;   // P: xOutputUnlessStopped, which fails the same way but for a stopped process
};

// Shown by ctest beside the test's name: the description, not the case's bytes.
void PrintTo(const FailingOutput& c, std::ostream* os) { *os << c.what; }

class FailedOutput : public ::testing::TestWithParam<FailingOutput> {
protected:
    void SetUp() override { Failures::install(); }
    Collector col;
};

TEST_P(FailedOutput, IsReportedUnderTheSchedulerLockAndSuspendsTheSender)
{
    MSG_Q_ID fullQueue = msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO);
    SDL_PId full = xRegisterQueue(fullQueue);
    // Stays null for target 0; the two branches below replace it for the others.
    SDL_PId target = SDL_NULL;
    if (GetParam().target == 1) {
        // Fills the queue exactly to its limit, so the sender's record is the first that finds no
        // room.
        for (int k = 0; k < SDT_QUEUE_MESSAGES; ++k) send(full, A);
        target = full;
    } else if (GetParam().target == 2) {
        target = create(lifeSet, col);
        send(target, DIE);
        EXPECT_EQ(col.next().code, 99);
        ASSERT_TRUE(eventually([&] { return xQueuedCount(target) == ERROR; }));
    }
    SDL_PId sender = create(lifeSet, col);
    ASSERT_TRUE(eventually([&] { return xTaskOfPid(sender) != 0; }));
    TASK_ID tid = xTaskOfPid(sender);
    send(sender, GetParam().output, static_cast<int32_t>(target));
    EXPECT_EQ(col.next().code, 81);
    std::string line = Failures::get().reportOf(tid);
    EXPECT_EQ(line, std::string("Error during OUTPUT found in VXWORKS function msgQSend. Error code ") +
                        GetParam().code + "\n")
        << GetParam().what;
    EXPECT_EQ(vxsimTaskWait(tid, 20000), 1) << "the sender is suspended";
    // The queue exists in each case, but just target 1 fills it. Its count must be unchanged: the
    // failed output has added nothing, neither to a full queue nor to an empty one.
    EXPECT_EQ(xQueuedCount(full), GetParam().target == 1 ? SDT_QUEUE_MESSAGES : 0);
    // The pid goes before the queue, so that it cannot lead to a queue already deleted.
    xUnregisterQueue(full);
    msgQDelete(fullQueue);
}

// Test names must be unique and free of blanks and punctuation, so caseName builds them from the
// descriptions: "250 records waiting" becomes 250RecordsWaiting. Two cases with the same words
// would clash.
INSTANTIATE_TEST_SUITE_P(Targets, FailedOutput,
                         ::testing::Values(FailingOutput{"null pid", 0, "S_objLib_OBJ_ID_ERROR"},
                                           FailingOutput{"250 records waiting", 1,
                                                         "S_objLib_OBJ_UNAVAILABLE"},
                                           FailingOutput{"stopped process", 2,
                                                         "S_objLib_OBJ_ID_ERROR"},
                                           FailingOutput{"null pid, unless stopped", 0, "S_objLib_OBJ_ID_ERROR", P},
                                           FailingOutput{"250 records waiting, unless stopped", 1,
                                                         "S_objLib_OBJ_UNAVAILABLE", P}),
                         [](const auto& info) { return caseName(info.param.what); });

}  // namespace
