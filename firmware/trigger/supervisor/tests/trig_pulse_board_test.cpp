// Pulse classes on the simulated board: the timers' codes read back there as the
// times the firmware asked for, and acquisitions trigger only on the pulses the
// programmed class and limits let through; the others complete as auto triggers.
#include <gtest/gtest.h>

#include <cmath>

#include "demux_acq_sim.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_extl.h"
#include "trig_test_board.h"
#include "trigger/trig_pulse.h"
#include "trigger/trig_source.h"
#include "trigger/trig_supervisor.h"
#include "trigger_pulse_sim.h"
#include "trigger_sim.h"

using namespace trigcode;
using namespace trigtest;

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

constexpr uint32_t kFrameStart = 1024, kFrameBytes = 768;

void acqInit(int level) { raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, level, nullptr); }

class TrigPulseBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxRequireInitOf(&EXTL);
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(false);
        triggerSimReset();
        for (int ch = 0; ch < 4; ++ch)
            triggerSimSetPulseWidth(ch, 0, 0);
        setupTrigSupervisor();
        const int32_t first = kFrameStart / 32, last = (kFrameStart + kFrameBytes - 32) / 32;
        raxWrite(demuxRegister(DEMUX_AGSTARTMSB), 0, 0, 0, nullptr);
        raxWrite(demuxRegister(DEMUX_AGSTARTLSB), 0, 0, first, nullptr);
        raxWrite(demuxRegister(DEMUX_AGSTOPMSB), 0, 0, 0, nullptr);
        raxWrite(demuxRegister(DEMUX_AGSTOPLSB), 0, 0, last, nullptr);
        acqInit(1);
    }
    void TearDown() override
    {
        for (int ch = 0; ch < 4; ++ch)
            triggerSimSetPulseWidth(ch, 0, 0);
        acqInit(1);
        triggerSimReset();
    }

    // Acquires one frame: true when the trigger model triggered it on a main event,
    // false when it completed as an auto trigger.
    static bool triggers()
    {
        const int64_t triggered = triggerSimAcqTriggers(), automatic = triggerSimAutoTriggers();
        acqInit(0);
        const bool done = demuxAcqSimTrigger();
        acqInit(1);
        EXPECT_TRUE(done);
        EXPECT_EQ(1, (triggerSimAcqTriggers() - triggered) + (triggerSimAutoTriggers() - automatic));
        return triggerSimAcqTriggers() > triggered;
    }
};

// Every range's codes, written by the firmware, read back on the board as the time
// asked for, within a few codes' resolution.
TEST_F(TrigPulseBoard, TimerCodesReadBackAsTheTimesAskedFor)
{
    struct Case {
        int32_t timer;
        double seconds;
    } cases[] = {
        {TIMER_1, 5e-9},  {TIMER_1, 2e-8},   {TIMER_2, 3.5e-8}, {TIMER_1, 3.6e-8}, {TIMER_2, 2e-7},
        {TIMER_1, 5.1e-7}, {TIMER_1, 5.2e-7}, {TIMER_2, 9e-7},  {TIMER_2, 1e-3},  {TIMER_1, 1.0},
    };
    for (const Case& c : cases) {
        setPulseWidthLimit(c.timer, c.seconds);
        EXPECT_NEAR(c.seconds, triggerSimPulseTimer(c.timer == TIMER_1 ? 1 : 2), c.seconds * 0.01 + 1e-9)
            << c.seconds;
    }
    EXPECT_EQ(-1.0, triggerSimPulseTimer(3));
}

