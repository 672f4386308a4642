// The trace-data, global-modes and trigger-level syncs and the end of a batch:
// each compares the received record with the display's copy (ExecTD, ExecGM,
// ExecTL), copies what differs and turns each change into the redraws it needs.
// The display executor's task only.
#include <cstring>

#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_mask_hits.h"
#include "display/dsy_acq_reset.h"
#include "display/dsy_caret.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_markers.h"
#include "display/dsy_palette_sync.h"
#include "display/dsy_planes.h"
#include "display/dsy_sync.h"
#include "display/dsy_timers.h"
#include "display/dsy_trace_sup.h"
#include "display/dsy_trig_level_markers.h"
#include "display/dsy_trig_t_markers.h"
#include "display/dsy_vlimit_markers.h"
#include "display/meas_ind_update.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_trace_record.h"
#include "display/records/dsy_trig_level_record.h"
#include "mapper/up_data_sender.h"
#include "masks/mask_display.h"
#include "masks/mask_notifications.h"

namespace {
constexpr uint32_t dsyMgr_refUpdate = 0x014CC054;
constexpr uint32_t hardcopyMgr_toggle = 0x0171C170;
// kStart, kHardcopyExportStart, kHardcopyMaskStart and kDone arrive in hardcopyToggle; the two
// ready values are what dsySyncGM sends back.
constexpr uint32_t kStart = 0x002B4004;
constexpr uint32_t kDone = 0x000B8004;
constexpr uint32_t kHardcopyExportStart = 0x01714004;
constexpr uint32_t kHardcopyReady = 0x00C2C004;
constexpr uint32_t kHardcopyMaskStart = 0x01564004;
constexpr uint32_t kHardcopyMaskReady = 0x01560004;
constexpr uint32_t kXyzFormat = 0x0058C004;
constexpr uint32_t kFullScreen = 0x00A08004;
constexpr uint32_t kHalfScreen = 0x00A0C004;

// One value and an end of transmission on the immediate up-data queue.
void sendImmediateLong(uint32_t parameter, int32_t value)
{
    // One lock spans the value and its end of transmission, so another producer that takes the
    // lock can't slip a value in between.
    upQueueLock(UPQ_IMMEDIATE);
    upQueueLong(UPQ_IMMEDIATE, parameter, value);
    eotImmediate();
    upQueueUnlock(UPQ_IMMEDIATE);
}

// Copies from into to; true when they differed.
template <typename T>
bool take(T& to, const T& from)
{
    // Bytes are compared, not values: a NaN with the same bits counts as unchanged and causes no
    // endless redraws, while 0.0f and -0.0f count as different.
    if (std::memcmp(&to, &from, sizeof to) == 0)
        return false;
    to = from;
    return true;
}
}  // namespace

