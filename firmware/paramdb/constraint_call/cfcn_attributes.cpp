// Attribute codes of function arguments: the area each reads, the field of the
// typed record it names, and the size of that field on this host.
#include <cstddef>
#include <cstring>

#include "paramdb/cfcn_attributes.h"
#include "paramdb/cfcn_call.h"
#include "paramdb/dbms_status.h"

namespace {

CfcnAttrInfo makeTable(int32_t code)
{
    CfcnAttrInfo info = {0, cfcnFieldNone, 0};
    auto at = [&](int32_t area, CfcnFieldKind field, int32_t listType = 0) {
        info = {area, field, listType};
    };
    switch (code) {
    case 0: at(dbmsWorkingArea, cfcnFieldWhole); break;
    case 81: at(dbmsFactoryArea, cfcnFieldWhole); break;
    case 72: at(dbmsCheckpointArea, cfcnFieldWhole); break;
    case 1: at(dbmsWorkingArea, cfcnFieldValue); break;
    case 2: at(dbmsFactoryArea, cfcnFieldValue); break;
    case 3: at(dbmsCheckpointArea, cfcnFieldValue); break;
    case 4: at(dbmsWorkingArea, cfcnFieldMin); break;
    case 5: at(dbmsFactoryArea, cfcnFieldMin); break;
    case 6: at(dbmsCheckpointArea, cfcnFieldMin); break;
    case 7: at(dbmsWorkingArea, cfcnFieldMax); break;
    case 8: at(dbmsFactoryArea, cfcnFieldMax); break;
    case 9: at(dbmsCheckpointArea, cfcnFieldMax); break;
    case 10: at(dbmsWorkingArea, cfcnFieldRes); break;
    case 11: at(dbmsFactoryArea, cfcnFieldRes); break;
    case 12: at(dbmsCheckpointArea, cfcnFieldRes); break;
    case 37: at(dbmsWorkingArea, cfcnFieldEnumList); break;
    case 39: at(dbmsFactoryArea, cfcnFieldEnumList); break;
    case 41: at(dbmsCheckpointArea, cfcnFieldEnumList); break;
    case 38: at(dbmsWorkingArea, cfcnFieldEnableMask); break;
    case 40: at(dbmsFactoryArea, cfcnFieldEnableMask); break;
    case 42: at(dbmsCheckpointArea, cfcnFieldEnableMask); break;
    case 43: at(dbmsWorkingArea, cfcnFieldAggWord); break;
    case 44: at(dbmsWorkingArea, cfcnFieldMemberCount); break;
    case 45: at(dbmsWorkingArea, cfcnFieldUnits); break;
    case 78: at(dbmsFactoryArea, cfcnFieldUnits); break;
    case 77: at(dbmsCheckpointArea, cfcnFieldUnits); break;
    case 73: at(dbmsWorkingArea, cfcnFieldArrayValues); break;
    case 79: at(dbmsFactoryArea, cfcnFieldArrayValues); break;
    case 74: at(dbmsCheckpointArea, cfcnFieldArrayValues); break;
    case 75: at(dbmsWorkingArea, cfcnFieldArrayRecords); break;
    case 80: at(dbmsFactoryArea, cfcnFieldArrayRecords); break;
    case 76: at(dbmsCheckpointArea, cfcnFieldArrayRecords); break;
    default: break;
    }
    // The list types: per type a run of twelve value-list codes and twelve
    // resolution-list codes, four per area (working, factory, check-point).
    static const int32_t listStart[3] = {13, 25, 82};
    static const int32_t resStart[3] = {48, 60, 94};
    static const int32_t areas[3] = {dbmsWorkingArea, dbmsFactoryArea, dbmsCheckpointArea};
    static const CfcnFieldKind listFields[4] = {cfcnFieldList, cfcnFieldCount, cfcnFieldRangeStart,
                                                cfcnFieldRangeEnd};
    static const CfcnFieldKind resFields[4] = {cfcnFieldResList, cfcnFieldCount,
                                               cfcnFieldResRangeStart, cfcnFieldResRangeEnd};
    for (int t = 0; t < 3; ++t) {
        if (code >= listStart[t] && code < listStart[t] + 12)
            at(areas[(code - listStart[t]) / 4], listFields[(code - listStart[t]) % 4], 29 + t);
        if (code >= resStart[t] && code < resStart[t] + 12)
            at(areas[(code - resStart[t]) / 4], resFields[(code - resStart[t]) % 4], 29 + t);
    }
    return info;
}

bool isNumeric(uint32_t type) { return type >= 20 && type <= 24; }
bool isList(uint32_t type) { return type >= 29 && type <= 31; }

int32_t numericWidth(uint32_t type)
{
    switch (type) {
    case 20: return 2;
    case 21: case 23: return 4;
    case 22: case 24: return 8;
    }
    return -1;
}

}  // namespace

