// The cursor settings and the cursor bars. The two bars of a cursor function share
// one glyph per cursor and area, so a change between horizontal and vertical bars
// moves the same glyph and the glyph manager erases the old shape.
#include "display/dsy_cursors.h"

#include <cstring>

#include "constraints/conversions/wfm_enum.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_text_plane.h"
#include "display/dsy_acq_reset.h"
#include "display/dsy_cursor_ticks.h"
#include "display/dsy_cursor_tiles.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_histogram.h"
#include "display/dsy_markers.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_sync.h"
#include "display/dsy_timers.h"
#include "display/dsy_trace_sup.h"
#include "display/dsy_tx.h"
#include "display/dsy_work_list.h"
#include "display/dsy_zoom_box.h"
#include "display/dsy_zvh.h"
#include "display/records/dsy_zoom_records.h"
#include "mathmeas/compiler/meas_settings.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_slot_interface.h"

using namespace dsycursor;

// Keeps the display's copies of the cursor settings and turns them into line glyphs for the main
// graticule and four zoom areas. A settings or position sync updates ExecCGD or ExecCPD, and
// dsyRedrawCursors then picks the bar kind from the function and tick type. Both bar redraws
// create the handles, fill the descriptors of cursor 1 and then cursor 2, switch off coinciding
// bars and pass the result to the glyph manager. Erasing is a redraw with ExecCGD.state off, so
// the order in which fields reach ExecCGD matters. The work-list hook queues the cursor job while
// a countdown runs.
CursorGeneralRecord ExecCGD;
CursorPosRecord ExecCPD;
SpectralGateRecord ExecSGD;
int16_t sSFd[2];

DsyGlyphLine dgsCursor1GlyphNext, dgsCursor2GlyphNext;
// The arrays have 8 entries per cursor, but the loops that draw run over DSY_CURSOR_ZOOMS, so
// entries 4-7 keep their reset state and their handles stay null.
DsyGlyphLine dgsCursorZoom1GlyphNext[DSY_CURSOR_ZOOM_GLYPHS];
DsyGlyphLine dgsCursorZoom2GlyphNext[DSY_CURSOR_ZOOM_GLYPHS];
DsyGlyphMgrHandle* cursor1GlyphHandle;
DsyGlyphMgrHandle* cursor2GlyphHandle;
DsyGlyphMgrHandle* cursorZoom1GlyphHandle[DSY_CURSOR_ZOOM_GLYPHS];
DsyGlyphMgrHandle* cursorZoom2GlyphHandle[DSY_CURSOR_ZOOM_GLYPHS];

// The gate descriptors live in dsy_gates.cpp; their reset is here with the rest.
void dsyGatesReset();

