/*
 * Hands out queued input byte by byte, as whole messages or in blocks, keeping the current entry
 * until its bytes and any owed EOI are used up. Both read calls go through load when nothing is
 * held, and putBack undoes a read. While curBuf is set there is at least one unread byte, and
 * curEnd tells whether the entry ended a message.
 */
#include "hostlink/drivers/driver_input_cursor.h"

#include "platform/sys_assert.h"

// The queue is kept as a reference to the owner's pointer, so that pointer may be filled in later,
// but before the first read.
DriverInputCursor::DriverInputCursor(GpibDriverQueue*& queue, ExclusiveAccess& queueLock)
    : queue(queue), queueLock(queueLock)
{
}

DriverInputCursor::~DriverInputCursor()
{
    freeBuffer();
    freeMessage();
    dropPutBack();
}

// Pointer, cursor and count are reset together, so a second call does nothing harmful.
void DriverInputCursor::freeBuffer()
{
    deletionLock.BeginExclusiveAccess();
    GpibFree(curBuf);
    curBuf = nullptr;
    cursor = nullptr;
    remaining = 0;
    deletionLock.EndExclusiveAccess();
}

void DriverInputCursor::freeMessage()
{
    deletionLock.BeginExclusiveAccess();
    delete curMsg;
    curMsg = nullptr;
    deletionLock.EndExclusiveAccess();
}

void DriverInputCursor::dropPutBack()
{
    deletionLock.BeginExclusiveAccess();
    delete pushedBack;
    pushedBack = nullptr;
    deletionLock.EndExclusiveAccess();
}

// Only called with nothing held: takes the put-back message or the next entry.
int DriverInputCursor::load()
{
    SYS_ASSERT(curMsg == nullptr && curBuf == nullptr);
    if (pushedBack != nullptr) {
        curMsg = pushedBack;
        pushedBack = nullptr;
        curEnd = 0;
        return 0;
    }
    if (!queue->NotEmpty()) {
        if (onEmptyQueue)
            onEmptyQueue();
        return -1;
    }
    queueLock.BeginExclusiveAccess();
    DriverMsgSrun* msg = nullptr;
    unsigned char* data = nullptr;
    uint32_t length = 0;
    uint8_t flag = 0;
    int r = queue->Get(&msg, &data, &length, &flag);
    queueLock.EndExclusiveAccess();
    if (r != 0) {
        curEnd = 0;
        if (onTakeFailed)
            onTakeFailed();
        return -1;
    }
    curMsg = msg;
    curBuf = data;
    cursor = data;
    remaining = data != nullptr ? length : 0;
    curEnd = flag;
    // An empty buffer is dropped at once, because nextMessage reads a byte without looking at the
    // count whenever curBuf is set.
    if (curBuf != nullptr && remaining == 0)
        freeBuffer();
    return 0;
}

bool DriverInputCursor::nextMessage(DriverMsgSrun& msg)
{
    if (pushedBack != nullptr) {
        msg = *pushedBack;
        dropPutBack();
        return true;
    }
    if (curMsg == nullptr && curBuf == nullptr && load() != 0)
        return false;
    if (curBuf == nullptr) {
        if (curMsg == nullptr)
            return false;
        msg = *curMsg;
        if (curEnd)
            msg.setType(EOIMsgSrun);
        freeMessage();
        curEnd = 0;
        return true;
    }
    // For "AB" with END the calls give A, B and then EOI, as the message is kept after B. For
    // "A\n" with END they give A and the newline and no EOI: the newline is itself the terminator.
    unsigned char c = *cursor++;
    remaining--;
    msg = DriverMsgSrun(CharMsgSrun, NLOnlyPMTSrun, c);
    if (remaining == 0) {
        freeBuffer();
        // A last byte with END that is no terminator still owes its EOI.
        if (!(curEnd && c != '\n' && c != '\r')) {
            freeMessage();
            curEnd = 0;
        }
    }
    return true;
}

int32_t DriverInputCursor::readBuffer(char* buffer, int32_t size, const uint8_t* classTable, uint8_t classMask,
                                      int raw, DriverMsgSrun& status)
{
    stopped = 0;
    if (curMsg == nullptr && curBuf == nullptr && load() != 0)
        return 0;
    status = DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
    int32_t n = 0;
    while (remaining > 0 && n < size) {
        unsigned char b = *cursor;
        // With a digits class, "12\n" with END gives 2 bytes, stopped set and status EOI. "12;3"
        // also gives 2, but the semicolon stays unread and status stays NoMsgSrun.
        if (!raw && (classTable[b] & classMask) == 0) {
            stopped = 1;
            if (remaining == 1 && (b == '\n' || b == '\r'))
                freeBuffer();   // the terminator is consumed
            break;
        }
        buffer[n++] = static_cast<char>(b);
        cursor++;
        if (--remaining == 0)
            freeBuffer();
    }
    if (remaining == 0) {
        if (curEnd)
            status.setType(EOIMsgSrun);
        freeBuffer();
        freeMessage();
        curEnd = 0;
    }
    return n;
}

void DriverInputCursor::putBack(const DriverMsgSrun& msg)
{
    if (msg.getType() == CharMsgSrun && curBuf != nullptr && cursor > curBuf &&
        cursor[-1] == static_cast<unsigned char>(msg.getChar8Bit())) {
        cursor--;
        remaining++;
    } else if (msg.getType() == CharMsgSrun && curBuf == nullptr) {
        // The byte's buffer is already gone, so a new one is made for it. A message still held
        // keeps its curEnd, and its EOI follows the byte again.
        auto* one = static_cast<unsigned char*>(GpibMalloc(2));
        SYS_ASSERT(one != nullptr);
        one[0] = static_cast<unsigned char>(msg.getChar8Bit());
        one[1] = '\0';
        curBuf = one;
        cursor = one;
        remaining = 1;
        if (curMsg == nullptr) {
            curMsg = new DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
            curEnd = 0;
        }
    } else {
        deletionLock.BeginExclusiveAccess();
        delete pushedBack;
        pushedBack = new DriverMsgSrun(msg);
        deletionLock.EndExclusiveAccess();
    }
}
