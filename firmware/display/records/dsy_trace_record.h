// The trace record (item 0x100000): trace state and activation of each waveform
// and the changed-trace mask. The mask is never cleared in the mapper's record;
// the display side clears bits in the copy it received.
#pragma once
#include <cstdint>

#include "display/records/dsy_items.h"

constexpr int DSY_TRACE_WAVEFORMS = 12;
constexpr int DSY_TRACE_ACTIVATION_ENTRIES = 13;   // entry 12: the histogram (element 20)
// The trace state of a displayed trace (the enumerator ON).
constexpr uint32_t DSY_TRACE_STATE_ON = 0x00268004;

struct DsyTraceRecord {
    uint32_t traceState[DSY_TRACE_WAVEFORMS];       // enumerators
    int16_t activation[DSY_TRACE_ACTIVATION_ENTRIES];
    uint16_t changedTraces;                          // bit i: waveform index i
};
static_assert(sizeof(DsyTraceRecord) == dsyItemSize(DSY_TRACE_ITEM), "the catalogue's size");

extern DsyTraceRecord* DsyTraceDataRTLPtr;
