// A set by list position: the entry at a position of an enumeration's list or of
// a list parameter's selected range becomes the new value.
#include <cstdlib>
#include <cstring>

#include "paramdb/dbms_typed_access.h"

namespace {

bool enabled(const dbmsEnumMaskType& mask, int32_t position)
{
    return ((mask.word[2 - position / 64] >> (position % 64)) & 1u) != 0;
}

template <typename R>
int32_t selectedPosition(const R& r, int32_t position)
{
    if (position < r.valueRangeStart)
        return r.valueRangeStart;
    if (position > r.valueRangeEnd)
        return r.valueRangeEnd;
    return position;
}

}  // namespace

int32_t dbmsDbObject::dbmsSetListByIndex(uint32_t accessWord, dbmsDbIdType paramId,
                                         int32_t position, int32_t elem)
{
    dbmsInOutAllDataType rec;
    std::memset(&rec, 0, sizeof rec);
    int32_t status = dbmsGetAllCurrent(accessWord, paramId, &rec, elem, 1);
    if (status != 0)
        return status;

    dbmsInOutCurrValueDataType value;
    std::memset(&value, 0, sizeof value);
    switch (DBMS_GET_ID_TYPE(paramId)) {
    case evalEnumList: {
        const dbmsEnumList& list = rec.enumData.list;
        if (position < 0)
            position = 0;
        else if (position >= list.numValues)
            position = list.numValues - 1;
        if (position < 0)   // an empty list
            position = 0;
        if (!enabled(list.enableMask, position)) {
            exitStatus = DBMS_ENUM_DISABLED;
            return DBMS_PARTIAL;
        }
        value.enumValue = list.values[position];
        break;
    }
    case evalLongList:
        value.longValue = rec.longListData.values[selectedPosition(rec.longListData, position)];
        break;
    case evalFloatList:
        value.floatValue = rec.floatListData.values[selectedPosition(rec.floatListData, position)];
        break;
    case evalDoubleList:
        value.doubleValue = rec.doubleListData.values[selectedPosition(rec.doubleListData, position)];
        break;
    default:
        if (DBMS_GET_ID_TYPE(paramId) == evalNString) {
            std::free(rec.stringData.value);
        } else if (DBMS_GET_ID_TYPE(paramId) == evalBlock && rec.blockData.value != nullptr) {
            std::free(rec.blockData.value->data);
            std::free(rec.blockData.value);
        }
        exitStatus = DBMS_BAD_TYPE;
        return 1;
    }
    return dbmsSet(accessWord, paramId, &value, elem);
}
