// The analog side of the simulated board's four channel trigger comparators for DC
// inputs (chips 0-3: alpha, beta, gamma, delta), as the comparator self-calibration
// and the level formula see them. While the back door has it on, or while an event's
// channel is CAL-coupled in the front end (its relays take the calibration reference,
// front_end_sim.h), it decides the MUT and DUT status bits (trigger_status_sim.h) for
// edge triggers on a channel (BTL MSRC/DTRIGSRC with the event-line bit) and for the
// main pattern logic (MSRC without that bit, MEVNTHSRC EVNTBO), in place of the sine
// model; a main event on the line, aux or fast edge stays the sine model's.
//
// The pattern logic: the event lines EVNT1-EVNT4 are the outputs of chips 0-3; each
// input n with MCLKSRCSELn ENABLE takes part, inverted when MINPUTn is NOTEVNTn; the
// logic ANDs them (a chip whose OutputSource is OFF holds its line low) and MANDNAND
// NAND inverts the result. Its rising edge is the main event.
//
// A chip serving channel ch (its OutputSource) and filter f (0 DC, 1 LFR for AC and
// low-frequency reject, 2 HFR) sees its input x in divisions:
//   x = input volts / TRIG_COMP_SIM_VOLTS_PER_DIV, the input being the channel's DC
//       input set through the back door or, when none is set, the calibration
//       reference (cal_source_sim.h); LFR removes the DC part (x = 0);
// and its output is high while
//   gain[chip][input] x x + offset[chip][input][f] (+ negOffset for a falling edge)
//       + 0.5   >   level DAC code / 4096
// with the level DAC code as the DAC chain received it (main chips TrigLevel 0/1,
// delayed chips TrigDelayLevel 0/1). The hysteresis DAC code h widens the switching
// point by half of (hystGain x h + hystOffset) fractions to the far side.
//
// An ACQINIT pulse re-arms: it takes the output as it is. A later load of the DAC
// chain (level or hysteresis) that switches the output in the selected slope's direction (rising
// for the positive slope, falling for the inverted line) asserts MUT (main chips) or
// DUT (delayed chips); nothing else sets them while the model is on.
#pragma once

#define TRIG_COMP_SIM_VOLTS_PER_DIV 0.1

// Turns the DC model on (1) or off (0); off is the power-on state. Returns 0.
int trigCompSimEnable(int on);
// Back door: the true gain (fractions of full scale a division) of chip 0-3 for its
// input 0 or 1 (channel 1/3 or 2/4). Returns 0, -1 for a bad chip or input.
int trigCompSimSetGain(int chip, int input, double fractionPerDivision);
// The true offset (fractions of full scale) for filter 0-2, or 3: the extra offset
// of a falling edge. Returns 0, -1 for bad arguments.
int trigCompSimSetOffset(int chip, int input, int filter, double fraction);
// The hysteresis band of chip 0-3: gain x hysteresis DAC code + offset fractions of
// full scale. Returns 0, -1 for a bad chip.
int trigCompSimSetHysteresis(int chip, double fractionPerCode, double offsetFraction);
// The DC input of channel 0-3 in volts; NaN: the calibration reference again.
// Returns 0, -1 for a bad channel.
int trigCompSimSetInput(int channel, double volts);
// Everything back to power-on: off, gain 0.036, offsets and hysteresis 0, inputs the
// reference.
void trigCompSimReset();
// The input (divisions) chip 0-3 compares now, and whether its output is high.
double trigCompSimDivisions(int chip);
int trigCompSimOutput(int chip);
