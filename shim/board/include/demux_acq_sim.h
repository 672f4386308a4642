// The acquisition side of the simulated board's four demultiplexers, as seen from a
// test or the shell: how frames trigger (by themselves or on request), where each
// frame's trigger point lies, which frames are auto-triggered, forced or
// metastable, and a few faults (a withheld done interrupt, a DSP slow to answer
// the abort request, a DMA window that never drains or stays busy). Memory peeks
// and pokes reach the demultiplexers' acquisition memories (16-bit words).
//
// Frames. The processor arms one frame by releasing the acquisition init line (GTL
// word 0x45 bit 0 low) after writing the gate start and stop (AGSTART*/AGSTOP*,
// 32-byte blocks); frame n of a cycle is the one whose gate starts at 1024 + n x the
// frame size. The completed frame fills each demultiplexer's memory between its
// gate addresses from the board's input (channel k on demultiplexer k, 8-bit samples,
// two per word, the earlier sample in the high byte), latches the trigger registers,
// sets STATUS bits 0 and 1, clears GO, and reports acquisition done on the PAI
// (acquisition-board status bits 4-7 low, its interrupt) while ACQDONE_INTEN is set.
// Writing INT_REG 0 or ACQDONE_INT 1, or raising the init line, takes it back.
// DSP program 10, once started and armed by the trigger-position raster operation,
// runs the whole sequence of frames itself while the init line is released; R1 35
// of every DSP with a place in the sequence counts the sequence's frames.
//
// Channels. Demultiplexer k digitizes channel k until a load of the PLL and A/D
// converter chain after the reset carries track/hold multiplexer codes other than
// the converters' power-up ones (MUXD 2, the others 0); from then on the codes decide: demultiplexer A digitizes the channel of
// converter element 0's MUXC, B of element 0's MUXA, C of element 1's MUXC and D of
// element 1's MUXA (code c: channel c + 1).
//
// Samples. The converters give offset-binary codes (middle 128, 0..255); the memory
// holds each code with its top bit inverted, a two's-complement byte (code 128 is
// 0x00, code 0 0x80, code 255 0x7F), sines, patterns and steps alike, as the byte in
// the high half of a record word is the signed level. By default a channel's input
// is a sine that is continuous in time: a demultiplexer samples it every D x 0.4 ns, D its decimation
// factor (DFACTMSBS:DFACTLSBS; half of it with DECIMODE PEAK), and channel k's period
// is (50 + 25 k) samples at D = 50, so halving D doubles the period in samples. While
// D is 0 the period is (50 + 25 k) samples. Address interleave (SMPINVST ratio 2, 4
// or 8): the demultiplexers sharing a channel sample it in turn, the one at place p
// (NTRLV_POS) p / ratio of its interval after place 0; a transfer's start is then the
// interleaved record's sample (each window reads from its quotient by the ratio) and
// the windows opened together deliver their words in turn by place, from the place of
// the first sample on, so that the record comes in time order. A pattern replaces the
// sine: sample t (t
// samples after the trigger, negative before it) of frame f is the low byte of base +
// frameStep x f + step x t; a step is one level before the trigger and another from
// the triggering sample on. A frame is circular memory: the acquisition goes on until
// the post-trigger samples are in, each byte keeping the latest sample written there
// (post-trigger samples past the frame's end wrap to its start), and the samples
// before the trigger that do not fit below it lie at the frame's end. The
// post-trigger samples are the back door's
// number when set, else what the main post-trigger counter spans once stored since
// the reset (GTL MPTCNTR words 0x53-0x58, BTL MPT the low nibble: count + 1 units of
// 64 ns, rounded up to whole samples at D), else up to the frame's last byte. A
// started DMA (raster operation 0x80) delivers DMACOUNT words from sample address
// DMASTART and wraps from the queue's last sample address (AGSTOP block end) to its
// first (AGSTART): with WORDEN BYTE one sample per byte address in the high byte of a
// word, with WORDEN WORD, its power-up value, the words at word addresses. DMAEMPTY
// reads 1 while no word is left (or the back door keeps it set).
//
// Hi-res (DECIMODE HIRES with WORDEN WORD): each sample is a 16-bit word, two byte
// addresses of the frame, the sum of the D converter samples of its interval
// (unsigned, the two converters alternating) shifted right by SHFTVAL; a pattern's
// value is held over the interval. The latched addresses stay byte addresses (the
// trigger word's first byte); the DMA's word addresses and queue edges are half of
// them.
//
// Time stamps: each frame latches the board's 48-bit counter (demux_clock_sim.h;
// TIMESTAMP element 0 the least significant 16 bits) unless one is set for it.
//
// Trigger timing, in sample intervals: the latched address is the trigger sample's
// byte, the BTL count and the interpolator count carry the fraction. The firmware
// gets the sample and fraction back (within one interpolator count; a fraction is
// kept at least one count from 0 and 1) with: BTL step one sample, BTL base time
// DEMUX_ACQ_SIM_BTL_BASE_SAMPLES samples, no post-trigger time, the interpolator
// calibrated to full scale DEMUX_ACQ_SIM_TI_FULL_SCALE, zero offset 0, gain 32767,
// one byte per point, no decimation interleave, no skew. Once a decimation factor is
// set the board keeps real time instead (sample interval D x 0.4 ns), as the booted
// firmware's timebase expects with an edge trigger's skew: the trigger reaches the
// latch 85.9 ns (plus the address-interleave mode's skew: 0.583, 0.688, 0.735 or 0 ns
// at ratio 1, 2, 4 or 8) less the main edge comparator path's 18.374 ns after its
// edge; the acquisition stops 64 ns - 3.2 ns (BTL count 1) and the post-trigger samples
// after the 3.2 ns clock edge at or before the trigger. The latched address lies 64
// bytes less a point before the last point acquired, the decimation counter DCNTR
// holds the 0.4 ns clocks from the stop to the next sample, and each interpolator's
// count (ti_interp_sim.h) measures the trigger to that clock's next edge.
#pragma once
#include <cstdint>

