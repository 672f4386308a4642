/*
 * Keeps the client queues in a fixed table and hands their batches to the transaction task one at
 * a time. createInputQueue fills a slot and then publishes it through the count.
 * getTransactionRequest takes a batch and leaves its queue locked; the caller must later call
 * notifySenderTransComplete, which unlocks it. Sends and the exit request post the same semaphore,
 * so one wait covers both.
 */
#include "paramdb/tmgr_queue_table.h"

#include <cerrno>
#include <new>

#include "paramdb/dbms_client_name.h"
#include "paramdb/tmgr_sem_ops.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

TmgrQueueTable::TmgrQueueTable()
{
    anyInputSem = vx_sem_open(0);
    createLock = semMCreate(SEM_Q_PRIORITY);
    int semStatus = anyInputSem != nullptr && createLock != nullptr ? 0 : -1;
    SYS_ASSERT(semStatus == 0);
}

// The table owns the queues and messages; the pointers createInputQueue handed out end here.
TmgrQueueTable::~TmgrQueueTable()
{
    for (int32_t i = 0; i < numInputQueues.load(); ++i) {
        delete inputQueues[i];
        delete requestMessages[i];
    }
    semDelete(createLock);
    vx_sem_close(anyInputSem);
}

int32_t TmgrQueueTable::createInputQueue(uint32_t clientId, uint32_t capacity,
                                         TmgrCompletionFn completionFn, void* completionArg,
                                         TmgrInputQueue** queueOut,
                                         TmgrRequestMessage** messageOut, int savesDb)
{
    *queueOut = nullptr;
    *messageOut = nullptr;
    semTake(createLock, WAIT_FOREVER);
    // Read under createLock, so two creators cannot get the same slot. With 18 queues, 19 < 20
    // holds and slot 18 is filled; with 19 queues, 20 < 20 fails.
    const int32_t numInputQueues = this->numInputQueues.load();
    // An assertion stops this task: let go of the lock first, so that it does not
    // stop the other clients too.
    if (!((numInputQueues+1) < MAX_TMGR_INPUT_QUEUES)) {
        semGive(createLock);
        SYS_ASSERT((numInputQueues+1) < MAX_TMGR_INPUT_QUEUES);
    }
    // rtlInputQueueNum has room for one index, so a second RTL queue would replace the first.
    if (clientId == DBMS_CLIENT_RTL && rtlInputQueueNum != RTL_INPUT_QUEUE_NOT_SET) {
        semGive(createLock);
        SYS_ASSERT(rtlInputQueueNum == RTL_INPUT_QUEUE_NOT_SET);
    }

    auto* queue = new (std::nothrow) TmgrInputQueue(this, savesDb);
    auto* message = new (std::nothrow) TmgrRequestMessage(static_cast<int32_t>(capacity));
    // Deleting a null pointer does nothing, so this covers the failure of either allocation. No
    // slot has been touched yet.
    if (queue == nullptr || message == nullptr) {
        delete queue;
        delete message;
        semGive(createLock);
        return 1;
    }
    queue->setTransRequest(message);

    inputQueues[numInputQueues] = queue;
    requestMessages[numInputQueues] = message;
    completionFns[numInputQueues] = completionFn;
    completionArgs[numInputQueues] = completionArg;
    clientIds[numInputQueues] = clientId;
    if (clientId == DBMS_CLIENT_RTL)
        rtlInputQueueNum = numInputQueues;
    // Pairs with the acquire load in getNumInputQueues: a scan that reads a count of 5 also sees
    // slots 0 to 4 complete. Stored earlier, the scan could use a queue pointer that is still
    // null.
    this->numInputQueues.store(numInputQueues + 1, std::memory_order_release);
    semGive(createLock);

    *queueOut = queue;
    *messageOut = message;
    return 0;
}

void TmgrQueueTable::notifyMessageAvailable()
{
    int retval = vx_sem_post(anyInputSem);
    if (retval != 0) {
        SYS_logMsg("Tmgr::notifyMessageAvailable sem_post failed retval 0x%lx errno 0x%lx\n",
                   retval, errno);
        SYS_ASSERT(retval == 0);
    }
}

