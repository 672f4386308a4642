// Polygon regions and filled shapes against hand-made pixel tables, and the winding
// rules against a point-by-point winding count.
#include <gtest/gtest.h>

#include <cstdint>

#include "pixel_canvas.h"

namespace {

using gditest::fromRuns;
using gditest::PixelCanvas;
using gditest::Pixels;

const COLORREF kFill = RGB(200, 30, 60);

// Pixels a region fills on a white canvas.
Pixels filled(HRGN rgn, int w, int h)
{
    PixelCanvas cv(w, h);
    HBRUSH b = CreateSolidBrush(kFill);
    EXPECT_TRUE(FillRgn(cv.dc, rgn, b));
    DeleteObject(b);
    return cv.with(kFill);
}

// A tab joined to its page (11 vertices, the first repeated last): left 1, right 17,
// tab from x 4 to 10 with corners of 2, tab top 1, base line 5, bottom 12.
const POINT kTab[11] = {{1, 5}, {4, 5}, {4, 3}, {6, 1}, {8, 1}, {10, 3}, {10, 5}, {17, 5}, {17, 12}, {1, 12}, {1, 5}};
// A 10-pixel square with 45-degree corners of 3.
const POINT kOctagon[8] = {{0, 3}, {3, 0}, {7, 0}, {10, 3}, {10, 7}, {7, 10}, {3, 10}, {0, 7}};

TEST(GdiRegion, WindingPolygonRegionsFillTheTabledPixelsAndHitTheirLeftAndTopEdges)
{
    // Worked by hand from the pixel-centre rule: a centre on a left edge is in, on a
    // right edge out (row 1 of the tab: the corners cross at 5.5 and 8.5).
    const Pixels tab = fromRuns({{1, 5, 7}, {2, 4, 8}, {3, 4, 9}, {4, 4, 9}, {5, 1, 16}, {6, 1, 16}, {7, 1, 16},
                                 {8, 1, 16}, {9, 1, 16}, {10, 1, 16}, {11, 1, 16}});
    const Pixels octagon = fromRuns({{0, 2, 6}, {1, 1, 7}, {2, 0, 8}, {3, 0, 9}, {4, 0, 9}, {5, 0, 9}, {6, 0, 9},
                                     {7, 0, 8}, {8, 1, 7}, {9, 2, 6}});
    struct Case {
        const char* what;
        const POINT* pts;
        int n;
        Pixels expected;
        std::vector<POINT> in;   // left and top edges
        std::vector<POINT> out;  // right and bottom edges, just past them
    };
    const Case cases[] = {
        {"tab", kTab, 11, tab,
         {{1, 5}, {1, 11}, {6, 1}, {5, 1}, {4, 3}, {16, 5}},
         {{17, 8}, {8, 12}, {8, 1}, {10, 4}, {0, 6}, {6, 0}}},
        {"octagon", kOctagon, 8, octagon,
         {{0, 3}, {0, 6}, {2, 0}, {1, 1}, {9, 5}, {5, 9}},
         {{10, 5}, {5, 10}, {7, 0}, {9, 2}, {-1, 5}, {5, -1}}},
    };
    for (const auto& c : cases) {
        HRGN rgn = CreatePolygonRgn(c.pts, c.n, WINDING);
        ASSERT_NE(nullptr, rgn) << c.what;
        EXPECT_EQ(c.expected, filled(rgn, 20, 14)) << c.what;
        for (POINT p : c.in)
            EXPECT_TRUE(PtInRegion(rgn, p.x, p.y)) << c.what << " " << p.x << "," << p.y;
        for (POINT p : c.out)
            EXPECT_FALSE(PtInRegion(rgn, p.x, p.y)) << c.what << " " << p.x << "," << p.y;
        // Every tabled pixel hits, every other one misses.
        for (int y = -1; y < 14; ++y)
            for (int x = -1; x < 20; ++x)
                ASSERT_EQ(c.expected.count({x, y}) == 1, PtInRegion(rgn, x, y) != 0) << c.what << " " << x << "," << y;
        DeleteObject(rgn);
    }
}

// A five-point star visited every second corner; no pixel centre lies on an edge.
const POINT kStar[5] = {{10, 0}, {16, 19}, {0, 9}, {20, 8}, {4, 19}};

// The winding number of pixel (x, y)'s centre, counted edge by edge in doubled
// coordinates (an independent count, not a scan line).
int windingAt(const POINT* pts, int n, int x, int y)
{
    std::int64_t px = 2 * x + 1;
    std::int64_t py = 2 * y + 1;
    int w = 0;
    for (int i = 0; i < n; ++i) {
        std::int64_t ax = 2 * pts[i].x, ay = 2 * pts[i].y;
        std::int64_t bx = 2 * pts[(i + 1) % n].x, by = 2 * pts[(i + 1) % n].y;
        std::int64_t cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        if (ay <= py && by > py && cross > 0)
            ++w;
        else if (ay > py && by <= py && cross < 0)
            --w;
    }
    return w;
}

TEST(GdiRegion, AStarFilledByWindingAndByAlternateDiffersExactlyInItsCentrePentagon)
{
    Pixels wound;
    Pixels odd;
    Pixels centre;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 21; ++x) {
            int w = std::abs(windingAt(kStar, 5, x, y));
            if (w != 0)
                wound.insert({x, y});
            if (w % 2 == 1)
                odd.insert({x, y});
            if (w == 2)
                centre.insert({x, y});
        }
    ASSERT_TRUE(centre.count({10, 10}) == 1 && centre.size() > 20);  // the pentagon is there

