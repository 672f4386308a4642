// The acquisition side of the simulated board's four demultiplexers, as seen from a
// test or the shell: how frames trigger (by themselves or on request), where each
// frame's trigger point lies, which frames are auto-triggered, forced or
// metastable, and a few faults (a withheld done interrupt, a DSP slow to answer
// the abort request, a DMA window that never drains or stays busy). Memory peeks
// and pokes reach the demultiplexers' acquisition memories (16-bit words).
#pragma once
#include <cstdint>

// Power-on state of the acquisition side: no frame armed, counters 0, frames
// trigger by themselves, default trigger points, all frames normal, no faults.
void demuxAcqSimReset();
// On (default): an armed frame triggers and completes after frameMicroseconds of
// host time. Off: only demuxAcqSimTrigger completes it.
void demuxAcqSimSetAutoFrames(bool on, int frameMicroseconds = 2000);
// Completes the frame armed now; false when none is armed.
bool demuxAcqSimTrigger();
// Where frame `frame` (0-based, counted from the start of the acquisition cycle)
// triggers: the sample inside the frame and the fraction of a sample (0 <= f < 1).
// Default: the frame's middle sample, fraction 0.
void demuxAcqSimSetTriggerPoint(int frame, int32_t sample, double fraction);
enum class DemuxFrameKind { Normal, Auto, Forced, Metastable };
// Metastable: PMS non-zero with PKDTFREE 0 for that frame, once.
void demuxAcqSimSetFrameKind(int frame, DemuxFrameKind kind);
// The done interrupt of that frame never comes (-1: none withheld).
void demuxAcqSimWithholdDoneInterrupt(int frame);
// The DSP answers the abort request only after this many kernel ticks.
void demuxAcqSimSetAbortLagTicks(int ticks);
void demuxAcqSimSetDmaEmptyStuck(bool stuck);   // DMAEMPTY never reports empty
void demuxAcqSimSetDmaBusyStuck(bool stuck);    // the DMA window stays busy
uint16_t demuxAcqSimPeek(int demux, uint32_t byteAddress);   // demux 0-3
void demuxAcqSimPoke(int demux, uint32_t byteAddress, uint16_t value);
// Frames completed since the reset.
int demuxAcqSimFramesAcquired();
