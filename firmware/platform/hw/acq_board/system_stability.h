// System stability: code that disturbs the analog hardware announces how long it will
// be unsettled, and the acquisition waits, just before it acquires, until the latest
// announced moment has passed.
#pragma once
#include <cstdint>

// Start-up entry: creates the semaphore that guards the stability time tag.
void initSysWaiter();
// The hardware is unsettled for that many seconds from now (never shortens the wait).
void perturbAcquisitionsFor(float seconds);
// Returns once the stability time tag has passed.
void waitForStability();
// The time tag (time-base ticks) from which the hardware is stable.
uint64_t stabilityTimeTag();
