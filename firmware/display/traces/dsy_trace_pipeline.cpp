// The trace pipeline: for each granted set, the frame's settings CRC, the update
// plane's preparation, then per waveform the common set-up, the state cache, the
// planned work list and its jobs (trace cooking and drawing through the trace
// engine, pixmaps, overlays). All state is static; the display executor's task only.
#include "display/dsy_trace_pipeline.h"

#include <cstdio>
#include <cstring>

#include "acquisition/interp/interp_lib.h"
#include "display/driver/dsy_crc.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_plane_ops.h"
#include "display/driver/dsy_sornel_tables.h"
#include "display/driver/dsy_trace_engine.h"
#include "display/dsy_cook.h"
#include "display/dsy_acq_reset.h"
#include "display/dsy_cursor_ticks.h"
#include "display/dsy_cursors.h"
#include "display/dsy_caret.h"
#include "display/dsy_color_sources.h"
#include "display/dsy_trig_level_markers.h"
#include "display/dsy_trig_t_markers.h"
#include "display/dsy_draw.h"
#include "display/dsy_trace_sup.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_histogram.h"
#include "display/dsy_markers.h"
#include "display/dsy_overlay_jobs.h"
#include "display/dsy_pixmap.h"
#include "display/dsy_planes.h"
#include "display/dsy_trevanish_readout.h"
#include "display/dsy_tx.h"
#include "display/dsy_vlimit_markers.h"
#include "display/dsy_work_list.h"
#include "display/dsy_zvh.h"
#include "display/meas_ind_update.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_histo_mode_record.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_trig_level_record.h"
#include "display/dsy_zoom_box.h"
#include "display/records/dsy_zoom_records.h"
#include "display/dsy_sync.h"
#include "masks/dsy_mask_support.h"
#include "masks/mask_display.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_slot_interface.h"

// One record serves every waveform in turn. A field that a step doesn't rewrite keeps its value
// from the waveform before.
DsyTraceSetup dsyTraceMode = {};
DsyTracePosition dsyTracePosition = {0, 0};
WfmFacade* dsyWfmSetTable[DSY_TRACES] = {};
DsyWfmStateCache theDsyWfmStateCache = {};
int32_t dsyWfmStateCacheInitNeeded = 1;
// The numbers are 1-based and 0 means no pair. Row 1 is channel 2: its partner number 1 is looked
// up at place 0 of dsyWfmSetTable.
const DsyYXPair dsyYXPair[DSY_TRACES] = {
    {0, 0}, {2, 1}, {0, 0}, {4, 3},     // channel 2 against 1, 4 against 3
    {0, 0}, {0, 0}, {0, 0}, {0, 0},     // maths
    {0, 0}, {10, 9}, {0, 0}, {12, 11},  // reference 2 against 1, 4 against 3
};
uint16_t sDsyCurCRC[2] = {0, 0};
int16_t dsyRedrawFlags[2] = {1, 1};
const WfmFacade* dsyBogusHeader = nullptr;
uint64_t ullCurrTransID = 0, ullPrevTransID = 0;
int32_t dsyPixMapRefInZoomClear = 0;
int32_t dsyRestartBrightAverage = 0;
double dsyLiveHpos = 0.0, dsyStaticHpos = 0.0;
// What each trace and view was last cooked with. dsyCookTrace compares against these three to
// decide when the averaged intensity counts no longer apply.
double dsyPreviousZoomHzScale[DSY_TRACES][9] = {};
uint32_t dsyPreviousRL[DSY_TRACES][9] = {};
uint16_t dsyPreviousFormat[DSY_TRACES][9] = {};
int32_t dsyFramesDrawn[16] = {};
int32_t dsyFramesDrawnCount = 0;
int32_t dsyLastFrameHighlighted = 0;

namespace {

constexpr int32_t kHistogramSlot = 22;
constexpr uint16_t kUpdatePlane = 8;
constexpr uint16_t kPriorityOver = 3;
constexpr uint16_t kPriorityCombine = 1;
constexpr int16_t kClipMargin = 5;
constexpr uint32_t kCurveSelectMask = 0x0C000000u;   // curve-state bits 27..26
constexpr uint32_t kCurveHidden = 0x04000000u;       // 01: nothing visible

// The previous transform entry drawn (view, trace); -1: none.
int32_t previousView = -1, previousTrace = -1;

// The waveform enumerators of the 12 traces, in trace order.
constexpr uint32_t kWfmEnum[DSY_TRACES] = {0x00448004, 0x0044C004, 0x00450004, 0x00454004,
                                           0x00484004, 0x00488004, 0x0048C004, 0x006AC004,
                                           0x004A0004, 0x004A4004, 0x004A8004, 0x004AC004};

int32_t traceOfEnum(uint32_t e)
{
    for (int32_t k = 0; k < DSY_TRACES; ++k)
        if (kWfmEnum[k] == e)
            return k;
    return -1;
}

bool isReference(int32_t trace) { return 8 <= trace && trace < DSY_TRACES; }
bool isPixmapType(uint16_t wfmDataType) { return wfmDataType == WFMDATA_PIXMAP || wfmDataType == WFMDATA_ZIZIR; }

// A channel the fast raster hardware draws.
bool isZvhChannel(int32_t trace) { return trace < 4 && dsyZVHActive() != 0; }

// Every slot of the multi-zoom copy counts, not only the zooms the settings fill.
bool zoomWindowOn(int32_t z) { return z >= 1 && z <= DSY_ZOOM_SLOTS && ExecMultiZGD[z - 1].state == dsyenum::ON; }

// Hashes the raw bytes and continues from the given CRC, so the order of calls and the width of
// the type both affect the result. A type with padding must not be passed: its padding bytes could
// change the CRC without a change of value.
template <typename T>
uint16_t crcOf(const T& value, uint16_t crc)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    for (size_t k = 0; k < sizeof(T); ++k)
        crc = dsyCRC16(bytes[k], crc);
    return crc;
}

