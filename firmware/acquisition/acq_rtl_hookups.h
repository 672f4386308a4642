// The acquisition block's horizontal and time-synchronisation hookups, called by the
// block's hookup. The horizontal records and consumers are in horiz_selector.h; the
// time-synchronisation receivers are sys_time's.
#pragma once
#include <cstdint>

#include "mapper/acq_received.h"

void rtlHorizHookup();
void rtlTimeSyncHookup();

template <typename T>
using HorizReceived = AcqReceived<T>;
// Shell: the run state and stop-after mode as delivered and the timebase's state.
void showHorizRunStop();
