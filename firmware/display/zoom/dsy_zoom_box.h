// The zoom display: the display's copies of the zoom settings, the per-zoom,
// per-trace transform entries (areas 1-4 of DsyTx) they give, including zooms
// on zooms (composition and ripple to dependants), the zoom boxes and sliders,
// the automatic scrolling of a zoom, and the box tests the cursors and ticks ask.
// The syncs themselves (dsySyncZmGen, dsySyncZmMulti, dsySyncZmWfm) are declared
// in dsy_sync.h. The display executor's task only, except dsyRefreshLockPos
// (written by the zoom constraints in "tmgr", one word).
#pragma once
#include <cstdint>

#include "display/records/dsy_zoom_records.h"

struct DsyGlyphBox;
struct DsyGlyphOBox;
struct DsyGlyphMgrHandle;
struct DsyWorkList;
class WfmFacade;

constexpr int32_t DSY_ZOOM_SLOTS = 8;   // slots 0-3 are zooms 1-4
constexpr int32_t DSY_ZOOM_TRACES = 12;
// A zoom chain or ripple never goes deeper than this: the sources can be set
// remotely, and a cycle must not recurse without end.
constexpr int32_t DSY_ZOOM_MAX_DEPTH = 4;

// Database enumerators of the zoom settings.
namespace dsyzoom {
constexpr uint32_t SCROLLfastForward = 0x016E0004;
constexpr uint32_t SCROLLfastReverse = 0x016E4004;
constexpr uint32_t SCROLLforward = 0x016E8004;
constexpr uint32_t SCROLLreverse = 0x016EC004;
constexpr uint32_t SCROLLstop = 0x016F0004;
constexpr uint32_t ZOOM1 = 0x01704004;   // ZOOM2-ZOOM4 follow at steps of 0x4000
constexpr uint32_t UPMAP_ZOOM_SLIDER = 15;
}  // namespace dsyzoom

// One zoom slot as the display keeps it; the lock position (percent) is the
// horizontal position of the zoom's first trace when scrolling was locked.
struct DsyZoomMulti {
    uint32_t state;        // ON / OFF
    uint32_t scrollLock;   // ON / OFF
    int32_t source;        // -1 the acquisition, 0-3 zoom 1-4
    float lockPos;
};
static_assert(sizeof(DsyZoomMulti) == sizeof(ZoomMultiRecord));

// ---- The display's copies (values at load: zoom OFF, split 50, scroll OFF,
// speed 1, SCROLLstop; slot 0 ON, every source the acquisition, lock positions
// 50, 30, 70, 90) ----
extern ZoomGeneralRecord ExecZGD;
extern DsyZoomMulti ExecMultiZGD[DSY_ZOOM_SLOTS];

// ---- Flags ----
extern int32_t dsyRedrawZoomBox;          // redraw the boxes with the next waveform (job 11; dsy_timers.cpp)
extern uint32_t dsyPrevScrollDirection;   // direction at the last auto-scroll check
extern int32_t dsyRefreshLockPos;         // set during a recall: capture the lock positions
extern int32_t dsyPixMapRefInZoomClear;   // the zoom state changed: clear the reference planes once

// ---- Transforms ----
// Slot z's (0-3) entry for trace t from its received zoom waveform record: direct
// when `composed` is false, else composed with the entry of the slot's source.
void dsyZoomComputeEntry(int32_t slot, int32_t trace, bool composed);
// Recomputes trace t's entries of every zoom whose source is the zoom shown in
// `area` (source slot + 1), and their dependants, at most DSY_ZOOM_MAX_DEPTH deep.
void dsyRippleSyncZmMulti(int32_t area, int32_t trace);

// ---- Boxes and sliders ----
void dsyRedrawZmBox();
// Appends job 11 once when a box redraw is wanted.
void dsyZoomBoxWorkListAddsHook(DsyWorkList* list, const WfmFacade* waveform);
void dsyRedrawZmIcons();   // nothing to draw
extern DsyGlyphBox dgzbZoomBoxNext;
extern DsyGlyphOBox dgZoomSliderGlyph;
extern DsyGlyphMgrHandle* zoomBoxHandle[DSY_ZOOM_SLOTS];
extern DsyGlyphMgrHandle* zoomSliderHandle[DSY_ZOOM_SLOTS];

// ---- Auto-scroll, at a display plane flip ----
void zoomCheckAutoScroll();
// True when nothing is scrolling and no stopped position is left to send.
bool dsyZoomScrollStopped();

// ---- Box tests (percent of the record) ----
// 1 when percent lies strictly inside area 1-4's box on trace 0-11.
int32_t dsyObjInMultiZoomBox(int32_t trace, int32_t area, double percent);
int32_t dsyObjInZoomBox(int32_t trace, double percent);   // area 1
// 1 when both edges of area A's box lie strictly inside area B's box.
int32_t dsyIsZoomBox1InZoomBox2(int32_t areaA, int32_t areaB, int32_t trace);
// The edges of area 1's box on the trace.
void dsyZMBoxPct(int32_t trace, double* left, double* right);