void drawFrame(const WfmFacade* w, uint16_t frame, DsyTraceSetup* setup, const WfmFacade* x)
{
    // The log keeps the first 16 frame numbers of a cook, while the count goes on past 16; a
    // reader must limit its index.
    if (dsyFramesDrawnCount < 16)
        dsyFramesDrawn[dsyFramesDrawnCount] = frame;
    ++dsyFramesDrawnCount;
    // An interpolated frame goes out through doInterp, which takes no X waveform. The X samples
    // are passed along only on the direct path below.
    if (interpArgs.isInterp != 0) {
        const DsyGlobalModesRecord* gm = dsyExecGM();
        doInterp(w, frame, setup, gm->interpolationFilter, gm->uiStyle);
        return;
    }
    if (iDbg != 0)
        printf("No interp calling dsyTRProcess()\n");
    dsyTRProcess(dsyFrameData(w, frame), setup, x != nullptr ? dsyFrameData(x, frame) : nullptr);
}

}  // namespace

int32_t dsyTraceIndexOf(const WfmFacade* waveform)
{
    const int32_t slot = wfmGetSlotID(waveform);
    // A set without a waveform record has nothing to draw.
    if (wfmGetNumberOfWaveformsInSet(waveform) == 0)
        return -1;
    // Slots 1 to 12 become 0 to 11. The histogram slot 22 also gives -1, so callers that want it
    // must test for it separately.
    return (1 <= slot && slot <= DSY_TRACES) ? slot - 1 : -1;
}

// Besides computing the CRC, this advances the acquisition-reset state for live waveforms, so an
// extra call is not free of effects. The acquisition counter goes in with the settings, which
// makes new data count as a change too.
uint16_t dsyTraceSettingsCRC(const WfmFacade* w)
{
    if (w == nullptr)
        return 0;
    uint16_t crc = 0;
    crc = crcOf(wfmGetAcquisitionCounter(w), crc);
    crc = crcOf(wfmGetImplicitDimensionUserViewScale(w, 0, 0), crc);
    crc = crcOf(static_cast<double>(wfmGetImplicitDimensionUserViewPointDensity(w, 0, 0)), crc);
    crc = crcOf(wfmGetImplicitDimensionUserViewDsyFocusPoint(w, 0, 0), crc);
    crc = crcOf(wfmGetImplicitDimensionUserViewOffset(w, 0, 0), crc);
    crc = crcOf(wfmGetHorizontalReference(w, 0, 0), crc);
    crc = crcOf(wfmGetExplicitDimensionUserViewScale(w, 0, 0), crc);
    crc = crcOf(wfmGetExplicitDimensionUserViewPointDensity(w, 0, 0), crc);
    crc = crcOf(wfmGetExplicitDimensionUserViewOffset(w, 0, 0), crc);
    crc = crcOf(dsyTrevanishNumber(w), crc);
    const DsyGlobalModesRecord* gm = dsyExecGM();
    crc = crcOf(gm->format, crc);
    crc = crcOf(gm->uiStyle, crc);
    crc = crcOf(gm->intensity[0], crc);
    crc = crcOf(gm->persistence, crc);
    const ZoomGeneralRecord* zoom = dsyExecZGD();
    crc = crcOf(zoom->state, crc);
    crc = crcOf(zoom->windowSize, crc);
    // The skid after an acquisition reset ends with the first newer live waveform.
    if (!wfmIsWfmSetStatic(w)) {
        // While a reset is being waited out, ullPrevTransID holds the last id from before it. The
        // first higher id ends the wait, with 1 if resets are still pending and 2 if not; that
        // pass leaves ullPrevTransID alone, and the next one catches up. The lock keeps the test
        // and the update together.
        const uint64_t id = wfmGetTransactionId(w);
        dsyResetStateLock();
        if (dsyAcqResetOccurred != 0 && dsySkidIsOver == 0 && id > ullPrevTransID)
            dsySkidIsOver = ldsyResetPendingCount != 0 ? 1 : 2;
        else
            ullPrevTransID = id;
        dsyResetStateUnlock();
    }
    return crc;
}

