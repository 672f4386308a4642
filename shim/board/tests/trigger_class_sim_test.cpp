// Which main events the extended trigger logic lets through, class by class, for
// signals whose answer is worked out by hand: channel 1's 1 us period with its
// comparator high from phase 0.1 to 0.4 (a high pulse of 300 ns, a low one of 700 ns).
#include <gtest/gtest.h>

#include <vector>

#include "trigger_pulse_sim.h"
#include "../src/trigger_pulse_board.h"

namespace {

using acqboard::PulseEvents;
using acqboard::PulseSource;
using acqboard::PulseTimers;

constexpr double kPeriod = 2500.0;   // 1 us in 0.4 ns units

// The rising slope selected: its edge at 0.1; the falling slope: its edge at 0.4.
PulseSource rising() { return {0, true, kPeriod, 0.1, false}; }
PulseSource falling() { return {0, true, kPeriod, 0.4, true}; }

struct Case {
    const char* what;
    int control;
    PulseSource source;
    PulseTimers timers;           // seconds
    std::vector<double> phases;   // of the events, periods; none: no events
};

}  // namespace

TEST(TriggerClassSim, ExtendedLogicClassesLetThroughTheQualifyingPulses)
{
    const Case cases[] = {
        {"glitch below 400 ns, high pulses", 0x04, rising(), {400e-9, 0}, {0.4}},
        {"glitch either below 400 ns: the high pulse", 0x84, rising(), {400e-9, 400e-9}, {0.4}},
        {"glitch either below 800 ns: both, each at its end", 0x84, rising(), {800e-9, 800e-9}, {0.1, 0.4}},
        {"glitch either below 200 ns: none", 0x84, rising(), {200e-9, 200e-9}, {}},
        {"glitch either below 800 ns on the falling slope: the same", 0x84, falling(), {800e-9, 800e-9}, {0.1, 0.4}},
        {"glitch either above 400 ns: the low pulse", 0x9C, rising(), {400e-9, 400e-9}, {0.1}},
        {"glitch either above 200 ns: both", 0x9C, rising(), {200e-9, 200e-9}, {0.1, 0.4}},
        {"glitch either: the low pulse against timer 2", 0x84, rising(), {800e-9, 200e-9}, {0.4}},
        {"stays high 200 ns: 200 ns into the high state", 0xF0, rising(), {1.0, 200e-9}, {0.3}},
        {"stays high 400 ns: the 300 ns high state never does", 0xF0, rising(), {1.0, 400e-9}, {}},
        {"stays low 400 ns: 400 ns into the low state", 0xF0, falling(), {1.0, 400e-9}, {-0.2}},
        {"stays either 400 ns: only the low state", 0xFE, rising(), {1.0, 400e-9}, {-0.2}},
        {"stays either 200 ns: both states", 0xFE, rising(), {1.0, 200e-9}, {0.3, 0.6}},
        {"stays either 800 ns: neither", 0xFE, rising(), {1.0, 800e-9}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PulseEvents e = acqboard::triggerPulseEvents(c.source, c.control, c.timers);
        EXPECT_EQ(e.valid, !c.phases.empty());
        if (!e.valid)
            continue;
        EXPECT_DOUBLE_EQ(e.period, kPeriod);
        ASSERT_EQ(e.phases.size(), c.phases.size());
        for (std::size_t k = 0; k < c.phases.size(); ++k)
            EXPECT_NEAR(e.phases[k], c.phases[k], 1e-9) << k;
    }
}

// A source that never crosses its level has no pulses to qualify.
TEST(TriggerClassSim, ASourceWithoutCrossingsGivesNoEvents)
{
    for (int control : {0x84, 0x9C, 0xF0, 0xFE}) {
        SCOPED_TRACE(control);
        EXPECT_FALSE(acqboard::triggerPulseEvents({0, false, kPeriod, 0.0, false}, control, {1.0, 1e-9}).valid);
    }
}
