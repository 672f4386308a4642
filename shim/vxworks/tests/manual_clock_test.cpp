// The test clock: with the tick count run by hand, delays, kernel time-outs and
// watchdogs fall due exactly when the count reaches them, in no time of the host's;
// switched back, the count follows the host clock again from where it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "msgQLib.h"
#include "semLib.h"
#include "taskLib.h"
#include "tickLib.h"
#include "vxsim.h"
#include "wdLib.h"

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 10000ms)
{
    auto end = SteadyClock::now() + limit;
    while (!pred()) {
        if (SteadyClock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Every test leaves the clock following the host, as the other programs expect it.
class TestClock : public ::testing::Test {
protected:
    void TearDown() override { vxsimClockManual(false); }
};

// One wait run in its own task; the result is read once `done` is set.
struct Wait {
    const char* what;
    int ticks;
    std::function<STATUS(int ticks)> call;
    STATUS expectStatus;
    int expectErrno;   // checked when the call fails
    TASK_ID tid = 0;
    std::atomic<bool> done{false};
    STATUS status = OK;
    int error = 0;
    ULONG tick = 0;
};

void runWait(Wait* w)
{
    w->status = w->call(w->ticks);
    w->error = errnoGet();
    w->tick = tickGet();
    w->done = true;
}

struct WdRun {
    std::atomic<int> runs{0};
    std::atomic<ULONG> tick{0};
};

void wdRoutine(WdRun* r)
{
    r->tick = tickGet();
    ++r->runs;
}

TEST_F(TestClock, WaitsOfThousandsOfTicksFallDueExactlyWhenTheCountReachesThem)
{
    SEM_ID empty = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    SEM_ID held = semMCreate(SEM_Q_PRIORITY);
    ASSERT_EQ(semTake(held, NO_WAIT), OK);   // this thread owns it throughout
    MSG_Q_ID none = msgQCreate(4, 8, MSG_Q_FIFO);
    MSG_Q_ID full = msgQCreate(1, 8, MSG_Q_FIFO);
    ASSERT_EQ(msgQSend(full, "x", 1, NO_WAIT, MSG_PRI_NORMAL), OK);
    auto c0 = SteadyClock::now();

    vxsimClockManual(true);
    const ULONG t0 = tickGet();
    Wait waits[] = {
        {"taskDelay", 6000, [](int n) { return taskDelay(n); }, OK, 0},
        {"semTake binary", 3200, [&](int n) { return semTake(empty, n); }, ERROR,
         S_objLib_OBJ_TIMEOUT},
        {"semTake mutex", 50, [&](int n) { return semTake(held, n); }, ERROR,
         S_objLib_OBJ_TIMEOUT},
        {"msgQReceive", 1, [&](int n) {
             char buf[8];
             return msgQReceive(none, buf, sizeof buf, n) >= 0 ? OK : ERROR;
         },
         ERROR, S_objLib_OBJ_TIMEOUT},
        {"msgQSend", 3200, [&](int n) { return msgQSend(full, "y", 1, n, MSG_PRI_NORMAL); },
         ERROR, S_objLib_OBJ_TIMEOUT},
    };
    for (Wait& w : waits) {
        w.tid = taskSpawn("tClockWait", 100, 0, 0, runWait, reinterpret_cast<intptr_t>(&w));
        ASSERT_NE(w.tid, ERROR) << w.what;
    }
    WdRun wdRun;
    WDOG_ID wd = wdCreate();
    ASSERT_EQ(wdStart(wd, 100, wdRoutine, reinterpret_cast<intptr_t>(&wdRun)), OK);
    // Every task in its wait, so every deadline was taken at t0.
    for (Wait& w : waits)
        ASSERT_TRUE(eventually([&] { return taskIsReady(w.tid) == FALSE; })) << w.what;

    std::set<int> dues{100};
    for (const Wait& w : waits) dues.insert(w.ticks);
    ULONG at = 0;
    for (int due : dues) {
        vxsimClockAdvance(due - 1 - at);
        at = due - 1;
        EXPECT_EQ(tickGet(), t0 + at);
        std::this_thread::sleep_for(20ms);   // a wait woken too early would show by now
        for (const Wait& w : waits)
            EXPECT_EQ(w.done.load(), w.ticks < due) << w.what << " one tick before " << due;
        EXPECT_EQ(wdRun.runs.load(), 100 < due ? 1 : 0) << "one tick before " << due;

        vxsimClockAdvance(1);
        at = due;
        for (Wait& w : waits) {
            if (w.ticks != due) continue;
            ASSERT_TRUE(eventually([&] { return w.done.load(); })) << w.what;
            EXPECT_EQ(w.tick, t0 + due) << w.what;
            EXPECT_EQ(w.status, w.expectStatus) << w.what;
            if (w.status == ERROR) {
                EXPECT_EQ(w.error, w.expectErrno) << w.what;
            }
            EXPECT_EQ(vxsimTaskWait(w.tid, 10000), 0) << w.what;
        }
        if (due == 100) {
            ASSERT_TRUE(eventually([&] { return wdRun.runs.load() == 1; }));
            EXPECT_EQ(wdRun.tick.load(), t0 + 100);
        }
    }
    // 6000 ticks are 100 s of the board's time.
    EXPECT_LT(SteadyClock::now() - c0, 30s);

    wdDelete(wd);
    semGive(held);
    semDelete(held);
    semDelete(empty);
    msgQDelete(none);
    msgQDelete(full);
}

TEST_F(TestClock, StandsStillUntilAdvancedAndNeverGoesBackWhenReleased)
{
    vxsimClockManual(true);
    ULONG t0 = tickGet();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(tickGet(), t0);
    vxsimClockManual(true);   // again: nothing changes
    EXPECT_EQ(tickGet(), t0);
    vxsimClockAdvance(600);
    EXPECT_EQ(tickGet(), t0 + 600);

    // A delay begun by hand falls due by host time once the clock follows it again.
    std::atomic<bool> delayed{false};
    TASK_ID tid = taskSpawn("tClockHand", 100, 0, 0, +[](std::atomic<bool>* done) {
        taskDelay(6);
        *done = true;
    }, reinterpret_cast<intptr_t>(&delayed));
    ASSERT_TRUE(eventually([&] { return taskIsReady(tid) == FALSE; }));

    auto c0 = SteadyClock::now();
    vxsimClockManual(false);
    EXPECT_GE(tickGet(), t0 + 600);
    EXPECT_EQ(vxsimTaskWait(tid, 10000), 0);
    EXPECT_TRUE(delayed);
    EXPECT_GE(SteadyClock::now() - c0, 90ms);
    std::this_thread::sleep_for(200ms);
    EXPECT_GE(tickGet(), t0 + 600 + 10);   // following the host again
}

TEST_F(TestClock, AdvanceWhileFollowingTheHostMovesTheCountAndPendingWaitsOn)
{
    ULONG t0 = tickGet();
    SEM_ID sem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    struct Result {
        std::atomic<bool> done{false};
        STATUS status = OK;
        SEM_ID sem = nullptr;
    } result;
    result.sem = sem;
    TASK_ID tid = taskSpawn("tClockAuto", 100, 0, 0, +[](Result* r) {
        r->status = semTake(r->sem, 6000);
        r->done = true;
    }, reinterpret_cast<intptr_t>(&result));
    ASSERT_TRUE(eventually([&] { return taskIsReady(tid) == FALSE; }));

    auto c0 = SteadyClock::now();
    vxsimClockAdvance(6000);
    EXPECT_GE(tickGet(), t0 + 6000);
    EXPECT_EQ(vxsimTaskWait(tid, 10000), 0);
    EXPECT_TRUE(result.done);
    EXPECT_EQ(result.status, ERROR);
    EXPECT_LT(SteadyClock::now() - c0, 30s);

    // Short waits keep their host length.
    c0 = SteadyClock::now();
    EXPECT_EQ(taskDelay(6), OK);
    EXPECT_GE(SteadyClock::now() - c0, 95ms);
    semDelete(sem);
}

}  // namespace
