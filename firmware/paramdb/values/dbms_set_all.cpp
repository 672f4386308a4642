// The typed set-all: writes the fields of a parameter's typed record that the
// access word's value-enable mask selects, with the rounding and clipping rules of
// the absolute set. A new resolution or range can move the stored value as well.
// Only the working area is written.
#include <cstring>
#include <type_traits>

#include "paramdb/dbms_debug.h"
#include "paramdb/dbms_logger.h"
#include "paramdb/dbms_typed_access.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

namespace {

struct SetAllContext {
    dbmsDbObject* db;
    uint32_t accessWord;
    dbmsDbIdType id;   // native form once located
    int32_t elem;
    int32_t position;
    uint32_t functionId;

    uint32_t word(int offset) const
    {
        return dbmsHeaderWord(db, dbmsWorkingArea, position, offset);
    }
    uint32_t factoryWord(int offset) const
    {
        return dbmsHeaderWord(db, dbmsFactoryArea, position, offset);
    }
    // A stored attribute is written; a computed one goes to the pseudo set.
    int32_t put(uint32_t location, int32_t attribute, dbmsInOutAllDataType* scratch) const
    {
        if (location != 0) {
            dbmsWriteElement(db, location, scratch);
            return 0;
        }
        return dbmsCallPseudoFunction(db, id, elem, dbmsSetFcn, attribute, scratch, functionId);
    }
    void putHeaderWord(int offset, uint32_t value) const
    {
        uint8_t bytes[4];
        dbmsPutBE32(bytes, value);
        db->Set(position + offset, 4, bytes);
    }
    void putHeaderMask(int offset, const dbmsEnumMaskType& mask) const
    {
        uint8_t bytes[24];
        for (int i = 0; i < 3; ++i)
            dbmsPutBE64(bytes + 8 * i, mask.word[i]);
        db->Set(position + offset, sizeof bytes, bytes);
    }
    // The end of a set-all that went through: the set log, result 0.
    int32_t done(const dbmsInOutAllDataType* scratch) const
    {
        if (DbmsLogger & 1)
            dbmsLoggerDataSet(db, accessWord, dbmsSetAllCmd, id, scratch, elem);
        return 0;
    }
};

// Command code, status, mask (read first: the working read below resets it) and
// header; without the before-set call the element's working record is the scratch.
int32_t locate(dbmsDbObject* db, uint32_t accessWord, dbmsDbIdType id, int32_t elem,
               SetAllContext* c, uint32_t* mask, dbmsInOutAllDataType* scratch)
{
    db->currentCmdInProgress = dbmsSetAllCmd;
    db->exitStatus = DBMS_OP_BEGUN;
    *mask = db->dbmsGetValueEnable(accessWord);
    c->db = db;
    c->accessWord = accessWord;
    c->elem = elem;
    int32_t status = db->dbmsGetHdrRecLocation(&id, elem, &c->position);
    if (status != 0)
        return status;
    c->id = id;
    c->functionId = c->word(DBMS_HDR_FUNCTION_ID);
    std::memset(scratch, 0, sizeof *scratch);
    return 0;
}

// Strings and blocks set what the record holds; the other types start from the
// element's working record.
template <typename R>
constexpr bool kStartsFromWorking = true;
template <>
constexpr bool kStartsFromWorking<dbmsRWStringType> = false;
template <>
constexpr bool kStartsFromWorking<dbmsRWBlockType> = false;

template <typename R>
int32_t beginSetAll(dbmsDbObject* db, uint32_t accessWord, dbmsDbIdType id, int32_t elem,
                    R* record, R dbmsInOutAllDataType::*member, SetAllContext* c, uint32_t* mask,
                    dbmsInOutAllDataType* scratch)
{
    int32_t status = locate(db, accessWord, id, elem, c, mask, scratch);
    if (status != 0)
        return status;
    if (c->word(0) & DBMS_ATTR_CALL_BEFORE_SET) {
        // The function sees, and may change, what the caller is about to set.
        scratch->*member = *record;
        status = dbmsCallPseudoFunction(db, c->id, elem, dbmsBeforeSetFcn, 0, scratch,
                                        c->functionId);
        if (status != 0)
            return status;
        *record = scratch->*member;
        return 0;
    }
    if constexpr (!kStartsFromWorking<R>)
        return 0;
    return db->dbmsGetAllCurrent(accessWord, c->id, scratch, elem, 1);
}

template <typename R>
int32_t setNumericAll(dbmsDbObject* db, uint32_t accessWord, dbmsDbIdType id, R* record,
                      int32_t elem)
{
    constexpr auto member = dbmsRecordOf<R>::member;
    SetAllContext c;
    uint32_t mask;
    dbmsInOutAllDataType scratch;
    int32_t status = beginSetAll(db, accessWord, id, elem, record, member, &c, &mask, &scratch);
    if (status != 0)
        return status;
    R& s = scratch.*member;
    const auto start = s.currentValue;
    const uint32_t valueLocation = c.word(DBMS_NUM_VALUE_LOC);
    const uint32_t rangeLocation = c.word(DBMS_NUM_RANGE_LOC);
    // The value moved by a new range or resolution is stored only when it changed.
    auto storeMovedValue = [&]() {
        if (s.currentValue != start && valueLocation != 0)
            dbmsWriteElement(db, valueLocation, &scratch);
    };

    if (mask & DBMS_VE_RES) {
        s.resolution = record->resolution;
        uint32_t location = c.word(DBMS_NUM_RES_LOC);
        if (location == 0) {
            status = c.put(location, DBMS_ATTR_CODE_RES, &scratch);
            if (status != 0)
                return status;
        } else {
            dbmsWriteElement(db, location, &scratch);
            if (rangeLocation != 0) {
                db->dbmsRoundToRes(&s.minValue, s.resolution);
                db->dbmsRoundToRes(&s.maxValue, s.resolution);
                dbmsWriteElement(db, rangeLocation, &scratch);
            }
            db->dbmsRoundToRange(&s.currentValue, s.minValue, s.maxValue);
            db->dbmsRoundToRes(&s.currentValue, s.resolution);
            storeMovedValue();
        }
    }
    if (mask & DBMS_VE_MIN) {
        s.minValue = record->minValue;
        if (rangeLocation == 0) {
            status = c.put(rangeLocation, DBMS_ATTR_CODE_MIN, &scratch);
            if (status != 0)
                return status;
        } else {
            db->dbmsRoundToRes(&s.minValue, s.resolution);
            dbmsWriteElement(db, rangeLocation, &scratch);
            db->dbmsRoundToRange(&s.currentValue, s.minValue, s.maxValue);
            storeMovedValue();
        }
    }
    if (mask & DBMS_VE_MAX) {
        s.maxValue = record->maxValue;
        if (rangeLocation == 0) {
            status = c.put(rangeLocation, DBMS_ATTR_CODE_MAX, &scratch);
            if (status != 0)
                return status;
        } else {
            db->dbmsRoundToRes(&s.maxValue, s.resolution);
            dbmsWriteElement(db, rangeLocation, &scratch);
            db->dbmsRoundToRange(&s.currentValue, s.minValue, s.maxValue);
            storeMovedValue();
        }
    }
    if (mask & DBMS_VE_VALUE) {
        s.currentValue = record->currentValue;
        if (valueLocation != 0) {
            db->dbmsRoundToRange(&s.currentValue, s.minValue, s.maxValue);
            db->dbmsRoundToRes(&s.currentValue, s.resolution);
        }
        status = c.put(valueLocation, DBMS_ATTR_CODE_VALUE, &scratch);
        if (status != 0)
            return status;
    }
    if (mask & DBMS_VE_UNITS) {
        std::memcpy(s.units, record->units, sizeof s.units);
        status = c.put(c.word(DBMS_NUM_UNITS_LOC), DBMS_ATTR_CODE_UNITS, &scratch);
        if (status != 0)
            return status;
    }
    return c.done(&scratch);
}

// A list range and count must lie within the definition's list.
bool listFits(int32_t start, int32_t end, int32_t count, int32_t definedCount)
{
    return start <= end && start >= 0 && start < definedCount && end >= 0 && end < definedCount &&
           count >= 0 && count <= definedCount;
}

// One list of a list record (the value list or the resolution list): its count,
// range and entries, from the header word at countAt on (count, start, end, then
// the location word).
template <typename R, typename E, size_t N>
int32_t putList(const SetAllContext& c, R& s, const R& in, int32_t R::*count, int32_t R::*start,
                int32_t R::*end, E (R::*entries)[N], int countAt, int32_t code,
                dbmsInOutAllDataType* scratch)
{
    int32_t defined = static_cast<int32_t>(c.factoryWord(countAt));
    if (!listFits(in.*start, in.*end, in.*count, defined)) {
        c.db->exitStatus = DBMS_LIST_RANGE;
        return 1;
    }
    s.*count = in.*count;
    s.*start = in.*start;
    s.*end = in.*end;
    std::memcpy(s.*entries, in.*entries, sizeof(E) * N);
    uint32_t location = c.word(countAt + 12);
    int32_t status = c.put(location, code, scratch);
    if (status != 0)
        return status;
    if (location != 0) {
        c.putHeaderWord(countAt, static_cast<uint32_t>(s.*count));
        c.putHeaderWord(countAt + 4, static_cast<uint32_t>(s.*start));
        c.putHeaderWord(countAt + 8, static_cast<uint32_t>(s.*end));
    }
    return 0;
}

// A list of a list record in the shape of the list types.
template <typename L, typename R, typename E, size_t N>
L listOf(const R& s, int32_t R::*count, int32_t R::*start, int32_t R::*end, E (R::*entries)[N])
{
    L list;
    list.numValues = s.*count;
    list.valueRangeStart = s.*start;
    list.valueRangeEnd = s.*end;
    std::memcpy(list.values, s.*entries, sizeof list.values);
    return list;
}

template <typename R>
int32_t setListAll(dbmsDbObject* db, uint32_t accessWord, dbmsDbIdType id, R* record,
                   int32_t elem)
{
    using L = typename dbmsRecordOf<R>::List;
    SetAllContext c;
    uint32_t mask;
    dbmsInOutAllDataType scratch;
    int32_t status = beginSetAll(db, accessWord, id, elem, record, dbmsRecordOf<R>::member, &c,
                                 &mask, &scratch);
    if (status != 0)
        return status;
    R& s = scratch.*dbmsRecordOf<R>::member;

    if (mask & DBMS_VE_LIST) {
        status = putList(c, s, *record, &R::numValues, &R::valueRangeStart, &R::valueRangeEnd,
                         &R::values, DBMS_LIST_NUM_VALUES, dbmsRecordOf<R>::listCode, &scratch);
        if (status != 0)
            return status;
    }
    if (mask & DBMS_VE_VALUE) {
        s.currentValue = record->currentValue;
        uint32_t location = c.word(DBMS_LIST_VALUE_LOC);
        if (location != 0)
            db->dbmsRoundToList(
                &s.currentValue,
                listOf<L>(s, &R::numValues, &R::valueRangeStart, &R::valueRangeEnd, &R::values),
                listOf<L>(s, &R::numResValues, &R::resRangeStart, &R::resRangeEnd, &R::resValues));
        status = c.put(location, DBMS_ATTR_CODE_VALUE, &scratch);
        if (status != 0)
            return status;
    }
    if (mask & DBMS_VE_RES_LIST) {
        status = putList(c, s, *record, &R::numResValues, &R::resRangeStart, &R::resRangeEnd,
                         &R::resValues, DBMS_LIST_NUM_RES, dbmsRecordOf<R>::resListCode, &scratch);
        if (status != 0)
            return status;
    }
    if (mask & DBMS_VE_LIST_UNITS) {
        std::memcpy(s.units, record->units, sizeof s.units);
        status = c.put(c.word(DBMS_LIST_UNITS_LOC), DBMS_ATTR_CODE_UNITS, &scratch);
        if (status != 0)
            return status;
    }
    return c.done(&scratch);
}

// A string or a block: the value cut to the element's maximum length; a block's units.
template <typename R>
int32_t setSizedAll(dbmsDbObject* db, uint32_t accessWord, dbmsDbIdType id, R* record,
                    int32_t elem, R dbmsInOutAllDataType::*member)
{
    constexpr bool isString = std::is_same_v<R, dbmsRWStringType>;
    SetAllContext c;
    uint32_t mask;
    dbmsInOutAllDataType scratch;
    int32_t status = beginSetAll(db, accessWord, id, elem, record, member, &c, &mask, &scratch);
    if (status != 0)
        return status;
    R& s = scratch.*member;
    if (mask & DBMS_VE_VALUE) {
        s.value = record->value;
        int32_t maxLength = static_cast<int32_t>(
            c.word(isString ? DBMS_STR_MAX_LENGTH : DBMS_BLK_MAX_LENGTH));
        int32_t* length;
        if constexpr (isString)
            length = &record->value->numChars;
        else
            length = &record->value->length;
        if (*length > maxLength)
            *length = maxLength;
        status = c.put(c.word(isString ? DBMS_STR_VALUE_LOC : DBMS_BLK_VALUE_LOC),
                       DBMS_ATTR_CODE_VALUE, &scratch);
        if (status != 0)
            return status;
    }
    if constexpr (!isString) {
        if (mask & DBMS_VE_BLOCK_UNITS) {
            std::memcpy(s.units, record->units, sizeof s.units);
            status = c.put(c.word(DBMS_BLK_UNITS_LOC), DBMS_ATTR_CODE_UNITS, &scratch);
            if (status != 0)
                return status;
        }
    }
    return c.done(&scratch);
}

}  // namespace

