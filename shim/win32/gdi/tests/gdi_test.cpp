// Pixels drawn into memory DCs, compared with tables of the exact pixels expected.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "base/errors.h"
#include "base/last_error.h"
#include "gdi/gdi.h"
#include "gdi/surface.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// A memory DC on a white bitmap of w x h.
struct Canvas {
    Canvas(int w, int h) : width(w), height(h)
    {
        // A fresh memory DC's bitmaps are one-bit: colour comes from CreateBitmap.
        dc = CreateCompatibleDC(nullptr);
        // Asks for 32 bits outright, so that colours read back exactly as drawn. With no initial
        // bits given, the fill below sets each pixel.
        bmp = CreateBitmap(w, h, 1, 32, nullptr);
        old = SelectObject(dc, bmp);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas()
    {
        // The DC's first bitmap goes back in before bmp is deleted, since Windows does not delete
        // a selected bitmap. The DC goes last because that swap needs it.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    // Collects the pixels that match c exactly, reading through the DC. The coordinates are bitmap
    // pixels as long as the DC's origins stay at zero.
    Pixels with(COLORREF c) const
    {
        Pixels p;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (GetPixel(dc, x, y) == c)
                    p.insert({x, y});
        return p;
    }
    int width;
    int height;
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
};

const COLORREF kRed = RGB(255, 0, 0);

// Right and bottom are excluded, as in a RECT, and an empty or reversed range gives an empty set.
Pixels rectPixels(int l, int t, int r, int b)
{
    Pixels p;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            p.insert({x, y});
    return p;
}

// Where the ideal line falls halfway between two pixels, the line stays on the side it comes from.
// So (0,0)-(10,5) passes (1, 0), while the reverse passes (1, 1), and the two directions have
// separate tables.
TEST(GdiRaster, PolylineSetsTheBresenhamPixelsAndLeavesOutTheEndPoint)
{
    struct Case {
        std::vector<POINT> pts;
        Pixels expected;
    };
    // In the case with three points, the corner (4, 1) is drawn as the start of the second
    // segment; only the last point of the whole polyline is missing.
    const Case cases[] = {
        {{{0, 0}, {10, 5}},
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}, {9, 4}}},
        {{{10, 5}, {0, 0}},
         {{10, 5}, {9, 5}, {8, 4}, {7, 4}, {6, 3}, {5, 3}, {4, 2}, {3, 2}, {2, 1}, {1, 1}}},
        {{{2, 7}, {2, 3}}, {{2, 7}, {2, 6}, {2, 5}, {2, 4}}},
        {{{1, 1}, {4, 1}, {4, 3}}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}}},
        {{{0, 0}, {3, 3}}, {{0, 0}, {1, 1}, {2, 2}}},
    };
    for (const auto& c : cases) {
        // A new canvas for each case keeps one line's pixels out of the next comparison.
        Canvas cv(16, 10);
        HPEN pen = CreatePen(PS_SOLID, 1, kRed);
        HGDIOBJ old = SelectObject(cv.dc, pen);
        ASSERT_TRUE(Polyline(cv.dc, c.pts.data(), static_cast<int>(c.pts.size())));
        EXPECT_EQ(c.expected, cv.with(kRed)) << "from (" << c.pts[0].x << "," << c.pts[0].y << ")";
        SelectObject(cv.dc, old);
        DeleteObject(pen);
    }
}

