/*
 * Keeps one marker record per waveform for the main graticule and one for each zoom view, works
 * out where each belongs and hands it to the glyph manager. dsyUpdateMarker turns a waveform's
 * vertical reference into a row per view; the two placing functions clamp that row to the glyph's
 * clip rectangle and choose the arrow. The toggle functions change draw rule and state without
 * moving a marker, while dsyToggleUpperLowerMarkers rewrites the shared layout variables and the
 * records that depend on them. Zoom views are updated in ascending order, because a later marker
 * gives way to an earlier one on the same row.
 */
#include "display/dsy_markers.h"

#include "constraints/conversions/wfm_enum.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_text_plane.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_marker_tiles.h"
#include "display/dsy_trig_level_markers.h"
#include "display/dsy_trig_t_markers.h"
#include "display/dsy_tx.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_zoom_records.h"
#include "platform/sys_assert.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_slot_interface.h"

// The rectangle spans 525 - 24 = 501 columns and 443 - 42 = 401 rows, so graticule row 200, the
// centre, is screen row 242.
const Rect DsySglGrClipRect{24, 42, 525, 443};
const Rect DsySglLMarClipRect{0, 42, 25, 443};
const Rect DsyDualGrUpClipRect{24, 42, 525, 243};
const Rect DsyDualGrLwClipRect{24, 246, 525, 447};
const Rect DsyDualGr20ClipRect{24, 42, 525, 123};
const Rect DsyDualGr80ClipRect{24, 126, 525, 447};
// One pixel just beyond the graticule, whose last column is 524, so a graticule glyph clipped to
// it has practically nowhere to show.
const Rect DsyDualGr0ClipRect{525, 0, 526, 1};
const Rect DsyDualLMarUpClipRect{0, 42, 25, 243};
const Rect DsyDualLMarLwClipRect{0, 247, 25, 448};
const Rect DsyDualLMar20ClipRect{0, 42, 25, 123};
const Rect DsyDualLMar80ClipRect{0, 127, 25, 448};
const Rect DsyDualLMar0ClipRect{0, 0, 1, 1};

// dsyMarkersReset repeats these start values by hand, so a change to one of them has to be made
// there as well.
const Rect* zoomUpperClip = &DsySglGrClipRect;
const Rect* zoomLowerClip = &DsyDualGrLwClipRect;
const Rect* zoomUpperLMClip = &DsySglLMarClipRect;
const Rect* zoomLowerLMClip = &DsyDualLMarLwClipRect;
int32_t lUpperYLocation = 100;
int32_t lLowerYLocation = 100;
int32_t lLowerGlyphOffset = 242;

const uint16_t* const sChan[12] = {
    DsyTileCh1Arrow, DsyTileCh1ArrowUp, DsyTileCh1ArrowDw, DsyTileCh2Arrow, DsyTileCh2ArrowUp, DsyTileCh2ArrowDw,
    DsyTileCh3Arrow, DsyTileCh3ArrowUp, DsyTileCh3ArrowDw, DsyTileCh4Arrow, DsyTileCh4ArrowUp, DsyTileCh4ArrowDw,
};

