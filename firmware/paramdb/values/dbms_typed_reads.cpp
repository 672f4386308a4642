// Typed reads of the store: one element's value, a parameter's whole typed record
// (the fields its caller's value-enable mask selects) and the aggregate members.
// Stored attributes come from the value area the access word names; attributes
// whose location word is 0 are asked of the pseudo-function manager.
#include <cstdlib>
#include <cstring>

#include "paramdb/dbms_typed_access.h"
#include "paramdb/dbms_value_types.h"
#include "platform/sys_assert.h"

namespace {

// One attribute into the scratch record: stored, computed, or (skip-computed) left.
int32_t fetch(dbmsDbObject* db, dbmsDbFileType area, dbmsDbIdType id, int32_t elem,
              uint32_t location, int32_t attribute, unsigned char skipComputed,
              dbmsInOutAllDataType* all, uint32_t functionId)
{
    if (location != 0) {
        dbmsReadElement(db, area, location, all);
        return 0;
    }
    if (skipComputed)
        return 0;
    return dbmsCallPseudoFunction(db, id, elem, dbmsGetFcn, attribute, all, functionId);
}

struct HeaderRef {
    dbmsDbObject* db;
    dbmsDbFileType area;
    int32_t position;
    uint32_t word(int offset) const { return dbmsHeaderWord(db, area, position, offset); }
};

// Common start of every typed read-all: command code, area, mask and header.
int32_t beginReadAll(dbmsDbObject* db, uint32_t accessWord, dbmsDbIdType* id, int32_t elem,
                     HeaderRef* header, uint32_t* mask)
{
    db->currentCmdInProgress = dbmsGetAllCmd;
    header->db = db;
    header->area = dbmsAreaOf(accessWord);
    *mask = db->dbmsGetValueEnable(accessWord);
    return db->dbmsGetHdrRecLocation(id, elem, &header->position);
}

template <typename R>
int32_t readNumericAll(dbmsDbObject* db, uint32_t accessWord, dbmsDbIdType id, R* record,
                       int32_t elem, unsigned char skip)
{
    constexpr auto member = dbmsRecordOf<R>::member;
    HeaderRef h;
    uint32_t mask;
    int32_t status = beginReadAll(db, accessWord, &id, elem, &h, &mask);
    if (status != 0)
        return status;
    uint32_t fn = h.word(DBMS_HDR_FUNCTION_ID);
    dbmsInOutAllDataType all;
    all.*member = *record;
    if (mask & DBMS_VE_VALUE) {
        status = fetch(db, h.area, id, elem, h.word(DBMS_NUM_VALUE_LOC), DBMS_ATTR_CODE_VALUE,
                       skip, &all, fn);
        if (status != 0)
            return status;
    }
    if (mask & (DBMS_VE_MIN | DBMS_VE_MAX)) {
        uint32_t range = h.word(DBMS_NUM_RANGE_LOC);
        status = fetch(db, h.area, id, elem, range, DBMS_ATTR_CODE_MIN, skip, &all, fn);
        if (status == 0 && range == 0)
            status = fetch(db, h.area, id, elem, range, DBMS_ATTR_CODE_MAX, skip, &all, fn);
        if (status != 0)
            return status;
    }
    if (mask & DBMS_VE_RES) {
        status = fetch(db, h.area, id, elem, h.word(DBMS_NUM_RES_LOC), DBMS_ATTR_CODE_RES, skip,
                       &all, fn);
        if (status != 0)
            return status;
    }
    if (mask & DBMS_VE_UNITS) {
        status = fetch(db, h.area, id, elem, h.word(DBMS_NUM_UNITS_LOC), DBMS_ATTR_CODE_UNITS,
                       skip, &all, fn);
        if (status != 0)
            return status;
    }
    *record = all.*member;
    return 0;
}

template <typename R>
int32_t readListAll(dbmsDbObject* db, uint32_t accessWord, dbmsDbIdType id, R* record,
                    int32_t elem, unsigned char skip)
{
    constexpr auto member = dbmsRecordOf<R>::member;
    constexpr int32_t listCode = dbmsRecordOf<R>::listCode;
    constexpr int32_t resListCode = dbmsRecordOf<R>::resListCode;
    HeaderRef h;
    uint32_t mask;
    int32_t status = beginReadAll(db, accessWord, &id, elem, &h, &mask);
    if (status != 0)
        return status;
    uint32_t fn = h.word(DBMS_HDR_FUNCTION_ID);
    dbmsInOutAllDataType all;
    all.*member = *record;
    R& r = all.*member;
    if (mask & DBMS_VE_VALUE) {
        status = fetch(db, h.area, id, elem, h.word(DBMS_LIST_VALUE_LOC), DBMS_ATTR_CODE_VALUE,
                       skip, &all, fn);
        if (status != 0)
            return status;
    }
    if (mask & DBMS_VE_LIST) {
        r.numValues = static_cast<int32_t>(h.word(DBMS_LIST_NUM_VALUES));
        r.valueRangeStart = static_cast<int32_t>(h.word(DBMS_LIST_RANGE_START));
        r.valueRangeEnd = static_cast<int32_t>(h.word(DBMS_LIST_RANGE_END));
        status = fetch(db, h.area, id, elem, h.word(DBMS_LIST_LIST_LOC), listCode, skip, &all, fn);
        if (status != 0)
            return status;
    }
    if (mask & DBMS_VE_RES_LIST) {
        r.numResValues = static_cast<int32_t>(h.word(DBMS_LIST_NUM_RES));
        r.resRangeStart = static_cast<int32_t>(h.word(DBMS_LIST_RES_START));
        r.resRangeEnd = static_cast<int32_t>(h.word(DBMS_LIST_RES_END));
        status = fetch(db, h.area, id, elem, h.word(DBMS_LIST_RES_LIST_LOC), resListCode, skip,
                       &all, fn);
        if (status != 0)
            return status;
    }
    if (mask & DBMS_VE_LIST_UNITS) {
        status = fetch(db, h.area, id, elem, h.word(DBMS_LIST_UNITS_LOC), DBMS_ATTR_CODE_UNITS,
                       skip, &all, fn);
        if (status != 0)
            return status;
    }
    *record = r;
    return 0;
}

// A block holder whose buffer takes maxLength rounded up to a multiple of 4.
dbmsBlock* newBlockFor(uint32_t maxLength)
{
    uint32_t room = (maxLength + 3u) & ~3u;
    dbmsBlock* block = static_cast<dbmsBlock*>(std::malloc(sizeof(dbmsBlock)));
    SYS_ASSERT(block != NULL);
    block->length = static_cast<int32_t>(room);
    block->data = static_cast<uint8_t*>(std::malloc(room ? room : 1));
    SYS_ASSERT(block->data != NULL);
    return block;
}

void freeBlock(dbmsBlock* block)
{
    std::free(block->data);
    std::free(block);
}

void readEnumMask(const HeaderRef& h, int offset, dbmsEnumMaskType* mask)
{
    const auto lock = h.db->readLockOf(h.area);
    const uint8_t* p = h.db->areaImage(h.area) + h.position + offset;
    for (int i = 0; i < 3; ++i)
        mask->word[i] = dbmsGetBE64(p + 8 * i);
}

}  // namespace

