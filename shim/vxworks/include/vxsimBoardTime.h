// The time the simulated board's hardware counts on, for the board simulation.
#pragma once
#include <chrono>
#include <cstdint>

// Nanoseconds since kernel start: the host's, except inside a watchdog routine, where
// it runs from the watchdog's expiry (the tick the routine serves), as the time base
// does there.
int64_t vxsimBoardNanos();

// The host (steady clock) time at which tickGet first reads `tick` or more, for a
// device thread that sleeps until the next tick rather than polling for it; false
// while the test clock is on (vxsimClockManual), which moves only at
// vxsimClockAdvance. An advance of a clock that follows the host brings the tick
// earlier than told here.
bool vxsimTickHostTime(unsigned long tick, std::chrono::steady_clock::time_point* at);
