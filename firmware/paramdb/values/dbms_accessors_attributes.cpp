// Range, minimum, maximum, resolution and units accessors. Each sets its access
// word's value-enable mask to the fields it wants and leaves it set afterwards.
#include <cstring>

#include "paramdb/dbms_typed_access.h"

namespace {

template <typename T> struct RecordOf;
template <> struct RecordOf<int16_t> { using type = dbmsRWShortType; };
template <> struct RecordOf<int32_t> { using type = dbmsRWLongType; };
template <> struct RecordOf<int64_t> { using type = dbmsRWLLongType; };
template <> struct RecordOf<float> { using type = dbmsRWFloatType; };
template <> struct RecordOf<double> { using type = dbmsRWDoubleType; };

const uint32_t kRangeMask = DBMS_VE_MIN | DBMS_VE_MAX;

// Reads the record of T from the area with the mask; the fields are the caller's to pick.
template <typename T>
int32_t readAttributes(dbmsDbObject* db, uint32_t accessWord, dbmsDbFileType area,
                       dbmsDbIdType id, int32_t elem, uint32_t mask, typename RecordOf<T>::type* rec)
{
    uint32_t word = DBMS_AREA_ACCESS_WORD(accessWord, area);
    db->dbmsSetValueEnable(word, mask);
    std::memset(rec, 0, sizeof *rec);
    return db->dbmsGetAll(word, id, rec, elem, 0);
}

template <typename T>
int32_t getRange(dbmsDbObject* db, uint32_t w, dbmsDbFileType area, dbmsDbIdType id, T* minValue,
                 T* maxValue, int32_t elem)
{
    typename RecordOf<T>::type rec;
    int32_t status = readAttributes<T>(db, w, area, id, elem, kRangeMask, &rec);
    if (status == 0) {
        *minValue = rec.minValue;
        *maxValue = rec.maxValue;
    }
    return status;
}

// The minimum, maximum or resolution field of a record, by its value-enable bit.
template <typename Rec>
auto& fieldOf(Rec& rec, uint32_t bit)
{
    return bit == DBMS_VE_MIN ? rec.minValue : bit == DBMS_VE_MAX ? rec.maxValue : rec.resolution;
}

template <typename T>
int32_t getField(dbmsDbObject* db, uint32_t w, dbmsDbFileType area, dbmsDbIdType id, T* out,
                 int32_t elem, uint32_t bit)
{
    typename RecordOf<T>::type rec;
    int32_t status = readAttributes<T>(db, w, area, id, elem, bit, &rec);
    if (status == 0)
        *out = fieldOf(rec, bit);
    return status;
}

// Writes the fields the caller put into rec through the set-all of T.
template <typename T>
int32_t setAttributes(dbmsDbObject* db, uint32_t w, dbmsDbIdType id, int32_t elem, uint32_t mask,
                      typename RecordOf<T>::type* rec)
{
    db->dbmsSetValueEnable(w, mask);
    return db->dbmsSetAll(w, id, rec, elem);
}

template <typename T>
int32_t setField(dbmsDbObject* db, uint32_t w, dbmsDbIdType id, const T* value, int32_t elem,
                 uint32_t bit)
{
    typename RecordOf<T>::type rec = {};
    fieldOf(rec, bit) = *value;
    return setAttributes<T>(db, w, id, elem, bit, &rec);
}

// The units bit of a type, 0 for a type without units.
uint32_t unitsMaskOf(dbmsDbIdType id)
{
    switch (DBMS_GET_ID_TYPE(id)) {
    case evalShort: case evalLong: case evalLongLong: case evalFloat: case evalDouble:
        return DBMS_VE_UNITS;
    case evalLongList: case evalFloatList: case evalDoubleList:
        return DBMS_VE_LIST_UNITS;
    case evalBlock:
        return DBMS_VE_BLOCK_UNITS;
    }
    return 0;
}

// Where the units text of a type lies in the record union.
char* unitsField(dbmsDbIdType id, dbmsInOutAllDataType* rec)
{
    switch (DBMS_GET_ID_TYPE(id)) {
    case evalShort: return rec->shortData.units;
    case evalLong: return rec->longData.units;
    case evalLongLong: return rec->llongData.units;
    case evalFloat: return rec->floatData.units;
    case evalDouble: return rec->doubleData.units;
    case evalLongList: return rec->longListData.units;
    case evalFloatList: return rec->floatListData.units;
    case evalDoubleList: return rec->doubleListData.units;
    case evalBlock: return rec->blockData.units;
    }
    return nullptr;
}

int32_t getUnits(dbmsDbObject* db, uint32_t w, dbmsDbFileType area, dbmsDbIdType id,
                 unsigned char* out, int32_t elem)
{
    uint32_t mask = unitsMaskOf(id);
    if (mask == 0) {
        db->exitStatus = DBMS_BAD_TYPE;
        return 1;
    }
    uint32_t word = DBMS_AREA_ACCESS_WORD(w, area);
    db->dbmsSetValueEnable(word, mask);
    dbmsInOutAllDataType rec;
    std::memset(&rec, 0, sizeof rec);
    int32_t status = db->dbmsGetAll(word, id, &rec, elem, 0);
    if (status != 0)
        return status;
    std::memcpy(out, unitsField(id, &rec), DBMS_UNITS_LEN + 1);
    return 0;
}

}  // namespace

