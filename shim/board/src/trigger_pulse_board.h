// Internal: how the trigger model (trigger_sim.cpp) asks the pulse qualification
// (trigger_pulse_sim.cpp) for the main events of a pulse class.
#pragma once
#include <vector>

namespace acqboard {

// The two extended timers, seconds.
struct PulseTimers {
    double t1 = 0.0, t2 = 0.0;
};
// Reads the timers' DACs and counters: register locks, so call it before the
// trigger model's lock.
PulseTimers triggerPulseTimers();

// The main source as the edge logic sees it: its channel, whether its sine crosses
// the level and, if so, its period (0.4 ns units) and the phase (periods) of the
// selected slope's edges; whether that slope is the falling one.
struct PulseSource {
    int channel;
    bool crosses;
    double period, phase;
    bool falling;
};
// The main events the extended logic's control byte and timers let through: their
// period and their phases in it (periods, in [-0.25, 0.75), ascending; one or more)
// as for the plain edges, or none (valid false).
struct PulseEvents {
    bool valid = false;
    double period = 0.0;
    std::vector<double> phases;
};
PulseEvents triggerPulseEvents(const PulseSource& source, int extlControl, const PulseTimers& timers);
// Whether the back door gives channel 0-3 a pulse train (a logic signal: no runts).
bool triggerPulseTrainOn(int channel);
// The train of channel 0-3: its period and high pulses' width (units); false: none.
bool triggerPulseTrain(int channel, double* period, double* width);

}  // namespace acqboard
