// The serial link to the acquisition co-processor: UART set-up, framing of incoming
// messages in the UART's interrupt service, a transmit ring served by the transmit
// interrupt, the receiver task "AcqP Rcvr" that hands reports to installed handlers,
// synchronous queries with retries and co-processor reboots, report switching and the
// watchdog task "AcqP Wdog".
//
// Message kinds (high nibble of a message's first byte): 6 error report, 8 power-up,
// 9 probe code, 12 clock reference, 13 settle notification, ... (reports, dispatched
// to handlers in the receiver task); 14 status reply and 15 data reply (answers to
// the one query in flight).
#pragma once
#include "taskLib.h"
#include "vxWorks.h"

// A report handler gets the message bytes with the first byte's high nibble removed.
using AcqMsgHandler = void (*)(UINT8* message);

constexpr int ACQP_MESSAGE_KINDS = 14;
constexpr int RECV_BUFFER_LENGTH = 160;

// queryAcqProc results below 1.
constexpr int ACQP_ACKNOWLEDGED = 0;   // accepted without data (status high nibble 0 or 1)
constexpr int ACQP_FAILED = -1;        // wrong reply, or no good answer after every attempt

// Start-up entry; does nothing without acquisition hardware (acquisitionType 0).
void acqProcInstall();
// Install the link unless its receiver task already runs.
void acqProcChannelInit();
void acqProcChannelInstall();

// Returns the previous handler of the kind (below 14); chaining handlers call it.
AcqMsgHandler installAcqMsgHandler(int kind, AcqMsgHandler handler);
// Switches report kind 0-7 on (on == 1) or off, and keeps it in the report mask so
// that it is switched on again after a reboot (on != 0).
void controlAcqProcReports(UINT8 kind, UINT8 on);
// Asks for a probe-code report (kind 9) of port AND 3.
void scheduleProbeCodeReport(int port);

// Queue a command (1 to 254 bytes) under the command lock; perform also waits until
// it has left the transmit ring.
void issueAcqProcCommand(const UINT8* bytes, int length);
void performAcqProcCommand(const UINT8* bytes, int length);

// Sends a query and waits for its answer: replySize > 0 demands exactly that many
// data bytes, replySize <= 0 accepts up to -replySize. Returns the number of data
// bytes copied, ACQP_ACKNOWLEDGED, or ACQP_FAILED. A status of 0x20 and above or a
// reply that never comes reboots the co-processor and tries again, three attempts
// in all.
int queryAcqProc(const UINT8* bytes, int length, UINT8* reply, int replySize);
// Waits for the awaited reply and decodes it: data bytes copied, 0, -(status >> 4),
// or below -15 for a reply that failed (ACQP_NO_REPLY, ACQP_BAD_REPLY).
int getEncodedAcqProcMsg(UINT8* reply, int replySize);
int getAcqProcMsg(UINT8* reply, int replySize);   // negative results as 0
constexpr int ACQP_NO_REPLY = -16;    // nothing came despite the nudges
// A reply gets 90 ticks; then the watchdog nudges the co-processor with 0xF0 every 3
// ticks, and after this many nudges the wait ends with ACQP_NO_REPLY.
constexpr int ACQP_MAX_NUDGES = 10;
constexpr int ACQP_BAD_REPLY = -17;   // wrong length or a malformed frame

// Queues bytes for transmission (1 to 254), waiting for room in the ring.
void putAcqProcMsg(const UINT8* bytes, int length);
void waitForTransmitEmpty();
// 1 when the co-processor answers the alive query with 0x59, else -1.
int waitForAcqProc();
// Resets the co-processor and the link state; reports switched on come on again.
void rebootAcqProc();
// Whether the link saw an illegal prefix or a stuck transmitter since the last call.
bool acqProcCommFailure();

// UART interrupt service and its halves.
void acqProcService();
void acqProcRxIntService();
void acqProcTxIntService();

// Task bodies of "AcqP Rcvr" and "AcqP Wdog".
void monitorAcqProc();
void theWorryingMom();

// Default report handlers: power-up (kind 8) and error (kind 6).
void handlePowerupMsg(UINT8* message);
void denounceErrorMsg(UINT8* message);

// The receiver task's id; 0 while the link is not installed.
extern TASK_ID acqProcMonitor;
