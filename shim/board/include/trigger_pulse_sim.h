// Pulse qualification in the simulated board's trigger model (trigger_sim.h).
//
// When the main event's handling source (BTL MEVNTHSRC) is EVNTE, the extended trigger
// logic decides which pulses of the main source channel (the event line MSRC bit 0
// selects, with or without its edge bit) fire the main event, by the control byte
// last shifted into it (GTL word 205) and its two timers:
//   0x48 width inside:   timer 1 < width < timer 2
//   0x90 width outside:  width < timer 1 or width > timer 2
//   0x04 glitch accept:  width < timer 1
//   0x1C glitch reject:  width > timer 1
//   0x84 glitch accept, either polarity: high pulses < timer 1, low pulses < timer 2
//   0x9C glitch reject, either polarity: high pulses > timer 1, low pulses > timer 2
//   0xF0 timeout: the state the slope opens lasts longer than timer 2
//   0xFE timeout, either state: high or low lasting longer than timer 2
// The pulse is the one the selected slope opens (MSRC bit 1 clear: a high pulse from a
// rising edge; set: a low pulse from a falling edge); the event fires at the edge that
// closes a qualifying pulse (either polarity: each pulse's closing edge), a timeout's
// timer 2 after the edge that opened its state. The either-state timeout with EVENTD
// SLIVERD restarts on both edges of the delayed event line (its comparator carries
// the level; the main one is set below the signal). The other control bytes under EVNTE
// (setup/hold, time patterns) are the logic's (trigger_sim.h); any other fires nothing,
// so the frames complete as auto triggers.
//
// Each timer's time is read back from its DAC channels (ETLFast, ETLSlow) and its GTL
// counter (EX1CNTR/EX2CNTR, bytes least significant first) through the timer's own
// characteristic, the typical values the calibration store starts from:
//   fast DAC not 2248 (fast range): t = F + R / (trunc(O + 2048) - fast)
//   counter 0 (slow range):         t = F + R / (trunc(4089 + O) - slow)
//   otherwise (GTL range):          t = (counter + 3) x 12.8 ns + P + F + R / (trunc(O + 4089) - slow)
// with the fast constants R, O, F in the fast range and the slow ones and the latency P
// otherwise; a code at or past the ramp's end (divisor 0 or less) reads as F + R.
//
// The pulses are those of the channel's sine at the comparator's level (the sine is
// symmetric, so its two crossings lie at phases p and 0.5 - p), unless the back door
// gives the channel a pulse train.
#pragma once

// Channel 0-3's trigger input becomes, for pulse qualification, a train of high pulses
// of that width (seconds) rising every period (seconds); a period or width of 0 takes
// the train away (back to the sine). Returns 0, or -1 (nothing changed) for a channel
// out of range, a negative value or a width not below the period. triggerSimReset
// leaves the trains as they are.
int triggerSimSetPulseWidth(int channel, double periodSeconds, double widthSeconds);
// The time timer 1 or 2 reads back as now (seconds); -1 for another timer number.
double triggerSimPulseTimer(int timer);
