// The stability wait and the vertical position conversions.
#include <gtest/gtest.h>

#include "platform/hw/system_stability.h"
#include "platform/hw/vert_position.h"
#include "platform/tests/run_in_task.h"
#include "platform/time_tag.h"
#include "tickLib.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace {

// The cast drops any fraction of a tick, which is one reason the tests below allow a tick of
// slack.
constexpr uint64_t ticksOf(double seconds) { return static_cast<uint64_t>(seconds * TIME_BASE_HZ); }

class SystemStability : public ::testing::Test {
protected:
    // Both steps must precede the tests: waitForStability divides ppcTixPerSec by the clock rate,
    // and perturbAcquisitionsFor asserts that the semaphore exists.
    static void SetUpTestSuite()
    {
        ppcTixPerSec = TIME_BASE_HZ;   // the rate the measurement finds on this board
        initSysWaiter();
    }
};

TEST_F(SystemStability, WaitReturnsAtOnceWhenNothingIsUnsettled)
{
    uint64_t start = timetag();
    waitForStability();
    EXPECT_LT(timetag() - start, ticksOf(0.010));   // well under one clock tick
}

TEST_F(SystemStability, ShortAnnouncementAfterLongOneDoesNotMoveTheEnd)
{
    // The announcement computes its end between the two readings, so the tag must lie between
    // before + 7 ms and after + 7 ms. The second, shorter announcement ends earlier and must leave
    // it there.
    uint64_t before = timetag();
    perturbAcquisitionsFor(0.007f);
    uint64_t after = timetag();
    perturbAcquisitionsFor(0.0005f);
    uint64_t stable = stabilityTimeTag();
    EXPECT_GE(stable, before + ticksOf(0.007) - 1);
    EXPECT_LE(stable, after + ticksOf(0.007) + 1);

    waitForStability();
    uint64_t end = timetag();
    EXPECT_GE(end, stable);
    // Where the wait ends is the stability tag checked above; this only catches a
    // wait that overran it by far, since a loaded host can wake the task late.
    EXPECT_LT(end - stable, ticksOf(0.2)) << "ends 7 ms after the first announcement";
}

TEST_F(SystemStability, LaterEndExtendsTheWaitAcrossClockTicks)
{
    // Here the second announcement ends later and replaces the first. At 50 ms the wait is meant
    // to go through whole clock-tick delays before the final time-base wait.
    perturbAcquisitionsFor(0.0005f);
    uint64_t before = timetag();
    perturbAcquisitionsFor(0.05f);
    EXPECT_GE(stabilityTimeTag(), before + ticksOf(0.05) - 1);
    waitForStability();
    uint64_t waited = timetag() - before;
    EXPECT_GE(waited, ticksOf(0.05));
    EXPECT_LT(waited, ticksOf(0.15));
}

TEST(VertPosition, ShortPositionsTruncateTowardZeroInSixteenBits)
{
    // Positions are multiplied by 50 and truncated: -1.234 gives -61.7 and so -61. 1000 gives
    // 50000, which does not fit 16 bits and wraps to 50000 - 65536 = -15536.
    struct Case {
        float divisions;
        int16_t expected;
    } cases[] = {{-1.234f, -61}, {3.999f, 199}, {0.0f, 0}, {-0.019f, 0}, {1000.0f, -15536}};
    for (const Case& c : cases) {
        chanPositions[2].position = c.divisions;
        EXPECT_EQ(c.expected, convertToShortVertPos(2)) << c.divisions;
    }
    // The array is global, so the channel is put back to zero for whatever runs next.
    chanPositions[2].position = 0.0f;

    WfmFacade waveform(WFMDATA_VECTOR, 1);
    writeVertPos(&waveform, -300);
    EXPECT_EQ(-300.0, wfmGetVerticalPosition(&waveform));
    wfmSetVerticalPosition(&waveform, -2.7);
    EXPECT_EQ(-2, getShortVertPos(&waveform));
    // 40000.9 truncates to 40000 and then wraps to 40000 - 65536 = -25536.
    wfmSetVerticalPosition(&waveform, 40000.9);
    EXPECT_EQ(-25536, getShortVertPos(&waveform));
}

TEST(VertPosition, ConsumeVertSettingsReportsTheChannelNumberModuloFourAndItsPosition)
{
    fwtest::LogCapture log;
    // 5 % 4 selects record 1, logged as channel 2. The expected 0.000000 needs that record to be
    // still zero.
    consumeVertSettings(5);
    chanPositions[1].position = 2.5f;
    consumeVertSettings(1);
    chanPositions[1].position = 0.0f;
    EXPECT_EQ((std::vector<std::string>{"RTL: New position received by channel 2: 0.000000.\n",
                                        "RTL: New position received by channel 2: 2.500000.\n"}),
              log.lines());
}

}  // namespace