namespace {

constexpr uint32_t kOn = dsyenum::ON;
constexpr uint32_t kOff = dsyenum::OFF;
constexpr int32_t kRuleNormal = 6;
constexpr int32_t kRuleReverse = 16;
constexpr int32_t kMarkerHeight = 9;
// The middle of the nine marker rows 0 to 8, which puts the waveform's reference row through the
// centre of the marker.
constexpr int32_t kHotRow = 4;

const uint16_t* const mathLabels[4] = {DsyTileM1Left, DsyTileM2Left, DsyTileM3Left, DsyTileM4Left};
const uint16_t* const refLabels[4] = {DsyTileR1Left, DsyTileR2Left, DsyTileR3Left, DsyTileR4Left};

// Fills the part common to both marker kinds. The state starts off, so a record has to be switched
// on by a later update before it can show.
DsyGlyph header(uint16_t type, int32_t column, int32_t row, int32_t rowOffset, const Rect* clip, int32_t fg,
                uint32_t upmapKind, int32_t upmapIndex)
{
    DsyGlyph g{};
    g.usType = type;
    g.state = kOff;
    g.x = column;
    g.y = row;
    g.hotX = 0;
    g.hotY = kHotRow;
    g.offX = 0;
    g.offY = rowOffset;
    g.clip = clip;
    g.fg = static_cast<uint8_t>(fg);
    g.bg = 0;
    g.upmapKind = upmapKind;
    g.upmapIndex = upmapIndex;
    return g;
}

DsyGlyphSimpleReverse channelGlyph(int32_t channel, bool upper, int32_t zoom)
{
    DsyGlyphSimpleReverse r{};
    // The zoom number matters for the lower marker alone: its upmap index is 12 * zoom + channel,
    // so channel index 3 in zoom 2 gets 27.
    r.s.g = upper ? header(DSY_GL_SIMPLE_REVERSE, 8, 200, 42, &DsySglLMarClipRect, channel + 1, 1, channel)
                  : header(DSY_GL_SIMPLE_REVERSE, 8, 100, 246, &DsyDualLMarLwClipRect, channel + 1, 2,
                           12 * zoom + channel);
    r.s.bits = sChan[3 * channel];
    r.s.forced = 1;
    r.s.pExtent = Point{16, kMarkerHeight};
    r.rule = kRuleNormal;
    return r;
}

// Math (first waveform 4) or reference (8) marker n.
DsyGlyphDoubleReverse doubleGlyph(int32_t first, int32_t n, bool upper, int32_t zoom)
{
    // For example, first 8 and n 2 give waveform 10 with colour 11, and in zoom 1 the upmap index
    // 12 + 10 = 22.
    const int32_t waveform = first + n;
    // The upper Math 4 marker sits one row higher than its sisters.
    const int32_t upperOffset = waveform == 7 ? 41 : 42;
    DsyGlyphDoubleReverse r{};
    r.d.g = upper ? header(DSY_GL_DOUBLE_REVERSE, 2, 200, upperOffset, &DsySglLMarClipRect, waveform + 1, 1, waveform)
                  : header(DSY_GL_DOUBLE_REVERSE, 2, 100, 246, &DsyDualLMarLwClipRect, waveform + 1, 2,
                           12 * zoom + waveform);
    r.d.leftBits = first == 4 ? mathLabels[n] : refLabels[n];
    r.d.rightBits = DsyArrowRt;
    r.d.width = 22;
    r.d.height = kMarkerHeight;
    r.rule = kRuleNormal;
    return r;
}

// Runs once during static initialisation and again on each reset. The arrays it fills are defined
// further down, so they must not get run-time initialisers of their own: those would run later and
// overwrite the records.
void initRecords()
{
    for (int32_t n = 0; n < 4; ++n) {
        psUpperChGlyphs[n] = channelGlyph(n, true, 0);
        psUpperMathGlyphs[n] = doubleGlyph(4, n, true, 0);
        psUpperRefGlyphs[n] = doubleGlyph(8, n, true, 0);
        for (int32_t z = 0; z < DSY_MARKER_ZOOMS; ++z) {
            psLowerChGlyphs[z][n] = channelGlyph(n, false, z);
            psLowerMathGlyphs[z][n] = doubleGlyph(4, n, false, z);
            psLowerRefGlyphs[z][n] = doubleGlyph(8, n, false, z);
        }
    }
}

// Static initialisation of the records from the tables above.
[[maybe_unused]] const bool recordsReady = (initRecords(), true);

void checkWaveform(int32_t waveform) { SYS_ASSERT(0 <= waveform && waveform < DSY_MARKER_WAVEFORMS); }

int32_t& ruleOf(DsyGlyph* g)
{
    // The casts rely on the common DsyGlyph being the first member of each record. Any type other
    // than the simple one is taken for a double glyph, so a third kind would need its own branch
    // here.
    if (g->usType == DSY_GL_SIMPLE_REVERSE)
        return reinterpret_cast<DsyGlyphSimpleReverse*>(g)->rule;
    return reinterpret_cast<DsyGlyphDoubleReverse*>(g)->rule;
}

// Creates the upper handle and the four zoom handles of a waveform together.
void ensureHandles(int32_t waveform)
{
    // The upper handle stands for all five of a waveform, so no other code should create or clear
    // it on its own.
    if (pUpperChHandle[waveform] != nullptr)
        return;
    pUpperChHandle[waveform] = dsyGlyphMgrCreateHandle();
    for (int32_t z = 0; z < DSY_MARKER_ZOOMS; ++z)
        pLowerChHandle[z][waveform] = dsyGlyphMgrCreateHandle();
}

// A failed update (no memory) is the manager's to report; the marker stays.
void draw(DsyGlyphMgrHandle* handle, const DsyGlyph* glyph)
{
    if (handle != nullptr)
        dsyGlyphMgrUpdate(handle, glyph);
}

bool zoomViewOn(int32_t zoom) { return dsyExecMultiZGD(zoom)->state == kOn; }

// Zoom on with the zoom graticule taking the whole height: no main view.
bool mainViewHidden() { return dsyZoomOn() && dsyZoomGratSize() == 100; }

void place(int32_t waveform, int32_t row, DsyGlyph* glyph)
{
    // Channel and double records differ in layout, and the placing functions cast the pointer
    // without checking its type; the index must therefore belong to the same waveform as the
    // glyph.
    if (waveform < 4)
        dsyUpdateChannelMarker(waveform, row, glyph);
    else
        dsyUpdateDoubleMarker(waveform, row, glyph);
}

// Tells the placing functions which arrow to show; the corrected row travels separately through
// pinRow's output pointer.
enum class Pin { None, Top, Bottom };

// Algorithm shared by both marker kinds: the row to draw at and which edge, if
// any, the marker is pinned to.
Pin pinRow(const DsyGlyph* g, int32_t height, int32_t row, int32_t* placed)
{
    // With the full margin clip (rows 42 to 442), offset 42, hot row 4 and height 9, row 200 has
    // its top at 238 and stays. Row 2 would start at 40, so it is moved to row 4, where the top is
    // exactly 42. Row 396 would end at 443, so it is moved to 395.
    const int32_t m = dsyTXHalfScreen() ? 2 : 1;   // drawn double-high in half screen
    const int32_t h = height * m;
    const int32_t k = g->hotY * m;
    const Rect clip = *g->clip;
    // The row counts from the graticule's top, whereas the clip is in screen rows; offY converts
    // between them and is taken off again when a pinned row is stored.
    const int32_t top = row + g->offY - k;
    if (top < clip.top) {
        *placed = clip.top + k - g->offY;
        return Pin::Top;
    }
    // The >= together with the extra 1 in the pinned row keeps one free row between the marker and
    // the clip's end.
    if (top + h >= clip.bottom) {
        *placed = clip.bottom - 1 - h + k - g->offY;
        return Pin::Bottom;
    }
    *placed = row;
    return Pin::None;
}

}  // namespace

