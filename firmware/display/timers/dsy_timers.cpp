/*
 * Handles the display's periodic updates, takes a received acquisition mode record into the
 * executor's working copy, and runs the preview watchdog. Much of the drawing is only requested:
 * the code sets work-list flags and globals for later drawing. The acquisition-mode sync copies
 * some fields whenever it runs and others only when their change bit is set, then derives from
 * both which read-outs, cursors and gates must follow. Persistence clears and cursor updates go
 * through the functions of the acquisition reset, which take its lock. The watchdog must be
 * created before starting it has an effect.
 */
#include "display/dsy_timers.h"

#include <cmath>

#include "platform/make_nan.h"
#include "display/dsy_acq_reset.h"
#include "display/dsy_cursor_readouts.h"
#include "display/dsy_cursors.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_markers.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_pai_hooks.h"
#include "display/dsy_planes.h"
#include "display/dsy_sync.h"
#include "display/dsy_trace_sup.h"
#include "display/dsy_trevanish_readout.h"
#include "display/dsy_work_list.h"
#include "display/driver/dsy_mask_hits.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_cursor_records.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_trig_level_record.h"
#include "mapper/up_data_sender.h"
#include "masks/mask_display.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "tickLib.h"
#include "waveform/wfm_slot_interface.h"
#include "wdLib.h"

// Loaded into dsyAcqResetOccurred when a persistence clear is armed, so a new value counts from
// the next arming.
int32_t dsyZVHPersistClears = 4;
int16_t dsySendModeChangeAtSyncingDone = 0;
int32_t dsyRedrawZoomBox = 0;
// A countdown that requests set to 2. Several tasks write it, so changes belong under the reset
// lock.
volatile int32_t dsyCursorUpdateNeeded = 0;
int32_t dsyTrevanishReadOutSyncNecessary = 1;
int32_t dsyDbgSDTFlag = 0;
int16_t SampleWfm[DSY_SAMPLE_WFM_POINTS] = {};
WDOG_ID dsyAcqPreviewWDog = nullptr;

namespace {
constexpr uint32_t kAcqTrevanish = 0x006B4004;   // segmented
constexpr uint32_t kAcqZvh = 0x004E4004;         // fast raster
constexpr uint32_t trevanish_selTSfracSec = 0x0150C060;
constexpr uint32_t trevanish_refTSfracSec = 0x01504060;

int32_t previewDelay = 0;

// Trace index 0-11 of a waveform enumerator; -1 for any other value.
int32_t traceOfWfmEnum(uint32_t e)
{
    // Slots count from 1 and traces from 0: the enumerator of slot 9 gives trace 8, the first
    // reference trace.
    for (WfmSlotIdType slot = 1; slot <= 12; ++slot)
        if (slotIdToDbWfmEnum(slot) == e)
            return slot - 1;
    return -1;
}

// The test for a negative index comes first, because an unknown enumerator arrives here as -1.
bool traceActive(int32_t trace) { return trace >= 0 && ExecTD.activation[trace] == 1; }

// Read-out 0 (selected) or 1 (reference) := NaN, sent up on the fast queue.
void clearReadOut(int readout)
{
    // The value is set and queued under one hold of the queue lock, so the stored read-out and the
    // one sent up agree.
    upQueueLock(UPQ_FAST);
    dsyTrevanishReadOutValue[readout] = static_cast<double>(makeNAN());
    upQueueDouble(UPQ_FAST, readout == 0 ? trevanish_selTSfracSec : trevanish_refTSfracSec,
                  dsyTrevanishReadOutValue[readout]);
    upQueueUnlock(UPQ_FAST);
}

bool isReferenceEnum(uint32_t e)
{
    // An unknown enumerator gives -1 and so counts as not a reference.
    const int32_t t = traceOfWfmEnum(e);
    return 8 <= t && t < 12;
}

// Spectral gates follow their source trace while the mapper's gate state is on.
void syncGatesToTraces()
{
    const SpectralGateRecord* mapper = SpectralGateDataRTLPtr;
    if (mapper == nullptr || mapper->state != dsyenum::ON)
        return;
    SpectralGateRecord* gates = &ExecSGD;
    // The source counts from 1. A source of 0 gives -1 and is treated like a trace that is off.
    const int32_t t = gates->source - 1;
    const bool sourceOn = 0 <= t && t < DSY_EXEC_TRACES && ExecTD.traceOn[t] != 0;
    // Only a change of state asks for a redraw; a gate that already matches its source is left
    // alone.
    if (gates->state == dsyenum::ON && !sourceOn) {
        gates->state = dsyenum::OFF;
        dsyRedrawSpectralGates();
    } else if (gates->state != dsyenum::ON && sourceOn) {
        gates->state = dsyenum::ON;
        gates->gateOn = 1;
        dsyRedrawSpectralGates();
    }
}

void previewExpired(_Vx_usr_arg_t) { dsyPreviewTimeout(); }
}  // namespace

