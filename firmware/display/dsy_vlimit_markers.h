// The vertical-limit markers of the channels: least form until they are drawn;
// the entry records its call (with the channel) in the display's call log.
#pragma once
#include <cstdint>

// Channels above 3 are ignored.
void dsyUpdateTraceVLimitMarker(int32_t channel);
