/*
 * Measures the waveform level under each vertical cursor bar and places the tick glyphs there.
 * dsyCheckWLAdds sets one switch per cursor, the work-list hook turns a set switch into a job for
 * that cursor's source, and the job runs dsyCondRedrawCursorTicks, which stores the level in
 * ExecCTD and clears its switch. The job that finds no other live measurement outstanding calls
 * dsyRedrawCursorTicks, which fills the glyph descriptors, hides ticks that coincide and hands the
 * result to the glyph manager. NaN in ExecCTD stands for no measurement and hides the tick.
 */
#include "display/dsy_cursor_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/make_nan.h"
#include "constraints/conversions/wfm_enum.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_text_plane.h"
#include "display/dsy_cursor_tiles.h"
#include "display/dsy_cook.h"
#include "display/dsy_cursors.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_markers.h"
#include "display/dsy_trevanish_readout.h"
#include "display/dsy_tx.h"
#include "display/dsy_work_list.h"
#include "display/dsy_zoom_box.h"
#include "display/records/dsy_zoom_records.h"
#include "platform/log/sys_assert.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_interface.h"

using namespace dsycursor;

DsyGlyphSimple dgsCursorXGlyphNexts[DSY_TICK_GLYPHS];
DsyGlyphLine dgsCursorLineGlyphNexts[DSY_TICK_GLYPHS];
DsyGlyphMgrHandle* cursorXGlyphHandles[DSY_TICK_GLYPHS];
DsyGlyphMgrHandle* cursorLineGlyphHandles[DSY_TICK_GLYPHS];
CursorTickValues ExecCTD;
int32_t dsyCursorVoltUpdateNeeded = 0;

