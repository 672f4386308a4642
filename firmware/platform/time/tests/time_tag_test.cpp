// Time tags at a measured rate.
#include "platform/time_tag.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <ctime>
#include <regex>

#include "platform/sys_log.h"
#include "run_in_task.h"
#include "taskLib.h"
#include "tickLib.h"
#include "wdLib.h"

namespace {

TEST(TimeTagTest, RateIsRoundedToAMultipleOf100000)
{
    struct {
        UINT32 count;
        UINT32 rate;
    } cases[] = {
        {24975000, 25000000}, {24974999, 24900000}, {16500000, 16500000},
        {16475000, 16500000}, {16474999, 16400000}, {16574999, 16500000},
        {16575000, 16600000}, {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rate, ppcTixPerSecFromCount(c.count)) << c.count;
}

TEST(TimeTagTest, WasteMicrosecondsWaitsOnTheTimeBase)
{
    UINT64 start = timetag();
    auto wallStart = std::chrono::steady_clock::now();
    wasteMicroseconds(2000);
    UINT64 ticks = timetag() - start;
    auto wall = std::chrono::steady_clock::now() - wallStart;
    EXPECT_GE(ticks, 33000u);
    EXPECT_GE(wall, std::chrono::microseconds(2000));
    EXPECT_LT(wall, std::chrono::milliseconds(500));
}

// Measures once (about a second), then converts in both directions.
TEST(TimeTagTest, MeasuredRateConvertsTagsAndSeconds)
{
    semInitForQueueCheckLogMsg();
    ASSERT_TRUE(fwtest::runInTask([] { measurePPCtimebase(); }, 10000));
    const UINT32 rate = ppcTixPerSec;
    EXPECT_EQ(0u, rate % 100000);
    // The board's time base runs at 16.5 MHz; the measurement only rounds.
    EXPECT_NEAR(16500000.0, rate, 16500000.0 * 0.05);
    EXPECT_EQ(rate, ppcTixPerSecFromCount(static_cast<UINT32>(ttArray[0]) -
                                          static_cast<UINT32>(ttArray[1])));

    // Only the lower words count, modulo 2^32.
    EXPECT_DOUBLE_EQ(512.0 / rate, tagdelta(0x3FFFFFF00ull, 0x500000100ull));
    EXPECT_NEAR(1.0, tagdelta(0x900000010ull, 0x100000010ull + rate), 1e-12);
    EXPECT_DOUBLE_EQ(0.0, tagdelta(77, 77));

    UINT64 before = timetag();
    UINT64 future = futureTag(0.5f);
    UINT64 after = timetag();
    EXPECT_GE(future, before + rate / 2);
    EXPECT_LE(future, after + rate / 2);

    fwtest::LogCapture log;
    ASSERT_TRUE(fwtest::runInTask([] { getNprint_tagdelta("probe", timetag() - 165000); }));
    auto lines = log.lines();
    ASSERT_EQ(1u, lines.size());
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, std::regex(">> probe elapsed time = ([0-9.e-]+)\n")))
        << lines[0];
    double seconds = std::stod(m[1]);
    EXPECT_GE(seconds, 165000.0 / rate);
    EXPECT_LT(seconds, 1.0);
}

// The measurement spans the clock's rate in ticks from the first tag, so the
// count is at least a second of the 16.5 MHz time base.
TEST(TimeTagTest, MeasurementSpansAtLeastOneSecond)
{
    ASSERT_TRUE(fwtest::runInTask([] { measurePPCtimebase(); }, 10000));
    const UINT32 count = static_cast<UINT32>(ttArray[0]) - static_cast<UINT32>(ttArray[1]);
    EXPECT_GE(count, 16500000u);
}

// Whether the second tag waits 60 ticks or 61 cannot be read from the tags on
// a loaded host (a watchdog fires late by any amount). The kernel fires due
// watchdogs in deadline order, so a watchdog of ours due half a tick after the
// 60th finds the second tag taken, and would not after a wait of 61 ticks. Its
// deadline is known only within the time it took to arm it: an arming that was
// not bracketed well inside that half tick is done again.
TEST(TimeTagTest, SecondTagComesSixtyTicksAfterTheFirst)
{
    if (ppcTixPerSec != 0)
        GTEST_SKIP() << "needs a process whose rate is not measured yet";
    static std::atomic<int> sawSecondTag{-1};
    WDOG_ID probe = wdCreate();
    ASSERT_NE(nullptr, probe);
    std::function<void()> measure = [] { measurePPCtimebase(); };
    TASK_ID measurer = fwtest::spawnFunction("tMeasure", &measure);
    ASSERT_EQ(OK, taskIdVerify(measurer));
    const UINT64 oneTick = 16500000 / sysClkRateGet();
    bool armed = false;
    ASSERT_TRUE(fwtest::runInTask(
        [&] {
            while (std::atomic_ref<UINT64>(ttArray[1]).load() == 0)
                taskDelay(1);
            const UINT64 first = std::atomic_ref<UINT64>(ttArray[1]).load();
            // Aim at 60.5 ticks after the first tag; a quarter tick either way
            // covers the measuring watchdog's own arming after its tag.
            const UINT64 low = first + 60 * oneTick + oneTick / 4;
            const UINT64 high = first + 61 * oneTick - oneTick / 4;
            while (!armed && timetag() + oneTick < low) {
                const UINT64 aim = first + 60 * oneTick + oneTick / 2;
                const int ticks = static_cast<int>((aim - timetag() + oneTick / 2) / oneTick);
                const UINT64 before = timetag();
                wdStart(probe, ticks, [](_Vx_usr_arg_t) {
                    sawSecondTag = std::atomic_ref<UINT64>(ttArray[0]).load() != 0 ? 1 : 0;
                }, 0);
                const UINT64 after = timetag();
                armed = before + ticks * oneTick >= low && after + ticks * oneTick <= high;
                if (!armed)
                    wdCancel(probe);
            }
        },
        10000));
    ASSERT_TRUE(armed) << "could not arm within the second";
    ASSERT_TRUE(fwtest::runInTask(
        [] {
            while (sawSecondTag.load() < 0)
                taskDelay(1);
        },
        10000));
    EXPECT_EQ(1, sawSecondTag.load()) << "the second tag came later than 60 ticks";
    wdDelete(probe);
    while (taskIdVerify(measurer) == OK)
        taskDelay(1);
}

TEST(TimeTagTest, RealTimeSecondsNeverLagTheRealTimeClock)
{
    // Over a second's edge: a reading taken after the clock's is never the second
    // before it (the host's time() is, for up to a scheduler tick).
    timespec start{};
    clock_gettime(CLOCK_REALTIME, &start);
    long readings = 0;
    for (timespec now = start; now.tv_sec < start.tv_sec + 2; ++readings) {
        clock_gettime(CLOCK_REALTIME, &now);
        const UINT32 seconds = realTimeSeconds();
        ASSERT_GE(seconds, static_cast<UINT32>(now.tv_sec)) << "after " << readings << " readings";
        ASSERT_LE(seconds, static_cast<UINT32>(now.tv_sec) + 1);
    }
}

}  // namespace