int32_t dbmsDbObject::dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId,
                                 dbmsInOutAllDataType* record, int32_t elem)
{
    currentCmdInProgress = dbmsSetAllCmd;
    switch (DBMS_GET_ID_TYPE(paramId)) {
    case evalShort: return dbmsSetAll(accessWord, paramId, &record->shortData, elem);
    case evalLong: return dbmsSetAll(accessWord, paramId, &record->longData, elem);
    case evalLongLong: return dbmsSetAll(accessWord, paramId, &record->llongData, elem);
    case evalFloat: return dbmsSetAll(accessWord, paramId, &record->floatData, elem);
    case evalDouble: return dbmsSetAll(accessWord, paramId, &record->doubleData, elem);
    case evalNString: return dbmsSetAll(accessWord, paramId, &record->stringData, elem);
    case evalBlock: return dbmsSetAll(accessWord, paramId, &record->blockData, elem);
    case evalEnumList: return dbmsSetAll(accessWord, paramId, &record->enumData, elem);
    case evalLongList: return dbmsSetAll(accessWord, paramId, &record->longListData, elem);
    case evalFloatList: return dbmsSetAll(accessWord, paramId, &record->floatListData, elem);
    case evalDoubleList: return dbmsSetAll(accessWord, paramId, &record->doubleListData, elem);
    }
    exitStatus = DBMS_BAD_TYPE;
    return 1;
}

