/*
 * Turns glyph records into pixels: callers pass the common header, and each drawing function casts
 * it back to the full record that its type implies. Composite shapes are broken down into simpler
 * ones: boxes become line glyphs, double glyphs become two simple glyphs, and a limit marker
 * becomes two bitmaps, a line and a string. The leaves end in the pattern fills, line primitives
 * or scopeBitBlt, with the clip rectangle applied on the way. Several functions ignore the plane
 * or rule argument and use the record's own device or rule, or a fixed one. The table at the end
 * selects the function by usType.
 */
#include "display/driver/dsy_glyph.h"

#include <algorithm>

#include "display/driver/dsy_blit.h"
#include "display/driver/dsy_text_plane.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

// Change this only while no text glyph is on screen: at 0 the XOR pass that should erase a string
// is skipped too, and the string stays.
int32_t dsyDbgTextGlyphs = 1;

namespace {

constexpr int32_t kSubstitute = 30;   // shown for characters the font lacks

// Anything but DSY_GL_OFF counts as shown, so a zero-filled record whose state was never set is
// drawn.
bool shown(const DsyGlyph* glyph)
{
    return glyph->state != DSY_GL_OFF;
}

// The right and bottom edges are excluded: with left 24 and right 525, columns 24 to 524 are
// inside.
bool inside(const Rect& r, int32_t x, int32_t y)
{
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// Codes outside the font's range give 0, the same answer as a character with no width, so callers
// need one test for both.
int16_t charWidth(const DsyFont* font, int32_t code)
{
    return code >= font->first && code <= font->last ? font->widths[code - font->first] : 0;
}

// A line glyph of a box's colours, pattern and position.
DsyGlyphLine boxEdge(const DsyGlyph& box, const uint16_t* bits, int32_t period, int32_t device, int32_t hotX,
                     int32_t hotY)
{
    DsyGlyphLine line{};
    line.g = box;
    line.g.usType = DSY_GL_LINE;
    line.g.state = DSY_GL_ON;
    line.g.hotX = hotX;
    line.g.hotY = hotY;
    line.g.upmapKind = 0;
    line.bits = bits;
    line.period = period;
    line.device = device;
    return line;
}

// The line is taken by value, so each shift starts from the box's own corner and does not add to
// the previous edge's.
void drawEdge(DsyGlyphLine line, int32_t dx, int32_t dy, int32_t length, uint16_t orientation, int32_t rule)
{
    line.g.x += dx;
    line.g.y += dy;
    line.length = static_cast<uint16_t>(length);
    line.orientation = orientation;
    dsyTXDrawLineGlyph(line.device, rule, &line.g);
}

// The outline of a box: top and bottom edges when wider than one column, left and
// (when rightEdge) right edges when higher than the minimum line height.
void drawOutline(const DsyGlyph& g, const uint16_t* bits, int32_t period, uint16_t boxHeight, uint16_t boxWidth,
                 int32_t device, bool ownHotSpot, int32_t rule, bool open)
{
    const int32_t m = dsyTXHalfScreen() ? 2 : 1;
    const int32_t h = std::max<int32_t>(boxHeight, m);
    int32_t w = boxWidth == 0 ? 1 : boxWidth;
    // A box of minimum size in both directions would pass neither test below and draw nothing; two
    // columns give it its horizontal edges.
    if (w <= 1 && h <= m)
        w = 2;
    // Without its own hot spot the box is centred on its position: 20 wide and 10 high gives hot
    // spot (10, 5).
    const DsyGlyphLine edge = boxEdge(g, bits, period, device, ownHotSpot ? g.hotX : w / 2, ownHotSpot ? g.hotY : h / 2);
    if (w > 1) {
        drawEdge(edge, 0, 0, w, 0, rule);
        drawEdge(edge, 0, h, w, 0, rule);
    }
    if (h > m) {
        // The sides start one row below the top edge, because under XOR a pixel drawn twice
        // reverts. For h 10 the edges lie at rows 0 and 10 and the sides start at row 1 with
        // length 9.
        drawEdge(edge, 0, 1, h - 1, 1, rule);
        // In an open box one column wide, the right edge would fall on the left one and XOR would
        // cancel it, so only the left is drawn.
        if (!open || w > 1)
            drawEdge(edge, w - 1, 1, h - 1, 1, rule);
    }
}

// Draws a 16-column left tile, then the remaining columns 16 pixels further right: width 24 gives
// 16 and 8. Each tile is clipped separately, so one half can appear without the other.
void drawDouble(int32_t plane, int32_t rule, const DsyGlyphDouble* d)
{
    DsyGlyphSimple part{};
    part.g = d->g;
    part.g.usType = DSY_GL_SIMPLE;
    part.g.upmapKind = 0;
    part.bits = d->leftBits;
    part.forced = d->forced;
    part.hystX = d->hystX;
    part.hystY = d->hystY;
    part.pExtent = Point{16, d->height};
    dsyTXDrawSimpleGlyph(plane, rule, &part.g);
    if (d->width > 16) {
        part.bits = d->rightBits;
        part.g.x += 16;
        part.pExtent.x = d->width - 16;
        dsyTXDrawSimpleGlyph(plane, rule, &part.g);
    }
}

}  // namespace

Point dsyGlyphTopLeft(const DsyGlyph* glyph)
{
    return Point{glyph->x + glyph->offX - glyph->hotX, glyph->y + glyph->offY - glyph->hotY};
}

// Reads pExtent, so the record must begin with a DsyGlyphSimple. With a clip right edge of 525, a
// 16-wide glyph fits at column 508 but not at 509, where its exclusive corner reaches 525.
int32_t dsyTXGlyphClipped(const DsyGlyph* glyph)
{
    const auto* s = reinterpret_cast<const DsyGlyphSimple*>(glyph);
    const Point p = dsyGlyphTopLeft(glyph);
    const Rect clip = dsyGetValidClipRect(glyph->clip);
    return !(inside(clip, p.x, p.y) && inside(clip, p.x + s->pExtent.x, p.y + s->pExtent.y));
}

// Does not look at the state; callers test it first.
void dsyTXDrawSingleGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph)
{
    const auto* pgsGS = reinterpret_cast<const DsyGlyphSimple*>(glyph);
    SYS_ASSERT(( pgsGS->pExtent.x > 0 ) && ( pgsGS->pExtent.x <= DSY_MAX_TEXT_COLUMN ) && ( pgsGS->pExtent.y > 0 ) && ( pgsGS->pExtent.y <= DSY_MAX_TEXT_ROW ));
    // A glyph is drawn whole or not at all: its exclusive corner must lie inside.
    if (dsyTXGlyphClipped(glyph))
        return;
    const Point p = dsyGlyphTopLeft(glyph);
    const Rect rect{p.x, p.y, p.x + pgsGS->pExtent.x, p.y + pgsGS->pExtent.y};
    DsyBlitForm form{pgsGS->bits, pgsGS->pExtent.x, pgsGS->pExtent.y, 0, 0, 2, FORM_DT_MEMORY, 0, 0};
    dsyFillRectPatternRule(plane, &rect, &form, glyph->fg, 0, rule, pgsGS->forced);
}

void dsyTXDrawSimpleGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph)
{
    if (!shown(glyph))
        return;
    const auto* s = reinterpret_cast<const DsyGlyphSimple*>(glyph);
    if (!dsyTXHalfScreen()) {
        dsyTXDrawSingleGlyph(plane, rule, glyph);
        return;
    }
    // Half-height screen: every row twice, in tiles of at most 16 rows.
    dsyMakeDoubleHi(s->bits);
    DsyGlyphSimple part = *s;
    part.g.state = DSY_GL_ON;
    // The picture is twice as tall, so its hot row moves too: row 8 becomes row 16 and still lands
    // on the glyph's position.
    part.g.hotY = 2 * s->g.hotY;
    part.bits = usDoubleHiTile;
    // All doubled glyphs share the one usDoubleHiTile buffer, so a tile cached for that address
    // may hold an earlier glyph's rows.
    part.forced = 1;
    // For example, 12 rows become 24, drawn as a tile of 16 and one of 8.
    const int32_t doubled = 2 * s->pExtent.y;
    part.pExtent.y = std::min<int32_t>(doubled, 16);
    dsyTXDrawSingleGlyph(plane, rule, &part.g);
    if (doubled > 16) {
        part.g.y += 16;
        part.bits = usDoubleHiTile + 16;
        part.pExtent.y = doubled - 16;
        dsyTXDrawSingleGlyph(plane, rule, &part.g);
    }
}

