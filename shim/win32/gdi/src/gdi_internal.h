// GDI objects behind handles, and the state of a DC.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gdi/surface.h"

namespace win32::gdi {

struct FontFace;

struct Object {
    explicit Object(DWORD t) : type(t) {}
    virtual ~Object() = default;
    DWORD type;
    bool stock = false;
};

struct Pen : Object {
    Pen() : Object(OBJ_PEN) {}
    UINT style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Brush : Object {
    Brush() : Object(OBJ_BRUSH) {}
    bool null = false;
    COLORREF color = 0;
};

struct Font : Object {
    Font() : Object(OBJ_FONT) {}
    LOGFONTA lf{};
    std::shared_ptr<FontFace> face;  // resolved on first use
};

struct Bitmap : Object {
    Bitmap() : Object(OBJ_BITMAP) {}
    std::shared_ptr<Surface> surface;
    HDC selectedInto = nullptr;
};

struct DcState {
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Font> font;
    HGDIOBJ penHandle = nullptr;
    HGDIOBJ brushHandle = nullptr;
    HGDIOBJ fontHandle = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT pos{0, 0};
};

struct Dc : Object {
    explicit Dc(DWORD t) : Object(t) {}
    std::shared_ptr<Surface> surface;
    std::shared_ptr<Bitmap> bitmap;  // a memory DC's selected bitmap
    HGDIOBJ bitmapHandle = nullptr;
    POINT origin{0, 0};
    std::vector<RECT> clip;  // surface pixels
    bool clipAll = true;     // a memory DC draws anywhere on its bitmap
    DcState st;
    std::vector<DcState> saved;
};

std::shared_ptr<Object> lookup(HGDIOBJ h, DWORD type = 0);
std::shared_ptr<Dc> lookupDc(HDC h);
HGDIOBJ insertObject(std::shared_ptr<Object> o);
void removeObject(HGDIOBJ h);

// Text: fonts resolved through the project's fontconfig file.
struct TextExtent {
    int width;
    int height;
};
void fontMetrics(Font& f, TEXTMETRICA& tm);
TextExtent measureText(Font& f, const char* s, int n);
// Draws at (x, y) = the text's top-left in surface pixels, clipped to clip (and
// nothing outside bounds when given); opaque fills the cell with bk.
void drawText(Surface& s, const std::vector<RECT>& clip, Font& f, int x, int y, const char* text, int n,
              COLORREF fg);

}  // namespace win32::gdi
