// Tasks: spawning, names and ids, cooperative suspension and deletion, taskExit,
// delays in ticks, hooks, taskLock.
#include "taskLib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "intLib.h"
#include "msgQLib.h"
#include "semLib.h"
#include "tickLib.h"
#include "vxsim.h"

namespace {

using namespace std::chrono_literals;

// Upper bound of every wait for a task (ms): it only limits a broken run, and a
// loaded host (or the sanitizer build) can take seconds to schedule a task.
constexpr int kBound = 30000;

// Polls the condition every millisecond. The condition is tested before the clock, so it is
// evaluated at least once, and false is returned only when it failed and the limit has passed. The
// steady clock keeps changes of the wall time out of the limit.
template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(kBound))
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Counts the rounds of the looping tasks. A test compares it with an earlier reading to tell
// whether a task is running.
std::atomic<long> progress{0};
// Shared by all users of kernelLoop: a test clears it before it spawns a loop and sets it to let
// the loop return. A value left true by an earlier test would end the new task at once.
std::atomic<bool> stopLoop{false};

// Keeps making kernel calls and counting them.
void kernelLoop()
{
    while (!stopLoop) {
        ++progress;
        // This call is where a suspension or deletion asked for by another task takes effect; a
        // loop without kernel calls would offer no such point.
        taskDelay(0);
    }
}

// Not atomic: the test reads the array only after vxsimTaskWait has reported the end of the task
// that filled it.
_Vx_usr_arg_t seenArgs[10];
std::atomic<TASK_ID> seenSelf{0};
void recordArgs(_Vx_usr_arg_t a1, _Vx_usr_arg_t a2, _Vx_usr_arg_t a3, _Vx_usr_arg_t a4,
                _Vx_usr_arg_t a5, _Vx_usr_arg_t a6, _Vx_usr_arg_t a7, _Vx_usr_arg_t a8,
                _Vx_usr_arg_t a9, _Vx_usr_arg_t a10)
{
    const _Vx_usr_arg_t a[10] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10};
    std::memcpy(seenArgs, a, sizeof a);
    seenSelf = taskIdSelf();
}

TEST(Task, SpawnPassesTenArgumentsAndKeepsNameAndPriority)
{
    // The negative last argument shows that the sign survives the passage through the argument
    // type as well.
    TASK_ID tid = taskSpawn("tArgs", 120, VX_FP_TASK, 8000, recordArgs, 1, 2, 3, 4, 5, 6, 7, 8,
                            9, -10);
    ASSERT_NE(tid, ERROR);
    EXPECT_GE(tid, 0x10000);
    ASSERT_EQ(vxsimTaskWait(tid, kBound), 0);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(seenArgs[k], k + 1);
    EXPECT_EQ(seenArgs[9], -10);
    EXPECT_EQ(seenSelf.load(), tid);
    EXPECT_EQ(taskIdVerify(tid), ERROR);   // ended
    EXPECT_EQ(errnoGet(), S_objLib_OBJ_ID_ERROR);

    stopLoop = false;
    TASK_ID named = taskSpawn("tNamed", 77, 0, 0, kernelLoop);
    TASK_ID unnamed = taskSpawn(nullptr, 90, 0, 0, kernelLoop);
    ASSERT_NE(named, ERROR);
    ASSERT_NE(unnamed, ERROR);
    EXPECT_STREQ(taskName(named), "tNamed");
    EXPECT_EQ(taskNameToId("tNamed"), named);
    // A task spawned without a name still gets one, starting with t and at least two characters
    // long, and it can be looked up by that name like any other.
    const char* dflt = taskName(unnamed);
    ASSERT_NE(dflt, nullptr);
    EXPECT_EQ(dflt[0], 't');
    EXPECT_GT(std::strlen(dflt), 1u);
    EXPECT_EQ(taskNameToId(dflt), unnamed);
    EXPECT_EQ(taskNameToId("noSuchTask"), ERROR);
    EXPECT_EQ(errnoGet(), S_taskLib_NAME_NOT_FOUND);

    int prio = -1;
    EXPECT_EQ(taskPriorityGet(named, &prio), OK);
    EXPECT_EQ(prio, 77);
    EXPECT_EQ(taskPrioritySet(named, 200), OK);
    EXPECT_EQ(taskPriorityGet(named, &prio), OK);
    EXPECT_EQ(prio, 200);
    // 256 lies just above the accepted range and is refused when set; -1, just below it, is
    // refused at the spawn, which then yields no task.
    EXPECT_EQ(taskPrioritySet(named, 256), ERROR);
    EXPECT_EQ(errnoGet(), S_taskLib_ILLEGAL_PRIORITY);
    EXPECT_EQ(taskSpawn("tBad", -1, 0, 0, kernelLoop), ERROR);

    TASK_ID ids[64];
    int n = vxsimTaskList(ids, 64);
    // The search is limited to the 64 entries of the array even if the returned count is larger.
    EXPECT_NE(std::find(ids, ids + std::min(n, 64), named), ids + std::min(n, 64));

    // One store ends both loops, as they watch the same flag.
    stopLoop = true;
    EXPECT_EQ(vxsimTaskWait(named, kBound), 0);
    EXPECT_EQ(vxsimTaskWait(unnamed, kBound), 0);
}

