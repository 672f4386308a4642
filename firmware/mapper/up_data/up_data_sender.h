// The real-time side of the three up-data queues: one sender per queue, bound by
// name to its receiver in "Map_Dll". Producers bracket their values with the
// queue's lock; the end of transmission, sent under the same lock, makes the
// values one transaction of the database.
#pragma once
#include <cstdint>

#include "posixLib.h"

class MapperUpDataReceiver;

typedef void (*MapperUpReceiveFn)(MapperUpDataReceiver* receiver, int32_t paramId, int32_t elem,
                                  int32_t size, const void* data);
typedef void (*MapperUpEotFn)(MapperUpDataReceiver* receiver);

class MapperUpDataSender {
public:
    MapperUpDataSender();
    virtual ~MapperUpDataSender();   // never destroyed: asserts
    MapperUpDataSender(const MapperUpDataSender&) = delete;
    MapperUpDataSender& operator=(const MapperUpDataSender&) = delete;

    // blockSignal 1: SIGUSR1 is held back for the calling task while it holds the
    // sender, so an interrupted executor never abandons a locked queue.
    void lock(uint8_t blockSignal);
    void unlock(uint8_t unblockSignal);

    // Binds receiver, receive and end-of-transmission functions from a table of
    // the named-symbol registry.
    void registerReceiver(const char* tableName, const char* receiverName);
    void registerReceiver(MapperUpDataReceiver* receiverArg) { receiverObject = receiverArg; }
    void registerReceiveData(MapperUpReceiveFn fn) { receiveFn = fn; }
    void registerEndOfTransmission(MapperUpEotFn fn) { eotFn = fn; }
    MapperUpDataReceiver* receiver() const { return receiverObject; }

    void sendData(int32_t paramId, int32_t elem, int32_t size, const void* data);
    void sendEot();

    // Typed sends: the identifier's type code must fit the value; element -1
    // without "At".
    void sendLong(uint32_t pID, int32_t value);
    void sendLongAt(uint32_t pID, int32_t elem, int32_t value);
    void sendLongLong(uint32_t pID, int64_t value);
    void sendLongLongAt(uint32_t pID, int32_t elem, int64_t value);
    void sendFloat(uint32_t pID, float value);
    void sendFloatAt(uint32_t pID, int32_t elem, float value);
    void sendDouble(uint32_t pID, double value);
    void sendDoubleAt(uint32_t pID, int32_t elem, double value);
    void sendShort(uint32_t pID, int16_t value);
    void sendShortAt(uint32_t pID, int32_t elem, int16_t value);
    // Sent as a counted string of at most 127 characters.
    void sendString(uint32_t pID, const char* text);
    void sendStringAt(uint32_t pID, int32_t elem, const char* text);

private:
    vx_sem_t semaphore;
    MapperUpDataReceiver* receiverObject = nullptr;
    MapperUpReceiveFn receiveFn = nullptr;
    MapperUpEotFn eotFn = nullptr;
};

// Queue indices (whichQ).
enum : int32_t {
    UPQ_IMMEDIATE = 0,
    UPQ_FAST = 1,
    UPQ_SLOW = 2,
    QUEUEQTY = 3,
};

// Made by mapperUpQueuesInit; never destroyed.
extern MapperUpDataSender* UpMapperQueues[QUEUEQTY];

// Start-up entry, after the transaction manager's init made the receivers and
// before any producer runs: the three senders, bound through "Map_Dll". Returns 0.
int mapperUpQueuesInit();

// Entries by queue index; any index but 0, 1 and 2 is fatal. The sends take no lock.
void upQueueLock(int32_t whichQ);
void upQueueLockSigUsr1Block(int32_t whichQ);
void upQueueUnlock(int32_t whichQ);
void upQueueUnlockSigUsr1Unblock(int32_t whichQ);
void upQueueLong(int32_t whichQ, uint32_t pID, int32_t value);
void upQueueLongAt(int32_t whichQ, uint32_t pID, int32_t elem, int32_t value);
void upQueueFloat(int32_t whichQ, uint32_t pID, float value);
void upQueueFloatAt(int32_t whichQ, uint32_t pID, int32_t elem, float value);
void upQueueDouble(int32_t whichQ, uint32_t pID, double value);
void upQueueDoubleAt(int32_t whichQ, uint32_t pID, int32_t elem, double value);
void upQueueShort(int32_t whichQ, uint32_t pID, int16_t value);
void upQueueShortAt(int32_t whichQ, uint32_t pID, int32_t elem, int16_t value);
void upQueueString(int32_t whichQ, uint32_t pID, const char* text);
void upQueueStringAt(int32_t whichQ, uint32_t pID, int32_t elem, const char* text);
void upQueueFloatAddress(int32_t whichQ, uint32_t pID, const float* value);
void upQueueFloatAtAddress(int32_t whichQ, uint32_t pID, int32_t elem, const float* value);
void upQueueDoubleAddress(int32_t whichQ, uint32_t pID, const double* value);
void upQueueDoubleAtAddress(int32_t whichQ, uint32_t pID, int32_t elem, const double* value);

void mapperUpDataSenderSendData(MapperUpDataSender* sender, int32_t paramId, int32_t elem, int32_t size,
                                const void* data);
void mapperUpDataSenderSendEot(MapperUpDataSender* sender);
// End of transmission on the immediate queue without taking its lock.
void eotImmediate();
