// The command processor's read position in a concrete driver's low-priority
// input: the queue entry being read (its message and its data buffer, which the
// cursor owns until it is used up) and a message put back for the next read.
// Only the processor's task reads through it; the driver decides which of its
// locks, if any, guards the calls.
#pragma once
#include <cstdint>
#include <functional>

#include "hostlink/drivers/driver_abstractions.h"
#include "remote/parser/driver_srun.h"

class DriverInputCursor {
public:
    // queueLock guards each take from the queue (the protocol machine's lock).
    DriverInputCursor(GpibDriverQueue*& queue, ExclusiveAccess& queueLock);
    ~DriverInputCursor();
    DriverInputCursor(const DriverInputCursor&) = delete;
    DriverInputCursor& operator=(const DriverInputCursor&) = delete;

    // Called when the queue is found empty, or a take from it fails; may be empty.
    std::function<void()> onEmptyQueue;
    std::function<void()> onTakeFailed;

    // A message or unread bytes are held (what the protocol machine counts as input).
    bool holdsInput() const { return curMsg != nullptr || remaining > 0; }
    // The same, or a message put back.
    bool anythingToRead() const { return holdsInput() || pushedBack != nullptr; }

    // The next character, or the entry's message once its bytes are read (EOI when
    // the entry ended a message); false when nothing is held and the queue is empty.
    bool nextMessage(DriverMsgSrun& msg);
    // Bytes of the current entry up to size, stopping before one outside classMask
    // unless raw (a terminator ending the entry is then consumed); status becomes
    // EOI when the entry that ended a message is used up.
    int32_t readBuffer(char* buffer, int32_t size, const uint8_t* classTable, uint8_t classMask, int raw,
                       DriverMsgSrun& status);
    // The last readBuffer stopped on a byte outside the class.
    bool stoppedOnClass() const { return stopped != 0; }
    // The byte just read goes back into the buffer; any other message waits for the next read.
    void putBack(const DriverMsgSrun& msg);

    void freeBuffer();
    void freeMessage();
    void dropPutBack();

private:
    int load();

    GpibDriverQueue*& queue;
    ExclusiveAccess& queueLock;
    ExclusiveAccess deletionLock;
    DriverMsgSrun* pushedBack = nullptr;
    DriverMsgSrun* curMsg = nullptr;
    unsigned char* curBuf = nullptr;
    unsigned char* cursor = nullptr;
    uint32_t remaining = 0;
    uint8_t stopped = 0;
    uint8_t curEnd = 0;
};
