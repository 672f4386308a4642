// Translation between hash identifiers (the clients' form) and native identifiers
// (directory indices). Hash tables are sorted by the 17-bit dictionary key and
// every comparison looks at that key only.
#include "paramdb/dbms_db_object.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

namespace {

const dbmsHashEntryType* searchByKey(const std::vector<dbmsHashEntryType>& table, dbmsDbIdType id)
{
    size_t lo = 0, hi = table.size();
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        int c = dbmsDbObject::dbmsHashCompare(&id, &table[mid].hashId);
        if (c == 0)
            return &table[mid];
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return nullptr;
}

// The table's index when it was built for the table as it is; else the search.
const dbmsHashEntryType* findByKey(const std::vector<dbmsHashEntryType>& table, const dbmsKeyIndex& index,
                                   dbmsDbIdType id)
{
    return index.built(table) ? index.find(table, id) : searchByKey(table, id);
}

}  // namespace

dbmsKeyIndex* dbmsDbObject::hashIndexFor(const std::vector<dbmsHashEntryType>* table)
{
    if (table == &paramHashTable)
        return &paramHashIndex;
    if (table == &enumHashTable)
        return &enumHashIndex;
    return &type9And10HashIndex;
}

int dbmsDbObject::dbmsHashCompare(const void* a, const void* b)
{
    uint32_t ka = DBMS_GET_HASH_KEY(*static_cast<const uint32_t*>(a));
    uint32_t kb = DBMS_GET_HASH_KEY(*static_cast<const uint32_t*>(b));
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

int32_t dbmsDbObject::dbmsHashLookup(dbmsDbIdType id, dbmsDbIdType* nativeId)
{
    if (!DBMS_IS_HASH_TAG(id)) {
        exitStatus = DBMS_BAD_HASH_ID;
        return 1;
    }
    // The type's table and its index; written out here, since this runs for every
    // identifier a client names.
    const uint32_t type = DBMS_GET_ID_TYPE(id);
    const std::vector<dbmsHashEntryType>* table;
    const dbmsKeyIndex* index;
    if (type == evalEnum) {
        table = &enumHashTable;
        index = &enumHashIndex;
    } else if (type == 9 || type == 10) {
        table = &type9And10HashTable;
        index = &type9And10HashIndex;
    } else if (type >= evalShort && type <= evalDoubleList) {
        table = &paramHashTable;
        index = &paramHashIndex;
    } else {
        exitStatus = DBMS_BAD_HASH_ID;
        return 1;
    }
    const dbmsHashEntryType* record = index->built(*table) ? index->find(*table, id) : searchByKey(*table, id);
    if (record == nullptr) {
        exitStatus = DBMS_HASH_NOT_FOUND;
        return 1;
    }
    *nativeId = record->nativeId;
    return 0;
}

void dbmsDbObject::dbmsMakeParamNative(dbmsDbIdType* paramId)
{
    SYS_ASSERT(DBMS_IS_HASH_TAG(*paramId) == TRUE);
    const dbmsHashEntryType* record = findByKey(paramHashTable, paramHashIndex, *paramId);
    SYS_ASSERT(record != NULL);
    *paramId = record->hashId;
}

void dbmsDbObject::dbmsMakeEnumNative(dbmsDbIdType* enumId)
{
    SYS_ASSERT(DBMS_IS_HASH_TAG(*enumId) == TRUE);
    SYS_ASSERT(dbmsParameterType(DBMS_GET_ID_TYPE(*enumId)) == evalEnum);
    const dbmsHashEntryType* record = findByKey(enumHashTable, enumHashIndex, *enumId);
    SYS_ASSERT(record != NULL);
    *enumId = record->hashId;
}

void dbmsDbObject::dbmsDbmsIdLookup(dbmsDbIdType nativeId, dbmsDbIdType* hashId)
{
    for (const dbmsHashEntryType& e : paramHashTable) {
        if (e.nativeId == nativeId) {
            *hashId = e.hashId;
            return;
        }
    }
    SYS_syncLogMsg("lkup for paramId index %#lx failed\n", static_cast<_Vx_usr_arg_t>(nativeId));
}