// ---- Trace data ----
void dsySyncTD(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncTD", identifier);
    auto* in = static_cast<DsyTraceRecord*>(received);
    const int32_t maskSource = dsyMaskSource(ptrMask);
    bool chanChanged = false;
    bool mathChanged = false;
    bool refChanged = false;
    // Ends as soon as no bit is left. With changedTraces 0x0104, trace 2 is handled as a channel,
    // 0x0100 remains, trace 8 is handled as a reference, and the loop stops before trace 9.
    for (int32_t i = 0; i < DSY_EXEC_TRACES && in->changedTraces != 0; ++i) {
        const auto bit = static_cast<uint16_t>(1u << i);
        if ((in->changedTraces & bit) == 0)
            continue;
        // Cleared in the received record itself, so another sync of the same bytes doesn't handle
        // the trace twice.
        in->changedTraces = static_cast<uint16_t>(in->changedTraces & ~bit);
        const uint32_t state = in->traceState[i];
        bool changed = false;
        // A state that is neither ON nor OFF leaves the flag as it was, and only a real transition
        // sets changed.
        if (state == dsyenum::ON && ExecTD.traceOn[i] == 0) {
            ExecTD.traceOn[i] = 1;
            changed = true;
        } else if (state == dsyenum::OFF && ExecTD.traceOn[i] != 0) {
            ExecTD.traceOn[i] = 0;
            changed = true;
            // Hits are wiped only if the trace going off is the source of a displayed mask. The
            // test for -1 comes first so that the cast never passes it on to ChannelToSlotId.
            if (maskSource != -1 && dsyMaskDisplayState(ptrMask) == static_cast<int32_t>(dsyenum::ON) &&
                ChannelToSlotId(static_cast<uint32_t>(maskSource)) == i)
                dsyClearMaskHitDisplay();
        }
        // Also runs when the flag already agreed with the state, for instance after dsySetTraceOn,
        // which writes traceOn ahead of the sync.
        if (state == dsyenum::ON || state == dsyenum::OFF) {
            dsyToggleChannelMarker(i, state);
            UpdateMeasIndicators();
        }
        if (!changed)
            continue;
        // Indices 0 to 3 are channels, 4 to 7 maths, 8 to 11 references. The global flags last
        // until changesInChanList and its siblings read them; the local ones steer only the end of
        // this function.
        if (i < 4) {
            chanChanged = true;
            chanStateChanged = 1;
            dsyUpdateTraceVLimitMarker(i);
        } else if (i < 8) {
            mathChanged = true;
            mathStateChanged = 1;
        } else {
            refChanged = true;
            refStateChanged = 1;
            dsyRefTraceSwitched();
            dsyReqStaticWfmRedraw();
        }
    }
    UpdateMainTrigLevels();
    UpdateDelayTrigLevel();
    // Taken whole, whatever bits were set; dsyTraceIsOn answers from it for channels, maths and
    // the histogram.
    std::memcpy(ExecTD.activation, in->activation, sizeof ExecTD.activation);
    // Math 4 is not among the traces that keep a live frame coming.
    bool liveOn = false;
    for (int t = 0; t < 7; ++t)
        liveOn = liveOn || ExecTD.traceOn[t] != 0;
    if (!liveOn)
        dsyForceWfmFlush = 1;
    // True only when this sync changed a reference and none is on any more, that is, when the last
    // one went off.
    if (refChanged && !dsyRefPlaneActive()) {
        dsyVAInUpdate = 1;
        return;
    }
    // Reads the copy kept by dsySyncGM. Until its first sync that copy holds the fill from
    // dsyInitGM, which differs from OFF and so counts as persistence on.
    if ((chanChanged || mathChanged) && dsyExecGM()->persistence != dsyenum::OFF) {
        dsyArmPersistenceClear(true);
        dsyVAInUpdate = 1;
    }
}

// ---- Global modes ----
void dsySyncGM(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncGM", identifier);
    const auto* in = static_cast<const DsyGlobalModesRecord*>(received);
    DsyGlobalModesRecord* gm = dsyExecGM();
    bool palette = false;
    bool staticRedraw = false;

    // take must stand left of the ||. Reversed, the short circuit would skip copies once the flag
    // was true, and the stale fields would show up as changes at a later sync.
    for (int r = 0; r < 4; ++r)
        palette = take(gm->refImpDimCnt[r], in->refImpDimCnt[r]) || palette;
    palette = take(gm->palette[0], in->palette[0]) || palette;
    palette = take(gm->palette[1], in->palette[1]) || palette;
    staticRedraw = take(gm->intensity[0], in->intensity[0]) || staticRedraw;
    staticRedraw = take(gm->intensity[1], in->intensity[1]) || staticRedraw;
    palette = take(gm->paletteInUse, in->paletteInUse) || palette;
    palette = take(gm->mathColor, in->mathColor) || palette;
    palette = take(gm->refColor, in->refColor) || palette;
    if (take(gm->trigTState, in->trigTState))
        UpdateTrigTMarkers();
    // take has already stored the new format when the branch tests gm->format.
    if (take(gm->format, in->format)) {
        if (gm->format == dsyenum::XY_FORMAT || gm->format == kXyzFormat)
            dsyTurnOffAcqMarkers();
        else
            dsyTurnOnAcqMarkers();
        dsyArmPersistenceClear(true);
        staticRedraw = true;
    }
    if (take(gm->uiStyle, in->uiStyle)) {
        // Only noted here; dsySyncingDone drops the transform history once for the whole batch and
        // resets the flag.
        bStyleChanged = 1;
        staticRedraw = true;
    }
    staticRedraw = take(gm->interpolationFilter, in->interpolationFilter) || staticRedraw;
    // Stored without a redraw of their own. In this function a persistence clear is armed only by
    // a new format or a new reset count.
    take(gm->persistence, in->persistence);
    take(gm->persistenceTime, in->persistenceTime);
    staticRedraw = take(gm->intensityInUse, in->intensityInUse) || staticRedraw;
    take(gm->autoBright, in->autoBright);
    if (take(gm->gratType, in->gratType))
        dsyRedrawGrat();

    // The reference update request is consumed: writing 0 back makes the next
    // request a fresh change.
    gm->refUpdate = in->refUpdate;
    // Tested by value, not by difference, so a nonzero request is served even if the copy already
    // held it.
    if (gm->refUpdate != 0) {
        staticRedraw = true;
        sendImmediateLong(dsyMgr_refUpdate, 0);
        dsyRedrawZoomBox = 1;
        dsyRequestCursorUpdate();
    }
    gm->hardcopyToggle = in->hardcopyToggle;
    // Also tested by value: while the record still holds a start value, each further sync of this
    // item sends the ready answer again.
    if (gm->hardcopyToggle == kStart || gm->hardcopyToggle == kHardcopyExportStart)
        sendImmediateLong(hardcopyMgr_toggle, static_cast<int32_t>(kHardcopyReady));
    else if (gm->hardcopyToggle == kHardcopyMaskStart)
        sendImmediateLong(hardcopyMgr_toggle, static_cast<int32_t>(kHardcopyMaskReady));
    else if (gm->hardcopyToggle == kDone)
        maskTest_hardCopyDone();

    if (take(gm->gratSize, in->gratSize) && (gm->gratSize == kFullScreen || gm->gratSize == kHalfScreen))
        dsyGlyphMgrUpdateAll();
    settingsChanged = 1;
    // Only inequality matters, so a counter that wraps round still registers as a reset.
    if (take(gm->persistenceResetCount, in->persistenceResetCount))
        dsyArmPersistenceClear(true);
    // Changes gathered above lead to one request, which dsySyncingDone commits at the end of the
    // batch.
    if (staticRedraw)
        dsyReqStaticWfmRedraw();
    if (palette)
        dsyUpdatePalette();
}

