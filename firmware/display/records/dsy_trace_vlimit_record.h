// The trace vertical-limit record (item 0x100005): the valid input range of
// channels 1 to 4, in the parameters' units, from which the display draws the
// limit markers of a trace.
#pragma once
#include <cstdint>

#include "display/records/dsy_items.h"

constexpr int DSY_VLIMIT_CHANNELS = 4;

struct DsyTraceVLimitRecord {
    float maxValidInput[DSY_VLIMIT_CHANNELS];
    float minValidInput[DSY_VLIMIT_CHANNELS];
};
static_assert(sizeof(DsyTraceVLimitRecord) == dsyItemSize(DSY_TRACE_VLIMIT_ITEM), "the catalogue's size");

extern DsyTraceVLimitRecord* DsyTraceVLimitDataRtlPtr;
