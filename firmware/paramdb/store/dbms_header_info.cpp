// Resolving a parameter element to its header record, and what the record says.
#include <cstdlib>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_value_types.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

int32_t dbmsDbObject::dbmsGetHdrRecLocation(dbmsDbIdType* id, int32_t elem, int32_t* position)
{
    if (DBMS_IS_HASH_TAG(*id)) {
        dbmsDbIdType native;
        int32_t status = dbmsHashLookup(*id, &native);
        if (status != 0)
            return status;
        *id = native;
    }
    dbmsDbIdType native = *id;
    uint32_t d = DBMS_GET_DIR_INDEX(native);
    // Native identifiers come from the shell and from clients too: one past the
    // directory names no parameter, like a hash identifier that is not found.
    if (d >= directory.size()) {
        exitStatus = DBMS_HASH_NOT_FOUND;
        return 1;
    }
    const dbmsDirectoryEntryType& entry = directory[d];
    uint32_t i = entry.firstLocation();
    SYS_ASSERT(i < headerLocations.size());
    uint32_t w = headerLocations[i];
    if (DBMS_LOC_TYPE_BITS(native) != DBMS_LOC_TYPE_BITS(w))
        return 1;   // identifier and definition disagree on the type; no code
    int32_t t = static_cast<int32_t>(DBMS_LOC_TABLE(w));
    SYS_ASSERT(t >= 1 && t <= DBMS_NUM_TABLES);

    if (!entry.isArray() && elem == DBMS_SCALAR_ELEM) {
        *position = tablePosition(t, DBMS_LOC_INDEX(w));
        return 0;
    }
    if (entry.isArray() && elem >= 0 && elem < entry.numElements()) {
        SYS_ASSERT(i + elem < headerLocations.size());
        *position = tablePosition(t, DBMS_LOC_INDEX(headerLocations[i + elem]));
        return 0;
    }
    dbmsDbIdType hashId = native;
    dbmsDbmsIdLookup(native, &hashId);
    SYS_syncLogMsg(" paramId %#x, element %ld is not a legal full-meal deal combo\n",
                   static_cast<_Vx_usr_arg_t>(hashId), static_cast<_Vx_usr_arg_t>(elem));
    exitStatus = DBMS_BAD_ELEMENT;
    return 1;
}

int32_t dbmsDbObject::dbmsGetParameterHeaderInfo(dbmsDbIdType id, int32_t elem,
                                                 dbmsParameterHeaderType* header)
{
    int32_t position;
    int32_t status = dbmsGetHdrRecLocation(&id, elem, &position);
    if (status != 0)
        return status;
    const uint8_t* rec = definitionImage + position;
    uint32_t type = DBMS_GET_ID_TYPE(id);
    if (type == evalAggregate) {
        header->attributes = 0;
        header->constraintId = dbmsGetBE32(rec);
        header->thirdWord = dbmsGetBE32(rec + 4);
        header->functionId = 0;
        header->aggregateNotifyLocation = 0;
        return 0;
    }
    if (dbmsValueTypeInfoFor(type) == nullptr) {
        exitStatus = DBMS_BAD_TYPE;
        return 1;
    }
    header->attributes = dbmsGetBE32(rec);
    header->constraintId = dbmsGetBE32(rec + 4);
    header->thirdWord = dbmsGetBE32(rec + 8);
    header->functionId = dbmsGetBE32(rec + 12);
    header->aggregateNotifyLocation = dbmsGetBE32(rec + 16);
    return 0;
}

int32_t dbmsDbObject::dbmsGetParameterHeader(dbmsDbIdType id, dbmsParameterHeaderType* header,
                                             int32_t elem)
{
    return dbmsGetParameterHeaderInfo(id, elem, header);
}

int32_t dbmsDbObject::dbmsGetParameterAttributes(dbmsDbIdType id, uint32_t* attributes,
                                                 int32_t elem)
{
    dbmsParameterHeaderType header;
    int32_t status = dbmsGetParameterHeaderInfo(id, elem, &header);
    if (status == 0)
        *attributes = header.attributes;
    return status;
}

int32_t dbmsDbObject::dbmsGetSaveAttribute(dbmsDbIdType id, uint32_t* save, int32_t elem)
{
    uint32_t attributes;
    int32_t status = dbmsGetParameterAttributes(id, &attributes, elem);
    if (status == 0)
        *save = attributes & DBMS_ATTR_SAVE;
    return status;
}

int32_t dbmsDbObject::dbmsGetArrayNumElems(dbmsDbIdType id, int32_t* count)
{
    if (DBMS_IS_HASH_TAG(id)) {
        int32_t status = dbmsHashLookup(id, &id);
        if (status != 0)
            return status;
    }
    uint32_t d = DBMS_GET_DIR_INDEX(id);
    if (d >= toc[dbmsDirectoryTbl - 1].numElements) {
        exitStatus = DBMS_HASH_NOT_FOUND;
        return 1;
    }
    const uint8_t* p = definitionImage + tablePosition(dbmsDirectoryTbl, d);
    uint32_t word0 = dbmsGetBE32(p);
    *count = (word0 & 0x80000000u) ? static_cast<int32_t>(word0 & 0xFFu) : -1;
    return 0;
}

int32_t dbmsDbObject::dbmsGetStringMaxLen(dbmsDbIdType paramId, int32_t elem)
{
    SYS_ASSERT(dbmsParameterType(DBMS_GET_ID_TYPE(paramId)) == evalNString);
    int32_t position;
    if (dbmsGetHdrRecLocation(&paramId, elem, &position) != 0)
        SYS_ASSERT(0);
    return static_cast<int32_t>(dbmsGetBE32(workingArea + position + 20));
}

int32_t dbmsDbObject::dbmsGetBlockMaxLen(dbmsDbIdType paramId, int32_t elem)
{
    SYS_ASSERT(dbmsParameterType(DBMS_GET_ID_TYPE(paramId)) == evalBlock);
    int32_t position;
    if (dbmsGetHdrRecLocation(&paramId, elem, &position) != 0)
        SYS_ASSERT(0);
    return static_cast<int32_t>(dbmsGetBE32(workingArea + position + 24));
}
