// Waveform slot ids: the buffers the slot manager owns, named by one 32-bit word.
//   0      none
//   1-4    channels 1-4
//   5-8    math 1-4
//   9-12   references 1-4
//   13     the immediate and snapshot measurement; 14-21 measurements 1-8
//   22     the histogram
//   23     one further kind
// The slot manager serves 1 to 22.
#pragma once
#include <cstdint>

typedef int32_t WfmSlotIdType;
