/*
 * Holds an optional waveform model for each of four input channels and evaluates it at a phase
 * counted in periods. The shell commands turn integer millivolts, picoseconds and permille into a
 * model and store it under one lock; the acqboard functions copy it out under that lock and
 * calculate on the copy. A channel without a model falls back to a unit sine and the caller's own
 * period. Setting or clearing advances a generation number, so a reader can notice changes by
 * comparing it.
 */
#include "input_signal_sim.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "front_end_sim.h"
#include "shellSym.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFullRateSeconds = 0.4e-9;

struct Models {
    std::mutex m;
    InputSignalModel model[4];
    bool on[4] = {false, false, false, false};
};
Models& models()
{
    // Never deleted, so the lock outlives static destruction for threads still running at exit.
    static Models* m = new Models;
    return *m;
}
std::atomic<uint32_t> generation{1};

double ramp(double from, double to, double x) { return from + (to - from) * std::clamp(x, 0.0, 1.0); }

double volts(const InputSignalModel& md, double p)
{
    // Keeps only the fraction of the period: -0.25 becomes 0.75.
    p -= std::floor(p);
    double v = md.base;
    switch (md.shape) {
    case INPUT_SINE:
        v = md.base + md.amplitude * std::sin(2.0 * kPi * p);
        break;
    case INPUT_PULSE: {
        const double top = md.base + md.amplitude;
        const double rise = md.start, fall = md.start + md.width;
        // With start 0.8 and width 0.4 the fall is at 1.2, so p = 0.1 is taken as 1.1 and is still
        // at the top.
        double x = p < rise ? p + 1.0 : p;   // the fall may wrap past the period's end
        // With a zero edge both ramp ranges are empty, so neither division is reached.
        if (x >= rise && x < rise + md.edge)
            v = ramp(md.base, top, (x - rise) / md.edge);
        else if (x >= rise + md.edge && x < fall)
            v = top;
        else if (x >= fall && x < fall + md.edge)
            v = ramp(top, md.base, (x - fall) / md.edge);
        break;
    }
    case INPUT_NRZ: {
        const int n = md.bits > 0 ? md.bits : 1;
        const double at = p * n;
        // A tiny negative phase can round to exactly 1.0 above, making at equal n; the remainder
        // turns that into bit 0.
        const int bit = static_cast<int>(at) % n;
        const int before = (bit + n - 1) % n;
        // The lowest bit comes first: pattern 0x5 of 4 bits gives high, low, high, low.
        const auto level = [&](int b) { return md.base + ((md.pattern >> b & 1u) != 0 ? md.amplitude : 0.0); };
        const double into = (at - std::floor(at)) / n;   // periods since the boundary
        // The edge is a fraction of the whole period, not of a bit. With 4 bits and edge 0.05, p =
        // 0.26 lies 0.01 past the boundary, a fifth of the way from bit 0 to bit 1.
        v = md.edge > 0.0 && into < md.edge ? ramp(level(before), level(bit), into / md.edge) : level(bit);
        break;
    }
    default:
        break;
    }
    // Limits symmetrically about 0 V, not about the base; zero turns clipping off.
    if (md.clip > 0.0)
        v = std::clamp(v, -md.clip, md.clip);
    return v;
}

}  // namespace

// A negative ch sets all four channels.
void inputSignalSimSet(int ch, const InputSignalModel& model)
{
    Models& m = models();
    {
        std::lock_guard<std::mutex> hold(m.m);
        for (int c = 0; c < 4; ++c) {
            if (ch >= 0 && c != ch)
                continue;
            m.model[c] = model;
            m.on[c] = true;
        }
    }
    // Advanced after the store, so whoever sees the new number also finds the new model.
    generation.fetch_add(1);
}

void inputSignalSimClear(int ch)
{
    Models& m = models();
    {
        std::lock_guard<std::mutex> hold(m.m);
        for (int c = 0; c < 4; ++c)
            if (ch < 0 || c == ch)
                m.on[c] = false;
    }
    generation.fetch_add(1);
}

