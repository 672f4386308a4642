// The time the simulated board's hardware counts on, for the board simulation.
#pragma once
#include <cstdint>

// Nanoseconds since kernel start: the host's, except inside a watchdog routine, where
// it runs from the watchdog's expiry (the tick the routine serves), as the time base
// does there.
int64_t vxsimBoardNanos();
