/*
 * Answers a pointer grab by finding the screen object under a position and describing it to the
 * PC: its outline, the box it may move in and the settings its two knobs turn. A grab runs the hit
 * tests in a fixed order, and the first hit wins. The tests leave the pane and the object's own
 * position in proxyPicking, which the shape, extent and knob steps then read, so those must follow
 * the tests. Object positions, zoom state and trigger types come from the check-point view. A
 * release clears the held state again.
 */
#include "proxy_objects.h"

#include <cstdlib>

#include "paramdb/values/isdb_facade.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "proxy.h"
#include "proxy_object_ids.h"
#include "shellSym.h"

using namespace pickid;

// State shared by a grab, its hit tests and the release. A negative heldRequest means nothing is
// held. hotSpot is the object's position, not the pointer's, on the axes the hit test filled in.
ProxyPickingState proxyPicking;
int32_t EnableCommMPKs = 0;

namespace {

// Screen columns and rows of the graticule: 500 pixels wide, so the right edge is 24 + 500 = 524.
constexpr int32_t kGratLeft = 24;
constexpr int32_t kGratRight = 524;
constexpr int32_t kGratTop = 42;
constexpr int32_t kWaveforms = 12;
constexpr int32_t kZooms = 4;

// Reads go through the check-point view; a failed read is logged and gives the
// default, so that a missing setting never stops the reader task.
uint32_t enumOf(uint32_t id) { return dbCheckPoint->getEnum(id, dbErrorLog, 0); }
uint32_t enumAt(uint32_t id, int32_t elem)
{
    return dbCheckPoint->getEnumAt(id, static_cast<uint32_t>(elem), dbErrorLog, 0);
}
int32_t pixel(uint32_t id) { return dbCheckPoint->getShort(id, dbErrorLog, 0); }
int32_t pixelAt(uint32_t id, int32_t elem)
{
    return dbCheckPoint->getShortAt(id, static_cast<uint32_t>(elem), dbErrorLog, 0);
}

bool zoomOn() { return enumOf(zoomMgr_state) == ON; }
bool zoomShown(int32_t zoom) { return enumAt(zoomMgr_multiState, zoom) == ON; }
bool fullScreen() { return enumOf(extAppMgr_grendavik) == EXTAPPfullScreen; }

// Indexed by object kind, so the order must stay that of the handle kinds: channels, then math,
// then references. wfmEnumToObjectType searches the same table for the way back.
constexpr uint32_t kWfmEnums[kWaveforms] = {WFMch1,   WFMch2,   WFMch3,   WFMch4,  WFMmath1, WFMmath2,
                                            WFMmath3, WFMmath4, WFMref1,  WFMref2, WFMref3,  WFMref4};

// Copies the outline into the record and sets its point count. There is no bound here, so a list
// must fit polyX and polyY; the longest one used below has six points.
void setPoints(ProxyTouchableObjectData* d, std::initializer_list<std::pair<int32_t, int32_t>> points)
{
    uint32_t n = 0;
    for (const auto& [x, y] : points) {
        d->polyX[n] = x;
        d->polyY[n] = y;
        ++n;
    }
    d->pointCount = n;
}

// Each knob has one setting it writes and one it reads back. They differ where a request and its
// result are separate settings, as with signalPathMgr_gainReq and signalPathMgr_gain.
void setKnobs(ProxyTouchableObjectData* d, uint32_t set1, uint32_t get1, uint32_t set2, uint32_t get2)
{
    d->setParamMPK1 = static_cast<int32_t>(set1);
    d->getParamMPK1 = static_cast<int32_t>(get1);
    d->setParamMPK2 = static_cast<int32_t>(set2);
    d->getParamMPK2 = static_cast<int32_t>(get2);
}

// The kind tests below are range checks, so they depend on the numeric order of the pickid
// constants. A new kind put inside one of these ranges is treated as a member of that group.
bool isHandle(int32_t kind) { return kind >= CH1_HANDLE && kind <= REF4_HANDLE; }
bool isCursor(int32_t kind) { return kind >= CURSOR1_HBAR && kind <= CURSOR2_SCREEN; }
bool isTrigLevel(int32_t kind) { return kind >= BTRIG_LEVEL && kind <= COMM_LOW; }
bool isZoomInd(int32_t kind) { return kind >= ZOOM_IND1 && kind <= ZOOM_IND4; }
// The markers drawn on the B side (left end 500 instead of 506, tip at 518).
bool isBSideMarker(int32_t kind)
{
    return kind == BTRIG_LEVEL || kind == RUNT_LOW || kind == TRANSITION_LOW || kind == SETHOLD_CLOCK;
}

}  // namespace