namespace {

constexpr uint32_t kOn = dsyenum::ON;
constexpr uint32_t kOff = dsyenum::OFF;
constexpr int32_t kColumns = 500;
constexpr int32_t kRows = 400;

// Clears the whole descriptor before setting the non-zero fields, so orientation starts at 0,
// which is the horizontal bar, and upmapKind at 0.
void resetBar(DsyGlyphLine& l, int32_t upmapIndex)
{
    std::memset(&l, 0, sizeof l);
    l.g.usType = DSY_GL_LINE;
    l.g.state = kOff;
    l.g.offX = 24;
    l.g.offY = 42;
    l.g.clip = &DsySglGrClipRect;
    l.g.upmapIndex = upmapIndex;
    l.bits = DsyTileCursor1;
    l.period = 16;
    l.device = FORM_DT_TEXT0;
}

void resetAll()
{
    std::memset(&ExecCGD, 0, sizeof ExecCGD);
    std::memset(&ExecCPD, 0, sizeof ExecCPD);
    std::memset(&ExecSGD, 0, sizeof ExecSGD);
    // A gate drawn before the cursors were ever on uses the database's factory sources.
    ExecCGD.source1 = ExecCGD.source2 = WFMch1;
    sSFd[0] = sSFd[1] = 0;
    resetBar(dgsCursor1GlyphNext, 0);
    resetBar(dgsCursor2GlyphNext, 1);
    for (int32_t z = 0; z < DSY_CURSOR_ZOOM_GLYPHS; ++z) {
        resetBar(dgsCursorZoom1GlyphNext[z], z);
        // Cursor 2's zoom glyphs are numbered after cursor 1's eight, so the two sets never share
        // an up-map index: zoom 3 (z = 2) is 2 for cursor 1 and 10 for cursor 2.
        resetBar(dgsCursorZoom2GlyphNext[z], 8 + z);
    }
    // The handles are forgotten, not released. A null cursor1GlyphHandle makes the next bar redraw
    // create a new set.
    cursor1GlyphHandle = cursor2GlyphHandle = nullptr;
    std::memset(cursorZoom1GlyphHandle, 0, sizeof cursorZoom1GlyphHandle);
    std::memset(cursorZoom2GlyphHandle, 0, sizeof cursorZoom2GlyphHandle);
}

// The comma expression runs resetAll while the program's globals are initialised. It has to stay
// below the definitions above, because globals of one source file are initialised in the order
// they are written.
[[maybe_unused]] const bool cursorsReady = (resetAll(), true);

bool cursorsOn() { return ExecCGD.state == kOn; }
bool zoomAreaOn(int32_t z) { return dsyExecMultiZGD(z - 1)->state == kOn; }
bool tickFunction(uint32_t f) { return f == CURSORpaired || f == CURSORsplit || f == CURSORscreen; }

// Cursor 1's main handle stands for the whole set: the ten handles are created together, so one
// null test is enough. A handle added to the set must be created here too.
void ensureBarHandles()
{
    if (cursor1GlyphHandle != nullptr)
        return;
    cursor1GlyphHandle = dsyGlyphMgrCreateHandle();
    cursor2GlyphHandle = dsyGlyphMgrCreateHandle();
    for (int32_t z = 0; z < DSY_CURSOR_ZOOMS; ++z) {
        cursorZoom1GlyphHandle[z] = dsyGlyphMgrCreateHandle();
        cursorZoom2GlyphHandle[z] = dsyGlyphMgrCreateHandle();
    }
}

void update(DsyGlyphMgrHandle* handle, const DsyGlyph& glyph) { dsyGlyphMgrUpdate(handle, &glyph); }

// Passes on all ten descriptors, including those that are off. The manager has to receive the off
// state as well, or a bar that has just been hidden would stay on the screen.
void updateBars()
{
    update(cursor1GlyphHandle, dgsCursor1GlyphNext.g);
    update(cursor2GlyphHandle, dgsCursor2GlyphNext.g);
    for (int32_t z = 0; z < DSY_CURSOR_ZOOMS; ++z) {
        update(cursorZoom1GlyphHandle[z], dgsCursorZoom1GlyphNext[z].g);
        update(cursorZoom2GlyphHandle[z], dgsCursorZoom2GlyphNext[z].g);
    }
}

enum class Same { Row, Column };

// A glyph that is off matches nothing, so a hidden bar never hides another one, even if its old
// row or column is still in the descriptor.
bool samePlace(const DsyGlyph& a, const DsyGlyph& b, Same by)
{
    return a.state != kOff && b.state != kOff && (by == Same::Row ? a.y == b.y : a.x == b.x);
}

// Two visible cursor glyphs never share a place: cursor 2 yields to cursor 1, a
// higher zoom area to a lower one.
void removeCoincidentBars(Same by)
{
    if (samePlace(dgsCursor1GlyphNext.g, dgsCursor2GlyphNext.g, by))
        dgsCursor2GlyphNext.g.state = kOff;
    for (int32_t z = 0; z < DSY_CURSOR_ZOOMS; ++z)
        if (samePlace(dgsCursorZoom1GlyphNext[z].g, dgsCursorZoom2GlyphNext[z].g, by))
            dgsCursorZoom2GlyphNext[z].g.state = kOff;
    // Runs from the highest area down. If cursor 1 has the same column in all four zooms, zoom 4
    // yields to zoom 3, 3 to 2 and 2 to 1, which leaves the bar of zoom 1. The main bars are not
    // compared with the zoom bars.
    for (int32_t a = DSY_CURSOR_ZOOMS - 1; a >= 1; --a)
        for (int32_t b = a - 1; b >= 0; --b)
            for (DsyGlyphLine* zoomGlyphs : {dgsCursorZoom1GlyphNext, dgsCursorZoom2GlyphNext}) {
                DsyGlyph& g = zoomGlyphs[a].g;
                if (samePlace(g, dgsCursorZoom1GlyphNext[b].g, by) || samePlace(g, dgsCursorZoom2GlyphNext[b].g, by))
                    g.state = kOff;
            }
}

// Leaves state and offY alone; the callers set both. It does overwrite the clip and the length, so
// the adjustments for an active zoom have to come after this call.
void setLine(DsyGlyphLine& l, int32_t column, int32_t row, uint16_t length, uint16_t orientation, const Rect* clip,
             int32_t colour)
{
    l.g.x = column;
    l.g.y = row;
    l.length = length;
    l.orientation = orientation;
    l.g.clip = clip;
    l.g.fg = static_cast<uint8_t>(colour);
}

void allOff(DsyGlyphLine* mainGlyph, DsyGlyphLine* zoomGlyphs)
{
    mainGlyph->g.state = kOff;
    for (int32_t z = 0; z < DSY_CURSOR_ZOOMS; ++z)
        zoomGlyphs[z].g.state = kOff;
}

int32_t zoomColour(int32_t t, int32_t z) { return dsyTxGetEntry(t, z).zoomTraceNum; }

// Up-map kinds: the ticks are the pick objects of the screen and paired functions
// and of split with X-only ticks, the main bars of every other case.
void assignUpmapKinds()
{
    const uint32_t f = ExecCGD.function;
    const bool ticksPicked = f == CURSORscreen || f == CURSORpaired || (f == CURSORsplit && ExecCGD.tickType == CURSORbarX);
    dgsCursor1GlyphNext.g.upmapKind = dgsCursor2GlyphNext.g.upmapKind = ticksPicked ? 0 : UPMAP_CURSOR;
    for (int32_t k = 0; k < DSY_TICK_GLYPHS; ++k) {
        // The tick glyphs come in groups of DSY_TICK_GROUP, one entry per area: remainder 0 is the
        // main graticule, 1-4 are the zooms, and higher remainders get kind 0.
        const int32_t area = k % DSY_TICK_GROUP;
        uint32_t kind = 0;
        if (ticksPicked && area == 0)
            kind = UPMAP_CURSOR;
        else if (ticksPicked && area <= DSY_CURSOR_ZOOMS)
            kind = UPMAP_ZOOM_CURSOR;
        dgsCursorXGlyphNexts[k].g.upmapKind = kind;
        dgsCursorLineGlyphNexts[k].g.upmapKind = kind;
    }
}

void applyCursorPos(const CursorPosRecord* received)
{
    SYS_ASSERT(received != nullptr);
    // The position is stored even while the cursors are off, so the next redraw after they are
    // switched on uses it.
    ExecCPD.hBar1 = received->hBar1;
    ExecCPD.hBar2 = received->hBar2;
    ExecCPD.vBar1 = received->vBar1;
    ExecCPD.vBar2 = received->vBar2;
    if (cursorsOn()) {
        // A waveform not being processed gets its ticks now; the others when drawn.
        const uint16_t index = convertWfmEnumToIndex(ExecCGD.source1);
        const bool idle = index < DSY_EXEC_ACTIVATIONS && ExecTD.activation[index] == 0;
        dsyRedrawCursors(idle ? 1 : 0);
    }
    if (dsyGlyphSourceIsRef(ExecCGD.source1) || dsyGlyphSourceIsRef(ExecCGD.source2))
        dsyReqStaticWfmRedraw();
}

// A source that maps to no index from 0 to DSY_EXEC_TRACES - 1 counts as off, and the range test
// keeps such an index away from dsyTraceIsOn.
bool traceOn(uint32_t source)
{
    const int32_t index = slotIdToWaveformIndex(slotIdFromDbWfmEnum(source));
    return 0 <= index && index < DSY_EXEC_TRACES && dsyTraceIsOn(index, 0) != 0;
}

}  // namespace

