#include "paramdb/dbms_mem_cleanup.h"

#include <cstddef>

#include "platform/sys_assert.h"

DbmsMemCleanupRecord DbmsMemCleanupRegistry[DBMS_MAX_NUM_CALLBACKS];
int32_t DbmsNumMemoryCleanupCallbacks = 0;

void registerForAllocatedMemoryCleanup(dbmsDeleteFunc delOldFunc, void* oldPtr,
                                       dbmsDeleteFunc delNewFunc, void* newPtr)
{
    SYS_ASSERT(DbmsNumMemoryCleanupCallbacks < DBMS_MAX_NUM_CALLBACKS);
    SYS_ASSERT(delOldFunc != NULL);
    SYS_ASSERT(delNewFunc != NULL);
    DbmsMemCleanupRecord& r = DbmsMemCleanupRegistry[DbmsNumMemoryCleanupCallbacks++];
    r.delOldFunc = delOldFunc;
    r.delNewFunc = delNewFunc;
    r.oldPtr = oldPtr;
    r.newPtr = newPtr;
}

void executeOldAllocatedMemoryCleanup()
{
    for (int32_t i = 0; i < DbmsNumMemoryCleanupCallbacks; ++i) {
        const DbmsMemCleanupRecord& r = DbmsMemCleanupRegistry[i];
        if (r.oldPtr != nullptr)
            r.delOldFunc(r.oldPtr);
    }
    DbmsNumMemoryCleanupCallbacks = 0;
}

void executeNewAllocatedMemoryCleanup()
{
    for (int32_t i = 0; i < DbmsNumMemoryCleanupCallbacks; ++i) {
        const DbmsMemCleanupRecord& r = DbmsMemCleanupRegistry[i];
        if (r.newPtr != nullptr)
            r.delNewFunc(r.newPtr);
    }
    DbmsNumMemoryCleanupCallbacks = 0;
}