DsyGlyphSimpleReverse psUpperChGlyphs[4];
DsyGlyphSimpleReverse psLowerChGlyphs[DSY_MARKER_ZOOMS][4];
DsyGlyphDoubleReverse psUpperMathGlyphs[4];
DsyGlyphDoubleReverse psLowerMathGlyphs[DSY_MARKER_ZOOMS][4];
DsyGlyphDoubleReverse psUpperRefGlyphs[4];
DsyGlyphDoubleReverse psLowerRefGlyphs[DSY_MARKER_ZOOMS][4];
// Handles use the waveform index 0-11 directly, unlike the glyph sets, which are split by kind and
// start again at 0 for math and reference.
DsyGlyphMgrHandle* pUpperChHandle[DSY_MARKER_WAVEFORMS];
DsyGlyphMgrHandle* pLowerChHandle[DSY_MARKER_ZOOMS][DSY_MARKER_WAVEFORMS];

// Returns the common part embedded in the record. Callers may cast it back to the full type, which
// the index alone determines: below 4 a simple glyph, otherwise a double one.
DsyGlyph* dsyUpperMarkerGlyph(int32_t waveform)
{
    checkWaveform(waveform);
    if (waveform < 4)
        return &psUpperChGlyphs[waveform].s.g;
    if (waveform < 8)
        return &psUpperMathGlyphs[waveform - 4].d.g;
    return &psUpperRefGlyphs[waveform - 8].d.g;
}

