// The horizontal-reference caret: a small triangle on the top edge of the main
// graticule at the record's horizontal reference (the delayed one when the
// main/delay mode is on), replaced by a half-triangle at an edge it would cross.
// Display executor's task only; drawing goes through the glyph manager.
#pragma once
#include <cstdint>

struct DsyGlyph;
struct DsyGlyphMgrHandle;
struct DsyGlyphSimple;

// Recomputes the caret's column from the main view's transform and draws it.
void UpdateCaret();

// Shows exactly one of three simple glyphs for a screen column: the left one when
// the column is left of the main glyph's clip, the main glyph when it fits wholly
// inside, else the right one. The others are put out (drawn only if they were ON).
// The left and right glyphs keep their own columns.
void DrawCaret(int32_t screenColumn, DsyGlyph* glyph, DsyGlyph* rightGlyph, DsyGlyph* leftGlyph,
               DsyGlyphMgrHandle* handle, DsyGlyphMgrHandle* rightHandle, DsyGlyphMgrHandle* leftHandle);

// The three caret glyphs (main, left half, right half) and their handles.
extern DsyGlyphSimple psCaretGlyph;
extern DsyGlyphSimple psCaretLGlyph;
extern DsyGlyphSimple psCaretRGlyph;
extern DsyGlyphMgrHandle* ulCaretHandle;
extern DsyGlyphMgrHandle* ulLeftCaretHandle;
extern DsyGlyphMgrHandle* ulRtCaretHandle;
// Records at their start values and no handles (the glyph manager's list is the
// caller's to empty). For tests.
void dsyCaretReset();
