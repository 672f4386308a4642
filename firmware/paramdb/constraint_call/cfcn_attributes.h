// Decoding of argument attribute codes for the calling layer.
#pragma once
#include <cstdint>

enum CfcnFieldKind {
    cfcnFieldNone,   // not defined, or a trigger attribute only
    cfcnFieldWhole,
    cfcnFieldValue,
    cfcnFieldMin,
    cfcnFieldMax,
    cfcnFieldRes,
    cfcnFieldList,
    cfcnFieldCount,  // numValues / numResValues: trigger attribute only
    cfcnFieldRangeStart,
    cfcnFieldRangeEnd,
    cfcnFieldResList,
    cfcnFieldResRangeStart,
    cfcnFieldResRangeEnd,
    cfcnFieldEnumList,
    cfcnFieldEnableMask,
    cfcnFieldAggWord,
    cfcnFieldMemberCount,
    cfcnFieldUnits,
    cfcnFieldArrayValues,
    cfcnFieldArrayRecords,
};

struct CfcnAttrInfo {
    int32_t area;       // dbmsDbFileType, 0 for none
    CfcnFieldKind field;
    int32_t listType;   // the list type (29-31) a list code belongs to, else 0
};

CfcnAttrInfo cfcnAttrInfo(int32_t attribute);