// Zoom rows come first and the two main-pane rows last, so a search from row 0 prefers a zoom's
// cursor and one from row 8 sees the main pane alone. Row r here and row r of vbarData must
// describe the same cursor in the same pane, because the cross tests pair them by index. The fifth
// value counts two cursors per zoom: cursor 2 of zoom index 3 gives 3 * 2 + 1 = 7.
const CursorBarData hbarData[PROXY_CURSOR_BAR_ROWS] = {
    {dsyMgr_dmiZoomCursorPosY, 0, 1, 0, 0, CURSOR1_HBAR}, {dsyMgr_dmiZoomCursorPosY, 1, 1, 0, 1, CURSOR2_HBAR},
    {dsyMgr_dmiZoomCursorPosY, 0, 1, 1, 2, CURSOR1_HBAR}, {dsyMgr_dmiZoomCursorPosY, 1, 1, 1, 3, CURSOR2_HBAR},
    {dsyMgr_dmiZoomCursorPosY, 0, 1, 2, 4, CURSOR1_HBAR}, {dsyMgr_dmiZoomCursorPosY, 1, 1, 2, 5, CURSOR2_HBAR},
    {dsyMgr_dmiZoomCursorPosY, 0, 1, 3, 6, CURSOR1_HBAR}, {dsyMgr_dmiZoomCursorPosY, 1, 1, 3, 7, CURSOR2_HBAR},
    {dsyMgr_dmiCursorPosY, 0, 0, 0, 0, CURSOR1_HBAR},     {dsyMgr_dmiCursorPosY, 1, 0, 0, 1, CURSOR2_HBAR},
};

// Same row order as hbarData; a row moved in one table must be moved in the other.
const CursorBarData vbarData[PROXY_CURSOR_BAR_ROWS] = {
    {dsyMgr_dmiZoomCursorPosX, 0, 1, 0, 0, CURSOR1_VBAR}, {dsyMgr_dmiZoomCursorPosX, 1, 1, 0, 1, CURSOR2_VBAR},
    {dsyMgr_dmiZoomCursorPosX, 0, 1, 1, 2, CURSOR1_VBAR}, {dsyMgr_dmiZoomCursorPosX, 1, 1, 1, 3, CURSOR2_VBAR},
    {dsyMgr_dmiZoomCursorPosX, 0, 1, 2, 4, CURSOR1_VBAR}, {dsyMgr_dmiZoomCursorPosX, 1, 1, 2, 5, CURSOR2_VBAR},
    {dsyMgr_dmiZoomCursorPosX, 0, 1, 3, 6, CURSOR1_VBAR}, {dsyMgr_dmiZoomCursorPosX, 1, 1, 3, 7, CURSOR2_VBAR},
    {dsyMgr_dmiCursorPosX, 0, 0, 0, 0, CURSOR1_VBAR},     {dsyMgr_dmiCursorPosX, 1, 0, 0, 1, CURSOR2_VBAR},
};

// ---- panes ----

ProxyPane determinePixelsCountAndOffset(int32_t inZoom)
{
    if (!zoomOn())
        return inZoom == 0 ? ProxyPane{400, 0} : ProxyPane{0, 0};
    const uint32_t split = enumOf(zoomMgr_graticuleSplit);
    if (split == GRAT5050)
        return inZoom == 0 ? ProxyPane{200, 0} : ProxyPane{200, 204};
    if (split == GRAT2080)
        return inZoom == 0 ? ProxyPane{80, 0} : ProxyPane{320, 84};
    // Without a split one pane fills the graticule, so both values of inZoom give the same result.
    return ProxyPane{400, 0};
}

// Takes a row relative to the graticule, not the screen. The gap counts as main pane: at 50/50 row
// 203 is still main and row 204 is the first of the zoom pane.
ProxyPane determinePixelsCountAndOffsetForRow(int32_t row, int32_t* inZoom)
{
    int32_t pane = 0;
    if (zoomOn()) {
        const uint32_t split = enumOf(zoomMgr_graticuleSplit);
        if (split == GRAT5050)
            pane = row > 203 ? 1 : 0;
        else if (split == GRAT2080)
            pane = row > 83 ? 1 : 0;
        else
            pane = 1;
    }
    // The pane number is optional; a caller that wants just the size passes null.
    if (inZoom != nullptr)
        *inZoom = pane;
    return determinePixelsCountAndOffset(pane);
}

// ---- waveforms ----

uint32_t objectTypeToWfmEnum(int32_t kind)
{
    // The table has entries for the twelve handle kinds and no others, so another kind would index
    // past its end.
    SYS_ASSERT(isHandle(kind));
    return kWfmEnums[kind];
}

int32_t wfmEnumToObjectType(uint32_t wfm)
{
    for (int32_t i = 0; i < kWaveforms; ++i)
        if (kWfmEnums[i] == wfm)
            return i;
    // A value that is not in the table gives the same answer as WFMmath4.
    return MATH4_HANDLE;
}

// ---- handles ----

bool hitTestHandle(int32_t x, int32_t y, int32_t handleRow)
{
    // The reach is uneven, 10 rows above the stored row and 20 below, because that row is near the
    // handle's top: the arrow is drawn 6 rows lower. A handle at row 100 is hit from 90 to 120.
    return x <= 28 && y >= handleRow - 10 && y <= handleRow + 20;
}

