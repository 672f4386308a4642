// The demultiplexers' 48-bit time-stamp counters on the simulated board. They count
// DEMUX_CLOCK_SIM_COUNTS_PER_SECOND per second of board time (vxsimBoardNanos) from
// the board's reset (demuxAcqSimReset) and wrap at 2^48. A completed frame latches
// them into TIMESTAMP (demux_acq_sim.h); so does the strobe: FGO (word 0x1F bit 5)
// falling while RUNIGN (bit 6) is IGNORE, on any demultiplexer, latches all four at
// once (element 0 the least significant 16 bits) and holds the counters until FGO
// rises again or RUNIGN returns to OR on the demultiplexer that strobed: the sample
// clock counts only while a run goes, so a strobe, a run of FGO and a second strobe
// measure the run in counts. Board time is the clock the processor's time base
// (timetag) follows too: inside a watchdog routine both run from the tick the routine
// serves, so a run of FGO timed by watchdog ticks measures its ticks however late a
// loaded host runs the routines.
#pragma once
#include <cstdint>

#define DEMUX_CLOCK_SIM_COUNTS_PER_SECOND 15624999

// The counters read `counts` (48 bits) now and count on from there; the reset
// undoes it.
void demuxClockSimSetCounter(int64_t counts);
// The counter now.
int64_t demuxClockSimCounter();
// Demultiplexer 0-3 latches its counter `counts` ahead of the board's on a strobe,
// as counters started apart would (0 after the reset).
void demuxClockSimSetSpread(int demux, int64_t counts);
// The sample clock runs at perMille / 1000 of its nominal rate from now on (the
// PLL off its lock); the reset puts it back to 1000.
void demuxClockSimSetRatePerMille(int perMille);
// Strobes seen since the reset.
int demuxClockSimStrobes();
