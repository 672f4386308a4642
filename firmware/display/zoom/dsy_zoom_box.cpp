// The zoom display: settings syncs, transform entries, boxes, sliders and
// auto-scroll. The display executor's task.
#include "display/dsy_zoom_box.h"

#include <algorithm>
#include <cmath>

#include "display/driver/dsy_blit.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_mask_hits.h"
#include "display/driver/dsy_text_plane.h"
#include "display/dsy_cursors.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_markers.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_palette_sync.h"
#include "display/dsy_planes.h"
#include "display/dsy_sync.h"
#include "display/dsy_timers.h"
#include "display/dsy_tx.h"
#include "display/dsy_vlimit_markers.h"
#include "display/meas_ind_update.h"
#include "display/dsy_work_list.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_cursor_records.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_items.h"
#include "display/records/mask_test_mode_record.h"
#include "mapper/up_data_sender.h"
#include "masks/mask_display.h"
#include "mathmeas/compiler/meas_settings.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

namespace {

constexpr uint32_t kOn = dsyenum::ON, kOff = dsyenum::OFF;
constexpr uint32_t kAcqRun = 0x00660004u;
constexpr uint32_t kHorzPosParam = 0x006500DCu;        // zoomMgr_horzPos
constexpr uint32_t kLastActivatedParam = 0x01EC0070u;  // zoomMgr_lastActivatedZoom
constexpr uint32_t kScrollDirectionParam = 0x01E8C070u;  // zoomMgr_scrollDirection
constexpr int32_t kScreenColumns = 500;
constexpr int32_t kGratTop = 42;

// Two pixels on, two off.
const uint16_t kTileTwoOn[16] = {0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC,
                                 0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC};

// A factor that divides is taken as 1 when it is not a positive number: the
// records can hold whatever a remote client set.
double positive(double factor) { return factor > 0.0 ? factor : 1.0; }

bool validSlot(int32_t slot) { return 0 <= slot && slot < ZOOM_WINDOWS; }

// The received record of zoom waveform setting k; without a receiver (the net
// manager not hooked up) the copy its last sync kept.
const ZoomWaveformRecord& receivedWaveform(int32_t k)
{
    const void* r = dsyReceivedRecord(DSY_ZOOM_WAVEFORM_FIRST_ITEM + k);
    if (r == nullptr)
        r = dsyWorkingRecord(DSY_ZOOM_WAVEFORM_FIRST_ITEM + k);
    return *static_cast<const ZoomWaveformRecord*>(r);
}

// The source slot of a zoom slot, -1 for the acquisition (or anything else).
int32_t sourceSlot(int32_t slot)
{
    const int32_t s = ExecMultiZGD[slot].source;
    return validSlot(s) ? s : -1;
}

// The on states and lock positions are read by the zoom constraints in "tmgr":
// each is written as one word.
void captureLockPositions()
{
    for (int32_t slot = 0; slot < ZOOM_WINDOWS; ++slot) {
        float position = receivedWaveform(slot * DSY_ZOOM_TRACES).horzPos;
        __atomic_store(&ExecMultiZGD[slot].lockPos, &position, __ATOMIC_RELAXED);
    }
}

void ripple(int32_t area, int32_t trace, int32_t depth)
{
    if (depth >= DSY_ZOOM_MAX_DEPTH)
        return;
    for (int32_t i = 0; i < ZOOM_WINDOWS; ++i) {
        if (ExecMultiZGD[i].source + 1 != area)
            continue;
        dsyZoomComputeEntry(i, trace, true);
        ripple(i + 1, trace, depth + 1);
    }
}

int32_t selectedTrace()
{
    const int32_t t = ChannelToSlotId(dsyExecAM()->lastSelectedWfm);
    return t >= 0 ? t : 0;
}

bool cursorsOn() { return ExecCGD.state == kOn; }

// The measurement gates follow the cursors or a zoom (not before the cursor
// settings first arrive).
bool gatesShown()
{
    int32_t zoom = 0;
    return ExecCGD.gating == dsycursor::MEASgatingCursor || measGatingToBoolAndIdx(ExecCGD.gating, &zoom);
}

void cursorsFollow()
{
    if (cursorsOn())
        dsyCursorUpdateNeeded = 2;
}

void sendPosition(int32_t zoom, double position)
{
    upQueueLock(UPQ_IMMEDIATE);
    upQueueFloatAt(UPQ_IMMEDIATE, kHorzPosParam, zoom - 1, static_cast<float>(position));
    eotImmediate();
    upQueueUnlock(UPQ_IMMEDIATE);
}

double scrollStep(int32_t speed)
{
    static constexpr double kSteps[10] = {0.02, 0.04, 0.1, 0.2, 0.5, 1.0, 1.5, 2.0, 5.0, 10.0};
    return speed >= 1 && speed <= 10 ? kSteps[speed - 1] : 0.0;
}

int32_t directionFactor(uint32_t direction)
{
    switch (direction) {
    case dsyzoom::SCROLLforward: return 1;
    case dsyzoom::SCROLLfastForward: return 5;
    case dsyzoom::SCROLLreverse: return -1;
    case dsyzoom::SCROLLfastReverse: return -5;
    default: return 0;
    }
}

// The zoom (1-4) that scrolls.
int32_t zoomToScroll()
{
    if (ExecZGD.scrollState == kOn) {
        for (int32_t slot = ZOOM_WINDOWS - 1; slot >= 0; --slot) {
            const DsyZoomMulti& m = ExecMultiZGD[slot];
            if (m.state == kOn && m.scrollLock == kOn && m.source == -1)
                return slot + 1;
        }
    }
    const uint32_t last = dbDirty != nullptr ? dbDirty->getEnum(kLastActivatedParam, dbErrorSilent, dsyzoom::ZOOM1)
                                             : dsyzoom::ZOOM1;
    for (int32_t slot = 0; slot < ZOOM_WINDOWS; ++slot) {
        if (last == dsyzoom::ZOOM1 + 0x4000u * static_cast<uint32_t>(slot))
            return slot + 1;
    }
    return 1;
}

DsyGlyphMgrHandle* ensureHandle(DsyGlyphMgrHandle*& handle)
{
    if (handle == nullptr)
        handle = dsyGlyphMgrCreateHandle();
    return handle;
}

}  // namespace

