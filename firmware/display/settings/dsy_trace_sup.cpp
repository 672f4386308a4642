/*
 * Keeps which traces are on and which changes the trace pipeline has yet to pick up. dsySetTraceOn
 * and the trace-data sync write ExecTD and raise the change flags; redrawIsNeeded and the
 * changesIn functions read a flag and clear it in the same call, so a change is reported to one
 * caller only. ExecTD holds two views: dsyTraceIsOn uses activation for channels and maths but
 * traceOn for references.
 */
#include "display/dsy_trace_sup.h"

#include <cstring>

#include "display/dsy_color_sources.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_timers.h"
#include "display/dsy_tx.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_trace_record.h"
#include "mapper/cpp_net_mgr.h"
#include "platform/sys_assert.h"
#include "platform/fp_mode.h"
#include "shellSym.h"
#include "waveform/wfm_facade.h"

DsyExecTraceData ExecTD = {};
int32_t settingsChanged = 0;
int32_t chanStateChanged = 0;
int32_t mathStateChanged = 0;
int32_t refStateChanged = 0;
int32_t histoStateChanged = 0;
uint8_t bStyleChanged = 0;
int32_t LockedMath = -1;
int16_t prevRefState[4] = {};
int32_t prevRefStateInitialized = 0;

namespace {
constexpr int32_t kHistogramIndex = 21;

// Several changes between two calls merge into a single report of 1.
int32_t testAndClear(int32_t& flag)
{
    const int32_t was = flag != 0 ? 1 : 0;
    flag = 0;
    return was;
}
}  // namespace

// The fill makes the next dsySyncGM find fields changed and rebuild what depends on them. The
// reset count is carried over so that an unchanged count isn't mistaken for a new reset.
void dsyInitGM()
{
    DsyGlobalModesRecord* gm = dsyExecGM();
    const uint32_t resetCount = gm->persistenceResetCount;
    std::memset(gm, 0xFF, sizeof *gm);   // every word -1
    // Bytes of 0xFF read as a NaN in a float, so the float fields get a plain -1 instead.
    gm->persistenceTime = -1.0f;
    gm->intensityInUse = -1.0f;
    gm->intensity[0] = -1.0f;
    gm->intensity[1] = -1.0f;
    gm->persistenceResetCount = resetCount;
    gm->autoBright = 0;
}

void dsyInitialization()
{
    dsyRecordCall("dsyInitialization");
    setFpExcMode(0);
    setFpExc(0);
    setFpRoundMode(0);
    dsyInitGM();
    settingsChanged = 1;
    ExecTD.traceOn[0] = 1;
    chanStateChanged = 1;
    InitializeSourceSlots();
    dsyCreatePreviewWatchdog();
}

int32_t dsyTraceIsOn(int32_t index, int32_t)
{
    if (8 <= index && index < DSY_EXEC_TRACES) {
        if (ExecTD.traceOn[index] == 0)
            return 0;
        // A reference counts only once the references' sync is complete.
        const DsyTraceRecord* received = DsyTraceDataRtlPtr;
        // Before hookup there is no record to compare with, so the executor's flag decides alone.
        if (received == nullptr)
            return 1;
        // All four references must agree with the received states. If 8 is on but the record has
        // just switched 9 on, asking for 8 gives 0 until the sync has set 9 too.
        for (int ref = 8; ref < DSY_EXEC_TRACES; ++ref)
            if ((ExecTD.traceOn[ref] != 0) != (received->traceState[ref] == DSY_TRACE_STATE_ON))
                return 0;
        return 1;
    }
    if (0 <= index && index < 8)
        return ExecTD.activation[index] == 1 ? 1 : 0;
    if (index == kHistogramIndex)
        return ExecTD.activation[12] == 1 ? 1 : 0;
    // Reached by negative indices, 12 to 20 and those above 21.
    sdtAssert("false");
    return 1;
}

int32_t redrawIsNeeded() { return testAndClear(settingsChanged); }
int32_t changesInChanList() { return testAndClear(chanStateChanged); }
int32_t changesInMathList() { return testAndClear(mathStateChanged); }
int32_t changesInRefList() { return testAndClear(refStateChanged); }
int32_t changesInHistoList() { return testAndClear(histoStateChanged); }
int32_t mathIsLocked() { return LockedMath != 0 ? 1 : 0; }

void dsyReqLiveWfmRedraw() { settingsChanged = 1; }

int32_t dsyIsWfmLive(const WfmFacade* waveform)
{
    const int32_t slot = waveform->slotId();
    return 1 <= slot && slot <= 8 ? 1 : 0;
}

// Counts index 7 as well, unlike the flush test in dsySyncTD.
int32_t dsyAnyLiveOn()
{
    for (int t = 0; t < 8; ++t)
        if (ExecTD.traceOn[t] != 0)
            return 1;
    return 0;
}

bool dsyRefPlaneActive()
{
    for (int t = 8; t < DSY_EXEC_TRACES; ++t)
        if (ExecTD.traceOn[t] != 0)
            return true;
    return false;
}

int32_t dsyRefStateChanged()
{
    int32_t changed = 0;
    for (int r = 0; r < 4; ++r) {
        // The first call has no history, so it only records the values and reports 0. Each call
        // stores them again, so a change is reported once.
        if (prevRefStateInitialized != 0 && prevRefState[r] != ExecTD.activation[8 + r])
            changed = 1;
        prevRefState[r] = ExecTD.activation[8 + r];
    }
    prevRefStateInitialized = 1;
    return changed;
}

void dsyInvalidateTxfmHistory()
{
    for (int t = 0; t < DSY_EXEC_TRACES; ++t) {
        DsyTx[0][t].countsValid = 0;
        DsyTx[1][t].countsValid = 0;
    }
}

void dsySetTraceOn(int32_t index, bool on)
{
    SYS_ASSERT((0 <= index && index < DSY_EXEC_TRACES) || index == kHistogramIndex);
    const int32_t flag = on ? 1 : 0;
    // The histogram has no traceOn entry; its state lives in activation[12], behind the twelve
    // traces.
    if (index == kHistogramIndex) {
        if (ExecTD.activation[12] != flag)
            histoStateChanged = 1;
        ExecTD.activation[12] = static_cast<int16_t>(flag);
        return;
    }
    const bool changed = ExecTD.traceOn[index] != flag;
    ExecTD.traceOn[index] = flag;
    ExecTD.activation[index] = static_cast<int16_t>(flag);
    // The received record is kept in step, or dsyTraceIsOn would see a mismatch and report the
    // references as off.
    if (DsyTraceDataRtlPtr != nullptr)
        DsyTraceDataRtlPtr->traceState[index] = on ? dsyenum::ON : dsyenum::OFF;
    if (!changed)
        return;
    if (index < 4)
        chanStateChanged = 1;
    else if (index < 8)
        mathStateChanged = 1;
    else
        refStateChanged = 1;
}

SHELL_FUNC(dsyTraceIsOn);
SHELL_FUNC(dsyRefStateChanged);
SHELL_VAR(settingsChanged);
SHELL_VAR(chanStateChanged);
SHELL_VAR(mathStateChanged);
SHELL_VAR(refStateChanged);
SHELL_VAR(LockedMath);
