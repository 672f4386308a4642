// Records that carry parameter values and attributes in and out of the store.
// Memory records use the host's order; the areas and files stay big-endian.
#pragma once
#include <cstdint>

#define DBMS_UNITS_LEN 8
#define DBMS_NSTRING_MAX_CHARS 128
#define DBMS_MAX_ENUM_VALUES 192
#define DBMS_MAX_LIST_VALUES 62
#define DBMS_MAX_AGG_MEMBERS 128

// The five common words of a header record (all types but the aggregate).
struct dbmsParameterHeaderType {
    uint32_t attributes;               // bit 30 save, 29 call before set, 28 pseudo
    uint32_t constraintId;
    uint32_t thirdWord;                // passed through
    uint32_t functionId;
    uint32_t aggregateNotifyLocation;  // location word in table 87, 0 for none
};

#define DBMS_ATTR_SAVE 0x40000000u
#define DBMS_ATTR_CALL_BEFORE_SET 0x20000000u
#define DBMS_ATTR_PSEUDO 0x10000000u

// Counted string: readers use numChars, no terminator is written.
struct dbmsNString {
    int32_t numChars;
    char chars[DBMS_NSTRING_MAX_CHARS];

    // Takes at most 127 characters of text.
    void fillWith(const char* text);
};

struct dbmsBlock {
    int32_t length;
    uint8_t* data;
};

// 192 list positions in three words, most significant word first: position i is
// bit i mod 64 of word 2 - i / 64.
struct dbmsEnumMaskType {
    uint64_t word[3];
};

void setMaskBitFor(dbmsEnumMaskType* mask, const struct dbmsEnumList* list, uint32_t enumId,
                   bool on);
bool getMaskBitFor(const dbmsEnumMaskType* mask, const struct dbmsEnumList* list,
                   uint32_t enumId);

struct dbmsEnumList {
    int32_t numValues;
    dbmsEnumMaskType enableMask;
    dbmsEnumMaskType grayMask;
    uint32_t values[DBMS_MAX_ENUM_VALUES];

    void setEnable(uint32_t enumId, bool on);
    void setGrayout(uint32_t enumId, bool on);
    bool getEnable(uint32_t enumId) const;
};

struct dbmsLongList {
    int32_t numValues;
    int32_t valueRangeStart;
    int32_t valueRangeEnd;
    int32_t values[DBMS_MAX_LIST_VALUES];
};

struct dbmsFloatList {
    int32_t numValues;
    int32_t valueRangeStart;
    int32_t valueRangeEnd;
    float values[DBMS_MAX_LIST_VALUES];
};

struct dbmsDoubleList {
    int32_t numValues;
    int32_t valueRangeStart;
    int32_t valueRangeEnd;
    double values[DBMS_MAX_LIST_VALUES];
};

struct dbmsRWShortType {
    int16_t currentValue, minValue, maxValue, resolution;
    char units[DBMS_UNITS_LEN + 1];
};

struct dbmsRWLongType {
    int32_t currentValue, minValue, maxValue, resolution;
    char units[DBMS_UNITS_LEN + 1];
};

struct dbmsRWLLongType {
    int64_t currentValue, minValue, maxValue, resolution;
    char units[DBMS_UNITS_LEN + 1];
};

struct dbmsRWFloatType {
    float currentValue, minValue, maxValue, resolution;
    char units[DBMS_UNITS_LEN + 1];
};

struct dbmsRWDoubleType {
    double currentValue, minValue, maxValue, resolution;
    char units[DBMS_UNITS_LEN + 1];
};

struct dbmsRWStringType {
    dbmsNString* value;
};

struct dbmsRWBlockType {
    dbmsBlock* value;
    char units[DBMS_UNITS_LEN + 1];
};

struct dbmsRWEnumListType {
    uint32_t currentValue;
    dbmsEnumList list;

    void setEnable(uint32_t enumId, bool on) { list.setEnable(enumId, on); }
    bool getEnable(uint32_t enumId) const { return list.getEnable(enumId); }
    void setGrayout(uint32_t enumId, bool on) { list.setGrayout(enumId, on); }
};

struct dbmsRWLongListType {
    int32_t currentValue;
    int32_t numValues, valueRangeStart, valueRangeEnd;
    int32_t values[DBMS_MAX_LIST_VALUES];
    int32_t numResValues, resRangeStart, resRangeEnd;
    int32_t resValues[DBMS_MAX_LIST_VALUES];
    char units[DBMS_UNITS_LEN + 1];
};

struct dbmsRWFloatListType {
    float currentValue;
    int32_t numValues, valueRangeStart, valueRangeEnd;
    float values[DBMS_MAX_LIST_VALUES];
    int32_t numResValues, resRangeStart, resRangeEnd;
    float resValues[DBMS_MAX_LIST_VALUES];
    char units[DBMS_UNITS_LEN + 1];
};

struct dbmsRWDoubleListType {
    double currentValue;
    int32_t numValues, valueRangeStart, valueRangeEnd;
    double values[DBMS_MAX_LIST_VALUES];
    int32_t numResValues, resRangeStart, resRangeEnd;
    double resValues[DBMS_MAX_LIST_VALUES];
    char units[DBMS_UNITS_LEN + 1];
};

// Aggregate member: a parameter element of the group.
struct dbmsAggMemberType {
    uint32_t paramId;
    int32_t elem;
};

struct dbmsRWAggType {
    int32_t memberCount;
    dbmsAggMemberType members[DBMS_MAX_AGG_MEMBERS];
};

// One value of any scalar type, or a string or block pointer.
union dbmsInOutCurrValueDataType {
    int16_t shortValue;
    int32_t longValue;
    int64_t llongValue;
    float floatValue;
    double doubleValue;
    uint32_t enumValue;
    dbmsNString* stringValue;
    dbmsBlock* blockValue;
};

union dbmsInOutAllDataType {
    dbmsRWShortType shortData;
    dbmsRWLongType longData;
    dbmsRWLLongType llongData;
    dbmsRWFloatType floatData;
    dbmsRWDoubleType doubleData;
    dbmsRWStringType stringData;
    dbmsRWBlockType blockData;
    dbmsRWEnumListType enumData;
    dbmsRWLongListType longListData;
    dbmsRWFloatListType floatListData;
    dbmsRWDoubleListType doubleListData;
    dbmsRWAggType aggData;
};

struct dbmsInOutCurrValueArrayDataType {
    int32_t count;
    dbmsInOutCurrValueDataType* values;
};

struct dbmsInOutAllArrayDataType {
    int32_t count;
    dbmsInOutAllDataType* values;
};

// Sizes the board's records have and the pseudo-function copies rely on.
static_assert(sizeof(dbmsNString) == 132, "dbmsNString layout");
static_assert(sizeof(dbmsEnumList) == 824, "dbmsEnumList layout");
static_assert(sizeof(dbmsInOutAllDataType) == 1048, "dbmsInOutAllDataType layout");