ZoomGeneralRecord ExecZGD = {kOff, 50, kOff, 1, dsyzoom::SCROLLstop};
DsyZoomMulti ExecMultiZGD[DSY_ZOOM_SLOTS] = {
    {kOn, kOff, -1, 50.0f}, {kOff, kOff, -1, 30.0f}, {kOff, kOff, -1, 70.0f}, {kOff, kOff, -1, 90.0f},
    {kOff, kOff, -1, 0.0f}, {kOff, kOff, -1, 0.0f},  {kOff, kOff, -1, 0.0f},  {kOff, kOff, -1, 0.0f},
};
uint32_t dsyPrevScrollDirection = dsyzoom::SCROLLstop;
int32_t dsyRefreshLockPos = 0;
DsyGlyphBox dgzbZoomBoxNext = {};
DsyGlyphOBox dgZoomSliderGlyph = {};
DsyGlyphMgrHandle* zoomBoxHandle[DSY_ZOOM_SLOTS] = {};
DsyGlyphMgrHandle* zoomSliderHandle[DSY_ZOOM_SLOTS] = {};

// ---- Transforms ----
void dsyZoomComputeEntry(int32_t slot, int32_t trace, bool composed)
{
    SYS_ASSERT(validSlot(slot) && 0 <= trace && trace < DSY_ZOOM_TRACES);
    const ZoomWaveformRecord& r = receivedWaveform(slot * DSY_ZOOM_TRACES + trace);
    const double hf = positive(r.horzScale);
    const double vf = positive(r.vertScale);
    DsyTxEntry e = dsyTxGetEntry(trace, slot + 1);
    const int32_t source = sourceSlot(slot);
    if (!composed || source < 0) {
        e.horzZoom = hf;
        e.horzPos = e.shownPos = r.horzPos;
        e.vertPos = r.vertPos;
        e.vertZoom = static_cast<float>(vf);
    } else {
        const DsyTxEntry p = dsyTxGetEntry(trace, source + 1);
        const double pf = positive(p.horzZoom);
        const double w = 100.0 / pf;
        e.horzZoom = pf * hf;
        e.horzPos = e.shownPos = p.horzPos - w / 2.0 + w * r.horzPos / 100.0;
        e.vertPos = vf * p.vertPos + r.vertPos;
        e.vertZoom = static_cast<float>(positive(p.vertZoom) * vf);
    }
    dsyTxPutEntry(trace, slot + 1, e);
}

