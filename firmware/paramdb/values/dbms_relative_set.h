// Module switches of the knob steps.
#pragma once
#include <cstdint>

// Requests with a set command type that is not a step; only the first is logged.
extern int32_t bad_set_Relative;
// Non-zero (as at load): the first such request also stops the calling task.
extern int32_t DbmsAssertOnBadSetRel;