namespace {

constexpr uint32_t kOn = dsyenum::ON;
constexpr uint32_t kOff = dsyenum::OFF;
constexpr int32_t kAreas = 5;                 // main and zooms 1-4
constexpr int32_t kColumns = 500;
constexpr double kInterpolated = 0.99;        // compression below: the zoom trace is interpolated
constexpr int32_t kPixmapRows = 200;
constexpr int32_t kPixmapCells = 500 * kPixmapRows;
constexpr int16_t kNoSample = -32768;
constexpr int32_t kFarRow = 100000;

// The zoomed-cursor position parameters hold 8 zoom slots per cursor.
int32_t upmapIndexOf(int32_t entry)
{
    // Entry 11 is the second cursor (1), area 2, and gives 8 x 1 + 2 - 1 = 9; the main entries 0
    // and 9 give 0 and 1. Main and zoom indexes overlap, so an index has a meaning only together
    // with its area.
    const int32_t cursor = entry / DSY_TICK_GROUP, area = entry % DSY_TICK_GROUP;
    return area == 0 ? cursor : 8 * cursor + area - 1;
}

// Restores everything that setDashShape and dsyLimitTickLocation change in shape and anchor, so
// each redraw must start with it; otherwise a tick once pinned to an edge would stay a dash.
void setXShape(DsyGlyphSimple& x)
{
    x.g.hotX = x.g.hotY = DSY_TICK_SIZE / 2;
    x.bits = DsyTickX;
    x.pExtent = Point{DSY_TICK_SIZE, DSY_TICK_SIZE};
}

// Leaves hotX and the width as setXShape set them, so it has to follow that call.
void setDashShape(DsyGlyphSimple& x)
{
    x.bits = DsyTickDash;
    x.g.hotY = 1;
    x.pExtent.y = 1;
}

void resetAll()
{
    std::memset(dgsCursorXGlyphNexts, 0, sizeof dgsCursorXGlyphNexts);
    std::memset(dgsCursorLineGlyphNexts, 0, sizeof dgsCursorLineGlyphNexts);
    for (int32_t k = 0; k < DSY_TICK_GLYPHS; ++k) {
        DsyGlyphSimple& x = dgsCursorXGlyphNexts[k];
        x.g.usType = DSY_GL_SIMPLE;
        x.g.state = kOff;
        x.g.offX = 24;
        x.g.offY = 42;
        x.g.upmapIndex = upmapIndexOf(k);
        setXShape(x);
        DsyGlyphLine& l = dgsCursorLineGlyphNexts[k];
        l.g.usType = DSY_GL_LINE;
        l.g.state = kOff;
        l.g.offX = 24;
        l.g.offY = 42;
        l.g.upmapIndex = upmapIndexOf(k);
        l.bits = DsyTileCursor1;
        l.period = 16;
        l.length = kColumns;
        l.orientation = 0;
        l.device = FORM_DT_TEXT0;
    }
    std::memset(cursorXGlyphHandles, 0, sizeof cursorXGlyphHandles);
    std::memset(cursorLineGlyphHandles, 0, sizeof cursorLineGlyphHandles);
    ExecCTD = CursorTickValues(0.0, 0.0, 0.0, 0.0);
    dsyCursorVoltUpdateNeeded = 0;
}

// Runs the reset while the program loads. Initialisers of one source file run in the order of
// definition, so this line must stay below the arrays and ExecCTD that it fills.
[[maybe_unused]] const bool ticksReady = (resetAll(), true);

bool cursorsOn() { return ExecCGD.state == kOn; }
bool screenFunction() { return ExecCGD.function == CURSORscreen; }
// Areas count the zooms from 1, the zoom records from 0.
bool zoomAreaOn(int32_t z) { return dsyExecMultiZGD(z - 1)->state == kOn; }
bool zoomFillsScreen() { return dsyZoomOn() && dsyExecZGD()->windowSize == 100; }
uint32_t effectiveTickType() { return screenFunction() ? ExecCGD.screenTickType : ExecCGD.tickType; }

// Vertical-bar and horizontal-bar cursors have no ticks; with the cursors on, any other function
// shows them.
uint32_t mainTickState()
{
    const uint32_t f = ExecCGD.function;
    return !cursorsOn() || f == CURSORvbar || f == CURSORhbar ? kOff : kOn;
}

// A row from a level that may be NaN (no measurement): false when there is none.
// A level far off the screen keeps a row far off it (pinned to the edge later).
bool rowOf(int32_t trace, int32_t zoom, double units, int32_t* row)
{
    if (!std::isfinite(units))
        return false;
    // The row is worked out in floating point first, so that a magnitude of 100000 or more is
    // never handed to the conversion below: a row of 3e12 becomes 100000, one of -3e12 becomes
    // -100000. The negated comparison also catches a NaN product, which ends at -100000.
    const DsyTxEntry e = dsyTxGetEntry(trace, zoom);
    const double r = units * e.unitsToRowScale + e.unitsToRowOffset;
    if (!(std::fabs(r) < kFarRow)) {
        *row = r > 0 ? kFarRow : -kFarRow;
        return true;
    }
    *row = dsyTxVUnitsToRow(trace, zoom, units);
    return true;
}

// The zoom tick's level: the main value unless the zoom shows the trace interpolated.
double zoomLevel(int32_t trace, int32_t zoom, double zoomValue, double mainValue)
{
    // The bar's height is a percentage of the main graticule, so it goes through area 0 to
    // vertical units; the caller then maps those units with the zoom's own transform.
    if (screenFunction())
        return dsyTxGratPctToVUnits(trace, 0, mainValue / 100.0);
    return dsyTxGetEntry(trace, zoom).compression >= kInterpolated ? mainValue : zoomValue;
}

// The shape changes before the pinning, because dsyLimitTickLocation computes the edges from the
// extent and anchors that the dash has just set.
void dashIfClipped(DsyGlyphSimple* glyph)
{
    if (dsyTXGlyphClipped(&glyph->g) == 0)
        return;
    setDashShape(*glyph);
    dsyLimitTickLocation(glyph);
}

// Glyphs that are off never match, so positions left in them from an earlier redraw do no harm.
template <typename Glyph>
bool samePlace(const Glyph& a, const Glyph& b, bool columnToo)
{
    return a.g.state != kOff && b.g.state != kOff && a.g.y == b.g.y && (!columnToo || a.g.x == b.g.x);
}

// Two visible ticks never share a place: cursor 2 yields to cursor 1, a higher
// zoom area to a lower one; the main ticks only compare with each other.
template <typename Glyph>
void removeCoincident(Glyph* group, bool columnToo)
{
    Glyph* c1 = group;
    Glyph* c2 = group + DSY_TICK_GROUP;
    for (int32_t area = 0; area < kAreas; ++area)
        if (samePlace(c1[area], c2[area], columnToo))
            c2[area].g.state = kOff;
    // The zoom areas share one vertical offset, so their rows can be compared directly; the main
    // area has another offset and is left out. With all four zooms at one place, only a zoom 1
    // tick survives.
    for (int32_t a = kAreas - 1; a >= 2; --a)
        for (int32_t b = a - 1; b >= 1; --b)
            for (Glyph* cursor : {c1, c2})
                if (samePlace(cursor[a], c1[b], columnToo) || samePlace(cursor[a], c2[b], columnToo))
                    cursor[a].g.state = kOff;
}

template <typename Glyph>
void updateGroup(DsyGlyphMgrHandle** handles, const Glyph* group)
{
    // The first handle stands for the whole group: when it is null, all ten are created. The spare
    // entries 5-8 and 14-17 keep null handles and are never updated.
    if (handles[0] == nullptr)
        for (int32_t cursor = 0; cursor < 2; ++cursor)
            for (int32_t area = 0; area < kAreas; ++area)
                handles[cursor * DSY_TICK_GROUP + area] = dsyGlyphMgrCreateHandle();
    // Glyphs that are off are passed on too, so that the manager learns of a tick that has
    // disappeared.
    for (int32_t cursor = 0; cursor < 2; ++cursor)
        for (int32_t area = 0; area < kAreas; ++area) {
            const int32_t k = cursor * DSY_TICK_GROUP + area;
            dsyGlyphMgrUpdate(handles[k], &group[k].g);
        }
}

int32_t sourceTrace(uint32_t source) { return dsyGetChanIdx(source); }

bool isReferenceIndex(uint16_t index) { return 8 <= index && index <= 11; }

// The trace index of a waveform's slot, held inside the transform table.
int32_t traceOf(const WfmFacade* waveform)
{
    return std::clamp(slotIdToWaveformIndex(wfmGetSlotID(waveform)), 0, DSY_TX_WAVEFORMS - 1);
}

}  // namespace

