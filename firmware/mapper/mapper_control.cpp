/*
 * Turns change notices from the parameter database into runs of the subscribed mapping functions.
 * Transformers sit in one table sorted by parameter and element; changeNotification marks the
 * matching entries, and executeMappingFunctions later runs the marked ones. Each run is bracketed
 * by beginRun and endRun, which hold the locks of the registered lists and give them one common
 * transaction id. executeAllMappingFunctions runs the whole table without needing a notice.
 */
#include "mapper/mapper_control.h"

#include "mapper/mapper_assert.h"
#include "paramdb/change_notifier.h"
#include "paramdb/dbms_client_name.h"
#include "platform/sequence_tag.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"
#include "shellSym.h"

MapperControl* MapperControlPtr = nullptr;

namespace {

// Lets the log task drain a long dump before the shell prompt returns.
constexpr int kDumpDrainTicks = 100;

}  // namespace

MapperTransformer::MapperTransformer(uint32_t paramId, MapperRtlDataList& list, MapperMappingFunction function)
    : MapperTransformer(CNotifyParamRecordType{paramId, -1}, list, function)
{
}

MapperTransformer::MapperTransformer(CNotifyParamRecordType record, MapperRtlDataList& list,
                                     MapperMappingFunction function)
    : dependentRecord(record), consumerAggregate(list), mappingFunction(function)
{
}

MapperControl::MapperControl(ChangeNotifyRegistry* registryArg) : registry(registryArg)
{
    SYS_ASSERT(registry);
}

void MapperControl::initialize()
{
    SYS_ASSERT(TmgrChangeNotifierPtr);
    // Passes this object along, to come back as the first argument of
    // mapperControlChangeNotification.
    TmgrChangeNotifierPtr->registerFcnForChangeNotification(DBMS_CLIENT_MAPPER, this,
                                                            mapperControlChangeNotification, "mapperNotifier");
}

void MapperControl::addTransformer(MapperTransformer& transformer)
{
    if (numEntries == MAPPER_MAX_TRANSFORMERS)
        MAPPER_ASSERT(0, "../src/mapperClasses.cpp, line 1035");
    const CNotifyParamRecordType record = transformer.depID();
    registry->registerParameter(record.paramId, record.elem);

    MapperRtlDataList* list = &transformer.conAgg();
    // Many transformers share one list, so it is entered once; a run then locks, tags and unlocks
    // it once.
    bool known = false;
    for (int32_t i = 0; i < numMapperRtlDataLists; ++i)
        known = known || lists[i] == list;
    if (!known) {
        lists[numMapperRtlDataLists++] = list;
        MAPPER_ASSERT(numMapperRtlDataLists != MAX_RTL_DATA_LISTS, "../src/mapperClasses.cpp, line 1053");
    }

    // Finds the slot that keeps the table sorted by parameter, then element. With (5,-1), (5,2),
    // (7,-1) in place, (5,0) goes to index 1. A second (5,2) also goes to index 1, ahead of the
    // older one, so equal pairs stay adjacent and the latest added runs first.
    int32_t at = 0;
    while (at < numEntries && table[at].paramId < record.paramId)
        ++at;
    while (at < numEntries && table[at].paramId == record.paramId && table[at].elem < record.elem)
        ++at;
    // Moves later entries up one slot. armedList points at slots, so transformers are to be added
    // while nothing is armed.
    for (int32_t i = numEntries; i > at; --i)
        table[i] = table[i - 1];
    table[at] = Entry{record.paramId, record.elem, &transformer, 0};
    ++numEntries;
}

