// Commands and queries to the co-processor: the transmit ring, the command lock,
// the wait for a reply and its decoding, retries with reboots.
#include <cstring>

#include "intLib.h"
#include "taskLib.h"

#include "diagnostics/event_logger.h"
#include "platform/hw/acq_proc_state.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

namespace {

constexpr int kAttempts = 3;
constexpr UINT8 kAliveQuery = 0xA0;
constexpr UINT8 kAlive = 0x59;

}  // namespace

void putAcqProcMsg(const UINT8* bytes, int len)
{
    SYS_ASSERT((0 < len) && (255 > len));
    // Set before the room test: the transmit service posts the semaphore only while this flag is
    // set, so a ring that empties between the test and the semTake still leaves a post. The loop
    // tests again after each wake-up.
    acqProcWriterWaiting = 1;
    while (rngFreeBytes(tBuffer) < len)
        semTake(acqProcXmitRoomSem, WAIT_FOREVER);
    acqProcWriterWaiting = 0;
    taskLock();
    // Storing the bytes and testing for idle must be one step against the transmit service, which
    // could otherwise find the ring empty and go idle in between, leaving the new bytes with
    // nothing to start them.
    int key = intLock();
    rngBufPut(tBuffer, reinterpret_cast<const char*>(bytes), len);
    if (xmit2AcqProcIdle) {
        char first;
        rngBufGet(tBuffer, &first, 1);
        xmit2AcqProcIdle = 0;
        sendByte(static_cast<UINT8>(first));
    }
    intUnlock(key);
    taskUnlock();
}

// An empty ring means the last bytes were handed to the UART, not that they have left its FIFO.
void waitForTransmitEmpty()
{
    // The transmit service posts the room semaphore when the ring runs empty while a
    // writer waits; the one-tick limit covers a post that came before the flag was set.
    while (!rngIsEmpty(tBuffer)) {
        acqProcWriterWaiting = 1;
        semTake(acqProcXmitRoomSem, 1);
    }
    acqProcWriterWaiting = 0;
}

void issueAcqProcCommand(const UINT8* bytes, int length)
{
    semTake(acqProcCommandLock, WAIT_FOREVER);
    putAcqProcMsg(bytes, length);
    semGive(acqProcCommandLock);
}

void performAcqProcCommand(const UINT8* bytes, int length)
{
    semTake(acqProcCommandLock, WAIT_FOREVER);
    putAcqProcMsg(bytes, length);
    waitForTransmitEmpty();
    semGive(acqProcCommandLock);
}

int getEncodedAcqProcMsg(UINT8* reply, int replySize)
{
    int key = intLock();
    // Starts the reply timeout: 30 passes to the first nudge, ten nudging passes, then failure on
    // pass 40, about 120 ticks after the start. The wait below can be unlimited because the
    // watchdog then posts the semaphore.
    synchMsgWorry = timerRunningLonger;
    intUnlock(key);
    semTake(acqProcReplySem, WAIT_FOREVER);
    key = intLock();
    synchMsgWorry = stopTimer;
    bool timedOut = acqProcReplyTimedOut;
    bool faulty = acqProcReplyFaulty;
    intUnlock(key);
    if (timedOut)
        return ACQP_NO_REPLY;

    int length = acqProcReplyBuffer[0];
    UINT8 prefix = acqProcReplyBuffer[1];
    if ((prefix >> 4) == 14) {
        UINT8 status = acqProcReplyBuffer[2];
        if ((status >> 4) >= 2)
            SYS_logMsg("Error in `%d' command: 0x%x\n", prefix & 15, status);
        // Status 0x35 gives -3. The range is 0 to -15, so it cannot collide with ACQP_NO_REPLY or
        // ACQP_BAD_REPLY.
        return -(status >> 4);
    }
    if (faulty)
        return ACQP_BAD_REPLY;
    // The stored length counts the prefix: a reply starting with 0xF3 is framed as 4 bytes, so n
    // is 3 and the data begin at index 2.
    int n = length - 1;
    if (replySize > 0 ? n == replySize : n <= -replySize) {
        std::memcpy(reply, acqProcReplyBuffer + 2, n);
        return n;
    }
    if (replySize > 0)
        SYS_logMsg("Bad message length: %d expected, %d gotten.\n", replySize, n);
    else
        SYS_logMsg("Too many bytes received for %d-byte buffer: %d\n", -replySize, n);
    return ACQP_BAD_REPLY;
}

int getAcqProcMsg(UINT8* reply, int replySize)
{
    // Folding negatives to 0 makes an error look like a plain acknowledgement; callers that must
    // tell them apart use the encoded form.
    int result = getEncodedAcqProcMsg(reply, replySize);
    return result < 0 ? 0 : result;
}

int queryAcqProc(const UINT8* bytes, int length, UINT8* reply, int replySize)
{
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // Held until the reply is decoded, since the reply buffer, flags and semaphore serve one
        // query at a time.
        semTake(acqProcCommandLock, WAIT_FOREVER);
        waitForTransmitEmpty();
        // Armed before the query is queued: a reply framed while none is awaited is logged as
        // unexpected and never wakes the waiter.
        int key = intLock();
        acqProcReplyAwaited = 1;
        acqProcReplyArrived = 0;
        acqProcReplyTimedOut = 0;
        intUnlock(key);
        putAcqProcMsg(bytes, length);
        int result = getEncodedAcqProcMsg(reply, replySize);
        semGive(acqProcCommandLock);
        if (result > 0)
            return result;
        if (result == 0 || result == -1)
            return ACQP_ACKNOWLEDGED;
        // A malformed or wrongly sized reply ends the query at once; just status 2 and above or
        // silence leads to a reboot and another attempt.
        if (result == ACQP_BAD_REPLY)
            return ACQP_FAILED;
        if (attempt < kAttempts)
            rebootAcqProc();
    }
    SYS_logMsg("Too many retries to send 0x%x message.\n", bytes[0]);
    addEventToLogAtIndex("Too many retries of acq proc message", 0);
    return ACQP_FAILED;
}

int waitForAcqProc()
{
    UINT8 query = kAliveQuery;
    UINT8 answer = 0;
    return queryAcqProc(&query, 1, &answer, 1) == 1 && answer == kAlive ? 1 : -1;
}