void dsyPlanPrepWork(int16_t* redrawFlags)
{
    // All places of the table are hashed in fixed order, an absent trace as 0, so switching a
    // trace on or off changes the result as well. The flag is only ever lowered here: the caller
    // must set it to 1 first. redrawFlags[1] is not touched.
    uint16_t crc = 0;
    for (int32_t t = 0; t < DSY_TRACES; ++t)
        crc = crcOf(dsyTraceSettingsCRC(dsyWfmSetTable[t]), crc);
    if (crc == sDsyCurCRC[0])
        redrawFlags[0] = 0;
    else
        sDsyCurCRC[0] = crc;
}

void dsyClearFrameCRC()
{
    sDsyCurCRC[0] = 0;
    sDsyCurCRC[1] = 0;
}

uint16_t dsyFrameCRC() { return sDsyCurCRC[0]; }

// Finds the X partner in dsyWfmSetTable, which must already hold the whole set. Both waveforms
// must be 16-bit vectors; otherwise the result is null and the trace is cooked against time. For
// channel 2 the trace is 1, its partner number 1, and the waveform returned is that at place 0.
const WfmFacade* dsyGetWfmPtrX(const WfmFacade* y)
{
    auto sampled16 = [](const WfmFacade* w) {
        return wfmGetCurveDataType(w) == EXPLICIT_INT16 && wfmGetWaveformDataType(w, 0) == WFMDATA_VECTOR;
    };
    const int32_t trace = dsyTraceIndexOf(y);
    if (trace < 0 || !sampled16(y) || dsyYXPair[trace].own == 0)
        return nullptr;
    const WfmFacade* x = dsyWfmSetTable[dsyYXPair[trace].xPartner - 1];
    return (x != nullptr && sampled16(x)) ? x : nullptr;
}

void dsySetupCommonTraceFactors(const WfmFacade* w)
{
    DsyTraceSetup& s = dsyTraceMode;
    const int32_t slot = wfmGetSlotID(w);
    // The histogram needs only its trace id. The other fields keep the values of the waveform
    // before it.
    if (slot == kHistogramSlot) {
        s.usTraceID = DSY_HISTOGRAM_TRACE;
        return;
    }
    const int32_t trace = slot - 1;
    const DsyGlobalModesRecord* gm = dsyExecGM();
    s.usTraceID = static_cast<uint16_t>(trace);
    s.curveDataType = static_cast<uint16_t>(wfmGetCurveDataType(w));
    s.wfmDataType = static_cast<uint16_t>(wfmGetWaveformDataType(w, 0));
    const bool pixmap = isPixmapType(s.wfmDataType);
    s.intensity = static_cast<uint16_t>(pixmap ? gm->intensity[1] : gm->intensity[0]);
    s.frameNumber = pixmap ? 0 : dsyTrevanishNumber(w);
    if (pixmap)
        s.accumulatedCount = wfmGetAccumulatedWfmCnt(w, 0);
    s.curveStorageType = static_cast<uint32_t>(wfmGetCurveStorageType(w));
    if (gm->format == dsyenum::YT_FORMAT) {
        if (gm->uiStyle == dsyenum::DOT_STYLE || gm->uiStyle == dsyenum::INTENSIFIED_STYLE)
            s.usFormat = 1;
        else if (gm->uiStyle == dsyenum::VECTOR_STYLE)
            s.usFormat = 0;
    } else {
        s.usFormat = 2;
    }
    s.autoBright = gm->autoBright;
    // An unknown enumerator or a selected reference falls back to 0, so channel 1 then counts as
    // selected and gets the higher priority when persistence is off.
    const int32_t selected = traceOfEnum(dsyExecAM()->lastSelectedWfm);
    s.selectedChannel = static_cast<uint16_t>(selected < 0 || isReference(selected) ? 0 : selected);
    s.usPriority = (gm->persistence == dsyenum::OFF && trace == s.selectedChannel) ? kPriorityOver
                                                                                   : kPriorityCombine;
    // Static references in slots 9 to 12 go to destinations 2 to 5, a range dsyCookTrace tests for
    // again when it draws a zoom. Everything else, a reference that isn't static included, goes to
    // the update plane.
    s.usDestSpace = (isReference(trace) && wfmIsWfmSetStatic(w)) ? static_cast<uint16_t>(slot - 7) : kUpdatePlane;
}

