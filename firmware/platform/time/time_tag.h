// Time tags: the processor's 64-bit time base. Its rate is measured once against
// the kernel clock; tag differences convert to seconds and seconds to future tags.
#pragma once
#include "vxWorks.h"

// Time-base ticks per second, a multiple of 100000; 0 until measured.
extern UINT32 ppcTixPerSec;
// Written by the measuring watchdog: index 1 first, index 0 one second later.
extern UINT64 ttArray[2];

UINT64 timetag();     // upper:lower, read consistently; safe at interrupt level
UINT32 cpuTime32();   // the lower word

// Returns once ppcTixPerSec is known (about one second on the first call).
void measurePPCtimebase();
// Watchdog routine of the measurement (interrupt level); step 1, then 0.
void wdtagtimer(_Vx_usr_arg_t step);
// The rate for a count of ticks in one second: a multiple of 100000, counts
// from 25000 below to 75000 above a multiple mapping to it.
UINT32 ppcTixPerSecFromCount(UINT32 count);

// Seconds from start to end; intervals are taken modulo 2^32 ticks. Measures
// the rate first when it is not known yet.
double tagdelta(UINT64 start, UINT64 end);
// Logs "<label> elapsed time = <seconds>" synchronously.
void getNprint_tagdelta(const char* label, UINT64 start);
// The tag that many seconds from now at the measured rate; now while the rate
// is not yet measured.
UINT64 futureTag(float seconds);
// The real-time clock in whole seconds since 1970, as the board's time() reads it.
// The host's time() reads a clock that lags it by up to a scheduler tick, so just
// after a second's edge it would still give the second before.
UINT32 realTimeSeconds();
// Waits on the time base (16.5 MHz) as a busy wait does: never yields the processor
// to another task on the board (the kernel's wait keeps every lock held).
void wasteMicroseconds(UINT32 microseconds);
