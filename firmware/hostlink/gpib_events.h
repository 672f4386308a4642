// The GPIB system's side of the transaction manager: the power-on event for the
// running command processors, and the completion call-back of the command
// channels' queues.
#pragma once
#include <cstdint>

// gpibReportPowerOnEvent: with the registry of running command processors.
#include "hostlink/gpib/grammar_stubs.h"
#include "paramdb/change_notify_records.h"

// Completion call-back of each command channel's queue: the argument is the
// waiting task's semaphore, given here.
void gpibEndOfTransactionInternal(void* argument);
