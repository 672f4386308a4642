// A channel's vertical context: what a path behaviour asks of the channel while
// its routes are evaluated. Holds only the members the behaviours use so far.
#pragma once
#include <cstdint>

#include "vertical/kv_stage_elements.h"

struct VertChannelContext {
    uint32_t channel = 0;            // 0..3
    HWIdentity hardwareIdentity;     // numbers the hardware-driving elements met
    int32_t probeCalState = 0;       // 5: the stored probe calibration was read or written
};