int32_t checkForHandle(int32_t x, int32_t y)
{
    const bool zoom = zoomOn();
    // Waveforms are tried in kind order, so where handles overlap the lower kind wins. Within one
    // waveform the zoom handles go before the main one.
    for (int32_t i = 0; i < kWaveforms; ++i) {
        if (enumAt(wfmMgr_state, i) != ON)
            continue;
        if (zoom) {
            for (int32_t j = 0; j < kZooms; ++j) {
                if (!zoomShown(j))
                    continue;
                // The zoom positions are one flat array with twelve waveforms per zoom: waveform 5
                // in zoom 2 is element 5 + 12 * 2 = 29.
                const int32_t hy = pixelAt(dsyMgr_dmiZoomWfmPosY, i + kWaveforms * j);
                if (hitTestHandle(x, y, hy)) {
                    proxyPicking.inZoom = {1, j};
                    proxyPicking.hotSpot.y = hy;
                    return i;
                }
            }
        }
        const int32_t hy = pixelAt(dsyMgr_dmiWfmPosY, i);
        if (hitTestHandle(x, y, hy)) {
            proxyPicking.inZoom = {0, 0};
            proxyPicking.hotSpot.y = hy;
            return i;
        }
    }
    return NO_OBJECT;
}

// ---- cursors ----

bool hitTestCursors(int32_t across, int32_t along, int32_t position, int32_t spanLow, int32_t spanHigh)
{
    // The pointer's coordinates come from the PC: any 32-bit value.
    return std::llabs(int64_t{across} - position) <= 10 && along > spanLow && along < spanHigh;
}

namespace {

// Main-pane rows always count as shown; a zoom row counts when its zoom is displayed.
bool rowShown(const CursorBarData& row) { return row.inZoom == 0 || zoomShown(row.zoomIndex); }

int32_t barPosition(const CursorBarData& row) { return pixelAt(row.positionParam, row.element); }

}  // namespace

// Returns the table row hit, or -1. onlyRow of 0 or more limits the search to that row, and a
// negative value searches from startRow to the end. A hit stores the pane and hotSpot.y but leaves
// hotSpot.x as it was, so a vertical hit made earlier keeps its column.
int32_t checkForHorizCursor(int32_t x, int32_t y, int32_t startRow, bool spanning, int32_t onlyRow)
{
    const int32_t first = onlyRow >= 0 ? onlyRow : startRow;
    const int32_t last = onlyRow >= 0 ? onlyRow + 1 : PROXY_CURSOR_BAR_ROWS;
    for (int32_t r = first; r < last; ++r) {
        const CursorBarData& row = hbarData[r];
        if (!rowShown(row))
            continue;
        int32_t low = kGratLeft, high = kGratRight;
        // Without a full-width line just the short tick around the crossing can be gripped: with
        // the vertical bar at 200, columns 191 to 209.
        if (!spanning) {
            const int32_t other = barPosition(vbarData[r]);
            low = other - 10;
            high = other + 10;
        }
        const int32_t p = barPosition(row);
        if (hitTestCursors(y, x, p, low, high)) {
            proxyPicking.inZoom = {row.inZoom, row.zoomIndex};
            proxyPicking.hotSpot.y = p;
            return r;
        }
    }
    return -1;
}

// The counterpart for vertical bars: it returns the row hit or -1 and stores hotSpot.x, leaving
// hotSpot.y alone.
int32_t checkForVerticalCursor(int32_t x, int32_t y, int32_t startRow, bool spanning)
{
    for (int32_t r = startRow; r < PROXY_CURSOR_BAR_ROWS; ++r) {
        const CursorBarData& row = vbarData[r];
        if (!rowShown(row))
            continue;
        int32_t low, high;
        if (!spanning) {
            const int32_t other = barPosition(hbarData[r]);
            low = other - 10;
            high = other + 10;
        } else if (row.inZoom != 0) {
            // A zoom's bar is gripped inside the zoom pane: at 50/50 between rows 42 + 204 = 246
            // and 446, both excluded.
            const ProxyPane pane = determinePixelsCountAndOffset(1);
            low = kGratTop + pane.offset;
            high = kGratTop + pane.offset + pane.height;
        } else {
            // The main pane's span starts at row 0, so a bar can also be gripped above the
            // graticule.
            low = 0;
            high = kGratTop + determinePixelsCountAndOffset(0).height;
        }
        const int32_t p = barPosition(row);
        if (hitTestCursors(x, y, p, low, high)) {
            proxyPicking.inZoom = {row.inZoom, row.zoomIndex};
            proxyPicking.hotSpot.x = p;
            return r;
        }
    }
    return -1;
}

