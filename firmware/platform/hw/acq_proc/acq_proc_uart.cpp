// The co-processor link's UART: set-up and the interrupt service that frames the
// incoming bytes into replies and reports and feeds the transmitter from its ring.
// Everything here but the set-up runs at interrupt level.
#include "platform/hw/acq_proc_state.h"

#include <cstring>

#include "intLib.h"
#include "sysLib.h"

#include "platform/sys_log.h"

namespace {

constexpr int kRxBurst = 16;   // the receive FIFO's depth
constexpr int kTxBurst = 15;
constexpr int kMaxReport = 15;   // longest report kind: 2 bytes; illegal prefixes 1

// A report being framed; it reaches rBuffer whole or not at all.
UINT8 reportBytes[kMaxReport];

// Status replies for these command numbers answer queries.
constexpr UINT32 kQueryCommands = 0x178;

bool answersAQuery(UINT8 prefix)
{
    if (prefix >= 0xF0)
        return true;
    return (prefix >> 4) == 14 && ((kQueryCommands >> (prefix & 15)) & 1);
}

void completeReply()
{
    int length = acqP_bytesReceived;
    acqProcReplyBuffer[0] = static_cast<UINT8>(length > 255 ? 255 : length);
    acqP_bytesReceived = 0;
    acqP_rcvMsgLen = 0;
    rcvWorry = stopTimer;
    UINT8 prefix = acqProcReplyBuffer[1];
    if (!answersAQuery(prefix)) {
        SYS_logMsg("Error returned for non-query command #%d\n", prefix & 15);
        return;
    }
    if (acqProcReplyAwaited) {
        acqProcReplyAwaited = 0;
        acqProcReplyArrived = 1;
        semGive(acqProcReplySem);
    } else {
        SYS_logMsg("Unexpected %d-byte \"0x%x\" message\n", length, prefix);
    }
}

// A full ring drops the whole report, so the next prefix starts a new message.
void completeReport()
{
    int length = acqP_bytesReceived;
    acqP_bytesReceived = 0;
    acqP_rcvMsgLen = 0;
    rcvWorry = stopTimer;
    if (rngFreeBytes(rBuffer) < length + 1)
        return;
    UINT8 lengthByte = static_cast<UINT8>(length);
    rngBufPut(rBuffer, reinterpret_cast<char*>(&lengthByte), 1);
    rngBufPut(rBuffer, reinterpret_cast<char*>(reportBytes), length);
    semGive(acqProcReportSem);
}

void frameByte(UINT8 c)
{
    if (acqP_rcvMsgLen < 0) {
        // The length byte of a long reply: not stored.
        acqP_rcvMsgLen = c + 1;
        if (c + 1 <= 15) {
            SYS_logMsg("Bad variable message length: %d bytes\n", c + 1);
            // End the message with its prefix: the framing goes on with the next byte.
            acqP_rcvMsgLen = 1;
            acqProcReplyFaulty = 1;
            completeReply();
        }
        return;
    }
    ++acqP_bytesReceived;
    if (acqP_bytesReceived == 1) {
        int kind = c >> 4;
        acqP_consumerIsSynch = kind >= 14;
        if (kind == 15) {
            acqP_rcvMsgLen = c == 0xF0 ? -1 : (c & 15) + 1;
        } else if (kind == 14) {
            acqP_rcvMsgLen = 2;
        } else {
            acqP_rcvMsgLen = implicitMessageLengths[kind];
            if (acqP_rcvMsgLen == 0) {
                SYS_logMsg("Illegal message prefix 0x%x received.\n", kind);
                acqProcCommFailed = 1;
                acqP_rcvMsgLen = 1;
            }
        }
        if (acqP_consumerIsSynch)
            acqProcReplyFaulty = 0;
    }
    if (acqP_consumerIsSynch) {
        if (acqP_bytesReceived < RECV_BUFFER_LENGTH)
            acqProcReplyBuffer[acqP_bytesReceived] = c;
        else
            acqProcReplyFaulty = 1;   // longer than the protocol allows: never past the buffer
        if (acqP_bytesReceived == acqP_rcvMsgLen)
            completeReply();
    } else {
        if (acqP_bytesReceived <= kMaxReport)
            reportBytes[acqP_bytesReceived - 1] = c;
        if (acqP_bytesReceived == acqP_rcvMsgLen)
            completeReport();
    }
}

}  // namespace

UINT8 acqProcUartRead(int reg)
{
    return sysBusRead8(acqProcLine.base + static_cast<UINT32>(reg));
}

void acqProcUartWrite(int reg, UINT8 value)
{
    sysBusWrite8(acqProcLine.base + static_cast<UINT32>(reg), value);
}

void initSuperIOuart()
{
    acqProcUartWrite(INT_ENABLE, 0);
    acqProcUartWrite(LINE_CONTROL, 0x80);
    acqProcUartWrite(RX_TX, acqProcLine.divisor);
    acqProcUartWrite(INT_ENABLE, 0);
    acqProcUartWrite(LINE_CONTROL, 3);   // 8 data bits, no parity, 1 stop bit
    acqProcUartWrite(INT_ID, 1);
    acqProcUartWrite(INT_ID, 0x87);      // clear both FIFOs, receive trigger at 8 bytes
    acqProcUartWrite(INT_ID, 0x81);
    acqProcUartWrite(MODEM_CONTROL, 0);
    acqProcUartWrite(INT_ENABLE, 3);     // received data and transmitter empty
    volatile int discarded = acqProcUartRead(LINE_STATUS) + acqProcUartRead(MODEM_STATUS);
    (void)discarded;
}

void sendByte(UINT8 byte)
{
    acqProcUartWrite(RX_TX, byte);
    xmtWorry = timerRunning;
}

void acqProcRxIntService()
{
    UINT8 bytes[kRxBurst];
    int count = 0;
    int key = intLock();
    while (count < kRxBurst && (acqProcUartRead(LINE_STATUS) & 1))
        bytes[count++] = acqProcUartRead(RX_TX);
    intUnlock(key);
    if (count == kRxBurst)
        SYS_logMsg("Too many chars in UART rcv fifo!\n");
    rcvWorry = timerRunning;
    for (int k = 0; k < count; ++k)
        frameByte(bytes[k]);
    acqProcUartWrite(MODEM_CONTROL, 0);
}

void acqProcTxIntService()
{
    char byte;
    for (int k = 0; k < kTxBurst && rngBufGet(tBuffer, &byte, 1) == 1; ++k)
        sendByte(static_cast<UINT8>(byte));
    if (rngIsEmpty(tBuffer)) {
        xmit2AcqProcIdle = 1;
        xmtWorry = stopTimer;
        if (acqProcWriterWaiting)
            semGive(acqProcXmitRoomSem);
    }
}

void acqProcService()
{
    for (;;) {
        int event = acqProcUartRead(INT_ID) & 0x0F;
        switch (event) {
        case 1:
            return;
        case 2:
            acqProcTxIntService();
            break;
        case 4:
            acqProcUartWrite(MODEM_CONTROL, 2);
            acqProcRxIntService();
            break;
        case 12:
            acqProcRxIntService();
            break;
        default:
            SYS_logMsg("Unexpected SuperIO UART interrupt event #%d\n", event);
            break;
        }
    }
}
