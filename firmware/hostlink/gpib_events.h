// The GPIB system's side of the transaction manager: the power-on event for the
// running command processors, and the call-backs of the GPIB queues.
#pragma once
#include <cstdint>

#include "paramdb/change_notify_records.h"

// Event 401 ("Power on") to every command processor registered at that moment;
// defined with the registry of running processors (hostlink/gpib/grammar_stubs).
void gpibReportPowerOnEvent();

// Completion call-backs of the GPIB system's queue and of each GPIB-like
// channel's queue: the argument is the waiting task's SEM_ID, given here.
void gpibEndOfTransaction(void* argument);
void gpibEndOfTransactionInternal(void* argument);
// The GPIB system's notification function; nothing to forward yet. Returns 0.
int32_t gpibChangeNotify(void* clientData, int32_t count, CNotifyParamRecordType* records);