int32_t checkForCursors(int32_t x, int32_t y)
{
    if (enumOf(cursorMgr_state) != ON)
        return NO_OBJECT;
    proxyPicking.inZoom = {0, 0};
    // With zoom off the search starts at row 8, the first of the two main-pane rows.
    const int32_t start = zoomOn() ? 0 : PROXY_CURSOR_BAR_ROWS - 2;
    const uint32_t function = enumOf(cursorMgr_function);
    if (function == CURSORhbar) {
        const int32_t r = checkForHorizCursor(x, y, start, true, -1);
        return r >= 0 ? hbarData[r].kind : NO_OBJECT;
    }
    if (function == CURSORscreen) {
        const uint32_t tick = enumOf(cursorMgr_screenTickType);
        const int32_t v = checkForVerticalCursor(x, y, start, tick != CURSORbarX);
        // The vertical row found is passed on as the only row to test, so both halves of a cross
        // belong to the same cursor and pane. If no vertical bar was hit, v is -1 and all rows
        // from start are searched.
        const int32_t h = checkForHorizCursor(x, y, start, tick == CURSORbarLong, v);
        // Both lines hit means the crossing was gripped and the cursor moves freely. One line
        // alone gives the plain bar kind, which moves on one axis.
        if (v >= 0 && h >= 0)
            return CURSOR1_SCREEN + vbarData[v].cursor;
        // With CURSORbarX just the mark at the crossing is drawn, so a hit on one axis is not
        // enough.
        if (tick == CURSORbarX || (v < 0 && h < 0))
            return NO_OBJECT;
        return v >= 0 ? vbarData[v].kind : hbarData[h].kind;
    }
    // Any other cursor function is searched as vertical bars, full height except for split cursors
    // with the X tick.
    const bool spanning = !(function == CURSORsplit && enumOf(preferenceMgr_cursorTickType) == CURSORbarX);
    const int32_t r = checkForVerticalCursor(x, y, start, spanning);
    return r >= 0 ? vbarData[r].kind : NO_OBJECT;
}

// ---- trigger levels ----

bool hitTestTrigLev(int32_t x, int32_t y, int32_t levelRow, bool bMarker)
{
    if (y < levelRow - 10 || y > levelRow + 20)
        return false;
    // A long bar crosses the graticule and can be gripped anywhere right of column 14. The short
    // arrow sits at the right edge, and the B side starts 6 columns further left.
    if (enumOf(dsyMgr_trigBarStyle) == TRIGbarLong)
        return x > 14;
    return x > (bMarker ? 500 : 506);
}

// Tests one marker and writes levelRow on a hit alone, so a miss keeps the caller's value. index
// picks the A-side level; B has a single level per pane and ignores it.
bool checkSpecificTriggerThres(int32_t x, int32_t y, bool bMarker, int32_t inZoom, int32_t index,
                               int32_t* levelRow)
{
    int32_t ly;
    if (bMarker)
        ly = inZoom != 0 ? pixelAt(dsyMgr_dmiZoomTrigBLevPosY, 0) : pixel(dsyMgr_dmiTrigBLevPosY);
    else
        ly = pixelAt(inZoom != 0 ? dsyMgr_dmiZoomTrigALevPosY : dsyMgr_dmiTrigALevPosY, index);
    if (!hitTestTrigLev(x, y, ly, bMarker))
        return false;
    *levelRow = ly;
    return true;
}

namespace {

// The kind of the marker of the main trigger under the pointer in one pane.
int32_t mainTriggerMarker(int32_t x, int32_t y, int32_t pane, int32_t* ly)
{
    const uint32_t type = enumOf(trigMgr_uiMainType);
    // Both helpers do the hit test when called, so the order in the chains below decides which
    // marker wins: where a high and a low level overlap, the first one tested is taken.
    auto a = [&](int32_t index) { return checkSpecificTriggerThres(x, y, false, pane, index, ly); };
    auto b = [&] { return checkSpecificTriggerThres(x, y, true, pane, 0, ly); };
    if (type == TRIGglitch || type == TRIGwidth || type == TRIGtimeout)
        return a(0) ? ATRIG_PULSE_LEVEL : NO_OBJECT;
    if (type == TRIGpattern || type == TRIGstate) {
        for (int32_t i = 0; i < 4; ++i)
            if (a(i))
                return LOGIC_CH1 + i;
        return NO_OBJECT;
    }
    if (type == TRIGtransition)
        return a(0) ? TRANSITION_HIGH : b() ? TRANSITION_LOW : NO_OBJECT;
    if (type == TRIGsetupHold)
        return a(0) ? SETHOLD_DATA : b() ? SETHOLD_CLOCK : NO_OBJECT;
    if (type == TRIGrunt)
        return a(0) ? RUNT_HIGH : b() ? RUNT_LOW : NO_OBJECT;
    if (type == TRIGcomm) {
        const uint32_t code = enumOf(trigMgr_commCode);
        const bool amiType = code == MASKcodeAMI || code == MASKcodeHDB3 || code == MASKcodeB3ZS ||
                             code == MASKcodeB6ZS || code == MASKcodeB8ZS;
        // These codes have a high and a low level when the source is data. With another source
        // they fall through to the single-level case below.
        if (amiType && enumOf(trigMgr_commSourceType) == TRIGdata)
            return a(0) ? COMM_HIGH : b() ? COMM_LOW : NO_OBJECT;
        if (amiType || code == MASKcodeCMI || code == MASKcodeMLT3 || code == MASKcodeNRZ)
            return a(0) ? COMM_LEVEL : NO_OBJECT;
        // A code the settings allow but whose levels are not known here (Manchester):
        // nothing to pick rather than a stopped reader.
        SYS_logMsg("ERROR: DMI unknown comm trig type. Need to know how many levs\n");
        return NO_OBJECT;
    }
    if (type == TRIGserial) {
        if (a(0))
            return SERIAL_DATA;
        // The clock marker can be picked only while the serial clock is active, so the setting is
        // checked before the hit test.
        return enumOf(trigMgr_serialClockActive) == DBMStrue && b() ? SERIAL_CLOCK : NO_OBJECT;
    }
    if (type != TRIGedge)
        SYS_logMsg("ERROR: DMI unknown trigger type. Assume EDGE for now\n");
    return a(0) ? ATRIG_EDGE_LEVEL : NO_OBJECT;
}

}  // namespace

