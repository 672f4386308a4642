// Timers on the test clock: an expiry arrives like any signal, a reset after the
// expiry leaves nothing behind and keeps the order of what arrived meanwhile, a
// reset of a pending timer cancels it.
#include <gtest/gtest.h>

#include <cstring>

#include "sdt_test_support.h"
#include "semLib.h"
#include "vxsim.h"

using namespace sdttest;

namespace {

enum : int32_t { A = 1, B = 2, DIE = 9, R = 7, R2 = 10, X = 8, Q = 12, TIMER = 64, TIMER2 = 65 };

struct Vars {
    SDL_PId collector;
};

SEM_ID resetGo;

void report(xPrsNode* self, int32_t code, int32_t value = 0)
{
    trace(self, xVars<Vars>(self).collector, code, value);
}
void timedStart(xPrsNode* self, xSignalNode sig)
{
    std::memcpy(&xVars<Vars>(self).collector, xStartParams(sig), 4);
    xNextState(self, "Run");
}
void setTimer(xPrsNode* self, xSignalNode)
{
    xSetTimer(self, TIMER, 5);
    report(self, 70);
}
void setTimer2(xPrsNode* self, xSignalNode)
{
    xSetTimer(self, TIMER2, 10);
    report(self, 72);
}
void resetTimer(xPrsNode* self, xSignalNode)
{
    report(self, 81);
    semTake(resetGo, WAIT_FOREVER);
    report(self, 800 + xResetTimer(self, TIMER));
}
void active(xPrsNode* self, xSignalNode sig) { report(self, 90, xTimerActive(self, xGetWord(sig, 5))); }
void echo(xPrsNode* self, xSignalNode sig) { report(self, sig->id); }
void stop(xPrsNode* self, xSignalNode)
{
    report(self, 99);
    xStop(self);
}

xProcessType timedType("Timed", nullptr, sizeof(Vars));
xInstanceSet timedSet("aTimed", &timedType);

const bool declared = [] {
    timedType.start(timedStart);
    timedType.state("Run")
        .input(R, setTimer)
        .input(R2, setTimer2)
        .input(X, resetTimer)
        .input(Q, active)
        .input(A, echo)
        .input(B, echo)
        .input(TIMER, echo)
        .input(TIMER2, echo)
        .input(DIE, stop);
    resetGo = semCCreate(SEM_Q_FIFO, 0);
    return true;
}();

class Timers : public ::testing::Test {
protected:
    void SetUp() override
    {
        Failures::install();
        vxsimClockManual(true);
        SDL_PId collector = col.pid();
        pid = xCreate(nullptr, &timedSet, &collector, sizeof collector);
    }
    void TearDown() override { vxsimClockManual(false); }
    // Sets a timer and waits until the timer task holds it, so that the clock moves
    // only after it counts from now.
    void setAndConfirm(int32_t request, int32_t timer)
    {
        send(pid, request);
        EXPECT_EQ(col.next().code, request == R ? 70 : 72);
        send(pid, Q, timer);
        Collector::Trace t = col.next();
        EXPECT_EQ(t.code, 90);
        EXPECT_EQ(t.value, 1) << "the timer is pending";
        // The timer task takes its time-out from the clock when it waits again after
        // answering: moving the clock before then would shift the expiry.
        TASK_ID timerTask = taskNameToId("TimerTask");
        ASSERT_NE(timerTask, static_cast<TASK_ID>(ERROR));
        ASSERT_TRUE(eventually([&] { return taskIsReady(timerTask) == FALSE; })) << "the timer task waits";
    }
    Collector col;
    SDL_PId pid = SDL_NULL;
};

TEST_F(Timers, ExpiryArrivesAsASignalAndActiveFollowsIt)
{
    setAndConfirm(R, TIMER);
    vxsimClockAdvance(4);
    send(pid, A);
    EXPECT_EQ(col.next().code, A) << "not due after 4 of 5 ticks";
    vxsimClockAdvance(1);
    EXPECT_EQ(col.next().code, TIMER);
    send(pid, Q, TIMER);
    EXPECT_EQ(col.next().value, 0);
    send(pid, DIE);
    EXPECT_EQ(col.next().code, 99);
}

TEST_F(Timers, ResetAfterExpiryLeavesNothingQueuedAndKeepsTheOrder)
{
    setAndConfirm(R, TIMER);
    send(pid, X);
    EXPECT_EQ(col.next().code, 81);   // the reset waits for the test
    vxsimClockAdvance(5);
    ASSERT_TRUE(eventually([&] { return xQueuedCount(pid) == 1; })) << "the expiry is queued";
    send(pid, A);
    send(pid, B);
    semGive(resetGo);
    EXPECT_EQ(col.codes(3), (std::vector<int32_t>{800, A, B}));
    // A later timer shows whether the expired one is still around: it would come first.
    setAndConfirm(R2, TIMER2);
    vxsimClockAdvance(10);
    EXPECT_EQ(col.next().code, TIMER2);
    send(pid, DIE);
    EXPECT_EQ(col.next().code, 99);
}

TEST_F(Timers, ResetOfAPendingTimerCancelsIt)
{
    setAndConfirm(R, TIMER);
    semGive(resetGo);
    send(pid, X);
    EXPECT_EQ(col.codes(2), (std::vector<int32_t>{81, 801}));
    setAndConfirm(R2, TIMER2);
    vxsimClockAdvance(10);   // the reset timer (5 ticks) would fire before this one
    EXPECT_EQ(col.next().code, TIMER2);
    send(pid, DIE);
    EXPECT_EQ(col.next().code, 99);
}

}  // namespace
