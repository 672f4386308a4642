#include "paramdb/pseudo_func_fields.h"

#include <cstring>

#include "paramdb/dbms_ids.h"

// The list runs of the list records have the layout of the list types, so one copy
// from numValues (numResValues) carries the whole list.
static_assert(offsetof(dbmsRWLongListType, values) - offsetof(dbmsRWLongListType, numValues) ==
                  offsetof(dbmsLongList, values), "long list run");
static_assert(offsetof(dbmsRWLongListType, resValues) - offsetof(dbmsRWLongListType, numResValues) ==
                  offsetof(dbmsLongList, values), "long resolution list run");
static_assert(offsetof(dbmsRWFloatListType, values) - offsetof(dbmsRWFloatListType, numValues) ==
                  offsetof(dbmsFloatList, values), "float list run");
static_assert(offsetof(dbmsRWDoubleListType, values) - offsetof(dbmsRWDoubleListType, numValues) ==
                  offsetof(dbmsDoubleList, values), "double list run");
static_assert(offsetof(dbmsRWDoubleListType, resValues) -
                      offsetof(dbmsRWDoubleListType, numResValues) == offsetof(dbmsDoubleList, values),
              "double resolution list run");
static_assert(offsetof(dbmsRWFloatListType, resValues) - offsetof(dbmsRWFloatListType, numResValues) ==
                  offsetof(dbmsFloatList, values), "float resolution list run");

namespace {

bool numeric(uint32_t t) { return t >= evalShort && t <= evalDouble; }
bool isList(uint32_t t) { return t >= evalLongList && t <= evalDoubleList; }
bool valued(uint32_t t) { return (t >= evalShort && t <= evalDoubleList) && t != evalAggregate; }

dbmsDbFileType areaOf(int i)
{
    return i == 0 ? dbmsWorkingArea : i == 1 ? dbmsFactoryArea : dbmsCheckpointArea;
}

// The twelve codes of a value-list or resolution-list group: per area list, count,
// start, end.
bool inListGroup(int32_t code, int32_t base, bool resolution, dbmsPseudoAttr* out)
{
    if (code < base || code >= base + 12)
        return false;
    int32_t o = code - base;
    static const dbmsPseudoField value[4] = {dbmsPseudoField::list, dbmsPseudoField::invalid,
                                              dbmsPseudoField::listStart, dbmsPseudoField::listEnd};
    static const dbmsPseudoField res[4] = {dbmsPseudoField::resList, dbmsPseudoField::invalid,
                                            dbmsPseudoField::resStart, dbmsPseudoField::resEnd};
    *out = {(resolution ? res : value)[o % 4], areaOf(o / 4)};
    return true;
}

void* listRun(dbmsPseudoField f, uint32_t t, dbmsInOutAllDataType* r)
{
    bool res = f == dbmsPseudoField::resList;
    switch (t) {
    case evalLongList: return res ? &r->longListData.numResValues : &r->longListData.numValues;
    case evalFloatList: return res ? &r->floatListData.numResValues : &r->floatListData.numValues;
    default: return res ? &r->doubleListData.numResValues : &r->doubleListData.numValues;
    }
}

// Where the field lies in the record; null for string and block values.
void* fieldAt(dbmsPseudoField f, uint32_t t, dbmsInOutAllDataType* r)
{
    switch (f) {
    case dbmsPseudoField::whole:
        return t == evalAggregate ? static_cast<void*>(&r->aggData.memberCount) : r;
    case dbmsPseudoField::value:
        return (t == evalNString || t == evalBlock) ? nullptr : static_cast<void*>(r);
    case dbmsPseudoField::minValue:
    case dbmsPseudoField::maxValue:
    case dbmsPseudoField::resolution: {
        int k = f == dbmsPseudoField::minValue ? 1 : f == dbmsPseudoField::maxValue ? 2 : 3;
        switch (t) {
        case evalShort: return &r->shortData.currentValue + k;
        case evalLong: return &r->longData.currentValue + k;
        case evalLongLong: return &r->llongData.currentValue + k;
        case evalFloat: return &r->floatData.currentValue + k;
        default: return &r->doubleData.currentValue + k;
        }
    }
    case dbmsPseudoField::list:
    case dbmsPseudoField::resList:
        return listRun(f, t, r);
    case dbmsPseudoField::listStart:
    case dbmsPseudoField::listEnd:
    case dbmsPseudoField::resStart:
    case dbmsPseudoField::resEnd: {
        bool res = f == dbmsPseudoField::resStart || f == dbmsPseudoField::resEnd;
        bool end = f == dbmsPseudoField::listEnd || f == dbmsPseudoField::resEnd;
        auto* run = static_cast<int32_t*>(listRun(res ? dbmsPseudoField::resList : dbmsPseudoField::list, t, r));
        return run + (end ? 2 : 1);
    }
    case dbmsPseudoField::enumList: return &r->enumData.list;
    case dbmsPseudoField::enableMask: return &r->enumData.list.enableMask;
    case dbmsPseudoField::aggCount: return &r->aggData.memberCount;
    case dbmsPseudoField::aggWord: return &r->aggData.members[0].paramId;
    case dbmsPseudoField::units:
        switch (t) {
        case evalShort: return r->shortData.units;
        case evalLong: return r->longData.units;
        case evalLongLong: return r->llongData.units;
        case evalFloat: return r->floatData.units;
        case evalDouble: return r->doubleData.units;
        case evalBlock: return r->blockData.units;
        case evalLongList: return r->longListData.units;
        case evalFloatList: return r->floatListData.units;
        default: return r->doubleListData.units;
        }
    default:
        return nullptr;
    }
}

}  // namespace

