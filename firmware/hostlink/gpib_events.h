// The GPIB system's side of the transaction manager: the power-on event for the
// remote command processors' status systems, and the call-backs of the GPIB
// queues.
#pragma once
#include <cstdint>

#include "paramdb/change_notify_records.h"

constexpr int32_t GPIB_POWER_ON_EVENT = 401;
constexpr int GPIB_MAX_STATUS_SYSTEMS = 8;

typedef void (*GpibStatusEventFn)(void* argument, int32_t eventCode);

// A remote command processor's status system; 0, or 1 when the table is full.
int gpibRegisterStatusSystem(GpibStatusEventFn function, void* argument);
// Reports event 401 to every registered status system.
void gpibReportPowerOnEvent();

// A remote-command parser as events reach it: its registered status system.
struct GpibParser;
// The parser after previous (the first for null); null after the last.
GpibParser* gpibGetNextParser(GpibParser* previous);
// Queues the event for the parser's client through its status system; the driver
// and the detail text are not carried further yet.
void gpibReportEvent(GpibParser* parser, int32_t driver, int32_t eventCode, const char* detail);

// Completion call-backs of the GPIB system's queue and of each GPIB-like
// channel's queue: the argument is the waiting task's SEM_ID, given here.
void gpibEndOfTransaction(void* argument);
void gpibEndOfTransactionInternal(void* argument);
// The GPIB system's notification function; nothing to forward yet. Returns 0.
int32_t gpibChangeNotify(void* clientData, int32_t count, CNotifyParamRecordType* records);