DsyGlyph* dsyLowerMarkerGlyph(int32_t zoom, int32_t waveform)
{
    checkWaveform(waveform);
    SYS_ASSERT(0 <= zoom && zoom < DSY_MARKER_ZOOMS);
    if (waveform < 4)
        return &psLowerChGlyphs[zoom][waveform].s.g;
    if (waveform < 8)
        return &psLowerMathGlyphs[zoom][waveform - 4].d.g;
    return &psLowerRefGlyphs[zoom][waveform - 8].d.g;
}

// The order of the results matters: the rest of the code tells channels, math and references apart
// by comparing the index with 4 and 8.
int32_t ChannelToSlotId(uint32_t enumeration)
{
    switch (enumeration) {
    case WFMch1: return 0;
    case WFMch2: return 1;
    case WFMch3: return 2;
    case WFMch4: return 3;
    case WFMmath1: return 4;
    case WFMmath2: return 5;
    case WFMmath3: return 6;
    case WFMmath4: return 7;
    case WFMref1: return 8;
    case WFMref2: return 9;
    case WFMref3: return 10;
    case WFMref4: return 11;
    default: return -1;
    }
}

void dsyMarkersReset()
{
    initRecords();
    zoomUpperClip = &DsySglGrClipRect;
    zoomLowerClip = &DsyDualGrLwClipRect;
    zoomUpperLMClip = &DsySglLMarClipRect;
    zoomLowerLMClip = &DsyDualLMarLwClipRect;
    lUpperYLocation = 100;
    lLowerYLocation = 100;
    lLowerGlyphOffset = 242;
    for (int32_t w = 0; w < DSY_MARKER_WAVEFORMS; ++w) {
        // The handles are dropped, not released; ensureHandles makes new ones at the next update.
        pUpperChHandle[w] = nullptr;
        for (int32_t z = 0; z < DSY_MARKER_ZOOMS; ++z)
            pLowerChHandle[z][w] = nullptr;
    }
}

void dsyToggleChannelMarker(int32_t waveform, uint32_t state)
{
    checkWaveform(waveform);
    ensureHandles(waveform);
    const bool displayed = dsyTraceDisplayed(waveform);
    // A selection that is no waveform converts to -1, which matches no index, so no marker is
    // reversed.
    const int32_t rule = ChannelToSlotId(dsyExecAM()->lastSelectedWfm) == waveform ? kRuleReverse : kRuleNormal;

    DsyGlyph* upper = dsyUpperMarkerGlyph(waveform);
    ruleOf(upper) = rule;
    // The state argument plays no part here: with OFF passed in, a displayed waveform keeps its
    // main marker as long as the main view is visible.
    upper->state = !displayed || mainViewHidden() ? kOff : kOn;
    draw(pUpperChHandle[waveform], upper);

    for (int32_t z = 0; z < DSY_MARKER_ZOOMS; ++z) {
        DsyGlyph* lower = dsyLowerMarkerGlyph(z, waveform);
        ruleOf(lower) = rule;
        // A zoom marker needs the trace displayed, zoom on and its own view on; the argument can
        // then still turn it off.
        lower->state = displayed && dsyZoomOn() && zoomViewOn(z) ? state : kOff;
        draw(pLowerChHandle[z][waveform], lower);
    }
    UpdateTrigTMarker(waveform);
}

void dsyToggleChannelMarkers()
{
    for (int32_t w = 0; w < DSY_MARKER_WAVEFORMS; ++w)
        dsyToggleChannelMarker(w, dsyTraceDisplayed(w) ? kOn : kOff);
}

