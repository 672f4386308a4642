// The absolute set of one element's value. A value is never stored as it comes:
// numbers are clipped into their range and then rounded to their resolution (so a
// value may end up half a resolution outside the range), list values are fitted
// to the list, enumerators must be in the parameter's list, strings and blocks are
// cut to their maximum length. Only the working area is written.
#include <cstdlib>
#include <cstring>

#include "paramdb/dbms_absolute_set.h"
#include "paramdb/dbms_debug.h"
#include "paramdb/dbms_logger.h"
#include "paramdb/dbms_typed_access.h"
#include "platform/sys_log.h"

namespace {

template <typename R>
void clipAndRound(dbmsDbObject* db, R* r)
{
    db->dbmsRoundToRange(&r->currentValue, r->minValue, r->maxValue);
    db->dbmsRoundToRes(&r->currentValue, r->resolution);
}

template <typename L, typename R>
void listsOf(const R& r, L* list, L* resList)
{
    list->numValues = r.numValues;
    list->valueRangeStart = r.valueRangeStart;
    list->valueRangeEnd = r.valueRangeEnd;
    std::memcpy(list->values, r.values, sizeof list->values);
    resList->numValues = r.numResValues;
    resList->valueRangeStart = r.resRangeStart;
    resList->valueRangeEnd = r.resRangeEnd;
    std::memcpy(resList->values, r.resValues, sizeof resList->values);
}

template <typename L, typename R>
void fitToList(dbmsDbObject* db, R* r)
{
    L list, resList;
    listsOf(*r, &list, &resList);
    db->dbmsRoundToList(&r->currentValue, list, resList);
}

}  // namespace

// Logs a refused enumerator with the parameter's hash identifier.
void dbmsLogEnumSetFailure(dbmsDbObject* db, dbmsDbIdType nativeId, uint32_t value)
{
    dbmsDbIdType hashId = nativeId;
    db->dbmsDbmsIdLookup(nativeId, &hashId);
    SYS_syncLogMsg("enum set failure for paramId %#lx, value %#lx\n",
                   static_cast<_Vx_usr_arg_t>(hashId), static_cast<_Vx_usr_arg_t>(value));
}

int32_t dbmsDbObject::dbmsSet(uint32_t accessWord, dbmsDbIdType paramId,
                              dbmsInOutCurrValueDataType* value, int32_t elem)
{
    currentCmdInProgress = dbmsSetCmd;
    exitStatus = DBMS_OP_BEGUN;
    dbmsInOutAllDataType scratch;
    std::memset(&scratch, 0, sizeof scratch);

    int32_t position;
    int32_t status = dbmsGetHdrRecLocation(&paramId, elem, &position);
    if (status != 0)
        return status;
    status = dbmsGetAllCurrent(accessWord, paramId, &scratch, elem, 1);
    if (status != 0)
        return status;

    uint32_t type = DBMS_GET_ID_TYPE(paramId);
    auto word = [&](int offset) { return dbmsHeaderWord(this, dbmsWorkingArea, position, offset); };
    uint32_t valueLocation;
    switch (type) {
    case evalShort: case evalLong: case evalLongLong: case evalFloat: case evalDouble:
        valueLocation = word(DBMS_NUM_VALUE_LOC);
        break;
    case evalNString:
        valueLocation = word(DBMS_STR_VALUE_LOC);
        break;
    case evalBlock:
        valueLocation = word(DBMS_BLK_VALUE_LOC);
        break;
    case evalEnumList:
        valueLocation = word(DBMS_ENUM_VALUE_LOC);
        break;
    case evalLongList: case evalFloatList: case evalDoubleList:
        valueLocation = word(DBMS_LIST_VALUE_LOC);
        break;
    default:
        exitStatus = DBMS_BAD_TYPE;
        return 1;
    }
    uint32_t functionId = word(DBMS_HDR_FUNCTION_ID);

    // The caller's value goes in; a string or block read above is not needed.
    switch (type) {
    case evalShort: scratch.shortData.currentValue = value->shortValue; break;
    case evalLong: scratch.longData.currentValue = value->longValue; break;
    case evalLongLong: scratch.llongData.currentValue = value->llongValue; break;
    case evalFloat: scratch.floatData.currentValue = value->floatValue; break;
    case evalDouble: scratch.doubleData.currentValue = value->doubleValue; break;
    case evalEnumList: scratch.enumData.currentValue = value->enumValue; break;
    case evalLongList: scratch.longListData.currentValue = value->longValue; break;
    case evalFloatList: scratch.floatListData.currentValue = value->floatValue; break;
    case evalDoubleList: scratch.doubleListData.currentValue = value->doubleValue; break;
    case evalNString:
        if (valueLocation != 0)
            std::free(scratch.stringData.value);
        scratch.stringData.value = value->stringValue;
        break;
    case evalBlock:
        // The read-all allocates the block holder whatever the value's location.
        std::free(scratch.blockData.value->data);
        std::free(scratch.blockData.value);
        scratch.blockData.value = value->blockValue;
        break;
    }

    if (word(0) & DBMS_ATTR_CALL_BEFORE_SET) {
        status = dbmsCallPseudoFunction(this, paramId, elem, dbmsBeforeSetFcn, 0, &scratch,
                                        functionId);
        if (status != 0)
            return status;
    }

    // Strings and blocks are cut to their maximum length; the caller sees the new length.
    if (type == evalNString) {
        int32_t maxLength = static_cast<int32_t>(word(DBMS_STR_MAX_LENGTH));
        if (scratch.stringData.value->numChars > maxLength)
            scratch.stringData.value->numChars = maxLength;
    } else if (type == evalBlock) {
        int32_t maxLength = static_cast<int32_t>(word(DBMS_BLK_MAX_LENGTH));
        if (scratch.blockData.value->length > maxLength)
            scratch.blockData.value->length = maxLength;
    }

    if (valueLocation == 0) {
        status = dbmsCallPseudoFunction(this, paramId, elem, dbmsSetFcn, DBMS_ATTR_CODE_VALUE,
                                        &scratch, functionId);
        if (status != 0)
            return status;
    } else {
        switch (type) {
        case evalShort: clipAndRound(this, &scratch.shortData); break;
        case evalLong: clipAndRound(this, &scratch.longData); break;
        case evalLongLong: clipAndRound(this, &scratch.llongData); break;
        case evalFloat: clipAndRound(this, &scratch.floatData); break;
        case evalDouble: clipAndRound(this, &scratch.doubleData); break;
        case evalEnumList:
            if (dbmsEnumExists(scratch.enumData.currentValue, scratch.enumData.list) != 1) {
                dbmsLogEnumSetFailure(this, paramId, scratch.enumData.currentValue);
                return DBMS_PARTIAL;
            }
            break;
        case evalLongList: fitToList<dbmsLongList>(this, &scratch.longListData); break;
        case evalFloatList: fitToList<dbmsFloatList>(this, &scratch.floatListData); break;
        case evalDoubleList: fitToList<dbmsDoubleList>(this, &scratch.doubleListData); break;
        }
        dbmsWriteElement(this, valueLocation, &scratch);
    }
    if (DbmsLogger & 1)
        dbmsLoggerDataSet(this, accessWord, dbmsSetCmd, paramId, &scratch, elem);
    return 0;
}
