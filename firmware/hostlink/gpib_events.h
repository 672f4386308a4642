// The GPIB system's side of the transaction manager: the power-on event for the
// running command processors, and the call-backs of the GPIB queues.
#pragma once
#include <cstdint>

// gpibReportPowerOnEvent: with the registry of running command processors.
#include "hostlink/gpib/grammar_stubs.h"
#include "paramdb/change_notify_records.h"

// Completion call-backs of the GPIB system's queue and of each GPIB-like
// channel's queue: the argument is the waiting task's SEM_ID, given here.
void gpibEndOfTransaction(void* argument);
void gpibEndOfTransactionInternal(void* argument);
// The GPIB system's notification function; nothing to forward yet. Returns 0.
int32_t gpibChangeNotify(void* clientData, int32_t count, CNotifyParamRecordType* records);
