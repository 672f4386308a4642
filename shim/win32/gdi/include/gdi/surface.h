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

// Pixels 0x00RRGGBB, rows top-down (cairo's RGB24 layout).
struct Surface {
    Surface(int w, int h, std::uint32_t fill = 0);
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
    // Drawing and reading from other threads (the display) take it.
    std::mutex lock;

    std::uint32_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    void resize(int w, int h, std::uint32_t fill);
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
// Writes the surface as a PNG file; false when it cannot be written.
bool writePng(Surface& s, const std::string& path);

}  // namespace win32::gdi
