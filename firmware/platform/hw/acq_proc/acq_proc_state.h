// Internal: the state of the co-processor link, shared by its interrupt service,
// its tasks and its callers. The interrupt service runs with interrupts locked;
// task code changes what the service also touches with intLock held.
#pragma once
#include <atomic>

#include "rngLib.h"
#include "semLib.h"
#include "vxWorks.h"

#include "platform/hw/acq_proc_link.h"

// A watchdog pass counter of the link: counts down every 3 ticks while running.
struct AcqWorryTimer {
    INT16 running;
    INT16 passesLeft;
};
extern const AcqWorryTimer timerRunning;         // {running, 20}
extern const AcqWorryTimer timerRunningLonger;   // {running, 30}
extern const AcqWorryTimer stopTimer;            // {stopped, 100}
extern AcqWorryTimer rcvWorry, xmtWorry, synchMsgWorry;

// Line configuration chosen by acqProcInstall.
struct AcqProcLine {
    UINT32 base;     // UART byte registers at base + 0 ... base + 6
    UINT8 divisor;
    int vector;
    int level;
};
extern AcqProcLine acqProcLine;

extern AcqMsgHandler messageHandlers[ACQP_MESSAGE_KINDS];
extern const int implicitMessageLengths[ACQP_MESSAGE_KINDS];

// Receive framing.
extern int acqP_bytesReceived;
extern int acqP_rcvMsgLen;
extern int acqP_consumerIsSynch;

extern RING_ID rBuffer;   // complete reports: a length byte, then the message
extern RING_ID tBuffer;   // bytes to transmit
extern UINT8 acqProcReplyBuffer[RECV_BUFFER_LENGTH];   // [0] length, [1] prefix, data
extern volatile UINT8 xmit2AcqProcIdle;

// Flags (under intLock where the interrupt service shares them).
extern volatile UINT8 acqProcReplyAwaited;
extern volatile UINT8 acqProcReplyArrived;    // the awaited reply was posted
extern volatile UINT8 acqProcReplyTimedOut;   // the watchdog gave up on it
extern volatile UINT8 acqProcReplyFaulty;     // malformed or past the reply buffer
extern std::atomic<UINT8> acqProcWriterWaiting;   // the transmit service reads it on another thread
extern volatile UINT8 acqProcPowerUpStatus;
extern volatile UINT8 acqProcCommFailed;
extern volatile UINT8 acqProcReportMask;

extern SEM_ID acqProcCommandLock;
extern SEM_ID acqProcReportSem;
extern SEM_ID acqProcReplySem;
extern SEM_ID acqProcXmitRoomSem;

extern int installAcqProcIntHandler;

// UART registers and the set-up sequence.
enum AcqProcUartReg { RX_TX = 0, INT_ENABLE = 1, INT_ID = 2, LINE_CONTROL = 3, MODEM_CONTROL = 4,
                      LINE_STATUS = 5, MODEM_STATUS = 6 };
UINT8 acqProcUartRead(int reg);
void acqProcUartWrite(int reg, UINT8 value);
void initSuperIOuart();
// Writes one byte to the transmitter and restarts the transmit watchdog.
void sendByte(UINT8 byte);
