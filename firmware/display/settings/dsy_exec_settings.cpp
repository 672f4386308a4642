/*
 * Hands out pointers into the display's own setting copies: two are looked up by item identifier
 * among the working records, the others point at globals. Nothing is duplicated, so a caller sees,
 * and could alter, what the syncs last stored.
 */
#include "display/dsy_exec_settings.h"

#include "display/dsy_sync.h"
#include "display/dsy_trace_sup.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_items.h"
#include "display/dsy_zoom_box.h"
#include "platform/sys_assert.h"

DsyGlobalModesRecord* dsyExecGM()
{
    return static_cast<DsyGlobalModesRecord*>(dsyWorkingRecord(DSY_GLOBAL_MODES_ITEM));
}
DsyExecTraceData* dsyExecTD() { return &ExecTD; }
DsyAcqModeRecord* dsyExecAM() { return static_cast<DsyAcqModeRecord*>(dsyWorkingRecord(DSY_ACQ_MODE_ITEM)); }
ZoomGeneralRecord* dsyExecZGD() { return &ExecZGD; }

DsyZoomMulti* dsyExecMultiZGD(int32_t zoomWindow)
{
    SYS_ASSERT(0 <= zoomWindow && zoomWindow < DSY_ZOOM_MULTI_ITEMS);
    return &ExecMultiZGD[zoomWindow];
}

// Only the exact ON enumerator counts; another state, 0 included, reads as off.
bool dsyZoomOn() { return dsyExecZGD()->state == dsyenum::ON; }
int32_t dsyZoomGratSize() { return dsyExecZGD()->windowSize; }

bool dsyTraceDisplayed(int32_t trace)
{
    SYS_ASSERT(0 <= trace && trace < DSY_EXEC_TRACES);
    return ExecTD.traceOn[trace] != 0;
}
