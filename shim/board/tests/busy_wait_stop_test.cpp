// A task that polls the bus window or NVRAM without any kernel call is still stopped
// by taskSuspend and ended by taskDelete: each access is a stop point.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "acqboard.h"
#include "sysLib.h"
#include "taskLib.h"
#include "tickLib.h"
#include "vxsim.h"

namespace {

using namespace std::chrono_literals;

constexpr UINT32 kWord = ACQBOARD_BUS_BASE + 0x100;

// The predicate is tested before the clock, so it runs at least once; the limit only bounds how
// long a failure takes.
template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 5000ms)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::atomic<long> polls{0};

void pollBusLoad() { acqboardBusLoad(kWord); }
void pollBusStore() { acqboardBusStore(kWord, 0); }
// Expected and new value are both 0, so the word is left unchanged whether or not the comparison
// matches.
void pollBusSwap() { acqboardBusCompareAndSwap(kWord, 0, 0); }
void pollNvramGet()
{
    char c;
    sysNvRamGet(&c, 1, 0x100);
}
void pollNvramSet()
{
    char c = 0;
    sysNvRamSet(&c, 1, 0x100);
}

// The task argument carries the poll function's address as an integer. The loop has no exit and
// makes no kernel call of its own, so only the access inside poll can stop it.
void pollForever(_Vx_usr_arg_t pollWord)
{
    auto poll = reinterpret_cast<void (*)()>(pollWord);
    for (;;) {
        poll();
        ++polls;
    }
}

struct PollCase {
    const char* name;
    void (*poll)();
};

TEST(BusyWaitStop, PollingTaskIsSuspendedResumedAndDeleted)
{
    const PollCase cases[] = {
        {"bus load", pollBusLoad},     {"bus store", pollBusStore}, {"bus swap", pollBusSwap},
        {"nvram get", pollNvramGet}, {"nvram set", pollNvramSet},
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the spawn; otherwise the previous case's count would satisfy the wait for
        // 100 polls at once.
        polls = 0;
        TASK_ID tid = taskSpawn("tPoll", 100, 0, 0, pollForever,
                                reinterpret_cast<_Vx_usr_arg_t>(c.poll));
        ASSERT_NE(tid, ERROR);
        ASSERT_TRUE(eventually([] { return polls > 100; }));

        ASSERT_EQ(taskSuspend(tid), OK);
        ASSERT_EQ(vxsimTaskWait(tid, 5000), 1);
        // Sampled only after the wait has returned 1, since a task still on its way to a stop
        // point could raise the count after the sample.
        long frozen = polls;
        // Three clock ticks in milliseconds, for example 50 ms at 60 ticks per second.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * 1000 / SYS_CLK_RATE));
        EXPECT_EQ(polls, frozen);

        ASSERT_EQ(taskResume(tid), OK);
        EXPECT_TRUE(eventually([&] { return polls > frozen + 100; }));
        ASSERT_EQ(taskDelete(tid), OK);
        // The wait gives 0 for the deleted task, where it gave 1 for the suspended one.
        EXPECT_EQ(vxsimTaskWait(tid, 5000), 0);
    }
}

}  // namespace
