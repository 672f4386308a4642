/*
 * Logs caret updates by name; DrawCaret accepts its glyphs and handles and draws nothing.
 */
#include "display/dsy_caret.h"

#include "display/dsy_draw.h"

void UpdateCaret() { dsyRecordCall("UpdateCaret"); }

void DrawCaret(int32_t, DsyGlyph*, DsyGlyph*, DsyGlyph*, DsyGlyphMgrHandle*, DsyGlyphMgrHandle*, DsyGlyphMgrHandle*) {}
