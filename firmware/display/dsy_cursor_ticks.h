// The tick glyphs where a vertical cursor bar crosses its waveform (X marks or
// horizontal lines, in the main graticule and the zooms 1-4), in their least
// form: the descriptors exist and take their states and up-map kinds, the redraw
// is recorded in the display's call log (dsy_draw.h) and draws nothing yet. The
// display executor's task only.
#pragma once
#include <cstdint>

struct DsyGlyphSimple;
struct DsyGlyphLine;
struct DsyGlyphMgrHandle;

// Cursor 1 at 0-8, cursor 2 at 9-17; in each group entry 0 is the main graticule,
// 1-4 the zooms 1-4, 5-8 spare.
constexpr int DSY_TICK_GLYPHS = 18;
constexpr int DSY_TICK_GROUP = 9;
extern DsyGlyphSimple dgsCursorXGlyphNexts[DSY_TICK_GLYPHS];
extern DsyGlyphLine dgsCursorLineGlyphNexts[DSY_TICK_GLYPHS];
extern DsyGlyphMgrHandle* cursorXGlyphHandles[DSY_TICK_GLYPHS];
extern DsyGlyphMgrHandle* cursorLineGlyphHandles[DSY_TICK_GLYPHS];

// Redraws the ticks of both cursors (least form: recorded only).
void dsyRedrawCursorTicks();
// Sets the main and zoom-1 tick glyphs of both cursors ON or OFF: the X group
// unless the effective tick type is CURSORbarLong, then the line group.
void dsyUpdateTickState(uint32_t state);
// Every descriptor OFF with its load-time geometry and no up-map kind, no handles.
void dsyCursorTicksReset();