// ---- Ticks ----
void dsyRedrawCursorTicks()
{
    dsyRecordCall("dsyRedrawCursorTicks");
    const bool split = ExecCGD.function == CURSORsplit || screenFunction();
    const int32_t t1 = sourceTrace(ExecCGD.source1);
    const int32_t t2 = split ? sourceTrace(ExecCGD.source2) : t1;
    const bool screen = screenFunction();
    // Values 0 and 1 are the main levels of cursors 1 and 2, values 2 and 3 their zoom levels. The
    // screen function measures nothing: a bar's height in percent serves as both.
    const double main1 = screen ? ExecCPD.hBar1 : ExecCTD.value[0];
    const double zoom1 = screen ? ExecCPD.hBar1 : ExecCTD.value[2];
    const double main2 = screen ? ExecCPD.hBar2 : ExecCTD.value[1];
    const double zoom2 = screen ? ExecCPD.hBar2 : ExecCTD.value[3];
    if (effectiveTickType() != CURSORbarLong) {
        DsyGlyphSimple* group = dgsCursorXGlyphNexts;
        dsyUpdateCursorXs(t1, group, ExecCPD.vBar1, main1, zoom1);
        dsyUpdateCursorXs(t2, group + DSY_TICK_GROUP, ExecCPD.vBar2, main2, zoom2);
        // X marks must agree in row and column to coincide; the horizontal lines below are
        // compared by row alone. This has to run after both cursors are placed and before the
        // manager is updated.
        removeCoincident(group, true);
        updateGroup(cursorXGlyphHandles, group);
    } else {
        DsyGlyphLine* group = dgsCursorLineGlyphNexts;
        dsyUpdateCursorLines(t1, group, ExecCPD.vBar1, main1, zoom1);
        dsyUpdateCursorLines(t2, group + DSY_TICK_GROUP, ExecCPD.vBar2, main2, zoom2);
        removeCoincident(group, false);
        updateGroup(cursorLineGlyphHandles, group);
    }
}