CfcnAttrInfo cfcnAttrInfo(int32_t attribute)
{
    if (attribute < 0 || attribute > cfcnAttrLast)
        return {0, cfcnFieldNone, 0};
    return makeTable(attribute);
}

int32_t cfcnAttributeArea(int32_t attribute) { return cfcnAttrInfo(attribute).area; }

int32_t cfcnFieldSize(uint32_t type, int32_t attribute)
{
    CfcnAttrInfo info = cfcnAttrInfo(attribute);
    if (info.listType != 0 && info.listType != static_cast<int32_t>(type))
        return -1;
    switch (info.field) {
    case cfcnFieldWhole:
        switch (type) {
        case 20: return sizeof(dbmsRWShortType);
        case 21: return sizeof(dbmsRWLongType);
        case 22: return sizeof(dbmsRWLLongType);
        case 23: return sizeof(dbmsRWFloatType);
        case 24: return sizeof(dbmsRWDoubleType);
        case 25: return info.area == dbmsWorkingArea ? sizeof(int32_t) : -1;
        case 26: return sizeof(dbmsRWStringType);
        case 27: return sizeof(dbmsRWBlockType);
        case 28: return sizeof(dbmsRWEnumListType);
        case 29: return sizeof(dbmsRWLongListType);
        case 30: return sizeof(dbmsRWFloatListType);
        case 31: return sizeof(dbmsRWDoubleListType);
        }
        return -1;
    case cfcnFieldValue:
        if (isNumeric(type))
            return numericWidth(type);
        switch (type) {
        case 26: return sizeof(dbmsNString);
        case 27: return sizeof(dbmsBlock);
        case 28: case 29: case 30: return 4;
        case 31: return 8;
        }
        return -1;
    case cfcnFieldMin: case cfcnFieldMax: case cfcnFieldRes:
        return numericWidth(type);
    case cfcnFieldList: case cfcnFieldResList:
        return type == 31 ? sizeof(dbmsDoubleList) : sizeof(dbmsLongList);
    case cfcnFieldRangeStart: case cfcnFieldRangeEnd:
    case cfcnFieldResRangeStart: case cfcnFieldResRangeEnd:
        return 4;
    case cfcnFieldEnumList: return type == 28 ? static_cast<int32_t>(sizeof(dbmsEnumList)) : -1;
    case cfcnFieldEnableMask: return type == 28 ? static_cast<int32_t>(sizeof(dbmsEnumMaskType)) : -1;
    case cfcnFieldAggWord: case cfcnFieldMemberCount: return type == 25 ? 4 : -1;
    case cfcnFieldUnits:
        return (isNumeric(type) || type == 27 || isList(type)) ? DBMS_UNITS_LEN + 1 : -1;
    default:
        return -1;
    }
}

