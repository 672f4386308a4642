// The two cursors and the gate markers: the display's copies of the cursor and
// gate settings, the horizontal and vertical bars in the main graticule and the
// zooms 1-4, the measurement gates and the spectral gates. Every mark is a glyph
// drawn through the glyph manager, which up-maps the position of the pickable ones.
// The display executor's task only (dsyRepositionCursors: the display net
// manager's, which the executor does not overlap).
#pragma once
#include <cstdint>

#include "display/records/dsy_cursor_records.h"

struct DsyGlyphLine;
struct DsyGlyphSimple;
struct DsyGlyphMgrHandle;
struct DsyWorkList;
class WfmFacade;

constexpr int DSY_CURSOR_ZOOM_GLYPHS = 8;   // per cursor; entries 0-3: zooms 1-4
constexpr int DSY_CURSOR_ZOOMS = 4;

// Database enumerators of the cursor and gate settings.
namespace dsycursor {
constexpr uint32_t CURSORhbar = 0x0005C004;
constexpr uint32_t CURSORvbar = 0x0007C004;
constexpr uint32_t CURSORpaired = 0x00070004;
constexpr uint32_t CURSORsplit = 0x00864084;
constexpr uint32_t CURSORscreen = 0x016A4004;
constexpr uint32_t CURSORbarLong = 0x01534084;   // "Lines"
constexpr uint32_t CURSORbarShort = 0x01538084;  // "Line & X"
constexpr uint32_t CURSORbarX = 0x016B0004;      // "X"
constexpr uint32_t MEASgatingCursor = 0x00C58004;
constexpr uint32_t MEASgatingOff = 0x00C5C004;
constexpr uint32_t MEASgatingZoom = 0x00C60004;
// Up-map kinds of the pickable cursor glyphs.
constexpr uint32_t UPMAP_CURSOR = 3;
constexpr uint32_t UPMAP_ZOOM_CURSOR = 4;
}  // namespace dsycursor

// ---- The display's copies of the received records ----
extern CursorGeneralRecord ExecCGD;
extern CursorPosRecord ExecCPD;
// Its reserved word holds the display transaction id of the last sync.
extern SpectralGateRecord ExecSGD;
// Seen flags of the redraw countdown: cursor 1's source, cursor 2's source.
extern int16_t sSFd[2];

// ---- Settings entries (the display executor's syncs are in dsy_sync.h) ----
// A cursor position change applied by the display net manager itself: the same
// as dsySyncCursorPos with the received record.
void dsyRepositionCursors();

// ---- Redraws ----
// The bars, the ticks when redrawTicks is 1, and the measurement gates when the
// gating follows the cursors.
void dsyRedrawCursors(int32_t redrawTicks);
void dsyRedrawHBarCursors();
void dsyRedrawVBarCursors();
void dsyRedrawMeasGates();
void dsyRedrawSpectralGates();
// One cursor's bar: the main glyph and its zoom glyphs (percent of the graticule
// height from the top, or of the record from the left).
void dsyRedrawHBarCursor(int32_t traceIndex, DsyGlyphLine* mainGlyph, DsyGlyphLine* zoomGlyphs, double percent);
void dsyUpdateVBarCursor(int32_t traceIndex, DsyGlyphLine* mainGlyph, DsyGlyphLine* zoomGlyphs, double percent);

// ---- Work-list hooks and jobs ----
// The redraw countdown: while dsyCursorUpdateNeeded is above 0, appends the
// all-cursors job to the lists of the two sources' waveforms.
void dsyCursorWorkListAddsHook(DsyWorkList* list, const WfmFacade* waveform);
// Redraws the spectral gates unless the waveform is older than the gate settings.
void dsyCondRedrawSpectralGates(const WfmFacade* waveform);
// The spectral gates wait for a redraw from the work list.
bool dsySpectralGatesPending();

// ---- Sources ----
// Trace index 0-11 of a source enumerator (WFMch1..WFMref4); other values fail.
int32_t dsyGetChanIdx(uint32_t source);
// 1 for WFMref1..WFMref4, else 0.
int32_t dsyGlyphSourceIsRef(uint32_t source);

// ---- Glyph descriptors and handles (created on first use, never freed) ----
extern DsyGlyphLine dgsCursor1GlyphNext, dgsCursor2GlyphNext;
extern DsyGlyphLine dgsCursorZoom1GlyphNext[DSY_CURSOR_ZOOM_GLYPHS];
extern DsyGlyphLine dgsCursorZoom2GlyphNext[DSY_CURSOR_ZOOM_GLYPHS];
extern DsyGlyphMgrHandle* cursor1GlyphHandle;
extern DsyGlyphMgrHandle* cursor2GlyphHandle;
extern DsyGlyphMgrHandle* cursorZoom1GlyphHandle[DSY_CURSOR_ZOOM_GLYPHS];
extern DsyGlyphMgrHandle* cursorZoom2GlyphHandle[DSY_CURSOR_ZOOM_GLYPHS];
extern DsyGlyphSimple dgsMeasGate1GlyphNext, dgsMeasGate2GlyphNext;
extern DsyGlyphSimple dgsMeasGate1ZoomGlyphNext, dgsMeasGate2ZoomGlyphNext;
extern DsyGlyphMgrHandle *dgsMeasGate1GlyphHandle, *dgsMeasGate2GlyphHandle;
extern DsyGlyphMgrHandle *dgsMeasGate1ZoomGlyphHandle, *dgsMeasGate2ZoomGlyphHandle;
extern DsyGlyphLine dgsSpectralGate1GlyphNext, dgsSpectralGate2GlyphNext;
extern DsyGlyphLine dgsSpectralGateZoom1GlyphNext, dgsSpectralGateZoom2GlyphNext;
extern DsyGlyphMgrHandle *spectralGate1GlyphHandle, *spectralGate2GlyphHandle;
extern DsyGlyphMgrHandle *spectralGateZoom1GlyphHandle, *spectralGateZoom2GlyphHandle;

// Copies, descriptors and countdown flags back as at load, no handles (the glyph
// manager's list is the caller's to empty). For tests.
void dsyCursorsReset();
