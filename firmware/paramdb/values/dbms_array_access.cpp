// Whole-array access: every element of an array parameter in one call. The
// elements of an array have consecutive header records and consecutive values in
// their tables, element 0's first, so a stored numeric array is read in one pass.
// Setters go element by element through the absolute set or set-all and list the
// elements whose stored value changed.
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "paramdb/dbms_debug.h"
#include "paramdb/dbms_logger.h"
#include "paramdb/dbms_typed_access.h"
#include "paramdb/dbms_value_types.h"
#include "platform/sys_assert.h"

namespace {

const int kStringHeaderBytes = 28;
const int kBlockHeaderBytes = 32;

// malloc that never hands back null for a size of 0.
void* allocate(size_t bytes)
{
    void* p = std::calloc(1, bytes ? bytes : 1);
    SYS_ASSERT(p != NULL);
    return p;
}

dbmsDbFileType areaFrom(dbmsDbFileType area)
{
    return area == dbmsWorkingArea || area == dbmsFactoryArea ? area : dbmsCheckpointArea;
}

// Which parameter types a typed member reads or writes.
template <typename T>
bool memberFits(uint32_t type)
{
    if constexpr (std::is_same_v<T, int16_t>)
        return type == evalShort;
    else if constexpr (std::is_same_v<T, int32_t>)
        return type == evalLong || type == evalLongList;
    else if constexpr (std::is_same_v<T, int64_t>)
        return type == evalLongLong;
    else if constexpr (std::is_same_v<T, float>)
        return type == evalFloat || type == evalFloatList;
    else if constexpr (std::is_same_v<T, double>)
        return type == evalDouble || type == evalDoubleList;
    else if constexpr (std::is_same_v<T, uint32_t>)
        return type == evalEnumList;
    else if constexpr (std::is_same_v<T, dbmsNString>)
        return type == evalNString;
    else
        return type == evalBlock;
}

int valueLocationOffset(uint32_t type)
{
    switch (type) {
    case evalEnumList: return DBMS_ENUM_VALUE_LOC;
    case evalLongList: case evalFloatList: case evalDoubleList: return DBMS_LIST_VALUE_LOC;
    default: return DBMS_NUM_VALUE_LOC;
    }
}

template <typename T>
T fromBigEndian(const uint8_t* p)
{
    T value;
    if constexpr (sizeof(T) == 2) {
        uint16_t w = dbmsGetBE16(p);
        std::memcpy(&value, &w, 2);
    } else if constexpr (sizeof(T) == 4) {
        uint32_t w = dbmsGetBE32(p);
        std::memcpy(&value, &w, 4);
    } else {
        uint64_t w = dbmsGetBE64(p);
        std::memcpy(&value, &w, 8);
    }
    return value;
}

int32_t elementCount(dbmsDbObject* db, dbmsDbIdType nativeId)
{
    int32_t count = -1;
    db->dbmsGetArrayNumElems(nativeId, &count);
    return count;
}

// Numeric and enumeration elements: one copy of the stored run, or each element
// from the parameter's function.
template <typename T>
int32_t readValues(dbmsDbObject* db, dbmsDbIdType id, int32_t position, dbmsDbFileType area,
                   int32_t n, T* values)
{
    uint32_t type = DBMS_GET_ID_TYPE(id);
    uint32_t location = dbmsHeaderWord(db, area, position, valueLocationOffset(type));
    if (location != 0) {
        const auto lock = db->readLockOf(area);
        const uint8_t* p = db->areaImage(area) +
                           db->tablePosition(static_cast<int32_t>(DBMS_LOC_TABLE(location)),
                                             DBMS_LOC_INDEX(location));
        for (int32_t k = 0; k < n; ++k)
            values[k] = fromBigEndian<T>(p + k * static_cast<int32_t>(sizeof(T)));
        return 0;
    }
    for (int32_t k = 0; k < n; ++k) {
        dbmsInOutAllDataType rec;
        std::memset(&rec, 0, sizeof rec);
        int32_t status = dbmsCallPseudoFunction(db, id, k, dbmsGetFcn, DBMS_ATTR_CODE_VALUE, &rec, 0);
        if (status != 0)
            return status;
        std::memcpy(&values[k], &rec, sizeof(T));   // every record starts with its value
    }
    return 0;
}

// Strings and blocks: each element from its value table (a block into a buffer of
// its maximum length rounded up to 4) or from the parameter's function.
template <typename T>
int32_t readSizedValues(dbmsDbObject* db, dbmsDbIdType id, int32_t position, dbmsDbFileType area,
                        int32_t n, T* values)
{
    constexpr bool isString = std::is_same_v<T, dbmsNString>;
    for (int32_t k = 0; k < n; ++k) {
        int32_t at = position + k * (isString ? kStringHeaderBytes : kBlockHeaderBytes);
        uint32_t location =
            dbmsHeaderWord(db, area, at, isString ? DBMS_STR_VALUE_LOC : DBMS_BLK_VALUE_LOC);
        uint32_t maxLength =
            dbmsHeaderWord(db, area, at, isString ? DBMS_STR_MAX_LENGTH : DBMS_BLK_MAX_LENGTH);
        T& v = values[k];
        dbmsInOutAllDataType rec;
        std::memset(&rec, 0, sizeof rec);
        if constexpr (isString) {
            if (location != 0) {
                const auto lock = db->readLockOf(area);
                const uint8_t* p = db->areaImage(area) +
                                   db->tablePosition(dbmsStringValueTbl, DBMS_LOC_INDEX(location));
                int32_t length = static_cast<int32_t>(dbmsGetBE32(p));
                if (length < 0 || length > DBMS_NSTRING_MAX_CHARS - 1)
                    length = DBMS_NSTRING_MAX_CHARS - 1;
                v.numChars = length;
                std::memcpy(v.chars, p + 4, static_cast<size_t>(length));
                v.chars[length] = '\0';
                continue;
            }
            v.numChars = static_cast<int32_t>(maxLength);
            rec.stringData.value = &v;
        } else {
            uint32_t room = (maxLength + 3u) & ~3u;
            v.data = static_cast<uint8_t*>(allocate(room));
            if (location != 0) {
                const auto lock = db->readLockOf(area);
                const uint8_t* p = db->areaImage(area) +
                                   db->tablePosition(dbmsBlockValueTbl, DBMS_LOC_INDEX(location));
                uint32_t length = dbmsGetBE32(p);
                if (length > room)   // never past the buffer
                    length = room;
                v.length = static_cast<int32_t>(length);
                std::memcpy(v.data, p + 4, length);
                continue;
            }
            v.length = static_cast<int32_t>(maxLength);
            rec.blockData.value = &v;
        }
        int32_t status = dbmsCallPseudoFunction(db, id, k, dbmsGetFcn, DBMS_ATTR_CODE_VALUE, &rec,
                                                dbmsHeaderWord(db, area, at, DBMS_HDR_FUNCTION_ID));
        if (status != 0)
            return status;
    }
    return 0;
}

int32_t readValues(dbmsDbObject* db, dbmsDbIdType id, int32_t position, dbmsDbFileType area,
                   int32_t n, dbmsNString* values)
{
    return readSizedValues(db, id, position, area, n, values);
}

int32_t readValues(dbmsDbObject* db, dbmsDbIdType id, int32_t position, dbmsDbFileType area,
                   int32_t n, dbmsBlock* values)
{
    return readSizedValues(db, id, position, area, n, values);
}

template <typename T>
int32_t getTypedArray(dbmsDbObject* db, dbmsDbIdType id, int32_t* count, T** values,
                      dbmsDbFileType area)
{
    int32_t position;
    int32_t status = db->dbmsGetHdrRecLocation(&id, 0, &position);
    if (status != 0)
        return status;
    if (!memberFits<T>(DBMS_GET_ID_TYPE(id))) {
        db->exitStatus = DBMS_BAD_TYPE;
        return 1;
    }
    int32_t n = elementCount(db, id);
    T* vector = static_cast<T*>(allocate(sizeof(T) * static_cast<size_t>(n)));
    *count = n;
    *values = vector;
    return readValues(db, id, position, areaFrom(area), n, vector);
}

// Every element of an array into a new holder (malloc'ed with its records): ready
// is called once the count is known, read once per element.
template <typename Holder, typename Ready, typename Read>
int32_t getWholeArray(dbmsDbObject* db, dbmsDbIdType id, Holder** out, Ready ready, Read read)
{
    auto* record = static_cast<Holder*>(allocate(sizeof **out));
    *out = record;
    if (DBMS_IS_HASH_TAG(id)) {
        int32_t status = db->dbmsHashLookup(id, &id);
        if (status != 0)
            return status;
    }
    record->count = elementCount(db, id);
    if (record->count < 0)
        return 0;
    using Element = std::remove_pointer_t<decltype(record->values)>;
    record->values = static_cast<Element*>(
        allocate(sizeof(Element) * static_cast<size_t>(record->count)));
    ready();
    for (int32_t i = 0; i < record->count; ++i) {
        int32_t status = read(id, &record->values[i], i);
        if (status != 0)
            return status;
    }
    return 0;
}

int32_t getHolderArray(dbmsDbObject* db, uint32_t accessWord, dbmsDbIdType id,
                       dbmsInOutCurrValueArrayDataType** out, dbmsDbFileType area)
{
    uint32_t word = DBMS_AREA_ACCESS_WORD(accessWord, area);
    return getWholeArray(
        db, id, out, [] {},
        [&](dbmsDbIdType native, dbmsInOutCurrValueDataType* value, int32_t i) {
            return db->dbmsGet(word, native, value, i);
        });
}

int32_t getAllArray(dbmsDbObject* db, uint32_t accessWord, dbmsDbIdType id,
                    dbmsInOutAllArrayDataType** out, dbmsDbFileType area)
{
    uint32_t word = DBMS_AREA_ACCESS_WORD(accessWord, area);
    return getWholeArray(
        db, id, out, [&] { db->dbmsSetValueEnable(word, DBMS_VE_ALL); },
        [&](dbmsDbIdType native, dbmsInOutAllDataType* record, int32_t i) {
            return db->dbmsGetAll(word, native, record, i, 0);
        });
}

// Element-by-element setters: set collects the elements that changed; the list and
// 201 are kept only when every element went through.
template <typename SetOne>
int32_t setElements(dbmsDbObject* db, dbmsDbIdType* id, int32_t n, SetOne setOne)
{
    db->numChangedElems = 0;
    if (DBMS_IS_HASH_TAG(*id)) {
        int32_t status = db->dbmsHashLookup(*id, id);
        if (status != 0)
            return status;
    }
    int32_t listed = 0;
    for (int32_t j = 0; j < n; ++j) {
        int32_t status = setOne(j);
        if (status != 0)
            return status;
        if (db->exitStatus != DBMS_OP_BEGUN && listed < DBMS_MAX_CHANGED_ELEMS)
            db->changedElems[listed++] = static_cast<uint8_t>(j);
    }
    db->numChangedElems = listed;
    if (listed > 0)
        db->exitStatus = DBMS_VALUE_CHANGED;
    return 0;
}

template <typename T>
int32_t setTypedArray(dbmsDbObject* db, uint32_t accessWord, dbmsDbIdType id, int32_t n, T** values)
{
    return setElements(db, &id, n, [&](int32_t j) {
        return db->dbmsSetCurrentValue(accessWord, id, &(*values)[j], j);
    });
}

// Strings and blocks: the records of n elements are written straight into their
// value tables, each cut to its element's maximum length first.
template <typename T>
int32_t setStringOrBlockArray(dbmsDbObject* db, dbmsDbIdType id, int32_t n, T** values)
{
    constexpr bool isString = std::is_same_v<T, dbmsNString>;
    const int headerBytes = isString ? kStringHeaderBytes : kBlockHeaderBytes;
    const int maxLengthAt = isString ? DBMS_STR_MAX_LENGTH : DBMS_BLK_MAX_LENGTH;
    const int valueAt = isString ? DBMS_STR_VALUE_LOC : DBMS_BLK_VALUE_LOC;
    db->numChangedElems = 0;
    int32_t position;
    int32_t status = db->dbmsGetHdrRecLocation(&id, 0, &position);
    if (status != 0)
        return status;
    if (!memberFits<T>(DBMS_GET_ID_TYPE(id))) {
        db->exitStatus = DBMS_BAD_TYPE;
        return 1;
    }
    // More records than elements would write over the next parameters' values.
    if (n < 0 || n > elementCount(db, id)) {
        db->exitStatus = DBMS_BAD_ELEMENT;
        return 1;
    }
    auto word = [&](int32_t k, int offset) {
        return dbmsHeaderWord(db, dbmsWorkingArea, position + k * headerBytes, offset);
    };
    auto recordOf = [&](int32_t k) {
        dbmsInOutAllDataType rec;
        std::memset(&rec, 0, sizeof rec);
        if constexpr (isString)
            rec.stringData.value = &(*values)[k];
        else
            rec.blockData.value = &(*values)[k];
        return rec;
    };

    if (word(0, 0) & DBMS_ATTR_CALL_BEFORE_SET) {
        for (int32_t k = 0; k < n; ++k) {
            dbmsInOutAllDataType rec = recordOf(k);
            status = dbmsCallPseudoFunction(db, id, k, dbmsBeforeSetFcn, 0, &rec,
                                            word(k, DBMS_HDR_FUNCTION_ID));
            if (status != 0)
                return status;
        }
    }
    if (word(0, valueAt) == 0) {
        status = 0;
        for (int32_t k = 0; k < n && status == 0; ++k) {
            dbmsInOutAllDataType rec = recordOf(k);
            status = dbmsCallPseudoFunction(db, id, k, dbmsSetFcn, DBMS_ATTR_CODE_VALUE, &rec,
                                            word(k, DBMS_HDR_FUNCTION_ID));
        }
        return status;
    }

    int32_t listed = 0;
    for (int32_t j = 0; j < n; ++j) {
        T& value = (*values)[j];
        int32_t maxLength = static_cast<int32_t>(word(j, maxLengthAt));
        int32_t* length;
        if constexpr (isString)
            length = &value.numChars;
        else
            length = &value.length;
        if (*length > maxLength)
            *length = maxLength;
        db->exitStatus = DBMS_OP_BEGUN;
        dbmsInOutAllDataType rec = recordOf(j);
        dbmsWriteElement(db, word(j, valueAt), &rec);
        if (db->exitStatus != DBMS_OP_BEGUN)
            db->changedElems[listed++] = static_cast<uint8_t>(j);
        if ((DbmsLogger & 1) != 0) {
            if constexpr (isString) {
                dbmsNString copy = value;
                rec.stringData.value = &copy;
                dbmsLoggerDataSet(db, 0, dbmsSetCmd, id, &rec, j);
            } else {
                dbmsLoggerDataSet(db, 0, dbmsSetCmd, id, &rec, j);
            }
        }
    }
    db->numChangedElems = listed;
    if (listed > 0)
        db->exitStatus = DBMS_VALUE_CHANGED;
    return 0;
}

}  // namespace