int32_t dbmsDbObject::dbmsGet(uint32_t accessWord, dbmsDbIdType paramId,
                              dbmsInOutCurrValueDataType* value, int32_t elem)
{
    currentCmdInProgress = dbmsGetCmd;
    dbmsDbFileType area = dbmsAreaOf(accessWord);
    int32_t position;
    int32_t status = dbmsGetHdrRecLocation(&paramId, elem, &position);
    if (status != 0)
        return status;
    HeaderRef h = {this, area, position};
    uint32_t type = DBMS_GET_ID_TYPE(paramId);
    dbmsInOutAllDataType all;
    std::memset(&all, 0, sizeof all);
    uint32_t location;
    switch (type) {
    case evalShort: case evalLong: case evalLongLong: case evalFloat: case evalDouble:
        location = h.word(DBMS_NUM_VALUE_LOC);
        break;
    case evalEnumList:
        location = h.word(DBMS_ENUM_VALUE_LOC);
        break;
    case evalLongList: case evalFloatList: case evalDoubleList:
        location = h.word(DBMS_LIST_VALUE_LOC);
        break;
    case evalNString:
        location = h.word(DBMS_STR_VALUE_LOC);
        break;
    case evalBlock:
        all.blockData.value = newBlockFor(h.word(DBMS_BLK_MAX_LENGTH));
        location = h.word(DBMS_BLK_VALUE_LOC);
        break;
    default:
        exitStatus = DBMS_BAD_TYPE;
        return 1;
    }
    if (location != 0) {
        dbmsReadElement(this, area, location, &all);
    } else {
        status = dbmsCallPseudoFunction(this, paramId, elem, dbmsGetFcn, DBMS_ATTR_CODE_VALUE, &all,
                                        h.word(DBMS_HDR_FUNCTION_ID));
        if (status != 0) {
            // The get answers the function's failure like any other type's; what
            // was allocated for the value goes, the holder stays as it was.
            if (type == evalBlock)
                freeBlock(all.blockData.value);
            else if (type == evalNString)
                std::free(all.stringData.value);
            return status;
        }
    }
    switch (type) {
    case evalShort: value->shortValue = all.shortData.currentValue; break;
    case evalLong: value->longValue = all.longData.currentValue; break;
    case evalLongLong: value->llongValue = all.llongData.currentValue; break;
    case evalFloat: value->floatValue = all.floatData.currentValue; break;
    case evalDouble: value->doubleValue = all.doubleData.currentValue; break;
    case evalEnumList: value->enumValue = all.enumData.currentValue; break;
    case evalLongList: value->longValue = all.longListData.currentValue; break;
    case evalFloatList: value->floatValue = all.floatListData.currentValue; break;
    case evalDoubleList: value->doubleValue = all.doubleListData.currentValue; break;
    case evalNString: value->stringValue = all.stringData.value; break;
    case evalBlock: value->blockValue = all.blockData.value; break;
    }
    return 0;
}

