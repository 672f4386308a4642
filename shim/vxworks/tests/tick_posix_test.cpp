// Clock ticks and the time base, the POSIX semaphores and scheduling calls, and
// errno per task and the texts of error numbers.
#include "posixLib.h"
#include "tickLib.h"
#include "semLib.h"
#include "msgQLib.h"
#include "vmLib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <chrono>
#include <thread>

#include "vxsim.h"

namespace {

using namespace std::chrono_literals;

TEST(Tick, TicksAndTimeBaseFollowTheMonotonicClock)
{
    ULONG t0 = tickGet();
    UINT64 b0 = vxTimeBase64();
    auto c0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(250ms);
    ULONG t1 = tickGet();
    UINT64 b1 = vxTimeBase64();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();

    // A sleep of 250 ms is about 15 ticks at 60 a second. The real elapsed time is used, as the
    // sleep may last longer, and 2 ticks of slack cover the rounding at both ends.
    EXPECT_NEAR(static_cast<double>(t1 - t0), secs * 60, 2.0);
    // The time base runs at 16.5 million counts a second, so 250 ms are about 4125000 counts; the
    // measured rate may be off by 2 percent.
    EXPECT_NEAR(static_cast<double>(b1 - b0) / secs, 16.5e6, 16.5e6 * 0.02);

    UINT32 upper = 0, lower = 0;
    vxTimeBaseGet(&upper, &lower);
    UINT64 b2 = vxTimeBase64();
    // The two halves are joined and must lie between a reading taken before and one taken after,
    // which would catch swapped halves or a different time base.
    UINT64 joined = (static_cast<UINT64>(upper) << 32) | lower;
    EXPECT_GE(joined, b1);
    EXPECT_LE(joined, b2);
}

// Processor time used by the calling thread alone. It hardly grows while the thread sleeps but
// keeps pace with the clock while it spins.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// The board's settling delays: over at their time-base target, long ones without a
// host processor spinning through them (a spin would cost about the whole 300 ms).
TEST(Tick, TimeBaseWaitEndsAtItsTargetWithoutSpinningThroughLongWaits)
{
    for (UINT64 ticks : {UINT64{165}, UINT64{16500}, UINT64{16500000 * 3 / 10}}) {   // 10 us, 1 ms, 300 ms
        const double cpu0 = threadCpuSeconds();
        // The target is an absolute count, so time spent before the wait begins is not added to
        // it.
        const UINT64 target = vxTimeBase64() + ticks;
        vxTimeBaseWaitUntil(target);
        EXPECT_GE(vxTimeBase64(), target) << ticks;
        // Of the three waits only the last, 4950000 counts, is checked for spinning. It may use 50
        // ms of processor time out of its 300 ms.
        if (ticks > 1000000) {
            EXPECT_LT(threadCpuSeconds() - cpu0, 0.05) << "a wait of " << ticks << " time-base ticks spun";
        }
    }
}

// A task in a long wait still stops at a suspension and ends at a deletion, as one
// spinning on the time base would.
TEST(Tick, ATaskInALongTimeBaseWaitIsSuspendedAndDeletedWithinIt)
{
    // Static because the task's function is a lambda without captures, turned into a plain
    // function pointer by the +; it can reach a static but not an ordinary local.
    static std::atomic<int> finished{0};
    finished = 0;
    TASK_ID tid = taskSpawn("tTbWait", 100, 0, 0, +[] {
        vxTimeBaseWaitUntil(vxTimeBase64() + UINT64{16500000} * 30);
        finished = 1;
    });
    ASSERT_NE(tid, static_cast<TASK_ID>(ERROR));
    // Gives the task time to get into its wait before it is suspended.
    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(taskSuspend(tid), OK);
    // The limit of 5 s is far below the 30 s of the wait, so the result cannot come from the wait
    // running out.
    EXPECT_EQ(vxsimTaskWait(tid, 5000), 1) << "not suspended within its 30 s wait";
    ASSERT_EQ(taskDelete(tid), OK);
    EXPECT_EQ(vxsimTaskWait(tid, 5000), 0) << "not ended within its 30 s wait";
    // The store after the wait was never reached, so the deletion ended the task inside it.
    EXPECT_EQ(finished.load(), 0);
}

TEST(Posix, SemaphoresCountAndTrywaitFailsWithEagain)
{
    vx_sem_t s = vx_sem_open(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(vx_sem_trywait(s), 0);
    // The initial count of 1 was used up by the first call, so this one must fail at once instead
    // of blocking.
    EXPECT_EQ(vx_sem_trywait(s), -1);
    EXPECT_EQ(errno, EAGAIN);
    // Two posts allow two waits, which shows that the semaphore counts and does not stop at 1; the
    // trywait after them finds it empty again.
    EXPECT_EQ(vx_sem_post(s), 0);
    EXPECT_EQ(vx_sem_post(s), 0);
    EXPECT_EQ(vx_sem_wait(s), 0);
    EXPECT_EQ(vx_sem_wait(s), 0);
    EXPECT_EQ(vx_sem_trywait(s), -1);

    std::atomic<int> woke{0};
    TASK_ID tid = taskSpawn("tPosixWait", 100, 0, 0,
                            +[](vx_sem_t sem, std::atomic<int>* flag) {
                                if (vx_sem_wait(sem) == 0) *flag = 1;
                            },
                            reinterpret_cast<intptr_t>(s), reinterpret_cast<intptr_t>(&woke));
    // Time for the task to start and block; the count is 0, so it must not have passed the wait.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(woke, 0);
    vx_sem_post(s);
    EXPECT_EQ(vxsimTaskWait(tid, 2000), 0);
    EXPECT_EQ(woke, 1);
    // Closed only after the waiting task has ended, so nobody is using the semaphore any more.
    EXPECT_EQ(vx_sem_close(s), 0);
}

TEST(Posix, SchedParamUsesTheReversedNumbering)
{
    struct Case {
        int posix;
        int kernel;
    };
    // The two scales run in opposite directions and add up to 255: POSIX 155 is kernel priority
    // 255 - 155 = 100, and the ends 0 and 255 change places.
    for (Case c : {Case{0, 255}, Case{127, 128}, Case{155, 100}, Case{255, 0}}) {
        vx_sched_param p{c.posix};
        ASSERT_EQ(vx_sched_setparam(0, &p), 0) << c.posix;
        int kernelPriority = -1;
        // Read through the kernel call, because a conversion missing in both the POSIX set and get
        // would cancel out and go unnoticed.
        taskPriorityGet(0, &kernelPriority);
        EXPECT_EQ(kernelPriority, c.kernel) << c.posix;
        vx_sched_param back{-1};
        EXPECT_EQ(vx_sched_getparam(taskIdSelf(), &back), 0);
        EXPECT_EQ(back.sched_priority, c.posix);
    }
    // One above the highest priority, for the calling task, so the priority is the only thing to
    // refuse.
    vx_sched_param bad{256};
    EXPECT_EQ(vx_sched_setparam(0, &bad), -1);
    EXPECT_EQ(errno, EINVAL);
    vx_sched_param ok{10};
    // Here the priority is valid and the id unknown, which gives ESRCH instead.
    EXPECT_EQ(vx_sched_setparam(0x7ffffff5, &ok), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(vx_sched_yield(), 0);
}

TEST(Errno, EachTaskHasItsOwn)
{
    errnoSet(1234);
    std::atomic<int> inTask{-1};
    TASK_ID tid = taskSpawn("tErrno", 100, 0, 0,
                            +[](std::atomic<int>* seen) {
                                errnoSet(77);
                                // Puts a kernel call and a pause between the set and the get, in
                                // which the other thread's 1234 must not show through.
                                taskDelay(1);
                                *seen = errnoGet();
                            },
                            reinterpret_cast<intptr_t>(&inTask));
    EXPECT_EQ(vxsimTaskWait(tid, 2000), 0);
    EXPECT_EQ(inTask, 77);
    EXPECT_EQ(errnoGet(), 1234);
}

TEST(Errno, TextsNameKernelNumbersHostNumbersAndAnyOther)
{
    struct Case {
        int number;
        const char* text;
    };
    // Kernel numbers give their own symbol as text, host errno values the host's wording, and
    // everything else, negative numbers included, one common text.
    const Case cases[] = {
        {S_objLib_OBJ_ID_ERROR, "S_objLib_OBJ_ID_ERROR"},
        {S_objLib_OBJ_UNAVAILABLE, "S_objLib_OBJ_UNAVAILABLE"},
        {S_objLib_OBJ_DELETED, "S_objLib_OBJ_DELETED"},
        {S_objLib_OBJ_TIMEOUT, "S_objLib_OBJ_TIMEOUT"},
        {S_semLib_NOT_ISR_CALLABLE, "S_semLib_NOT_ISR_CALLABLE"},
        {S_semLib_INVALID_OPERATION, "S_semLib_INVALID_OPERATION"},
        {S_msgQLib_INVALID_MSG_LENGTH, "S_msgQLib_INVALID_MSG_LENGTH"},
        {S_msgQLib_NON_ZERO_TIMEOUT_AT_INT_LEVEL, "S_msgQLib_NON_ZERO_TIMEOUT_AT_INT_LEVEL"},
        {S_taskLib_NAME_NOT_FOUND, "S_taskLib_NAME_NOT_FOUND"},
        {S_taskLib_ILLEGAL_PRIORITY, "S_taskLib_ILLEGAL_PRIORITY"},
        {S_intLib_NOT_ISR_CALLABLE, "S_intLib_NOT_ISR_CALLABLE"},
        {S_memLib_NOT_ENOUGH_MEMORY, "S_memLib_NOT_ENOUGH_MEMORY"},
        {S_dosFsLib_DISK_FULL, "S_dosFsLib_DISK_FULL"},
        {S_ioLib_DEVICE_ERROR, "S_ioLib_DEVICE_ERROR"},
        {S_iosLib_DEVICE_NOT_FOUND, "S_iosLib_DEVICE_NOT_FOUND"},
        {S_vmLib_NOT_PAGE_ALIGNED, "S_vmLib_NOT_PAGE_ALIGNED"},
        {S_vmLib_BAD_STATE_PARAM, "S_vmLib_BAD_STATE_PARAM"},
        {S_vmLib_ADDR_NOT_MAPPED, "S_vmLib_ADDR_NOT_MAPPED"},
        {EINVAL, "Invalid argument"},   // the POSIX calls' numbers
        {ESRCH, "No such process"},
        {0x7ffe0001, "unknown error"},
        {-5, "unknown error"},
    };
    for (const Case& c : cases) EXPECT_STREQ(errnoText(c.number), c.text) << std::hex << c.number;

    // What a failing call leaves, named as it happens.
    MSG_Q_ID q = msgQCreate(1, 4, MSG_Q_FIFO);
    // The queue holds a single message, so this one fills it and the next, sent with NO_WAIT,
    // fails at once.
    ASSERT_EQ(msgQSend(q, "a", 1, NO_WAIT, MSG_PRI_NORMAL), OK);
    ASSERT_EQ(msgQSend(q, "b", 1, NO_WAIT, MSG_PRI_NORMAL), ERROR);
    EXPECT_STREQ(errnoText(errnoGet()), "S_objLib_OBJ_UNAVAILABLE");
    msgQDelete(q);
    // A null semaphore is reported as a bad id through the same errno.
    ASSERT_EQ(semGive(nullptr), ERROR);
    EXPECT_STREQ(errnoText(errnoGet()), "S_objLib_OBJ_ID_ERROR");

    // Static storage: another thread, later, gets the very same texts, so a report
    // that keeps only the pointer still reads them.
    const char* kernelText = errnoText(S_objLib_OBJ_TIMEOUT);
    const char* hostText = errnoText(EINVAL);
    const char* otherText = errnoText(0x7ffe0001);
    std::thread([&] {
        // Both sides are char pointers, so this compares addresses and not contents: equal wording
        // in a buffer per thread would fail.
        EXPECT_EQ(errnoText(S_objLib_OBJ_TIMEOUT), kernelText);
        EXPECT_EQ(errnoText(EINVAL), hostText);
        EXPECT_EQ(errnoText(0x7ffe0001), otherText);
    }).join();
}

}  // namespace