#define DBMS_TYPED_SET_ALL(R, set)                                                               \
    int32_t dbmsDbObject::dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId, R* record,       \
                                     int32_t elem)                                              \
    {                                                                                           \
        return set(this, accessWord, paramId, record, elem);                                    \
    }

DBMS_TYPED_SET_ALL(dbmsRWShortType, setNumericAll)
DBMS_TYPED_SET_ALL(dbmsRWLongType, setNumericAll)
DBMS_TYPED_SET_ALL(dbmsRWLLongType, setNumericAll)
DBMS_TYPED_SET_ALL(dbmsRWFloatType, setNumericAll)
DBMS_TYPED_SET_ALL(dbmsRWDoubleType, setNumericAll)
DBMS_TYPED_SET_ALL(dbmsRWLongListType, setListAll)
DBMS_TYPED_SET_ALL(dbmsRWFloatListType, setListAll)
DBMS_TYPED_SET_ALL(dbmsRWDoubleListType, setListAll)
#undef DBMS_TYPED_SET_ALL

int32_t dbmsDbObject::dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId,
                                 dbmsRWStringType* record, int32_t elem)
{
    return setSizedAll(this, accessWord, paramId, record, elem, &dbmsInOutAllDataType::stringData);
}

int32_t dbmsDbObject::dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId, dbmsRWBlockType* record,
                                 int32_t elem)
{
    return setSizedAll(this, accessWord, paramId, record, elem, &dbmsInOutAllDataType::blockData);
}