// The record's own rule replaces the caller's. The header can be passed on unchanged because the
// simple glyph is the record's first member.
void dsyTXDrawSimpleReverseGlyph(int32_t plane, int32_t, const DsyGlyph* glyph)
{
    const auto* r = reinterpret_cast<const DsyGlyphSimpleReverse*>(glyph);
    dsyTXDrawSimpleGlyph(plane, r->rule, glyph);
}

void dsyTXDrawDoubleGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph)
{
    if (!shown(glyph))
        return;
    drawDouble(plane, rule, reinterpret_cast<const DsyGlyphDouble*>(glyph));
}

void dsyTXDrawDoubleReverseGlyph(int32_t plane, int32_t, const DsyGlyph* glyph)
{
    if (!shown(glyph))
        return;
    const auto* r = reinterpret_cast<const DsyGlyphDoubleReverse*>(glyph);
    drawDouble(plane, r->rule, &r->d);
}

// Lines are shortened to fit the clip, whereas bitmaps are dropped whole. noDouble affects
// horizontal lines only.
void dsyTXDrawLineGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph, int32_t noDouble)
{
    (void)plane;   // a line draws into its own device
    if (!shown(glyph))
        return;
    const auto* l = reinterpret_cast<const DsyGlyphLine*>(glyph);
    const Point p = dsyGlyphTopLeft(glyph);
    const Rect clip = dsyGetValidClipRect(glyph->clip);
    int32_t x = p.x, y = p.y, e = l->length;
    if (l->orientation == 0) {
        if (!(clip.top <= y && y < clip.bottom && x < clip.right && clip.left < x + e))
            return;
        // With the clip starting at 24, a line at 10 of length 50 becomes one at 24 of length 36.
        if (x < clip.left) {
            e -= clip.left - x;
            x = clip.left;
        }
        // Keeps x + e strictly below the clip's right edge: from 500 with length 50 and right 525,
        // e becomes 24.
        if (x + e >= clip.right)
            e = clip.right - x - 1;
        dsyDrawHLinePatternRule(l->device, x, y, e, glyph->fg, glyph->bg, l->bits, l->period, rule, 0, noDouble);
    } else if (l->orientation == 1) {
        if (!(clip.left <= x && x < clip.right && y < clip.bottom && clip.top < y + e))
            return;
        if (y < clip.top) {
            e -= clip.top - y;
            y = clip.top;
        }
        if (y + e >= clip.bottom)
            e = clip.bottom - y - 1;
        dsyDrawVLinePatternRule(l->device, x, y, e, glyph->fg, glyph->bg, l->bits, l->period, rule);
    } else {
        SYS_ASSERT(0);
    }
}

// This overload has the signature of DsyDrawingFunction, so it is the one the table and drawEdge
// use.
void dsyTXDrawLineGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph)
{
    dsyTXDrawLineGlyph(plane, rule, glyph, 0);
}

// The outline goes to text plane 0 whatever plane is passed, and is centred on the position; the
// record's hot spot is ignored.
void dsyTXDrawVarBoxGlyph(int32_t, int32_t rule, const DsyGlyph* glyph)
{
    if (!shown(glyph))
        return;
    const auto* b = reinterpret_cast<const DsyGlyphBox*>(glyph);
    drawOutline(*glyph, b->bits, b->period, b->height, b->width, FORM_DT_TEXT0, false, rule, false);
}

void dsyTXDrawBoxGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph)
{
    dsyTXDrawVarBoxGlyph(plane, rule, glyph);
}

// Unlike the plain box, this one uses the record's device and hot spot, and may leave out the
// right edge.
void dsyTXDrawOBoxGlyph(int32_t, int32_t rule, const DsyGlyph* glyph)
{
    if (!shown(glyph))
        return;
    const auto* b = reinterpret_cast<const DsyGlyphOBox*>(glyph);
    drawOutline(*glyph, b->bits, b->period, b->height, b->width, b->device, true, rule, true);
}