void dsyRippleSyncZmMulti(int32_t area, int32_t trace) { ripple(area, trace, 0); }

// ---- Syncs ----
void dsySyncZmGen(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncZmGen", identifier);
    SYS_ASSERT(received != nullptr);
    const ZoomGeneralRecord g = *static_cast<const ZoomGeneralRecord*>(received);
    if (g.scrollState != ExecZGD.scrollState || __atomic_load_n(&dsyRefreshLockPos, __ATOMIC_RELAXED) != 0) {
        captureLockPositions();
        __atomic_store_n(&dsyRefreshLockPos, 0, __ATOMIC_RELAXED);
    }
    ExecZGD.scrollState = g.scrollState;
    ExecZGD.scrollSpeed = g.scrollSpeed;
    ExecZGD.scrollDirection = g.scrollDirection;
    if (ExecZGD.state == kOn)
        dsyRedrawZmBox();

    bool layout = false;
    if (g.state != ExecZGD.state) {
        TurnIndicatorsOff(0, 5);
        ExecZGD.state = g.state;
        dsyPixMapRefInZoomClear = 1;
        layout = true;
    }
    if (g.windowSize != ExecZGD.windowSize) {
        if (g.state == kOn && g.windowSize == 100)
            TurnIndicatorsOff(0, 1);   // the main graticule goes
        ExecZGD.windowSize = g.windowSize;
        layout = true;
    }
    if (!layout)
        return;
    dsyUpdateGratTxfm();
    dsyRedrawGrat();
    if (ExecZGD.state == kOn || ExecZGD.state == kOff)
        dsyToggleUpperLowerMarkers(ExecZGD.state);
    if (ExecZGD.state == kOff)
        dsyRedrawZmBox();   // erases them
    else
        dsyRedrawZoomBox = 1;
    if (cursorsOn()) {
        const int32_t source = ChannelToSlotId(ExecCGD.source1);
        if (source >= 0 && dsyTraceDisplayed(source))
            dsyCursorUpdateNeeded = 2;
        else
            dsyRedrawCursors(1);
    }
    if (gatesShown())
        dsyRedrawMeasGates();
    if (ExecSGD.state == kOn)
        dsyRedrawSpectralGates();
    dsyVLimitUpdateZoomState();
    dsyReqStaticWfmRedraw();
    const DsyGlobalModesRecord* gm = dsyExecGM();
    const auto* mask = static_cast<const MaskTestModeRecord*>(dsyWorkingRecord(DSY_MASK_TEST_MODE_ITEM));
    if (gm->persistence != kOff || (mask != nullptr && mask->acqRunStop == kAcqRun))
        dsyAcqResetOccurred = dsyZVHPersistClears;
    if (ptrMask != nullptr) {
        dsyRequestMaskRedraw(ptrMask);
        if (dsyMaskDisplayState(ptrMask) != 0)
            dsyClearMaskHitDisplay();
    }
}

void dsySyncZmMulti(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncZmMulti", identifier);
    SYS_ASSERT(received != nullptr);
    const int32_t slot = identifier - DSY_ZOOM_MULTI_FIRST_ITEM;
    SYS_ASSERT(validSlot(slot));
    const ZoomMultiRecord m = *static_cast<const ZoomMultiRecord*>(received);
    DsyZoomMulti& copy = ExecMultiZGD[slot];
    if (m.state == kOff && copy.state == kOn)
        TurnIndicatorsOff(slot + 1, slot + 2);
    if (m.scrollLock != copy.scrollLock)
        captureLockPositions();
    __atomic_store_n(&copy.state, m.state, __ATOMIC_RELAXED);
    copy.source = validSlot(m.sourceIndex) ? m.sourceIndex : -1;
    copy.scrollLock = m.scrollLock;
    const bool direct = copy.source == -1 || copy.state != kOn;
    for (int32_t t = 0; t < DSY_ZOOM_TRACES; ++t) {
        dsyZoomComputeEntry(slot, t, !direct);
        dsyRippleSyncZmMulti(slot + 1, t);
    }
    dsyRedrawZoomBox = 1;
    cursorsFollow();
}

