/*
 * Holds the descriptors of the cursor tick glyphs in two parallel arrays, X marks and lines, with
 * a handle array for each. The reset gives every descriptor its geometry and the OFF state, once
 * at program load and again on request. A state update then switches entries in one of the two
 * groups, chosen by the tick type in ExecCGD. It changes descriptors only; the redraw is a
 * separate call.
 */
#include "display/dsy_cursor_ticks.h"

#include <cstring>

#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_text_plane.h"
#include "display/dsy_cursor_tiles.h"
#include "display/dsy_cursors.h"
#include "display/dsy_draw.h"

DsyGlyphSimple dgsCursorXGlyphNexts[DSY_TICK_GLYPHS];
DsyGlyphLine dgsCursorLineGlyphNexts[DSY_TICK_GLYPHS];
DsyGlyphMgrHandle* cursorXGlyphHandles[DSY_TICK_GLYPHS];
DsyGlyphMgrHandle* cursorLineGlyphHandles[DSY_TICK_GLYPHS];

namespace {

constexpr int32_t kTickSize = 12;

// The zoomed-cursor position parameters hold 8 zoom slots per cursor.
int32_t upmapIndexOf(int32_t entry)
{
    // Main-graticule entries map to the cursor number, zoom entries to 8 slots per cursor: entry 9
    // gives 1, entry 4 gives 3, entry 10 gives 8 + 1 - 1 = 8. The two ranges overlap (entry 2 also
    // gives 1), so an index is unique only together with the kind of area.
    const int32_t cursor = entry / DSY_TICK_GROUP, area = entry % DSY_TICK_GROUP;
    return area == 0 ? cursor : 8 * cursor + area - 1;
}

void resetAll()
{
    // Zeroing comes first, so any field not set below is 0 after a reset, whatever it held before.
    std::memset(dgsCursorXGlyphNexts, 0, sizeof dgsCursorXGlyphNexts);
    std::memset(dgsCursorLineGlyphNexts, 0, sizeof dgsCursorLineGlyphNexts);
    for (int32_t k = 0; k < DSY_TICK_GLYPHS; ++k) {
        DsyGlyphSimple& x = dgsCursorXGlyphNexts[k];
        x.g.usType = DSY_GL_SIMPLE;
        x.g.state = DSY_GL_OFF;
        x.g.hotX = x.g.hotY = kTickSize / 2;
        x.g.offX = 24;
        x.g.offY = 42;
        x.g.upmapIndex = upmapIndexOf(k);
        x.bits = DsyTileX;
        x.pExtent = Point{kTickSize, kTickSize};
        DsyGlyphLine& l = dgsCursorLineGlyphNexts[k];
        l.g.usType = DSY_GL_LINE;
        l.g.state = DSY_GL_OFF;
        l.g.offX = 24;
        l.g.offY = 42;
        l.g.upmapIndex = upmapIndexOf(k);
        l.bits = DsyTileCursor1;
        l.period = 16;
        l.length = 500;
        l.orientation = 0;
        l.device = FORM_DT_TEXT0;
    }
    std::memset(cursorXGlyphHandles, 0, sizeof cursorXGlyphHandles);
    std::memset(cursorLineGlyphHandles, 0, sizeof cursorLineGlyphHandles);
}

// The initializer runs resetAll while the program loads, so the descriptors have their geometry
// before any explicit reset.
[[maybe_unused]] const bool ticksReady = (resetAll(), true);

}  // namespace

void dsyRedrawCursorTicks() { dsyRecordCall("dsyRedrawCursorTicks"); }

void dsyUpdateTickState(uint32_t state)
{
    dsyRecordCall("dsyUpdateTickState");
    const uint32_t type =
        ExecCGD.function == dsycursor::CURSORscreen ? ExecCGD.screenTickType : ExecCGD.tickType;
    for (int32_t cursor = 0; cursor < 2; ++cursor)
        for (int32_t area = 0; area < 2; ++area) {
            // Reaches entries 0, 1, 9 and 10 only. The group that the current type does not select
            // keeps its earlier state.
            const int32_t k = cursor * DSY_TICK_GROUP + area;
            if (type != dsycursor::CURSORbarLong)
                dgsCursorXGlyphNexts[k].g.state = state;
            else
                dgsCursorLineGlyphNexts[k].g.state = state;
        }
}

void dsyCursorTicksReset() { resetAll(); }