// ---- Trigger levels ----
void dsySyncTrigLevel(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncTrigLevel", identifier);
    const auto* in = static_cast<const DsyTrigLevelRecord*>(received);
    auto* tl = static_cast<DsyTrigLevelRecord*>(dsyWorkingRecord(identifier));
    if (take(tl->trigBarStyle, in->trigBarStyle))
        UpdateTriggerLevelMarkers();
    bool sourceChanged = false;
    for (int32_t e = 0; e < DSY_TRIG_MAIN_ELEMENTS; ++e) {
        if (take(tl->mainSource[e], in->mainSource[e])) {
            UpdateMainTrigLevel(e);
            sourceChanged = true;
        }
    }
    // One marker update serves however many elements changed their source.
    if (sourceChanged)
        UpdateTrigTMarkers();
    if (take(tl->delaySource, in->delaySource))
        UpdateDelayTrigLevel();
    // Levels follow the sources because the position is worked out with tl->mainSource[e], which
    // must already be the new one when both arrive together.
    for (int32_t e = 0; e < DSY_TRIG_MAIN_ELEMENTS; ++e) {
        if (take(tl->mainLevel[e], in->mainLevel[e])) {
            dsyUpdateMainTLevelPos(tl->mainSource[e], e, tl->mainLevel[e]);
            UpdateMainTrigLevel(e);
        }
    }
    if (take(tl->delayLevel, in->delayLevel)) {
        dsyUpdateDelayTLevelPos(tl->delaySource, tl->delayLevel);
        UpdateDelayTrigLevel();
    }
    // Three fields, at most one caret update; take again stands on the left so that each is
    // copied.
    bool caret = take(tl->mainDelayMode, in->mainDelayMode);
    caret = take(tl->mainHRef, in->mainHRef) || caret;
    caret = take(tl->mainDelayHRef, in->mainDelayHRef) || caret;
    if (caret)
        UpdateCaret();
}

// ---- End of a batch ----
void dsySyncingDone()
{
    dsyRecordCall("dsySyncingDone");
    // Comes after the batch's syncs, so their separate redraw requests are committed together.
    dsyCommitStaticWfmRedraw();
    if (bStyleChanged != 0) {
        dsyInvalidateTxfmHistory();
        bStyleChanged = 0;
    }
    dsyDrawRequestedMask(ptrMask);
    dsyDrawMaskSelectedVertex(ptrMask);
    // Raised last, after the batch's redraw and mask calls have returned.
    dsySyncingDoneCount = dsySyncingDoneCount + 1;
}
