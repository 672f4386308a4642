// Palette and graticule of the display settings: the stored palette the palette
// selection names, the user palette rewritten from the user colours, and the
// graticule glyph redrawn with the current style and zoom split. Display
// executor's task, except dsyUpdateUserPaletteColors (the display net manager's).
#pragma once
#include <cstdint>

struct DsyGlyphGrat;
struct DsyGlyphMgrHandle;

// Stored palette number (0-5) of the palette selection in force; any other
// selection fails an assertion.
int16_t dsyGetPalette();
// Makes that palette current: loads it, recolours the math and reference sources
// and the mask hits, and asks for the hardware tables to be reloaded.
void dsyUpdatePalette();
// Recolours the math and reference sources with the current palette.
void dsyUpdateMathRefPalette();
// Rewrites the user palette (stored palette 1) from the received user colours;
// the palette is made current only when a palette element selects it.
void dsyUpdateUserPaletteColors();
// Requests the graticule glyph with the graticule type's style and the zoom split;
// a graticule type that is no style fails an assertion.
void dsyRedrawGrat();

extern DsyGlyphGrat gratGlyph;
extern DsyGlyphMgrHandle* gratGlyphHandle;   // null until the first redraw
