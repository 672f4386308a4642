// Value getters of the three areas and the value setter, one per value type. The
// long, float and double forms check the parameter's type; the others trust the
// caller to use the form of the parameter's type.
#include <cstdlib>
#include <cstring>

#include "paramdb/dbms_typed_access.h"

namespace {

bool isType(dbmsDbIdType id, uint32_t a, uint32_t b)
{
    uint32_t type = DBMS_GET_ID_TYPE(id);
    return type == a || type == b;
}

// Each store returns true when it took over what the read allocated.
bool store(dbmsDbIdType, const dbmsInOutCurrValueDataType& v, int16_t* out)
{
    *out = v.shortValue;
    return false;
}

bool store(dbmsDbIdType id, const dbmsInOutCurrValueDataType& v, int32_t* out)
{
    if (isType(id, evalLong, evalLongList))
        *out = v.longValue;
    return false;
}

bool store(dbmsDbIdType, const dbmsInOutCurrValueDataType& v, int64_t* out)
{
    *out = v.llongValue;
    return false;
}

bool store(dbmsDbIdType id, const dbmsInOutCurrValueDataType& v, float* out)
{
    if (isType(id, evalFloat, evalFloatList))
        *out = v.floatValue;
    return false;
}

bool store(dbmsDbIdType id, const dbmsInOutCurrValueDataType& v, double* out)
{
    if (isType(id, evalDouble, evalDoubleList))
        *out = v.doubleValue;
    return false;
}

bool store(dbmsDbIdType, const dbmsInOutCurrValueDataType& v, uint32_t* out)
{
    *out = v.enumValue;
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

int32_t dbmsDbObject::dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId,
                                          const int16_t* value, int32_t elem)
{
    dbmsInOutCurrValueDataType v;
    v.shortValue = *value;
    return dbmsSet(accessWord, paramId, &v, elem);
}

int32_t dbmsDbObject::dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId,
                                          const int32_t* value, int32_t elem)
{
    if (!isType(paramId, evalLong, evalLongList)) {
        exitStatus = DBMS_BAD_TYPE;
        return 1;
    }
    dbmsInOutCurrValueDataType v;
    v.longValue = *value;
    return dbmsSet(accessWord, paramId, &v, elem);
}

int32_t dbmsDbObject::dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId,
                                          const int64_t* value, int32_t elem)
{
    dbmsInOutCurrValueDataType v;
    v.llongValue = *value;
    return dbmsSet(accessWord, paramId, &v, elem);
}

int32_t dbmsDbObject::dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId,
                                          const float* value, int32_t elem)
{
    if (!isType(paramId, evalFloat, evalFloatList)) {
        exitStatus = DBMS_BAD_TYPE;
        return 1;
    }
    dbmsInOutCurrValueDataType v;
    v.floatValue = *value;
    return dbmsSet(accessWord, paramId, &v, elem);
}

int32_t dbmsDbObject::dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId,
                                          const double* value, int32_t elem)
{
    if (!isType(paramId, evalDouble, evalDoubleList)) {
        exitStatus = DBMS_BAD_TYPE;
        return 1;
    }
    dbmsInOutCurrValueDataType v;
    v.doubleValue = *value;
    return dbmsSet(accessWord, paramId, &v, elem);
}

int32_t dbmsDbObject::dbmsSetCurrentValue(uint32_t accessWord, dbmsDbIdType paramId,
                                          const uint32_t* value, int32_t elem)
{
    dbmsInOutCurrValueDataType v;
    v.enumValue = *value;
    return dbmsSet(accessWord, paramId, &v, elem);
}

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
