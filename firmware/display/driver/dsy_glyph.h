// Glyphs: small typed records (a bitmap, a line, a box, a string, a composite)
// drawn into the text planes by the drawing function of their type, with the
// XOR rule when the glyph manager draws and erases them. Records are compared
// byte for byte, so build them zero-filled.
#pragma once
#include <cstdint>

#include "display/driver/dsy_text_plane.h"
#include "platform/int_geometry.h"

// Database enumerators of a glyph's state.
constexpr uint32_t DSY_GL_OFF = 0x00264004;
constexpr uint32_t DSY_GL_ON = 0x00268004;

enum DsyGlyphType : uint16_t {
    DSY_GL_SIMPLE = 0,
    DSY_GL_BOX = 1,
    DSY_GL_GRAT = 2,
    DSY_GL_LINE = 3,
    DSY_GL_DOUBLE = 4,
    DSY_GL_OBOX = 5,
    DSY_GL_SIMPLE_REVERSE = 6,
    DSY_GL_DOUBLE_REVERSE = 7,
    DSY_GL_TEXT = 8,
    DSY_GL_META_VLIMIT = 9,
    DSY_GL_BLT_SIMPLE = 10,
    DSY_GL_TYPES = 11,
};

// The header every glyph record but the graticule's starts with.
struct DsyGlyph {
    uint16_t usType;
    uint32_t state;     // DSY_GL_OFF draws nothing
    int32_t x, y;
    int32_t hotX, hotY;   // subtracted from the position
    int32_t offX, offY;   // added (normally 24, 42)
    const Rect* clip;     // text-plane pixels; invalid or null: the whole plane
    uint8_t fg, bg;
    uint32_t upmapKind;   // 0 none, 1-15
    int32_t upmapIndex;
};

struct DsyGlyphSimple {
    DsyGlyph g;
    const uint16_t* bits;
    uint8_t forced;     // reload the tile even when cached
    int32_t hystX, hystY;
    Point pExtent;      // 1-640 by 1-480
};

struct DsyGlyphSimpleReverse {
    DsyGlyphSimple s;
    int32_t rule;
};

struct DsyGlyphDouble {
    DsyGlyph g;
    const uint16_t* leftBits;
    const uint16_t* rightBits;
    uint8_t forced;
    int32_t hystX, hystY;
    int32_t width;      // up to 32
    int32_t height;
};

struct DsyGlyphDoubleReverse {
    DsyGlyphDouble d;
    int32_t rule;
};

struct DsyGlyphLine {
    DsyGlyph g;
    const uint16_t* bits;
    int32_t period;
    uint16_t length;
    uint16_t orientation;   // 0 horizontal, 1 vertical
    int32_t device;         // FORM_DT_TEXT0 or FORM_DT_TEXT1
};

struct DsyGlyphBox {
    DsyGlyph g;
    const uint16_t* bits;
    int32_t period;
    uint16_t height;
    uint16_t width;
};

struct DsyGlyphOBox {
    DsyGlyph g;
    const uint16_t* bits;
    int32_t period;
    uint16_t height;
    uint16_t width;
    int32_t device;
};

struct DsyFont {
    int16_t height;
    int16_t ascent;
    int16_t unused;
    int16_t rasterBytes;
    int16_t first;
    int16_t last;
    const int16_t* xPos;     // per character, its column in the raster
    const int16_t* widths;   // per character, 0: not in the font
    const uint8_t* raster;   // height rows of rasterBytes bytes
};

extern const DsyFont font_std;
extern const DsyFont font_anno;
extern const DsyFont font_anno2;

constexpr int DSY_GL_TEXT_CHARS = 32;   // 31 characters and the terminating zero

struct DsyGlyphText {
    DsyGlyph g;
    const DsyFont* font;
    char text[DSY_GL_TEXT_CHARS];
};

struct DsyGlyphMetaVLimit {
    DsyGlyph g;           // y: the upper limit's row
    int32_t lowerY;       // the lower limit's row
    DsyGlyphSimple dgsUprBound;
    DsyGlyphSimple dgsLwrBound;
    DsyGlyphLine dglConLine;
    DsyGlyphText dgtMsg;
};

struct DsyGlyphBltSimple {
    DsyGlyph g;
    const uint16_t* bits;
    int32_t width;
    int32_t height;
    uint8_t background;
    int32_t device;
    int32_t rule;
};

// The graticule glyph has no header beyond its type (drawn by the graticules).
struct DsyGlyphGrat {
    uint16_t usType;
    int32_t style;       // 0-6
    int32_t split;       // 0 single
    int32_t splitRatio;  // 80, 100 (no split), else 50/50
};

// A string to draw (dsyCharScan).
struct DsyTextRecord {
    const DsyFont* font;
    const char* text;
    int32_t x, y;        // text-plane pixels; y is the baseline
    const Rect* clip;
    uint8_t fg, bg;
};

// ---- Drawing functions: (plane, rule, glyph) ----
typedef void (*DsyDrawingFunction)(int32_t plane, int32_t rule, const DsyGlyph* glyph);
extern const DsyDrawingFunction drawingFunction[DSY_GL_TYPES];

void dsyTXDrawSimpleGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph);
void dsyTXDrawBoxGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph);
void dsyTXDrawVarBoxGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph);
void dsyTXDrawGratGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph);   // graticules
void dsyTXDrawLineGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph);   // doubling allowed
// noDouble 1: no second row in half-screen mode.
void dsyTXDrawLineGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph, int32_t noDouble);
void dsyTXDrawDoubleGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph);
void dsyTXDrawOBoxGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph);
void dsyTXDrawSimpleReverseGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph);
void dsyTXDrawDoubleReverseGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph);
void dsyTXDrawTextGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph);
void dsyTXDrawMetaVLimitGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph);
void dsyTXDrawBltSimpleGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph);

// 1 when a simple glyph is not wholly inside its clip.
int32_t dsyTXGlyphClipped(const DsyGlyph* glyph);
void dsyTXDrawSingleGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph);
// The glyph's top-left text-plane pixel: (x + offX - hotX, y + offY - hotY).
Point dsyGlyphTopLeft(const DsyGlyph* glyph);

// Draws a string into text plane 0 with XOR.
void dsyCharScan(const DsyTextRecord* text);

// 1 at load: text glyphs are drawn.
extern int32_t dsyDbgTextGlyphs;

// Diagnostic: a cross at (x, y) in text plane 0.
extern "C" void dsyTestStubON(int32_t x, int32_t y);