namespace {

// The zoom areas' glyphs of a trace: all off without zoom; else each on where the
// main one is, the cursors are and its area is, in the area's trace colour, placed
// by `place`.
template <typename Glyph, typename Place>
void updateZoomGlyphs(int32_t t, Glyph* glyphs, bool mainOn, Place place)
{
    // `place` may switch a glyph off but never on, so the state is set before it runs. Clip and
    // vertical offset are also set first, since the clipping test of the X marks depends on them.
    const bool zoom = dsyZoomOn();
    for (int32_t z = 1; z < kAreas; ++z) {
        Glyph& g = glyphs[z];
        if (!zoom) {
            g.g.state = kOff;
            continue;
        }
        g.g.clip = zoomLowerClip;
        g.g.offY = lLowerGlyphOffset;
        g.g.state = mainOn && cursorsOn() && zoomAreaOn(z) ? kOn : kOff;
        g.g.fg = static_cast<uint8_t>(dsyTxGetEntry(t, z).zoomTraceNum);
        place(z, g);
    }
}

}  // namespace

void dsyUpdateCursorXs(int32_t t, DsyGlyphSimple* glyphs, double v, double mainValue, double zoomValue)
{
    // The main glyph is finished first because its state decides whether the zoom glyphs may show:
    // a main level of NaN hides the zoom ticks as well.
    DsyGlyphSimple& m = glyphs[0];
    setXShape(m);
    m.g.state = mainTickState();
    m.g.offY = 42;
    m.g.clip = zoomUpperClip;
    m.g.fg = static_cast<uint8_t>(t + 1);
    m.g.x = dsyTxPctToScreenColumn(t, 0, v / 100.0);
    if (screenFunction()) {
        m.g.y = dsyTxGratPctToRow(t, 0, mainValue / 100.0);
    } else if (!rowOf(t, 0, mainValue, &m.g.y)) {
        m.g.state = kOff;   // nothing measured: no tick
    }
    dashIfClipped(&m);
    for (int32_t z = 1; z < kAreas; ++z)
        setXShape(glyphs[z]);
    updateZoomGlyphs(t, glyphs, m.g.state == kOn,
                     [&](int32_t z, DsyGlyphSimple& g) { dsyPositionZCursorX(t, z, &g, v, zoomValue, mainValue); });
    // Only now may the main tick go off for a zoom that fills the screen; done earlier, it would
    // take the zoom ticks with it.
    if (zoomFillsScreen())
        m.g.state = kOff;
}

void dsyPositionZCursorX(int32_t t, int32_t z, DsyGlyphSimple* glyph, double v, double zoomValue, double mainValue)
{
    // A bar outside the zoom's box has no X mark there, whereas the line glyphs are not tested
    // against the box.
    if (dsyObjInMultiZoomBox(t, z, v) == 0) {
        glyph->g.state = kOff;
        return;
    }
    glyph->g.x = dsyTxPctToScreenColumn(t, z, v / 100.0);
    if (!rowOf(t, z, zoomLevel(t, z, zoomValue, mainValue), &glyph->g.y)) {
        glyph->g.state = kOff;
        return;
    }
    dashIfClipped(glyph);
}

void dsyUpdateCursorLines(int32_t t, DsyGlyphLine* glyphs, double v, double mainValue, double zoomValue)
{
    const bool screen = screenFunction();
    DsyGlyphLine& m = glyphs[0];
    m.g.state = mainTickState();
    m.g.offY = 42;
    m.g.clip = zoomUpperClip;
    m.g.fg = static_cast<uint8_t>(t + 1);
    // Position and anchor are equal, so the line's left end (x - hotX) stays at column 0. In the
    // screen function both move to the bar's column, which puts the anchor on the bar without
    // shifting the line.
    m.g.x = m.g.hotX = 0;
    if (screen) {
        m.g.y = dsyTxGratPctToRow(t, 0, mainValue / 100.0);
        m.g.x = m.g.hotX = dsyTxPctToScreenColumn(t, 0, v / 100.0);
    } else if (!rowOf(t, 0, mainValue, &m.g.y)) {
        m.g.state = kOff;
    }
    updateZoomGlyphs(t, glyphs, m.g.state == kOn,
                     [&](int32_t z, DsyGlyphLine& g) { dsyPositionZCursorLines(t, z, &g, v, zoomValue, mainValue); });
    if (zoomFillsScreen())
        m.g.state = kOff;
}