#define DEMUX_ACQ_SIM_TI_FULL_SCALE 800
#define DEMUX_ACQ_SIM_BTL_BASE_SAMPLES 64

// Power-on state of the acquisition side: memories cleared and DSPs reset
// (demuxDspSimReset), no frame armed, counters 0, frames trigger by themselves,
// default trigger points, all frames normal, no faults; the done report follows
// ACQDONE_INTEN. Register files keep what was stored.
void demuxAcqSimReset();
// On (default): an armed frame triggers and completes after frameMicroseconds of
// host time (a frame without a trigger as demuxAcqSimElapse tells). Off: only
// demuxAcqSimTrigger and demuxAcqSimElapse complete it.
void demuxAcqSimSetAutoFrames(bool on, int frameMicroseconds = 2000);
// Completes the frame armed now (or the sequence's next); false when none is armed, or
// when the frame finds no trigger and the auto trigger (GTL AUTOTRIGEN) is disabled.
bool demuxAcqSimTrigger();
// With the frames off: advances the time of the frame being acquired and completes it
// when it is due: one frame time after arming when it finds a trigger; without one,
// when the auto timer runs out (the short timer SHAUTOCNTR while the trigger runs free,
// else the long one LNGAUTOCNTR, never sooner than a frame time), and never with the
// auto trigger disabled. True when a frame completed. The auto trigger is enabled and
// both timers are 0 at power-up.
bool demuxAcqSimElapse(int microseconds);
// Where frame `frame` (0-based, counted from the start of the acquisition cycle)
// triggers: the sample inside the frame and the fraction of a sample (0 <= f < 1).
// Default: the frame's middle sample, fraction 0; once the board's trigger model
// places the triggers (trigger_sim.h), the fraction and the input's phase follow the
// trigger it finds, unless a point is set here or the phases are random.
void demuxAcqSimSetTriggerPoint(int frame, int32_t sample, double fraction);
enum class DemuxFrameKind { Normal, Auto, Forced, Metastable };
// Auto: PKDTFREE and FREERUNR 1. Forced: latched as a normal frame (the firmware
// knows it forced it). Metastable: PMS non-zero with PKDTFREE 0 for that frame, once
// (program 10 arms it again when R1 26 is non-zero, else accepts it).
void demuxAcqSimSetFrameKind(int frame, DemuxFrameKind kind);
// The done interrupt of that frame never comes (-1: none withheld).
void demuxAcqSimWithholdDoneInterrupt(int frame);
// The DSP answers the abort request only after this many kernel ticks.
void demuxAcqSimSetAbortLagTicks(int ticks);
void demuxAcqSimSetDmaEmptyStuck(bool stuck);   // DMAEMPTY stays set: the window never reports data
void demuxAcqSimSetDmaBusyStuck(bool stuck);    // the DMA window stays busy: channel A gets no data
uint16_t demuxAcqSimPeek(int demux, uint32_t byteAddress);   // demux 0-3
void demuxAcqSimPoke(int demux, uint32_t byteAddress, uint16_t value);
// Channel 0-3 (-1: all) takes the pattern described above; cleared by the reset.
void demuxAcqSimSetPattern(int channel, int32_t base, int32_t step, int32_t frameStep);
void demuxAcqSimClearPatterns();   // back to the sines
// Channel 0-3 (-1: all) becomes a step: `low` before the trigger, `high` from the
// triggering sample on (8-bit levels); cleared like a pattern.
void demuxAcqSimSetStep(int channel, int low, int high);
// The channel (0-3) demultiplexer `demux` digitizes now.
int demuxAcqSimChannelOf(int demux);
// The channel (0-3) track/hold 0-3 (MUXA..MUXD) of A/D converter 0 or 1 samples,
// as its multiplexer code was last loaded (the power-up code before any load).
int demuxAcqSimTrackHoldChannel(int converter, int trackHold);
// The decimation factor the demultiplexer samples with (0: none programmed).
uint32_t demuxAcqSimDecimation(int demux);
// Samples the demultiplexer acquires after the trigger (-1: to the frame's end).
int32_t demuxAcqSimPostTriggerSamples(int demux);
// Where the last frame's triggering sample lies in demultiplexer `demux`'s memory
// (the latch holds it only without a decimation factor).
uint32_t demuxAcqSimTriggerAddress(int demux);
// Samples acquired after the trigger (-1: to the frame's end, the default).
void demuxAcqSimSetPostTriggerSamples(int32_t samples);
// The counter frame `frame` latches (-1: the running clock again).
void demuxAcqSimSetFrameTimeStamp(int frame, int64_t counts);
// On: every frame triggers as an auto trigger (as DemuxFrameKind::Auto).
void demuxAcqSimSetAutoTriggeredCycles(bool on);
// On: every frame without a trigger point of its own triggers at a phase drawn
// uniformly from [0, 1) by a generator seeded with `seed` (the same seed, the same
// phases).
void demuxAcqSimSetRandomPhases(bool on, uint32_t seed);
// Frames the board completed since the reset (a rejected metastable frame of
// program 10 is not one).
int demuxAcqSimFramesAcquired();