void dsySyncZmWfm(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncZmWfm", identifier);
    dsyCopyToWorking(identifier, received);
    const int32_t k = (identifier & 0xFFFF) - 1;
    SYS_ASSERT(0 <= k && k < DSY_ZOOM_WAVEFORM_ITEMS);
    const int32_t slot = k / DSY_ZOOM_TRACES, t = k % DSY_ZOOM_TRACES;
    dsyZoomComputeEntry(slot, t, true);
    dsyRippleSyncZmMulti(slot + 1, t);
    if (ExecZGD.state == kOn)
        dsyRedrawZoomBox = 1;
    cursorsFollow();
    int32_t gateZoom = 0;
    if (measGatingToBoolAndIdx(ExecCGD.gating, &gateZoom) && k == ChannelToSlotId(dsyExecAM()->lastSelectedWfm)) {
        const void* r = dsyReceivedRecord(DSY_CURSOR_GENERAL_ITEM);
        if (r != nullptr) {
            ExecCGD.gateStart = static_cast<const CursorGeneralRecord*>(r)->gateStart;
            ExecCGD.gateEnd = static_cast<const CursorGeneralRecord*>(r)->gateEnd;
        }
        dsyRedrawMeasGates();
    }
    if (k >= 8 && k <= 11)
        dsyReqStaticWfmRedraw();
}

// ---- Boxes and sliders ----
void dsyRedrawZmBox()
{
    const int32_t h = selectedTrace();
    int32_t c = 1;
    for (int32_t t = 0; t < DSY_ZOOM_TRACES; ++t) {
        if (dsyTraceDisplayed(t)) {
            c = t;
            break;
        }
    }
    for (int32_t i = 0; i < DSY_ZOOM_SLOTS; ++i) {
        DsyGlyphBox& box = dgzbZoomBoxNext;
        DsyGlyphOBox& slider = dgZoomSliderGlyph;
        box = {};
        slider = {};
        box.g.usType = DSY_GL_BOX;
        slider.g.usType = DSY_GL_OBOX;
        box.bits = kTileTwoOn;
        box.period = 4;
        slider.bits = DsyTileOnes;
        slider.period = 16;
        slider.height = 4;
        slider.device = FORM_DT_TEXT0;
        box.g.offX = slider.g.offX = 24;
        box.g.offY = slider.g.offY = kGratTop;
        slider.g.upmapKind = dsyzoom::UPMAP_ZOOM_SLIDER;
        slider.g.upmapIndex = i;
        const bool on = ExecZGD.state != kOff && ExecMultiZGD[i].state != kOff;
        box.g.state = slider.g.state = on ? kOn : kOff;
        const int32_t source = validSlot(i) ? sourceSlot(i) : -1;
        if (on && i < DSY_TX_VIEWS - 1) {
            const DsyTxEntry e = dsyTxGetEntry(h, i + 1);
            const DsyTxEntry s = dsyTxGetEntry(h, source + 1);
            const double ehf = positive(e.horzZoom), evf = positive(e.vertZoom);
            const int32_t width = std::max(2, static_cast<int32_t>(positive(s.horzZoom) * kScreenColumns / ehf));
            int32_t column = 0, row = 0, height = 0;
            const double evp = e.vertPos / evf;
            if (source < 0) {
                height = static_cast<int32_t>(2.0 * lUpperYLocation * positive(s.vertZoom) / evf);
                column = dsyTxPctToScreenColumn(h, 0, e.horzPos / 100.0);
                row = lUpperYLocation - static_cast<int32_t>(evp * s.divToRowScale);
            } else {
                height = static_cast<int32_t>(2.0 * lLowerYLocation * positive(s.vertZoom) / evf);
                column = dsyTxPctToScreenColumn(h, source + 1, e.horzPos / 100.0);
                const double svp = s.vertPos / positive(s.vertZoom);
                row = lLowerYLocation + lLowerGlyphOffset -
                      (static_cast<int32_t>((evp - svp) * s.divToRowScale) + kGratTop);
            }
            if (height <= 2)
                height = 2;
            box.width = static_cast<uint16_t>(std::clamp(width, 0, 0xFFFF));
            box.height = static_cast<uint16_t>(std::clamp(height, 0, 0xFFFF));
            box.g.x = column;
            box.g.y = row;

            int32_t sw = width <= 11 ? 11 : width;
            int32_t anchor = sw / 2 + 1;
            const double a = (column - 1) / 5.0 - sw / 10.0;
            if (a <= 0) {
                const auto cut = static_cast<int32_t>(a * -5.0);
                sw -= cut;
                anchor -= cut;
            }
            const double b = (column + 1) / 5.0 + sw / 10.0;
            if (b >= 100)
                sw -= static_cast<int32_t>((b - 100.0) * 5.0);
            slider.width = static_cast<uint16_t>(std::clamp(sw, 0, 0xFFFF));
            slider.g.hotX = anchor;
            slider.g.x = column + 1;
            if (source < 0) {
                slider.g.y = 2 * lUpperYLocation;
                slider.g.hotY = 4;
            } else {
                slider.g.y = lLowerGlyphOffset - 41;
                slider.g.hotY = 0;
            }
            box.g.fg = slider.g.fg = static_cast<uint8_t>(dsyTxGetEntry(c, i + 1).zoomTraceNum);
        }
        box.g.clip = slider.g.clip = source < 0 ? zoomUpperClip : zoomLowerClip;
        if (ensureHandle(zoomBoxHandle[i]) != nullptr)
            dsyGlyphMgrUpdate(zoomBoxHandle[i], &box.g);
        if (ensureHandle(zoomSliderHandle[i]) != nullptr)
            dsyGlyphMgrUpdate(zoomSliderHandle[i], &slider.g);
    }
}