// A row outside the clip rectangle is kept as it is; the pinning to the edge applies to the X
// marks only.
void dsyPositionZCursorLines(int32_t t, int32_t z, DsyGlyphLine* glyph, double v, double zoomValue,
                             double mainValue)
{
    glyph->g.x = glyph->g.hotX = 0;
    if (screenFunction())
        glyph->g.x = glyph->g.hotX = dsyTxPctToScreenColumn(t, z, v / 100.0);
    if (!rowOf(t, z, zoomLevel(t, z, zoomValue, mainValue), &glyph->g.y))
        glyph->g.state = kOff;
}

// Moves the anchor together with the position, each axis on its own, so a tick past a corner is
// pinned on both. With a clip of 24 to 524, offX 24, width 12 and hotX 6, a tick at x = 497 spans
// 515 to 527; it becomes x = 499 with hotX 12 and spans 511 to 523. A pinned tick passes the tests
// unchanged when run again.
void dsyLimitTickLocation(DsyGlyphSimple* glyph)
{
    DsyGlyph& g = glyph->g;
    const Rect clip = dsyGetValidClipRect(g.clip);
    const int32_t width = glyph->pExtent.x, height = glyph->pExtent.y;
    const int32_t left = g.x + g.offX - g.hotX;
    const int32_t top = g.y + g.offY - g.hotY;
    if (left < clip.left) {
        g.x = clip.left - g.offX;
        g.hotX = 0;
    } else if (left + width >= clip.right) {
        g.x = clip.right - g.offX - 1;
        g.hotX = width;
    }
    if (top < clip.top) {
        g.y = clip.top - g.offY;
        g.hotY = 0;
    } else if (top + height >= clip.bottom) {
        g.y = clip.bottom - g.offY - 1;
        g.hotY = height;
    }
}

void dsyUpdateTickState(uint32_t state)
{
    dsyRecordCall("dsyUpdateTickState");
    const bool lines = effectiveTickType() == CURSORbarLong;
    // Touches entries 0, 1, 9 and 10 only. The descriptors change, but no glyph manager update is
    // made here.
    for (int32_t cursor = 0; cursor < 2; ++cursor)
        for (int32_t area = 0; area < 2; ++area) {
            const int32_t k = cursor * DSY_TICK_GROUP + area;
            if (!lines)
                dgsCursorXGlyphNexts[k].g.state = state;
            else
                dgsCursorLineGlyphNexts[k].g.state = state;
        }
}

// ---- Measurement ----
void dsySyncCursorTicks()
{
    const uint32_t f = ExecCGD.function;
    dsyCursorVoltUpdateNeeded = cursorsOn() && (f == CURSORsplit || f == CURSORpaired) ? 1 : 0;
    // A reference is drawn only on request: ask, so that its tick job runs again.
    if (dsyCursorVoltUpdateNeeded != 0 &&
        (dsyGlyphSourceIsRef(ExecCGD.source1) != 0 || dsyGlyphSourceIsRef(ExecCGD.source2) != 0))
        dsyReqStaticWfmRedraw();
}

// dsySyncCursorTicks must come first, because the switches depend on the flag it works out. Both
// switches are set together, so that the first job to finish sees the other one pending and holds
// back the redraw.
void dsyCheckWLAdds()
{
    dsySyncCursorTicks();
    if (dsyCursorVoltUpdateNeeded != 0) {
        DsyAddToWorkList.flag[DSY_WL_SW_CURSOR1_TICKS] = 1;
        DsyAddToWorkList.flag[DSY_WL_SW_CURSOR2_TICKS] = 1;
    }
    dsyTrevanishArmReadOuts();
}

// The two tests are independent: a waveform that is the source of both cursors gets both jobs, and
// the second one to run does the redraw.
void dsyCursorTicksWorkListAddsHook(DsyWorkList* list, const WfmFacade* waveform)
{
    const uint32_t wfm = slotIdToDbWfmEnum(wfmGetSlotID(waveform));
    if (DsyAddToWorkList.flag[DSY_WL_SW_CURSOR1_TICKS] != 0 && wfm == ExecCGD.source1)
        dsyWLAppend(list, DSY_WL_CURSOR1_TICKS);
    if (DsyAddToWorkList.flag[DSY_WL_SW_CURSOR2_TICKS] != 0 && wfm == ExecCGD.source2)
        dsyWLAppend(list, DSY_WL_CURSOR2_TICKS);
}