// Written by the spawned task and read by the test once that task has ended.
STATUS hostStopResults[2];
void stopHost(TASK_ID host)
{
    hostStopResults[0] = taskSuspend(host);
    hostStopResults[1] = taskDelete(host);
}

TEST(Task, HostThreadGetsAnIdOnFirstUse)
{
    TASK_ID self = taskIdSelf();
    EXPECT_GE(self, 0x10000);
    EXPECT_EQ(taskIdSelf(), self);
    // Id 0 stands for the calling task, here the host thread itself.
    EXPECT_NE(taskName(0), nullptr);
    EXPECT_EQ(taskIdVerify(0), OK);
    TASK_ID other = 0;
    // The join makes sure the thread has finished before its id is checked.
    std::thread([&] { other = taskIdSelf(); }).join();
    EXPECT_NE(other, self);
    EXPECT_EQ(taskIdVerify(other), ERROR);   // gone with its thread
    // Other tasks may not stop or end a host thread.
    TASK_ID t = taskSpawn("tHostStop", 100, 0, 0, stopHost, self);
    ASSERT_EQ(vxsimTaskWait(t, kBound), 0);
    EXPECT_EQ(hostStopResults[0], ERROR);
    EXPECT_EQ(hostStopResults[1], ERROR);
    EXPECT_EQ(taskIdVerify(self), OK);
}

TEST(Task, SuspendedTaskMakesNoProgressUntilResumed)
{
    stopLoop = false;
    progress = 0;
    TASK_ID tid = taskSpawn("tLoop", 100, 0, 0, kernelLoop);
    // More than 100 rounds show that the task is really looping, so the standstill checked below
    // is due to the suspension.
    ASSERT_TRUE(eventually([] { return progress > 100; }));

    ASSERT_EQ(taskSuspend(tid), OK);
    EXPECT_TRUE(taskIsSuspended(tid));
    // vxsimTaskWait returns 0 for a task that ended, 1 for one that stopped in a suspension and -1
    // when the time runs out. The suspended state is reported as soon as it is asked for, but only
    // the 1 says that the thread has come to rest. Reading progress earlier could miss a last
    // increment.
    ASSERT_EQ(vxsimTaskWait(tid, kBound), 1);
    long frozen = progress;
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(progress, frozen);
    EXPECT_FALSE(taskIsReady(tid));

    ASSERT_EQ(taskResume(tid), OK);
    EXPECT_FALSE(taskIsSuspended(tid));
    // Relative to the frozen count, so that the rounds made before the suspension do not count as
    // progress.
    EXPECT_TRUE(eventually([&] { return progress > frozen + 100; }));

    stopLoop = true;
    EXPECT_EQ(vxsimTaskWait(tid, kBound), 0);
}

// Tells the test how far suspendSelfTwice got: 1 before the first suspension, 2 between the two, 3
// after the second.
std::atomic<int> stage{0};
void suspendSelfTwice()
{
    stage = 1;
    // Suspends itself once through id 0 and once through its own id; both forms must stop the task
    // inside the call.
    taskSuspend(0);
    stage = 2;
    taskSuspend(taskIdSelf());
    stage = 3;
}