// One table: the class, its limits and a pulse train on channel 1; whether the
// acquisition triggers, and where (thousandths of the train's period) when it does.
TEST_F(TrigPulseBoard, PulseClassesTriggerOnlyOnTheirPulses)
{
    enum Kind { WIDTH, GLITCH };
    struct Case {
        const char* what;
        Kind kind;
        int32_t polarity, condition;
        double low, high;   // width: timers 1 and 2; glitch: the width
        double period, width;
        bool fires;
        int phase;
    } cases[] = {
        {"inside, pulse between", WIDTH, TRIGslopePositive, TRIGwhenInside, 1e-7, 3e-7, 1e-6, 2e-7, true, 200},
        {"inside, pulse too short", WIDTH, TRIGslopePositive, TRIGwhenInside, 1e-7, 3e-7, 1e-6, 5e-8, false, 0},
        {"inside, pulse too long", WIDTH, TRIGslopePositive, TRIGwhenInside, 1e-7, 3e-7, 1e-6, 4e-7, false, 0},
        {"outside, pulse short", WIDTH, TRIGslopePositive, TRIGwhenOutside, 1e-7, 3e-7, 1e-6, 5e-8, true, 50},
        {"outside, pulse between", WIDTH, TRIGslopePositive, TRIGwhenOutside, 1e-7, 3e-7, 1e-6, 2e-7, false, 0},
        {"outside, pulse long", WIDTH, TRIGslopePositive, TRIGwhenOutside, 1e-7, 3e-7, 1e-6, 4e-7, true, 400},
        // Negative polarity measures the low time (period - width), ending on the rise.
        {"inside, low pulse", WIDTH, TRIGslopeNegative, TRIGwhenInside, 1e-7, 3e-7, 1e-6, 8e-7, true, 0},
        {"inside, low pulse too long", WIDTH, TRIGslopeNegative, TRIGwhenInside, 1e-7, 3e-7, 1e-6, 2e-7, false, 0},
        // Limits in the GTL range.
        {"inside, GTL limits", WIDTH, TRIGslopePositive, TRIGwhenInside, 6e-7, 9e-7, 2e-6, 7e-7, true, 350},
        {"inside, GTL limits, long", WIDTH, TRIGslopePositive, TRIGwhenInside, 6e-7, 9e-7, 2e-6, 9.5e-7, false, 0},
        {"glitch accept, narrower", GLITCH, TRIGslopePositive, TRIGglitchAccept, 1.5e-7, 0, 1e-6, 1e-7, true, 100},
        {"glitch accept, wider", GLITCH, TRIGslopePositive, TRIGglitchAccept, 1.5e-7, 0, 1e-6, 2e-7, false, 0},
        {"glitch reject, wider", GLITCH, TRIGslopePositive, TRIGglitchReject, 1.5e-7, 0, 1e-6, 2e-7, true, 200},
        {"glitch reject, narrower", GLITCH, TRIGslopePositive, TRIGglitchReject, 1.5e-7, 0, 1e-6, 1e-7, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kind == WIDTH)
            selectPulseWidthTrigger(45, WFMch1, c.polarity, c.condition, c.high, c.low);
        else
            selectPulseGlitchTrigger(45, WFMch1, c.polarity, c.condition, c.low);
        ASSERT_EQ(0, triggerSimSetPulseWidth(0, c.period, c.width));
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(c.fires, triggers()) << "frame " << frame;
            if (c.fires) {
                EXPECT_EQ(c.phase, triggerSimMainPhase()) << "frame " << frame;
            }
        }
    }
}

// Without a train the trigger sees channel 1's sine: at the middle level its high
// pulse lasts half of its 1 us period and ends at the falling crossing.
TEST_F(TrigPulseBoard, TheChannelsSineGivesTheWidthWithoutATrain)
{
    setDac(DAC_TrigLevel, 0, 2047);
    selectPulseWidthTrigger(45, WFMch1, TRIGslopePositive, TRIGwhenInside, 6e-7, 4e-7);
    EXPECT_TRUE(triggers());
    EXPECT_EQ(500, triggerSimMainPhase());
    selectPulseWidthTrigger(45, WFMch1, TRIGslopePositive, TRIGwhenInside, 4.5e-7, 1e-7);
    EXPECT_FALSE(triggers());
    // A train on another channel changes nothing here.
    ASSERT_EQ(0, triggerSimSetPulseWidth(1, 1e-6, 2e-7));
    EXPECT_FALSE(triggers());
}

// A timeout fires its time into a state that lasts longer (the 200 ns high pulses:
// at 100 ns), never on a shorter one; the back door refuses trains that are not pulses.
TEST_F(TrigPulseBoard, TimeoutsOnTheTrainAndBadTrains)
{
    ASSERT_EQ(0, triggerSimSetPulseWidth(0, 1e-6, 2e-7));
    selectTimeoutTimePolarity(WFMch1, TRIGstaysHigh, 1e-7);
    EXPECT_TRUE(triggers());
    EXPECT_EQ(100, triggerSimMainPhase());
    selectTimeoutTimePolarity(WFMch1, TRIGstaysHigh, 3e-7);
    EXPECT_FALSE(triggers());
    // The power-on edge trigger takes the sine's edges, train or not.
    setupTrigSupervisor();
    EXPECT_TRUE(triggers());

    EXPECT_EQ(-1, triggerSimSetPulseWidth(4, 1e-6, 2e-7));
    EXPECT_EQ(-1, triggerSimSetPulseWidth(0, 1e-6, 1e-6));
    EXPECT_EQ(-1, triggerSimSetPulseWidth(0, -1e-6, 2e-7));
    EXPECT_EQ(-1, triggerSimSetPulseWidth(0, 1e-6, NAN));
}

}  // namespace