void dsyCondRedrawCursorTicks(const WfmFacade* waveform, int16_t cursor, const void* buffer)
{
    SYS_ASSERT(cursor == 1 || cursor == 2);
    const bool first = cursor == 1;
    const double P = first ? ExecCPD.vBar1 : ExecCPD.vBar2;
    double& value = ExecCTD.value[first ? 0 : 1];
    double& zoomValue = ExecCTD.value[first ? 2 : 3];
    const int own = first ? DSY_WL_SW_CURSOR1_TICKS : DSY_WL_SW_CURSOR2_TICKS;
    const int other = first ? DSY_WL_SW_CURSOR2_TICKS : DSY_WL_SW_CURSOR1_TICKS;
    const uint16_t otherIndex = convertWfmEnumToIndex(first ? ExecCGD.source2 : ExecCGD.source1);

    const int32_t t = sourceTrace(first ? ExecCGD.source1 : ExecCGD.source2);
    // P = 60 with a horizontal position of 40 gives 60 - (50 - 40) = 50. Pixmap sources and
    // records of exactly ten divisions keep this result; for other lengths it is replaced below.
    double p = P - (50.0 - dsyTxGetEntry(t, 0).horzPos);
    const WfmDataType type = wfmGetWaveformDataType(waveform, 0);
    if (type != WFMDATA_PIXMAP && type != WFMDATA_ZIZIR) {
        // Divisions the record spans; a density of 0 has none and counts as the screen.
        const uint32_t density = wfmGetImplicitDimensionUserViewPointDensity(waveform, 0, 0);
        // A division is 50 columns, and the integer division drops any remainder. 5000 points at a
        // density of 20 give 5 divisions, so P = 60 becomes (60 - 50) x 10 / 5 + 50 = 70; 10000
        // points give 10 and p stays as it was.
        uint32_t d = density == 0 ? 0 : wfmGetRecordLength(waveform) / density / 50;
        if (d != 10) {
            if (d == 0)
                d = 10;
            p = (P - 50.0) * 10.0 / d + 50.0;
        }
    }
    int32_t status = DSY_VOLT_VALID;
    const double mainValue = dsyCalculateVoltage(waveform, &status, p / 100.0);
    // A failed measurement returns 0.0, which would pass for a real level, so the status decides
    // and NaN is stored in its place.
    value = status == DSY_VOLT_VALID ? mainValue : makeDoubleNAN();

    // The smallest compression among the zooms that are on. With none on, or none below 0.99,
    // zoomValue is left untouched, because zoomLevel then uses the main value.
    double m = 1.0;
    for (int32_t z = 1; z < kAreas; ++z)
        if (zoomAreaOn(z))
            m = std::min(m, dsyTxGetEntry(t, z).compression);
    if (m < kInterpolated) {
        double v = mainValue;
        // Needed for the range test only, as dsyCalculateVoltage scales its own argument and the
        // column comes from P. With s = 2, p = 80 becomes 110: the buffer is not read and the main
        // measurement's status still counts.
        const double s = dsyTxGetEntry(t, 0).samplesPerColPerPoint;
        if (s != 1.0)
            p = (p - 50.0) * s + 50.0;
        if (0.0 <= p && p <= 100.0) {
            const int32_t column = dsyTxPctToScreenColumn(t, 1, P / 100.0) - dsyTxGetEntry(t, 1).visibleStartColumn;
            v = dsyCalculateVoltageFromInterpBuf(waveform, buffer, column, &status);
        }
        // Without a usable interpolated level the zoom tick takes the main value, NaN included.
        // Otherwise both values take the interpolated one, so that the main tick and the read-out
        // agree with the zoom.
        if (!dsyZoomOn() || status != DSY_VOLT_VALID)
            zoomValue = value;
        else
            value = zoomValue = v;
    }

    // The own switch is cleared before the other is looked at; if both stayed set, each job would
    // wait for the other and neither would redraw.
    DsyAddToWorkList.flag[own] = 0;
    // Redrawn once, after the other live source too; a reference is drawn on request only.
    if (DsyAddToWorkList.flag[other] != 0 && !isReferenceIndex(otherIndex))
        return;
    dsyCursorVoltUpdateNeeded = 0;
    dsyRedrawCursorTicks();
}

