// The status side of the simulated board's trigger model (trigger_sim.h): at the end
// of each ACQINIT pulse the sequence runs at once. The holdoff ends (BTL EPTHO and
// COUNTERDIAG bit 4 set; in the GTL status word EPTHO, which the init line raised
// clears again, and its latch EPTHOPK), the main event sets MUT and the delayed event DUT when the
// model finds them, PMS reads 0, and the main-to-delayed delta counter (LSBDELTA,
// MAINORDELAY MAINFIRST, GTL DELCNTR bytes) holds the time between them in 3.2 ns TI
// clocks, to the nearest clock. Under the DC comparator model a delay by time
// (DENSRC EODBT) with DMODE RUNS sets DUT together with MUT. Nothing changes while the model is idle (no
// comparator loaded since the reset).
#pragma once

// Back door: channel 0-3's input period as the trigger logic sees it (seconds; 0 or
// less: the board's own sine again); -1 for another channel.
int triggerStatusSimSetPeriod(int channel, double periodSeconds);
// Back door: channel 0-3 never triggers (on != 0) or triggers again; -1 for another
// channel.
int triggerStatusSimSilence(int channel, int on);
// Back door: EPTHO (0: the holdoff never ends) and the metastability flags PMS (bits
// 0-2; non-zero: a period measurement that never settles) read the values given from
// now on, whatever the sequences and the interpolators do; -1 lets each work again.
// Returns 0.
int triggerStatusSimStick(int eptho, int pms);
// Sequences run (ACQINIT pulses seen while the model places triggers) since the reset.
int triggerStatusSimSequences();
// Back to the board's own periods, every channel triggering, no sequence counted,
// EPTHO and PMS working.
void triggerStatusSimReset();