// ---- Sources ----
int32_t dsyGetChanIdx(uint32_t source) { return dsyGetCursorColor(source) - 1; }

int32_t dsyGlyphSourceIsRef(uint32_t source)
{
    return source == WFMref1 || source == WFMref2 || source == WFMref3 || source == WFMref4 ? 1 : 0;
}

// ---- Settings entries ----
void dsySyncCursorPos(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncCursorPos", identifier);
    applyCursorPos(static_cast<const CursorPosRecord*>(received));
}

void dsyRepositionCursors()
{
    dsyRecordCall("dsyRepositionCursors");
    applyCursorPos(static_cast<const CursorPosRecord*>(dsyReceivedRecord(DSY_CURSOR_POS_ITEM)));
}

// While the cursors stay off, new sources, function and tick types are not stored; they are
// compared and taken over by the first sync that has the state on. The gate fields are stored in
// either state.
void dsySyncCursorGen(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncCursorGen", identifier);
    const auto& r = *static_cast<const CursorGeneralRecord*>(received);
    CursorGeneralRecord& c = ExecCGD;
    if (r.state != c.state) {
        c.state = r.state;
        dsyUpdateTickState(c.state);
        if (c.state != kOn)
            dsyRedrawCursors(1);   // switched off: every glyph erased
    }
    if (c.state == kOn) {
        // Tick shapes and pick objects change with these: erase with the old settings first.
        const bool erase = ((c.function == CURSORsplit || c.function == CURSORpaired) && r.tickType != c.tickType) ||
                           (c.function == CURSORscreen && r.screenTickType != c.screenTickType) ||
                           (r.function != c.function && c.function != CURSORvbar && c.function != CURSORhbar) ||
                           (r.function == CURSORscreen && r.screenTickType == CURSORbarX) ||
                           r.function == CURSORsplit || (r.function == CURSORpaired && r.tickType == CURSORbarX);
        if (erase) {
            // With the state briefly off but the old function and tick type still in place,
            // dsyRedrawCursors chooses the old kind of mark and switches it off. Copying the new
            // function first would leave the old shape without an erase.
            c.state = kOff;
            dsyUpdateTickState(kOff);
            dsyRedrawCursors(1);
            c.state = r.state;
        }
        c.source1 = r.source1;
        // Outside split and screen both cursors belong to source 1, so later code can use source2
        // without looking at the function.
        c.source2 = r.function == CURSORsplit || r.function == CURSORscreen ? r.source2 : r.source1;
        // Evaluated before c.function changes, since it compares old with new. Going from vertical
        // bars to paired with long ticks erases nothing but still sets up the ticks; going from
        // vertical to horizontal bars does neither.
        const bool setUpTicks =
            erase || (r.function != c.function && r.function != CURSORvbar && r.function != CURSORhbar) ||
            ((r.function == CURSORpaired || r.function == CURSORsplit) && r.tickType != c.tickType) ||
            (r.function == CURSORscreen && r.screenTickType != c.screenTickType);
        if (setUpTicks) {
            c.function = r.function;
            c.tickType = r.tickType;
            c.screenTickType = r.screenTickType;
            dsyUpdateTickState(kOn);
            dsyRedrawCursorTicks();
            assignUpmapKinds();
        }
        c.function = r.function;
        // For the tick functions one source being off is enough to redraw here. Plain bars need a
        // test of source 1 alone, because source2 was set equal to it above.
        if (tickFunction(c.function)) {
            if (!traceOn(c.source1) || !traceOn(c.source2))
                dsyRedrawCursors(1);
        } else if (!traceOn(c.source1)) {
            dsyRedrawCursors(0);
        }
        dsyRequestCursorUpdate();
    }
    if (dsyGlyphSourceIsRef(c.source1) || dsyGlyphSourceIsRef(c.source2))
        dsyReqStaticWfmRedraw();
    else if (dsyZVHActive() != 0)
        dsyReqLiveWfmRedraw();
    // Stored before the gate redraw below, which takes the marker positions from ExecCGD.
    c.gateStart = r.gateStart;
    c.gateEnd = r.gateEnd;
    int32_t zoomIndex = 0;
    // The second test is reached only when the gating is unchanged, so it sees the current value:
    // a gating that measGatingToBoolAndIdx accepts is redrawn on every sync, as its start or end
    // may have moved. The index it fills in is not used.
    if (r.gating != c.gating || measGatingToBoolAndIdx(c.gating, &zoomIndex)) {
        c.gating = r.gating;
        dsyRedrawMeasGates();   // gating off: all four markers off
    }
}

