// Signal masks of tasks: a task that blocks SIGUSR1 holds it back for itself only.
#include "posixLib.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>

#include "vxsim.h"

namespace {

// Id of the task whose thread last ran the handler. It is atomic because the handler writes it
// while other threads may read it.
std::atomic<TASK_ID> handledIn{0};
std::atomic<int> handledCount{0};

// The handler runs on the thread that takes the signal, so taskIdSelf() names the receiving task.
void onUsr1(int)
{
    handledIn.store(taskIdSelf());
    handledCount.fetch_add(1);
}

// The signal action belongs to the whole process. Without a handler SIGUSR1 would end the process,
// and the destructor puts back the action that was there before.
struct HandlerScope {
    struct sigaction old {};
    HandlerScope()
    {
        struct sigaction sa {};
        sa.sa_handler = onUsr1;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGUSR1, &sa, &old);
    }
    ~HandlerScope() { sigaction(SIGUSR1, &old, nullptr); }
};

// With a null set pthread_sigmask changes nothing and only reports the calling thread's mask.
bool hostBlocksUsr1()
{
    sigset_t current;
    pthread_sigmask(SIG_BLOCK, nullptr, &current);
    return sigismember(&current, SIGUSR1) == 1;
}

// Filled in by the holder and its child, and checked by the test once the holder has ended. A -1
// left in a field means that step was not reached.
struct Seen {
    int blockedMember = -1;       // old mask read back after blocking
    int childMember = -1;         // in a task the holder spawned
    int handledWhileBlocked = -1;
    int handledAfterUnblock = -1;
    bool hostMaskBlocked = false;
};

TEST(SignalMask, Usr1BlockedByOneTaskStaysDeliverableToTheOthers)
{
    HandlerScope handler;
    // Threads inherit their creator's mask, so the test has to start with SIGUSR1 open for the
    // later checks to mean anything.
    ASSERT_FALSE(hostBlocksUsr1());
    Seen seen;
    // Both start at 0, so each wait blocks until the other side posts.
    vx_sem_t blocked = vx_sem_open(0), othersDone = vx_sem_open(0);

    TASK_ID holder = taskSpawn(
        "tSigHold", 100, 0, 0,
        +[](Seen* s, vx_sem_t blockedSem, vx_sem_t doneSem) {
            vx_sigset_t set, old;
            vx_sigemptyset(&set);
            vx_sigaddset(&set, VX_SIGUSR1);
            vx_sigprocmask(VX_SIG_BLOCK, &set, nullptr);
            vx_sigprocmask(VX_SIG_BLOCK, nullptr, &old);
            s->blockedMember = vx_sigismember(&old, VX_SIGUSR1);
            s->hostMaskBlocked = hostBlocksUsr1();
            // Spawned while the holder blocks SIGUSR1. A plain host thread would inherit that
            // block, so reading 0 in the child shows that it was not passed on.
            TASK_ID child = taskSpawn(
                "tSigChild", 100, 0, 0,
                +[](Seen* seen) {
                    vx_sigset_t mine;
                    vx_sigprocmask(VX_SIG_BLOCK, nullptr, &mine);
                    seen->childMember = vx_sigismember(&mine, VX_SIGUSR1);
                },
                reinterpret_cast<intptr_t>(s));
            vxsimTaskWait(child, 10000);
            // Only the difference counts, so earlier deliveries do not matter.
            const int before = handledCount.load();
            raise(SIGUSR1);   // pending for this task only
            s->handledWhileBlocked = handledCount.load() - before;
            // Posted after the raise, so the other task runs while a SIGUSR1 is still pending
            // here.
            vx_sem_post(blockedSem);
            vx_sem_wait(doneSem);
            // tSigOther was the last to set handledIn, so finding the holder's own id there proves
            // that the pending signal was delivered to the holder.
            vx_sigprocmask(VX_SIG_UNBLOCK, &set, nullptr);   // the pending one arrives now
            s->handledAfterUnblock = handledIn.load() == taskIdSelf() ? 1 : 0;
        },
        reinterpret_cast<intptr_t>(&seen), reinterpret_cast<intptr_t>(blocked),
        reinterpret_cast<intptr_t>(othersDone));
    ASSERT_EQ(vx_sem_wait(blocked), 0);

    // Meanwhile the other tasks and the test's own thread keep SIGUSR1 open.
    EXPECT_FALSE(hostBlocksUsr1());
    std::atomic<int> otherHandled{0};
    TASK_ID other = taskSpawn(
        "tSigOther", 100, 0, 0,
        +[](std::atomic<int>* handled) {
            // An open signal raised on the calling thread is handled before raise() returns, so
            // the next line can read handledIn without waiting.
            raise(SIGUSR1);
            *handled = handledIn.load() == taskIdSelf() ? 1 : 0;
        },
        reinterpret_cast<intptr_t>(&otherHandled));
    // This task must end before the holder is released, or the holder's delivery could overwrite
    // handledIn between the raise and the check.
    ASSERT_EQ(vxsimTaskWait(other, 10000), 0);
    EXPECT_EQ(otherHandled.load(), 1);

    vx_sem_post(othersDone);
    // The holder uses seen and both semaphores until it ends, so the checks and the closing come
    // after this wait.
    ASSERT_EQ(vxsimTaskWait(holder, 10000), 0);
    EXPECT_EQ(seen.blockedMember, 1);
    EXPECT_EQ(seen.childMember, 0);   // a new task starts open
    EXPECT_TRUE(seen.hostMaskBlocked);
    EXPECT_EQ(seen.handledWhileBlocked, 0);
    EXPECT_EQ(seen.handledAfterUnblock, 1);
    vx_sem_close(blocked);
    vx_sem_close(othersDone);
}