void dsyZoomBoxWorkListAddsHook(DsyWorkList* list, const WfmFacade*)
{
    if (dsyRedrawZoomBox != 1)
        return;
    dsyWLAppend(list, DSY_WL_ZOOM_BOX);
    dsyRedrawZoomBox = 0;
}

void dsyRedrawZmIcons() {}

// ---- Auto-scroll ----
void zoomCheckAutoScroll()
{
    const int32_t t = selectedTrace();
    const double step = scrollStep(ExecZGD.scrollSpeed);
    const uint32_t direction = ExecZGD.scrollDirection;
    const int32_t factor = directionFactor(direction);
    const int32_t zoom = zoomToScroll();
    const DsyTxEntry e = dsyTxGetEntry(t, zoom);
    if (direction != dsyPrevScrollDirection && dsyPrevScrollDirection != dsyzoom::SCROLLstop)
        sendPosition(zoom, e.horzPos);   // where scrolling stopped or reversed
    dsyPrevScrollDirection = direction;
    if (factor == 0 || ExecZGD.state != kOn)
        return;
    const double position = 10.0 / positive(e.horzZoom) * step * factor + e.horzPos;
    const uint32_t working =
        dbDirty != nullptr ? dbDirty->getEnum(kScrollDirectionParam, dbErrorSilent, dsyzoom::SCROLLstop) : direction;
    if (working != dsyzoom::SCROLLstop)
        sendPosition(zoom, position);
}

bool dsyZoomScrollStopped()
{
    return ExecZGD.scrollDirection == dsyzoom::SCROLLstop && dsyPrevScrollDirection == dsyzoom::SCROLLstop;
}

// ---- Box tests ----
int32_t dsyObjInMultiZoomBox(int32_t trace, int32_t area, double percent)
{
    const DsyTxEntry e = dsyTxGetEntry(trace, area);
    const double half = 50.0 / positive(e.horzZoom);
    return e.horzPos - half < percent && percent < e.horzPos + half ? 1 : 0;
}

int32_t dsyObjInZoomBox(int32_t trace, double percent) { return dsyObjInMultiZoomBox(trace, 1, percent); }

int32_t dsyIsZoomBox1InZoomBox2(int32_t areaA, int32_t areaB, int32_t trace)
{
    const DsyTxEntry a = dsyTxGetEntry(trace, areaA);
    const double half = 50.0 / positive(a.horzZoom);
    return dsyObjInMultiZoomBox(trace, areaB, a.horzPos - half) != 0 &&
                   dsyObjInMultiZoomBox(trace, areaB, a.horzPos + half) != 0
               ? 1
               : 0;
}

void dsyZMBoxPct(int32_t trace, double* left, double* right)
{
    const DsyTxEntry e = dsyTxGetEntry(trace, 1);
    const double half = 50.0 / positive(e.horzZoom);
    *left = e.horzPos - half;
    *right = e.horzPos + half;
}

SHELL_VAR(dsyRefreshLockPos);
SHELL_FUNC(dsyRedrawZmBox);
