// Kind of acquisition hardware, set from the start-up script or the shell:
// 0 none (the co-processor link is not installed), 1 at load, 2 with the high-speed
// trigger of the comparators.
#pragma once
#include <cstdint>

extern int32_t acquisitionType;