void dsyCharacterizeWfmState(const WfmFacade* w)
{
    DsyWfmStateCache& c = theDsyWfmStateCache;
    // The pass that initializes the cache doesn't examine its waveform: it reports no new data and
    // index -1. The counter isn't stored either, so the next draw of that waveform compares
    // against 0.
    if (dsyWfmStateCacheInitNeeded != 0) {
        std::memset(c.acqCount, 0, sizeof c.acqCount);
        c.newData = 0;
        c.zeroAccum = 0;
        c.currentIndex = -1;
        dsyWfmStateCacheInitNeeded = 0;
        return;
    }
    const int32_t index = slotIdToWaveformIndex(wfmGetSlotID(w));
    c.currentIndex = index;
    const uint32_t accumulated = wfmGetAccumulatedWfmCnt(w, 0);
    c.zeroAccum = accumulated == 0 ? 1 : 0;
    // References count as new on every draw. They return before the decay flag is touched, so it
    // stays as the last live waveform set it.
    if (wfmIsSlotAReference(w)) {
        c.newData = 1;
        return;
    }
    if (index < 0 || index >= 30)
        return;
    const uint64_t counter = wfmGetAcquisitionCounter(w);
    // A changed counter is stored even when nothing has accumulated, but newData then stays 0 and
    // zeroAccum tells the planner about that case.
    if (counter == c.acqCount[index]) {
        c.newData = 0;
        iDsySkipDecayThisCycle = 1;
    } else {
        c.acqCount[index] = counter;
        c.newData = accumulated != 0 ? 1 : 0;
        iDsySkipDecayThisCycle = 0;
    }
}

void dsyResetWfmState(int32_t waveformIndex)
{
    if (0 <= waveformIndex && waveformIndex < 30)
        theDsyWfmStateCache.acqCount[waveformIndex] = 0;
}

// Builds the list that dsyProcessTrace works off from front to back, so the order of the appends
// is the order of execution. It reads dsyTraceMode and the state cache, which must already
// describe this waveform. Every path caps the list and resets the read position; without that,
// entries left from an earlier waveform could run.
void dsyPlanTraceWork(const WfmFacade* w, const int16_t* redrawFlags)
{
    DsyWorkList* wl = &DsyWList;
    dsyWLClear(wl);
    const int32_t slot = wfmGetSlotID(w);
    // A record without samples gets an empty list, and dsyProcessTrace ends at its first call.
    if (slot != kHistogramSlot && wfmGetRecordLength(w) == 0) {
        dsyBogusHeader = w;
        dsyWLCapOff(wl);
        // Read from the start: what lies past the end marker is no job of this record.
        dsyWLReset(wl);
        return;
    }
    if (slot == kHistogramSlot) {
        const DsyHistoModeRecord* histo = dsyExecHM();
        if (histo->state != dsyenum::OFF && histo->state != 0 && histo->displayState == dsyenum::ON)
            dsyWLAppend(wl, DSY_WL_HISTOGRAM);
        dsyWLCapOff(wl);
        dsyWLReset(wl);
        return;
    }
    const int32_t trace = slot - 1;
    const DsyTraceSetup& s = dsyTraceMode;
    const bool pixmap = isPixmapType(s.wfmDataType);
    const bool zoom = dsyZoomOn();
    const bool zvh = dsyZVHActive() != 0;
    const bool drawable = s.drawEnable == 1;
    const bool maskSource = dsyMaskSource(ptrMask) == static_cast<int32_t>(kWfmEnum[trace]);
    const DsyWfmStateCache& cache = theDsyWfmStateCache;
    // No jobs are planned for a pixmap while zoom is on, or for an XY trace while the fast raster
    // is active.
    if (dsyTraceIsOn(trace, 0) != 0 && !(pixmap && zoom) && !(s.usFormat == 2 && zvh)) {
        if (sDisplayTempl0 != 0 && maskSource && (cache.newData != 0 || cache.zeroAccum != 0))
            dsyWLAppend(wl, DSY_WL_LOCKED_MASK);
        // A fast-raster channel gets one draw job and no zoom jobs. In dsyCookTrace that job only
        // stores the transform and sends nothing to the trace engine.
        if (isZvhChannel(trace)) {
            dsyWLAppend(wl, DSY_WL_DRAW_TRACE);
        } else {
            // The mask job must precede the draw jobs: it may set the autofit offsets, and the
            // first draw after it takes and clears them.
            if (sDisplayTempl0 != 0 && maskSource && cache.newData != 0 &&
                (dsyMaskCountHighlightHitsState() != 0 || dsyMaskAutofitMode(ptrMask) == static_cast<int32_t>(dsyenum::ON) ||
                 dsyOneAutofitRequired != 0))
                dsyWLAppend(wl, DSY_WL_APPLY_MASK);
            if (pixmap) {
                dsyWLAppend(wl, DSY_WL_DRAW_PIXMAP);
            } else {
                // With optimization on, the main view of a live trace is skipped when the frame's
                // CRC is unchanged. References are drawn regardless, and the zoom jobs below don't
                // look at the flag.
                if (DsyEnableTraceDrawOptimize == 0 || redrawFlags[0] != 0 || isReference(trace))
                    dsyWLAppend(wl, DSY_WL_DRAW_TRACE);
                if (zoom)
                    for (int32_t z = DSY_ZOOM_SLOTS; z >= 1; --z)
                        if (zoomWindowOn(z))
                            dsyWLAppend(wl, static_cast<uint16_t>(DSY_WL_DRAW_TRACE + (z << DSY_WL_ZOOM_SHIFT)));
            }
        }
        dsyWLAppend(wl, DSY_WL_MARKERS);
        const auto* tl = static_cast<const DsyTrigLevelRecord*>(dsyWorkingRecord(DSY_TRIG_LEVEL_ITEM));
        if (DsyAddToWorkList.flag[DSY_WL_SW_TRIG_T] != 0 && drawable &&
            (tl->mainSource[0] == kWfmEnum[trace] || isReference(trace)))
            dsyWLAppend(wl, DSY_WL_TRIG_T_MARKER);
        if (trace >= 4)
            dsyWLAppend(wl, DSY_WL_MATH_REF_SOURCES);
        if (DsyAddToWorkList.flag[DSY_WL_SW_TRIG_LEVEL] != 0) {
            // One match is enough, whether the trace is the delay source or any of the main
            // sources.
            bool source = tl->delaySource == kWfmEnum[trace];
            for (uint32_t src : tl->mainSource)
                source = source || src == kWfmEnum[trace];
            if (source)
                dsyWLAppend(wl, DSY_WL_TRIG_LEVEL);
        }
        if (dsySpectralGatesPending())
            dsyWLAppend(wl, DSY_WL_SPECTRAL_GATES);
        // Cursor ticks are queued after the draws because they read the columns of the latest
        // interpolated draw, which would otherwise be those of the previous pass.
        if (drawable)
            dsyCursorTicksWorkListAddsHook(wl, w);
        dsyTrevanishROWorkListAddsHook(wl, w);
        dsyZoomBoxWorkListAddsHook(wl, w);
        dsyCursorWorkListAddsHook(wl, w);
    } else if (isReference(trace) && dsyPixMapRefInZoomClear != 0) {
        // The reference isn't drawn, but its plane may still show the earlier picture. The flag is
        // cleared afterwards, so the plane is wiped once and not on every pass.
        dsyDisStartClear(DSYCP_ST_CLEAR, DSYCL_REF);
        dsyWPApplyNextPlane();
        dsyPixMapRefInZoomClear = 0;
    }
    dsyWLCapOff(wl);
    dsyWLReset(wl);
}

