// Time tags at a measured rate.
#include "platform/time_tag.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "platform/sys_log.h"
#include "run_in_task.h"
#include "tickLib.h"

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
// count is a second of the 16.5 MHz time base plus the watchdog's lateness: less
// than one tick over, where one tick more (a 1.7 % error) never is.
TEST(TimeTagTest, MeasurementSpansOneSecondOfTicks)
{
    ASSERT_TRUE(fwtest::runInTask([] { measurePPCtimebase(); }, 10000));
    const UINT32 oneSecond = 16500000;
    const UINT32 oneTick = oneSecond / sysClkRateGet();
    const UINT32 count = static_cast<UINT32>(ttArray[0]) - static_cast<UINT32>(ttArray[1]);
    EXPECT_GE(count, oneSecond);
    EXPECT_LT(count, oneSecond + oneTick);
}

}  // namespace
