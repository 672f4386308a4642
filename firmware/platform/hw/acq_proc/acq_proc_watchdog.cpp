// The link's watchdog task "AcqP Wdog": every 3 ticks it counts down the receive,
// transmit and reply timers. A stuck transmitter gets its interrupt raised again; an
// overdue reply is nudged with 0xF0 every pass, and after ACQP_MAX_NUDGES nudges the
// waiting query is woken with a failure instead of waiting for ever.
#include "intLib.h"
#include "semLib.h"
#include "taskLib.h"

#include "platform/hw/acq_proc_state.h"
#include "platform/sys_assert.h"
#include "platform/time_tag.h"

namespace {

constexpr int kPassTicks = 3;
constexpr UINT8 kNudge = 0xF0;

// The UART's registers as the assertion names them.
struct UartRegisters {
    UINT8 operator[](int reg) const { return acqProcUartRead(reg); }
} uart;

void countDown(AcqWorryTimer& timer) { --timer.passesLeft; }

void worryAboutTransmitter()
{
    xmtWorry = timerRunning;
    acqProcUartWrite(INT_ENABLE, 1);
    acqProcCommFailed = 1;
    wasteMicroseconds(1);
    SYS_ASSERT(0x60 == (uart[LINE_STATUS] & 0x60));
    acqProcUartWrite(INT_ENABLE, 3);   // the transmitter-empty interrupt comes again
}

void worryAboutReply()
{
    if (synchMsgWorry.passesLeft > -ACQP_MAX_NUDGES) {
        acqProcUartWrite(RX_TX, kNudge);
        return;
    }
    synchMsgWorry = stopTimer;
    if (!acqProcReplyArrived) {
        acqProcReplyAwaited = 0;
        acqProcReplyTimedOut = 1;
        semGive(acqProcReplySem);
    }
}

}  // namespace

void theWorryingMom()
{
    for (;;) {
        taskDelay(kPassTicks);
        taskLock();
        int key = intLock();
        if (rcvWorry.running) {
            countDown(rcvWorry);
            if (rcvWorry.passesLeft <= 0)
                rcvWorry = stopTimer;
        }
        if (xmtWorry.running) {
            countDown(xmtWorry);
            if (xmtWorry.passesLeft <= 0)
                worryAboutTransmitter();
        }
        if (synchMsgWorry.running) {
            countDown(synchMsgWorry);
            if (synchMsgWorry.passesLeft <= 0)
                worryAboutReply();
        }
        intUnlock(key);
        taskUnlock();
    }
}
