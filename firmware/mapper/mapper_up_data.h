// The mapper's three up-data receivers: the real-time side's results go to the
// transaction manager through them, one batch per transaction. The immediate
// receiver never loses a batch (the next one waits until the last is applied);
// the slow and fast ones never wait and drop a batch while the last is applied.
#pragma once
#include <cstdint>

#include "paramdb/tmgr_input_queue.h"
#include "paramdb/tmgr_request_message.h"
#include "posixLib.h"

class MapperUpDataReceiver {
public:
    virtual ~MapperUpDataReceiver() = default;
    // Copies the value into the batch being collected.
    virtual void receiveData(int32_t paramId, int32_t elem, int32_t size, const void* data) = 0;
    // Ends the batch: submits it (or, on the slow and fast queues, may drop it).
    virtual void endOfTransmission() = 0;
    // The transaction manager has applied the submitted batch.
    virtual void endOfTransaction() = 0;
};

class MapperUpReceiverSync : public MapperUpDataReceiver {
public:
    MapperUpReceiverSync();
    void receiveData(int32_t paramId, int32_t elem, int32_t size, const void* data) override;
    void endOfTransmission() override;
    void endOfTransaction() override;

    TmgrInputQueue* queue = nullptr;
    TmgrRequestMessage* message = nullptr;
    // For a task that borrows the receiver's queue and message as its own: it holds
    // the semaphore while it sends, and the end of each transaction gives it back.
    vx_sem_t semaphore() const { return lock; }

private:
    // Counting, not owned by a task: a producer takes it to submit and "tmgr"
    // gives it back when the batch is applied.
    vx_sem_t lock;
};

class MapperUpReceiverAsync : public MapperUpDataReceiver {
public:
    MapperUpReceiverAsync();
    void receiveData(int32_t paramId, int32_t elem, int32_t size, const void* data) override;
    void endOfTransmission() override;
    void endOfTransaction() override;

    TmgrInputQueue* queue = nullptr;
    TmgrRequestMessage* currentMessage() const { return messages[current]; }
    TmgrRequestMessage* messageInFlight() const { return messages[1 - current]; }
    int32_t lastBusyTest() const { return lastBusy; }

private:
    // One collects the batch being sent while the other is being applied.
    TmgrRequestMessage* messages[2] = {};
    int current = 0;
    int32_t lastBusy = 0;
};

extern MapperUpReceiverSync* MapperUpReceiverImmediatePtr;
extern MapperUpReceiverAsync* MapperUpReceiverSlowPtr;
extern MapperUpReceiverAsync* MapperUpReceiverFastPtr;

// Init phase, after the transaction manager exists: the mapper control object on
// the database's mapper registry, the three receivers with their queues, and the
// table "Map_Dll" with the receivers and the two functions senders call. Returns 0.
int mapperInitialize();

// The functions a sender is bound to, and the completion call-back of the three
// queues (argument: the receiver).
void mapperUpDataReceiverReceiveData(MapperUpDataReceiver* receiver, int32_t paramId, int32_t elem,
                                     int32_t size, const void* data);
void mapperUpDataReceiverEndOfTransmission(MapperUpDataReceiver* receiver);
void mapperUpDataReceiverEndOfTransaction(void* receiver);
