// A client's one-slot mailbox to the transaction manager. The client fills its
// message, takes the lock and sends; the manager takes the batch under the same
// lock and keeps the lock until the batch is complete, so the client's next
// lockQueue(lockWait) returns only after the completion call-back ran.
#pragma once
#include <atomic>
#include <cstdint>

#include "posixLib.h"

class TmgrRequestMessage;
class TmgrQueueTable;

enum TmgrLockTypes : int32_t {
    lockWait = 0,
    lockNoWait = 1,
};

enum TmgrQueueStates : int32_t {
    waitForSetReq = 0,    // nothing to send, or the manager has taken the batch
    waitForSendReq = 1,   // a message is attached
    waitForGetReq = 2,    // sent; the manager has not taken it yet
};

class TmgrInputQueue {
public:
    // manager: the transaction manager woken by sendTransRequest.
    TmgrInputQueue(TmgrQueueTable* manager, int savesDb);
    ~TmgrInputQueue();
    TmgrInputQueue(const TmgrInputQueue&) = delete;
    TmgrInputQueue& operator=(const TmgrInputQueue&) = delete;

    void setTransRequest(TmgrRequestMessage* message);
    // lockWait: waits, returns 0. lockNoWait: 0 when taken now, 1 when another task
    // holds it. A lock taken must be followed by sendTransRequest or unlockQueue.
    int32_t lockQueue(TmgrLockTypes how);
    int32_t unlockQueue();
    // Caller holds the lock; releases it after waking the manager. Does not wait.
    // An empty message is logged and not sent; the lock is released all the same.
    void sendTransRequest();
    bool requestAvailable() const { return currentState.load() == waitForGetReq; }
    // Manager only, with the lock held.
    TmgrRequestMessage* getTransRequest();
    void waitForQueueUnlock();

    int savesDatabase() const { return savesDb; }
    int32_t getCurrentState() const { return currentState.load(); }

private:
    TmgrQueueTable* manager;
    TmgrRequestMessage* currentRequestMessage = nullptr;
    // Atomic: the manager reads it under the lock while a client may attach a
    // message without the lock.
    std::atomic<int32_t> currentState{waitForSetReq};
    vx_sem_t lock;
    int savesDb;
};

// C entry points for modules loaded beside the firmware.
extern "C" {
int32_t tmgrQueueLockQueue(TmgrInputQueue* queue, TmgrLockTypes how);
void tmgrQueueSetTransRequest(TmgrInputQueue* queue, TmgrRequestMessage* message);
void tmgrQueueSendTransRequest(TmgrInputQueue* queue);
}