// ---- Timers ----
void dsySyncSlowTimer()
{
    dsyRecordCall("dsySyncSlowTimer");
    // The time stamps are read out only in segmented acquisition.
    if (dsyExecAM()->acqType == kAcqTrevanish)
        dsySyncTrevanishTSreadOut();
    if (dsyCursorsSplitOrPaired())
        dsyUpmapCursorTicks();
}

void dsySyncFastTimer()
{
    dsyRecordCall("dsySyncFastTimer");
    if (dsyExecGM()->trigTState == dsyenum::ON) {
        if (dsyRefPlaneActive())
            dsyReqStaticWfmRedraw();
        DsyAddToWorkList.flag[DSY_WL_SW_TRIG_T] = 1;
    }
    const auto* tl = static_cast<const DsyTrigLevelRecord*>(dsyWorkingRecord(DSY_TRIG_LEVEL_ITEM));
    if (tl->trigBarStyle != dsyenum::OFF)
        DsyAddToWorkList.flag[DSY_WL_SW_TRIG_LEVEL] = 1;
}

// ---- Acquisition mode ----
void dsySyncAcqMode(int32_t identifier, void* received)
{
    // The received record is written to as well: its change mask is cleared at the end.
    dsyRecordCall("dsySyncAcqMode", identifier);
    auto* in = static_cast<DsyAcqModeRecord*>(received);
    DsyAcqModeRecord* am = dsyExecAM();
    bool readOutsChanged = false;
    // The type is compared rather than taken from a change bit, so a resend of the same type does
    // not clear the persistence again.
    if (in->acqType != am->acqType) {
        am->acqType = in->acqType;
        // ORed in, so that other bits already waiting for the end of the syncing survive.
        dsySendModeChangeAtSyncingDone = static_cast<int16_t>(dsySendModeChangeAtSyncingDone | 1);
        readOutsChanged = am->acqType == kAcqTrevanish;
        if (am->acqType == kAcqZvh && dsyMaskDisplayState(ptrMask) == static_cast<int32_t>(dsyenum::ON))
            dsyClearMaskHitDisplay();
        // Takes the reset lock, which is not recursive, so this sync must not be called with that
        // lock held. The count of pending resets stays as it is.
        dsyArmPersistenceClear(false);
    }
    am->reserved = in->reserved;
    // Compared before the copies below, which would make both sides equal.
    if (in->selFrameLive != am->selFrameLive || in->selFrameRef != am->selFrameRef)
        readOutsChanged = true;
    am->selFrameLive = in->selFrameLive;
    am->selFrameRef = in->selFrameRef;
    const uint32_t mask = in->changeMask;
    if (mask & DSY_ACQ_CHG_LAST_SELECTED_WFM) {
        am->lastSelectedWfm = in->lastSelectedWfm;
        dsyToggleChannelMarkers();
    }
    if (mask & DSY_ACQ_CHG_SEL_WFM) {
        am->selWfm = in->selWfm;
        readOutsChanged = true;
        clearReadOut(0);
    }
    if (mask & DSY_ACQ_CHG_REF_WFM) {
        am->refWfm = in->refWfm;
        readOutsChanged = true;
        clearReadOut(1);
    }
    if (mask & DSY_ACQ_CHG_TRACE_STATE) {
        readOutsChanged = true;
        // Uses the selection as updated above. If one record brings a new waveform and a trace
        // change, it is the new waveform's trace that is tested.
        if (!traceActive(traceOfWfmEnum(am->selWfm)))
            clearReadOut(0);
        if (!traceActive(traceOfWfmEnum(am->refWfm)))
            clearReadOut(1);
    }
    if (mask & DSY_ACQ_CHG_REF_FRAME) {
        am->refFrame = in->refFrame;
        readOutsChanged = true;
    }
    if (mask & DSY_ACQ_CHG_MULTIPLE_FRAMES)
        am->multipleFrames = in->multipleFrames;
    if (mask & DSY_ACQ_CHG_START_FRAME_LIVE)
        am->startFrameLive = in->startFrameLive;
    if (mask & DSY_ACQ_CHG_START_FRAME_REF)
        am->startFrameRef = in->startFrameRef;
    if (mask & DSY_ACQ_CHG_NUM_FRAMES_LIVE)
        am->numFramesLive = in->numFramesLive;
    if (mask & DSY_ACQ_CHG_NUM_FRAMES_REF)
        am->numFramesRef = in->numFramesRef;

    // In other acquisition types the collected changes have no effect here, and a switch to
    // segmented sets readOutsChanged itself.
    if (readOutsChanged && am->acqType == kAcqTrevanish) {
        DsyAddToWorkList.flag[DSY_WL_SW_TIME_STAMP1] = 1;
        DsyAddToWorkList.flag[DSY_WL_SW_TIME_STAMP2] = 1;
        dsyReqStaticWfmRedraw();
        const bool sameKind = isReferenceEnum(am->selWfm) == isReferenceEnum(am->refWfm);
        // Both waveforms must be active and of the same kind. Traces 2 and 3 give 1 if active;
        // traces 2 and 9 give 0, since 9 is a reference.
        dsyTrevanishReadOutSyncNecessary =
            sameKind && traceActive(traceOfWfmEnum(am->selWfm)) && traceActive(traceOfWfmEnum(am->refWfm)) ? 1 : 0;
    }
    if (dsyZoomOn())
        dsyRedrawZoomBox = 1;
    if (dsyCursorsOn())
        dsyRequestCursorUpdate();
    // The source trace or the mapper's gate state may have changed without a bit in this mask, so
    // the gates are matched on every sync.
    syncGatesToTraces();
    // The mapper's own mask was cleared under the list lock when this copy was taken.
    am->changeMask |= mask;
    // The bits have been merged into the working record; left set, they would be applied again if
    // this copy were synced once more.
    in->changeMask = 0;
}

