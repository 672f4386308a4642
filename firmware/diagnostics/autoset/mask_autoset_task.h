// Start of the autoset task for a standard-mask autoset.
#pragma once
#include <cstdint>

// Start-up script, after the acquisition block's hookup: the consumer of the
// autoset request that starts the task (priority 105) when the autoset executor
// chose a standard mask; a request while a task runs longer than 10 ticks is
// dropped.
void rtlMaskAutosetHookup();
// Mask autosets finished since start, and whether one runs now.
uint32_t maskAutosetRuns();
bool maskAutosetRunning();
