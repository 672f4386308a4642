// Interrupt level: watchdogs, connected interrupt routines, intLock, level masking and
// the kernel calls that may not block there.
#include "intLib.h"
#include "wdLib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "msgQLib.h"
#include "semLib.h"
#include "taskLib.h"
#include "tickLib.h"
#include "vxsim.h"

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 2000ms)
{
    auto end = SteadyClock::now() + limit;
    while (!pred()) {
        if (SteadyClock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

struct WdRecord {
    std::atomic<int> runs{0};
    std::atomic<int> atInterruptLevel{-1};
    std::atomic<ULONG> tick{0};
};

void wdRoutine(WdRecord* r)
{
    r->atInterruptLevel = intContext();
    r->tick = tickGet();
    ++r->runs;
}

// Watchdogs on the test clock, one tick at a time. A probe watchdog started after the
// one under test and due at the tick just reached shows that the interrupt level has
// served that tick: routines run by deadline, earlier starts first among equal ones,
// so a watchdog due by then has run before the probe.
class WatchdogTicks : public ::testing::Test {
protected:
    void SetUp() override
    {
        vxsimClockManual(true);
        t0 = tickGet();
        probe = wdCreate();
        ASSERT_NE(probe, nullptr);
    }
    void TearDown() override
    {
        wdDelete(probe);
        vxsimClockManual(false);
    }
    // Moves the clock one tick on and returns once the interrupt level served it.
    void nextTick()
    {
        const int before = probed.runs;
        ASSERT_EQ(wdStart(probe, 1, wdRoutine, reinterpret_cast<intptr_t>(&probed)), OK);
        vxsimClockAdvance(1);
        ASSERT_TRUE(eventually([&] { return probed.runs == before + 1; }));
    }
    ULONG at() const { return tickGet() - t0; }

    ULONG t0 = 0;
    WDOG_ID probe = nullptr;
    WdRecord probed;
};

TEST_F(WatchdogTicks, RoutineRunsOnceAtInterruptLevelAtItsTick)
{
    EXPECT_FALSE(intContext());
    WdRecord rec;
    WDOG_ID wd = wdCreate();
    ASSERT_NE(wd, nullptr);
    ASSERT_EQ(wdStart(wd, 6, wdRoutine, reinterpret_cast<intptr_t>(&rec)), OK);
    for (ULONG tick = 1; tick <= 9; ++tick) {
        nextTick();
        ASSERT_EQ(at(), tick);
        EXPECT_EQ(rec.runs, tick < 6 ? 0 : 1) << "at tick " << tick;   // once per start
    }
    EXPECT_EQ(rec.tick - t0, 6u);
    EXPECT_EQ(rec.atInterruptLevel, TRUE);
    EXPECT_EQ(wdDelete(wd), OK);
    EXPECT_EQ(wdStart(wd, 1, wdRoutine, 0), ERROR);
}

TEST_F(WatchdogTicks, CancelAndRestart)
{
    WdRecord rec;
    WDOG_ID wd = wdCreate();
    ASSERT_EQ(wdStart(wd, 3, wdRoutine, reinterpret_cast<intptr_t>(&rec)), OK);
    ASSERT_EQ(wdCancel(wd), OK);
    for (int k = 0; k < 4; ++k) nextTick();
    EXPECT_EQ(rec.runs, 0) << "cancelled";

    // A restart replaces the pending delay.
    const ULONG restart = at();
    ASSERT_EQ(wdStart(wd, 30, wdRoutine, reinterpret_cast<intptr_t>(&rec)), OK);
    ASSERT_EQ(wdStart(wd, 2, wdRoutine, reinterpret_cast<intptr_t>(&rec)), OK);
    for (int k = 1; k <= 32; ++k) {
        nextTick();
        EXPECT_EQ(rec.runs, k < 2 ? 0 : 1) << k << " ticks after the restart";
    }
    EXPECT_EQ(rec.tick - t0, restart + 2);
    wdDelete(wd);
}

// On the host's clock a delay in ticks lasts that many ticks of it: 6 ticks are never
// less than 100 ms, and the routine reads the tick it fell due at, however late the
// host ran it.
TEST(Watchdog, DelayFollowsTheHostClockUnlessTheTestTakesItOver)
{
    WdRecord rec;
    WDOG_ID wd = wdCreate();
    const auto c0 = SteadyClock::now();
    const ULONG t0 = tickGet();
    ASSERT_EQ(wdStart(wd, 6, wdRoutine, reinterpret_cast<intptr_t>(&rec)), OK);
    ASSERT_TRUE(eventually([&] { return rec.runs > 0; }));
    EXPECT_GE(SteadyClock::now() - c0, 99ms);
    EXPECT_GE(rec.tick - t0, 6u);
    wdDelete(wd);
}

struct IsrRecord {
    std::atomic<int> runs{0};
    std::atomic<int> inContext{-1};
    std::atomic<STATUS> timedTake{0};
    std::atomic<int> timedTakeErrno{0};
    std::atomic<STATUS> timedSend{0};
    std::atomic<int> timedSendErrno{0};
    std::atomic<STATUS> noWaitSend{0};
    std::atomic<STATUS> delay{0};
    SEM_ID sem = nullptr;
    MSG_Q_ID q = nullptr;
};

void isr(IsrRecord* r)
{
    r->inContext = intContext();
    r->timedTake = semTake(r->sem, 5);
    r->timedTakeErrno = errnoGet();
    r->timedSend = msgQSend(r->q, "x", 1, 5, MSG_PRI_NORMAL);
    r->timedSendErrno = errnoGet();
    r->noWaitSend = msgQSend(r->q, "y", 1, NO_WAIT, MSG_PRI_NORMAL);
    r->delay = taskDelay(1);
    semGive(r->sem);
    ++r->runs;
}

constexpr int kVector = 40;

TEST(Interrupt, RoutineRunsAtInterruptLevelWhereBlockingCallsFail)
{
    IsrRecord rec;
    rec.sem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    rec.q = msgQCreate(4, 4, MSG_Q_FIFO);
    ASSERT_EQ(intConnect(kVector, isr, reinterpret_cast<intptr_t>(&rec)), OK);
    vxsimRaiseInterrupt(kVector);
    // The routine's give wakes a task-level take.
    EXPECT_EQ(semTake(rec.sem, 120), OK);
    ASSERT_TRUE(eventually([&] { return rec.runs == 1; }));
    EXPECT_EQ(rec.inContext, TRUE);
    EXPECT_EQ(rec.timedTake, ERROR);
    EXPECT_EQ(rec.timedTakeErrno, S_semLib_NOT_ISR_CALLABLE);
    EXPECT_EQ(rec.timedSend, ERROR);
    EXPECT_EQ(rec.timedSendErrno, S_msgQLib_NON_ZERO_TIMEOUT_AT_INT_LEVEL);
    EXPECT_EQ(rec.noWaitSend, OK);
    EXPECT_EQ(rec.delay, ERROR);
    EXPECT_EQ(msgQNumMsgs(rec.q), 1);
    vxsimRaiseInterrupt(kVector + 1);   // nothing connected: ignored
    vxsimRaiseInterrupt(kVector);
    EXPECT_TRUE(eventually([&] { return rec.runs == 2; }));
    msgQDelete(rec.q);
    semDelete(rec.sem);
}

std::atomic<int> simpleRuns{0};
void countIsr(_Vx_usr_arg_t) { ++simpleRuns; }

TEST(Interrupt, IntLockHoldsOffInterruptsAndIsRecursive)
{
    simpleRuns = 0;
    ASSERT_EQ(intConnect(kVector + 2, countIsr, 0), OK);
    int outer = intLock();
    int inner = intLock();
    vxsimRaiseInterrupt(kVector + 2);
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(simpleRuns, 0);
    intUnlock(inner);
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(simpleRuns, 0);   // one level still held
    // Another task waits for the lock too.
    std::atomic<int> otherGot{0};
    TASK_ID tid = taskSpawn("tIntLock", 100, 0, 0,
                            +[](std::atomic<int>* got) {
                                int key = intLock();
                                *got = 1;
                                intUnlock(key);
                            },
                            reinterpret_cast<intptr_t>(&otherGot));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(otherGot, 0);
    intUnlock(outer);
    EXPECT_TRUE(eventually([] { return simpleRuns == 1; }));
    EXPECT_EQ(vxsimTaskWait(tid, 2000), 0);
    EXPECT_EQ(otherGot, 1);
}

void giveIsr(SEM_ID sem) { semGive(sem); }

TEST(Interrupt, TaskBlockedUnderIntLockLetsInterruptsIn)
{
    SEM_ID sem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    ASSERT_EQ(intConnect(kVector + 3, giveIsr, reinterpret_cast<intptr_t>(sem)), OK);
    int key = intLock();
    vxsimRaiseInterrupt(kVector + 3);
    EXPECT_EQ(semTake(sem, 60), OK);   // the routine ran while this thread waited
    // The lock is held again after the wait: a new interrupt stays pending.
    vxsimRaiseInterrupt(kVector + 3);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(semTake(sem, NO_WAIT), ERROR);
    intUnlock(key);
    EXPECT_EQ(semTake(sem, 60), OK);
    semDelete(sem);
}

TEST(Interrupt, DisabledLevelHoldsItsInterruptsUntilEnabled)
{
    simpleRuns = 0;
    ASSERT_EQ(intConnect(kVector + 4, countIsr, 0), OK);
    ASSERT_EQ(intDisable(kVector + 4), OK);
    vxsimRaiseInterrupt(kVector + 4);
    vxsimRaiseInterrupt(kVector + 4);
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(simpleRuns, 0);
    ASSERT_EQ(intEnable(kVector + 4), OK);
    EXPECT_TRUE(eventually([] { return simpleRuns == 2; }));
}

// A routine that hands a task its wakeup and then goes on working, as the board's
// routines do: the task must not see the routine half done.
struct Waking {
    SEM_ID sem = nullptr;
    MSG_Q_ID q = nullptr;   // set: the wakeup is a message
    std::atomic<int> word{0};
    std::atomic<int> seen{-1};
};

void wakeThenWrite(Waking* w)
{
    if (w->q)
        msgQSend(w->q, "m", 1, NO_WAIT, MSG_PRI_NORMAL);
    else
        semGive(w->sem);
    std::this_thread::sleep_for(30ms);   // the woken task would long have run by now
    w->word = 1;
}

void waitThenRead(Waking* w)
{
    char m;
    if (w->q)
        msgQReceive(w->q, &m, 1, WAIT_FOREVER);
    else
        semTake(w->sem, WAIT_FOREVER);
    w->seen = w->word.load();
}

TEST(InterruptLevel, TaskWokenByARoutineRunsOnlyAfterTheRoutineReturns)
{
    for (bool byWatchdog : {false, true}) {
        for (bool byMessage : {false, true}) {
            SCOPED_TRACE(std::string(byWatchdog ? "watchdog" : "interrupt") + " routine, " +
                         (byMessage ? "message" : "semaphore"));
            Waking w;
            w.sem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
            if (byMessage) w.q = msgQCreate(2, 4, MSG_Q_FIFO);
            TASK_ID tid = taskSpawn("tWoken", 100, 0, 0, waitThenRead, reinterpret_cast<intptr_t>(&w));
            ASSERT_NE(tid, ERROR);
            ASSERT_TRUE(eventually([&] { return taskIsReady(tid) == FALSE; }));   // waiting

            WDOG_ID wd = nullptr;
            if (byWatchdog) {
                wd = wdCreate();
                ASSERT_EQ(wdStart(wd, 1, wakeThenWrite, reinterpret_cast<intptr_t>(&w)), OK);
            } else {
                ASSERT_EQ(intConnect(kVector + 5, wakeThenWrite, reinterpret_cast<intptr_t>(&w)), OK);
                vxsimRaiseInterrupt(kVector + 5);
            }
            EXPECT_EQ(vxsimTaskWait(tid, 5000), 0);
            EXPECT_EQ(w.seen, 1);
            ASSERT_TRUE(eventually([&] { return w.word == 1; }));
            if (wd) wdDelete(wd);
            if (w.q) msgQDelete(w.q);
            semDelete(w.sem);
        }
    }
}

struct LongRoutine {
    WDOG_ID wd = nullptr;
    std::atomic<int> runs{0};
    std::atomic<int> finished{0};
};

// Starts its watchdog again, then takes its time.
void longRoutine(LongRoutine* r)
{
    ++r->runs;
    wdStart(r->wd, 1, longRoutine, reinterpret_cast<intptr_t>(r));
    std::this_thread::sleep_for(30ms);
    ++r->finished;
}

TEST(Watchdog, CancelAndDeleteReturnOnlyWhenTheRoutineHasReturned)
{
    for (bool del : {false, true}) {
        SCOPED_TRACE(del ? "wdDelete" : "wdCancel");
        LongRoutine r;
        r.wd = wdCreate();
        ASSERT_EQ(wdStart(r.wd, 1, longRoutine, reinterpret_cast<intptr_t>(&r)), OK);
        // A loaded host may let the routine run again before this thread looks.
        ASSERT_TRUE(eventually([&] { return r.runs >= 1; }));
        EXPECT_EQ(del ? wdDelete(r.wd) : wdCancel(r.wd), OK);
        const int runs = r.runs;
        EXPECT_EQ(r.finished, runs) << "returned while the routine was running";
        // The start the routine made meanwhile is gone too.
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(r.runs, runs);
        if (!del) {
            EXPECT_EQ(wdDelete(r.wd), OK);
        }
    }
}

struct SelfCancel {
    WDOG_ID wd = nullptr;
    std::atomic<int> runs{0};
    std::atomic<STATUS> cancelled{1};
    std::atomic<STATUS> deleted{1};
};

void cancelOwnWatchdog(SelfCancel* r)
{
    r->deleted = wdDelete(r->wd);   // not from interrupt level
    wdStart(r->wd, 1, cancelOwnWatchdog, reinterpret_cast<intptr_t>(r));
    r->cancelled = wdCancel(r->wd);
    ++r->runs;
}

TEST(Watchdog, RoutineCancelsItsOwnWatchdog)
{
    SelfCancel r;
    r.wd = wdCreate();
    ASSERT_EQ(wdStart(r.wd, 1, cancelOwnWatchdog, reinterpret_cast<intptr_t>(&r)), OK);
    ASSERT_TRUE(eventually([&] { return r.runs == 1; }));
    EXPECT_EQ(r.cancelled, OK);
    EXPECT_EQ(r.deleted, ERROR);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(r.runs, 1);
    EXPECT_EQ(wdDelete(r.wd), OK);
}

// A routine the host runs late acts at the tick it serves: its time base reads the
// watchdog's expiry, and a restart from it counts from there, so a run of restarts
// keeps its ticks (late routines catch up) instead of stretching by the delay.
struct TickRun {
    WDOG_ID wd = nullptr;
    std::atomic<UINT64> first{0}, last{0};
    std::atomic<int> left{0};
};

TickRun tickRun;

void tickRunRoutine(_Vx_usr_arg_t n)
{
    const UINT64 tag = vxTimeBase64();
    if (tickRun.first.load() == 0) tickRun.first = tag;
    if (n > 1) {
        wdStart(tickRun.wd, 1, tickRunRoutine, n - 1);
        return;
    }
    tickRun.last = tag;
    tickRun.left = 0;
}

TEST(Watchdog, LateRoutineActsAtTheTickItServes)
{
    const UINT64 tick = TIME_BASE_HZ / sysClkRateGet();
    tickRun.wd = wdCreate();
    ASSERT_NE(tickRun.wd, nullptr);
    tickRun.left = 1;
    // Interrupts held off for six ticks: the first expiry and its restarts come late.
    int key = intLock();
    const UINT64 before = vxTimeBase64();
    ASSERT_EQ(wdStart(tickRun.wd, 1, tickRunRoutine, 10), OK);
    // (A busy host may take the thread off the processor between the two reads.)
    const UINT64 started = vxTimeBase64();
    std::this_thread::sleep_for(100ms);
    intUnlock(key);
    ASSERT_TRUE(eventually([] { return tickRun.left == 0; }));
    EXPECT_GE(tickRun.first - before, tick);
    EXPECT_LT(static_cast<int64_t>(tickRun.first - started), static_cast<int64_t>(2 * tick))
        << "the first routine read the host's late time";
    // Nine restarts of one tick each, from expiry to expiry.
    EXPECT_GE(tickRun.last - tickRun.first, 9 * tick);
    EXPECT_LT(tickRun.last - tickRun.first, 9 * tick + tick / 2);
    EXPECT_GE(vxTimeBase64() - before, 6 * tick) << "outside routines the time base is the host's";
    wdDelete(tickRun.wd);
}

// The host taking a routine's thread off the processor mid-routine (here: a sleep
// inside it) moves neither the time it reads nor the ticks its restarts count from.
TickRun preemptedRun;

void preemptedRoutine(_Vx_usr_arg_t n)
{
    const UINT64 tag = vxTimeBase64();
    if (preemptedRun.first.load() == 0) preemptedRun.first = tag;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (n > 1) {
        wdStart(preemptedRun.wd, 1, preemptedRoutine, n - 1);
        return;
    }
    preemptedRun.last = vxTimeBase64();
    preemptedRun.left = 0;
}

TEST(Watchdog, PreemptedRoutineKeepsItsTicks)
{
    const UINT64 tick = TIME_BASE_HZ / sysClkRateGet();
    preemptedRun.wd = wdCreate();
    ASSERT_NE(preemptedRun.wd, nullptr);
    preemptedRun.left = 1;
    ASSERT_EQ(wdStart(preemptedRun.wd, 1, preemptedRoutine, 10), OK);
    ASSERT_TRUE(eventually([] { return preemptedRun.left == 0; }));
    // Ten 5 ms pre-emptions would add 50 ms (three ticks) to host time.
    EXPECT_GE(preemptedRun.last - preemptedRun.first, 9 * tick);
    EXPECT_LT(preemptedRun.last - preemptedRun.first, 9 * tick + tick / 4);
    wdDelete(preemptedRun.wd);
}

// Processor time a routine spends before it starts its watchdog again (a loaded host
// or the sanitizers make every call dear) does not move the next expiry: the tick
// count stands still inside the routine, so the chain keeps the tick's period.
TickRun busyRun;

int64_t threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void busyRoutine(_Vx_usr_arg_t n)
{
    const UINT64 tag = vxTimeBase64();
    if (busyRun.first.load() == 0) busyRun.first = tag;
    for (const int64_t until = threadCpuMs() + 5; threadCpuMs() < until;) {
    }
    if (n > 1) {
        wdStart(busyRun.wd, 1, busyRoutine, n - 1);
        return;
    }
    busyRun.last = tag;
    busyRun.left = 0;
}

TEST(Watchdog, BusyRoutineRestartsFromItsTick)
{
    const UINT64 tick = TIME_BASE_HZ / sysClkRateGet();
    busyRun.wd = wdCreate();
    ASSERT_NE(busyRun.wd, nullptr);
    busyRun.left = 1;
    ASSERT_EQ(wdStart(busyRun.wd, 1, busyRoutine, 10), OK);
    ASSERT_TRUE(eventually([] { return busyRun.left == 0; }));
    // Nine restarts after 5 ms of processor time each would add 45 ms (2.7 ticks).
    EXPECT_GE(busyRun.last - busyRun.first, 9 * tick);
    EXPECT_LT(busyRun.last - busyRun.first, 9 * tick + tick / 4);
    wdDelete(busyRun.wd);
}

}  // namespace