int32_t dbmsDbObject::dbmsGetArrayCurrentValue(uint32_t accessWord, dbmsDbIdType paramId,
                                               dbmsInOutCurrValueArrayDataType** out)
{
    return getHolderArray(this, accessWord, paramId, out, dbmsWorkingArea);
}

int32_t dbmsDbObject::dbmsGetArrayCheckpointValue(uint32_t accessWord, dbmsDbIdType paramId,
                                                  dbmsInOutCurrValueArrayDataType** out)
{
    return getHolderArray(this, accessWord, paramId, out, dbmsCheckpointArea);
}

int32_t dbmsDbObject::dbmsGetArrayFactoryValue(uint32_t accessWord, dbmsDbIdType paramId,
                                               dbmsInOutCurrValueArrayDataType** out)
{
    return getHolderArray(this, accessWord, paramId, out, dbmsFactoryArea);
}

#define DBMS_TYPED_ARRAY_GETTERS(T)                                                              \
    int32_t dbmsDbObject::dbmsGetArrayCurrentValue(uint32_t, dbmsDbIdType paramId,              \
                                                   int32_t* count, T** values,                  \
                                                   dbmsDbFileType area)                         \
    {                                                                                           \
        return getTypedArray(this, paramId, count, values, area);                               \
    }                                                                                           \
    int32_t dbmsDbObject::dbmsGetArrayCheckpointValue(uint32_t accessWord, dbmsDbIdType paramId, \
                                                      int32_t* count, T** values)               \
    {                                                                                           \
        return dbmsGetArrayCurrentValue(accessWord, paramId, count, values, dbmsCheckpointArea); \
    }                                                                                           \
    int32_t dbmsDbObject::dbmsGetArrayFactoryValue(uint32_t accessWord, dbmsDbIdType paramId,   \
                                                   int32_t* count, T** values)                  \
    {                                                                                           \
        return dbmsGetArrayCurrentValue(accessWord, paramId, count, values, dbmsFactoryArea);   \
    }

