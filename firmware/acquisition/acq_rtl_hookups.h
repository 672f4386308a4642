// The acquisition block's horizontal receivers and their consumer functions, created
// in the block's hookup. They keep what arrives until the acquisition engine reads it.
// The time-synchronisation receivers are sys_time's.
#pragma once
#include <cstdint>

#include "acquisition/horiz_records.h"
#include "mapper/acq_received.h"

void rtlHorizHookup();
void rtlTimeSyncHookup();

template <typename T>
using HorizReceived = AcqReceived<T>;
// What the block's net manager copied in with the batch now being handed over, before
// the consumer functions keep it: read in the net manager's task or while it waits
// for the executor.
uint32_t horizAcqTypeArrived();
HorizRunStop horizRunStopArrived();
HorizReceived<HorizAcqState> horizAcqStateReceived();
HorizReceived<uint32_t> horizAcqTypeReceived();
HorizReceived<HorizUserUnits> horizUserUnitsReceived();
HorizReceived<HorizTrigPos> horizTrigPosReceived();
HorizReceived<HorizAverages> horizAveragesReceived();
HorizReceived<HorizRunStop> horizRunStopReceived();
HorizReceived<HorizOrr> horizOrrReceived();
uint32_t horizResetEventsReceived();
HorizReceived<int32_t> horizFrameCountReceived();   // 0x250003, read from the digitizer's record
// Shell: run state, stop-after mode and reset events as received.
void showHorizRunStop();