int32_t checkForTrigLevel(int32_t x, int32_t y)
{
    const bool zoom = zoomOn();
    // The zoom pane is tried before the main pane, both for the main trigger and for B.
    const int32_t panes[2] = {1, 0};
    int32_t ly = 0;
    for (int32_t pane : panes) {
        if (pane == 1 && !zoom)
            continue;
        const int32_t kind = mainTriggerMarker(x, y, pane, &ly);
        if (kind != NO_OBJECT) {
            proxyPicking.inZoom = {pane, 0};
            proxyPicking.hotSpot.y = ly;
            return kind;
        }
    }
    // B comes after the main trigger in both panes, so a main marker wins wherever the two
    // overlap.
    if (enumOf(trigMgr_UIBTrigger) == TRIGaOnly)
        return NO_OBJECT;
    if (enumOf(trigMgr_delayedTriggerType) != TRIGedge) {
        SYS_logMsg("checkForTrigLevel: B trigger type is not edge. \n");
        SYS_logMsg("checkForTrigLevel: Only support edge for now. \n");
        return NO_OBJECT;
    }
    for (int32_t pane : panes) {
        if (pane == 1 && !zoom)
            continue;
        if (checkSpecificTriggerThres(x, y, true, pane, 0, &ly)) {
            proxyPicking.inZoom = {pane, 0};
            proxyPicking.hotSpot.y = ly;
            return BTRIG_LEVEL;
        }
    }
    return NO_OBJECT;
}

// ---- zoom-box indicators ----

int32_t zoomIndicatorLength(int32_t zoom)
{
    // A x2 zoom shows half the width, 500 / 2 = 250 pixels. High factors are held at 11 pixels so
    // the indicator can still be gripped: x50 would give 10. A failed read gives factor 1 and so
    // 500, which checkForZoomBoxInd treats as not draggable.
    const int32_t factor = dbCheckPoint->getLongAt(zoomMgr_horzScale, static_cast<uint32_t>(zoom), dbErrorLog, 1);
    const int32_t length = factor > 0 ? 500 / factor : 500;
    return length < 11 ? 11 : length;
}

bool hitTestZoomInd(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t length)
{
    return x >= sx - 3 && x <= sx + length + 3 && y >= sy - 5 && y <= sy + 7;
}

int32_t checkForZoomBoxInd(int32_t x, int32_t y)
{
    if (!zoomOn())
        return NO_OBJECT;
    for (int32_t k = 0; k < kZooms; ++k) {
        if (!zoomShown(k))
            continue;
        const int32_t length = zoomIndicatorLength(k);
        // A x1 zoom's indicator is the whole width: it cannot be dragged.
        if (length >= 500)
            continue;
        const int32_t sx = pixelAt(dsyMgr_dmiZoomSliderPosX, k);
        const int32_t sy = pixelAt(dsyMgr_dmiZoomSliderPosY, k);
        if (hitTestZoomInd(x, y, sx, sy, length)) {
            proxyPicking.hotSpot = {sx, sy};
            // The indicator is drawn over the zoom's source, so a zoom of the acquisition has it
            // in the main pane and a zoom of another zoom in the zoom pane. The extent step
            // depends on this choice.
            proxyPicking.inZoom = {enumAt(zoomMgr_source, k) == ZOOMacq ? 0 : 1, k};
            return ZOOM_IND1 + k;
        }
    }
    return NO_OBJECT;
}

// ---- mask-editor vertex and caret ----

bool hitTestSelVertex(int32_t x, int32_t y, int32_t vx, int32_t vy)
{
    // The stored position is the top left corner of a 12-pixel box, not its centre.
    return x >= vx && x <= vx + 12 && y >= vy && y <= vy + 12;
}

int32_t checkForSelectedVertix(int32_t x, int32_t y)
{
    if (enumOf(extAppMgr_UIctrlWin) == EXTAPPnone)
        return NO_OBJECT;
    const int32_t vx = pixel(dsyMgr_dmiMaskEditVertexPosX);
    const int32_t vy = pixel(dsyMgr_dmiMaskEditVertexPosY);
    if (!hitTestSelVertex(x, y, vx, vy))
        return NO_OBJECT;
    proxyPicking.hotSpot = {vx, vy};
    return SELECTED_VERTEX;
}

int32_t checkForHRef(int32_t x, int32_t y)
{
    const int32_t cx = pixel(dsyMgr_dmiCaretPosX);
    // The caret is tested in the top 10 rows of the graticule, within 10 columns of its position.
    // The difference is taken in 64 bits because x can be any value the PC sends.
    if (y < 42 || y > 52 || std::llabs(int64_t{x} - cx) > 10)
        return NO_OBJECT;
    proxyPicking.inZoom = {0, 0};
    proxyPicking.hotSpot.x = cx;
    return HREF_CARET;
}

// ---- touched-object data ----