TEST(Task, SelfSuspensionStopsAtOnce)
{
    stage = 0;
    TASK_ID tid = taskSpawn("tSelf", 100, 0, 0, suspendSelfTwice);
    ASSERT_EQ(vxsimTaskWait(tid, kBound), 1);
    EXPECT_EQ(stage, 1);
    taskResume(tid);
    // The first stop has been left once stage is 2, so the stop awaited next can only be the
    // second one.
    ASSERT_TRUE(eventually([] { return stage == 2; }));
    ASSERT_EQ(vxsimTaskWait(tid, kBound), 1);
    // Gives a task that wrongly ran on the time to reach stage 3.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(stage, 2);
    taskResume(tid);
    EXPECT_EQ(vxsimTaskWait(tid, kBound), 0);
    EXPECT_EQ(stage, 3);
}

std::atomic<int> tookSem{0};
void takeForever(SEM_ID sem)
{
    // tookSem is set only when the take succeeded; a take that failed leaves it 0.
    if (semTake(sem, WAIT_FOREVER) == OK) tookSem = 1;
}

TEST(Task, TaskBlockedInAWaitDoesNotReturnWhileSuspended)
{
    tookSem = 0;
    SEM_ID sem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    TASK_ID tid = taskSpawn("tBlocked", 100, 0, 0, takeForever, reinterpret_cast<intptr_t>(sem));
    // An ended task is not ready either, so its id is verified too: not ready but still existing
    // means that it is blocked in semTake.
    ASSERT_TRUE(eventually([&] { return !taskIsReady(tid) && taskIdVerify(tid) == OK; }));
    ASSERT_EQ(taskSuspend(tid), OK);
    EXPECT_EQ(vxsimTaskWait(tid, 100), 1);   // blocked and suspended counts as stopped
    ASSERT_EQ(semGive(sem), OK);
    // Long enough for the task to return from semTake if the give were to wake it in spite of the
    // suspension.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(tookSem, 0);
    EXPECT_EQ(semTake(sem, NO_WAIT), ERROR);   // it was handed to the suspended task
    taskResume(tid);
    EXPECT_EQ(vxsimTaskWait(tid, kBound), 0);
    EXPECT_EQ(tookSem, 1);
    semDelete(sem);
}

void receiveForever(intptr_t q)
{
    // The buffer of one byte matches the queues of the tests, whose messages are at most one byte
    // long.
    char c;
    msgQReceive(reinterpret_cast<MSG_Q_ID>(q), &c, 1, WAIT_FOREVER);
}

// Held idle only when suspended in its message wait: not while it runs or waits on a
// semaphore (it may be inside a piece of work there), and not once resumed.
TEST(Task, HeldIdleOnlyWhileSuspendedInItsMessageWait)
{
    MSG_Q_ID q = msgQCreate(2, 1, MSG_Q_FIFO);
    SEM_ID sem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    TASK_ID receiver = taskSpawn("tReceiver", 100, 0, 0, receiveForever, reinterpret_cast<intptr_t>(q));
    TASK_ID taker = taskSpawn("tTaker", 100, 0, 0, takeForever, reinterpret_cast<intptr_t>(sem));
    // Both tasks must be blocked before they are suspended, since the checks below depend on what
    // each of them is waiting for.
    ASSERT_TRUE(eventually([&] { return !taskIsReady(receiver) && !taskIsReady(taker); }));
    EXPECT_FALSE(vxsimTaskHeldIdle(receiver));   // waiting, but not held
    ASSERT_EQ(taskSuspend(receiver), OK);
    ASSERT_EQ(taskSuspend(taker), OK);
    EXPECT_TRUE(vxsimTaskHeldIdle(receiver));
    EXPECT_FALSE(vxsimTaskHeldIdle(taker));
    ASSERT_EQ(taskResume(receiver), OK);
    EXPECT_FALSE(vxsimTaskHeldIdle(receiver));
    char c = 1;
    // Completes the receiver's only receive, after which its function returns and the task ends.
    ASSERT_EQ(msgQSend(q, &c, 1, WAIT_FOREVER, MSG_PRI_NORMAL), OK);
    EXPECT_EQ(vxsimTaskWait(receiver, kBound), 0);
    EXPECT_FALSE(vxsimTaskHeldIdle(receiver));   // ended
    taskResume(taker);
    ASSERT_EQ(semGive(sem), OK);
    EXPECT_EQ(vxsimTaskWait(taker, kBound), 0);
    semDelete(sem);
    msgQDelete(q);
}

