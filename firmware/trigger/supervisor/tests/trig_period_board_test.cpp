// The period measurement against the simulated board's own trigger model: the main
// and delayed events fire on the channel's edges, and the status and delta-counter
// words the board sets at each ACQINIT pulse give back the channel's period.
#include <gtest/gtest.h>

#include <cmath>

#include "acq_trigger_sim.h"
#include "trig_test_board.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_source.h"
#include "trigger/trig_status.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_logic.h"
#include "trigger_sim.h"
#include "trigger_status_sim.h"

using namespace trigtest;

const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

namespace {

constexpr double kTiClock = 3.2e-9;

class TrigPeriodBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        acqTriggerSimInstall();
        triggerSimReset();
        triggerStatusSimReset();
        setupTrigSupervisor();   // loads the comparators: the model places the triggers
        ASSERT_EQ(triggerSimActive(), 1);
    }
    void TearDown() override { triggerStatusSimReset(); }
};

// Periods above 1 us come from one delta; shorter ones from the average over 100
// delayed events, which resolves a hundredth of a clock.
TEST_F(TrigPeriodBoard, PeriodOfAPeriodicChannelWithinTheCountersResolution)
{
    struct Case {
        int channel;
        int32_t source;
        double period;     // 0: the board's own sine
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {0, trigcode::WFMch1, 1.5e-6, 1.5e-6, kTiClock},
        {0, trigcode::WFMch1, 4.17e-6, 4.17e-6, kTiClock},
        {1, trigcode::WFMch2, 0.0, 1.5e-6, kTiClock},   // channel 2's own 1.5 us sine
        {2, trigcode::WFMch3, 3.3e-7, 3.3e-7, kTiClock / 50},
        {3, trigcode::WFMch4, 7.5e-7, 7.5e-7, kTiClock / 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        SCOPED_TRACE(c.period);
        triggerStatusSimReset();
        ASSERT_EQ(triggerStatusSimSetPeriod(c.channel, c.period), 0);
        const int before = triggerStatusSimSequences();
        const double period = doPeriodMeas(c.source);
        EXPECT_NEAR(period, c.expected, c.tolerance);
        EXPECT_GT(triggerStatusSimSequences(), before);
    }
}

TEST_F(TrigPeriodBoard, StatusWordsFollowTheSequence)
{
    triggerStatusSimSetPeriod(0, 2e-6);
    selectDelayTriggerSetup(1, trigcode::TRIGdelayByTime, 4e-7);
    resetTriggerLogic();
    EXPECT_EQ(readTrigStatus(2), 1);   // EPTHO
    EXPECT_EQ(readTrigStatus(5), 1);   // holdoff complete
    EXPECT_EQ(readTrigStatus(0), 1);   // MUT
    EXPECT_EQ(readTrigStatus(1), 1);   // DUT
    EXPECT_EQ(readTrigStatus(3), 0);   // PMS bits 0-1: no retry
    double delta = 0.0;
    rdDeltaCtrHwAction(&delta);
    EXPECT_NEAR(delta, 2e-6, kTiClock);

    // A channel that never triggers: the holdoff ends, no event comes.
    triggerStatusSimSilence(0, 1);
    resetTriggerLogic();
    EXPECT_EQ(readTrigStatus(2), 1);
    EXPECT_EQ(readTrigStatus(0), 0);
    EXPECT_EQ(readTrigStatus(1), 0);
    EXPECT_EQ(triggersWithinFor(3, 46), 0);
}

TEST_F(TrigPeriodBoard, ChannelThatNeverTriggersMeasuresZero)
{
    ASSERT_EQ(triggerStatusSimSilence(0, 1), 0);
    EXPECT_EQ(doPeriodMeas(trigcode::WFMch1), 0.0);
    // The other channels still trigger.
    EXPECT_NEAR(doPeriodMeas(trigcode::WFMch2), 1.5e-6, kTiClock);
    EXPECT_EQ(triggerStatusSimSilence(4, 1), -1);
    EXPECT_EQ(triggerStatusSimSetPeriod(-1, 1e-6), -1);
}

}  // namespace