// The order matters: the plan reads the draw enable, the common factors and the cache state, so it
// comes last.
void dsySetupWfm(const WfmFacade* w, const int16_t* redrawFlags)
{
    WfmCurveStateFlags flags;
    wfmGetCurveStateFlags(w, &flags, 0, 0);
    // Only the value 01 in bits 27 and 26 hides the curve. A word of 0x04000000 gives 0, while
    // 0x0C000000 or 0 gives 1.
    dsyTraceMode.drawEnable = (flags.word & kCurveSelectMask) == kCurveHidden ? 0 : 1;
    dsySetupCommonTraceFactors(w);
    dsyCharacterizeWfmState(w);
    dsyPlanTraceWork(w, redrawFlags);
}

// Runs one job per call and returns nonzero once the list is finished, which ends the caller's
// loop. An empty list returns 1 at once.
int32_t dsyProcessTrace(const WfmFacade* w, const WfmFacade* x)
{
    DsyWorkList* wl = &DsyWList;
    const int16_t item = dsyWLGet(wl);
    if (item == -1)
        return 1;
    const int32_t trace = dsyTraceMode.usTraceID;
    // The job number sits in the low bits and the zoom number above it; zoom 0 is the main view.
    const int32_t zoom = (item >> DSY_WL_ZOOM_SHIFT) & 0xF;
    switch (item & DSY_WL_JOB_MASK) {
    case DSY_WL_DRAW_TRACE: {
        dsyCookTrace(w, &dsyTraceMode, zoom, dsyAutofitHorzOffset, dsyAutofitVertOffset, x);
        // The offsets apply to a single draw. Left in place, they would shift the following zooms
        // and waveforms too.
        dsyAutofitHorzOffset = 0;
        dsyAutofitVertOffset = 0.0;
        if (zoom != 0) {
            // Read back after cooking, because dsyCookTrace has just stored the new position in
            // this entry. Traces 0 to 7 are live, the rest references.
            const double hpos = dsyTxGetEntry(trace, zoom).horzPos;
            if (trace < 8)
                dsyLiveHpos = hpos;
            else
                dsyStaticHpos = hpos;
        }
        UpdateCaret();
        break;
    }
    case DSY_WL_CURSOR1_TICKS:
        dsyCondRedrawCursorTicks(w, 1, dsyInterpOutput(w));
        break;
    case DSY_WL_CURSOR2_TICKS:
        dsyCondRedrawCursorTicks(w, 2, dsyInterpOutput(w));
        break;
    case DSY_WL_TIME_STAMP1:
        dsyCondUpmapTrevanishTSreadOut(w, 3);
        break;
    case DSY_WL_TIME_STAMP2:
        dsyCondUpmapTrevanishTSreadOut(w, 4);
        break;
    case DSY_WL_MARKERS:
        dsyUpdateMarker(w);
        dsyUpdateTraceVLimitMarker(trace);
        UpdateMeasIndicators();
        break;
    case DSY_WL_TRIG_T_MARKER:
        UpdateTrigTPosition(w);
        break;
    case DSY_WL_MATH_REF_SOURCES:
        UpdateSourceSlots(w);
        break;
    case DSY_WL_HISTOGRAM:
        dsyUpdateHistoDispBox(w);
        UpdateMeasIndicators();
        break;
    case DSY_WL_DRAW_PIXMAP: {
        // Pixmaps know only two views, so any zoom number maps to view 1. The entry is a copy:
        // without the put below, cursors and measurements would go on converting with the old
        // transform.
        const int32_t view = zoom != 0 ? 1 : 0;
        DsyTxEntry entry = dsyTxGetEntry(trace, view);
        dsyCookPixmap(w, &dsyTraceMode, &entry, view);
        dsyTxPutEntry(trace, view, entry);
        break;
    }
    case DSY_WL_TRIG_LEVEL:
        dsyUpdateTrigLevelPos(w);
        break;
    case DSY_WL_ZOOM_BOX:
        dsyRedrawZmBox();
        break;
    case DSY_WL_SPECTRAL_GATES:
        dsyCondRedrawSpectralGates(w);
        break;
    case DSY_WL_ALL_CURSORS:
        dsyRedrawCursors(1);
        break;
    case DSY_WL_APPLY_MASK:
        if (isPixmapType(dsyTraceMode.wfmDataType))
            dsyApplyPixmapToMask(w, &dsyTraceMode, &dsyAutofitHorzOffset, &dsyAutofitVertOffset);
        else
            dsyApplyWfmToMask(w, &dsyTraceMode, &dsyAutofitHorzOffset, &dsyAutofitVertOffset, x);
        break;
    case DSY_WL_LOCKED_MASK:
        dsyRecordCall("dsyDrawLockedMask", trace);
        dsyDrawLockedMask(ptrMask, w, &dsyTraceMode, &dsyMaskIgnoreOffsetCount);
        break;
    default:
        break;
    }
    // Tested after the job, so the loop stops right behind the last item without another read.
    return dsyWLTestEOL(wl);
}

