// What the diagnostics subsystem gives the real-time blocks: the autoset receiver
// of the acquisition block (autoset_request.h) and the diagnostics' decoder of
// event-log entries (client 2).
#pragma once
#include "diagnostics/autoset_request.h"
#include "diagnostics/event_logger.h"

constexpr UINT16 DIAG_EVENT_LOG_CLIENT = 2;

// Registers diag1_ErrLog_decFunc for client 2 with the event logger.
void diag1RegisterWithEventLogger();
// An entry's 80 bytes: power-up count (16 bits, big-endian), kind ('P', 'T', 'D'),
// board temperature (signed byte), three key characters, then the message.
void diag1_ErrLog_decFunc(const EveLogEvent* event, char* text, int size);
