// Calibration features of the simulated board, as seen from a test or the shell.
//
// A/D converters. Each demultiplexer digitizes with two converters, numbered 0-7 on
// the board: A has 2 and 3, B 0 and 1, C 6 and 7, D 4 and 5 (its first and second).
// The demultiplexer's INPUTCONFIG decides which converter writes each sample: 3 the
// first converter every sample, 0 the second every sample, any other value (1 at
// power-up) both in turn, the first the earlier sample of a word (its high byte).
// A converter adds its offset to what it digitizes: (DigOffset element - 0x800) / 64
// codes of 8 bits times the converter's gain (so 1 code in 64 at gain 1), DigOffset
// being the DAC chain's element of the same number (0x800 at power-on), plus the
// back door's offset below; the sum is rounded and clipped to 0..255.
#pragma once

// The forced triggers (GTL FTRIGREG) of the next `armings` frames the processor
// arms are ignored: those frames wait for a trigger of their own. 0 ends it.
void demuxCalSimRefuseForces(int armings);
// Back door: converter `atod` (0-7; -1 all) adds `codes` 8-bit codes besides its
// DigOffset. Cleared by demuxAcqSimReset, like the refused forces.
void demuxCalSimSetAtoDOffset(int atod, int codes);
// The offset converter `atod` (0-7) adds now, in 8-bit codes (DAC and back door).
double demuxCalSimAtoDOffset(int atod);
// Back door: relative gain error of A/D converter atod (0-7, -1 all) on top of its
// DigReference DAC's (code 0xC00 gives gain 1, gain ~ 1 / (fraction + 2); the chain's
// power-on 0x800, before a load, counts as 0xC00); and the converter's gain now.
void demuxCalSimSetAtoDGainError(int atod, double relative);
double demuxCalSimAtoDGain(int atod);
