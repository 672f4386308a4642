// The diagnostic data sources of the simulated board's demultiplexers, as a test or
// the shell sees them.
//
// Forced acquisitions. DIAGREG (word 0x1F) drives them: a rising FACQINT (bit 3)
// starts a new acquisition at sample clock 0 (the pseudo-random source back at its
// seed, STATUS PTAVAIL and ACQOFF cleared), a rising FGO (bit 5) runs it (STATUS GO)
// and FGO falling stops it: STATUS PTAVAIL (bit 0) and ACQOFF (bit 1) rise, GO
// falls. DATASRC (bits 7-8) picks the data: 0 ECL the A/D input, 1 INTRAMP the
// internal ramp (code t mod 256 at sample clock t), 2 PSURAMP the 9-bit pseudo-random
// source (x0 = 0x1E2, x' = x >> 1 | b << 8 with b = 1 when bits 0 and 5 of x agree;
// code x & 0xFF, period 511; its pipe delays it 16 clocks), 3 uP the
// processor's data (the high byte of the last word stored to DSPPD).
//
// The decimator (DECIMODE, factor DFACTMSBS:DFACTLSBS, 0 counts as 1) turns every
// group of D clocks into samples written from the gate start (AGSTART x 32):
// sub-sample keeps the group's last code, one byte; peak keeps its minimum and
// maximum of the signed bytes code XOR 0x80, two bytes; hi-res sums its codes into a
// 16-bit word (high byte first). Each byte holds code XOR 0x80 (sub-sample, peak),
// so code 0 reads back as 0x80.
//
// Time. The board counts the run's clocks by what the processor does, so that a run
// repeats exactly: every load of the address counter's low half (AGLSB) during the
// run advances it by a poll's worth of clocks (1024 unless set) and reads the samples
// written so far; a run whose counter was never read fills its whole gate (to the end
// of AGSTOP's block) when it stops, as a run left for a millisecond does. The
// counter reads the stopped run's count until a frame of the trigger logic latches
// its address there.
//
// A/D input (ECL). Each demux's input level follows its channel's coarse offset DAC
// (the co-processor's analog control voltage 1 + channel): code = DAC x 255 / 4095,
// rounded. A stop leaves the last 16 samples in BREG: odd elements the A pipe, even
// the D pipe, each code XOR 0x80 in the high byte.
//
// While DIAGREG's ACQINTIGN (bit 4) is IGNORE the demux ignores the trigger logic's
// acquisition init: the board's frames leave its memory and STATUS alone.
//
// Reading. A store of INT_REG with bits 0 and 1 both set acknowledges the PTAVAIL
// and ACQOFF latches. In the DMA window's byte mode a word the DSP wrote through its
// port (0x0900) gives its low byte first (the DSP's byte order), an acquired word
// its high byte first; with CONVEN ENABLE bytes 0x80 and 0x7F read 0x8001 and
// 0x7FFF (byte b otherwise b << 8), acquired or written by the DSP.
#pragma once
#include <cstdint>

// Clocks one counter load adds to a running forced acquisition (default 1024).
void demuxDiagSimSetClocksPerPoll(int clocks);
// Back door: A/D data pin `bit` (0-7 of the code) of demux 0-3's pipe (0 the A pipe,
// 1 the D pipe) stuck at `level` (0 or 1); -1 frees it.
void demuxDiagSimSetStuckPin(int demux, int pipe, int bit, int level);
// Back door: memory chip `chip` (0-7, the chip of byte address a is (a >> 2) & 7) of
// demux 0-3 drops data bit `bit` (0-15 of the word the DMA window delivers); -1 none.
void demuxDiagSimSetDroppedBit(int demux, int chip, int bit);
// Back door: data bit `bit` (0-15 of the word the DMA window delivers) of demux 0-3
// stuck at `level` on every chip; -1 frees it.
void demuxDiagSimSetStuckDataBit(int demux, int bit, int level);
// Back door: data bits `bitA` and `bitB` of demux 0-3 shorted together: unless both
// are 1, both read 0; -1 parts them.
void demuxDiagSimSetShortedDataBits(int demux, int bitA, int bitB);
// Back door: bit `bit` (0 = the field's lowest) of demux 0-3's register `reg` (its
// row name, e.g. "BUFFSTOP") reads `level` (0 or 1) whatever was written; level -1
// frees it. One such bit per demux; -1 for an unknown register or a bit outside it.
int demuxDiagSimSetStuckRegisterBit(int demux, const char* reg, int bit, int level);
// Back door: STATUS bit `bit` (0 PTAVAIL, 1 ACQOFF) of demux 0-3 never rises; -1 none.
void demuxDiagSimSetDeadInterrupt(int demux, int bit);
// Forced acquisitions completed (stopped) on demux 0-3 since the reset.
int demuxDiagSimRuns(int demux);
// No faults, default poll, no runs. Part of demuxAcqSimReset.
void demuxDiagSimReset();
