// Time-interpolator limits: selection, tracking, pacing and the smoothed update.
#include <gtest/gtest.h>

#include <cmath>

#include "acquisition/ti_limits.h"
#include "run_in_task.h"
#include "trigger/trigger_status.h"

using fwtest::LogCapture;
using fwtest::runInTaskState;

namespace {

// Entry (0, 0) with averages 100 and 900, full scale 800, weight w.
TiCalEntry& selectEntry(float w = 0.25f)
{
    cc_acqTICons[0][0] = TiCalEntry{};
    TiCalEntry& e = cc_acqTICons[0][0];
    e.fullScale = 800;
    e.minAvg = 100.0f;
    e.maxAvg = 900.0f;
    e.avgWeight = w;
    e.gain = 1234;
    e.zeroOffset = 77;
    assignTIcalScaling(0, 0);
    return e;
}

// Tracks lo and hi, then enough counts between them to reach `samples`.
void track(unsigned lo, unsigned hi, int samples)
{
    trackTIlimits(lo);
    trackTIlimits(hi);
    for (int i = 2; i < samples; ++i)
        trackTIlimits((lo + hi) / 2);
}

}  // namespace

TEST(TiLimits, SelectionCrossesTheExtremesSoCountsPullThemApart)
{
    TiCalEntry& e = selectEntry();
    EXPECT_EQ(&e, tiCalVals);
    EXPECT_EQ(900, e.minSeen);
    EXPECT_EQ(100, e.maxSeen);
    // A count between the averages becomes minSeen only; a larger one then maxSeen.
    trackTIlimits(500);
    EXPECT_EQ(500, e.minSeen);
    EXPECT_EQ(100, e.maxSeen);
    trackTIlimits(600);
    EXPECT_EQ(500, e.minSeen);
    EXPECT_EQ(600, e.maxSeen);
    EXPECT_EQ(2, e.sampleCount);
    EXPECT_EQ(1u, assignTIcalScaling(1, 1));
    EXPECT_EQ(&cc_acqTICons[1][1], tiCalVals);
}

TEST(TiLimits, SpreadLimitsAreNineAndElevenTenthsOfFullScaleInclusive)
{
    struct Case {
        unsigned lo, hi;
        int result;
    } cases[] = {{100, 820, 0}, {100, 980, 0}, {100, 819, -1}, {100, 981, -1}};
    for (const Case& c : cases) {
        TiCalEntry& e = selectEntry();
        track(c.lo, c.hi, 9000);
        tiTweekTime = 1;
        EXPECT_EQ(c.result, calTIlimits(800, 9000)) << c.hi - c.lo;
        EXPECT_EQ(0, tiTweekTime);
        EXPECT_EQ(0, e.sampleCount);   // restarted either way
        if (c.result < 0) {
            EXPECT_EQ(1234, e.gain);
            EXPECT_FLOAT_EQ(100.0f, e.minAvg);
        }
    }
}

TEST(TiLimits, AcceptedUpdateSmoothsAndRederivesGainAndZeroOffset)
{
    TiCalEntry& e = selectEntry(0.25f);
    track(120, 940, 9000);
    tiTweekTime = 1;
    ASSERT_EQ(0, calTIlimits(800, 9000));
    EXPECT_FLOAT_EQ(105.0f, e.minAvg);   // 100 + 0.25 x (120 - 100)
    EXPECT_FLOAT_EQ(910.0f, e.maxAvg);   // 900 + 0.25 x (940 - 900)
    // Span 800 over (805 - 2.5) counts; zero offset = trunc(105 + 1 + 0.5).
    EXPECT_EQ(static_cast<int32_t>(std::trunc(800.0f / 802.5f * 32767.0f)), e.gain);
    EXPECT_EQ(106, e.zeroOffset);
    EXPECT_EQ(910, e.minSeen);   // tracking restarted from the new averages
    EXPECT_EQ(105, e.maxSeen);
}

TEST(TiLimits, NoUpdateBeforeEnoughCountsOrBeforeItIsDue)
{
    TiCalEntry& e = selectEntry();
    track(120, 940, 8999);
    setTIautoTrigFlag(1);
    tiTweekTime = 1;
    EXPECT_EQ(0, calTIlimits(800, 9000));
    EXPECT_EQ(0, e.autoTrigSeen);   // cleared
    EXPECT_EQ(1, tiTweekTime);      // still due
    EXPECT_EQ(1234, e.gain);

    // Due once per tiTweekSeconds of clock time: the pacing makes one update due,
    // a second attempt right after changes nothing.
    tiTweekTime = 0;
    timeTIadjust();
    ASSERT_EQ(1, tiTweekTime);
    trackTIlimits(500);
    ASSERT_EQ(0, calTIlimits(800, 9000));
    const int32_t gain = e.gain;
    EXPECT_NE(1234, gain);
    track(100, 980, 9000);
    timeTIadjust();
    EXPECT_EQ(0, tiTweekTime);
    EXPECT_EQ(0, calTIlimits(800, 9000));
    EXPECT_EQ(gain, e.gain);
    EXPECT_EQ(9000, e.sampleCount);
}

TEST(TiLimits, AutoTriggeredCycleRejectsTheDueUpdateAndLatches)
{
    TiCalEntry& e = selectEntry();
    triggerSystemAutoTriggerLatch = 0;
    track(120, 940, 9000);
    EXPECT_EQ(2, setTIautoTrigFlag(2));
    EXPECT_EQ(2, triggerSystemAutoTriggerLatch);
    tiTweekTime = 1;
    EXPECT_EQ(-1, calTIlimits(800, 9000));
    EXPECT_EQ(1234, e.gain);
    EXPECT_EQ(0, e.sampleCount);
    EXPECT_EQ(0, e.autoTrigSeen);
    triggerSystemAutoTriggerLatch = 0;
}

TEST(TiLimits, TrackingWithoutEntryAndBadSelectionsAssert)
{
    LogCapture log;
    tiCalVals = nullptr;
    EXPECT_EQ(1, runInTaskState([] { trackTIlimits(5); }));
    EXPECT_EQ(1, log.count("Assertion failed: tiCalVals != 0"));
    EXPECT_EQ(1, runInTaskState([] { assignTIcalScaling(2, 0); }));
    EXPECT_EQ(1, log.count("Assertion failed: mode < MAX_TI_MODES"));
    EXPECT_EQ(1, runInTaskState([] { assignTIcalScaling(0, 2); }));
    EXPECT_EQ(1, log.count("Assertion failed: interpolator < MAX_TI_HW"));
}
