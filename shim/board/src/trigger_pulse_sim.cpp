// Pulse qualification of the simulated board's trigger model (trigger_pulse_sim.h).
// The pulse trains have their own lock, taken inside the trigger model's and never
// around anything else.
#include "trigger_pulse_sim.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "acqboard.h"
#include "front_end_sim.h"
#include "shellSym.h"
#include "sysLib.h"
#include "trigger_pulse_board.h"

namespace {

constexpr double kUnit = 0.4e-9;   // the board's time unit, seconds
constexpr double kGftClock = 12.8e-9;
constexpr unsigned kFastIdle = 2248;   // the fast DAC's code while the slow ramp times

// DAC chain indices of ETLFast and ETLSlow, timers 1 and 2; the GTL counters' first words.
constexpr int kFastDac[2] = {42, 40};
constexpr int kSlowDac[2] = {43, 41};
constexpr uint32_t kCounterWord[2] = {0x8F, 0x93};

// The timers' characteristic: the calibration store's typical values, as floats.
struct Characteristic {
    float rampFast, offsetFast, flopFast, rampSlow, offsetSlow, flopSlow, latency;
};
constexpr Characteristic kTimer[2] = {
    {2.44e-6f, 43.0f, 1.8e-10f, 1.3662e-4f, 4.0f, 4.6e-10f, 9.3e-8f},
    {2.401e-6f, 38.0f, 3.8e-10f, 1.37e-4f, 6.0f, 6e-10f, 1.1e-7f},
};

// Either polarity: the high pulses against timer 1, the low ones against timer 2.
// Timeouts: the selected state (or either) lasting timer 2.
enum Qualifier { NONE, INSIDE, OUTSIDE, NARROWER, WIDER, EITHER_NARROWER, EITHER_WIDER, STAYS, STAYS_EITHER };

Qualifier qualifierOf(int control)
{
    switch (control) {
    case 0x48: return INSIDE;
    case 0x90: return OUTSIDE;
    case 0x04: return NARROWER;
    case 0x1C: return WIDER;
    case 0x84: return EITHER_NARROWER;
    case 0x9C: return EITHER_WIDER;
    case 0xF0: return STAYS;
    case 0xFE: return STAYS_EITHER;
    default: return NONE;
    }
}

struct Train {
    double period = 0.0, width = 0.0;   // units; period 0: none
};

struct Trains {
    std::mutex m;
    Train channel[4];
};

Trains& trains()
{
    static auto* t = new Trains;   // board threads may reach it while the process exits
    return *t;
}

uint32_t windowWord(uint32_t word) { return __builtin_bswap32(sysBusRead32(ACQBOARD_GTL_BASE + 4 * word)); }

// Time after the ramp's start for a code `code` below `top`: the firmware's code
// formula turned round.
double rampTime(double flop, double ramp, double top, double code)
{
    const double divisor = std::trunc(top) - code;
    return divisor > 0.0 ? flop + ramp / divisor : flop + ramp;
}

double timerTime(int k)
{
    const Characteristic& c = kTimer[k];
    const unsigned fast = acqboard::frontEndDacValue(kFastDac[k]);
    const unsigned slow = acqboard::frontEndDacValue(kSlowDac[k]);
    uint32_t counter = 0;
    for (int b = 3; b >= 0; --b)
        counter = counter << 8 | (windowWord(kCounterWord[k] + static_cast<uint32_t>(b)) & 0xFF);
    if (fast != kFastIdle)
        return rampTime(c.flopFast, c.rampFast, c.offsetFast + 2048.0, fast);
    if (counter == 0)
        return rampTime(c.flopSlow, c.rampSlow, 4089.0 + c.offsetSlow, slow);
    return (static_cast<double>(counter) + 3.0) * kGftClock + c.latency +
           rampTime(c.flopSlow, c.rampSlow, c.offsetSlow + 4089.0, slow);
}

double fraction(double x) { return x - std::floor(x); }

// A phase as the plain edges have it, in [-0.25, 0.75).
double edgePhase(double x) { return fraction(x + 0.25) - 0.25; }

bool qualifies(Qualifier q, double width, const acqboard::PulseTimers& t)
{
    switch (q) {
    case INSIDE: return width > t.t1 && width < t.t2;
    case OUTSIDE: return width < t.t1 || width > t.t2;
    case NARROWER: return width < t.t1;
    case WIDER: return width > t.t1;
    default: return false;
    }
}

}  // namespace

