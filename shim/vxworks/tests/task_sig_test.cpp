// The task signal's routine leaving with a jump, as an executor's interruption does:
// never inside a kernel call or a held section, and a kernel wait ends for it only
// when the task breaks its waits, without a waiter left in the object.
#include "taskSigLib.h"

#include <gtest/gtest.h>

#include <setjmp.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "logLib.h"
#include "memPartLib.h"
#include "msgQLib.h"
#include "posixLib.h"
#include "semLib.h"
#include "tickLib.h"
#include "vxsim.h"

namespace {

// The one task the routine jumps in; other tasks' signals are strays.
struct Jumper {
    std::atomic<TASK_ID> task{0};
    sigjmp_buf context;
    std::atomic<bool> armed{false};
    std::atomic<int> jumps{0};
    std::atomic<int> strays{0};
    volatile sig_atomic_t inHeld = 0;
    std::atomic<int> heldViolations{0};
};
Jumper* jumper;
MSG_Q_ID probe;   // the routine's own kernel call

void routine(int)
{
    if (vx_sigtaskself() != jumper->task.load() || !jumper->armed.load()) {
        jumper->strays.fetch_add(1);
        return;
    }
    if (jumper->inHeld)
        jumper->heldViolations.fetch_add(1);
    // Would never return if the kernel lock were still this task's; the loop's next
    // logMsg shows the same of the log's (the routine runs in a signal handler, where
    // it allocates nothing).
    msgQNumMsgs(probe);
    jumper->armed.store(false);
    siglongjmp(jumper->context, 1);
}

_Vx_usr_arg_t runBody(_Vx_usr_arg_t fn, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                      _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    (*reinterpret_cast<std::function<void()>*>(fn))();
    return 0;
}

TASK_ID spawn(std::function<void()>* body)
{
    return taskSpawn("tJumper", 100, 0, 64 * 1024, reinterpret_cast<TASK_ENTRY>(&runBody),
                     reinterpret_cast<_Vx_usr_arg_t>(body));
}

bool eventually(const std::function<bool()>& cond, int ms = 20000)
{
    for (int k = 0; k < ms; ++k) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
}

struct TaskSigFixture : ::testing::Test {
    void SetUp() override
    {
        jumper = new Jumper();
        probe = msgQCreate(4, 4, MSG_Q_FIFO);
        vx_signal(VX_SIGUSR1, routine);
    }
    void TearDown() override
    {
        vx_signal(VX_SIGUSR1, nullptr);
        msgQDelete(probe);
        delete jumper;
    }
};

// A task that spends its time in kernel calls, the log and a held section is
// interrupted again and again; every jump lands outside them, so no lock is left
// taken and the allocation and release in the held section always pair up.
TEST_F(TaskSigFixture, RepeatedInterruptionsLandOnlyOutsideKernelCallsAndHeldSections)
{
    FILE* sink = std::fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    vxsimLogSetStream(sink);
    static char pool[64 * 1024];
    PART_ID part = memPartCreate(pool, sizeof pool);
    MSG_Q_ID q = msgQCreate(10, 4, MSG_Q_FIFO);
    std::atomic<bool> stop{false};
    std::function<void()> body = [&] {
        jumper->task.store(taskIdSelf());
        sigsetjmp(jumper->context, 1);
        jumper->jumps.fetch_add(1);
        jumper->armed.store(true);
        char word[4] = {};
        while (!stop.load()) {
            msgQSend(q, word, sizeof word, NO_WAIT, MSG_PRI_NORMAL);
            msgQReceive(q, word, sizeof word, NO_WAIT);
            logMsg("loop\n");
            VxSigHold hold;
            jumper->inHeld = 1;
            memPartFree(part, static_cast<char*>(memPartAlloc(part, 128)));
            jumper->inHeld = 0;
        }
    };
    const TASK_ID tid = spawn(&body);
    ASSERT_NE(tid, ERROR);
    constexpr int kInterruptions = 300;
    for (int k = 1; k <= kInterruptions; ++k) {
        ASSERT_TRUE(eventually([&] { return jumper->armed.load() && jumper->jumps.load() == k; })) << k;
        ASSERT_EQ(vx_kill(tid, VX_SIGUSR1), 0);
        ASSERT_TRUE(eventually([&] { return jumper->jumps.load() == k + 1; })) << "interruption " << k;
    }
    stop.store(true);
    EXPECT_EQ(vxsimTaskWait(tid, 20000), 0);
    EXPECT_EQ(jumper->heldViolations.load(), 0);
    EXPECT_EQ(jumper->strays.load(), 0);
    MEM_PART_STATS stats{};
    ASSERT_EQ(memPartInfoGet(part, &stats), OK);
    EXPECT_EQ(stats.numBlocksAlloc, 0u) << "no allocation abandoned";
    msgQDelete(q);
    vxsimLogFlush();
    vxsimLogSetStream(stdout);
    std::fclose(sink);
}

// Once a test has taken the clock over, every reading of it takes the clock's own
// lock, outside the kernel lock. A jump must never land while a task holds it: the
// task itself and every later reader would wait for it for ever.
TEST_F(TaskSigFixture, InterruptionsNeverLeaveTheTestClockLocked)
{
    vxsimClockAdvance(0);   // taken over, standing where it was
    std::atomic<bool> stop{false};
    std::function<void()> body = [&] {
        jumper->task.store(taskIdSelf());
        sigsetjmp(jumper->context, 1);
        jumper->jumps.fetch_add(1);
        jumper->armed.store(true);
        while (!stop.load())
            tickGet();
    };
    const TASK_ID tid = spawn(&body);
    ASSERT_NE(tid, ERROR);
    constexpr int kInterruptions = 300;
    for (int k = 1; k <= kInterruptions; ++k) {
        ASSERT_TRUE(eventually([&] { return jumper->armed.load() && jumper->jumps.load() == k; })) << k;
        ASSERT_EQ(vx_kill(tid, VX_SIGUSR1), 0);
        ASSERT_TRUE(eventually([&] { return jumper->jumps.load() == k + 1; })) << "interruption " << k;
    }
    // Read on a thread of its own, so that a clock left locked fails the test and
    // does not hang it.
    auto read = std::make_shared<std::atomic<bool>>(false);
    std::thread([read] {
        tickGet();
        read->store(true);
    }).detach();
    ASSERT_TRUE(eventually([&] { return read->load(); }, 5000)) << "the clock was left locked";
    stop.store(true);
    EXPECT_EQ(vxsimTaskWait(tid, 20000), 0);
    EXPECT_EQ(jumper->strays.load(), 0);
}

// Each kernel wait of a task that breaks its waits ends for the signal; the object
// keeps no waiter of the abandoned wait, so what it hands out next reaches the
// next taker.
TEST_F(TaskSigFixture, EveryKernelWaitEndsForTheSignalAndLeavesNoWaiterBehind)
{
    MSG_Q_ID q = msgQCreate(1, 4, MSG_Q_FIFO);
    SEM_ID sem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    struct Case {
        const char* name;
        std::function<void()> wait;
        std::function<void()> checkNoWaiter;
    } cases[] = {
        {"msgQReceive",
         [&] {
             char w[4];
             msgQReceive(q, w, sizeof w, WAIT_FOREVER);
         },
         [&] {
             char w[4] = {7};
             ASSERT_EQ(msgQSend(q, w, sizeof w, NO_WAIT, MSG_PRI_NORMAL), OK);
             EXPECT_EQ(msgQReceive(q, w, sizeof w, NO_WAIT), 4) << "the message stayed in the queue";
         }},
        {"semTake", [&] { semTake(sem, WAIT_FOREVER); },
         [&] {
             ASSERT_EQ(semGive(sem), OK);
             EXPECT_EQ(semTake(sem, NO_WAIT), OK) << "the give stayed with the semaphore";
         }},
        {"msgQSend to a full queue",
         [&] {
             char w[4] = {};
             msgQSend(q, w, sizeof w, WAIT_FOREVER, MSG_PRI_NORMAL);
         },
         [&] {
             char w[4];
             EXPECT_EQ(msgQReceive(q, w, sizeof w, NO_WAIT), 4);
             EXPECT_EQ(msgQNumMsgs(q), 0) << "the abandoned send put nothing in";
         }},
        {"taskDelay", [&] { taskDelay(1000000); }, [] {}},
    };
    for (Case& c : cases) {
        jumper->jumps.store(0);
        if (std::string(c.name) == "msgQSend to a full queue") {
            char w[4] = {};
            ASSERT_EQ(msgQSend(q, w, sizeof w, NO_WAIT, MSG_PRI_NORMAL), OK);
        }
        std::atomic<bool> returned{false};
        std::function<void()> body = [&] {
            jumper->task.store(taskIdSelf());
            if (sigsetjmp(jumper->context, 1) != 0) {
                jumper->jumps.fetch_add(1);
                return;
            }
            vx_sigwaitbreak(1);
            jumper->armed.store(true);
            c.wait();
            returned.store(true);
        };
        const TASK_ID tid = spawn(&body);
        ASSERT_TRUE(eventually([&] { return jumper->armed.load(); })) << c.name;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));   // usually waiting by now
        ASSERT_EQ(vx_kill(tid, VX_SIGUSR1), 0);
        EXPECT_EQ(vxsimTaskWait(tid, 20000), 0) << c.name;
        EXPECT_EQ(jumper->jumps.load(), 1) << c.name;
        EXPECT_FALSE(returned.load()) << c.name;
        c.checkNoWaiter();
    }
    msgQDelete(q);
    semDelete(sem);
}

