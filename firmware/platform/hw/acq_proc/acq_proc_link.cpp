// Installation and reboot of the co-processor link, its report handlers and the
// receiver task that dispatches reports.
#include "platform/hw/acq_proc_link.h"

#include <cstring>

#include "intLib.h"
#include "pc87560.h"
#include "shellSym.h"
#include "sysLib.h"
#include "tickLib.h"

#include "diagnostics/event_logger.h"
#include "platform/hw/acq_proc_driver.h"
#include "platform/hw/acq_proc_state.h"
#include "platform/hw/acquisition_type.h"
#include "platform/hw/spi_channel.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"
#include "platform/time_tag.h"

const AcqWorryTimer timerRunning = {1, 20};
const AcqWorryTimer timerRunningLonger = {1, 30};
const AcqWorryTimer stopTimer = {0, 100};
AcqWorryTimer rcvWorry = stopTimer;
AcqWorryTimer xmtWorry = stopTimer;
AcqWorryTimer synchMsgWorry = stopTimer;

AcqProcLine acqProcLine;
AcqMsgHandler messageHandlers[ACQP_MESSAGE_KINDS];
// Indexed by message kind. Entry 6 is 2 and entry 8 is 1, the number of bytes that
// denounceErrorMsg and handlePowerupMsg read.
const int implicitMessageLengths[ACQP_MESSAGE_KINDS] = {0, 0, 0, 0, 0, 0, 2, 2, 1, 2, 0, 1, 1, 1};

int acqP_bytesReceived = 0;
int acqP_rcvMsgLen = 0;
int acqP_consumerIsSynch = 0;

RING_ID rBuffer = nullptr;
RING_ID tBuffer = nullptr;
UINT8 acqProcReplyBuffer[RECV_BUFFER_LENGTH];
volatile UINT8 xmit2AcqProcIdle = 1;

volatile UINT8 acqProcReplyAwaited = 0;
volatile UINT8 acqProcReplyArrived = 0;
volatile UINT8 acqProcReplyTimedOut = 0;
volatile UINT8 acqProcReplyFaulty = 0;
std::atomic<UINT8> acqProcWriterWaiting{0};
// 0xFF stands for no power-up report yet. A report stores only four bits, 0 to 15, so it can't be
// mistaken for that; 0 means success.
volatile UINT8 acqProcPowerUpStatus = 0xFF;
volatile UINT8 acqProcCommFailed = 0;
// Bit n is set while reports of kind n are switched on. A reboot leaves the mask alone so that
// handlePowerupMsg can restore them.
volatile UINT8 acqProcReportMask = 0;

SEM_ID acqProcCommandLock = nullptr;
SEM_ID acqProcReportSem = nullptr;
SEM_ID acqProcReplySem = nullptr;
SEM_ID acqProcXmitRoomSem = nullptr;

// Nonzero until acqProcInstall has connected the interrupt handler; rebootAcqProc asserts that it
// is 0.
int installAcqProcIntHandler = 1;
TASK_ID acqProcMonitor = 0;

namespace {

constexpr int kReportRingBytes = 160;
constexpr int kTransmitRingBytes = 640;
constexpr int kTaskStack = 2000;
constexpr int kReceiverPriority = 130;
constexpr const char* kPowerUpFailure = "Acq processor powerup failure";

// Must run before anything else in the installation touches the line, since the interrupt level
// and vector come from here.
void chooseLine()
{
    if (sysBoardIdGet() == 0x55)
        acqProcLine = {0xFFFEFF00, 38, 0x24, 4};
    else
        acqProcLine = {0xFE0002F8, 3, 15, 15};
}

// NO_WAIT makes semTake fail at once when the count reaches zero, which ends the loop.
void drain(SEM_ID sem)
{
    while (semTake(sem, NO_WAIT) == OK) {
    }
}

_Vx_usr_arg_t receiverEntry(_Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                            _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    monitorAcqProc();
    return 0;
}

_Vx_usr_arg_t watchdogEntry(_Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                            _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    theWorryingMom();
    return 0;
}

}  // namespace

