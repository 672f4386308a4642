// Value getters of the three areas and the value setter, one per value type. The
// long, float and double forms check the parameter's type; the others trust the
// caller to use the form of the parameter's type.
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "paramdb/dbms_typed_access.h"

namespace {

bool isType(dbmsDbIdType id, uint32_t a, uint32_t b)
{
    uint32_t type = DBMS_GET_ID_TYPE(id);
    return type == a || type == b;
}

// The field of the value union each value type travels in.
template <typename T> constexpr auto kSlot = &dbmsInOutCurrValueDataType::shortValue;
template <> constexpr auto kSlot<int32_t> = &dbmsInOutCurrValueDataType::longValue;
template <> constexpr auto kSlot<int64_t> = &dbmsInOutCurrValueDataType::llongValue;
template <> constexpr auto kSlot<float> = &dbmsInOutCurrValueDataType::floatValue;
template <> constexpr auto kSlot<double> = &dbmsInOutCurrValueDataType::doubleValue;
template <> constexpr auto kSlot<uint32_t> = &dbmsInOutCurrValueDataType::enumValue;

// The long, float and double forms serve their scalar and list types only.
template <typename T>
bool fitsType(dbmsDbIdType id)
{
    if constexpr (std::is_same_v<T, int32_t>)
        return isType(id, evalLong, evalLongList);
    else if constexpr (std::is_same_v<T, float>)
        return isType(id, evalFloat, evalFloatList);
    else if constexpr (std::is_same_v<T, double>)
        return isType(id, evalDouble, evalDoubleList);
    else
        return true;
}

// Each store returns true when it took over what the read allocated.
template <typename T>
bool store(dbmsDbIdType id, const dbmsInOutCurrValueDataType& v, T* out)
{
    if (fitsType<T>(id))
        *out = v.*kSlot<T>;
    return false;
}

// The length and the first 127 characters, with the terminator of a shorter text.
bool store(dbmsDbIdType id, const dbmsInOutCurrValueDataType& v, dbmsNString* out)
{
    if (DBMS_GET_ID_TYPE(id) != evalNString)
        return false;
    out->numChars = v.stringValue->numChars;
    std::memcpy(out->chars, v.stringValue->chars, DBMS_NSTRING_MAX_CHARS - 1);
    return false;
}

// The caller gets the byte buffer; the holder around it is released.
bool store(dbmsDbIdType id, const dbmsInOutCurrValueDataType& v, dbmsBlock* out)
{
    if (DBMS_GET_ID_TYPE(id) != evalBlock)
        return false;
    out->length = v.blockValue->length;
    out->data = v.blockValue->data;
    std::free(v.blockValue);
    return true;
}

void releaseUnclaimed(dbmsDbIdType id, const dbmsInOutCurrValueDataType& v)
{
    switch (DBMS_GET_ID_TYPE(id)) {
    case evalNString:
        std::free(v.stringValue);
        break;
    case evalBlock:
        std::free(v.blockValue->data);
        std::free(v.blockValue);
        break;
    }
}

template <typename T>
int32_t readValue(dbmsDbObject* db, uint32_t accessWord, dbmsDbFileType area, dbmsDbIdType id,
                  T* out, int32_t elem)
{
    dbmsInOutCurrValueDataType v;
    int32_t status = db->dbmsGet(DBMS_AREA_ACCESS_WORD(accessWord, area), id, &v, elem);
    if (status != 0)
        return status;
    if (!store(id, v, out))
        releaseUnclaimed(id, v);
    return 0;
}

}  // namespace

#define DBMS_VALUE_GETTERS(T)                                                                   \
    int32_t dbmsDbObject::dbmsGetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId, T* out, \
                                              int32_t elem)                                     \
    {                                                                                           \
        return readValue(this, accessWord, dbmsWorkingArea, paramId, out, elem);                \
    }                                                                                           \
    int32_t dbmsDbObject::dbmsGetCheckpointValue(uint32_t accessWord, dbmsDbIdType paramId,     \
                                                 T* out, int32_t elem)                          \
    {                                                                                           \
        return readValue(this, accessWord, dbmsCheckpointArea, paramId, out, elem);             \
    }                                                                                           \
    int32_t dbmsDbObject::dbmsGetFactoryValue(uint32_t accessWord, dbmsDbIdType paramId, T* out, \
                                              int32_t elem)                                     \
    {                                                                                           \
        return readValue(this, accessWord, dbmsFactoryArea, paramId, out, elem);                \
    }

DBMS_VALUE_GETTERS(int16_t)
DBMS_VALUE_GETTERS(int32_t)
DBMS_VALUE_GETTERS(int64_t)
DBMS_VALUE_GETTERS(float)
DBMS_VALUE_GETTERS(double)
DBMS_VALUE_GETTERS(uint32_t)
DBMS_VALUE_GETTERS(dbmsNString)
DBMS_VALUE_GETTERS(dbmsBlock)

#define DBMS_VALUE_SETTER(T)                                                                     \
    int32_t dbmsDbObject::dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId,        \
                                              const T* value, int32_t elem)                     \
    {                                                                                           \
        if (!fitsType<T>(paramId)) {                                                            \
            exitStatus = DBMS_BAD_TYPE;                                                         \
            return 1;                                                                           \
        }                                                                                       \
        dbmsInOutCurrValueDataType v;                                                           \
        v.*kSlot<T> = *value;                                                                   \
        return dbmsSet(accessWord, paramId, &v, elem);                                          \
    }

DBMS_VALUE_SETTER(int16_t)
DBMS_VALUE_SETTER(int32_t)
DBMS_VALUE_SETTER(int64_t)
DBMS_VALUE_SETTER(float)
DBMS_VALUE_SETTER(double)
DBMS_VALUE_SETTER(uint32_t)
#undef DBMS_VALUE_SETTER

int32_t dbmsDbObject::dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId,
                                          dbmsNString* value, int32_t elem)
{
    dbmsInOutCurrValueDataType v;
    v.stringValue = value;
    return dbmsSet(accessWord, paramId, &v, elem);
}

int32_t dbmsDbObject::dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId,
                                          dbmsBlock* value, int32_t elem)
{
    dbmsInOutCurrValueDataType v;
    v.blockValue = value;
    return dbmsSet(accessWord, paramId, &v, elem);
}
