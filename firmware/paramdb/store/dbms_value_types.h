// The value types of the store: for each type code its header record size and the
// table types of its header, current values and further attributes.
#pragma once
#include <cstdint>

// Table types (1 to 96) that the store addresses by name.
enum tableType {
    dbmsDirectoryTbl = 1,
    dbmsEnumListTbl = 14,
    dbmsStringValueTbl = 21,
    dbmsStringHdrTbl = 20,
    dbmsBlockHdrTbl = 32,
    dbmsBlockValueTbl = 34,
    dbmsAggMembersTbl = 36,
    dbmsLastValueTypeTbl = 51,
    dbmsFunctionIndexTbl = 52,
    dbmsParamHashTbl = 62,
    dbmsEnumHashTbl = 63,
    dbmsNameRecordTbl = 64,
    dbmsFullNameTbl = 65,
    dbmsAbbrNameTbl = 66,
    dbmsIconNameTbl = 67,
    dbmsParamChangeListTbl = 81,
    dbmsAggNotifyTbl = 87,
    dbmsType9And10HashTbl = 88,
    dbmsHeaderLocationTbl = 95,
    dbmsSetupHashTbl = 96,
};

struct dbmsValueTypeInfo {
    int typeCode;
    const char* name;
    int headerBytes;
    int headerTable;
    int valueTable;        // 0: none (aggregate)
    int unitsTable;        // 0: none
    int rangeTable;
    int resolutionTable;
    int listTable;         // value list (enumerators for an enumeration), members of an aggregate
    int resListTable;
};

// The entry of a type code 20 to 31, or null for any other code.
const dbmsValueTypeInfo* dbmsValueTypeInfoFor(uint32_t typeCode);

// Value-file tables 1 to 11 (dbmsNvTableType) are the current-value tables 5, 10,
// 13, 18, 21, 25, 30, 34, 40, 45, 50 in this order; value-file table 12 is the
// set-up hash table (96).
int dbmsNvTableToTableType(int nvTable);     // 0 for a number outside 1 to 12
int dbmsTableTypeToNvTable(int table);       // 0 for a table that no value file keeps