// ---- Preview watchdog ----
void dsyCreatePreviewWatchdog()
{
    // A second call keeps the existing watchdog, which may be running.
    if (dsyAcqPreviewWDog == nullptr)
        dsyAcqPreviewWDog = wdCreate();
    if (dsyAcqPreviewWDog == nullptr)
        sdtAssert("dsyAcqPreviewWDog");
}

void dsyPreviewStartTimer()
{
    dsyRecordCall("dsyPreviewStartTimer");
    // 45 ms in ticks. The cast cuts off the fraction and the 1 makes up for it: at 60 ticks a
    // second 2.7 becomes 2, then 3. The delay is thus never 0, even with a slow clock.
    previewDelay = static_cast<int32_t>(sysClkRateGet() * 0.045) + 1;
    // Starting a watchdog that is already running replaces its delay, so repeated calls push the
    // timeout back.
    if (dsyAcqPreviewWDog != nullptr)
        wdStart(dsyAcqPreviewWDog, previewDelay, previewExpired, 0);
}

void dsyPreviewCancelTimer()
{
    dsyRecordCall("dsyPreviewCancelTimer");
    if (dsyAcqPreviewWDog != nullptr)
        wdCancel(dsyAcqPreviewWDog);
}

int32_t dsyPreviewTimeout() { return 0; }
int32_t dsyPreviewLastDelay() { return previewDelay; }

// ---- Debugging ----
int dsyDbgFcn(int code) { return code; }
int dsyDbgFcn2(int code, int) { return code; }
int dsyDbgFcn3(int code, int, int) { return code; }

void dsyDbgSDT(const char* text, intptr_t, intptr_t, intptr_t)
{
    // The text goes in as an argument, so a percent sign in it is printed and not read as a
    // conversion.
    if (dsyDbgSDTFlag != 0)
        SYS_logMsg("%s\n", reinterpret_cast<_Vx_usr_arg_t>(text));
}

void dsyDbgSDT2(const char* format, intptr_t v1, intptr_t v2, intptr_t v3)
{
    // Here the text is the format itself, so its conversions must suit three integer-sized
    // arguments.
    if (dsyDbgSDTFlag != 0)
        SYS_logMsg(format, static_cast<_Vx_usr_arg_t>(v1), static_cast<_Vx_usr_arg_t>(v2),
                   static_cast<_Vx_usr_arg_t>(v3));
}

void initSampleWfm(int32_t kind)
{
    // Two sawtooth curves: kind 0 runs from -50 to 74 and repeats every 125 points, any other kind
    // from 5 to 29 every 25 points.
    for (int i = 0; i < DSY_SAMPLE_WFM_POINTS; ++i)
        SampleWfm[i] = static_cast<int16_t>(kind == 0 ? (i % 125) - 50 : (i % 25) + 5);
}

SHELL_VAR(dsyZVHPersistClears);
SHELL_VAR(dsySendModeChangeAtSyncingDone);
SHELL_VAR(dsyRedrawZoomBox);
SHELL_VAR(dsyCursorUpdateNeeded);
SHELL_VAR(dsyTrevanishReadOutSyncNecessary);
SHELL_VAR(dsyDbgSDTFlag);
SHELL_VAR(dsyAcqPreviewWDog);
SHELL_FUNC(dsyDbgFcn);
SHELL_FUNC(dsyDbgFcn2);
SHELL_FUNC(dsyDbgFcn3);
SHELL_FUNC(dsyDbgSDT);
SHELL_FUNC(dsyDbgSDT2);
SHELL_FUNC(initSampleWfm);
SHELL_FUNC(dsyPreviewLastDelay);