// Cooks one view of a trace: it averages the intensity counts of the previous draw, computes this
// view's transform and stores it, then sends the frames to the trace engine. The transform is
// stored even when nothing is drawn, so cursors and measurements can still convert.
void dsyCookTrace(const WfmFacade* w, DsyTraceSetup* setup, int32_t zoom, int16_t horzPixelOffset,
                  double vertPixelOffset, const WfmFacade* x)
{
    // The set-up steps get the record to modify, so the enable is saved here and put back after
    // the draw; the next view of the waveform then starts from the original value.
    const uint16_t drawEnable = setup->drawEnable;
    const int32_t trace = dsyTraceIndexOf(w);
    SYS_ASSERT(0 <= trace && trace < DSY_TRACES && 0 <= zoom && zoom < DSY_TX_VIEWS);
    dsyFramesDrawnCount = 0;
    dsyLastFrameHighlighted = 0;
    // Intensity counts of the accumulation display, averaged into the last entry drawn.
    if (previousView >= 0 && setup->usType == 1) {
        DsyTxEntry prev = dsyTxGetEntry(previousTrace, previousView);
        int32_t min = dsySornelGetMinCount();
        int32_t max = dsySornelGetMaxCount();
        // After a restart the raw counts replace the old average, so that values from other
        // settings don't linger in it.
        if (dsyRestartBrightAverage != 0 && max >= min) {
            prev.minCount = min;
            prev.maxCount = max;
            dsyRestartBrightAverage = 0;
        }
        // The old value weighs two thirds, the new one a third. If the entry holds 40 and 300 and
        // a 500-sample record gives 19 and 200, these are first scaled to 10 and 500, and the
        // entry becomes 30 and 367. A maximum below the minimum means there are no counts, and the
        // entry is marked invalid.
        if (max >= min) {
            if (setup->ulRecordLength <= 999) {
                min = (min + 1) / 2;
                max = static_cast<int32_t>(max * 2.5);
            }
            prev.minCount = (2 * prev.minCount + min) / 3;
            prev.maxCount = (2 * prev.maxCount + max + 1) / 3;
        } else {
            prev.countsValid = 0;
        }
        dsyTxPutEntry(previousTrace, previousView, prev);
    }
    DsyTxEntry entry = dsyTxGetEntry(trace, zoom);
    const int16_t zoomed = zoom != 0 ? 1 : 0;
    // Horizontal and vertical set-up fill the entry, and the clipping reads it, so clipping has to
    // come last.
    if (x != nullptr)
        dsySetupHorzTraceParamsXY(w, setup, &entry, zoomed, horzPixelOffset, x);
    else
        dsySetupHorzTraceParams(w, setup, &entry, zoomed, horzPixelOffset);
    dsySetupVertTraceParams(w, setup, &entry, zoomed, vertPixelOffset);
    dsyClipVertTrace(w, setup, &entry, kClipMargin, zoomed);
    if (isZvhChannel(trace)) {
        dsyTxPutEntry(trace, zoom, entry);
        dsyVAInLive = 1;
        return;
    }
    if (setup->usType == 1) {
        // This must run before the previous values are overwritten below. A change of zoom, length
        // or format makes the averaged counts useless: they are marked invalid, and the next cook
        // seeds them afresh.
        if (entry.horzZoom != dsyPreviousZoomHzScale[trace][zoom] ||
            setup->ulRecordLength != dsyPreviousRL[trace][zoom] ||
            setup->usFormat != dsyPreviousFormat[trace][zoom]) {
            entry.countsValid = 0;
            dsyRestartBrightAverage = 1;
        }
        dsySetupBrightnessParams(setup, &entry);
    }
    previousView = zoom;
    previousTrace = trace;
    dsyPreviousZoomHzScale[trace][zoom] = entry.horzZoom;
    dsyPreviousRL[trace][zoom] = setup->ulRecordLength;
    dsyPreviousFormat[trace][zoom] = setup->usFormat;
    dsyTxPutEntry(trace, zoom, entry);

    if (setup->drawEnable == 1) {
        const bool live = !isReference(trace);
        if (live)
            dsyVAInLive = 1;
        else
            dsyVAInStatic = 1;
        // At 100 % the zoomed graticule takes the whole area, so the main view is not drawn,
        // though its transform has been updated above.
        const bool mainHidden = zoom == 0 && dsyZoomOn() && dsyZoomGratSize() == 100;
        if (!mainHidden) {
            // The three fields are redirected for the engine only. They are put back after the
            // draw, since the following jobs of this waveform use the same record.
            const uint16_t traceId = setup->usTraceID;
            const uint16_t destSpace = setup->usDestSpace;
            const uint16_t priority = setup->usPriority;
            if (zoom != 0) {
                setup->usTraceID = static_cast<uint16_t>(entry.zoomTraceNum - 1);
                // Destinations 2 to 5 mark a static reference, whose zoom needs a destination of
                // its own. Other traces stay in the update plane.
                if (2 <= setup->usDestSpace && setup->usDestSpace <= 5)
                    setup->usDestSpace = static_cast<uint16_t>(entry.zoomTraceNum - 7);
            } else if (setup->usFormat == 2 && setup->usTraceID > 0) {
                // In XY format the pair is drawn under the X trace's id: channel 2 has id 1 and
                // draws as 0. The test above keeps the unsigned id from wrapping at 0.
                setup->usTraceID = static_cast<uint16_t>(setup->usTraceID - 1);
            }
            // Segmented overlay: a range of frames first, then the shown frame.
            const DsyAcqModeRecord* am = dsyExecAM();
            const uint32_t frames = wfmGetNumberOfAcquiredTrevanishs(w);
            bool highlight = false;
            if (am->multipleFrames == dsyenum::ON && frames > 1) {
                // The range includes both ends. With 10 frames, a start of 3 and a count of 4, end
                // is 8 and frames 3 to 7 are drawn. A start of 12 is pulled back to 9 and end is
                // limited to 10, so the last frame alone is drawn.
                int64_t first = live ? am->startFrameLive : am->startFrameRef;
                int64_t end = first + (live ? am->numFramesLive : am->numFramesRef);
                end += 1;
                if (first >= frames)
                    first = frames - 1;
                if (end > frames)
                    end = frames;
                for (int64_t f = first; f < end; ++f)
                    drawFrame(w, static_cast<uint16_t>(f), setup, x);
                // The shown frame is set apart only for live traces, with persistence off and no
                // reference on.
                highlight = live && dsyExecGM()->persistence == dsyenum::OFF && !dsyRefPlaneActive();
            }
            if (highlight) {
                setup->usTraceID = DSY_HIGHLIGHT_TRACE_ID;
                setup->usPriority = kPriorityOver;
                dsyLastFrameHighlighted = 1;
            }
            // The shown frame is drawn even if the range already contained it; coming last and
            // with the higher priority, it lies over the others.
            drawFrame(w, setup->frameNumber, setup, x);
            setup->usTraceID = traceId;
            setup->usDestSpace = destSpace;
            setup->usPriority = priority;
        }
    }
    dsyVAInUpdate = 1;
    setup->drawEnable = drawEnable;
}