void* cfcnFieldOf(dbmsInOutAllDataType* r, uint32_t type, int32_t attribute)
{
    CfcnAttrInfo info = cfcnAttrInfo(attribute);
    switch (info.field) {
    case cfcnFieldWhole: return r;
    case cfcnFieldValue:
        switch (type) {
        case 26: return r->stringData.value;
        case 27: return r->blockData.value;
        case 28: return &r->enumData.currentValue;
        case 29: return &r->longListData.currentValue;
        case 30: return &r->floatListData.currentValue;
        case 31: return &r->doubleListData.currentValue;
        }
        return r;   // numeric records start with the value
    case cfcnFieldMin:
        switch (type) {
        case 20: return &r->shortData.minValue;
        case 21: return &r->longData.minValue;
        case 22: return &r->llongData.minValue;
        case 23: return &r->floatData.minValue;
        default: return &r->doubleData.minValue;
        }
    case cfcnFieldMax:
        switch (type) {
        case 20: return &r->shortData.maxValue;
        case 21: return &r->longData.maxValue;
        case 22: return &r->llongData.maxValue;
        case 23: return &r->floatData.maxValue;
        default: return &r->doubleData.maxValue;
        }
    case cfcnFieldRes:
        switch (type) {
        case 20: return &r->shortData.resolution;
        case 21: return &r->longData.resolution;
        case 22: return &r->llongData.resolution;
        case 23: return &r->floatData.resolution;
        default: return &r->doubleData.resolution;
        }
    case cfcnFieldUnits:
        switch (type) {
        case 20: return r->shortData.units;
        case 21: return r->longData.units;
        case 22: return r->llongData.units;
        case 23: return r->floatData.units;
        case 24: return r->doubleData.units;
        case 27: return r->blockData.units;
        case 29: return r->longListData.units;
        case 30: return r->floatListData.units;
        default: return r->doubleListData.units;
        }
    // The list records hold numValues, the range and the values in the layout of
    // dbmsLongList / dbmsDoubleList.
    case cfcnFieldList:
        return type == 31 ? static_cast<void*>(&r->doubleListData.numValues)
                          : static_cast<void*>(&r->longListData.numValues);
    case cfcnFieldRangeStart:
        return type == 31 ? &r->doubleListData.valueRangeStart : &r->longListData.valueRangeStart;
    case cfcnFieldRangeEnd:
        return type == 31 ? &r->doubleListData.valueRangeEnd : &r->longListData.valueRangeEnd;
    case cfcnFieldResList:
        return type == 31 ? static_cast<void*>(&r->doubleListData.numResValues)
                          : static_cast<void*>(&r->longListData.numResValues);
    case cfcnFieldResRangeStart:
        return type == 31 ? &r->doubleListData.resRangeStart : &r->longListData.resRangeStart;
    case cfcnFieldResRangeEnd:
        return type == 31 ? &r->doubleListData.resRangeEnd : &r->longListData.resRangeEnd;
    case cfcnFieldEnumList: return &r->enumData.list;
    case cfcnFieldEnableMask: return &r->enumData.list.enableMask;
    case cfcnFieldMemberCount: return &r->aggData.memberCount;
    case cfcnFieldAggWord: return &r->aggData.members[0].paramId;
    default: return nullptr;
    }
}

// The list records must keep their list fields in the layout of the list types.
static_assert(offsetof(dbmsRWLongListType, values) - offsetof(dbmsRWLongListType, numValues) ==
              offsetof(dbmsLongList, values));
static_assert(offsetof(dbmsRWDoubleListType, values) - offsetof(dbmsRWDoubleListType, numValues) ==
              offsetof(dbmsDoubleList, values));
static_assert(offsetof(dbmsRWDoubleListType, resValues) -
                  offsetof(dbmsRWDoubleListType, numResValues) ==
              offsetof(dbmsDoubleList, values));
static_assert(offsetof(dbmsRWFloatListType, resValues) -
                  offsetof(dbmsRWFloatListType, numResValues) ==
              offsetof(dbmsFloatList, values));
