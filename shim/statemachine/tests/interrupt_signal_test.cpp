// An interruption arriving as the task signal, again and again, while a process
// works through the run time's own calls (records, procedures, timers with their
// replies, outputs): each jump lands outside them, the process resumes at its
// context and, at the end, still answers with nothing of the run time stuck.
#include <gtest/gtest.h>

#include <setjmp.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "posixLib.h"
#include "sdt.h"
#include "sdt_test_support.h"
#include "taskSigLib.h"
#include "vxsim.h"

namespace {

constexpr int32_t BUSY = 700;
constexpr int32_t PING = 701;
constexpr int32_t PONG_CODE = 70;
constexpr int32_t LOOP_TIMER = 702;

// One buffer serves the one worker: arm hands its address and size to the run time, and routine
// jumps to it. It is static because the jump comes long after arm has returned.
sigjmp_buf context;
std::atomic<TASK_ID> worker{0};
std::atomic<int> resumes{0};
// True while the loop may be jumped out of. Whoever clears it decides how the loop ends: routine
// before a jump, or the loop itself once stopWork is set.
std::atomic<bool> working{false};
std::atomic<bool> stopWork{false};
sdttest::Collector* collector;

void routine(int)
{
    // The task is compared first, so a signal handled in another task returns without using up the
    // flag. The exchange then allows one jump per run of the loop.
    if (vx_sigtaskself() != worker.load() || !working.exchange(false))
        return;
    siglongjmp(context, 1);
}

void noopStart(xPrsNode*, xPrdNode*, xSignalNode) {}
xProcedureType noop("Noop", 16, noopStart);

void arm(xPrsNode* self);

void resumed(xPrsNode* self, xSignalNode)
{
    resumes.fetch_add(1);
    arm(self);
}

// Sends the process its own BUSY, so the loop starts anew after each jump. The context must be set
// before that loop can run, and the next state must be the one that takes BUSY.
void arm(xPrsNode* self)
{
    xSetInterruptContext(self, &context, sizeof context, resumed);
    xSignalNode busy = xNewSignal(BUSY, 0);
    xOutput(self, &busy, self->self);
    xNextState(self, "Busy");
}

void workerStart(xPrsNode* self, xSignalNode)
{
    worker.store(taskIdSelf());
    vx_sigwaitbreak(1);
    arm(self);
}

// Ends in two ways. A jump skips the last two lines, leaving selfWord unreleased; stopWork lets
// the loop finish and release it. Hence the test's allowance of one handle per interruption.
void busyUntilInterrupted(xPrsNode* self, xSignalNode)
{
    working.store(true);
    const int32_t params[4] = {1, 2, 3, 4};
    const uint32_t selfWord = xPointerToWord(self);
    for (int round = 0; !stopWork.load(); ++round) {
        xSignalNode s = xNewSignal(900, 8);
        xPutWord(s, 5, 1);
        xReleaseSignal(&s);
        if (xWordToPointer(selfWord) != self)
            std::abort();
        // Rounds 0, 64, 128 and so on add the procedure and the timer calls. Round 0 counts too,
        // so even a loop interrupted early has entered them.
        if (round % 64 == 0) {
            xCallProcedure(self, &noop, params, sizeof params);
            xSetTimer(self, LOOP_TIMER, 100000);
            xResetTimer(self, LOOP_TIMER);   // waits for the timer task's reply
        }
    }
    xReleaseWord(selfWord);
    working.store(false);
}

void onPing(xPrsNode* self, xSignalNode)
{
    xSignalNode r = xNewSignal(sdttest::TRACE, 8);
    xPutWord(r, 5, PONG_CODE);
    xPutWord(r, 6, xSaveQLength(self));
    xOutput(self, &r, collector->pid());
}

xProcessType workerType("SignalWorker", nullptr, 4);
xInstanceSet workerSet("aSignalWorker", &workerType);

const bool declared = [] {
    workerType.start(workerStart);
    workerType.state("Busy").input(BUSY, busyUntilInterrupted).input(PING, onPing);
    return true;
}();

bool eventually(const std::function<bool()>& cond, int ms = 20000)
{
    for (int k = 0; k < ms; ++k) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
}

TEST(InterruptSignal, RepeatedJumpsOutOfTheRunTimesCallsLeaveItWorking)
{
    collector = new sdttest::Collector();
    xStartTimerService();
    vx_signal(VX_SIGUSR1, routine);
    const size_t handlesBefore = xHandleCount();
    const SDL_PId pid = xCreate(nullptr, &workerSet);
    ASSERT_TRUE(eventually([] { return working.load(); }));
    const TASK_ID tid = xTaskOfPid(pid);
    constexpr int kInterruptions = 200;
    for (int k = 1; k <= kInterruptions; ++k) {
        ASSERT_TRUE(eventually([] { return working.load(); })) << k;
        ASSERT_EQ(vx_kill(tid, VX_SIGUSR1), 0);
        // The exact count catches a jump that is lost or doubled. It rises before arm runs, so the
        // next pass must wait for working again before it signals.
        ASSERT_TRUE(eventually([&] { return resumes.load() == k; })) << "interruption " << k;
    }
    stopWork.store(true);
    ASSERT_TRUE(eventually([] { return !working.load(); }));
    // The process goes on taking input: no lock of the run time or the kernel stuck.
    xSignalHeader ping{PING, 0, 0, SDL_NULL, pid};
    ASSERT_EQ(xSendWaiting(pid, &ping, sizeof ping), OK);
    const sdttest::Collector::Trace pong = collector->next();
    EXPECT_EQ(pong.code, PONG_CODE);
    EXPECT_EQ(pong.value, 0) << "no stray reply of an abandoned timer wait was kept";
    EXPECT_LE(xHandleCount(), handlesBefore + 1 + kInterruptions) << "a word handle per abandoned loop at most";
    vx_signal(VX_SIGUSR1, nullptr);
}

}  // namespace
