#include "display/dsy_acq_reset.h"

#include <mutex>

#include "display/dsy_exec_settings.h"
#include "display/dsy_planes.h"
#include "display/dsy_timers.h"
#include "display/dsy_trace_pipeline.h"
#include "display/records/dsy_cursor_records.h"
#include "display/records/dsy_global_modes_record.h"
#include "masks/dsy_mask_count.h"
#include "masks/mask_display.h"
#include "masks/mask_pass_fail.h"
#include "shellSym.h"

volatile uint8_t dsyAcqReset_clearedMaskCounts = 0;

namespace {
std::mutex resetState;

// The mapper's persistence mode: the acquisition tasks cannot read the display's
// copy, which only the display task may touch.
bool persistenceOn()
{
    const DsyGlobalModesRecord* gm = DsyGlobalModesRTLPtr;
    return gm != nullptr && gm->persistence != dsyenum::OFF;
}

bool cursorsOn()
{
    const CursorGeneralRecord* c = CursorGeneralDataRTLPtr;
    return c != nullptr && c->state == dsyenum::ON;
}

void armLocked()
{
    dsyAcqResetOccurred = dsyZVHPersistClears;
    dsySkidIsOver = 0;
}
}  // namespace

void dsyResetStateLock() { resetState.lock(); }
void dsyResetStateUnlock() { resetState.unlock(); }

void dsyArmPersistenceClear(bool pendingOne)
{
    std::lock_guard<std::mutex> hold(resetState);
    armLocked();
    if (pendingOne)
        ldsyResetPendingCount = 1;
}

void dsyRequestCursorUpdate()
{
    std::lock_guard<std::mutex> hold(resetState);
    dsyCursorUpdateNeeded = 2;
}

void dsyAcqReset(int32_t)
{
    const bool persistence = persistenceOn();
    const bool cursors = cursorsOn();
    std::lock_guard<std::mutex> hold(resetState);
    if (persistence)
        armLocked();
    if (cursors)
        dsyCursorUpdateNeeded = 2;
    // New data restart the hit counts and the running test's counters, unless
    // autofit has just moved the trace. Without a counter there is nothing to clear.
    // A test that has ended keeps its counters and its result: clearing them would
    // send a failed test's status up again as a pass (acquisitions run again after
    // the end, a roll record starts). A test not running yet is reset by its start.
    if (dsyMaskCounter() != nullptr && ExecMaskTestMode.hitCountingState == dsyenum::ON &&
        autofitJustChangedPos() == 0) {
        dsyMaskCountReset();
        dsyMaskCountUpMapHitCounts();
        if (maskTest_running()) {
            maskTest_resetForTestRepetition(0, nullptr);
            maskTest_upMapTestDataReset();
        }
    }
    dsyAcqReset_clearedMaskCounts = 1;
    ldsyResetPendingCount = 0;
}

void dsyAcqResetPending()
{
    const bool persistence = persistenceOn();
    std::lock_guard<std::mutex> hold(resetState);
    ldsyResetPendingCount = ldsyResetPendingCount + 1;
    const int32_t n = ldsyResetPendingCount;
    if (persistence && (n > 2 || (n == 2 && theDsyWfmStateCache.zeroAccum != 0))) {
        dsySkidIsOver = 0;
        dsyAcqResetOccurred = 4;
    }
}

SHELL_VAR(dsyAcqReset_clearedMaskCounts);