double dsyCalculateVoltage(const WfmFacade* waveform, int32_t* status, double x)
{
    const int32_t t = traceOf(waveform);
    // Stretches the position about the centre of the record: with s = 2, x = 0.7 becomes 0.9 and x
    // = 0.8 becomes 1.1, which is outside.
    const double s = dsyTxGetEntry(t, 0).samplesPerColPerPoint;
    if (s != 1.0)
        x = (x - 0.5) * s + 0.5;
    *status = -1;
    // Written as a negated range so that a NaN position is refused too.
    if (!(x >= 0.0 && x <= 1.0)) {
        *status = DSY_VOLT_OUTSIDE;
        return 0.0;
    }
    const uint32_t frame = dsyTrevanishNumber(waveform);
    const uint32_t length = wfmGetRecordLength(waveform);
    const void* data = dsyFrameData(waveform, frame);
    if (data == nullptr) {
        *status = DSY_VOLT_OUTSIDE;
        return 0.0;
    }
    // x = 1 rounds to one past the last point: the last point.
    const uint32_t index = std::min(static_cast<uint32_t>(length * x + 0.5), length > 0 ? length - 1 : 0);
    double value = 0.0;
    switch (waveform->getExplicitDimensionFormat(0, 0)) {
    case EXPLICIT_INT16:
        // An empty record gives index 0, which would read a sample that does not exist, so the
        // length is tested before the access.
        if (length == 0) {
            *status = DSY_VOLT_OUTSIDE;
            return 0.0;
        }
        value = static_cast<const int16_t*>(data)[index] * wfmGetExplicitDimensionScale(waveform, 0, 0) +
                wfmGetExplicitDimensionOffset(waveform, 0, 0);
        break;
    case EXPLICIT_FP32:
        if (length == 0) {
            *status = DSY_VOLT_OUTSIDE;
            return 0.0;
        }
        value = static_cast<const float*>(data)[index];
        break;
    case EXPLICIT_UINT64: {
        const auto* cells = static_cast<const uint64_t*>(data);
        // The cells lie column after column, 500 columns of 200 rows, so x x 100000 is a cell
        // number and removing the remainder of 200 gives the start of its column. x = 0.50123
        // gives cell 50123 and column start 50000; x = 1 is held at cell 99999, in the last
        // column.
        const int32_t c = std::min(static_cast<int32_t>(x * 100000.0), kPixmapCells - 1);
        const uint64_t* column = cells + (c - c % kPixmapRows);
        // The scan runs from row 199 upwards on the screen. A first lit cell at i = 99 gives
        // screen row 200; an unlit column ends at i = -1 and still counts as a valid measurement.
        int32_t i = kPixmapRows - 1;
        while (i >= 0 && column[i] == 0)
            --i;
        // Pixmap row i is screen row 2i + 2: the lowest lit point; none lit, row 0.
        value = dsyTxRowToVUnits(t, 0, 2 * (i + 1));
        break;
    }
    default:
        *status = DSY_VOLT_FORMAT;
        SYS_ASSERT(0);
        return 0.0;
    }
    *status = DSY_VOLT_VALID;
    return value;
}

double dsyCalculateVoltageFromInterpBuf(const WfmFacade* waveform, const void* buffer, int32_t column,
                                        int32_t* status)
{
    *status = -1;
    // The caller subtracts the visible start from the column, so it can fall outside the buffer on
    // either side; a null buffer is reported in the same way.
    if (buffer == nullptr || column < 0 || column >= kColumns) {
        *status = DSY_VOLT_OUTSIDE;
        return 0.0;
    }
    double value = 0.0;
    if (waveform->getExplicitDimensionFormat(0, 0) == EXPLICIT_FP32) {
        value = static_cast<const float*>(buffer)[column];
    } else {
        // The marker is tested on the raw sample, because after scaling it would look like an
        // ordinary level.
        const int16_t sample = static_cast<const int16_t*>(buffer)[column];
        if (sample == kNoSample) {
            *status = DSY_VOLT_OUTSIDE;
            return 0.0;
        }
        value = sample * wfmGetExplicitDimensionScale(waveform, 0, 0) + wfmGetExplicitDimensionOffset(waveform, 0, 0);
    }
    *status = DSY_VOLT_VALID;
    return value;
}

void dsyCursorTicksReset() { resetAll(); }

SHELL_VAR(dsyCursorVoltUpdateNeeded);
// This measures nothing itself: run on its own, it places the ticks from the values already held.
SHELL_FUNC(dsyRedrawCursorTicks);
