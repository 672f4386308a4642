// Memory DCs on fresh bitmaps and the sets of pixels that carry a colour, for tests
// that compare drawing with hand-made tables.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "gdi/gdi.h"

namespace gditest {

using Pixels = std::set<std::pair<int, int>>;

// A memory DC on a w x h bitmap: 32-bit colour, or one-bit, filled with `ground`.
struct PixelCanvas {
    PixelCanvas(int w, int h, UINT bits = 32, COLORREF ground = RGB(255, 255, 255)) : width(w), height(h)
    {
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateBitmap(w, h, 1, bits, nullptr);
        old = SelectObject(dc, bmp);
        HBRUSH b = CreateSolidBrush(ground);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, b);
        DeleteObject(b);
    }
    ~PixelCanvas()
    {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    PixelCanvas(const PixelCanvas&) = delete;
    PixelCanvas& operator=(const PixelCanvas&) = delete;
    // Logical coordinates (x0, y0) .. (x0 + width, y0 + height).
    Pixels with(COLORREF c, int x0 = 0, int y0 = 0) const
    {
        Pixels p;
        for (int y = y0; y < y0 + height; ++y)
            for (int x = x0; x < x0 + width; ++x)
                if (GetPixel(dc, x, y) == c)
                    p.insert({x, y});
        return p;
    }
    std::vector<COLORREF> all() const
    {
        std::vector<COLORREF> v;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                v.push_back(GetPixel(dc, x, y));
        return v;
    }
    int width;
    int height;
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
};

// Rows given as (y, first x, last x) runs.
struct Run {
    int y;
    int x0;
    int x1;
};
inline Pixels fromRuns(const std::vector<Run>& runs)
{
    Pixels p;
    for (const Run& r : runs)
        for (int x = r.x0; x <= r.x1; ++x)
            p.insert({x, r.y});
    return p;
}

inline Pixels box(int l, int t, int r, int b)
{
    Pixels p;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            p.insert({x, y});
    return p;
}

}  // namespace gditest