int32_t MapperControl::changeNotification(int32_t count, const CNotifyParamRecordType* records)
{
    // Set before any match is found, so a notice without subscribers still leads to a run with its
    // own transaction id.
    changesPending = 1;
    int32_t position = 0;
    for (int32_t r = 0; r < count; ++r) {
        const CNotifyParamRecordType& rec = records[r];
        // Resumes just past the previous match, which relies on the records coming in the table's
        // order. After a miss the next record is searched from the top.
        int32_t i = position;
        while (i < numEntries && !(table[i].paramId == rec.paramId && table[i].elem == rec.elem))
            ++i;
        if (i == numEntries) {
            position = 0;
            continue;
        }
        for (; i < numEntries && table[i].paramId == rec.paramId && table[i].elem == rec.elem; ++i) {
            // Once the list is full, further entries carry just the mark in the table, which
            // executeMappingFunctions then scans instead.
            if (armedCount < MAPPER_MAX_ARMED)
                armedList[armedCount++] = &table[i];
            table[i].armed = 1;
        }
        position = i;
    }
    return 0;
}

void MapperControl::beginRun()
{
    // Read once, so the lists of one run share the same id; endRun bumps the tag for the next run.
    transactionId = getSequenceTag(MAPPER_SEQUENCE_TAG);
    // Waits while a block is still copying the previous run's data.
    for (int32_t i = 0; i < numMapperRtlDataLists; ++i) {
        lists[i]->lock();
        lists[i]->updateTransactionId(transactionId);
    }
}

void MapperControl::endRun()
{
    for (int32_t i = 0; i < numMapperRtlDataLists; ++i) {
        // Done while the list is still locked, so a reader that waits for the lock finds the run's
        // changes already closed.
        lists[i]->consumeChanges();
        lists[i]->unlock();
    }
    bumpSequenceTag(MAPPER_SEQUENCE_TAG);
    changesPending = 0;
    armedCount = 0;
}

void MapperControl::executeMappingFunctions()
{
    if (!changesPending)
        return;
    beginRun();
    if (armedCount >= MAPPER_MAX_ARMED) {
        // The armed list overflowed (or is exactly full): the table holds every mark.
        for (int32_t i = 0; i < numEntries; ++i) {
            if (table[i].armed) {
                table[i].transformer->execute();
                table[i].armed = 0;
            }
        }
    } else {
        // Runs in the order the notices were matched, whereas the scan above goes in table order.
        for (int32_t k = 0; k < armedCount; ++k) {
            armedList[k]->transformer->execute();
            armedList[k]->armed = 0;
        }
    }
    endRun();
}

void MapperControl::executeAllMappingFunctions()
{
    executingAll = 1;
    beginRun();
    for (int32_t i = 0; i < numEntries; ++i) {
        table[i].transformer->execute();
        // Clears marks left by earlier notices. With endRun emptying the armed list, those changes
        // count as handled and do not run again.
        table[i].armed = 0;
    }
    endRun();
    executingAll = 0;
}

void MapperControl::dumptranslist()
{
    SYS_logMsg("index\tID\tElem\ttrans\tarmed\n");
    for (int32_t i = 0; i < numEntries; ++i)
        SYS_logMsg("%5ld ID %8lx EL %3d %p %d\n", static_cast<_Vx_usr_arg_t>(i),
                   static_cast<_Vx_usr_arg_t>(table[i].paramId), static_cast<_Vx_usr_arg_t>(table[i].elem),
                   reinterpret_cast<_Vx_usr_arg_t>(table[i].transformer),
                   static_cast<_Vx_usr_arg_t>(table[i].armed));
    SYS_logMsg("\n");
    SYS_taskDelay(kDumpDrainTicks);
}

int32_t mapperControlChangeNotification(void* object, int32_t count, CNotifyParamRecordType* records)
{
    return static_cast<MapperControl*>(object)->changeNotification(count, records);
}

void mapperControlDumpTransList(MapperControl* obj)
{
    // Accepts no object but the global control.
    MAPPER_ASSERT(obj == MapperControlPtr, "../src/mapperClasses.cpp, line 1267");
    obj->dumptranslist();
}

void mapperControlDumpTransList() { mapperControlDumpTransList(MapperControlPtr); }

// The cast picks the overload without arguments, as the name alone would be ambiguous.
SHELL_FUNC_AS("mapperControlDumpTransList", static_cast<void (*)()>(&mapperControlDumpTransList));
