// The signal one task sends another: it reaches that task's thread only.
#include "posixLib.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "semLib.h"
#include "vxsim.h"

namespace {

// The handler runs in the signalled task's thread while the test thread polls, so both values are
// atomic.
std::atomic<TASK_ID> handledIn{0};
std::atomic<int> handledCount{0};

void onUsr1(int)
{
    // The id is stored before the count goes up, so a test that has seen the count leave 0 reads
    // the id belonging to that signal.
    handledIn.store(taskIdSelf());
    handledCount.fetch_add(1);
}

// Every waiter blocks here until the test gives. Each test creates its own semaphore before
// spawning, because the waiters read this global.
SEM_ID release;
std::atomic<int> started{0};

void waiter(_Vx_usr_arg_t, _Vx_usr_arg_t)
{
    started.fetch_add(1);
    semTake(release, WAIT_FOREVER);
}

TEST(TaskSignal, ReachesOnlyTheNamedTaskAndRefusesWhatItCannotSend)
{
    release = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    TASK_ID a = taskSpawn("tSigA", 100, 0, 8000, waiter);
    TASK_ID b = taskSpawn("tSigB", 100, 0, 8000, waiter);
    ASSERT_NE(a, ERROR);
    ASSERT_NE(b, ERROR);
    // Waits until both tasks have entered their function, with a bound of 20000 yields so that a
    // task that never starts cannot hang the test.
    for (int k = 0; k < 20000 && started.load() < 2; ++k) taskDelay(0);

    // No handler: the signal would end the process, so the task is left alone.
    EXPECT_EQ(vx_kill(b, VX_SIGUSR1), 0);

    struct sigaction sa {}, old {};
    sa.sa_handler = onUsr1;
    // The previous action is kept in old and put back at the end, so that later tests in the
    // process do not inherit this handler.
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, &old);
    ASSERT_EQ(vx_kill(b, VX_SIGUSR1), 0);
    for (int k = 0; k < 20000 && handledCount.load() == 0; ++k) taskDelay(0);
    EXPECT_EQ(handledCount.load(), 1);
    EXPECT_EQ(handledIn.load(), b) << "the handler runs in the named task's thread";

    struct Case {
        TASK_ID tid;
        int signo;
        // The first two cases name a live task with a signal number that is refused, the third a
        // usable signal with an id no task has. That separates EINVAL from ESRCH.
        int error;
    } cases[] = {{b, 31, EINVAL}, {b, 0, EINVAL}, {0x7ffffff5, VX_SIGUSR1, ESRCH}};
    for (const Case& c : cases) {
        // Cleared for each case; otherwise the EINVAL of the first case would satisfy the check of
        // the second.
        errno = 0;
        EXPECT_EQ(vx_kill(c.tid, c.signo), -1) << c.signo;
        EXPECT_EQ(errno, c.error) << c.signo;
    }
    // Still 1 from the single accepted signal: none of the refused calls ran the handler.
    EXPECT_EQ(handledCount.load(), 1);

    // One give for each of the two waiters, since a give lets one task through.
    semGive(release);
    semGive(release);
    EXPECT_EQ(vxsimTaskWait(a, 10000), 0);
    EXPECT_EQ(vxsimTaskWait(b, 10000), 0);
    errno = 0;
    EXPECT_EQ(vx_kill(a, VX_SIGUSR1), -1) << "an ended task is gone";
    EXPECT_EQ(errno, ESRCH);
    sigaction(SIGUSR1, &old, nullptr);
}

// A task signalled the moment it is spawned: its thread may not have started yet,
// and the handler still runs as that task.
TEST(TaskSignal, ATaskSignalledAsItIsSpawnedHandlesItAsItself)
{
    // A counting semaphore keeps a give that arrives before the task has reached its semTake,
    // which can happen here because nothing waits for the task to get that far.
    release = semCCreate(SEM_Q_FIFO, 0);
    struct sigaction sa {}, old {};
    sa.sa_handler = onUsr1;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, &old);
    constexpr int kTasks = 100;
    for (int k = 0; k < kTasks; ++k) {
        // Reset before the spawn, while no task of this round exists that could be handling a
        // signal.
        handledCount.store(0);
        handledIn.store(0);
        TASK_ID t = taskSpawn("tSigNew", 100, 0, 8000, waiter);
        ASSERT_NE(t, ERROR);
        ASSERT_EQ(vx_kill(t, VX_SIGUSR1), 0);
        // At most 10000 sleeps of 1 ms, so a lost signal shows as a failed count after some ten
        // seconds.
        for (int n = 0; n < 10000 && handledCount.load() == 0; ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(handledCount.load(), 1) << k;
        EXPECT_EQ(handledIn.load(), t) << "task " << k;
        semGive(release);
        // The task has to end before the next round, so that two rounds never share the semaphore
        // or the counters.
        EXPECT_EQ(vxsimTaskWait(t, 10000), 0);
    }
    sigaction(SIGUSR1, &old, nullptr);
    semDelete(release);
}

}  // namespace
