// The mapper's three up-data receivers: the real-time side's results go to the
// transaction manager through them. The immediate receiver waits for each batch;
// the slow and fast ones never wait and drop a batch while the last is applied.
#pragma once
#include <cstdint>

#include "paramdb/tmgr_input_queue.h"
#include "paramdb/tmgr_request_message.h"
#include "semLib.h"

class MapperUpReceiverSync {
public:
    MapperUpReceiverSync();
    TmgrInputQueue* queue = nullptr;
    TmgrRequestMessage* message = nullptr;
    SEM_ID batchDone;   // given by the completion call-back
};

class MapperUpReceiverAsync {
public:
    MapperUpReceiverAsync();
    TmgrInputQueue* queue = nullptr;
    TmgrRequestMessage* message = nullptr;
    TmgrRequestMessage secondMessage{1000};   // filled while the other one is applied
};

extern MapperUpReceiverSync* MapperUpReceiverImmediatePtr;
extern MapperUpReceiverAsync* MapperUpReceiverSlowPtr;
extern MapperUpReceiverAsync* MapperUpReceiverFastPtr;

// Init phase, after the transaction manager exists: the mapper control object on
// the database's mapper registry, the three receivers with their queues, and the
// table "Map_Dll". Returns 0.
int mapperInitialize();
// Completion call-back of the three up-data queues (argument: the receiver).
void mapperUpDataReceiverEndOfTransaction(void* argument);
