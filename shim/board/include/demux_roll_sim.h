// Roll mode of the simulated board's demultiplexers, as seen from a test or the shell.
//
// A demultiplexer rolls while its B-register roll (BREGROLL) is ENABLE, its go strobe
// (FGO) is 1 and the trigger logic's acquisition init line is released (GTL word 0x45
// bit 0 low); releasing the line then arms no frame. Rolling starts from an empty
// ring: the address generator (AGMSB:AGLSB, a sample address) starts at the ring's
// first sample (AGSTART block x 32) and advances by one per sample round the ring of
// AGSTART-AGSTOP blocks (0x80000 samples for blocks 0-0x3FFF), one sample every
// D x 0.4 ns of host time, D the demultiplexer's decimation factor (DFACTMSBS:
// DFACTLSBS; without one, 20 ns). It reads the address of the next sample to be
// written. The B-register bank (BREG elements 0-15) holds the 16 newest samples,
// element 15 the newest (elements older than the first sample read 0). Sample t
// (t-th since rolling started) is the board's input at t sample intervals (the sine
// of demux_acq_sim.h, or a pattern's base + step x t), one 8-bit sample (the
// converter's code with its top bit inverted, as demux_acq_sim.h stores it) in the
// high byte of a 16-bit word, as the byte-wide DMA window delivers it.
//
// A store of RASTEVENTW with bit 7 set, or SYNCHLOCK going to LOCK, opens a programmed
// read of the ring: DMACOUNTMSBS:DMACOUNT + 1 words from sample address
// DMASTARTMSBS:DMASTART, read one a load of DMADATA, wrapping at the ring's end.
//
// Every new sample latches the demultiplexer's point-available interrupt; while it is
// latched and PTAVAIL_INTEN is set on any demultiplexer, the PAI's acquisition-board
// status bit 1 (active high) is set and its interrupt pending. Writing PTAVAIL_INT 1
// takes the latch back. Leaving roll (BREGROLL DISABLE or FGO 0, or the init line
// raised) stops the ring where it is.
#pragma once
#include <cstdint>

// Power-on state: no demultiplexer rolls, the ring advances with host time, the
// decimation factor is the registers'. demuxAcqSimReset resets it too.
void demuxRollSimReset();
// On (default): rolling demultiplexers take samples as host time passes. Off: only
// demuxRollSimAdvance brings samples.
void demuxRollSimSetAutoAdvance(bool on);
// Every rolling demultiplexer takes `samples` new samples at once. More than the 16
// a bank holds between two polls of the copy task is a stalled copy task: the older
// samples are gone from the banks.
void demuxRollSimAdvance(int32_t samples);
// The decimation factor the rolling demultiplexers sample with, whatever the
// registers hold (0: the registers' again). Changing it goes on from the samples
// taken so far.
void demuxRollSimSetDecimation(uint32_t factor);
// Samples demultiplexer `demux` (0-3) took since rolling started; -1 when it never rolled.
int64_t demuxRollSimSamples(int demux);
bool demuxRollSimRolling(int demux);
// The 16-bit word of sample t of demultiplexer `demux` as the ring holds it.
uint16_t demuxRollSimWord(int demux, int64_t t);
