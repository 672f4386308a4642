// Window and viewport origins, clip regions, and what SaveDC and RestoreDC keep.
#include <gtest/gtest.h>

#include "gdi/surface.h"
#include "pixel_canvas.h"

namespace {

using gditest::box;
using gditest::fromRuns;
using gditest::PixelCanvas;
using gditest::Pixels;

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// Rectangle (110, 52)-(140, 60) through window origin (100, 50) lies at device
// (10, 2)-(40, 10); the clip (5, 5)-(25, 20) keeps its left and bottom edges and
// the inside from row 5 and up to column 24.
const Pixels kOutline = fromRuns({{5, 10, 10}, {6, 10, 10}, {7, 10, 10}, {8, 10, 10}, {9, 10, 24}});
const Pixels kInside = box(11, 5, 25, 9);

// The device pixels of a colour: read through the window origin, moved back.
Pixels devicePixels(const PixelCanvas& cv, COLORREF c)
{
    Pixels out;
    for (auto [x, y] : cv.with(c, 100, 50))
        out.insert({x - 100, y - 50});
    return out;
}

void drawBox(HDC dc)
{
    ASSERT_TRUE(Rectangle(dc, 110, 52, 140, 60));
}

TEST(GdiMapping, AWindowOriginAndAClipRegionPutTheRectangleAtTheTabledPixels)
{
    PixelCanvas cv(40, 30);
    HPEN blue = CreatePen(PS_SOLID, 1, kBlue);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(cv.dc, blue);
    SelectObject(cv.dc, red);
    POINT old{-1, -1};
    ASSERT_TRUE(SetWindowOrgEx(cv.dc, 100, 50, &old));
    EXPECT_EQ(0, old.x);
    EXPECT_EQ(MM_TEXT, SetMapMode(cv.dc, MM_TEXT));
    EXPECT_EQ(0, SetMapMode(cv.dc, 2));  // MM_LOMETRIC: not kept here
    HRGN clip = CreateRectRgn(5, 5, 25, 20);
    EXPECT_EQ(SIMPLEREGION, SelectClipRgn(cv.dc, clip));
    DeleteObject(clip);  // the DC keeps its own copy
    drawBox(cv.dc);
    EXPECT_EQ(kOutline, devicePixels(cv, kBlue));
    EXPECT_EQ(kInside, devicePixels(cv, kRed));

    // LPtoDP agrees with the pixels: the outline's corner and the clip's.
    POINT p[2] = {{110, 52}, {124, 59}};
    ASSERT_TRUE(LPtoDP(cv.dc, p, 2));
    EXPECT_EQ(10, p[0].x);
    EXPECT_EQ(2, p[0].y);
    EXPECT_EQ(24, p[1].x);
    EXPECT_EQ(9, p[1].y);
    EXPECT_EQ(1u, kOutline.count({p[1].x, p[1].y}));
    ASSERT_TRUE(DPtoLP(cv.dc, p, 2));
    EXPECT_EQ(110, p[0].x);
    RECT cb;
    EXPECT_EQ(SIMPLEREGION, GetClipBox(cv.dc, &cb));
    EXPECT_EQ((std::vector<LONG>{105, 55, 125, 70}), (std::vector<LONG>{cb.left, cb.top, cb.right, cb.bottom}));

    // SaveDC keeps origin, pen, clip and fill mode; RestoreDC brings them back.
    int saved = SaveDC(cv.dc);
    ASSERT_NE(0, saved);
    HPEN other = CreatePen(PS_DOT, 1, RGB(0, 255, 0));
    SelectObject(cv.dc, other);
    SetWindowOrgEx(cv.dc, 0, 0, nullptr);
    SetViewportOrgEx(cv.dc, 7, 7, nullptr);
    EXPECT_EQ(SIMPLEREGION, IntersectClipRect(cv.dc, 0, 0, 3, 3));
    SetPolyFillMode(cv.dc, WINDING);
    SelectClipRgn(cv.dc, nullptr);
    ASSERT_TRUE(RestoreDC(cv.dc, saved));
    POINT o;
    GetWindowOrgEx(cv.dc, &o);
    EXPECT_EQ(100, o.x);
    EXPECT_EQ(50, o.y);
    GetViewportOrgEx(cv.dc, &o);
    EXPECT_EQ(0, o.x);
    EXPECT_EQ(blue, GetCurrentObject(cv.dc, OBJ_PEN));
    EXPECT_EQ(ALTERNATE, GetPolyFillMode(cv.dc));
    GetClipBox(cv.dc, &cb);
    EXPECT_EQ(105, cb.left);
    EXPECT_EQ(70, cb.bottom);
    // Wiped without the clip, then drawn with the restored one: the same pixels.
    SaveDC(cv.dc);
    SelectClipRgn(cv.dc, nullptr);
    RECT wipe{100, 50, 140, 80};
    FillRect(cv.dc, &wipe, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(devicePixels(cv, kRed).empty());
    ASSERT_TRUE(RestoreDC(cv.dc, -1));
    drawBox(cv.dc);
    EXPECT_EQ(kOutline, devicePixels(cv, kBlue));
    EXPECT_EQ(kInside, devicePixels(cv, kRed));
    EXPECT_FALSE(RestoreDC(cv.dc, 5));

    SelectObject(cv.dc, GetStockObject(BLACK_PEN));
    SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(other);
    DeleteObject(blue);
    DeleteObject(red);
}

TEST(GdiMapping, AWindowDcsOwnClipStaysInsideTheWindowLayersClip)
{
    // A window at (4, 3) on its surface, visible in (4, 3)-(14, 9).
    auto s = std::make_shared<win32::gdi::Surface>(20, 12, 0xFFFFFF);
    HDC dc = win32::gdi::createSurfaceDC(s, POINT{4, 3}, {RECT{4, 3, 14, 9}});
    HBRUSH red = CreateSolidBrush(kRed);
    // Device (6, 2)-(30, 30) cut by the window's clip: surface (10, 5)-(14, 9).
    EXPECT_NE(ERROR, IntersectClipRect(dc, 6, 2, 30, 30));
    RECT all{-10, -10, 40, 40};
    FillRect(dc, &all, red);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(x >= 10 && x < 14 && y >= 5 && y < 9 ? 0xFF0000u : 0xFFFFFFu, s->row(y)[x]) << x << "," << y;
    RECT cb;
    GetClipBox(dc, &cb);
    EXPECT_EQ(6, cb.left);
    EXPECT_EQ(2, cb.top);
    EXPECT_EQ(10, cb.right);
    EXPECT_EQ(6, cb.bottom);
    // A region that misses the window draws nothing.
    HRGN away = CreateRectRgn(50, 50, 60, 60);
    SelectClipRgn(dc, away);
    HBRUSH blue = CreateSolidBrush(kBlue);
    FillRect(dc, &all, blue);
    EXPECT_EQ(NULLREGION, GetClipBox(dc, &cb));
    for (auto px : s->pixels)
        EXPECT_NE(0x0000FFu, px);
    DeleteObject(away);
    DeleteObject(blue);
    DeleteObject(red);
    DeleteDC(dc);
}

}  // namespace