DBMS_TYPED_ARRAY_GETTERS(int16_t)
DBMS_TYPED_ARRAY_GETTERS(int32_t)
DBMS_TYPED_ARRAY_GETTERS(int64_t)
DBMS_TYPED_ARRAY_GETTERS(float)
DBMS_TYPED_ARRAY_GETTERS(double)
DBMS_TYPED_ARRAY_GETTERS(uint32_t)
DBMS_TYPED_ARRAY_GETTERS(dbmsNString)
DBMS_TYPED_ARRAY_GETTERS(dbmsBlock)
#undef DBMS_TYPED_ARRAY_GETTERS

int32_t dbmsDbObject::dbmsGetAllArrayCurrent(uint32_t accessWord, dbmsDbIdType paramId,
                                             dbmsInOutAllArrayDataType** out)
{
    return getAllArray(this, accessWord, paramId, out, dbmsWorkingArea);
}

int32_t dbmsDbObject::dbmsGetAllArrayCheckpoint(uint32_t accessWord, dbmsDbIdType paramId,
                                                dbmsInOutAllArrayDataType** out)
{
    return getAllArray(this, accessWord, paramId, out, dbmsCheckpointArea);
}

int32_t dbmsDbObject::dbmsGetAllArrayFactory(uint32_t accessWord, dbmsDbIdType paramId,
                                             dbmsInOutAllArrayDataType** out)
{
    return getAllArray(this, accessWord, paramId, out, dbmsFactoryArea);
}