namespace acqboard {

PulseTimers triggerPulseTimers() { return {timerTime(0), timerTime(1)}; }

bool triggerPulseTrain(int channel, double* period, double* width)
{
    Trains& t = trains();
    std::lock_guard<std::mutex> hold(t.m);
    const Train& train = t.channel[channel & 3];
    *period = train.period;
    *width = train.width;
    return train.period > 0.0;
}

bool triggerPulseTrainOn(int channel)
{
    Trains& t = trains();
    std::lock_guard<std::mutex> hold(t.m);
    return t.channel[channel & 3].period > 0.0;
}

PulseEvents triggerPulseEvents(const PulseSource& source, int extlControl, const PulseTimers& timers)
{
    const Qualifier q = qualifierOf(extlControl);
    // Channels 0-3, or 4: the fast-edge generator, which has no train of its own.
    if (q == NONE || source.channel < 0 || source.channel > 4)
        return {};
    Train train;
    if (source.channel <= 3) {
        Trains& t = trains();
        std::lock_guard<std::mutex> hold(t.m);
        train = t.channel[source.channel];
    }
    // Phases (periods) of the rising and falling edges.
    double period, rising, falling;
    if (train.period > 0.0) {
        period = train.period;
        rising = 0.0;
        falling = train.width / train.period;
    } else if (source.crosses && source.period > 0.0) {
        period = source.period;
        const double other = 0.5 - source.phase;
        rising = source.falling ? other : source.phase;
        falling = source.falling ? source.phase : other;
    } else {
        return {};
    }
    const double opens = source.falling ? falling : rising;
    const double closes = source.falling ? rising : falling;
    const double share = fraction(closes - opens);
    if (share <= 0.0)
        return {};
    const double seconds = period * kUnit;
    const double high = fraction(falling - rising) * seconds, low = seconds - high;
    std::vector<double> phases;
    switch (q) {
    case EITHER_NARROWER:
    case EITHER_WIDER: {
        const bool narrower = q == EITHER_NARROWER;
        if (narrower ? high < timers.t1 : high > timers.t1)
            phases.push_back(falling);
        if (narrower ? low < timers.t2 : low > timers.t2)
            phases.push_back(rising);
        break;
    }
    case STAYS:
        // The selected state: the one the slope opens.
        if (share * seconds > timers.t2)
            phases.push_back(opens + timers.t2 / seconds);
        break;
    case STAYS_EITHER:
        if (high > timers.t2)
            phases.push_back(rising + timers.t2 / seconds);
        if (low > timers.t2)
            phases.push_back(falling + timers.t2 / seconds);
        break;
    default:
        if (qualifies(q, share * seconds, timers))
            phases.push_back(closes);
        break;
    }
    if (phases.empty())
        return {};
    PulseEvents e;
    e.valid = true;
    e.period = period;
    for (double& p : phases)
        p = edgePhase(p);
    std::sort(phases.begin(), phases.end());
    e.phases = phases;
    return e;
}

}  // namespace acqboard

int triggerSimSetPulseWidth(int channel, double periodSeconds, double widthSeconds)
{
    if (channel < 0 || channel > 3 || !(periodSeconds >= 0.0) || !(widthSeconds >= 0.0))
        return -1;
    Train train;
    if (periodSeconds > 0.0 && widthSeconds > 0.0) {
        if (widthSeconds >= periodSeconds)
            return -1;
        train = Train{periodSeconds / kUnit, widthSeconds / kUnit};
    }
    Trains& t = trains();
    std::lock_guard<std::mutex> hold(t.m);
    t.channel[channel] = train;
    return 0;
}

double triggerSimPulseTimer(int timer)
{
    if (timer != 1 && timer != 2)
        return -1.0;
    return timerTime(timer - 1);
}

SHELL_FUNC(triggerSimSetPulseWidth);
SHELL_FUNC(triggerSimPulseTimer);