// Draws a set in two passes: the first enters the waveforms in the table, the second sets up each
// one and works off its list. The table must be complete before the second pass, because the CRC
// covers all traces and an XY trace may need a partner that comes later in the set.
int32_t dsyProcessWfmSet(int32_t count, WfmFacade* const* waveforms)
{
    dsyRecordDrawnSet(count, waveforms);
    // A null position means the set-up record was never initialized, so the first set drawn does
    // it if nobody has.
    if (dsyTraceMode.position == nullptr)
        dsyTraceInit();
    // Emptied first, so that a trace missing from this set counts as absent instead of being found
    // through the last set's pointer.
    for (WfmFacade*& entry : dsyWfmSetTable)
        entry = nullptr;
    dsyRedrawFlags[0] = 1;
    dsyRedrawFlags[1] = 1;
    bool anyReference = false;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t trace = dsyTraceIndexOf(waveforms[k]);
        if (trace < 0)
            continue;
        dsyWfmSetTable[trace] = waveforms[k];
        anyReference = anyReference || isReference(trace);
    }
    // A live set that follows a reference redraw opens a new frame, so that the plane is prepared
    // for it.
    if (dsyRefRedrawInProcess != 0 && dsyWithinLiveFrame != 0 && !anyReference)
        dsyWithinLiveFrame = 0;
    dsyRefRedrawInProcess = anyReference ? 1 : 0;
    // Preparation is done once per frame. Later sets of the same frame skip it and keep both
    // redraw flags at 1, so they are drawn on top of what is there.
    if (dsyWithinLiveFrame == 0) {
        dsyPlanPrepWork(dsyRedrawFlags);
        dsyPrepWfmPlane(dsyRedrawFlags);
        // A status of 0 overrides an unchanged CRC: the traces are drawn again all the same.
        if (DsyWUStatus == 0)
            dsyRedrawFlags[0] = 1;
        dsyLiveFrameBeginHook();
    }
    DsyWUStatus = -1;
    const bool xy = dsyExecGM()->format != dsyenum::YT_FORMAT && dsyZVHActive() == 0;
    for (int32_t k = 0; k < count; ++k) {
        const WfmFacade* w = waveforms[k];
        const int32_t slot = wfmGetSlotID(w);
        // The histogram has no trace index and is let through by its slot. Anything else without
        // an index or a record is noted and skipped, and the rest of the set is still drawn.
        if ((dsyTraceIndexOf(w) < 0 && slot != kHistogramSlot) || wfmGetNumberOfWaveformsInSet(w) == 0) {
            dsyBogusHeader = w;
            continue;
        }
        const WfmFacade* x = xy ? dsyGetWfmPtrX(w) : nullptr;
        dsySetupWfm(w, dsyRedrawFlags);
        while (dsyProcessTrace(w, x) == 0) {
        }
    }
    DsyWfmFlipFlag = 1;
    return 0;
}