int32_t dbmsDbObject::dbmsSetArray(uint32_t accessWord, dbmsDbIdType paramId,
                                   dbmsInOutCurrValueArrayDataType* values)
{
    return setElements(this, &paramId, values->count, [&](int32_t j) {
        return dbmsSet(accessWord, paramId, &values->values[j], j);
    });
}

#define DBMS_NUMERIC_ARRAY_SETTER(T)                                                             \
    int32_t dbmsDbObject::dbmsSetArray(uint32_t accessWord, dbmsDbIdType paramId, int32_t n,    \
                                       T** values)                                              \
    {                                                                                           \
        return setTypedArray(this, accessWord, paramId, n, values);                             \
    }

DBMS_NUMERIC_ARRAY_SETTER(int16_t)
DBMS_NUMERIC_ARRAY_SETTER(int32_t)
DBMS_NUMERIC_ARRAY_SETTER(int64_t)
DBMS_NUMERIC_ARRAY_SETTER(float)
DBMS_NUMERIC_ARRAY_SETTER(double)
DBMS_NUMERIC_ARRAY_SETTER(uint32_t)
#undef DBMS_NUMERIC_ARRAY_SETTER

int32_t dbmsDbObject::dbmsSetArray(uint32_t, dbmsDbIdType paramId, int32_t n, dbmsNString** values)
{
    return setStringOrBlockArray(this, paramId, n, values);
}