void dsyTXDrawTextGlyph(int32_t, int32_t, const DsyGlyph* pgG)
{
    SYS_ASSERT(DSY_GL_TEXT == pgG->usType);
    if (!shown(pgG) || !dsyDbgTextGlyphs)
        return;
    const auto* t = reinterpret_cast<const DsyGlyphText*>(pgG);
    char text[DSY_GL_TEXT_CHARS];
    std::copy(std::begin(t->text), std::end(t->text), text);
    text[DSY_GL_TEXT_CHARS - 1] = 0;   // a full record still ends its string
    // The hot spot is not applied: the position plus offset is the left end of the baseline.
    const DsyTextRecord record{t->font, text, pgG->x + pgG->offX, pgG->y + pgG->offY, pgG->clip, pgG->fg, pgG->bg};
    dsyCharScan(&record);
}

void dsyTXDrawMetaVLimitGlyph(int32_t, int32_t, const DsyGlyph* pgG)
{
    SYS_ASSERT(DSY_GL_META_VLIMIT == pgG->usType);
    // These checks run before the state test, so even a marker that is off needs its four parts
    // typed.
    SYS_ASSERT(DSY_GL_SIMPLE == (( DsyGlyphMetaVLimit * )pgG)->dgsUprBound.g.usType);
    SYS_ASSERT(DSY_GL_SIMPLE == (( DsyGlyphMetaVLimit * )pgG)->dgsLwrBound.g.usType);
    SYS_ASSERT(DSY_GL_LINE == (( DsyGlyphMetaVLimit * )pgG)->dglConLine.g.usType);
    SYS_ASSERT(DSY_GL_TEXT == (( DsyGlyphMetaVLimit * )pgG)->dgtMsg.g.usType);
    if (!shown(pgG))
        return;
    const auto* m = reinterpret_cast<const DsyGlyphMetaVLimit*>(pgG);
    // Each part is drawn from its own position, clip and state; the marker's y and lowerY are not
    // read here, so whoever fills the record must place the parts. XOR is fixed, so a second call
    // with the same record erases the marker.
    dsyTXDrawSimpleGlyph(FORM_DT_TEXT0, DSY_RULE_XOR, &m->dgsUprBound.g);
    dsyTXDrawSimpleGlyph(FORM_DT_TEXT0, DSY_RULE_XOR, &m->dgsLwrBound.g);
    dsyTXDrawLineGlyph(FORM_DT_TEXT0, DSY_RULE_XOR, &m->dglConLine.g);
    dsyTXDrawTextGlyph(FORM_DT_TEXT0, DSY_RULE_XOR, &m->dgtMsg.g);
}

void dsyTXDrawBltSimpleGlyph(int32_t, int32_t, const DsyGlyph* pgG)
{
    SYS_ASSERT(DSY_GL_BLT_SIMPLE == pgG->usType);
    if (!shown(pgG))
        return;
    const auto* b = reinterpret_cast<const DsyGlyphBltSimple*>(pgG);
    // The 16 x 16 pattern as the memory source reads it: each row's bytes high first.
    uint8_t bytes[32];
    for (int k = 0; k < 16; ++k) {
        // A row of 0x8001 becomes 0x80, 0x01 whatever the processor's byte order.
        bytes[2 * k] = static_cast<uint8_t>(b->bits[k] >> 8);
        bytes[2 * k + 1] = static_cast<uint8_t>(b->bits[k]);
    }
    DsyBlitForm source{bytes, 16, 16, 0, 0, 2, FORM_DT_MEMORY, 0, 0};
    DsyBlitForm dest{nullptr, DSY_MAX_TEXT_COLUMN, DSY_MAX_TEXT_ROW, 0, 0, 0, b->device, 0, 0};
    // The background comes from the record's own field, not from the header's bg.
    DsyBlitForm colours{nullptr, 0, 0, 0, 0, 0, FORM_DT_COLOR, pgG->fg, b->background};
    const Point p = dsyGlyphTopLeft(pgG);
    DsyBlitParams blit{};
    blit.sourceForm = &source;
    blit.destForm = &dest;
    blit.colorForm = &colours;
    blit.rule = b->rule;
    blit.destX = p.x;
    blit.destY = p.y;
    blit.width = b->width;
    blit.height = b->height;
    blit.clip = dsyGetValidClipRect(pgG->clip);
    scopeBitBlt(&blit);
}