// Waiting on a queue ends as a message is handed over, not when the receiver runs
// again: a test looking for a quiet task must not take one that holds its input.
TEST(Task, WaitsOnAQueueUntilAMessageIsHandedToIt)
{
    MSG_Q_ID q = msgQCreate(2, 1, MSG_Q_FIFO);
    // A second queue that the receiver never uses, to show that the answer depends on the queue
    // asked about and not just on the kind of wait.
    MSG_Q_ID other = msgQCreate(2, 1, MSG_Q_FIFO);
    SEM_ID sem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    TASK_ID receiver = taskSpawn("tReceiver", 100, 0, 0, receiveForever, reinterpret_cast<intptr_t>(q));
    TASK_ID taker = taskSpawn("tTaker", 100, 0, 0, takeForever, reinterpret_cast<intptr_t>(sem));
    ASSERT_TRUE(eventually([&] { return vxsimTaskWaitsOnQueue(receiver, q) && !taskIsReady(taker); }));
    EXPECT_FALSE(vxsimTaskWaitsOnQueue(receiver, other));
    EXPECT_FALSE(vxsimTaskWaitsOnQueue(taker, q)) << "a semaphore wait";
    // The suspension holds the receiver in place, so what follows the send can be observed before
    // the task has had a chance to run.
    ASSERT_EQ(taskSuspend(receiver), OK);
    EXPECT_TRUE(vxsimTaskWaitsOnQueue(receiver, q));
    char c = 1;
    ASSERT_EQ(msgQSend(q, &c, 1, WAIT_FOREVER, MSG_PRI_NORMAL), OK);
    EXPECT_FALSE(vxsimTaskWaitsOnQueue(receiver, q)) << "handed its message while held";
    // The message went straight to the waiting receiver and was not stored in the queue, so the
    // count is 0 although the receiver has not run yet.
    EXPECT_EQ(msgQNumMsgs(q), 0);
    ASSERT_EQ(taskResume(receiver), OK);
    EXPECT_EQ(vxsimTaskWait(receiver, kBound), 0);
    EXPECT_FALSE(vxsimTaskWaitsOnQueue(receiver, q));
    ASSERT_EQ(semGive(sem), OK);
    EXPECT_EQ(vxsimTaskWait(taker, kBound), 0);
    semDelete(sem);
    msgQDelete(other);
    msgQDelete(q);
}

std::atomic<TASK_ID> deletedByHook{0};
void recordDelete(TASK_ID tid) { deletedByHook = tid; }

// Raises its flag when it is destroyed, which shows that the stack of the task was unwound and not
// just abandoned. The flag has to outlive the task.
struct Unwound {
    std::atomic<int>* flag;
    ~Unwound() { *flag = 1; }
};
std::atomic<int> unwound{0};
// Stays 0 unless exitingTask runs on past the call that ends it.
std::atomic<int> afterExit{0};

void loopWithGuard()
{
    // Constructed before the loop starts, so once progress has moved the guard is in place and a
    // deletion must destroy it.
    Unwound guard{&unwound};
    kernelLoop();
}

