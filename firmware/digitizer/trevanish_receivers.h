// The segmented-acquisition and fast-raster receivers of the acquisition block
// (rtlTrevanishHookup, rtlZvhHookup in dig_rtl_hookups.h). They keep what arrives
// until the digitizer reads it.
#pragma once
#include <cstdint>

#include "digitizer/trevanish_records.h"
#include "mapper/acq_received.h"

template <typename T>
using DigReceived = AcqReceived<T>;
DigReceived<TrevanishControls> trevanishControlsReceived();
DigReceived<TrevanishControlsTable> trevanishTableReceived();
DigReceived<int32_t> trevanishCountReceived();
DigReceived<int32_t> trevanishClockOffsetReceived();
// Consumer of the clock offset (priority 0): takes it into trevanishAcqData and
// requests a new time-stamp synchronisation.
void consumeTrevanishPpcOffset();
// The record is zvhDsyInfo itself; its consumer (priority 0) counts the passes that
// brought it and has the horizontal selector apply it to the fast raster mode.
void consumeZvhDsyInfo();
uint32_t zvhDsyInfoDeliveries();
// Shell: the frame count and controls as received, and the fast-raster deliveries.
void showTrevanishReceived();
