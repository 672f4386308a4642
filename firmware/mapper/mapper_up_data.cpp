#include "mapper/mapper_up_data.h"

#include "mapper/mapper_assert.h"
#include "mapper/mapper_control.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/tmgr.h"
#include "platform/dl_lib.h"
#include "platform/sys_assert.h"

MapperUpReceiverSync* MapperUpReceiverImmediatePtr = nullptr;
MapperUpReceiverAsync* MapperUpReceiverSlowPtr = nullptr;
MapperUpReceiverAsync* MapperUpReceiverFastPtr = nullptr;

namespace {

// The kind of receiver a completion call-back was given.
struct ReceiverTag {
    bool sync;
    void* receiver;
};
ReceiverTag syncTag, slowTag, fastTag;

}  // namespace

MapperUpReceiverSync::MapperUpReceiverSync() : batchDone(semBCreate(SEM_Q_FIFO, SEM_EMPTY))
{
    SYS_ASSERT(batchDone != nullptr);
    syncTag = ReceiverTag{true, this};
    int32_t retVal = TmgrPtr->createInputQueue(DBMS_CLIENT_RTL, TMGR_RTL_QUEUE_SIZE,
                                               mapperUpDataReceiverEndOfTransaction, &syncTag,
                                               &queue, &message, 1);
    SYS_ASSERT(0 == retVal);
}

MapperUpReceiverAsync::MapperUpReceiverAsync()
{
    ReceiverTag& tag = MapperUpReceiverSlowPtr == nullptr ? slowTag : fastTag;
    tag = ReceiverTag{false, this};
    int32_t retVal = TmgrPtr->createInputQueue(TMGR_CLIENT_NO_ERRORS, TMGR_ASYNC_UPDATA_QUEUE_SIZE,
                                               mapperUpDataReceiverEndOfTransaction, &tag,
                                               &queue, &message, 0);
    SYS_ASSERT(0 == retVal);
}

void mapperUpDataReceiverEndOfTransaction(void* argument)
{
    auto* tag = static_cast<ReceiverTag*>(argument);
    if (!tag->sync)
        return;   // the sender clears the batch before last itself
    auto* receiver = static_cast<MapperUpReceiverSync*>(tag->receiver);
    receiver->message->clearList(true);
    semGive(receiver->batchDone);
}

int mapperInitialize()
{
    SYS_ASSERT(TmgrPtr != nullptr);
    MapperControlPtr = new MapperControl(DbmsInterfaceLibPtr->mapperRegistry);
    MapperUpReceiverSlowPtr = nullptr;
    MapperUpReceiverImmediatePtr = new MapperUpReceiverSync();
    MapperUpReceiverSlowPtr = new MapperUpReceiverAsync();
    MapperUpReceiverFastPtr = new MapperUpReceiverAsync();

    SYMTAB_ID map_Dll = dlReg("Map_Dll", 4);
    MAPPER_ASSERT(NULL != map_Dll, "../src/mapperClasses.cpp, line 1762");
    int returnVal = dlAdd(map_Dll, "MapperUpReceiverImmediatePtr", MapperUpReceiverImmediatePtr);
    returnVal |= dlAdd(map_Dll, "MapperUpReceiverSlowPtr", MapperUpReceiverSlowPtr);
    returnVal |= dlAdd(map_Dll, "MapperUpReceiverFastPtr", MapperUpReceiverFastPtr);
    MAPPER_ASSERT(EXIT_SUCCESS == returnVal, "../src/mapperClasses.cpp, line 1774");
    return 0;
}