TEST(Task, DeleteEndsAnotherTaskAtItsNextKernelCall)
{
    // The hook stays installed for all three deletions of this test and is taken out at the end,
    // so that it does not record the tasks of other tests.
    ASSERT_EQ(taskDeleteHookAdd(recordDelete), OK);
    stopLoop = false;
    unwound = 0;
    progress = 0;
    TASK_ID looping = taskSpawn("tDelLoop", 100, 0, 0, loopWithGuard);
    ASSERT_TRUE(eventually([] { return progress > 0; }));
    SEM_ID sem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    TASK_ID blocked = taskSpawn("tDelWait", 100, 0, 0, takeForever, reinterpret_cast<intptr_t>(sem));
    ASSERT_TRUE(eventually([&] { return !taskIsReady(blocked); }));

    EXPECT_EQ(taskDelete(looping), OK);
    // taskDelete only asks for the end here: the loop goes on until its next kernel call, so the
    // wait comes before the checks of the guard and the hook.
    EXPECT_EQ(vxsimTaskWait(looping, kBound), 0);
    EXPECT_EQ(unwound, 1);   // its stack unwound
    EXPECT_EQ(deletedByHook, looping);
    // Nobody gives the semaphore, so only the deletion can end this wait.
    EXPECT_EQ(taskDelete(blocked), OK);
    EXPECT_EQ(vxsimTaskWait(blocked, kBound), 0);
    EXPECT_EQ(deletedByHook, blocked);

    // A suspended task is deleted as well.
    TASK_ID parked = taskSpawn("tDelPark", 100, 0, 0, suspendSelfTwice);
    // The task is parked in its first taskSuspend and is never resumed; the deletion alone has to
    // bring it to its end.
    ASSERT_EQ(vxsimTaskWait(parked, kBound), 1);
    EXPECT_EQ(taskDelete(parked), OK);
    EXPECT_EQ(vxsimTaskWait(parked, kBound), 0);
    EXPECT_EQ(taskDelete(parked), ERROR);
    EXPECT_EQ(taskDeleteHookDelete(recordDelete), OK);
    EXPECT_EQ(taskDeleteHookDelete(recordDelete), ERROR);
    semDelete(sem);
}

void exitFromNestedCall(int* out)
{
    *out = 1;
    // Called one level below the task's entry function, to show that the whole stack is left and
    // not just the current function.
    taskExit(7);
}
void exitingTask(std::atomic<int>* unwoundFlag, int* out)
{
    Unwound guard{unwoundFlag};
    exitFromNestedCall(out);
    // Runs only if taskExit returns to its caller, which the test rules out by finding 0.
    afterExit = 1;
}

TEST(Task, TaskExitEndsOnlyTheCallingTask)
{
    stopLoop = false;
    progress = 0;
    TASK_ID bystander = taskSpawn("tBystander", 100, 0, 0, kernelLoop);
    // The flag is shared with the deletion test, which leaves it at 1, so it is cleared before the
    // spawn.
    unwound = 0;
    afterExit = 0;
    // Lives on the test's stack; the test reads it only after the task has ended.
    int reached = 0;
    TASK_ID tid = taskSpawn("tExit", 100, 0, 0, exitingTask, reinterpret_cast<intptr_t>(&unwound),
                            reinterpret_cast<intptr_t>(&reached));
    ASSERT_EQ(vxsimTaskWait(tid, kBound), 0);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(afterExit, 0);
    EXPECT_EQ(unwound, 1);
    long before = progress;
    EXPECT_TRUE(eventually([&] { return progress > before + 100; }));   // others go on
    EXPECT_EQ(taskIdVerify(bystander), OK);
    stopLoop = true;
    EXPECT_EQ(vxsimTaskWait(bystander, kBound), 0);
}

TEST(Task, DelayLastsTheTicksAndZeroYields)
{
    EXPECT_EQ(sysClkRateGet(), 60);
    for (int ticks : {1, 3, 6}) {
        ULONG t0 = tickGet();
        auto c0 = std::chrono::steady_clock::now();
        EXPECT_EQ(taskDelay(ticks), OK);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - c0)
                      .count();
        // At 60 ticks a second, 3 ticks are 3 * 1000 / 60 = 50 ms, so the delay must last at least
        // 50 and less than 250 ms. For 1 tick the integer division gives 16, a little below the
        // true 16.7 ms. The 200 ms on top leave room for a busy host.
        EXPECT_GE(tickGet() - t0, static_cast<ULONG>(ticks)) << ticks;
        EXPECT_GE(ms, ticks * 1000 / 60) << ticks;
        EXPECT_LT(ms, ticks * 1000 / 60 + 200) << ticks;
    }
    // Zero only yields: the quickest of a few calls stays below one tick (16.7 ms).
    auto quickest = std::chrono::steady_clock::duration::max();
    for (int k = 0; k < 5; ++k) {
        auto c0 = std::chrono::steady_clock::now();
        EXPECT_EQ(taskDelay(0), OK);
        // Keeping the minimum means that one call held up by the host scheduler does not fail the
        // test.
        quickest = std::min(quickest, std::chrono::steady_clock::now() - c0);
    }
    EXPECT_LT(quickest, 15ms);
}

