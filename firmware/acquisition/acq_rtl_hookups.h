// The acquisition block's horizontal and time-synchronisation hookups, called by the
// block's hookup. The horizontal records and consumers are in horiz_selector.h, the
// time-synchronisation receivers keep the clock offset and time zone
// (time_sync_records.h).
#pragma once
#include <cstdint>

#include "mapper/acq_received.h"

void rtlHorizHookup();
void rtlTimeSyncHookup();

template <typename T>
using HorizReceived = AcqReceived<T>;
HorizReceived<int32_t> timeSyncOffsetReceived();     // 0x450000
HorizReceived<int16_t> timeSyncZoneReceived();       // 0x450001
// Shell: the run state and stop-after mode as delivered and the timebase's state.
void showHorizRunStop();
// Shell: the clock offset and time zone as received.
void showTimeSyncReceived();