// ---- Redraws ----
void dsyRedrawCursors(int32_t redrawTicks)
{
    const uint32_t f = ExecCGD.function;
    if (f == CURSORhbar) {
        dsyRedrawHBarCursors();
    } else {
        const bool bars = f == CURSORvbar ||
                          ((f == CURSORpaired || f == CURSORsplit) && ExecCGD.tickType != CURSORbarX) ||
                          (f == CURSORscreen && ExecCGD.screenTickType != CURSORbarX);
        if (bars)
            dsyRedrawVBarCursors();
        if (f == CURSORscreen || (f != CURSORvbar && redrawTicks == 1))
            dsyRedrawCursorTicks();
    }
    if (ExecCGD.gating == MEASgatingCursor)
        dsyRedrawMeasGates();
}

void dsyRedrawHBarCursor(int32_t t, DsyGlyphLine* mainGlyph, DsyGlyphLine* zoomGlyphs, double percent)
{
    if (!cursorsOn()) {
        allOff(mainGlyph, zoomGlyphs);
        return;
    }
    const double fraction = percent / 100.0;
    mainGlyph->g.state = kOn;
    mainGlyph->g.offY = 42;
    setLine(*mainGlyph, 0, dsyTxGratPctToRow(t, 0, fraction), kColumns, 0, &DsySglGrClipRect, t + 1);
    const bool zoom = dsyZoomOn();
    if (zoom)
        mainGlyph->g.clip = zoomUpperClip;
    for (int32_t z = 1; z <= DSY_CURSOR_ZOOMS; ++z) {
        DsyGlyphLine& g = zoomGlyphs[z - 1];
        if (!zoom || !zoomAreaOn(z)) {
            g.g.state = kOff;
            continue;
        }
        // A zoom has its own vertical scale, so the percentage is first turned into a level in the
        // main graticule and that level into a row of the zoom.
        const double level = dsyTxGratPctToVUnits(t, 0, fraction);
        g.g.offY = lLowerGlyphOffset;
        setLine(g, 0, dsyTxVUnitsToRow(t, z, level), kColumns, 0, zoomLowerClip, zoomColour(t, z));
        // Outside the zoom area's levels (either way up) the bar is not in that zoom.
        const double bottom = dsyTxGratPctToVUnits(t, z, 1.0), top = dsyTxGratPctToVUnits(t, z, 0.0);
        // An inverted scale has its bottom level above its top one, so the two are sorted first:
        // top 2 and bottom -2, or the reverse, both give -2 to 2. A level exactly on a limit stays
        // visible.
        const double low = bottom < top ? bottom : top, high = bottom < top ? top : bottom;
        g.g.state = level < low || level > high ? kOff : kOn;
    }
}