int32_t dbmsDbObject::dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId,
                                 dbmsInOutAllDataType* record, int32_t elem,
                                 unsigned char skipComputed)
{
    switch (DBMS_GET_ID_TYPE(paramId)) {
    case evalShort: return dbmsGetAll(accessWord, paramId, &record->shortData, elem, skipComputed);
    case evalLong: return dbmsGetAll(accessWord, paramId, &record->longData, elem, skipComputed);
    case evalLongLong: return dbmsGetAll(accessWord, paramId, &record->llongData, elem, skipComputed);
    case evalFloat: return dbmsGetAll(accessWord, paramId, &record->floatData, elem, skipComputed);
    case evalDouble: return dbmsGetAll(accessWord, paramId, &record->doubleData, elem, skipComputed);
    case evalAggregate: return dbmsGetAll(accessWord, paramId, &record->aggData, elem);
    case evalNString: return dbmsGetAll(accessWord, paramId, &record->stringData, elem, skipComputed);
    case evalBlock: return dbmsGetAll(accessWord, paramId, &record->blockData, elem, skipComputed);
    case evalEnumList: return dbmsGetAll(accessWord, paramId, &record->enumData, elem, skipComputed);
    case evalLongList:
        return dbmsGetAll(accessWord, paramId, &record->longListData, elem, skipComputed);
    case evalFloatList:
        return dbmsGetAll(accessWord, paramId, &record->floatListData, elem, skipComputed);
    case evalDoubleList:
        return dbmsGetAll(accessWord, paramId, &record->doubleListData, elem, skipComputed);
    }
    exitStatus = DBMS_BAD_TYPE;
    return 1;
}

#define DBMS_TYPED_GET_ALL(R, read)                                                              \
    int32_t dbmsDbObject::dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId, R* record,       \
                                     int32_t elem, unsigned char skipComputed)                  \
    {                                                                                           \
        return read(this, accessWord, paramId, record, elem, skipComputed);                     \
    }

DBMS_TYPED_GET_ALL(dbmsRWShortType, readNumericAll)
DBMS_TYPED_GET_ALL(dbmsRWLongType, readNumericAll)
DBMS_TYPED_GET_ALL(dbmsRWLLongType, readNumericAll)
DBMS_TYPED_GET_ALL(dbmsRWFloatType, readNumericAll)
DBMS_TYPED_GET_ALL(dbmsRWDoubleType, readNumericAll)
DBMS_TYPED_GET_ALL(dbmsRWLongListType, readListAll)
DBMS_TYPED_GET_ALL(dbmsRWFloatListType, readListAll)
DBMS_TYPED_GET_ALL(dbmsRWDoubleListType, readListAll)
#undef DBMS_TYPED_GET_ALL

