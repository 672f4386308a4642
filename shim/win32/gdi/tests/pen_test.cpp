// Styled pens: one pattern per style running on across segments, the same on a
// colour and a one-bit bitmap; gaps by the background mode; wide styled pens solid.
#include <gtest/gtest.h>

#include "pixel_canvas.h"

namespace {

using gditest::PixelCanvas;
using gditest::Pixels;

// On and off runs per style, in pixels.
struct Style {
    int style;
    const char* name;
    std::vector<int> runs;
};
const Style kStyles[] = {
    {PS_DASH, "dash", {18, 6}},
    {PS_DOT, "dot", {3, 3}},
    {PS_DASHDOT, "dash-dot", {9, 6, 3, 6}},
    {PS_DASHDOTDOT, "dash-dot-dot", {9, 3, 3, 3, 3, 3}},
};

// The path's pixels in drawing order, end point left out, split into the pattern's
// on and off pixels (the pattern read from its runs, pixel by pixel).
void split(const Style& s, const std::vector<std::pair<int, int>>& path, Pixels& on, Pixels& off)
{
    std::vector<bool> pattern;
    for (size_t i = 0; i < s.runs.size(); ++i)
        pattern.insert(pattern.end(), s.runs[i], i % 2 == 0);
    for (size_t k = 0; k < path.size(); ++k)
        (pattern[k % pattern.size()] ? on : off).insert(path[k]);
}

// A polyline (2,3)-(52,3)-(52,13)-(40,13): 50 + 10 + 12 pixels, (40,13) left out.
const POINT kPoly[4] = {{2, 3}, {52, 3}, {52, 13}, {40, 13}};
std::vector<std::pair<int, int>> polyPath()
{
    std::vector<std::pair<int, int>> p;
    for (int x = 2; x < 52; ++x)
        p.push_back({x, 3});
    for (int y = 3; y < 13; ++y)
        p.push_back({52, y});
    for (int x = 52; x > 40; --x)
        p.push_back({x, 13});
    return p;
}

const COLORREF kPen = RGB(0, 0, 0);
const COLORREF kGap = RGB(255, 255, 255);
const COLORREF kPicture = RGB(90, 140, 30);

TEST(GdiPen, StyledPensRunOnePatternAcrossSegmentsOnColourAndOneBitBitmaps)
{
    for (const Style& s : kStyles) {
        Pixels on;
        Pixels off;
        split(s, polyPath(), on, off);
        for (UINT bits : {32u, 1u}) {
            for (int via = 0; via < 2; ++via) {
                // Black pen, white gaps (opaque), on a black picture: on a one-bit bitmap
                // both are exact.
                PixelCanvas cv(60, 16, bits, RGB(0, 0, 0));
                HPEN pen = CreatePen(s.style, 1, kPen);
                SelectObject(cv.dc, pen);
                SetBkColor(cv.dc, kGap);
                if (via == 0) {
                    ASSERT_TRUE(Polyline(cv.dc, kPoly, 4));
                } else {
                    // LineTo calls carry the pattern on just as the polyline's segments do.
                    MoveToEx(cv.dc, kPoly[0].x, kPoly[0].y, nullptr);
                    for (int i = 1; i < 4; ++i)
                        ASSERT_TRUE(LineTo(cv.dc, kPoly[i].x, kPoly[i].y));
                }
                EXPECT_EQ(off, cv.with(kGap)) << s.name << " bits " << bits << (via ? " LineTo" : " Polyline");
                EXPECT_EQ(static_cast<size_t>(60 * 16) - off.size(), cv.with(kPen).size()) << s.name;
                SelectObject(cv.dc, GetStockObject(BLACK_PEN));
                DeleteObject(pen);
            }
        }
        LOGPEN lp{};
        HPEN pen = CreatePen(s.style, 1, kPen);
        ASSERT_EQ(static_cast<int>(sizeof lp), GetObjectA(pen, sizeof lp, &lp));
        EXPECT_EQ(static_cast<UINT>(s.style), lp.lopnStyle) << s.name;
        DeleteObject(pen);
    }
}

TEST(GdiPen, OpaqueGapsTakeTheBackgroundAndTransparentOnesKeepThePicture)
{
    for (const Style& s : kStyles) {
        Pixels on;
        Pixels off;
        split(s, polyPath(), on, off);
        for (int mode : {OPAQUE, TRANSPARENT}) {
            PixelCanvas cv(60, 16, 32, kPicture);
            HPEN pen = CreatePen(s.style, 1, RGB(255, 0, 0));
            SelectObject(cv.dc, pen);
            SetBkColor(cv.dc, RGB(0, 0, 255));
            SetBkMode(cv.dc, mode);
            ASSERT_TRUE(Polyline(cv.dc, kPoly, 4));
            EXPECT_EQ(on, cv.with(RGB(255, 0, 0))) << s.name;
            EXPECT_EQ(mode == OPAQUE ? off : Pixels{}, cv.with(RGB(0, 0, 255))) << s.name;
            EXPECT_EQ(60 * 16 - on.size() - (mode == OPAQUE ? off.size() : 0), cv.with(kPicture).size()) << s.name;
            EXPECT_EQ(kPicture, GetPixel(cv.dc, 40, 13)) << "the end point is left out";
            SelectObject(cv.dc, GetStockObject(BLACK_PEN));
            DeleteObject(pen);
        }
    }
}

TEST(GdiPen, AWiderStyledPenIsMadeSolid)
{
    PixelCanvas cv(30, 10);
    HPEN pen = CreatePen(PS_DASHDOT, 2, RGB(255, 0, 0));
    LOGPEN lp{};
    GetObjectA(pen, sizeof lp, &lp);
    EXPECT_EQ(static_cast<UINT>(PS_SOLID), lp.lopnStyle);
    EXPECT_EQ(2, lp.lopnWidth.x);
    SelectObject(cv.dc, pen);
    MoveToEx(cv.dc, 3, 5, nullptr);
    ASSERT_TRUE(LineTo(cv.dc, 25, 5));
    // Path pixels 3..24, each a 2 x 2 square from one up and left: x 2..24, y 4..5.
    EXPECT_EQ(gditest::box(2, 4, 25, 6), cv.with(RGB(255, 0, 0)));
    SelectObject(cv.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    EXPECT_EQ(nullptr, CreatePen(6, 1, 0));  // no such style
}

}  // namespace
