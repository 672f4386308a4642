// The table of interruptible executor tasks, driven from kernel tasks as the
// executors use it: a set-up, a jump point in the returned buffer, the signal of
// the net manager.
#include "mathmeas/runtime/executor_interruption.h"

#include <gtest/gtest.h>
#include <setjmp.h>

#include <atomic>
#include <functional>
#include <set>
#include <vector>

#include "mathmeas/runtime/executor_die_signal.h"
#include "platform/tasks/tests/run_in_task.h"
#include "semLib.h"
#include "taskLib.h"
#include "taskSigLib.h"
#include "tickLib.h"
#include "vxsim.h"

namespace {

// Twenty seconds in milliseconds, the unit of vxsimTaskWait; the semaphore waits below use the
// same limit in ticks, as sysClkRateGet() * 20.
constexpr int kWaitMs = 20000;

TEST(ExecutorInterruption, ASecondSetUpSharesTheEntryAndDeletingWithoutOneChangesNothing)
{
    ASSERT_TRUE(fwtest::runInTask([] {
        const int self = taskIdSelf();
        // Counts are compared as differences, so entries that other tasks already hold do not
        // disturb the checks.
        const int before = executorInterruptEntries();
        EXPECT_EQ(removeExecutorSetjmpTableEntries(self), nullptr);
        deleteExecutorSetjmpTableEntries();   // no entry yet
        EXPECT_EQ(executorInterruptEntries(), before);

        void* first = executorSetupForInterruption();
        EXPECT_EQ(executorIdJmpBufTranslationArrayInitialized, 1);
        // Set-ups are not counted: the second call hands back the buffer of the first, and the
        // single delete below is enough to free the entry.
        void* second = executorSetupForInterruption();
        EXPECT_EQ(first, second);
        EXPECT_EQ(getExecutorSetjmpEnvPtr(self), first);
        EXPECT_EQ(executorInterruptEntries(), before + 1);
        deleteExecutorSetjmpTableEntries();
        EXPECT_EQ(executorInterruptEntryIndex(self), -1);
        EXPECT_EQ(executorInterruptEntries(), before);
    }));
}

TEST(ExecutorInterruption, ARemovedTaskClaimsTheLowestFreeEntryAgain)
{
    ASSERT_TRUE(fwtest::runInTask([] {
        // Three claims in a row take neighbouring entries; freeing the first
        // two and claiming the last again moves it to the lowest free one.
        const int a = 900001, b = 900002, c = 900003;
        // The lookup claims an entry for an id that has none, so these calls are made for that
        // effect alone. Plain numbers serve as ids; no task is spawned for them.
        getExecutorSetjmpEnvPtr(a);
        getExecutorSetjmpEnvPtr(b);
        getExecutorSetjmpEnvPtr(c);
        const int ia = executorInterruptEntryIndex(a);
        EXPECT_EQ(executorInterruptEntryIndex(b), ia + 1);
        EXPECT_EQ(executorInterruptEntryIndex(c), ia + 2);
        void* bufferOfA = removeExecutorSetjmpTableEntries(a);
        EXPECT_NE(bufferOfA, nullptr);
        EXPECT_NE(removeExecutorSetjmpTableEntries(b), nullptr);
        EXPECT_EQ(removeExecutorSetjmpTableEntries(b), nullptr) << "already gone";
        // The last id has to give up its entry first, otherwise the next lookup would just return
        // the buffer it already has.
        void* bufferOfC = removeExecutorSetjmpTableEntries(c);
        // The buffer belongs to the entry and not to the task: the third id held index ia + 2, now
        // claims ia, and so receives the buffer that the first id had.
        EXPECT_EQ(getExecutorSetjmpEnvPtr(c), bufferOfA);
        EXPECT_NE(bufferOfA, bufferOfC);
        EXPECT_EQ(executorInterruptEntryIndex(c), ia);
        removeExecutorSetjmpTableEntries(c);
    }));
}

TEST(ExecutorInterruption, TheSignalResumesARegisteredTaskOnceAndASecondOneDoesNothing)
{
    // Nobody gives this semaphore, so only the signal can get the task out of its first wait.
    SEM_ID parked = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    // A counting semaphore keeps every give, so an unwanted second jump could not be hidden by an
    // earlier give that is still pending.
    SEM_ID reached = semCCreate(SEM_Q_FIFO, 0);
    SEM_ID release = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    std::atomic<int> jumps{0}, entryAfterJump{0};
    std::atomic<bool> returnedNormally{false};
    std::function<void()> body = [&] {
        auto* context = static_cast<sigjmp_buf*>(executorSetupForInterruption());
        // A direct return gives 0 and goes on to the parked wait; a jump comes back here with a
        // non-zero value. The argument 1 saves the signal mask, so that jumping out of a handler
        // restores it and the second signal is not simply held back as blocked.
        if (sigsetjmp(*context, 1) != 0) {
            ++jumps;
            entryAfterJump = executorInterruptEntryIndex(taskIdSelf());
            semGive(reached);
            semTake(release, WAIT_FOREVER);   // a second signal must not end this wait
            returnedNormally = true;
            deleteExecutorSetjmpTableEntries();
            return;
        }
        // Given only after the jump point is set, because a signal sent earlier would find a
        // buffer without a valid context.
        semGive(reached);
        semTake(parked, WAIT_FOREVER);   // ended by the signal
    };
    const TASK_ID tid = fwtest::spawnFunction("tIntr", &body);
    ASSERT_NE(tid, ERROR);
    ASSERT_EQ(semTake(reached, sysClkRateGet() * 20), OK);
    EXPECT_GE(executorInterruptEntryIndex(tid), 0);
    executorSendVxWorksDieSignal(tid);
    ASSERT_EQ(semTake(reached, sysClkRateGet() * 20), OK);
    EXPECT_EQ(jumps.load(), 1);
    EXPECT_EQ(entryAfterJump.load(), -1) << "the signal took the entry out";
    executorSendVxWorksDieSignal(tid);
    // The task is still parked on release: had the second signal jumped, it
    // would have given reached again.
    EXPECT_EQ(semTake(reached, sysClkRateGet() / 5), ERROR);
    semGive(release);
    // The body uses the semaphores and locals by reference, so the task must have ended before
    // they are deleted.
    ASSERT_EQ(vxsimTaskWait(tid, kWaitMs), 0);
    EXPECT_EQ(jumps.load(), 1);
    EXPECT_TRUE(returnedNormally.load());
    semDelete(parked);
    semDelete(reached);
    semDelete(release);
}

TEST(ExecutorInterruption, FiftyTasksRegisteringTogetherGetFiftyEntries)
{
    constexpr int kTasks = 50;
    SEM_ID go = semCCreate(SEM_Q_FIFO, 0);
    SEM_ID registered = semCCreate(SEM_Q_FIFO, 0);
    SEM_ID release = semCCreate(SEM_Q_FIFO, 0);
    std::vector<std::atomic<int>> index(kTasks);
    std::vector<std::function<void()>> bodies;
    bodies.reserve(kTasks);
    for (int k = 0; k < kTasks; ++k)
        bodies.emplace_back([&, k] {
            // Every task stops here until all are spawned, which makes the registrations compete
            // instead of following each other.
            semTake(go, WAIT_FOREVER);
            executorSetupForInterruption();
            index[k] = executorInterruptEntryIndex(taskIdSelf());
            semGive(registered);
            // Entries are held until the test has counted them. A task that left early would free
            // its index for another one, and fewer than 50 distinct values could result.
            semTake(release, WAIT_FOREVER);
            deleteExecutorSetjmpTableEntries();
        });
    // Read while no task has passed the go semaphore, so none of the 50 entries is in it yet.
    const int before = executorInterruptEntries();
    std::vector<TASK_ID> tids;
    for (int k = 0; k < kTasks; ++k) {
        // The task gets the address of the vector's element. The vector is complete by now, since
        // growing it later would move bodies that tasks are running.
        tids.push_back(fwtest::spawnFunction("tReg", &bodies[k]));
        ASSERT_NE(tids.back(), ERROR);
    }
    for (int k = 0; k < kTasks; ++k)
        semGive(go);
    for (int k = 0; k < kTasks; ++k)
        ASSERT_EQ(semTake(registered, sysClkRateGet() * 20), OK);
    EXPECT_EQ(executorInterruptEntries(), before + kTasks);
    // Two tasks given the same entry would collapse into one element and leave the set smaller
    // than 50.
    std::set<int> distinct;
    for (const std::atomic<int>& i : index) {
        EXPECT_GE(i.load(), 0);
        distinct.insert(i.load());
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kTasks));
    for (int k = 0; k < kTasks; ++k)
        semGive(release);
    for (TASK_ID tid : tids)
        EXPECT_EQ(vxsimTaskWait(tid, kWaitMs), 0);
    EXPECT_EQ(executorInterruptEntries(), before);
    semDelete(go);
    semDelete(registered);
    semDelete(release);
}

}  // namespace
