// GDI objects behind handles, and the state of a DC.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gdi/surface.h"

namespace win32::gdi {

struct FontFace;
struct PageDoc;

// Text in one face, as UTF-8.
struct TextRun {
    FontFace* face;
    std::string utf8;
};

// Text on a printer page, kept as text: its top-left in surface pixels and the clip.
// The runs' faces live as long as face does.
struct PageText {
    std::shared_ptr<FontFace> face;
    std::vector<TextRun> runs;
    int x = 0;
    int y = 0;
    COLORREF color = 0;
    std::vector<RECT> clip;
};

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
    ~Bitmap() override;  // its recorded texts go (text_record.cpp)
    std::shared_ptr<Surface> surface;
    HDC selectedInto = nullptr;
    // A DIB section: its header and the caller's copy of the bits.
    bool dib = false;
    BITMAPINFOHEADER header{};
    std::vector<BYTE> bits;
};

// Rows of non-overlapping rectangles, top to bottom and left to right in each row.
struct Region : Object {
    Region() : Object(OBJ_REGION) {}
    std::vector<RECT> rects;
};

struct Palette : Object {
    Palette() : Object(OBJ_PAL) {}
    std::vector<PALETTEENTRY> entries;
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
    int fillMode = ALTERNATE;
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};
    std::optional<std::vector<RECT>> clip;  // device units; none: no clip of its own
    HGDIOBJ paletteHandle = nullptr;
};

struct Dc : Object {
    explicit Dc(DWORD t) : Object(t) {}
    std::shared_ptr<Surface> surface;
    std::shared_ptr<Bitmap> bitmap;  // a memory DC's selected bitmap
    HGDIOBJ bitmapHandle = nullptr;
    POINT origin{0, 0};       // where device (0, 0) lies on the surface
    std::vector<RECT> sysClip;  // the window layer's clip, surface pixels
    bool sysAll = true;         // a memory DC draws anywhere on its bitmap
    // What drawing reaches: the window layer's clip cut by the DC's own (surface pixels).
    std::vector<RECT> clip;
    bool clipAll = true;
    DcState st;
    std::vector<DcState> saved;
    int stylePhase = 0;  // pixels into the pen's pattern
    std::shared_ptr<PageDoc> page;  // a printer DC's document and page
    // The text record's (text_record.h): a window DC's window and what of it shows.
    HWND owner = nullptr;
    std::vector<RECT> shows;
    std::uint64_t recordSerial = 0;

    // Logical to surface pixels.
    POINT offset() const
    {
        return POINT{origin.x + st.viewportOrg.x - st.windowOrg.x, origin.y + st.viewportOrg.y - st.windowOrg.y};
    }
};

// Recomputes dc.clip from the window layer's clip and the DC's own.
void applyClip(Dc& dc);
// Writes one horizontal run [x0, x1) of row y (surface pixels) through the clip.
void span(Dc& dc, Surface& s, int x0, int x1, int y, std::uint32_t px);
// Whether surface pixel (x, y) is drawn on.
bool visible(Dc& dc, int sx, int sy);
std::shared_ptr<Dc> drawable(HDC h);

// Pixel sets of shapes, as rows of rectangles (see gdi.h for which pixels).
std::vector<RECT> polygonRects(const POINT* pts, int n, int mode);
void sortRects(std::vector<RECT>& r);
std::vector<RECT> intersectRects(const std::vector<RECT>& a, const std::vector<RECT>& b);
// The fixed 256-colour table (0x00RRGGBB).
const std::vector<std::uint32_t>& fixedTable();
std::shared_ptr<Surface> makeSurface(int w, int h, int bits, std::vector<std::uint32_t> table);
// A DIB section's copy of its bits: brought up to date from the surface, or taken in.
void exportBits(Bitmap& b);
void importBits(Bitmap& b);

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
// The text's width from the face's unhinted advances, rounded to a pixel.
int designWidth(Font& f, const char* s, int n);
// Draws at (x, y) = the text's top-left in surface pixels, clipped to clip (and
// nothing outside bounds when given); opaque fills the cell with bk.
void drawText(Surface& s, const std::vector<RECT>& clip, Font& f, int x, int y, const char* text, int n,
              COLORREF fg);

// The text record (text_record.cpp): a text whose top-left is (sx, sy) in surface
// pixels, cut to bounds (logical) when given; a copy of a memory DC's block onto dst
// (block in dst's surface pixels, delta from the source's surface pixels to dst's).
void recordText(Dc& dc, const RECT* bounds, int sx, int sy, const char* s, int n);
void recordCopy(Dc& dst, Dc& src, RECT block, POINT delta);
// A solid fill (surface pixels) hides the texts it wholly covers.
void recordFill(Dc& dc, RECT block);
void forgetSurfaceTexts(const Surface* s);

// Printer DCs (page.cpp): the device's capabilities, and text kept for the page.
bool pageCaps(Dc& dc, int index, int& value);
void pageText(Dc& dc, const std::vector<RECT>& clip, Font& f, int x, int y, const char* text, int n, COLORREF fg);
PageText makePageText(Font& f, const char* text, int n);
// Draws a page's text on a cairo context scaled to surface pixels.
void showPageText(struct _cairo* cr, const PageText& t);
// A DC of the type with the default objects selected.
std::shared_ptr<Dc> newDc(DWORD type);

}  // namespace win32::gdi
