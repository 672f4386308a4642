// Value lists, resolution lists and enumeration lists of list and enumeration
// parameters, per value area. Getters read through the typed read-all with the
// list's value-enable bit, setters through the typed set-all, so the lists take
// part in the rounding of later sets of the same transaction.
#include <cstring>
#include <type_traits>

#include "paramdb/dbms_typed_access.h"

namespace {

enum Which { kValueList, kResList };

uint32_t maskOf(Which which)
{
    return which == kValueList ? DBMS_VE_LIST : DBMS_VE_RES_LIST;
}

template <typename L> struct ListRecord;
template <> struct ListRecord<dbmsLongList> { using type = dbmsRWLongListType; };
template <> struct ListRecord<dbmsFloatList> { using type = dbmsRWFloatListType; };
template <> struct ListRecord<dbmsDoubleList> { using type = dbmsRWDoubleListType; };
template <> struct ListRecord<dbmsEnumList> { using type = dbmsRWEnumListType; };

template <typename T> struct ValueList;
template <> struct ValueList<int32_t> { using type = dbmsLongList; };
template <> struct ValueList<float> { using type = dbmsFloatList; };
template <> struct ValueList<double> { using type = dbmsDoubleList; };
template <> struct ValueList<uint32_t> { using type = dbmsEnumList; };

template <typename L>
constexpr int32_t capacityOf()
{
    return std::is_same_v<L, dbmsEnumList> ? DBMS_MAX_ENUM_VALUES : DBMS_MAX_LIST_VALUES;
}

// The list part of a typed record, in the shape callers get it.
template <typename R, typename L>
void takeList(const R& r, Which which, L* out)
{
    if (which == kValueList) {
        out->numValues = r.numValues;
        out->valueRangeStart = r.valueRangeStart;
        out->valueRangeEnd = r.valueRangeEnd;
        std::memcpy(out->values, r.values, sizeof out->values);
    } else {
        out->numValues = r.numResValues;
        out->valueRangeStart = r.resRangeStart;
        out->valueRangeEnd = r.resRangeEnd;
        std::memcpy(out->values, r.resValues, sizeof out->values);
    }
}

void takeList(const dbmsRWEnumListType& r, Which, dbmsEnumList* out)
{
    *out = r.list;
}

// The entries of a record's list and their count.
template <typename R>
auto* entriesOf(R& r, Which which, int32_t* count)
{
    *count = which == kValueList ? r.numValues : r.numResValues;
    return which == kValueList ? r.values : r.resValues;
}

uint32_t* entriesOf(dbmsRWEnumListType& r, Which, int32_t* count)
{
    *count = r.list.numValues;
    return r.list.values;
}

template <typename R>
int32_t readRecord(dbmsDbObject* db, uint32_t word, dbmsDbIdType id, int32_t elem, Which which,
                   R* rec)
{
    db->dbmsSetValueEnable(word, maskOf(which));
    std::memset(rec, 0, sizeof *rec);
    return db->dbmsGetAll(word, id, rec, elem, 0);
}

template <typename L>
int32_t getList(dbmsDbObject* db, uint32_t accessWord, dbmsDbFileType area, dbmsDbIdType id,
                L* out, int32_t elem, Which which)
{
    typename ListRecord<L>::type rec;
    int32_t status = readRecord(db, DBMS_AREA_ACCESS_WORD(accessWord, area), id, elem, which, &rec);
    if (status == 0)
        takeList(rec, which, out);
    return status;
}

// The first count entries into the caller's buffer, which holds room for them.
template <typename T>
int32_t getListValues(dbmsDbObject* db, uint32_t accessWord, dbmsDbFileType area, dbmsDbIdType id,
                      T** values, int32_t elem, Which which)
{
    using L = typename ValueList<T>::type;
    typename ListRecord<L>::type rec;
    int32_t status = readRecord(db, DBMS_AREA_ACCESS_WORD(accessWord, area), id, elem, which, &rec);
    if (status != 0)
        return status;
    int32_t count;
    const T* entries = entriesOf(rec, which, &count);
    if (count > capacityOf<L>())
        count = capacityOf<L>();
    if (count > 0)
        std::memcpy(*values, entries, sizeof(T) * static_cast<size_t>(count));
    return 0;
}

enum ListField { kCount, kRangeStart, kRangeEnd };

template <typename R>
int32_t* fieldOf(R& r, Which which, ListField field)
{
    switch (field) {
    case kCount: return which == kValueList ? &r.numValues : &r.numResValues;
    case kRangeStart: return which == kValueList ? &r.valueRangeStart : &r.resRangeStart;
    case kRangeEnd: break;
    }
    return which == kValueList ? &r.valueRangeEnd : &r.resRangeEnd;
}

// The count or a range end of a list parameter's record, by its type; null for
// a type without lists.
int32_t* fieldOf(dbmsInOutAllDataType& rec, uint32_t type, Which which, ListField field)
{
    switch (type) {
    case evalLongList: return fieldOf(rec.longListData, which, field);
    case evalFloatList: return fieldOf(rec.floatListData, which, field);
    case evalDoubleList: return fieldOf(rec.doubleListData, which, field);
    }
    return nullptr;
}

bool isList(uint32_t type)
{
    return type == evalLongList || type == evalFloatList || type == evalDoubleList;
}

int32_t getListField(dbmsDbObject* db, uint32_t accessWord, dbmsDbFileType area, dbmsDbIdType id,
                     int32_t* out, int32_t elem, Which which, ListField field)
{
    uint32_t type = DBMS_GET_ID_TYPE(id);
    bool enumCount = type == evalEnumList && which == kValueList && field == kCount;
    if (!isList(type) && !enumCount) {
        db->exitStatus = DBMS_BAD_TYPE;
        return 1;
    }
    dbmsInOutAllDataType rec;
    int32_t status = readRecord(db, DBMS_AREA_ACCESS_WORD(accessWord, area), id, elem, which, &rec);
    if (status != 0)
        return status;
    *out = enumCount ? rec.enumData.list.numValues : *fieldOf(rec, type, which, field);
    return 0;
}

// Counts a record cannot hold are refused before anything is copied.
template <typename L>
bool fitsCapacity(int32_t count)
{
    return count >= 0 && count <= capacityOf<L>();
}

template <typename L>
int32_t setList(dbmsDbObject* db, uint32_t accessWord, dbmsDbIdType id, const L* in, int32_t elem,
                Which which)
{
    if (!fitsCapacity<L>(in->numValues)) {
        db->exitStatus = DBMS_LIST_RANGE;
        return 1;
    }
    db->dbmsSetValueEnable(accessWord, maskOf(which));
    typename ListRecord<L>::type rec;
    std::memset(&rec, 0, sizeof rec);
    if constexpr (std::is_same_v<L, dbmsEnumList>) {
        rec.list = *in;
    } else {
        *fieldOf(rec, which, kCount) = in->numValues;
        *fieldOf(rec, which, kRangeStart) = in->valueRangeStart;
        *fieldOf(rec, which, kRangeEnd) = in->valueRangeEnd;
        int32_t count;
        auto* entries = entriesOf(rec, which, &count);
        std::memcpy(entries, in->values, sizeof in->values[0] * static_cast<size_t>(in->numValues));
    }
    return db->dbmsSetAll(accessWord, id, &rec, elem);
}

template <typename T>
int32_t setListValues(dbmsDbObject* db, uint32_t accessWord, dbmsDbIdType id, const int32_t* count,
                      const T** values, int32_t elem, Which which)
{
    using L = typename ValueList<T>::type;
    if (!fitsCapacity<L>(*count)) {
        db->exitStatus = DBMS_LIST_RANGE;
        return 1;
    }
    typename ListRecord<L>::type rec;
    int32_t status = readRecord(db, accessWord, id, elem, which, &rec);
    if (status != 0)
        return status;
    int32_t held;
    T* entries = entriesOf(rec, which, &held);
    std::memcpy(entries, *values, sizeof(T) * static_cast<size_t>(*count));
    return db->dbmsSetAll(accessWord, id, &rec, elem);
}

// A new range start or end of a list parameter; the rest of the list as read from
// the area the caller's word names.
int32_t setRangeEnd(dbmsDbObject* db, uint32_t accessWord, dbmsDbIdType id, const int32_t* position,
                    int32_t elem, Which which, ListField field)
{
    uint32_t type = DBMS_GET_ID_TYPE(id);
    if (!isList(type))
        return DBMS_BAD_TYPE;
    dbmsInOutAllDataType rec;
    int32_t status = readRecord(db, accessWord, id, elem, which, &rec);
    if (status != 0)
        return status;
    *fieldOf(rec, type, which, field) = *position;
    return db->dbmsSetAll(accessWord, id, &rec, elem);
}

}  // namespace