int32_t dbmsDbObject::dbmsSetArray(uint32_t, dbmsDbIdType paramId, int32_t n, dbmsBlock** values)
{
    return setStringOrBlockArray(this, paramId, n, values);
}

int32_t dbmsDbObject::dbmsSetAllArray(uint32_t accessWord, dbmsDbIdType paramId,
                                      dbmsInOutAllArrayDataType* records)
{
    dbmsSetValueEnable(accessWord, DBMS_VE_ALL);
    return setElements(this, &paramId, records->count, [&](int32_t j) {
        return dbmsSetAll(accessWord, paramId, &records->values[j], j);
    });
}

int32_t dbmsDbObject::dbmsGetArray(uint32_t accessWord, dbmsDbIdType paramId,
                                   dbmsInOutCurrValueArrayDataType* holder)
{
    dbmsInOutCurrValueArrayDataType* record = nullptr;
    int32_t status = dbmsGetArrayCheckpointValue(accessWord, paramId, &record);
    *holder = *record;
    std::free(record);
    return status;
}

int32_t dbmsDbObject::dbmsGetAllArray(uint32_t accessWord, dbmsDbIdType paramId,
                                      dbmsInOutAllArrayDataType* holder)
{
    dbmsInOutAllArrayDataType* record = nullptr;
    int32_t status = dbmsGetAllArrayCheckpoint(accessWord, paramId, &record);
    *holder = *record;
    std::free(record);
    return status;
}