void TmgrQueueTable::setExitRequestReceived()
{
    // The flag is set before the post; a task woken first could miss it and wait again.
    exitRequestReceived.store(true);
    notifyMessageAvailable();
}

void TmgrQueueTable::waitForAnyQueueInput() { local_sem_wait(anyInputSem); }

bool TmgrQueueTable::scanQueues(int32_t queueSelector, bool waitForLocks, bool* sawBusyQueue,
                                int32_t* queueIndex, ParamIdAndDataType** entries,
                                int32_t* count, int32_t* requestType)
{
    const int32_t queues = getNumInputQueues();
    int32_t first = queueSelector;
    int32_t scanLength = 1;
    if (queueSelector == MAX_TMGR_INPUT_QUEUES) {
        // Without this, the remainder below would divide by zero.
        if (queues == 0)
            return false;
        // With 3 queues and a start of 2 the order is 2, 0, 1 and the next scan starts at 0, so
        // low indexes get no lasting preference.
        first = nextQueueToScan;
        nextQueueToScan = (first + 1) % queues;
        scanLength = queues;
    } else {
        SYS_ASSERT(queueSelector >= 0 && queueSelector < queues);
    }

    for (int32_t k = 0; k < scanLength; ++k) {
        const int32_t i = (first + k) % queues;
        TmgrInputQueue* queue = inputQueues[i];
        if (waitForLocks) {
            queue->lockQueue(lockWait);
        } else if (queue->lockQueue(lockNoWait) == 1) {
            *sawBusyQueue = true;   // a client is filling it
            continue;
        }
        if (!queue->requestAvailable()) {
            queue->unlockQueue();
            continue;
        }
        // Moves the state to waitForSetReq, so a later scan does not take the same batch again.
        TmgrRequestMessage* message = queue->getTransRequest();
        *requestType = message->getRequestType();
        *count = message->getCurrentListSize();
        if (*count <= 0) {
            SYS_logMsg("getTransactionRequest: was sent a zero count message queue %ld.\n", i);
            SYS_ASSERT(*count > 0);
        }
        message->getAllRequests(entries);
        *queueIndex = i;
        if (!executingMetaCommand)
            queueOriginatingTransaction = i;
        return true;   // the queue stays locked until the batch is complete
    }
    return false;
}

int32_t TmgrQueueTable::getTransactionRequest(int32_t queueSelector, int32_t* queueIndex,
                                              ParamIdAndDataType** entries, int32_t* count)
{
    // The first pass skips locked queues, so a slow client does not hold up a batch that is ready
    // elsewhere. If it took nothing but met a locked queue, the next pass waits for the locks.
    // Such a pass reports no busy queue, so finding nothing then leads to the semaphore wait.
    bool waitForLocks = false;
    int32_t requestType = -1;
    for (;;) {
        bool sawBusyQueue = false;
        if (scanQueues(queueSelector, waitForLocks, &sawBusyQueue, queueIndex, entries, count,
                       &requestType))
            break;
        if (sawBusyQueue) {
            // The client holding it is about to send; its post may already be counted.
            waitForLocks = true;
        } else {
            // Posts are not matched to batches: one taken without a wait leaves its count behind,
            // and a later wait returns at once for one more scan. The exit flag is read only here,
            // so a batch that a scan finds first is still handed out.
            waitForAnyQueueInput();
            if (exitRequestReceived.load())
                handleExitRequest(true);
        }
    }
    // A type that is not a set request (-1: never set) is the caller's to refuse.
    return requestType;
}

void TmgrQueueTable::notifySenderTransComplete(int32_t queueIndex)
{
    // Runs in the caller's task with the queue still locked; a call-back that waited for this same
    // lock would never return.
    if (completionFns[queueIndex] != nullptr)
        completionFns[queueIndex](completionArgs[queueIndex]);
    inputQueues[queueIndex]->unlockQueue();
}

int32_t tmgrCreateInputQueue(TmgrQueueTable* manager, uint32_t clientId, uint32_t capacity,
                             TmgrCompletionFn completionFn, void* completionArg,
                             TmgrInputQueue** queueOut, TmgrRequestMessage** messageOut,
                             int savesDb)
{
    return manager->createInputQueue(clientId, capacity, completionFn, completionArg, queueOut,
                                     messageOut, savesDb);
}
