/*
 * Gives typed access to the display's working records, looked up by item identifier at each call.
 * A record is allocated zeroed at its first lookup, so these accessors work before any sync has
 * run and then read zeros. The pointers refer to the live records: a later sync shows through
 * them, and a write through them changes the settings.
 */
#include "display/dsy_exec_settings.h"

#include "display/dsy_sync.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_trace_record.h"
#include "display/records/dsy_zoom_records.h"
#include "platform/sys_assert.h"

DsyGlobalModesRecord* dsyExecGM()
{
    return static_cast<DsyGlobalModesRecord*>(dsyWorkingRecord(DSY_GLOBAL_MODES_ITEM));
}
DsyTraceRecord* dsyExecTD() { return static_cast<DsyTraceRecord*>(dsyWorkingRecord(DSY_TRACE_ITEM)); }
DsyAcqModeRecord* dsyExecAM() { return static_cast<DsyAcqModeRecord*>(dsyWorkingRecord(DSY_ACQ_MODE_ITEM)); }
ZoomGeneralRecord* dsyExecZGD() { return static_cast<ZoomGeneralRecord*>(dsyWorkingRecord(DSY_ZOOM_GENERAL_ITEM)); }

ZoomMultiRecord* dsyExecMultiZGD(int32_t zoomWindow)
{
    // Zoom windows have consecutive identifiers, window 2 being the first plus 2. Without the
    // range check a bad window would address an identifier outside the zoom group.
    SYS_ASSERT(0 <= zoomWindow && zoomWindow < DSY_ZOOM_MULTI_ITEMS);
    return static_cast<ZoomMultiRecord*>(dsyWorkingRecord(DSY_ZOOM_MULTI_FIRST_ITEM + zoomWindow));
}

bool dsyZoomOn() { return dsyExecZGD()->state == dsyenum::ON; }
int32_t dsyZoomGratSize() { return dsyExecZGD()->windowSize; }

bool dsyTraceDisplayed(int32_t trace)
{
    SYS_ASSERT(0 <= trace && trace < DSY_TRACE_WAVEFORMS);
    return dsyExecTD()->traceState[trace] == DSY_TRACE_STATE_ON;
}