void dsyTurnOffAcqMarkers()
{
    for (int32_t c = 0; c < 4; ++c)
        dsyToggleChannelMarker(c, kOff);
}

void dsyTurnOnAcqMarkers()
{
    for (int32_t c = 0; c < 4; ++c)
        dsyToggleChannelMarker(c, dsyTraceDisplayed(c) ? kOn : kOff);
}

void dsyToggleUpperLowerMarkers(uint32_t zoomState)
{
    // Any other size leaves the layout variables as the previous call set them.
    switch (dsyZoomGratSize()) {
    case 50:
        // Default rows are the centres of their graticules. Here the zoom graticule covers screen
        // rows 246 to 446, and 246 + 100 = 346 is its middle; in the 80 case 126 + 160 = 286 is
        // the middle of 126 to 446.
        lUpperYLocation = 100;
        lLowerYLocation = 100;
        lLowerGlyphOffset = 246;
        zoomUpperClip = &DsyDualGrUpClipRect;
        zoomLowerClip = &DsyDualGrLwClipRect;
        zoomUpperLMClip = &DsyDualLMarUpClipRect;
        zoomLowerLMClip = &DsyDualLMarLwClipRect;
        break;
    case 80:
        lUpperYLocation = 40;
        lLowerYLocation = 160;
        lLowerGlyphOffset = 126;
        zoomUpperClip = &DsyDualGr20ClipRect;
        zoomLowerClip = &DsyDualGr80ClipRect;
        zoomUpperLMClip = &DsyDualLMar20ClipRect;
        zoomLowerLMClip = &DsyDualLMar80ClipRect;
        break;
    case 100:
        lUpperYLocation = 0;
        lLowerYLocation = 200;
        lLowerGlyphOffset = 42;
        zoomUpperClip = &DsyDualGr0ClipRect;
        zoomLowerClip = &DsySglGrClipRect;
        zoomUpperLMClip = &DsyDualLMar0ClipRect;
        zoomLowerLMClip = &DsySglLMarClipRect;
        break;
    default:
        break;
    }
    const bool zoomOff = zoomState == kOff;
    // Has to follow the switch, which has just set the upper clips for a split. Without zoom the
    // main view gets the full height back, and the zoom graticule clip shrinks to one pixel.
    if (zoomOff) {
        zoomUpperClip = &DsySglGrClipRect;
        zoomUpperLMClip = &DsySglLMarClipRect;
        zoomLowerClip = &DsyDualGr0ClipRect;
        lUpperYLocation = 200;
    }
    // The handles must exist before the next loop, because its zoom-off branch draws at once.
    for (int32_t w = 0; w < DSY_MARKER_WAVEFORMS; ++w)
        ensureHandles(w);

    for (int32_t w = 0; w < DSY_MARKER_WAVEFORMS; ++w) {
        const bool displayed = dsyTraceDisplayed(w);
        DsyGlyph* upper = dsyUpperMarkerGlyph(w);
        if (!zoomOff) {
            upper->state = !displayed || mainViewHidden() ? kOff : zoomState;
            // Filled in only: drawn at the waveform's next marker update.
            for (int32_t z = 0; z < DSY_MARKER_ZOOMS; ++z) {
                DsyGlyph* lower = dsyLowerMarkerGlyph(z, w);
                lower->y = lLowerYLocation;
                lower->clip = zoomLowerLMClip;
                lower->offY = lLowerGlyphOffset;
                lower->state = displayed && dsyZoomOn() && zoomViewOn(z) ? zoomState : kOff;
            }
        } else {
            // A waveform that is not displayed keeps the state its main marker already had.
            if (displayed)
                upper->state = kOn;
            for (int32_t z = 0; z < DSY_MARKER_ZOOMS; ++z) {
                DsyGlyph* lower = dsyLowerMarkerGlyph(z, w);
                // Zoom markers are switched off and drawn in the same pass, so they don't linger
                // until the waveform's next update.
                lower->state = kOff;
                draw(pLowerChHandle[z][w], lower);
            }
        }
        // The upper offY is left alone: the main graticule starts at screen row 42 both without
        // zoom and in the 50 and 80 splits.
        upper->y = lUpperYLocation;
        upper->clip = zoomUpperLMClip;
    }
    // Must come last, since the trigger level markers read the clips and the lower offset set
    // above.
    dsyTrigTMarkersSplit(zoomState);
    UpdateTriggerLevelMarkers();
}