#define DBMS_LIST_GETTERS(Area, area)                                                              \
    int32_t dbmsDbObject::dbmsGet##Area##List(uint32_t w, dbmsDbIdType id, dbmsLongList* out,     \
                                              int32_t elem)                                       \
    {                                                                                             \
        return getList(this, w, area, id, out, elem, kValueList);                                 \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##List(uint32_t w, dbmsDbIdType id, dbmsFloatList* out,    \
                                              int32_t elem)                                       \
    {                                                                                             \
        return getList(this, w, area, id, out, elem, kValueList);                                 \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##List(uint32_t w, dbmsDbIdType id, dbmsDoubleList* out,   \
                                              int32_t elem)                                       \
    {                                                                                             \
        return getList(this, w, area, id, out, elem, kValueList);                                 \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##List(uint32_t w, dbmsDbIdType id, dbmsEnumList* out,     \
                                              int32_t elem)                                       \
    {                                                                                             \
        return getList(this, w, area, id, out, elem, kValueList);                                 \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ListValues(uint32_t w, dbmsDbIdType id, int32_t** values, \
                                                    int32_t elem)                                 \
    {                                                                                             \
        return getListValues(this, w, area, id, values, elem, kValueList);                        \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ListValues(uint32_t w, dbmsDbIdType id, float** values,  \
                                                    int32_t elem)                                 \
    {                                                                                             \
        return getListValues(this, w, area, id, values, elem, kValueList);                        \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ListValues(uint32_t w, dbmsDbIdType id, double** values, \
                                                    int32_t elem)                                 \
    {                                                                                             \
        return getListValues(this, w, area, id, values, elem, kValueList);                        \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ListValues(uint32_t w, dbmsDbIdType id,                  \
                                                    uint32_t** values, int32_t elem)              \
    {                                                                                             \
        return getListValues(this, w, area, id, values, elem, kValueList);                        \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ListNumberOfValues(uint32_t w, dbmsDbIdType id,          \
                                                            int32_t* out, int32_t elem)           \
    {                                                                                             \
        return getListField(this, w, area, id, out, elem, kValueList, kCount);                    \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ListSubrangeStart(uint32_t w, dbmsDbIdType id,           \
                                                           int32_t* out, int32_t elem)            \
    {                                                                                             \
        return getListField(this, w, area, id, out, elem, kValueList, kRangeStart);               \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ListSubrangeEnd(uint32_t w, dbmsDbIdType id,             \
                                                         int32_t* out, int32_t elem)              \
    {                                                                                             \
        return getListField(this, w, area, id, out, elem, kValueList, kRangeEnd);                 \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ListMask(uint32_t w, dbmsDbIdType id,                    \
                                                  dbmsEnumMaskType* out, int32_t elem)            \
    {                                                                                             \
        dbmsEnumList list;                                                                        \
        int32_t status = getList(this, w, area, id, &list, elem, kValueList);                     \
        if (status == 0)                                                                          \
            *out = list.enableMask;                                                               \
        return status;                                                                            \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ResList(uint32_t w, dbmsDbIdType id, dbmsLongList* out,  \
                                                 int32_t elem)                                    \
    {                                                                                             \
        return getList(this, w, area, id, out, elem, kResList);                                   \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ResList(uint32_t w, dbmsDbIdType id, dbmsFloatList* out, \
                                                 int32_t elem)                                    \
    {                                                                                             \
        return getList(this, w, area, id, out, elem, kResList);                                   \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ResList(uint32_t w, dbmsDbIdType id,                     \
                                                 dbmsDoubleList* out, int32_t elem)               \
    {                                                                                             \
        return getList(this, w, area, id, out, elem, kResList);                                   \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ResListValues(uint32_t w, dbmsDbIdType id,               \
                                                       int32_t** values, int32_t elem)            \
    {                                                                                             \
        return getListValues(this, w, area, id, values, elem, kResList);                          \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ResListValues(uint32_t w, dbmsDbIdType id,               \
                                                       float** values, int32_t elem)              \
    {                                                                                             \
        return getListValues(this, w, area, id, values, elem, kResList);                          \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ResListValues(uint32_t w, dbmsDbIdType id,               \
                                                       double** values, int32_t elem)             \
    {                                                                                             \
        return getListValues(this, w, area, id, values, elem, kResList);                          \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ResListNumberOfValues(uint32_t w, dbmsDbIdType id,       \
                                                               int32_t* out, int32_t elem)        \
    {                                                                                             \
        return getListField(this, w, area, id, out, elem, kResList, kCount);                      \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ResListSubrangeStart(uint32_t w, dbmsDbIdType id,        \
                                                              int32_t* out, int32_t elem)         \
    {                                                                                             \
        return getListField(this, w, area, id, out, elem, kResList, kRangeStart);                 \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsGet##Area##ResListSubrangeEnd(uint32_t w, dbmsDbIdType id,          \
                                                            int32_t* out, int32_t elem)           \
    {                                                                                             \
        return getListField(this, w, area, id, out, elem, kResList, kRangeEnd);                   \
    }

DBMS_LIST_GETTERS(Current, dbmsWorkingArea)
DBMS_LIST_GETTERS(Checkpoint, dbmsCheckpointArea)
DBMS_LIST_GETTERS(Factory, dbmsFactoryArea)
#undef DBMS_LIST_GETTERS

#define DBMS_LIST_SETTERS(L)                                                                       \
    int32_t dbmsDbObject::dbmsSetCurrentList(uint32_t w, dbmsDbIdType id, const L* list,          \
                                             int32_t elem)                                        \
    {                                                                                             \
        return setList(this, w, id, list, elem, kValueList);                                      \
    }

DBMS_LIST_SETTERS(dbmsLongList)
DBMS_LIST_SETTERS(dbmsFloatList)
DBMS_LIST_SETTERS(dbmsDoubleList)
DBMS_LIST_SETTERS(dbmsEnumList)
#undef DBMS_LIST_SETTERS

#define DBMS_RES_LIST_SETTERS(L, T)                                                                \
    int32_t dbmsDbObject::dbmsSetCurrentResList(uint32_t w, dbmsDbIdType id, const L* list,       \
                                                int32_t elem)                                     \
    {                                                                                             \
        return setList(this, w, id, list, elem, kResList);                                        \
    }                                                                                             \
    int32_t dbmsDbObject::dbmsSetCurrentResListValues(uint32_t w, dbmsDbIdType id,                \
                                                      const int32_t* count, const T** values,     \
                                                      int32_t elem)                               \
    {                                                                                             \
        return setListValues(this, w, id, count, values, elem, kResList);                         \
    }

DBMS_RES_LIST_SETTERS(dbmsLongList, int32_t)
DBMS_RES_LIST_SETTERS(dbmsFloatList, float)
DBMS_RES_LIST_SETTERS(dbmsDoubleList, double)
#undef DBMS_RES_LIST_SETTERS

#define DBMS_LIST_VALUE_SETTER(T)                                                                  \
    int32_t dbmsDbObject::dbmsSetCurrentListValues(uint32_t w, dbmsDbIdType id,                   \
                                                   const int32_t* count, const T** values,        \
                                                   int32_t elem)                                  \
    {                                                                                             \
        return setListValues(this, w, id, count, values, elem, kValueList);                       \
    }

DBMS_LIST_VALUE_SETTER(int32_t)
DBMS_LIST_VALUE_SETTER(float)
DBMS_LIST_VALUE_SETTER(double)
DBMS_LIST_VALUE_SETTER(uint32_t)
#undef DBMS_LIST_VALUE_SETTER

int32_t dbmsDbObject::dbmsSetCurrentListSubrangeStart(uint32_t accessWord, dbmsDbIdType paramId,
                                                      const int32_t* position, int32_t elem)
{
    return setRangeEnd(this, accessWord, paramId, position, elem, kValueList, kRangeStart);
}

int32_t dbmsDbObject::dbmsSetCurrentListSubrangeEnd(uint32_t accessWord, dbmsDbIdType paramId,
                                                    const int32_t* position, int32_t elem)
{
    return setRangeEnd(this, accessWord, paramId, position, elem, kValueList, kRangeEnd);
}

int32_t dbmsDbObject::dbmsSetCurrentResListSubrangeStart(uint32_t accessWord, dbmsDbIdType paramId,
                                                         const int32_t* position, int32_t elem)
{
    return setRangeEnd(this, accessWord, paramId, position, elem, kResList, kRangeStart);
}

int32_t dbmsDbObject::dbmsSetCurrentResListSubrangeEnd(uint32_t accessWord, dbmsDbIdType paramId,
                                                       const int32_t* position, int32_t elem)
{
    return setRangeEnd(this, accessWord, paramId, position, elem, kResList, kRangeEnd);
}

int32_t dbmsDbObject::dbmsSetCurrentListMask(uint32_t accessWord, dbmsDbIdType paramId,
                                             const dbmsEnumMaskType* mask, int32_t elem)
{
    dbmsEnumList list;
    int32_t status = dbmsGetCurrentList(accessWord, paramId, &list, elem);
    if (status != 0)
        return status;
    dbmsSetValueEnable(accessWord, DBMS_VE_LIST);
    dbmsRWEnumListType rec;
    std::memset(&rec, 0, sizeof rec);
    rec.list = list;
    rec.list.enableMask = *mask;
    return dbmsSetAll(accessWord, paramId, &rec, elem);
}