int32_t dbmsDbObject::dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId,
                                 dbmsRWStringType* record, int32_t elem, unsigned char skipComputed)
{
    HeaderRef h;
    uint32_t mask;
    int32_t status = beginReadAll(this, accessWord, &paramId, elem, &h, &mask);
    if (status != 0)
        return status;
    dbmsInOutAllDataType all;
    all.stringData = *record;
    if (mask & DBMS_VE_VALUE) {
        status = fetch(this, h.area, paramId, elem, h.word(DBMS_STR_VALUE_LOC), DBMS_ATTR_CODE_VALUE,
                       skipComputed, &all, h.word(DBMS_HDR_FUNCTION_ID));
        if (status != 0) {
            // A string the failed function was given is the read's, not the caller's.
            if (all.stringData.value != record->value)
                std::free(all.stringData.value);
            return status;
        }
    }
    *record = all.stringData;
    return 0;
}

int32_t dbmsDbObject::dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId,
                                 dbmsRWBlockType* record, int32_t elem, unsigned char skipComputed)
{
    HeaderRef h;
    uint32_t mask;
    int32_t status = beginReadAll(this, accessWord, &paramId, elem, &h, &mask);
    if (status != 0)
        return status;
    uint32_t fn = h.word(DBMS_HDR_FUNCTION_ID);
    dbmsInOutAllDataType all;
    all.blockData = *record;
    if (mask & DBMS_VE_VALUE) {
        all.blockData.value = newBlockFor(h.word(DBMS_BLK_MAX_LENGTH));
        status = fetch(this, h.area, paramId, elem, h.word(DBMS_BLK_VALUE_LOC), DBMS_ATTR_CODE_VALUE,
                       skipComputed, &all, fn);
        if (status != 0) {
            freeBlock(all.blockData.value);
            return status;
        }
    }
    if (mask & DBMS_VE_BLOCK_UNITS) {
        status = fetch(this, h.area, paramId, elem, h.word(DBMS_BLK_UNITS_LOC), DBMS_ATTR_CODE_UNITS,
                       skipComputed, &all, fn);
        if (status != 0) {
            if (mask & DBMS_VE_VALUE)
                freeBlock(all.blockData.value);
            return status;
        }
    }
    *record = all.blockData;
    return 0;
}

int32_t dbmsDbObject::dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId,
                                 dbmsRWEnumListType* record, int32_t elem, unsigned char skipComputed)
{
    HeaderRef h;
    uint32_t mask;
    int32_t status = beginReadAll(this, accessWord, &paramId, elem, &h, &mask);
    if (status != 0)
        return status;
    dbmsInOutAllDataType all;
    all.enumData = *record;
    if (mask & DBMS_VE_VALUE) {
        status = fetch(this, h.area, paramId, elem, h.word(DBMS_ENUM_VALUE_LOC), DBMS_ATTR_CODE_VALUE,
                       skipComputed, &all, h.word(DBMS_HDR_FUNCTION_ID));
        if (status != 0)
            return status;
    }
    if (mask & DBMS_VE_LIST) {
        // The list of an enumeration is always stored.
        uint32_t listLocation = h.word(DBMS_ENUM_LIST_LOC);
        bool illegalPseudoParam = listLocation == 0;
        SYS_ASSERT(!illegalPseudoParam);
        all.enumData.list.numValues = static_cast<int32_t>(h.word(DBMS_ENUM_NUM_VALUES));
        readEnumMask(h, DBMS_ENUM_ENABLE_MASK, &all.enumData.list.enableMask);
        readEnumMask(h, DBMS_ENUM_GRAY_MASK, &all.enumData.list.grayMask);
        dbmsReadElement(this, h.area, listLocation, &all);
    }
    *record = all.enumData;
    return 0;
}

int32_t dbmsDbObject::dbmsGetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWAggType* record,
                                 int32_t elem)
{
    HeaderRef h;
    uint32_t mask;
    int32_t status = beginReadAll(this, accessWord, &paramId, elem, &h, &mask);
    if (status != 0)
        return status;
    // Members are part of the definition: always from the factory area.
    h.area = dbmsFactoryArea;
    if (mask & (DBMS_VE_VALUE | DBMS_VE_AGG_MEMBERS))
        record->memberCount = static_cast<int32_t>(h.word(DBMS_AGG_MEMBER_COUNT));
    if (mask & DBMS_VE_AGG_MEMBERS) {
        dbmsInOutAllDataType all;
        all.aggData.memberCount = record->memberCount;
        dbmsReadElement(this, dbmsFactoryArea, h.word(DBMS_AGG_MEMBER_LOC), &all);
        std::memcpy(record->members, all.aggData.members,
                    sizeof(dbmsAggMemberType) * static_cast<size_t>(record->memberCount));
    }
    return 0;
}