TEST(GdiRaster, LineToMovesThePenAndAWidePenDrawsSquares)
{
    Canvas cv(12, 12);
    HPEN pen = CreatePen(PS_SOLID, 3, kRed);
    SelectObject(cv.dc, pen);
    MoveToEx(cv.dc, 3, 5, nullptr);
    ASSERT_TRUE(LineTo(cv.dc, 6, 5));
    // Pixels 3, 4, 5 of row 5, each a 3 x 3 square from one up and left.
    EXPECT_EQ(rectPixels(2, 4, 7, 7), cv.with(kRed));
    POINT last;
    // MoveToEx hands back the position it replaces, here the (6, 5) that LineTo moved to without
    // drawing it as a path pixel.
    MoveToEx(cv.dc, 0, 0, &last);
    EXPECT_EQ(6, last.x);
    EXPECT_EQ(5, last.y);
    SelectObject(cv.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST(GdiRaster, RectanglesExcludeTheirRightAndBottomEdges)
{
    Canvas cv(12, 10);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{2, 2, 6, 5};
    ASSERT_EQ(1, FillRect(cv.dc, &r, red));
    EXPECT_EQ(rectPixels(2, 2, 6, 5), cv.with(kRed));

    Canvas frame(12, 10);
    ASSERT_EQ(1, FrameRect(frame.dc, &r, red));
    Pixels ring = rectPixels(2, 2, 6, 5);
    // The frame is one pixel thick and lies inside the rectangle: of its 4 x 3 pixels, only (3, 3)
    // and (4, 3) stay white.
    for (auto p : rectPixels(3, 3, 5, 4))
        ring.erase(p);
    EXPECT_EQ(ring, frame.with(kRed));

    // Outline in the pen, inside in the brush.
    Canvas rect(12, 10);
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    SelectObject(rect.dc, blue);
    SelectObject(rect.dc, red);
    // The outline takes columns 1..6 and rows 1..5, since the right and bottom edges are excluded
    // here too. That leaves the same 4 x 3 inside that FillRect covered.
    ASSERT_TRUE(Rectangle(rect.dc, 1, 1, 7, 6));
    EXPECT_EQ(rectPixels(2, 2, 6, 5), rect.with(kRed));
    Pixels outline = rectPixels(1, 1, 7, 6);
    for (auto p : rectPixels(2, 2, 6, 5))
        outline.erase(p);
    EXPECT_EQ(outline, rect.with(RGB(0, 0, 255)));
    // Stock objects replace the pen and brush so that neither is selected in this DC when it is
    // deleted.
    SelectObject(rect.dc, GetStockObject(BLACK_PEN));
    SelectObject(rect.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(blue);
    DeleteObject(red);
}

TEST(GdiRaster, SetPixelGetPixelAndBitBltCopyEveryPixelUnchanged)
{
    Canvas src(8, 6);
    // Each pixel gets its own colour, up to (210, 200, 7), so a shifted or swapped pixel shows up.
    // Blue 7 also keeps them all apart from the white ground.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixel(src.dc, x, y, RGB(x * 30, y * 40, 7));
    // Column 8 is the first one outside an 8-wide bitmap, and reading there gives CLR_INVALID
    // rather than a colour.
    EXPECT_EQ(CLR_INVALID, GetPixel(src.dc, 8, 0));
    Canvas dst(20, 20);
    ASSERT_TRUE(BitBlt(dst.dc, 5, 9, 8, 6, src.dc, 0, 0, SRCCOPY));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            bool inside = x >= 5 && x < 13 && y >= 9 && y < 15;
            COLORREF want = inside ? RGB((x - 5) * 30, (y - 9) * 40, 7) : RGB(255, 255, 255);
            ASSERT_EQ(want, GetPixel(dst.dc, x, y)) << x << "," << y;
        }

}

TEST(GdiRaster, WindowLikeDcHonoursOriginAndClip)
{
    auto s = std::make_shared<win32::gdi::Surface>(10, 10, 0xFFFFFF);
    // The clip is given in surface coordinates, while drawing calls count from the origin (2, 3).
    // The visible part is thus (0, 0)-(4, 3) as the DC sees it.
    HDC dc = win32::gdi::createSurfaceDC(s, POINT{2, 3}, {RECT{2, 3, 6, 6}});
    // Shifted by the origin, this covers more than the whole surface, so the clip alone decides
    // what turns red.
    RECT all{-5, -5, 20, 20};
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(dc, &all, red);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(x >= 2 && x < 6 && y >= 3 && y < 6 ? 0xFF0000u : 0xFFFFFFu, s->row(y)[x]) << x << "," << y;
    EXPECT_EQ(kRed, GetPixel(dc, 0, 0));
    EXPECT_EQ(CLR_INVALID, GetPixel(dc, 4, 0));  // clipped away
    // The width reported is the surface's 10, not the 4 columns the clip leaves visible.
    EXPECT_EQ(10, GetDeviceCaps(dc, HORZRES));
    EXPECT_EQ(96, GetDeviceCaps(dc, LOGPIXELSY));
    DeleteDC(dc);
    DeleteObject(red);
}

TEST(GdiObjects, DeletedOrUnknownHandlesFailWithInvalidHandle)
{
    Canvas cv(4, 4);
    HBRUSH brush = CreateSolidBrush(kRed);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    // Neither object is selected anywhere, so from here on both handles are dead, and the table
    // below uses them as such.
    ASSERT_TRUE(DeleteObject(brush));
    ASSERT_TRUE(DeleteObject(pen));
    RECT r{0, 0, 2, 2};
    const HGDIOBJ bogus = reinterpret_cast<HGDIOBJ>(0x1234);
    struct Call {
        const char* what;
        // Returns true when the call reports failure in its own way, be it 0, a null handle or
        // FALSE, so that one loop can check them all.
        std::function<bool()> fails;
    };
    // The lambdas capture by reference and do not run until the loop below, where they share the
    // one canvas.
    const Call calls[] = {
        {"FillRect deleted brush", [&] { return FillRect(cv.dc, &r, brush) == 0; }},
        {"FrameRect unknown brush", [&] { return FrameRect(cv.dc, &r, static_cast<HBRUSH>(bogus)) == 0; }},
        {"SelectObject deleted pen", [&] { return SelectObject(cv.dc, pen) == nullptr; }},
        {"SelectObject unknown", [&] { return SelectObject(cv.dc, bogus) == nullptr; }},
        {"LineTo unknown DC", [&] { return !LineTo(static_cast<HDC>(bogus), 1, 1); }},
        {"Rectangle unknown DC", [&] { return !Rectangle(static_cast<HDC>(bogus), 0, 0, 2, 2); }},
        {"BitBlt unknown source", [&] { return !BitBlt(cv.dc, 0, 0, 1, 1, static_cast<HDC>(bogus), 0, 0, SRCCOPY); }},
        {"TextOut unknown DC", [&] { return !TextOutA(static_cast<HDC>(bogus), 0, 0, "x", 1); }},
        {"DeleteObject twice", [&] { return !DeleteObject(brush); }},
    };
    for (const auto& c : calls) {
        // Reset before each call, so that the code checked afterwards must come from that call.
        SetLastError(0);
        EXPECT_TRUE(c.fails()) << c.what;
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError()) << c.what;
    }
    // Nothing was drawn by the failed calls.
    EXPECT_TRUE(cv.with(kRed).empty());
}

TEST(GdiObjects, AnObjectDeletedWhileSelectedStillDrawsThere)
{
    Canvas cv(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(cv.dc, pen);
    EXPECT_EQ(GetStockObject(BLACK_PEN), old);
    // Deleting succeeds even though the pen is selected. The DC goes on drawing with it, as the
    // red line below shows.
    ASSERT_TRUE(DeleteObject(pen));
    MoveToEx(cv.dc, 0, 1, nullptr);
    ASSERT_TRUE(LineTo(cv.dc, 3, 1));
    EXPECT_EQ((Pixels{{0, 1}, {1, 1}, {2, 1}}), cv.with(kRed));
    // Deleting a stock object reports success but has no effect: the handle still names a brush
    // afterwards.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock objects stay
    EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(GetStockObject(BLACK_BRUSH)));
}

}  // namespace
