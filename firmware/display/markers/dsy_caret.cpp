/*
 * Turns the horizontal reference of the trigger level record into a column on the main graticule
 * and shows one of three caret glyphs there. UpdateCaret computes the position and DrawCaret
 * chooses between the full caret and the two edge halves. The glyph records and their handles are
 * globals shared by both steps: the records are filled during static initialisation, the handles
 * at the first UpdateCaret.
 */
#include "display/dsy_caret.h"

#include <cstring>

#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_markers.h"
#include "display/dsy_sync.h"
#include "display/dsy_trig_tiles.h"
#include "display/dsy_tx.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_trig_level_record.h"

DsyGlyphSimple psCaretGlyph;
DsyGlyphSimple psCaretLGlyph;
DsyGlyphSimple psCaretRGlyph;
DsyGlyphMgrHandle* ulCaretHandle = nullptr;
DsyGlyphMgrHandle* ulLeftCaretHandle = nullptr;
DsyGlyphMgrHandle* ulRtCaretHandle = nullptr;

namespace {

constexpr uint32_t kOn = dsyenum::ON;
constexpr uint32_t kOff = dsyenum::OFF;

// The hot spot at 5 is the middle pixel of the 11-pixel caret, so that pixel lands on the
// reference column.
DsyGlyphSimple caretGlyph(int32_t column, const uint16_t* tile, int32_t width)
{
    DsyGlyphSimple s;
    std::memset(&s, 0, sizeof s);
    s.g.usType = DSY_GL_SIMPLE;
    s.g.state = kOff;
    s.g.x = column;
    s.g.y = 2;
    s.g.hotX = 5;
    s.g.hotY = 0;
    s.g.offX = 24;
    s.g.offY = 42;
    s.g.clip = &DsySglGrClipRect;
    s.g.fg = 15;
    s.g.upmapKind = 5;
    s.g.upmapIndex = 0;
    s.bits = tile;
    s.pExtent = Point{width, 6};
    return s;
}

void initRecords()
{
    psCaretGlyph = caretGlyph(250, DsyTileCaret, 11);
    psCaretLGlyph = caretGlyph(6, DsyTileCaretLeft, 6);
    psCaretRGlyph = caretGlyph(499, DsyTileCaretRt, 6);
}

// Fills the records at program start. Only addresses of tiles and clip rectangle are stored, so it
// does not matter whether those are initialised yet.
[[maybe_unused]] const bool recordsReady = (initRecords(), true);

// Without a handle only the glyph's state changes and nothing is drawn.
void draw(DsyGlyphMgrHandle* handle, const DsyGlyph* glyph)
{
    if (handle != nullptr)
        dsyGlyphMgrUpdate(handle, glyph);
}

// Puts a glyph out; the manager is asked only when it was on.
void putOut(DsyGlyph* glyph, DsyGlyphMgrHandle* handle)
{
    if (glyph->state != kOn)
        return;
    glyph->state = kOff;
    draw(handle, glyph);
}

void putOn(DsyGlyph* glyph, DsyGlyphMgrHandle* handle)
{
    // Updates even when the glyph is already on, because its column may have moved.
    glyph->state = kOn;
    draw(handle, glyph);
}

}  // namespace

void dsyCaretReset()
{
    initRecords();
    // With the main handle null, the next UpdateCaret creates all three anew.
    ulCaretHandle = ulLeftCaretHandle = ulRtCaretHandle = nullptr;
}

void DrawCaret(int32_t screenColumn, DsyGlyph* glyph, DsyGlyph* rightGlyph, DsyGlyph* leftGlyph,
               DsyGlyphMgrHandle* handle, DsyGlyphMgrHandle* rightHandle, DsyGlyphMgrHandle* leftHandle)
{
    const Rect clip = *glyph->clip;
    // The width comes from the enclosing record, so the glyph passed must be the g of a
    // DsyGlyphSimple.
    const int32_t width = reinterpret_cast<const DsyGlyphSimple*>(glyph)->pExtent.x;
    if (screenColumn < clip.left) {
        putOut(glyph, handle);
        putOut(rightGlyph, rightHandle);
        putOn(leftGlyph, leftHandle);
    } else if (screenColumn + width < clip.right) {
        putOut(leftGlyph, leftHandle);
        putOut(rightGlyph, rightHandle);
        putOn(glyph, handle);
    } else {
        // The comparison above is strict: were the clip's right 524, an 11-pixel caret at 512
        // would still be drawn whole, but at 513 the right half replaces it.
        putOut(glyph, handle);
        putOut(leftGlyph, leftHandle);
        putOn(rightGlyph, rightHandle);
    }
}

void UpdateCaret()
{
    dsyRecordCall("UpdateCaret");
    if (ulCaretHandle == nullptr) {
        ulCaretHandle = dsyGlyphMgrCreateHandle();
        ulLeftCaretHandle = dsyGlyphMgrCreateHandle();
        ulRtCaretHandle = dsyGlyphMgrCreateHandle();
    }
    const auto* tl = static_cast<const DsyTrigLevelRecord*>(dsyWorkingRecord(DSY_TRIG_LEVEL_ITEM));
    float p = static_cast<float>(tl->mainDelayMode != kOff ? tl->mainDelayHRef : tl->mainHRef);
    // Only negative references are limited here; there is no upper limit in this function.
    if (p < 0.0f)
        p = 0.0f;
    // The first displayed trace of 0 to 7 supplies the transform; trace 0 serves when none is
    // displayed.
    int32_t w = 0;
    for (int32_t t = 0; t < 8; ++t) {
        if (dsyTraceDisplayed(t)) {
            w = t;
            break;
        }
    }
    const int32_t column = dsyTxPctToColumn(w, 0, p / 100.0);
    psCaretGlyph.g.x = column;
    // Left edge of the tile on the screen: column 250 gives 250 + 24 - 5 = 269, which puts the tip
    // at 274.
    const int32_t screen = column + psCaretGlyph.g.offX - psCaretGlyph.g.hotX;
    DrawCaret(screen, &psCaretGlyph.g, &psCaretRGlyph.g, &psCaretLGlyph.g, ulCaretHandle, ulRtCaretHandle,
              ulLeftCaretHandle);
}