void dsyUpdateVBarCursor(int32_t t, DsyGlyphLine* mainGlyph, DsyGlyphLine* zoomGlyphs, double percent)
{
    if (!cursorsOn()) {
        allOff(mainGlyph, zoomGlyphs);
        return;
    }
    const double fraction = percent / 100.0;
    mainGlyph->g.state = kOn;
    mainGlyph->g.offY = 42;
    setLine(*mainGlyph, dsyTxPctToScreenColumn(t, 0, fraction), dsyTxGratPctToRow(t, 0, 0.0), kRows, 1,
            &DsySglGrClipRect, t + 1);
    const bool zoom = dsyZoomOn();
    if (zoom) {
        // With a zoom on, the main graticule takes up the upper part of the screen, so the full
        // 400 rows set by setLine are cut down.
        mainGlyph->length = static_cast<uint16_t>(2 * lUpperYLocation);
        mainGlyph->g.clip = zoomUpperClip;
    }
    for (int32_t z = 1; z <= DSY_CURSOR_ZOOMS; ++z) {
        DsyGlyphLine& g = zoomGlyphs[z - 1];
        if (!zoom || !zoomAreaOn(z)) {
            g.g.state = kOff;
            continue;
        }
        g.g.offY = 42;
        setLine(g, dsyTxPctToScreenColumn(t, z, fraction), dsyTxGratPctToRow(t, 1, 0.0),
                static_cast<uint16_t>(2 * lLowerYLocation), 1, zoomLowerClip, zoomColour(t, z));
        // The box test takes the percentage itself, while the column conversion above takes the
        // fraction: a cursor at 25 % is 25 here and 0.25 there.
        g.g.state = dsyObjInMultiZoomBox(t, z, percent) != 0 ? kOn : kOff;
    }
}

