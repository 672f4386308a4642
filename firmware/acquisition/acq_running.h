// Whether an acquisition runs: the GO status bit of the demultiplexer that holds
// the trigger information.
#pragma once
#include <cstdint>

int16_t isAcqRunning();   // 0 or 1