void horzBarObject(ProxyTouchableObjectData* d)
{
    const int32_t hy = proxyPicking.hotSpot.y;
    setPoints(d, {{29, hy}, {519, hy}});
}

// Builds the outline from the kind and hotSpot as one continuous line, so some points are visited
// twice to reach the next stroke. direction tells how the object may move: 0 up and down, 1 left
// and right, 2 both.
void setTouchedObjectShape(ProxyTouchableObjectData* d)
{
    const int32_t kind = proxyPicking.lastTouched;
    const int32_t hx = proxyPicking.hotSpot.x;
    int32_t hy = proxyPicking.hotSpot.y;
    const bool full = fullScreen();
    if (isHandle(kind)) {
        // A shaft from column 6 to 21 and an arrow head with its tip at 24. With hotSpot.y at 100
        // it lies on row 106, or 104 in full screen.
        const int32_t e = hy + 6 - (full ? 2 : 0);
        setPoints(d, {{6, e}, {21, e}, {21, e - 3}, {24, e}, {21, e + 3}, {21, e}});
        d->direction = 0;
    } else if (kind == CURSOR1_HBAR || kind == CURSOR2_HBAR) {
        horzBarObject(d);
        d->direction = 0;
    } else if (kind == CURSOR1_VBAR || kind == CURSOR2_VBAR) {
        const ProxyPane pane = determinePixelsCountAndOffset(proxyPicking.inZoom.inZoom);
        setPoints(d, {{hx, 41 + pane.offset}, {hx, 41 + pane.offset + pane.height}});
        d->direction = 1;
    } else if (kind == CURSOR1_SCREEN || kind == CURSOR2_SCREEN) {
        if (enumOf(cursorMgr_screenTickType) == CURSORbarLong) {
            if (!full)
                hy -= 3;
            // Draws an X: each diagonal passes through the centre, which is visited between the
            // two.
            setPoints(d, {{hx - 6, hy - 6}, {hx + 6, hy + 6}, {hx, hy}, {hx + 6, hy - 6}, {hx - 6, hy + 6}});
        } else {
            if (!full)
                hy -= 4;
            setPoints(d, {{hx, hy - 8}, {hx, hy + 8}, {hx, hy}, {hx - 8, hy}, {hx + 9, hy}});
        }
        d->direction = 2;
    } else if (kind == HREF_CARET) {
        const int32_t x0 = hx - 1;
        const int32_t top = full ? 44 : 50;
        // A triangle pointing down, 12 columns wide and 6 rows high, that ends where it began.
        setPoints(d, {{x0, top}, {x0 + 12, top}, {x0 + 6, top + 6}, {x0, top}});
        d->direction = 1;
    } else if (isTrigLevel(kind)) {
        if (enumOf(dsyMgr_trigBarStyle) == TRIGbarLong) {
            horzBarObject(d);
        } else {
            const int32_t e = isBSideMarker(kind) ? 518 : 524;
            // The arrow points left into the graticule, its tip 14 columns from the right end: 524
            // gives 510, and a B-side marker at 518 gives 504.
            const int32_t tip = e - 14;
            const int32_t g = hy + 6 - (full ? 3 : 0);
            setPoints(d, {{e, g}, {e - 9, g}, {e - 9, g - 5}, {tip, g}, {e - 9, g + 5}, {e - 9, g}});
        }
        d->direction = 0;
    } else if (isZoomInd(kind)) {
        int32_t length = zoomIndicatorLength(kind - ZOOM_IND1);
        // An odd length gives the indicator a middle pixel; 250 becomes 251.
        if (length % 2 == 0)
            ++length;
        setPoints(d, {{hx, hy}, {hx + length, hy}, {hx + length, hy + 4}, {hx, hy + 4}, {hx, hy}});
        d->direction = 1;
    } else if (kind == SELECTED_VERTEX) {
        setPoints(d, {{hx + 8, hy + 3}, {hx + 8, hy + 13}, {hx + 8, hy + 8}, {hx + 3, hy + 8}, {hx + 14, hy + 8}});
        d->direction = 2;
    }
}