std::atomic<TASK_ID> createdSeenByHook{0};
std::atomic<TASK_ID> hookRanIn{0};
void recordCreate(TASK_ID tid)
{
    createdSeenByHook = tid;
    // Records the task the hook runs in as well as the one it was given; equal ids show that it
    // ran in the new task and not in the spawner.
    hookRanIn = taskIdSelf();
}
void nothing() {}

TEST(Task, CreateHookRunsInTheNewTaskBeforeItsEntry)
{
    ASSERT_EQ(taskCreateHookAdd(recordCreate), OK);
    TASK_ID tid = taskSpawn("tHooked", 100, 0, 0, nothing);
    ASSERT_EQ(vxsimTaskWait(tid, kBound), 0);
    EXPECT_EQ(createdSeenByHook, tid);
    EXPECT_EQ(hookRanIn, tid);
    EXPECT_EQ(taskCreateHookDelete(recordCreate), OK);
    // Cleared after the hook is removed and before the next spawn, so any value other than 0 must
    // come from a hook that is still called.
    createdSeenByHook = 0;
    tid = taskSpawn("tUnhooked", 100, 0, 0, nothing);
    ASSERT_EQ(vxsimTaskWait(tid, kBound), 0);
    EXPECT_EQ(createdSeenByHook, 0);
}

void safeThenUnsafe(std::atomic<int>* phase)
{
    // From here to taskUnsafe a deletion is only noted. The delays in the loop are kernel calls
    // that would otherwise end the task.
    taskSafe();
    *phase = 1;
    while (*phase == 1) taskDelay(1);
    taskUnsafe();
    *phase = 3;   // never reached: the pending deletion ends the task in taskUnsafe
}

TEST(Task, TaskSafeDefersDeletion)
{
    std::atomic<int> phase{0};
    TASK_ID tid = taskSpawn("tSafe", 100, 0, 0, safeThenUnsafe, reinterpret_cast<intptr_t>(&phase));
    ASSERT_TRUE(eventually([&] { return phase == 1; }));
    EXPECT_EQ(taskDelete(tid), OK);
    // The timeout shows that the accepted deletion has not taken effect while the task is
    // protected.
    EXPECT_EQ(vxsimTaskWait(tid, 100), -1);   // still running its delays
    // Releases the loop. The phase must still be 2 once the task has ended, since a 3 would mean
    // that taskUnsafe had returned.
    phase = 2;
    EXPECT_EQ(vxsimTaskWait(tid, kBound), 0);
    EXPECT_EQ(phase, 2);
}

void lockThenWait(SEM_ID sem, std::atomic<int>* phase)
{
    // Holds the task lock when it blocks. After the wait it has the lock again, so the taskUnlock
    // at the end has its match.
    taskLock();
    *phase = 1;
    semTake(sem, WAIT_FOREVER);   // lets go of taskLock while blocked
    *phase = 2;
    taskUnlock();
}
void lockAndGive(SEM_ID sem, std::atomic<int>* phase)
{
    // Can pass only if the first task let go of the lock in its wait, and only after passing does
    // it give the semaphore that wakes that task.
    taskLock();
    *phase = 10;
    semGive(sem);
    taskUnlock();
}

TEST(Task, TaskLockIsLetGoWhileTheHolderBlocks)
{
    std::atomic<int> a{0}, b{0};
    SEM_ID sem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    TASK_ID ta = taskSpawn("tLockA", 100, 0, 0, lockThenWait, reinterpret_cast<intptr_t>(sem),
                           reinterpret_cast<intptr_t>(&a));
    // Phase 1 alone would not do, as it is set before the semTake; not ready as well means that
    // the first task is blocked there with the lock taken.
    ASSERT_TRUE(eventually([&] { return a == 1 && !taskIsReady(ta); }));
    TASK_ID tb = taskSpawn("tLockB", 100, 0, 0, lockAndGive, reinterpret_cast<intptr_t>(sem),
                           reinterpret_cast<intptr_t>(&b));
    // If a blocked holder kept the lock, this task would hang in taskLock and the wait would run
    // into its bound.
    EXPECT_EQ(vxsimTaskWait(tb, kBound), 0);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(vxsimTaskWait(ta, kBound), 0);
    EXPECT_EQ(a, 2);
    // The lock is free again.
    EXPECT_EQ(taskLock(), OK);
    EXPECT_EQ(taskUnlock(), OK);
    // The second unlock fails because the single lock above is already undone, so no level is left
    // over from the two tasks.
    EXPECT_EQ(taskUnlock(), ERROR);
    semDelete(sem);
}