void dsyTraceInit()
{
    dsyRecordCall("dsyTraceInit");
    DsyGlobalModesRecord* gm = dsyExecGM();
    gm->persistence = dsyenum::OFF;
    gm->persistenceTime = 0.5f;
    initInterp(&interpArgs);
    dsyTraceMode = NominalSampleTrace;
    // Set after the copy, which replaces the whole record. dsyProcessWfmSet takes a null pointer
    // here as not initialized and would run this again for each set.
    dsyTraceMode.position = &dsyTracePosition;
    dsyInitTraceVLimitMarkers();
    if (iDbg != 0) {
        printf("in dsyTraceInit, print &interpArgs=0x%lx \n", reinterpret_cast<unsigned long>(&interpArgs));
        printf("inputPtr=0x%lx,outputPtr=0x%lx, horZoomFactor= %d, inputLength= %ld sinxFiler= 0x%lx \n",
               reinterpret_cast<unsigned long>(interpArgs.inputPtr),
               reinterpret_cast<unsigned long>(interpArgs.outputPtr), interpArgs.horZoomFactor,
               static_cast<long>(interpArgs.inputLength), reinterpret_cast<unsigned long>(interpArgs.filterPtr));
    }
}

void dsyHandleWfmHdrDump() {}
void dsyHandleVertDump() {}

SHELL_FUNC(dsyFrameCRC);
SHELL_FUNC(dsyClearFrameCRC);
SHELL_FUNC(dsyResetWfmState);
SHELL_VAR(dsyPixMapRefInZoomClear);
SHELL_VAR(dsyWfmStateCacheInitNeeded);
SHELL_FUNC(dsyHandleWfmHdrDump);
SHELL_FUNC(dsyHandleVertDump);
