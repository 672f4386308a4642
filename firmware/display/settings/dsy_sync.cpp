// The display's working records and the settings syncs still in their least form:
// each copies its item's received record into the display's working record and
// records its call (the mask syncs are in masks/dsy_mask_support.cpp and
// masks/mask_test_sync.cpp, the cursor and gate syncs in dsy_cursors.cpp and
// dsy_gates.cpp, the zoom syncs in dsy_zoom_box.cpp). The trace-data, global-modes and trigger-level syncs and the
// end of a batch are in dsy_settings_sync.cpp, the acquisition-mode sync in
// dsy_timers.cpp. The vertical-limit and annotation syncs copy their record and
// hand over to dsy_vlimit_markers.h and meas_ind_update.h. They run in the
// display executor's task.
#include "display/dsy_sync.h"

#include <cstdlib>
#include <cstring>

#include "display/dsy_cursors.h"
#include "display/dsy_draw.h"
#include "display/dsy_vlimit_markers.h"
#include "display/meas_ind_update.h"
#include "display/dsy_zoom_box.h"
#include "display/records/dsy_items.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

volatile int32_t dsySyncingDoneCount = 0;

namespace {

void* workingRecords[DSY_ITEMS] = {};

}  // namespace

void* dsyWorkingRecord(int32_t identifier)
{
    // The cursor and gate syncs keep their own copies (dsy_cursors.h).
    if (identifier == DSY_CURSOR_GENERAL_ITEM)
        return &ExecCGD;
    if (identifier == DSY_CURSOR_POS_ITEM)
        return &ExecCPD;
    if (identifier == DSY_SPECTRAL_GATE_ITEM)
        return &ExecSGD;
    // The zoom syncs keep theirs too (dsy_zoom_box.h).
    if (identifier == DSY_ZOOM_GENERAL_ITEM)
        return &ExecZGD;
    if (identifier >= DSY_ZOOM_MULTI_FIRST_ITEM && identifier < DSY_ZOOM_MULTI_FIRST_ITEM + DSY_ZOOM_MULTI_ITEMS)
        return &ExecMultiZGD[identifier - DSY_ZOOM_MULTI_FIRST_ITEM];
    const int32_t index = dsyItemIndex(identifier);
    if (index < 0)
        return nullptr;
    void*& record = workingRecords[index];
    if (record == nullptr)
        record = std::calloc(1, static_cast<size_t>(dsyItemSize(identifier)));
    SYS_ASSERT(record != nullptr);
    return record;
}

void dsyCopyToWorking(int32_t identifier, const void* received)
{
    void* working = dsyWorkingRecord(identifier);
    SYS_ASSERT(working != nullptr && received != nullptr);
    std::memcpy(working, received, static_cast<size_t>(dsyItemSize(identifier)));
}

void dsySyncTraceVLimit(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncTraceVLimit", identifier);
    dsyCopyToWorking(identifier, received);
    dsySyncTraceVLimit();
}
void dsySyncAnnotation(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncAnnotation", identifier);
    dsyCopyToWorking(identifier, received);
    dsySyncAnnotation();
}

SHELL_VAR(dsySyncingDoneCount);