dbmsPseudoAttr dbmsPseudoClassify(int32_t code, uint32_t t)
{
    const dbmsPseudoAttr bad = {dbmsPseudoField::invalid, dbmsWorkingArea};
    dbmsPseudoAttr a = bad;
    if (code == 0 || code == 81 || code == 72) {
        if (valued(t) || (t == evalAggregate && code == 0))
            return {dbmsPseudoField::whole, code == 0 ? dbmsWorkingArea : code == 81 ? dbmsFactoryArea
                                                                                      : dbmsCheckpointArea};
        return bad;
    }
    if (code >= 1 && code <= 12) {
        int32_t group = (code - 1) / 3;
        dbmsDbFileType area = areaOf((code - 1) % 3);
        if (group == 0)
            return valued(t) ? dbmsPseudoAttr{dbmsPseudoField::value, area} : bad;
        static const dbmsPseudoField f[4] = {dbmsPseudoField::value, dbmsPseudoField::minValue,
                                             dbmsPseudoField::maxValue, dbmsPseudoField::resolution};
        return numeric(t) ? dbmsPseudoAttr{f[group], area} : bad;
    }
    if ((t == evalLongList && (inListGroup(code, 13, false, &a) || inListGroup(code, 48, true, &a))) ||
        (t == evalFloatList && (inListGroup(code, 25, false, &a) || inListGroup(code, 60, true, &a))) ||
        (t == evalDoubleList && (inListGroup(code, 82, false, &a) || inListGroup(code, 94, true, &a))))
        return a;
    switch (code) {
    case 37: case 39: case 41:
        return t == evalEnumList ? dbmsPseudoAttr{dbmsPseudoField::enumList, areaOf((code - 37) / 2)} : bad;
    case 38: case 40: case 42:
        return t == evalEnumList ? dbmsPseudoAttr{dbmsPseudoField::enableMask, areaOf((code - 38) / 2)} : bad;
    case 43: return t == evalAggregate ? dbmsPseudoAttr{dbmsPseudoField::aggWord, dbmsWorkingArea} : bad;
    case 44: return t == evalAggregate ? dbmsPseudoAttr{dbmsPseudoField::aggCount, dbmsWorkingArea} : bad;
    case 45: case 78: case 77:
        if (numeric(t) || t == evalBlock || isList(t))
            return {dbmsPseudoField::units, code == 45 ? dbmsWorkingArea : code == 78 ? dbmsFactoryArea
                                                                                       : dbmsCheckpointArea};
        return bad;
    case 73: case 79: case 74:
        return valued(t) ? dbmsPseudoAttr{dbmsPseudoField::allValues, code == 73 ? dbmsWorkingArea
                                                              : code == 79 ? dbmsFactoryArea
                                                                           : dbmsCheckpointArea}
                         : bad;
    case 75: case 80: case 76:
        return valued(t) ? dbmsPseudoAttr{dbmsPseudoField::allRecords, code == 75 ? dbmsWorkingArea
                                                               : code == 80 ? dbmsFactoryArea
                                                                            : dbmsCheckpointArea}
                         : bad;
    }
    return bad;
}

