// The acquisition block's horizontal, time-synchronisation and acquisition-control
// hookups, called by the
// block's hookup. The horizontal records and consumers are in horiz_selector.h; the
// time-synchronisation receivers are sys_time's.
#pragma once
#include <cstdint>

#include "mapper/acq_received.h"

void rtlHorizHookup();
void rtlTimeSyncHookup();
// Receivers of the acquisition count request (0x200006) and the sample-clock
// reference (0x200007) with their consumers, run in the executor's pass.
void rtlAcquireHookup();
void consumeAcqCountReqest();
void consumeRefOscChange();
// The records they fill: 1 asks for the count; the reference's enumerator.
extern uint32_t acquisitionCountRequest;
extern uint32_t refOsc;

template <typename T>
using HorizReceived = AcqReceived<T>;
// Shell: the run state and stop-after mode as delivered and the timebase's state.
void showHorizRunStop();
