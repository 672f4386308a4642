/*
 * Collects values from senders into request messages and submits each finished batch to the
 * transaction manager as one transaction. A sender calls receiveData for each value and then
 * endOfTransmission; the queue's call-back later reaches endOfTransaction, which clears the
 * applied message. The immediate receiver has one message guarded by a semaphore, while the other
 * two swap a pair of messages and test the queue without waiting. mapperInitialize builds the
 * control and the receivers and publishes the receivers with their entry functions by name.
 */
#include "mapper/mapper_up_data.h"

#include <cstdlib>
#include <cstring>

#include "mapper/mapper_assert.h"
#include "mapper/mapper_control.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/tmgr.h"
#include "paramdb/tmgr_sem_ops.h"
#include "platform/dl_lib.h"
#include "platform/sys_assert.h"

MapperUpReceiverSync* MapperUpReceiverImmediatePtr = nullptr;
MapperUpReceiverAsync* MapperUpReceiverSlowPtr = nullptr;
MapperUpReceiverAsync* MapperUpReceiverFastPtr = nullptr;

namespace {

// The value's own heap copy: the message frees it when it is cleared.
void* copyOf(int32_t size, const void* data)
{
    // At least one byte is requested, because malloc(0) may return null and would trip the
    // assertion for an empty value.
    void* copy = std::malloc(static_cast<size_t>(size > 0 ? size : 1));
    SYS_ASSERT(copy != nullptr);
    if (size > 0)
        std::memcpy(copy, data, static_cast<size_t>(size));
    return copy;
}

}  // namespace

// The semaphore starts at 1, so the first producer gets the message without waiting for a
// transaction.
MapperUpReceiverSync::MapperUpReceiverSync() : lock(vx_sem_open(1))
{
    MAPPER_ASSERT_AS(lock != nullptr, "0", "../src/mapperClasses.cpp, line 1561");
    int32_t retVal = TmgrPtr->createInputQueue(DBMS_CLIENT_RTL, TMGR_RTL_QUEUE_SIZE,
                                               mapperUpDataReceiverEndOfTransaction, this, &queue,
                                               &message, 1);
    SYS_ASSERT(0 == retVal);
    message->clearList(false);
    message->setRequestType(setReq);
}

void MapperUpReceiverSync::receiveData(int32_t paramId, int32_t elem, int32_t size, const void* data)
{
    // Waits while the last batch is being applied: its message is not ours to touch.
    MAPPER_ASSERT_AS(0 == local_sem_wait(lock), "0", "../src/mapperClasses.cpp, line 1632");
    void* copy = copyOf(size, data);
    const int32_t full = message->addRequest(static_cast<uint32_t>(paramId), elem,
                                             static_cast<uint32_t>(size), copy, directSet);
    MAPPER_ASSERT_AS(0 == full, "0", "../src/mapperClasses.cpp, line 1644");
    MAPPER_ASSERT_AS(0 == vx_sem_post(lock), "0", "../src/mapperClasses.cpp, line 1649");
}

void MapperUpReceiverSync::endOfTransmission()
{
    // Tested under the lock: while a batch is applied the message still holds it.
    MAPPER_ASSERT_AS(0 == local_sem_wait(lock), "0", "../src/mapperClasses.cpp, line 1686");
    // An empty batch starts no transaction, so no call-back would give the semaphore back; it is
    // posted here instead.
    if (message->getCurrentListSize() == 0) {
        MAPPER_ASSERT_AS(0 == vx_sem_post(lock), "0", "../src/mapperClasses.cpp, line 1723");
        return;
    }
    // Held until endOfTransaction; the queue is free once the last call-back ran.
    queue->lockQueue(lockWait);
    queue->setTransRequest(message);
    queue->sendTransRequest();
}

void MapperUpReceiverSync::endOfTransaction()
{
    // Cleared before the post, since a waiting producer may add to the message as soon as the
    // semaphore is free.
    message->clearList(true);
    MAPPER_ASSERT_AS(0 == vx_sem_post(lock), "0", "../src/mapperClasses.cpp, line 1723");
}

