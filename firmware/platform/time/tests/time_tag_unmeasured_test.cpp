// Time tags before the rate is measured.
#include "platform/time_tag.h"

#include <gtest/gtest.h>

#include <atomic>

#include "run_in_task.h"

namespace {

TEST(TimeTagUnmeasuredTest, FutureTagIsNowUntilTheRateIsKnown)
{
    ASSERT_EQ(0u, ppcTixPerSec);
    UINT64 before = timetag();
    UINT64 future = futureTag(0.5f);
    UINT64 after = timetag();
    EXPECT_GE(future, before);
    EXPECT_LE(future, after);
}

// The first tagdelta measures; a second measuring caller meanwhile waits for
// the same result.
TEST(TimeTagUnmeasuredTest, TagdeltaMeasuresFirst)
{
    ASSERT_EQ(0u, ppcTixPerSec);
    std::atomic<UINT32> seenByOther{0};
    std::function<void()> other = [&] {
        measurePPCtimebase();
        seenByOther = ppcTixPerSec;
    };
    double seconds = -1.0;
    ASSERT_TRUE(fwtest::runInTask([&] {
        TASK_ID tid = fwtest::spawnFunction("tOther", &other);
        seconds = tagdelta(0, 16500000);
        vxsimTaskWait(tid, 10000);
    }, 10000));
    ASSERT_NE(0u, ppcTixPerSec);
    EXPECT_EQ(ppcTixPerSec, seenByOther.load());
    EXPECT_DOUBLE_EQ(16500000.0 / ppcTixPerSec, seconds);
    // The measured second ends when the watchdog routine runs; a loaded host runs
    // it late, which lengthens the count and so only shortens these seconds. Never
    // longer than a second beyond the rounding to 100,000 counts.
    EXPECT_LE(seconds, 1.0 + 50000.0 / 16500000.0);
    EXPECT_GT(seconds, 0.5);
}

}  // namespace