// Sets the box the object may be dragged in. The vertex, the caret and the zoom indicators have
// boxes of their own and return early; cursors, handles and trigger levels set left and right here
// and share the pane's top and bottom at the end.
void setTouchedObjectExtent(ProxyTouchableObjectData* d)
{
    const int32_t kind = proxyPicking.lastTouched;
    const bool zoom = zoomOn();
    const uint32_t split = enumOf(zoomMgr_graticuleSplit);
    const int32_t inZoom = proxyPicking.inZoom.inZoom;
    if (kind == SELECTED_VERTEX) {
        int32_t h = 400;
        if (zoom) {
            h = split == GRAT2080 ? 80 : 200;
            if (enumOf(extAppMgr_grendavik) == EXTAPPhalfScreen)
                h /= 2;
        }
        d->bLeft = 23, d->bTop = 41, d->bRight = 524, d->bBottom = 41 + h;
        return;
    }
    if (kind == HREF_CARET) {
        d->bLeft = 24, d->bTop = 42, d->bRight = 524, d->bBottom = fullScreen() ? 52 : 62;
        return;
    }
    if (isZoomInd(kind)) {
        d->bLeft = 23, d->bRight = 524;
        if (inZoom == 0) {
            // Without a split the indicator sits at the graticule's foot.
            d->bBottom = split == GRAT5050 ? 241 : split == GRAT2080 ? 121 : 442;
            d->bTop = d->bBottom - 7;
        } else {
            d->bTop = split == GRAT5050 ? 245 : split == GRAT2080 ? 125 : 42;
            d->bBottom = d->bTop + 4;
        }
        return;
    }
    if (isCursor(kind)) {
        d->bLeft = 24, d->bRight = 523;
    } else if (isHandle(kind)) {
        d->bLeft = 0, d->bRight = 29;
    } else if (isTrigLevel(kind)) {
        if (enumOf(dsyMgr_trigBarStyle) == TRIGbarLong)
            d->bLeft = 44, d->bRight = 504;
        else
            d->bLeft = isBSideMarker(kind) ? 500 : 506, d->bRight = 524;
    }
    // Rows of the pane the object was hit in. At 50/50 the main pane is 42 to 242 and the zoom
    // pane 246 to 446; at 20/80 the border is at 122 and 126.
    if (!zoom || split == GRAT100) {
        d->bTop = 42, d->bBottom = 442;
    } else if (inZoom == 0) {
        d->bTop = 42, d->bBottom = split == GRAT5050 ? 242 : 122;
    } else {
        d->bTop = split == GRAT5050 ? 246 : 126, d->bBottom = 446;
    }
}

void setTouchedObjectMPKs(ProxyTouchableObjectData* d)
{
    const int32_t kind = proxyPicking.lastTouched;
    d->bAssignKnobs = 1;
    // -1 stays for settings that are not arrays; the handle and zoom-indicator cases replace it
    // with an element number.
    d->indexMPK = -1;
    if (isHandle(kind)) {
        if (proxyPicking.inZoom.inZoom != 0) {
            // Same layout as the zoom handle positions: kind 2 in zoom 1 is element 2 + 12 * 1 =
            // 14.
            d->indexMPK = kind + kWaveforms * proxyPicking.inZoom.zoomIndex;
            setKnobs(d, zoomMgr_vertPos, zoomMgr_vertPos, zoomMgr_vertScale, zoomMgr_vertScale);
        } else if (kind <= CH4_HANDLE) {
            d->indexMPK = kind;
            setKnobs(d, signalPathMgr_position, signalPathMgr_position, signalPathMgr_gainReq, signalPathMgr_gain);
        } else if (kind <= MATH4_HANDLE) {
            // Math and reference settings count from 0 within their own group, so the first kind
            // of the group is subtracted.
            d->indexMPK = kind - MATH1_HANDLE;
            setKnobs(d, mathMgr_UIvertPosition, mathMgr_vertPosition, mathMgr_vertScale, mathMgr_vertScale);
        } else {
            d->indexMPK = kind - REF1_HANDLE;
            setKnobs(d, refMgr_vertPosition, refMgr_vertPosition, refMgr_vertScale, refMgr_vertScale);
        }
        return;
    }
    switch (kind) {
    case CURSOR1_HBAR:
    case CURSOR2_HBAR:
        setKnobs(d, cursorMgr_cursor1HBarPosReadOut, cursorMgr_cursor1HBarPosReadOut,
                 cursorMgr_cursor2HBarPosReadOut, cursorMgr_cursor2HBarPosReadOut);
        return;
    case CURSOR1_VBAR:
    case CURSOR2_VBAR:
        setKnobs(d, cursorMgr_cursor1VBarPosReadOut, cursorMgr_cursor1VBarPosReadOut,
                 cursorMgr_cursor2VBarPosReadOut, cursorMgr_cursor2VBarPosReadOut);
        return;
    case CURSOR1_SCREEN:
        d->setParamMPK1 = static_cast<int32_t>(cursorMgr_cursor1VBarPosReadOut);
        d->getParamMPK1 = static_cast<int32_t>(cursorMgr_cursor1HBarPosReadOut);
        d->setParamMPK2 = static_cast<int32_t>(cursorMgr_cursor1HBarPosReadOut);
        return;
    case CURSOR2_SCREEN:
        d->setParamMPK1 = static_cast<int32_t>(cursorMgr_cursor2VBarPosReadOut);
        d->setParamMPK2 = static_cast<int32_t>(cursorMgr_cursor2HBarPosReadOut);
        d->getParamMPK2 = static_cast<int32_t>(cursorMgr_cursor2HBarPosReadOut);
        return;
    case HREF_CARET: {
        // The caret stands for a different setting in delay mode, so both knobs are chosen by the
        // mode at the time of the grab.
        const bool delayed = enumOf(tposMgr_mainDelayMode) == ON;
        const uint32_t p = delayed ? horzCmdr_mainDTrigPosition : tposMgr_mainHRef;
        const uint32_t q = delayed ? tposMgr_mainDelayHRef : horzCmdr_mainTimePerDiv;
        setKnobs(d, p, p, q, q);
        return;
    }
    case SELECTED_VERTEX:
        setKnobs(d, maskEdit_vertexX, maskEdit_vertexX, maskEdit_vertexY, maskEdit_vertexY);
        return;
    default: break;
    }
    if (isZoomInd(kind)) {
        d->indexMPK = kind - ZOOM_IND1;
        setKnobs(d, zoomMgr_UIhorzPos, zoomMgr_horzPos, zoomMgr_horzScale, zoomMgr_horzScale);
        return;
    }
    if (!isTrigLevel(kind))
        return;
    const uint32_t l2 = enumOf(trigMgr_delayedState) == ON ? trigMgr_UIdelayedTriggerLevel : 0;
    // Knob 2 starts as the B trigger level, or 0 while the delayed trigger is off. Cases that have
    // a second level of their own overwrite it, so this has to come before the switch.
    d->setParamMPK2 = d->getParamMPK2 = static_cast<int32_t>(l2);
    auto both = [&](uint32_t l1, uint32_t second) { setKnobs(d, l1, l1, second, second); };
    switch (kind) {
    case RUNT_HIGH:
    // Both markers of a pair get the same knobs: the first always turns the high level and the
    // second the low one, whichever marker was touched.
    case RUNT_LOW: both(trigMgr_UIruntHighThreshold, trigMgr_UIruntLowThreshold); break;
    case TRANSITION_HIGH:
    case TRANSITION_LOW: both(trigMgr_UItransitionHighThreshold, trigMgr_UItransitionLowThreshold); break;
    case SETHOLD_DATA:
    case SETHOLD_CLOCK: both(trigMgr_setHoldDataLevel, trigMgr_setHoldClockLevel); break;
    case LOGIC_CH1:
    case LOGIC_CH2: both(trigMgr_UImainLogicCh1Threshold, trigMgr_UImainLogicCh2Threshold); break;
    case LOGIC_CH3:
    case LOGIC_CH4: both(trigMgr_UImainLogicCh3Threshold, trigMgr_UImainLogicCh4Threshold); break;
    case SERIAL_CLOCK:
        d->getParamMPK1 = d->setParamMPK2 = static_cast<int32_t>(trigMgr_serialClockLevel);
        break;
    case COMM_HIGH:
    case COMM_LOW:
        if (EnableCommMPKs != 0)
            setKnobs(d, 0, 0, 0, 0);
        break;
    default:
        d->setParamMPK1 = d->getParamMPK1 = static_cast<int32_t>(trigMgr_UImainTriggerLevel);
        break;
    }
}