TEST(Task, ListingShowsTasksAndStates)
{
    stopLoop = false;
    TASK_ID tid = taskSpawn("tListed", 42, 0, 0, kernelLoop);
    taskSuspend(tid);
    // The listing is taken only once the task has stopped, so that its state cannot change while
    // it is printed.
    ASSERT_EQ(vxsimTaskWait(tid, kBound), 1);
    testing::internal::CaptureStdout();
    i();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("tListed"), std::string::npos);
    EXPECT_NE(out.find("SUSPEND"), std::string::npos);
    char tidText[16];
    // The listing shows ids in lower-case hexadecimal; the text of a 32-bit id has at most 8
    // digits and fits the buffer.
    std::snprintf(tidText, sizeof tidText, "%x", static_cast<unsigned>(tid));
    EXPECT_NE(out.find(tidText), std::string::npos);
    // Set before the resume, so the loop ends at its next check of the flag.
    stopLoop = true;
    taskResume(tid);
    EXPECT_EQ(vxsimTaskWait(tid, kBound), 0);
}

// Whether another thread gets intLock and taskLock. The probe is detached, so that a
// lock left held fails the test instead of hanging it.
bool locksFreeSoon()
{
    // Shared ownership: the detached thread may still be blocked on a lock after this function has
    // given up, and its copy keeps the flag alive.
    auto got = std::make_shared<std::atomic<int>>(0);
    std::thread([got] {
        // Takes both locks and releases them in reverse order; the flag is set only while both are
        // held.
        int key = intLock();
        taskLock();
        *got = 1;
        taskUnlock();
        intUnlock(key);
    }).detach();
    return eventually([&] { return *got == 1; });
}

// Phase 1 says that the lock is held, the test writes 2 to let the task leave its critical
// section, and 3 shows that intUnlock has returned.
void loopUnderIntLock(std::atomic<int>* phase)
{
    int key = intLock();
    *phase = 1;
    while (*phase == 1) {
        ++progress;
        taskDelay(0);   // kernel calls while holding the lock
    }
    intUnlock(key);   // a pending suspension takes effect here
    *phase = 3;
    // Keeps the task alive after the critical section, until the test sets stopLoop.
    kernelLoop();
}

TEST(Task, SuspensionWaitsForIntUnlockSoTheLockIsNeverLeftHeld)
{
    stopLoop = false;
    progress = 0;
    std::atomic<int> phase{0};
    TASK_ID tid = taskSpawn("tIntHeld", 100, 0, 0, loopUnderIntLock,
                            reinterpret_cast<intptr_t>(&phase));
    // More than 10 rounds show that the task is making kernel calls with the lock held, the
    // situation in which a suspension must not take hold yet.
    ASSERT_TRUE(eventually([&] { return phase == 1 && progress > 10; }));
    ASSERT_EQ(taskSuspend(tid), OK);
    EXPECT_EQ(vxsimTaskWait(tid, 50), -1);   // still inside its critical section
    phase = 2;
    ASSERT_EQ(vxsimTaskWait(tid, kBound), 1);
    EXPECT_EQ(phase, 2);   // stopped in intUnlock, after letting go of the lock
    EXPECT_TRUE(locksFreeSoon());   // the stopped task holds nothing
    // Lets intUnlock return, after which the task moves on to phase 3.
    taskResume(tid);
    EXPECT_TRUE(eventually([&] { return phase == 3; }));
    stopLoop = true;
    EXPECT_EQ(vxsimTaskWait(tid, kBound), 0);
}

void exitHoldingLocks()
{
    intLock();
    taskLock();
    // Neither lock is released by the task itself, so ending it has to do that.
    taskExit(0);
}

TEST(Task, EndingTaskLetsGoOfItsLocks)
{
    TASK_ID tid = taskSpawn("tExitLocked", 100, 0, 0, exitHoldingLocks);
    ASSERT_EQ(vxsimTaskWait(tid, kBound), 0);
    // Asked from a fresh thread, since a lock still held by the ended task would block that
    // thread.
    EXPECT_TRUE(locksFreeSoon());
}

}  // namespace