int32_t dbmsDbObject::dbmsSetAll(uint32_t accessWord, dbmsDbIdType paramId,
                                 dbmsRWEnumListType* record, int32_t elem)
{
    SetAllContext c;
    uint32_t mask;
    dbmsInOutAllDataType scratch;
    int32_t status = beginSetAll(this, accessWord, paramId, elem, record,
                                 &dbmsInOutAllDataType::enumData, &c, &mask, &scratch);
    if (status != 0)
        return status;
    dbmsRWEnumListType& s = scratch.enumData;

    if (mask & DBMS_VE_LIST) {
        int32_t defined = static_cast<int32_t>(c.factoryWord(DBMS_ENUM_NUM_VALUES));
        if (record->list.numValues > defined) {
            SYS_syncLogMsg("Clipping enum list from %ld to %ld values....\n",
                           static_cast<_Vx_usr_arg_t>(record->list.numValues),
                           static_cast<_Vx_usr_arg_t>(defined));
            record->list.numValues = defined;
        }
        s.list = record->list;
        // The list of an enumeration is always stored.
        uint32_t listLocation = c.word(DBMS_ENUM_LIST_LOC);
        bool illegalPseudoParam = listLocation == 0;
        SYS_ASSERT(!illegalPseudoParam);
        dbmsWriteElement(this, listLocation, &scratch);
        c.putHeaderWord(DBMS_ENUM_NUM_VALUES, static_cast<uint32_t>(s.list.numValues));
        c.putHeaderMask(DBMS_ENUM_ENABLE_MASK, s.list.enableMask);
        c.putHeaderMask(DBMS_ENUM_GRAY_MASK, s.list.grayMask);
    }
    if (mask & DBMS_VE_VALUE) {
        s.currentValue = record->currentValue;
        if (dbmsEnumExists(s.currentValue, s.list) != 1) {
            dbmsLogEnumSetFailure(this, c.id, s.currentValue);
            return DBMS_PARTIAL;
        }
        status = c.put(c.word(DBMS_ENUM_VALUE_LOC), DBMS_ATTR_CODE_VALUE, &scratch);
        if (status != 0)
            return status;
    }
    return c.done(&scratch);
}