void dsyUpdateChannelMarker(int32_t waveform, int32_t row, DsyGlyph* glyph)
{
    SYS_ASSERT(0 <= waveform && waveform < 4);
    auto* s = reinterpret_cast<DsyGlyphSimple*>(glyph);
    // Writes the clamped row straight into the glyph and needs its clip and offset to be up to
    // date. Nothing is drawn here; that is left to the caller.
    const Pin pin = pinRow(glyph, s->pExtent.y, row, &glyph->y);
    // Channel index 1 pinned at the top selects tile 3 * 1 + 1 = 4, the second channel's up arrow.
    s->bits = sChan[3 * waveform + (pin == Pin::Top ? 1 : pin == Pin::Bottom ? 2 : 0)];
}

void dsyUpdateDoubleMarker(int32_t waveform, int32_t row, DsyGlyph* glyph)
{
    SYS_ASSERT(4 <= waveform && waveform < DSY_MARKER_WAVEFORMS);
    auto* d = reinterpret_cast<DsyGlyphDouble*>(glyph);
    const Pin pin = pinRow(glyph, d->height, row, &glyph->y);
    // The label on the left stays the same; the arrow on the right alone shows the pinning.
    d->rightBits = pin == Pin::Top ? DsyArrowUp : pin == Pin::Bottom ? DsyArrowDw : DsyArrowRt;
}

void dsyCheckZoomMarkerOverlay(int32_t zoom, int32_t waveform)
{
    DsyGlyph* mine = dsyLowerMarkerGlyph(zoom, waveform);
    // Looks at all lower zooms, not just the neighbour, because that one may itself be hidden by a
    // still lower one. Zoom 0 has nothing below it and is left as it is.
    for (int32_t n = zoom - 1; n >= 0; --n) {
        const DsyGlyph* other = dsyLowerMarkerGlyph(n, waveform);
        // Rows are compared after clamping, so two markers pinned to the same edge count as
        // overlapping even if their references differ.
        if (other->y == mine->y && other->state == kOn) {
            mine->state = kOff;
            return;
        }
    }
}

void dsyUpdateMarker(const WfmFacade* record)
{
    const int32_t w = slotIdToWaveformIndex(wfmGetSlotID(record));
    if (w < 0 || w >= DSY_MARKER_WAVEFORMS)
        return;
    const double value = static_cast<int32_t>(wfmGetCurveDataType(record)) == 3
                             ? wfmGetImplicitDimensionReferencePoint(record, 1, 0)
                             : wfmGetVerticalPosition(record);
    ensureHandles(w);

    DsyGlyph* upper = dsyUpperMarkerGlyph(w);
    // View 0 is the main graticule and view z + 1 is zoom z, here and in the loop below.
    place(w, dsyTxVUnitsToRow(w, 0, value), upper);
    draw(pUpperChHandle[w], upper);

    for (int32_t z = 0; z < DSY_MARKER_ZOOMS; ++z) {
        DsyGlyph* lower = dsyLowerMarkerGlyph(z, w);
        place(w, dsyTxVUnitsToRow(w, z + 1, value), lower);
        lower->fg = static_cast<uint8_t>(dsyTxGetEntry(w, z + 1).zoomTraceNum);
        // The state is set afresh before the overlay check, which can only turn a marker off;
        // otherwise one hidden earlier would stay hidden after the rows move apart.
        lower->state = zoomViewOn(z) && dsyZoomOn() ? kOn : kOff;
        dsyCheckZoomMarkerOverlay(z, w);
        draw(pLowerChHandle[z][w], lower);
    }
}