// Returns the handler it replaces, so a caller can put it back. With a null handler,
// monitorAcqProc logs the kind instead of dispatching it.
AcqMsgHandler installAcqMsgHandler(int eventID, AcqMsgHandler handler)
{
    SYS_ASSERT(0xe > eventID);
    AcqMsgHandler previous = messageHandlers[eventID];
    messageHandlers[eventID] = handler;
    return previous;
}

void controlAcqProcReports(UINT8 kind, UINT8 on)
{
    // The kind sits above the on/off bit: kind 3 gives 0x77 for on and 0x76 for off.
    UINT8 command = static_cast<UINT8>(0x70 + (kind << 1) + (on == 1 ? 1 : 0));
    issueAcqProcCommand(&command, 1);
    if (on != 0)
        acqProcReportMask = static_cast<UINT8>(acqProcReportMask | 1 << kind);
    else
        acqProcReportMask = static_cast<UINT8>(acqProcReportMask & ~(1 << kind));
}

void scheduleProbeCodeReport(int port)
{
    UINT8 command = static_cast<UINT8>(0xE0 + (port & 3));
    issueAcqProcCommand(&command, 1);
}

void handlePowerupMsg(UINT8* message)
{
    acqProcPowerUpStatus = message[0];
    // A restarted co-processor is told again which reports are wanted. Each call sets a bit that
    // is already set, so the mask does not change under the loop.
    for (int kind = 0; kind < 8; ++kind)
        if (acqProcReportMask & (1 << kind))
            controlAcqProcReports(static_cast<UINT8>(kind), 1);
}

void denounceErrorMsg(UINT8* message)
{
    SYS_logMsg("Unexpected error returned from '0x%x' command: 0x%x.\n", message[0], message[1]);
}

// Reports a failure once: the flag is cleared as it is read, and a second call returns false until
// it is set again. The interrupt lock keeps a failure raised by an interrupt between the read and
// the clear from being lost.
bool acqProcCommFailure()
{
    int key = intLock();
    bool failed = acqProcCommFailed != 0;
    acqProcCommFailed = 0;
    intUnlock(key);
    return failed;
}

void monitorAcqProc()
{
    felmoraSetPriority(0, kReceiverPriority);
    for (;;) {
        semTake(acqProcReportSem, WAIT_FOREVER);
        UINT8 message[16];
        // Length byte and body are taken under one lock, so a flush by rebootAcqProc can't fall
        // between them and leave a length without its message.
        int key = intLock();
        if (rngIsEmpty(rBuffer)) {
            intUnlock(key);   // a reboot flushed the report after it was posted
            continue;
        }
        char lengthByte = 0;
        int bytesGotten = rngBufGet(rBuffer, &lengthByte, 1);
        SYS_ASSERT(bytesGotten > 0);
        // Going through UINT8 keeps a length above 127 from turning negative where char is signed.
        int msgLen = static_cast<UINT8>(lengthByte);
        bytesGotten = rngBufGet(rBuffer, reinterpret_cast<char*>(message), msgLen);
        intUnlock(key);
        SYS_ASSERT(msgLen == bytesGotten);
        // The high four bits select the handler and the low four stay as data: 0x83 goes to
        // handler 8 with message[0] equal to 3.
        int kind = message[0] >> 4;
        message[0] &= 15;
        if (messageHandlers[kind])
            messageHandlers[kind](message);
        else
            SYS_logMsg("No handler installed for Acq proc event 0x%x\n", kind);
    }
}

