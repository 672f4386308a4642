// The transaction manager's side of its clients' input queues: the table of
// queues with their completion call-backs and client identifiers, the semaphore
// that counts sends, and the fair scan that picks the next batch. The manager
// derives from it and supplies the exit step.
#pragma once
#include <atomic>
#include <cstdint>

#include "paramdb/tmgr_input_queue.h"
#include "paramdb/tmgr_request_message.h"
#include "posixLib.h"
#include "semLib.h"

#define MAX_TMGR_INPUT_QUEUES 20
#define RTL_INPUT_QUEUE_NOT_SET (-1)

// Queue client identifier of the mapper's slow and fast up-data queues: no error
// distribution.
#define TMGR_CLIENT_NO_ERRORS 0xFFFFFFFFu

typedef void (*TmgrCompletionFn)(void* argument);

class TmgrQueueTable {
public:
    TmgrQueueTable();
    // Queues live until power-off; only a test ever destroys a table.
    virtual ~TmgrQueueTable();
    TmgrQueueTable(const TmgrQueueTable&) = delete;
    TmgrQueueTable& operator=(const TmgrQueueTable&) = delete;

    // Makes a client's queue and its message of capacity entries (attached, so the
    // queue starts in waitForSendReq). 0, or 1 with both outputs null when either
    // object could not be allocated. The 20th queue and a second RTL queue
    // (client 0x10000) are assertions.
    int32_t createInputQueue(uint32_t clientId, uint32_t capacity, TmgrCompletionFn completionFn,
                             void* completionArg, TmgrInputQueue** queueOut,
                             TmgrRequestMessage** messageOut, int savesDb);

    // Counts one send (or the exit request) on the any-input semaphore.
    void notifyMessageAvailable();
    void setExitRequestReceived();

    // Takes the next batch: queueSelector MAX_TMGR_INPUT_QUEUES scans every queue
    // from a start that moves on by one each scan; any other value names one queue.
    // Waits while there is none. Hands out the queue index and a malloc'ed copy of
    // the entries; the queue stays locked until notifySenderTransComplete. Returns
    // the message's request type, -1 when its client never set one.
    int32_t getTransactionRequest(int32_t queueSelector, int32_t* queueIndex,
                                  ParamIdAndDataType** entries, int32_t* count);
    // Runs the queue's completion call-back, then frees the queue for its client.
    void notifySenderTransComplete(int32_t queueIndex);
    void waitForAnyQueueInput();

    int32_t getNumInputQueues() const { return numInputQueues.load(std::memory_order_acquire); }
    TmgrInputQueue* getInputQueue(int32_t index) const { return inputQueues[index]; }
    uint32_t getClientId(int32_t index) const { return clientIds[index]; }
    int32_t getRtlInputQueueNum() const { return rtlInputQueueNum; }
    int32_t getQueueOriginatingTransaction() const { return queueOriginatingTransaction; }
    bool getExitRequestReceived() const { return exitRequestReceived.load(); }

protected:
    // Called in getTransactionRequest after a wait that an exit request ended.
    virtual void handleExitRequest(bool commitFirst) = 0;

    vx_sem_t anyInputSem;
    // Written by createInputQueue after the new slot is complete, so the scan
    // reads the table without a lock.
    std::atomic<int32_t> numInputQueues{0};
    TmgrInputQueue* inputQueues[MAX_TMGR_INPUT_QUEUES] = {};
    TmgrRequestMessage* requestMessages[MAX_TMGR_INPUT_QUEUES] = {};
    TmgrCompletionFn completionFns[MAX_TMGR_INPUT_QUEUES] = {};
    void* completionArgs[MAX_TMGR_INPUT_QUEUES] = {};
    uint32_t clientIds[MAX_TMGR_INPUT_QUEUES] = {};
    int32_t rtlInputQueueNum = RTL_INPUT_QUEUE_NOT_SET;
    int32_t queueOriginatingTransaction = 0;   // kept during a meta command
    // Polled by other tasks while the transaction task changes it.
    std::atomic<bool> executingMetaCommand{false};
    std::atomic<bool> exitRequestReceived{false};

private:
    // One pass over the queues; true with the outputs filled when a batch was taken.
    bool scanQueues(int32_t queueSelector, bool waitForLocks, bool* sawBusyQueue,
                    int32_t* queueIndex, ParamIdAndDataType** entries, int32_t* count,
                    int32_t* requestType);

    int32_t nextQueueToScan = 0;
    // Client tasks may create their queues at the same time.
    SEM_ID createLock;
};

extern "C" int32_t tmgrCreateInputQueue(TmgrQueueTable* manager, uint32_t clientId,
                                        uint32_t capacity, TmgrCompletionFn completionFn,
                                        void* completionArg, TmgrInputQueue** queueOut,
                                        TmgrRequestMessage** messageOut, int savesDb);