MapperUpReceiverAsync::MapperUpReceiverAsync()
{
    int32_t retVal = TmgrPtr->createInputQueue(TMGR_CLIENT_NO_ERRORS, TMGR_ASYNC_UPDATA_QUEUE_SIZE,
                                               mapperUpDataReceiverEndOfTransaction, this, &queue,
                                               &messages[0], 0);
    SYS_ASSERT(0 == retVal);
    // The queue supplies only the first message; the second is made here with the same capacity so
    // the two can swap roles.
    messages[1] = new TmgrRequestMessage(TMGR_ASYNC_UPDATA_QUEUE_SIZE);
    for (TmgrRequestMessage* m : messages) {
        m->clearList(false);
        m->setRequestType(setReq);
    }
    current = 0;
    // With current at 0, messages[1] is the one in flight, and the queue's request is set to
    // match.
    queue->setTransRequest(messages[1]);
}

void MapperUpReceiverAsync::receiveData(int32_t paramId, int32_t elem, int32_t size, const void* data)
{
    void* copy = copyOf(size, data);
    const int32_t full = messages[current]->addRequest(static_cast<uint32_t>(paramId), elem,
                                                       static_cast<uint32_t>(size), copy, directSet);
    MAPPER_ASSERT_AS(0 == full, "0", "../src/mapperClasses.cpp, line 1393");
}

void MapperUpReceiverAsync::endOfTransmission()
{
    if (messages[current]->getCurrentListSize() == 0)
        return;
    // Zero means the queue was free and is now locked; any other result drops the batch below.
    lastBusy = queue->lockQueue(lockNoWait);
    if (lastBusy == 0 && queue->requestAvailable()) {
        // Sent but not yet taken: the message in flight is still to be read.
        queue->unlockQueue();
        lastBusy = 1;
    }
    if (lastBusy != 0) {
        messages[current]->clearList(true);   // the batch is dropped
        return;
    }
    // The other message is about to become the collector, so it must be empty before the roles
    // change.
    messages[1 - current]->clearList(true);
    queue->setTransRequest(messages[current]);
    // Switched before sending, because endOfTransaction clears messages[1 - current]. If
    // messages[0] is sent, current becomes 1 and the call-back clears messages[0], not the new
    // batch.
    current = 1 - current;
    queue->sendTransRequest();
}

void MapperUpReceiverAsync::endOfTransaction() { messages[1 - current]->clearList(true); }

void mapperUpDataReceiverReceiveData(MapperUpDataReceiver* receiver, int32_t paramId, int32_t elem,
                                     int32_t size, const void* data)
{
    receiver->receiveData(paramId, elem, size, data);
}

void mapperUpDataReceiverEndOfTransmission(MapperUpDataReceiver* receiver) { receiver->endOfTransmission(); }

void mapperUpDataReceiverEndOfTransaction(void* receiver)
{
    static_cast<MapperUpDataReceiver*>(receiver)->endOfTransaction();
}

int mapperInitialize()
{
    // The receiver constructors below create their queues through TmgrPtr.
    SYS_ASSERT(TmgrPtr != nullptr);
    MapperControlPtr = new MapperControl(DbmsInterfaceLibPtr->mapperRegistry);
    MapperUpReceiverImmediatePtr = new MapperUpReceiverSync();
    MapperUpReceiverSlowPtr = new MapperUpReceiverAsync();
    MapperUpReceiverFastPtr = new MapperUpReceiverAsync();

    SYMTAB_ID map_Dll = dlReg("Map_Dll", 4);
    MAPPER_ASSERT(NULL != map_Dll, "../src/mapperClasses.cpp, line 1762");
    // Converted to the base pointer before it is stored, as that is the type the two sender
    // functions take.
    int returnVal = dlAdd(map_Dll, "MapperUpReceiverImmediatePtr",
                          static_cast<MapperUpDataReceiver*>(MapperUpReceiverImmediatePtr));
    returnVal |= dlAdd(map_Dll, "MapperUpReceiverSlowPtr", static_cast<MapperUpDataReceiver*>(MapperUpReceiverSlowPtr));
    returnVal |= dlAdd(map_Dll, "MapperUpReceiverFastPtr", static_cast<MapperUpDataReceiver*>(MapperUpReceiverFastPtr));
    returnVal |= dlAdd(map_Dll, "mapperUpDataReceiverReceiveData",
                       reinterpret_cast<void*>(&mapperUpDataReceiverReceiveData));
    returnVal |= dlAdd(map_Dll, "mapperUpDataReceiverEndOfTransmission",
                       reinterpret_cast<void*>(&mapperUpDataReceiverEndOfTransmission));
    // The results were combined with OR, so one failed entry is enough to fail this check.
    MAPPER_ASSERT(EXIT_SUCCESS == returnVal, "../src/mapperClasses.cpp, line 1774");
    return 0;
}