// A wait goes on when the task does not break its waits, masks the signal, or waits
// (for a lock) inside a held section; the routine runs once the wait is over and
// the task is out of the call, section or mask.
TEST_F(TaskSigFixture, AWaitTheSignalMayNotEndGoesOnAndTheRoutineRunsAfterIt)
{
    SEM_ID sem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    enum Mode { NotBreaking, Masked, Held };
    for (Mode mode : {NotBreaking, Masked, Held}) {
        jumper->jumps.store(0);
        std::atomic<int> afterWait{0};
        std::function<void()> body = [&] {
            jumper->task.store(taskIdSelf());
            if (sigsetjmp(jumper->context, 1) != 0) {
                jumper->jumps.fetch_add(1);
                return;
            }
            vx_sigwaitbreak(mode == NotBreaking ? 0 : 1);
            vx_sigset_t set;
            vx_sigemptyset(&set);
            vx_sigaddset(&set, VX_SIGUSR1);
            if (mode == Masked)
                vx_sigprocmask(VX_SIG_BLOCK, &set, nullptr);
            jumper->armed.store(true);
            if (mode == Held) {
                VxSigHold hold;
                semTake(sem, WAIT_FOREVER);
                afterWait.store(1);
            } else {
                semTake(sem, WAIT_FOREVER);
                afterWait.store(1);
            }
            if (mode == Masked)
                vx_sigprocmask(VX_SIG_UNBLOCK, &set, nullptr);
            afterWait.store(2);   // only without a jump
        };
        const TASK_ID tid = spawn(&body);
        ASSERT_TRUE(eventually([&] { return jumper->armed.load(); })) << mode;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(vx_kill(tid, VX_SIGUSR1), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(afterWait.load(), 0) << mode << ": still waiting";
        EXPECT_EQ(jumper->jumps.load(), 0) << mode;
        ASSERT_EQ(semGive(sem), OK);
        EXPECT_EQ(vxsimTaskWait(tid, 20000), 0) << mode;
        EXPECT_EQ(jumper->jumps.load(), 1) << mode;
        EXPECT_EQ(afterWait.load(), mode == NotBreaking ? 0 : 1) << mode;
    }
    semDelete(sem);
}

}  // namespace
