// Buffers that constraint functions replace during a transaction: the old ones are
// freed when the constraint queue succeeds, the new ones when it fails. Used only
// in the transaction manager's task, so there is no lock.
#pragma once
#include <cstdint>

#define DBMS_MAX_NUM_CALLBACKS 76

typedef void (*dbmsDeleteFunc)(void*);

struct DbmsMemCleanupRecord {
    dbmsDeleteFunc delOldFunc;
    dbmsDeleteFunc delNewFunc;
    void* oldPtr;   // may be null
    void* newPtr;   // may be null
};

extern DbmsMemCleanupRecord DbmsMemCleanupRegistry[DBMS_MAX_NUM_CALLBACKS];
extern int32_t DbmsNumMemoryCleanupCallbacks;

void registerForAllocatedMemoryCleanup(dbmsDeleteFunc delOldFunc, void* oldPtr,
                                       dbmsDeleteFunc delNewFunc, void* newPtr);
// Frees every registered old (new) buffer in registration order, then empties the registry.
void executeOldAllocatedMemoryCleanup();
void executeNewAllocatedMemoryCleanup();