// Leaves *model untouched when it returns false.
bool inputSignalSimGet(int ch, InputSignalModel* model)
{
    Models& m = models();
    std::lock_guard<std::mutex> hold(m.m);
    if (!m.on[ch & 3])
        return false;
    *model = m.model[ch & 3];
    return true;
}

int boardSignal(int ch, int shape, int amplitudeMv, int baseMv, int periodPs, int startPermille, int widthPermille,
                int edgePermille, int clipMv)
{
    if (ch < -1 || ch > 3 || shape < INPUT_SINE || shape > INPUT_PULSE || periodPs < 0 || clipMv < 0 ||
        edgePermille < 0 || widthPermille < 0)
        return -1;
    InputSignalModel md;
    md.shape = shape;
    md.amplitude = amplitudeMv / 1000.0;
    md.base = baseMv / 1000.0;
    md.periodSeconds = periodPs * 1e-12;
    md.start = startPermille / 1000.0;
    md.width = widthPermille / 1000.0;
    md.edge = edgePermille / 1000.0;
    md.clip = clipMv / 1000.0;
    inputSignalSimSet(ch, md);
    return 0;
}

int boardSignalNrz(int ch, int amplitudeMv, int baseMv, int periodPs, int pattern, int bits, int edgePermille,
                   int clipMv)
{
    if (ch < -1 || ch > 3 || bits < 1 || bits > 32 || periodPs < 0 || clipMv < 0 || edgePermille < 0)
        return -1;
    InputSignalModel md;
    md.shape = INPUT_NRZ;
    md.amplitude = amplitudeMv / 1000.0;
    md.base = baseMv / 1000.0;
    md.periodSeconds = periodPs * 1e-12;
    // The cast keeps all 32 bits, so -1 means 32 ones.
    md.pattern = static_cast<uint32_t>(pattern);
    md.bits = bits;
    md.edge = edgePermille / 1000.0;
    md.clip = clipMv / 1000.0;
    inputSignalSimSet(ch, md);
    return 0;
}

int boardSignalOff(int ch)
{
    if (ch < -1 || ch > 3)
        return -1;
    inputSignalSimClear(ch);
    return 0;
}

int boardSignalShow(int ch)
{
    InputSignalModel md;
    if (!inputSignalSimGet(ch, &md)) {
        std::printf("channel %d: the board's sine\n", ch);
        return 0;
    }
    std::printf("channel %d: shape %d, amplitude %g V, base %g V, period %g s, start %g, width %g, edge %g, "
                "pattern 0x%x of %d bits, clip %g V\n",
                ch, md.shape, md.amplitude, md.base, md.periodSeconds, md.start, md.width, md.edge, md.pattern, md.bits,
                md.clip);
    return 1;
}

SHELL_FUNC(boardSignal);
SHELL_FUNC(boardSignalNrz);
SHELL_FUNC(boardSignalOff);
SHELL_FUNC(boardSignalShow);

namespace acqboard {

uint32_t inputSignalGeneration() { return generation.load(); }

bool inputSignalOn(int ch)
{
    Models& m = models();
    std::lock_guard<std::mutex> hold(m.m);
    return m.on[ch & 3];
}

int64_t inputSignalPeriodUnits(int ch, int64_t ownPeriod)
{
    InputSignalModel md;
    if (!inputSignalSimGet(ch, &md))
        return ownPeriod;
    // Even, so that the two converters keep their samples from one period to the next.
    int64_t units = std::llround(md.periodSeconds / kFullRateSeconds);
    // Rounds down to even: 10 ns is 25 units of 0.4 ns and becomes 24.
    units &= ~int64_t{1};
    // A period under 16 units, including zero, leaves the caller's period in force while the
    // model's shape still applies.
    return units >= 16 ? units : ownPeriod;
}

double inputSignalValue(int ch, double phase)
{
    InputSignalModel md;
    if (!inputSignalSimGet(ch, &md))
        return std::sin(2.0 * kPi * phase);
    return volts(md, phase) / FRONT_END_SIM_INPUT_VOLTS;
}

}  // namespace acqboard
