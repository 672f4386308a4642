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
