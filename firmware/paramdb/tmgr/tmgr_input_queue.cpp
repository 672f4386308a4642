/*
 * Implements the handshake on one queue. A client attaches a message, takes the lock and sends,
 * which moves the state to waitForGetReq and wakes the manager. The manager takes the message
 * under the same lock, and the state goes to waitForSetReq. The message stays attached, so a
 * client can send it again without another setTransRequest.
 */
#include "paramdb/tmgr_input_queue.h"

#include "paramdb/tmgr_queue_table.h"
#include "paramdb/tmgr_request_message.h"
#include "paramdb/tmgr_sem_ops.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

TmgrInputQueue::TmgrInputQueue(TmgrQueueTable* manager, int savesDb)
    : manager(manager), savesDb(savesDb)
{
    // Count 1 means free. An unlockQueue without a lock taken would raise it to 2 and let two
    // tasks in.
    lock = vx_sem_open(1);
    int retValue = lock != nullptr ? 0 : -1;
    SYS_ASSERT(0 == retValue);
}

TmgrInputQueue::~TmgrInputQueue() { vx_sem_close(lock); }

void TmgrInputQueue::setTransRequest(TmgrRequestMessage* message)
{
    currentRequestMessage = message;
    currentState.store(waitForSendReq);
}

int32_t TmgrInputQueue::lockQueue(TmgrLockTypes how)
{
    if (how == lockNoWait)
        return isLocked(lock) ? 1 : 0;
    waitForQueueUnlock();
    return 0;
}

int32_t TmgrInputQueue::unlockQueue()
{
    int retValue = vx_sem_post(lock);
    SYS_ASSERT(0 == retValue);
    return 0;
}

void TmgrInputQueue::sendTransRequest()
{
    SYS_ASSERT(currentRequestMessage != (TmgrRequestMessage *)0);
    SYS_ASSERT(currentState == waitForSendReq || currentState == waitForSetReq);
    if (currentRequestMessage->getCurrentListSize() == 0) {
        // Nothing to apply: refused here, with the queue free for the next batch,
        // since "tmgr" would only stop on it.
        SYS_logMsg("\n\nsendTransRequest: Sent a zero length message\n\n");
        unlockQueue();
        return;
    }
    // The state changes before the post, so a manager that wakes at once either finds the lock
    // still held or finds the batch ready.
    currentState.store(waitForGetReq);
    manager->notifyMessageAvailable();
    unlockQueue();
}

TmgrRequestMessage* TmgrInputQueue::getTransRequest()
{
    SYS_ASSERT(currentState == waitForGetReq);
    currentState.store(waitForSetReq);
    return currentRequestMessage;
}

void TmgrInputQueue::waitForQueueUnlock() { local_sem_wait(lock); }

int32_t tmgrQueueLockQueue(TmgrInputQueue* queue, TmgrLockTypes how)
{
    return queue->lockQueue(how);
}

void tmgrQueueSetTransRequest(TmgrInputQueue* queue, TmgrRequestMessage* message)
{
    queue->setTransRequest(message);
}

void tmgrQueueSendTransRequest(TmgrInputQueue* queue) { queue->sendTransRequest(); }
