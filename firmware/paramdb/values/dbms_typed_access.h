// Shared pieces of the typed reads and sets: header record fields, the attribute
// codes handed to the pseudo-function manager, and the area an access word reads.
#pragma once
#include <cstdint>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/pseudo_func_manager.h"

// Offsets of header record fields past the five common words.
enum {
    DBMS_HDR_FUNCTION_ID = 12,
    // short, long, long long, float, double (36 bytes)
    DBMS_NUM_UNITS_LOC = 20,
    DBMS_NUM_RANGE_LOC = 24,
    DBMS_NUM_VALUE_LOC = 28,
    DBMS_NUM_RES_LOC = 32,
    // string (28 bytes)
    DBMS_STR_MAX_LENGTH = 20,
    DBMS_STR_VALUE_LOC = 24,
    // block (32 bytes)
    DBMS_BLK_UNITS_LOC = 20,
    DBMS_BLK_MAX_LENGTH = 24,
    DBMS_BLK_VALUE_LOC = 28,
    // enumeration (80 bytes)
    DBMS_ENUM_VALUE_LOC = 20,
    DBMS_ENUM_NUM_VALUES = 24,
    DBMS_ENUM_LIST_LOC = 28,
    DBMS_ENUM_ENABLE_MASK = 32,
    DBMS_ENUM_GRAY_MASK = 56,
    DBMS_ENUM_HEADER_BYTES = 80,
    // long, float, double list (60 bytes)
    DBMS_LIST_NUM_VALUES = 20,
    DBMS_LIST_RANGE_START = 24,
    DBMS_LIST_RANGE_END = 28,
    DBMS_LIST_LIST_LOC = 32,
    DBMS_LIST_NUM_RES = 36,
    DBMS_LIST_RES_START = 40,
    DBMS_LIST_RES_END = 44,
    DBMS_LIST_RES_LIST_LOC = 48,
    DBMS_LIST_VALUE_LOC = 52,
    DBMS_LIST_UNITS_LOC = 56,
    // aggregate (16 bytes)
    DBMS_AGG_MEMBER_COUNT = 8,
    DBMS_AGG_MEMBER_LOC = 12,
};

// Attribute codes of a computed attribute, per value type.
enum {
    DBMS_ATTR_CODE_VALUE = 1,
    DBMS_ATTR_CODE_MIN = 4,
    DBMS_ATTR_CODE_MAX = 7,
    DBMS_ATTR_CODE_RES = 10,
    DBMS_ATTR_CODE_UNITS = 45,
    DBMS_ATTR_CODE_LONG_LIST = 13,
    DBMS_ATTR_CODE_FLOAT_LIST = 25,
    DBMS_ATTR_CODE_DOUBLE_LIST = 82,
    DBMS_ATTR_CODE_LONG_RES_LIST = 48,
    DBMS_ATTR_CODE_FLOAT_RES_LIST = 60,
    DBMS_ATTR_CODE_DOUBLE_RES_LIST = 94,
};

// Value-enable bits of the numeric types (lists, enumerations and blocks have their own).
enum {
    DBMS_VE_VALUE = 0x1,
    DBMS_VE_MIN = 0x2,
    DBMS_VE_MAX = 0x4,
    DBMS_VE_RES = 0x8,
    DBMS_VE_UNITS = 0x10,
    DBMS_VE_LIST = 0x2,       // list and enumeration: the value list
    DBMS_VE_RES_LIST = 0x4,   // list: the resolution list
    DBMS_VE_LIST_UNITS = 0x8,
    DBMS_VE_BLOCK_UNITS = 0x2,
    DBMS_VE_AGG_MEMBERS = 0x2,
    DBMS_VE_ALL = 0xFFFFFFFFu,
};

// The member of the record union that holds each typed record, and for the list
// records the attribute codes of their value and resolution lists.
template <typename R> struct dbmsRecordOf;
template <> struct dbmsRecordOf<dbmsRWShortType> {
    static constexpr auto member = &dbmsInOutAllDataType::shortData;
};
template <> struct dbmsRecordOf<dbmsRWLongType> {
    static constexpr auto member = &dbmsInOutAllDataType::longData;
};
template <> struct dbmsRecordOf<dbmsRWLLongType> {
    static constexpr auto member = &dbmsInOutAllDataType::llongData;
};
template <> struct dbmsRecordOf<dbmsRWFloatType> {
    static constexpr auto member = &dbmsInOutAllDataType::floatData;
};
template <> struct dbmsRecordOf<dbmsRWDoubleType> {
    static constexpr auto member = &dbmsInOutAllDataType::doubleData;
};
template <> struct dbmsRecordOf<dbmsRWEnumListType> {
    static constexpr auto member = &dbmsInOutAllDataType::enumData;
};
template <> struct dbmsRecordOf<dbmsRWLongListType> {
    using List = dbmsLongList;
    static constexpr auto member = &dbmsInOutAllDataType::longListData;
    static constexpr int32_t listCode = DBMS_ATTR_CODE_LONG_LIST;
    static constexpr int32_t resListCode = DBMS_ATTR_CODE_LONG_RES_LIST;
};
template <> struct dbmsRecordOf<dbmsRWFloatListType> {
    using List = dbmsFloatList;
    static constexpr auto member = &dbmsInOutAllDataType::floatListData;
    static constexpr int32_t listCode = DBMS_ATTR_CODE_FLOAT_LIST;
    static constexpr int32_t resListCode = DBMS_ATTR_CODE_FLOAT_RES_LIST;
};
template <> struct dbmsRecordOf<dbmsRWDoubleListType> {
    using List = dbmsDoubleList;
    static constexpr auto member = &dbmsInOutAllDataType::doubleListData;
    static constexpr int32_t listCode = DBMS_ATTR_CODE_DOUBLE_LIST;
    static constexpr int32_t resListCode = DBMS_ATTR_CODE_DOUBLE_RES_LIST;
};

// Working (10) and factory (11) when the access word names them, else check-point.
inline dbmsDbFileType dbmsAreaOf(uint32_t accessWord)
{
    uint32_t area = DBMS_ACCESS_AREA(accessWord);
    if (area == dbmsWorkingArea || area == dbmsFactoryArea)
        return static_cast<dbmsDbFileType>(area);
    return dbmsCheckpointArea;
}

// Under the area's read lock: a commit copies the whole working area over the
// check-point one, headers included.
inline uint32_t dbmsHeaderWord(const dbmsDbObject* db, dbmsDbFileType area, int32_t position,
                               int offset)
{
    const auto lock = db->readLockOf(area);
    return dbmsGetBE32(db->areaImage(area) + position + offset);
}

// Transfers one element between its table in an area and the field of the typed
// record that the table feeds (the working area only for writes).
void dbmsReadElement(dbmsDbObject* db, dbmsDbFileType area, uint32_t locationWord,
                     dbmsInOutAllDataType* record);
void dbmsWriteElement(dbmsDbObject* db, uint32_t locationWord, dbmsInOutAllDataType* record);

// Hands an attribute that is not stored to the parameter's pseudo function.
int32_t dbmsCallPseudoFunction(dbmsDbObject* db, dbmsDbIdType paramId, int32_t elem,
                               paramFcnType kind, int32_t attribute,
                               dbmsInOutAllDataType* record, uint32_t functionId);

// "enum set failure for paramId %#lx, value %#lx\n" with the parameter's hash identifier.
void dbmsLogEnumSetFailure(dbmsDbObject* db, dbmsDbIdType nativeId, uint32_t value);