void dsyRedrawHBarCursors()
{
    ensureBarHandles();
    const bool on = cursorsOn();
    // With the cursors off the source is not looked up. Index 0 is a filler, because the callee
    // switches its glyphs off and returns before using it.
    dsyRedrawHBarCursor(on ? dsyGetChanIdx(ExecCGD.source1) : 0, &dgsCursor1GlyphNext, dgsCursorZoom1GlyphNext,
                        ExecCPD.hBar1);
    dsyRedrawHBarCursor(on ? dsyGetChanIdx(ExecCGD.source2) : 0, &dgsCursor2GlyphNext, dgsCursorZoom2GlyphNext,
                        ExecCPD.hBar2);
    removeCoincidentBars(Same::Row);
    updateBars();
}

void dsyRedrawVBarCursors()
{
    ensureBarHandles();
    const bool on = cursorsOn();
    dsyUpdateVBarCursor(on ? dsyGetChanIdx(ExecCGD.source1) : 0, &dgsCursor1GlyphNext, dgsCursorZoom1GlyphNext,
                        ExecCPD.vBar1);
    dsyUpdateVBarCursor(on ? dsyGetChanIdx(ExecCGD.source2) : 0, &dgsCursor2GlyphNext, dgsCursorZoom2GlyphNext,
                        ExecCPD.vBar2);
    // Must follow both cursor updates, as it compares their finished positions, and precede
    // updateBars, which sends the result.
    removeCoincidentBars(Same::Column);
    updateBars();
}

// ---- Work list ----
void dsyCursorWorkListAddsHook(DsyWorkList* list, const WfmFacade* waveform)
{
    if (dsyCursorUpdateNeeded <= 0)
        return;
    const int32_t index = slotIdToWaveformIndex(wfmGetSlotID(waveform));
    if (sSFd[0] == 0 && index == ChannelToSlotId(ExecCGD.source1)) {
        dsyWLAppend(list, DSY_WL_ALL_CURSORS);
        sSFd[0] = 1;
    }
    if (sSFd[1] == 0) {
        // Functions other than split wait for cursor 1's source alone, so the second flag is set
        // without adding a job.
        if (ExecCGD.function != CURSORsplit) {
            sSFd[1] = 1;
        } else if (index == ChannelToSlotId(ExecCGD.source2)) {
            dsyWLAppend(list, DSY_WL_ALL_CURSORS);
            sSFd[1] = 1;
        }
    }
    if (sSFd[0] != 0 && sSFd[1] != 0) {
        sSFd[0] = sSFd[1] = 0;
        // The acquisition tasks set the countdown under the reset lock.
        dsyResetStateLock();
        // Tested again because the check at the top was made without the lock; the count must not
        // go below 0.
        if (dsyCursorUpdateNeeded > 0)
            dsyCursorUpdateNeeded = dsyCursorUpdateNeeded - 1;
        dsyResetStateUnlock();
    }
}

// Each source file resets its own descriptors and handles, so a new group of glyphs needs its
// reset called from here.
void dsyCursorsReset()
{
    resetAll();
    dsyGatesReset();
    dsyCursorTicksReset();
}

SHELL_FUNC(dsyRedrawCursors);
