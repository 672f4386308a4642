// The platform's side of drawing: pixel surfaces and the DCs the window layer
// makes on them. A window DC draws into its top-level window's surface with the
// window's client origin and the clip rectangles the window layer computed.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace win32::gdi {

// Pixels 0x00RRGGBB, rows top-down (cairo's RGB24 layout). A one-bit or palette
// surface (a colour table) keeps what was drawn and answers every read with the
// table's nearest colour, which is what it would have stored.
struct Surface {
    Surface(int w, int h, std::uint32_t fill = 0);
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
    // Drawing and reading from other threads (the display) take it.
    std::mutex lock;
    int bits = 32;                     // the depth it reports
    std::vector<std::uint32_t> table;  // empty: colours are exact

    std::uint32_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    void resize(int w, int h, std::uint32_t fill);
    // The colour a read of pixel (x, y) gives.
    std::uint32_t at(int x, int y) { return table.empty() ? row(y)[x] : nearest(row(y)[x]); }
    std::uint32_t nearest(std::uint32_t p) const;
};

inline std::uint32_t toPixel(COLORREF c)
{
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8)
        | GetBValue(c);
}
inline COLORREF toColor(std::uint32_t p)
{
    return RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
}

// A DC on a surface: origin is where logical (0, 0) lies on it; clip rectangles are
// in surface pixels (none: nothing is drawn).
HDC createSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, std::vector<RECT> clip);
void setSurfaceDCClip(HDC hdc, POINT origin, std::vector<RECT> clip);
// The surface behind a DC (a memory DC's selected bitmap), or null.
std::shared_ptr<Surface> surfaceOf(HDC hdc);
// Fills with a brush's colour in surface pixels, unclipped (a null brush draws nothing).
void fillSurface(Surface& s, const RECT& r, HBRUSH brush);
// The rectangles (device pixels) of a region handle; empty for none or no region.
std::vector<RECT> regionRects(HRGN rgn);
// The screen's depth (MVL_SCREEN_BPP): 24 or 16; another value is logged and 24 kept.
int screenBits();
int screenBitsFrom(const char* value);
// Writes the surface as a PNG file; false when it cannot be written.
bool writePng(Surface& s, const std::string& path);

}  // namespace win32::gdi