// Restarts the co-processor from a known state: hold it in reset, clear what both directions have
// left behind, set up the UART, then release it. The asserts require a finished acqProcInstall,
// because the rings and semaphores used here are created there.
void rebootAcqProc()
{
    intDisable(acqProcLine.level);
    SYS_ASSERT(0 == installAcqProcIntHandler);
    SYS_ASSERT(0 != acqProcMonitor);
    putAVRReset(1);
    wasteMicroseconds(50);

    // The rings, counters and flags change together under the lock, so interrupt code never sees
    // an emptied ring beside an old byte count.
    int key = intLock();
    rcvWorry = stopTimer;
    xmtWorry = stopTimer;
    rngFlush(rBuffer);
    rngFlush(tBuffer);
    std::memset(acqProcReplyBuffer, 0, sizeof acqProcReplyBuffer);
    acqProcPowerUpStatus = 0xFF;
    acqProcReplyAwaited = 0;
    acqProcReplyArrived = 0;
    acqProcWriterWaiting = 0;
    xmit2AcqProcIdle = 1;
    acqP_bytesReceived = 0;
    acqP_consumerIsSynch = 0;
    acqP_rcvMsgLen = 0;
    acqProcCommFailed = 0;
    intUnlock(key);

    // Every stale post goes, not only one: a leftover would wake a waiter for nothing.
    drain(acqProcReportSem);
    drain(acqProcReplySem);
    drain(acqProcXmitRoomSem);
    // Taken only to wait until a command in progress has let go of the lock, so it is given back
    // at once.
    semTake(acqProcCommandLock, WAIT_FOREVER);
    semGive(acqProcCommandLock);

    initSuperIOuart();
    // Enabled before the reset is released, so that the power-up report can be received.
    intEnable(acqProcLine.level);
    SYS_logMsg("(Re)starting Acq Processor\n");

    putAVRReset(0);
    // Half a second for the receiver task to handle the power-up report. If none came the status
    // is still 0xFF, and that is logged as a failure just like a nonzero status.
    taskDelay(sysClkRateGet() / 2);
    if (acqProcPowerUpStatus != 0) {
        addEventToLogAtIndex(kPowerUpFailure, 0);
        SYS_logMsg("%s!\n", reinterpret_cast<_Vx_usr_arg_t>(kPowerUpFailure));
    }
}

// May be called again: the interrupt is connected once and the tasks, rings and semaphores are
// created once, so a repeated call comes down to setting the two handlers and rebooting. With
// acquisition type 0 nothing is touched.
void acqProcInstall()
{
    if (acquisitionType == 0)
        return;
    chooseLine();
    intDisable(acqProcLine.level);
    putAVRReset(1);
    initSuperIOuart();
    if (installAcqProcIntHandler) {
        pc87560IntRoute(1, acqProcLine.level, 1);
        STATUS connectResult = intConnect(acqProcLine.vector, acqProcService, 0);
        SYS_ASSERT(ERROR != connectResult);
        installAcqProcIntHandler = 0;
    }
    // Installed before the reboot, whose power-up report needs handler 8 to store the status.
    installAcqMsgHandler(8, handlePowerupMsg);
    installAcqMsgHandler(6, denounceErrorMsg);
    // Semaphores and rings come before the tasks, since the receiver waits on acqProcReportSem as
    // soon as it runs. The command lock starts at 1, meaning free; the others start at 0 and wait
    // for a post.
    if (acqProcMonitor == 0) {
        acqProcCommandLock = semCCreate(SEM_Q_PRIORITY, 1);
        acqProcReportSem = semCCreate(SEM_Q_PRIORITY, 0);
        acqProcReplySem = semCCreate(SEM_Q_PRIORITY, 0);
        acqProcXmitRoomSem = semCCreate(SEM_Q_PRIORITY, 0);
        int initResults = (acqProcCommandLock && acqProcReportSem && acqProcReplySem && acqProcXmitRoomSem) ? 0 : 1;
        SYS_ASSERT(0 == initResults);
        rBuffer = rngCreate(kReportRingBytes);
        SYS_ASSERT(0 != rBuffer);
        tBuffer = rngCreate(kTransmitRingBytes);
        SYS_ASSERT(0 != tBuffer);
        makeAcqProcObject();
        acqProcMonitor = SYS_taskSpawn("AcqP Rcvr", 0, kTaskStack, receiverEntry);
        SYS_taskSpawn("AcqP Wdog", 0, kTaskStack, watchdogEntry);
    }
    rebootAcqProc();
}

// Unlike acqProcInstall, this leaves a running link alone instead of rebooting it. If the type was
// 0 earlier, no monitor exists and a later call tries again.
void acqProcChannelInit()
{
    if (acqProcMonitor == 0)
        acqProcInstall();
}

void acqProcChannelInstall()
{
    if (acqProcMonitor == 0)
        acqProcInstall();
}

SHELL_FUNC(acqProcInstall);
SHELL_FUNC(acqProcChannelInit);
SHELL_FUNC(acqProcChannelInstall);
SHELL_FUNC(rebootAcqProc);
SHELL_FUNC(waitForAcqProc);
SHELL_FUNC(acqProcCommFailure);