// ---- gobj and robj ----

uint32_t Proxy::processGetObjectCommand(const ProxyRequestData& request, ProxyTouchableObjectData& data)
{
    // One record serves every grab: what a kind does not fill must not show
    // the previous grab's values.
    data = {};
    data.updateRate = 50;
    // A grab while another is held ends that hold and does no hit test, so the next grab starts
    // from a free state.
    if (proxyPicking.heldRequest >= 0) {
        proxyPicking.heldRequest = -1;
        return PROXY_OBJ_HELD_STATE;
    }
    proxyPicking.inZoom = {0, 0};
    // Starts as the pointer's position. A hit test that stores one axis leaves the other at the
    // pointer, as with a horizontal bar, where hotSpot.x stays the pointer's column.
    proxyPicking.hotSpot = {request.x, request.y};
    const int32_t x = request.x, y = request.y;
    int32_t kind = checkForHandle(x, y);
    if (kind == NO_OBJECT)
        kind = checkForCursors(x, y);
    if (kind == NO_OBJECT)
        kind = checkForTrigLevel(x, y);
    if (kind == NO_OBJECT)
        kind = checkForZoomBoxInd(x, y);
    if (kind == NO_OBJECT)
        kind = checkForSelectedVertix(x, y);
    if (kind == NO_OBJECT)
        kind = checkForHRef(x, y);
    // Stored even when nothing was hit, so no earlier kind remains. It must be set before the
    // shape, extent and knob steps, which take the kind from here and not as a parameter.
    proxyPicking.lastTouched = kind;
    if (isHandle(kind)) {
        uint32_t wfm = objectTypeToWfmEnum(kind);
        // Touching a handle also selects its waveform, in the main pane and in a zoom alike.
        proxyDMISetParameter(wfmMgr_lastSelectedWFM, -1, sizeof wfm, &wfm);
    }
    if (kind == NO_OBJECT)
        return PROXY_OBJ_NONE;
    // The hold begins only once an object was found; a miss leaves heldRequest negative and the
    // next grab is tested normally.
    proxyPicking.heldRequest = request.requestWord;
    setTouchedObjectShape(&data);
    setTouchedObjectExtent(&data);
    setTouchedObjectMPKs(&data);
    return PROXY_OBJ_OK;
}

uint32_t Proxy::processReleaseObjectCommand(const ProxyRequestData&)
{
    // Cleared before the held check, so a release without a grab still leaves no touched object
    // behind, though it reports PROXY_OBJ_HELD_STATE.
    proxyPicking.lastTouched = NO_OBJECT;
    proxyPicking.inZoom = {0, 0};
    if (proxyPicking.heldRequest < 0)
        return PROXY_OBJ_HELD_STATE;
    proxyPicking.heldRequest = -1;
    return PROXY_OBJ_OK;
}

SHELL_VAR(EnableCommMPKs);
