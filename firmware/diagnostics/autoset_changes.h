// Autoset's record of the settings it changes. The autoset constraint points each
// of the 46 entries of Autoset_pparam_table at one of its output arguments for the
// length of one call, and applies every change through autoset_change_setting,
// which files the old value in the undo or the temporary list so that the
// settings can be put back. The lists and doing_mask_autoset are shared with the
// real-time autoset; they are written only in "tmgr", inside those calls.
#pragma once
#include <cstdint>

constexpr int32_t AUTOSET_NUM_PPARAMS = 46;
constexpr int32_t AUTOSET_UNDO_ARRAY_SIZE = 128;
constexpr int32_t AUTOSET_TEMP_CHANGES_SIZE = 16;

// Value types of a change record.
enum AutosetValueType : int32_t {
    autosetTypeByte = 0,
    autosetTypeShort = 1,
    autosetTypeEnum = 2,
    autosetTypeFloat = 3,
    autosetTypeLong = 4,
    autosetTypeLongLong = 5,
    autosetTypeDouble = 6,
};

// Recording modes of autoset_change_setting.
enum AutosetRecordMode : int32_t {
    autosetUndoIfChanged = 0,
    autosetTempIfChanged = 1,
    autosetUndoAlways = 2,
    autosetTempAlways = 3,
    autosetRecordNothing = 4,
};

// 24 bytes: the new value on entry, the old one on return (1-, 2- and 4-byte
// values in the first bytes of value).
struct AutosetChangeRecord {
    int32_t slot;
    int32_t element;   // -1 a plain setting; n > 0 the n-th value after the slot's address
    int32_t type;      // AutosetValueType
    int32_t spare;
    union {
        uint8_t bytes[8];
        int8_t byteValue;
        int16_t shortValue;
        uint32_t enumValue;
        float floatValue;
        int32_t longValue;
        int64_t longLongValue;
        double doubleValue;
    } value;
};
static_assert(sizeof(AutosetChangeRecord) == 24, "change record layout");

extern void* Autoset_pparam_table[AUTOSET_NUM_PPARAMS];
extern AutosetChangeRecord AUTOSET_UNDO_ARRAY[AUTOSET_UNDO_ARRAY_SIZE];
extern int32_t Autoset_undo_array_index;   // the last record used, -1 when empty
extern AutosetChangeRecord AUTOSET_TEMPORARY_CHANGES[AUTOSET_TEMP_CHANGES_SIZE];
extern int32_t Autoset_temp_changes_index;
extern int32_t doing_mask_autoset;

// Writes the record's value through the slot's table entry when it differs from
// the stored one, puts the stored (old) value into the record and files the record
// by mode. 1 when the value changed, else 0. An empty entry (outside an autoset
// call) or a slot outside the table is never written through: logged, 0, nothing
// filed. A type outside 0-6 is an assertion.
int32_t autoset_change_setting(AutosetChangeRecord* record, int32_t mode);

// Every table entry null: called at the end of each autoset call, whose argument
// buffers the constraint manager frees once it returns.
void autosetClearParamTable();
// Both lists empty.
void autosetClearUndoList();
void autosetClearTempList();