size_t dbmsPseudoFieldSize(dbmsPseudoField f, uint32_t t)
{
    switch (f) {
    case dbmsPseudoField::whole:
        switch (t) {
        case evalShort: return sizeof(dbmsRWShortType);
        case evalLong: return sizeof(dbmsRWLongType);
        case evalLongLong: return sizeof(dbmsRWLLongType);
        case evalFloat: return sizeof(dbmsRWFloatType);
        case evalDouble: return sizeof(dbmsRWDoubleType);
        case evalAggregate: return sizeof(int32_t);
        case evalNString: return sizeof(dbmsRWStringType);
        case evalBlock: return sizeof(dbmsRWBlockType);
        case evalEnumList: return sizeof(dbmsRWEnumListType);
        case evalLongList: return sizeof(dbmsRWLongListType);
        case evalFloatList: return sizeof(dbmsRWFloatListType);
        default: return sizeof(dbmsRWDoubleListType);
        }
    case dbmsPseudoField::value:
    case dbmsPseudoField::minValue:
    case dbmsPseudoField::maxValue:
    case dbmsPseudoField::resolution:
        switch (t) {
        case evalShort: return 2;
        case evalLongLong: case evalDouble: case evalDoubleList: return 8;
        case evalNString: return sizeof(dbmsNString);
        case evalBlock: return sizeof(dbmsBlock);
        default: return 4;
        }
    case dbmsPseudoField::list:
    case dbmsPseudoField::resList:
        return t == evalDoubleList ? sizeof(dbmsDoubleList) : sizeof(dbmsLongList);
    case dbmsPseudoField::enumList: return sizeof(dbmsEnumList);
    case dbmsPseudoField::enableMask: return sizeof(dbmsEnumMaskType);
    case dbmsPseudoField::units: return DBMS_UNITS_LEN + 1;
    case dbmsPseudoField::listStart: case dbmsPseudoField::listEnd:
    case dbmsPseudoField::resStart: case dbmsPseudoField::resEnd:
    case dbmsPseudoField::aggWord: case dbmsPseudoField::aggCount:
        return 4;
    default:
        return 0;
    }
}

void dbmsPseudoFieldOut(dbmsPseudoField f, uint32_t t, const dbmsInOutAllDataType* r, void* buf)
{
    const void* at = fieldAt(f, t, const_cast<dbmsInOutAllDataType*>(r));
    if (at != nullptr)
        std::memcpy(buf, at, dbmsPseudoFieldSize(f, t));
}

void dbmsPseudoFieldIn(dbmsPseudoField f, uint32_t t, dbmsInOutAllDataType* r, const void* buf)
{
    void* at = fieldAt(f, t, r);
    if (at != nullptr)
        std::memcpy(at, buf, dbmsPseudoFieldSize(f, t));
}

size_t dbmsPseudoArrayElemSize(uint32_t t)
{
    switch (t) {
    case evalShort: return 2;
    case evalLong: case evalEnumList: case evalLongList: case evalFloat: case evalFloatList: return 4;
    case evalLongLong: case evalDouble: case evalDoubleList: return 8;
    default: return 0;
    }
}
