/*
 * Applies autoset's setting changes through a table of pointers and keeps what is needed to
 * reverse them. A change swaps values: the new one goes into the setting and the old one comes
 * back in the caller's record, which can then be filed in the undo or the temporary list. Slots
 * must be filled in Autoset_pparam_table before a change can reach its setting.
 */
#include "diagnostics/autoset_changes.h"

#include <cstring>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"

void* Autoset_pparam_table[AUTOSET_NUM_PPARAMS] = {};
AutosetChangeRecord AUTOSET_UNDO_ARRAY[AUTOSET_UNDO_ARRAY_SIZE] = {};
// Index of the last filed record, -1 when the list is empty. If a setting went 5, 7, 9, the
// records hold 5 then 7, so they must be applied newest first to end at 5.
int32_t Autoset_undo_array_index = -1;
AutosetChangeRecord AUTOSET_TEMPORARY_CHANGES[AUTOSET_TEMP_CHANGES_SIZE] = {};
int32_t Autoset_temp_changes_index = -1;
int32_t doing_mask_autoset = 0;

namespace {

int32_t widthOf(int32_t type)
{
    switch (type) {
    case autosetTypeByte: return 1;
    case autosetTypeShort: return 2;
    case autosetTypeEnum:
    case autosetTypeFloat:
    case autosetTypeLong: return 4;
    case autosetTypeLongLong:
    case autosetTypeDouble: return 8;
    default: SYS_ASSERT(0); return 0;
    }
}

// Floating values are compared as numbers, not bytes: 0.0 and -0.0 count as equal, while a NaN
// always counts as changed. The memcpy avoids relying on the stored address's type or alignment.
bool differs(int32_t type, const void* stored, const AutosetChangeRecord& r, int32_t width)
{
    if (type == autosetTypeFloat) {
        float old;
        std::memcpy(&old, stored, sizeof old);
        return old != r.value.floatValue;
    }
    if (type == autosetTypeDouble) {
        double old;
        std::memcpy(&old, stored, sizeof old);
        return old != r.value.doubleValue;
    }
    return std::memcmp(stored, r.value.bytes, static_cast<size_t>(width)) != 0;
}

void file(AutosetChangeRecord* list, int32_t size, int32_t& index, const AutosetChangeRecord& r)
{
    if (index >= size - 1)
        return;   // full: dropped
    list[++index] = r;
}

}  // namespace

int32_t autoset_change_setting(AutosetChangeRecord* record, int32_t mode)
{
    const int32_t width = widthOf(record->type);
    // An out-of-range slot and an empty entry are treated alike: the record stays untouched and is
    // not filed, even in the "always" modes.
    void* base = record->slot >= 0 && record->slot < AUTOSET_NUM_PPARAMS ? Autoset_pparam_table[record->slot] : nullptr;
    if (base == nullptr) {
        SYS_logMsg("autoset_change_setting: slot %d names no setting now\n", static_cast<_Vx_usr_arg_t>(record->slot));
        return 0;
    }
    auto* stored = static_cast<uint8_t*>(base);
    // Elements are counted in units of the type's width, so element 3 of a short array lies 6
    // bytes in. Zero or a negative element means the base itself.
    if (record->element > 0)
        stored += static_cast<ptrdiff_t>(record->element) * width;

    const bool changed = differs(record->type, stored, *record, width);
    uint8_t old[8] = {};
    // The old value must be saved before the write below, which overwrites it.
    std::memcpy(old, stored, static_cast<size_t>(width));
    if (changed)
        std::memcpy(stored, record->value.bytes, static_cast<size_t>(width));
    // Clearing all the bytes first keeps the new value's upper bytes from surviving beside a
    // narrower old one.
    std::memset(record->value.bytes, 0, sizeof record->value.bytes);
    std::memcpy(record->value.bytes, old, static_cast<size_t>(width));

    switch (mode) {
    case autosetUndoIfChanged:
        if (changed)
            file(AUTOSET_UNDO_ARRAY, AUTOSET_UNDO_ARRAY_SIZE, Autoset_undo_array_index, *record);
        break;
    case autosetTempIfChanged:
        if (changed)
            file(AUTOSET_TEMPORARY_CHANGES, AUTOSET_TEMP_CHANGES_SIZE, Autoset_temp_changes_index, *record);
        break;
    case autosetUndoAlways:
        file(AUTOSET_UNDO_ARRAY, AUTOSET_UNDO_ARRAY_SIZE, Autoset_undo_array_index, *record);
        break;
    case autosetTempAlways:
        file(AUTOSET_TEMPORARY_CHANGES, AUTOSET_TEMP_CHANGES_SIZE, Autoset_temp_changes_index, *record);
        break;
    // Other modes still change the setting but file nothing.
    default:
        break;
    }
    return changed ? 1 : 0;
}

void autosetClearParamTable()
{
    for (void*& entry : Autoset_pparam_table)
        entry = nullptr;
}

// Only the index is reset; old records stay in the array until new ones overwrite them.
void autosetClearUndoList() { Autoset_undo_array_index = -1; }
void autosetClearTempList() { Autoset_temp_changes_index = -1; }