    HRGN w = CreatePolygonRgn(kStar, 5, WINDING);
    HRGN a = CreatePolygonRgn(kStar, 5, ALTERNATE);
    Pixels byWinding = filled(w, 22, 21);
    Pixels byAlternate = filled(a, 22, 21);
    EXPECT_EQ(wound, byWinding);
    EXPECT_EQ(odd, byAlternate);
    Pixels diff;
    for (auto p : byWinding)
        if (!byAlternate.count(p))
            diff.insert(p);
    EXPECT_EQ(centre, diff);
    DeleteObject(w);
    DeleteObject(a);

    // Polygon follows the DC's fill mode the same way (no pen: only the inside).
    for (int mode : {WINDING, ALTERNATE}) {
        PixelCanvas cv(22, 21);
        HBRUSH b = CreateSolidBrush(kFill);
        SelectObject(cv.dc, b);
        SelectObject(cv.dc, GetStockObject(NULL_PEN));
        EXPECT_EQ(ALTERNATE, SetPolyFillMode(cv.dc, mode));
        EXPECT_EQ(mode, GetPolyFillMode(cv.dc));
        ASSERT_TRUE(Polygon(cv.dc, kStar, 5));
        EXPECT_EQ(mode == WINDING ? wound : odd, cv.with(kFill)) << mode;
        SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(b);
    }
}

TEST(GdiRegion, RectRegionsAndBadArgumentsAndKinds)
{
    HRGN r = CreateRectRgn(8, 6, 2, 3);  // corners in any order
    RECT box;
    EXPECT_EQ(SIMPLEREGION, GetRgnBox(r, &box));
    EXPECT_EQ((RECT{2, 3, 8, 6}.left), box.left);
    EXPECT_EQ(6, box.bottom);
    EXPECT_EQ(gditest::box(2, 3, 8, 6), filled(r, 10, 8));
    EXPECT_EQ(static_cast<DWORD>(OBJ_REGION), GetObjectType(r));
    HRGN empty = CreateRectRgn(4, 4, 4, 9);
    EXPECT_EQ(NULLREGION, GetRgnBox(empty, &box));
    HRGN oct = CreatePolygonRgn(kOctagon, 8, ALTERNATE);
    EXPECT_EQ(COMPLEXREGION, GetRgnBox(oct, &box));
    EXPECT_EQ(0, box.left);
    EXPECT_EQ(10, box.right);
    EXPECT_EQ(nullptr, CreatePolygonRgn(kOctagon, 8, 7));  // no such fill mode
    EXPECT_FALSE(PtInRegion(reinterpret_cast<HRGN>(0x1234), 0, 0));
    PixelCanvas cv(4, 4);
    EXPECT_FALSE(FillRgn(cv.dc, r, reinterpret_cast<HBRUSH>(r)));  // a region is no brush
    for (HRGN h : {r, empty, oct})
        EXPECT_TRUE(DeleteObject(h));
    EXPECT_EQ(ERROR, GetRgnBox(r, &box));
}

TEST(GdiShapes, EllipseAndRoundRectOutlineInThePenAndFillInTheBrush)
{
    const COLORREF pen = RGB(0, 0, 255);
    struct Case {
        const char* what;
        std::function<BOOL(HDC)> draw;
        Pixels outline;
        Pixels inside;
    };
    const Case cases[] = {
        // Centres inside (2x - 5)^2 * 16 + (2y - 3)^2 * 36 <= 576.
        {"ellipse 6x4", [](HDC dc) { return Ellipse(dc, 3, 2, 9, 6); },
         fromRuns({{2, 4, 7}, {3, 3, 3}, {3, 8, 8}, {4, 3, 3}, {4, 8, 8}, {5, 4, 7}}),
         fromRuns({{3, 4, 7}, {4, 4, 7}})},
        // Each 4x4 corner ellipse cuts the corner pixel only.
        {"round rect 8x6, corners 4x4", [](HDC dc) { return RoundRect(dc, 1, 1, 9, 7, 4, 4); },
         fromRuns({{1, 2, 7}, {6, 2, 7}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}, {5, 1, 1}, {2, 8, 8}, {3, 8, 8}, {4, 8, 8},
                   {5, 8, 8}}),
         fromRuns({{2, 2, 7}, {3, 2, 7}, {4, 2, 7}, {5, 2, 7}})},
    };
    for (const auto& c : cases) {
        PixelCanvas cv(12, 9);
        HPEN p = CreatePen(PS_SOLID, 1, pen);
        HBRUSH b = CreateSolidBrush(kFill);
        SelectObject(cv.dc, p);
        SelectObject(cv.dc, b);
        ASSERT_TRUE(c.draw(cv.dc)) << c.what;
        EXPECT_EQ(c.outline, cv.with(pen)) << c.what;
        EXPECT_EQ(c.inside, cv.with(kFill)) << c.what;
        SelectObject(cv.dc, GetStockObject(BLACK_PEN));
        SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(p);
        DeleteObject(b);
    }
}

}  // namespace