TEST(SignalMask, SetsRefuseWhatTasksAreNeverSentAndSetmaskReplacesOnlyTaskSignals)
{
    vx_sigset_t set;
    ASSERT_EQ(vx_sigemptyset(&set), 0);
    EXPECT_EQ(vx_sigismember(&set, VX_SIGUSR1), 0);
    for (int signo : {0, 11, 64}) {
        SCOPED_TRACE(signo);
        // Cleared on each pass, so an EINVAL from the previous signal number cannot satisfy the
        // check.
        errno = 0;
        EXPECT_EQ(vx_sigaddset(&set, signo), -1);
        EXPECT_EQ(errno, EINVAL);
    }
    // The refused additions must leave the set empty.
    EXPECT_EQ(set, 0u);
    errno = 0;
    EXPECT_EQ(vx_sigprocmask(0, &set, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);

    // In a task of its own, so the test thread's mask is never touched.
    struct Result {
        bool usr1Blocked = false, usr2Kept = false, usr1Cleared = false, usr2StillKept = false;
    } r;
    TASK_ID t = taskSpawn(
        "tSigSet", 100, 0, 0,
        +[](Result* out) {
            sigset_t host;
            sigemptyset(&host);
            sigaddset(&host, SIGUSR2);
            // SIGUSR2 is blocked through the host call, outside the vx mask, to see whether
            // VX_SIG_SETMASK leaves it alone.
            pthread_sigmask(SIG_BLOCK, &host, nullptr);
            vx_sigset_t s;
            vx_sigemptyset(&s);
            vx_sigaddset(&s, VX_SIGUSR1);
            // The set names only SIGUSR1, so a full replacement of the host mask would open
            // SIGUSR2.
            vx_sigprocmask(VX_SIG_SETMASK, &s, nullptr);
            sigset_t now;
            pthread_sigmask(SIG_BLOCK, nullptr, &now);
            out->usr1Blocked = sigismember(&now, SIGUSR1) == 1;
            out->usr2Kept = sigismember(&now, SIGUSR2) == 1;
            vx_sigemptyset(&s);
            // An empty set must open SIGUSR1 again and still keep SIGUSR2 blocked.
            vx_sigprocmask(VX_SIG_SETMASK, &s, nullptr);
            pthread_sigmask(SIG_BLOCK, nullptr, &now);
            out->usr1Cleared = sigismember(&now, SIGUSR1) == 0;
            out->usr2StillKept = sigismember(&now, SIGUSR2) == 1;
        },
        reinterpret_cast<intptr_t>(&r));
    ASSERT_EQ(vxsimTaskWait(t, 10000), 0);
    EXPECT_TRUE(r.usr1Blocked);
    EXPECT_TRUE(r.usr2Kept);
    EXPECT_TRUE(r.usr1Cleared);
    EXPECT_TRUE(r.usr2StillKept);
}

}  // namespace
