// A signal model for each channel's probe tip, in place of the board's sine
// (demux_acq_sim.h) while it is set: a sine, a pulse train or an NRZ bit pattern
// with its amplitude, base, period and clipping, so that what the firmware measures
// on the channel follows a signal a test describes. Without a model a channel keeps
// the sine of FRONT_END_SIM_INPUT_VOLTS volts and its own period.
//
// Shapes, over one period (phase 0 to 1, phase 0 at the input's origin):
//   sine   base + amplitude x sin(2 pi phase) (base the middle);
//   pulse  base until `start`, a linear rise over `edge`, base + amplitude until
//          start + width, a linear fall over `edge`, then base;
//   NRZ    `bits` bits of `pattern` (bit 0 first) of period / bits each, a bit 1
//          at base + amplitude and 0 at base, each change a linear ramp over
//          `edge` that ends on the bit boundary's far side.
// Every level is then limited to +/- clip volts (clip 0: not limited). Fractions
// are of the period. The front end takes the volts as it takes the sine.
#pragma once
#include <cstdint>

enum InputSignalShape : int { INPUT_SINE = 0, INPUT_PULSE = 1, INPUT_NRZ = 2 };

struct InputSignalModel {
    int shape = INPUT_SINE;
    double amplitude = 0.6;   // volts
    double base = 0.0;        // volts
    double periodSeconds = 0.0;   // 0: the channel's own sine period
    double start = 0.25;      // pulse: its rise, a fraction of the period
    double width = 0.25;      // pulse: from its rise to its fall
    double edge = 0.01;       // rise and fall time
    uint32_t pattern = 0;     // NRZ
    int bits = 0;
    double clip = 0.0;        // volts, 0: none
};

// Channel 0-3 (-1: all) takes the model; a period that is not at least 16 full-rate
// samples (0.4 ns each) keeps the channel's own.
void inputSignalSimSet(int ch, const InputSignalModel& model);
// Back to the board's sine (-1: all channels).
void inputSignalSimClear(int ch);
bool inputSignalSimGet(int ch, InputSignalModel* model);

// Shell: the model in whole units. shape 0 sine, 1 pulse, 2 NRZ; millivolts,
// picoseconds, per-mille fractions of the period (pulse start, width, edges) and,
// for NRZ, the pattern and its bit count. Returns 0, -1 for a bad argument.
int boardSignal(int ch, int shape, int amplitudeMv, int baseMv, int periodPs, int startPermille, int widthPermille,
                int edgePermille, int clipMv);
int boardSignalNrz(int ch, int amplitudeMv, int baseMv, int periodPs, int pattern, int bits, int edgePermille,
                   int clipMv);
int boardSignalOff(int ch);
int boardSignalShow(int ch);

namespace acqboard {
// Generation of the models: changes whenever one is set or cleared.
uint32_t inputSignalGeneration();
// Whether channel ch has a model, its period in full-rate samples, and its value at
// a phase (periods; any real) in units of the sine's amplitude
// (volts / FRONT_END_SIM_INPUT_VOLTS).
bool inputSignalOn(int ch);
int64_t inputSignalPeriodUnits(int ch, int64_t ownPeriod);
double inputSignalValue(int ch, double phase);
}  // namespace acqboard