void dsyCharScan(const DsyTextRecord* text)
{
    const DsyFont* font = text->font;
    // Unsigned, so codes above 127 do not turn negative in the range checks and index arithmetic.
    const auto* s = reinterpret_cast<const unsigned char*>(text->text);
    // The first character decides for the whole string. An empty string also stops here when the
    // font starts above code 0.
    if (s[0] < font->first || s[0] > font->last) {
        SYS_logMsg("dsyCharScan: unprintable string.\n");
        return;
    }
    // If the font's range covers the substitute but gives it no width, nothing is drawn, even when
    // every character of the string exists.
    if (kSubstitute >= font->first && kSubstitute <= font->last && charWidth(font, kSubstitute) == 0) {
        SYS_logMsg("dsyCharScan: BLORT unavailable.\n");
        return;
    }
    // All characters lie side by side in one strip, one bit per pixel, hence 8 columns per raster
    // byte.
    DsyBlitForm raster{font->raster, font->rasterBytes * 8, font->height, 0, 0, font->rasterBytes, FORM_DT_MEMORY, 0, 0};
    DsyBlitForm colours{nullptr, 0, 0, 0, 0, 0, FORM_DT_COLOR, text->fg, text->bg};
    DsyBlitParams blit{};
    blit.sourceForm = &raster;
    blit.destForm = &DsyText0Form;
    blit.colorForm = &colours;
    blit.rule = DSY_RULE_XOR;
    blit.clip = dsyGetValidClipRect(text->clip);
    int32_t x = text->x;
    for (; *s; ++s) {
        int32_t code = *s;
        // The substitute also sets the advance, so later characters follow its width and not that
        // of the missing one.
        if (charWidth(font, code) == 0)
            code = kSubstitute;
        const int32_t index = code - font->first;
        blit.sourceX = font->xPos[index];
        blit.sourceY = 0;
        blit.destX = x;
        // The position is the baseline: with y 100 and ascent 10 the character's top row is 90.
        blit.destY = text->y - font->ascent;
        blit.width = font->widths[index];
        blit.height = font->height;
        scopeBitBlt(&blit);
        x += font->widths[index];
    }
}

// Draws directly without a manager handle, so a second call with the same coordinates XORs the
// cross away again. The offset is added to x and the hot spot subtracted: x 100 puts the tile's
// left edge at 116 and its hot spot at 124.
void dsyTestStubON(int32_t x, int32_t y)
{
    static const Rect singleGrat{24, 42, 525, 443};
    DsyGlyphBltSimple g{};
    g.g.usType = DSY_GL_BLT_SIMPLE;
    g.g.state = DSY_GL_ON;
    g.g.x = x;
    g.g.y = y;
    g.g.hotX = 8;
    g.g.hotY = 8;
    g.g.offX = 24;
    g.g.offY = 42;
    g.g.clip = &singleGrat;
    g.g.fg = 5;
    g.bits = DsyTileX;
    g.width = 16;
    g.height = 16;
    g.device = FORM_DT_TEXT0;
    g.rule = DSY_RULE_XOR;
    dsyTXDrawBltSimpleGlyph(FORM_DT_TEXT0, DSY_RULE_XOR, &g.g);
}

// Indexed by usType, so the order must follow DsyGlyphType: entry 3 is the line function because
// DSY_GL_LINE is 3. A new type needs an entry at its own number, since the array is sized by
// DSY_GL_TYPES and a gap at the end would be a null pointer.
const DsyDrawingFunction drawingFunction[DSY_GL_TYPES] = {
    dsyTXDrawSimpleGlyph,        dsyTXDrawBoxGlyph,         dsyTXDrawGratGlyph,
    dsyTXDrawLineGlyph,          dsyTXDrawDoubleGlyph,      dsyTXDrawOBoxGlyph,
    dsyTXDrawSimpleReverseGlyph, dsyTXDrawDoubleReverseGlyph, dsyTXDrawTextGlyph,
    dsyTXDrawMetaVLimitGlyph,    dsyTXDrawBltSimpleGlyph,
};

SHELL_FUNC(dsyTestStubON);