#define DBMS_ATTRIBUTE_GETTERS(T, Area, area)                                                   \
    int32_t dbmsDbObject::dbmsGet##Area##Range(uint32_t accessWord, dbmsDbIdType paramId,       \
                                               T* minValue, T* maxValue, int32_t elem)          \
    {                                                                                           \
        return getRange(this, accessWord, area, paramId, minValue, maxValue, elem);             \
    }                                                                                           \
    int32_t dbmsDbObject::dbmsGet##Area##MinValue(uint32_t accessWord, dbmsDbIdType paramId,    \
                                                  T* out, int32_t elem)                         \
    {                                                                                           \
        return getField(this, accessWord, area, paramId, out, elem, DBMS_VE_MIN);           \
    }                                                                                           \
    int32_t dbmsDbObject::dbmsGet##Area##MaxValue(uint32_t accessWord, dbmsDbIdType paramId,    \
                                                  T* out, int32_t elem)                         \
    {                                                                                           \
        return getField(this, accessWord, area, paramId, out, elem, DBMS_VE_MAX);           \
    }                                                                                           \
    int32_t dbmsDbObject::dbmsGet##Area##Resolution(uint32_t accessWord, dbmsDbIdType paramId,  \
                                                    T* out, int32_t elem)                       \
    {                                                                                           \
        return getField(this, accessWord, area, paramId, out, elem, DBMS_VE_RES);           \
    }

#define DBMS_ATTRIBUTE_SETTERS(T)                                                               \
    int32_t dbmsDbObject::dbmsSetCurrentRange(uint32_t accessWord, dbmsDbIdType paramId,        \
                                              const T* minValue, const T* maxValue, int32_t elem) \
    {                                                                                           \
        RecordOf<T>::type rec = {};                                                             \
        rec.minValue = *minValue;                                                               \
        rec.maxValue = *maxValue;                                                               \
        return setAttributes<T>(this, accessWord, paramId, elem, kRangeMask, &rec);             \
    }                                                                                           \
    int32_t dbmsDbObject::dbmsSetCurrentMinValue(uint32_t accessWord, dbmsDbIdType paramId,     \
                                                 const T* value, int32_t elem)                  \
    {                                                                                           \
        return setField(this, accessWord, paramId, value, elem, DBMS_VE_MIN);                   \
    }                                                                                           \
    int32_t dbmsDbObject::dbmsSetCurrentMaxValue(uint32_t accessWord, dbmsDbIdType paramId,     \
                                                 const T* value, int32_t elem)                  \
    {                                                                                           \
        return setField(this, accessWord, paramId, value, elem, DBMS_VE_MAX);                   \
    }                                                                                           \
    int32_t dbmsDbObject::dbmsSetCurrentResolution(uint32_t accessWord, dbmsDbIdType paramId,   \
                                                   const T* value, int32_t elem)                \
    {                                                                                           \
        return setField(this, accessWord, paramId, value, elem, DBMS_VE_RES);                   \
    }

#define DBMS_ATTRIBUTE_ACCESSORS(T)                          \
    DBMS_ATTRIBUTE_GETTERS(T, Current, dbmsWorkingArea)      \
    DBMS_ATTRIBUTE_GETTERS(T, Checkpoint, dbmsCheckpointArea) \
    DBMS_ATTRIBUTE_GETTERS(T, Factory, dbmsFactoryArea)      \
    DBMS_ATTRIBUTE_SETTERS(T)

DBMS_ATTRIBUTE_ACCESSORS(int16_t)
DBMS_ATTRIBUTE_ACCESSORS(int32_t)
DBMS_ATTRIBUTE_ACCESSORS(int64_t)
DBMS_ATTRIBUTE_ACCESSORS(float)
DBMS_ATTRIBUTE_ACCESSORS(double)

int32_t dbmsDbObject::dbmsGetCurrentUnits(uint32_t accessWord, dbmsDbIdType paramId,
                                          unsigned char* out, int32_t elem)
{
    return getUnits(this, accessWord, dbmsWorkingArea, paramId, out, elem);
}

int32_t dbmsDbObject::dbmsGetCheckpointUnits(uint32_t accessWord, dbmsDbIdType paramId,
                                             unsigned char* out, int32_t elem)
{
    return getUnits(this, accessWord, dbmsCheckpointArea, paramId, out, elem);
}

int32_t dbmsDbObject::dbmsGetFactoryUnits(uint32_t accessWord, dbmsDbIdType paramId,
                                          unsigned char* out, int32_t elem)
{
    return getUnits(this, accessWord, dbmsFactoryArea, paramId, out, elem);
}

int32_t dbmsDbObject::dbmsSetUnits(uint32_t accessWord, dbmsDbIdType paramId,
                                   const unsigned char* units, int32_t elem)
{
    uint32_t mask = unitsMaskOf(paramId);
    if (mask == 0) {
        exitStatus = DBMS_BAD_TYPE;
        return 1;
    }
    dbmsSetValueEnable(accessWord, mask);
    dbmsInOutAllDataType rec;
    std::memset(&rec, 0, sizeof rec);
    // The first 8 characters; a shorter text is zero-filled rather than read past.
    std::strncpy(unitsField(paramId, &rec), reinterpret_cast<const char*>(units), DBMS_UNITS_LEN);
    return dbmsSetAll(accessWord, paramId, &rec, elem);
}
