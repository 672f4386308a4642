// The simulated board's step generator and the four demultiplexers' clock phases, as
// seen from a test or the shell.
//
// Step. GTL HFSTEP (word 0xFB bit 4) idles high; storing it low makes one edge. A
// preamplifier whose bandwidth is HFSTEP carries the step: the edge falls at the
// generator and the inverting preamplifier makes it rise. While channel 1's
// preamplifier is on HFSTEP, the calibration oscillator (OSCON, bit 5 of the same
// word) is off and the auto trigger (GTL AUTOTRIGEN) is disabled, an armed frame waits for the edge (the step triggers
// channel 1; no frame completes by itself, a forced trigger completes it with the
// channels' ordinary input) and the edge completes it: each
// demultiplexer's memory holds the step as that demultiplexer sampled it, one
// two's complement byte a sample (low level before the edge, high after, a linear
// rise of DEMUX_STEP_SIM_RISE_PS), and the trigger registers hold the trigger
// point: every demultiplexer's address generator (AGMSB/AGLSB) latches the common
// sample count, BTL MAINBTLBITS 5 (twenty samples) and the main interpolator its
// count (ti_interp_sim.h) for where the latch fell within the 3.2 ns clock; MTIDONE
// is set. The 50 % point of the step reaches the latch 1430 samples (800 ps each)
// less 250 ps after it is sampled. The edge's place within a sample changes from
// frame to frame (a fixed seed, so a run repeats).
//
// Phases. Demultiplexer k samples the step its hidden error later than the board's
// sample clock, less the move its clock divider makes: 2 samples per TOGGLEBMP pulse
// (word 0x1B bit 11, counted on its rising edge) plus one sample while PHASE (word
// 0x13 bits 0-4) has bit 1 clear; the divider's cycle is 80 samples, so the move
// counts as -40..39 samples. The reset clears the pulses.
#pragma once

#define DEMUX_STEP_SIM_RISE_PS 1600

// Back door: demux 0-3's hidden phase error in picoseconds (later: positive); -1 for
// another demux. The reset gives 40, 2490, -1660 and 5620 ps.
int demuxStepSimSetPhaseError(int demux, double picoseconds);
// On (non-zero): the step never triggers (the frame waits); off: it triggers again.
void demuxStepSimSetNoTrigger(int on);
// The step's levels before and after the edge (8-bit two's complement, default -60
// and 60).
void demuxStepSimSetLevels(int low, int high);
// Demux 0-3's present move in samples (-40..39), -99 for another demux; its
// TOGGLEBMP pulses counted in the divider's cycle (0..39).
int demuxStepSimMove(int demux);
int demuxStepSimBumps(int demux);
// Where the last step frame put the step's 50 % point in demux 0-3's memory, in
// samples (fractional), relative to the address the trigger latched; 0 before any.
double demuxStepSimCrossing(int demux);
// Step edges that completed a frame since the reset.
int demuxStepSimFrames();
// Defaults, no pulses counted, the frame draws restarted.
void demuxStepSimReset();
