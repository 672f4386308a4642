// The system clock: 60 ticks per second, counted from kernel start.
#pragma once
#include "vxWorks.h"

#define SYS_CLK_RATE 60

ULONG tickGet();
int sysClkRateGet();

// The processor's 64-bit time base, 16.5 MHz, read as upper and lower words.
#define TIME_BASE_HZ 16500000u
void vxTimeBaseGet(UINT32* upper, UINT32* lower);
UINT64 vxTimeBase64();
// Returns once the time base reads `target` or later, as a loop spinning on it would,
// holding whatever the caller holds (intLock, taskLock, semaphores). Outside a watchdog
// routine the host thread sleeps through most of the wait instead of spinning, so that
// the board's settling delays take no host processor time; it wakes at least every
// millisecond at a suspension or deletion point. The last ~100 us are spun, as the
// host's sleeps overshoot by about that much.
void vxTimeBaseWaitUntil(UINT64 target);
