// Regions in the paint cycle, the focus rectangle and the system colours of class
// brushes, read back from the windows' pixels.
#include <gtest/gtest.h>

#include <set>

#include "user/paint.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Puts known pictures into windows and a bitmap, triggers one paint operation and compares the
// pixels with a table worked out by hand. The region tests share a 40 by 30 popup whose procedure
// floods its client area with gPaint, so the colour in force when WM_PAINT arrives marks what the
// update region let through. A test therefore sets gPaint and resets gPaints before it causes a
// paint, and drainAll delivers the paints still pending. The focus rectangle and system colour
// tests do without that fixture and use a memory bitmap and windows of their own.
COLORREF gPaint = RGB(0, 0, 0);
int gPaints = 0;

// Paints its whole client area in gPaint: only what the update region lets through shows.
LRESULT CALLBACK floodProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint clips dc to the update region and validates it. Without this call the window
        // would stay invalid and the loop in drainAll would get WM_PAINT without end.
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush(gPaint);
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        ++gPaints;
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// Dispatches until the queue is empty and returns the number of messages. WM_PAINT comes when
// nothing else waits, so a window invalidated before the call has been painted when it returns.
int drainAll()
{
    MSG m;
    int n = 0;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&m);
        ++n;
    }
    return n;
}

// Unique within the 40 by 30 window: the largest values are 39 * 5 = 195 and 29 * 7 = 203, so
// neither channel wraps. Blue is 99, which no gPaint colour in these tests has.
COLORREF marker(int x, int y)
{
    return RGB(x * 5, y * 7, 99);
}

class RegionPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA c{};
        c.lpfnWndProc = floodProc;
        c.lpszClassName = "RegionFlood";
        // The result is not asserted: TearDown leaves the class registered, so it may exist
        // already from an earlier test in the same process.
        RegisterClassA(&c);
        gPaint = RGB(1, 1, 1);
        win = CreateWindowExA(0, "RegionFlood", "flood", WS_POPUP | WS_VISIBLE, 30, 20, 40, 30, nullptr, nullptr,
                              nullptr, nullptr);
        ASSERT_NE(nullptr, win);
        // The paint due from creation must happen before the markers are drawn, or it would flood
        // them later.
        drainAll();
        // A marked picture: every pixel its own colour.
        HDC dc = GetDC(win);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                SetPixelV(dc, x, y, marker(x, y));
        ReleaseDC(win, dc);
    }
    void TearDown() override
    {
        DestroyWindow(win);
        drainAll();
    }
    // Every pixel: gPaint inside `painted`, the marker elsewhere.
    void expectPainted(const Pixels& painted, const char* what)
    {
        auto shot = win32::captureWindow(win);
        ASSERT_TRUE(shot);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                COLORREF want = painted.count({x, y}) ? gPaint : marker(x, y);
                // A failed ASSERT leaves this helper but not the test that called it.
                ASSERT_EQ(want, win32::gdi::toColor(shot->row(y)[x])) << what << " " << x << "," << y;
            }
    }
    HWND win = nullptr;
};

// The 10-pixel octagon with corners of 3, moved to (5, 4).
const POINT kOctagon[8] = {{5, 7}, {8, 4}, {12, 4}, {15, 7}, {15, 11}, {12, 14}, {8, 14}, {5, 11}};
// Its pixels by hand (the region rule: centres on left and top edges in).
Pixels octagonPixels()
{
    // First and last column of each row, both inclusive, relative to (5, 4). Row 0 has its centres
    // at y = 4.5, where the slanted edges lie at x = 7.5 and 12.5: centre 7.5 is on the left edge
    // and in, 12.5 is on the right edge and out, so columns 7 to 11 remain, stored as {2, 6}.
    const int runs[10][2] = {{2, 6}, {1, 7}, {0, 8}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 8}, {1, 7}, {2, 6}};
    Pixels p;
    for (int y = 0; y < 10; ++y)
        for (int x = runs[y][0]; x <= runs[y][1]; ++x)
            p.insert({x + 5, y + 4});
    return p;
}

TEST_F(RegionPaint, InvalidateRgnRepaintsExactlyTheRegionsPixels)
{
    HRGN oct = CreatePolygonRgn(kOctagon, 8, WINDING);
    gPaint = RGB(250, 10, 10);
    gPaints = 0;
    ASSERT_TRUE(InvalidateRgn(win, oct, FALSE));
    RECT u;
    // Asking for the rectangle with FALSE leaves the region invalid, so the paint is still to
    // come. The right bound is exclusive: the last column painted is 14.
    ASSERT_TRUE(GetUpdateRect(win, &u, FALSE));
    EXPECT_EQ(5, u.left);
    EXPECT_EQ(15, u.right);
    drainAll();
    EXPECT_EQ(1, gPaints);  // one paint for the whole region
    expectPainted(octagonPixels(), "octagon");
    DeleteObject(oct);
    EXPECT_FALSE(InvalidateRgn(win, oct, FALSE));  // a deleted region
}

TEST_F(RegionPaint, RedrawWindowWithARegionPaintsItAtOnceAndValidatesOnlyIt)
{
    HRGN oct = CreatePolygonRgn(kOctagon, 8, WINDING);
    gPaint = RGB(10, 250, 10);
    gPaints = 0;
    ASSERT_TRUE(RedrawWindow(win, nullptr, oct, RDW_INVALIDATE | RDW_UPDATENOW));
    EXPECT_EQ(1, gPaints);  // painted before any message was dispatched
    expectPainted(octagonPixels(), "redraw");
    // Invalidated whole, validated by the octagon: the rest is painted.
    InvalidateRect(win, nullptr, FALSE);
    // Takes the octagon out of the update region without painting, so gPaint can still be changed
    // before drainAll paints the remainder.
    ASSERT_TRUE(RedrawWindow(win, nullptr, oct, RDW_VALIDATE));
    gPaint = RGB(10, 10, 250);
    drainAll();
    auto shot = win32::captureWindow(win);
    const Pixels inside = octagonPixels();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // expectPainted does not fit here, since the inside keeps the green of the first
            // redraw and no marker is left outside.
            COLORREF want = inside.count({x, y}) ? RGB(10, 250, 10) : gPaint;
            ASSERT_EQ(want, win32::gdi::toColor(shot->row(y)[x])) << x << "," << y;
        }
    DeleteObject(oct);
}

TEST(FocusRect, OnceItInvertsTheTabledDotsAndTwiceItRestoresThePicture)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(12, 8, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            SetPixel(dc, x, y, marker(x, y));
    struct Case {
        POINT viewport;
        Pixels dots;  // logical pixels of (2, 1)-(9, 5) whose device x + y is even
    };
    // Both cases take the border of columns 2 to 8 and rows 1 to 4. The dots follow device
    // coordinates: with the viewport at (1, 0), logical (2, 1) is device (3, 1) with the even sum
    // 4, so the dots change places.
    const Case cases[] = {
        {{0, 0}, {{3, 1}, {5, 1}, {7, 1}, {2, 2}, {8, 2}, {2, 4}, {4, 4}, {6, 4}, {8, 4}}},
        {{1, 0}, {{2, 1}, {4, 1}, {6, 1}, {8, 1}, {2, 3}, {8, 3}, {3, 4}, {5, 4}, {7, 4}}},
    };
    const RECT r{2, 1, 9, 5};
    for (const auto& c : cases) {
        SetViewportOrgEx(dc, c.viewport.x, c.viewport.y, nullptr);
        auto read = [&] {
            std::vector<COLORREF> v;
            // Eleven of the twelve columns are read, because with the viewport at x = 1 logical
            // column 11 would be device column 12, outside the bitmap.
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 11; ++x)
                    v.push_back(GetPixel(dc, x, y));
            return v;
        };
        auto before = read();
        ASSERT_TRUE(DrawFocusRect(dc, &r));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 11; ++x) {
                COLORREF m = marker(x + c.viewport.x, y + c.viewport.y);
                // Inverting flips all 24 colour bits: marker(3, 1) is RGB(15, 7, 99) and becomes
                // RGB(240, 248, 156).
                COLORREF want = c.dots.count({x, y}) ? (m ^ 0xFFFFFF) : m;
                ASSERT_EQ(want, GetPixel(dc, x, y)) << x << "," << y;
            }
        // The second call also gives the next case an unchanged picture to start from.
        ASSERT_TRUE(DrawFocusRect(dc, &r));
        EXPECT_EQ(before, read());
    }
    EXPECT_FALSE(DrawFocusRect(dc, nullptr));
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}

TEST(SysColor, ClassBrushesOfSystemColoursPaintTheTabledColours)
{
    struct Case {
        int index;
        COLORREF colour;
    };
    const Case cases[] = {{COLOR_MENU, RGB(192, 192, 192)},       {COLOR_WINDOW, RGB(255, 255, 255)},
                          {COLOR_WINDOWFRAME, RGB(0, 0, 0)},       {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
                          {COLOR_BTNFACE, RGB(192, 192, 192)},     {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.colour, GetSysColor(c.index)) << c.index;
        // The background belongs to the class, so each colour needs a class name of its own.
        std::string name = "SysColour" + std::to_string(c.index);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = name.c_str();
        // A class brush given as a colour is the index plus one, because 0 means no background
        // brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(c.index + 1));
        ASSERT_NE(0, RegisterClassA(&wc));
        HWND w = CreateWindowExA(0, name.c_str(), "c", WS_POPUP | WS_VISIBLE, 0, 0, 16, 12, nullptr, nullptr,
                                 nullptr, nullptr);
        // Drawn over first, so the erase must paint the colour itself.
        HDC dc = GetDC(w);
        RECT all{0, 0, 16, 12};
        HBRUSH odd = CreateSolidBrush(RGB(77, 66, 55));
        FillRect(dc, &all, odd);
        ReleaseDC(w, dc);
        DeleteObject(odd);
        // TRUE asks for an erase: DefWindowProcA answers WM_PAINT with a BeginPaint that has the
        // background filled from the class brush.
        InvalidateRect(w, nullptr, TRUE);
        drainAll();
        auto shot = win32::captureWindow(w);
        ASSERT_TRUE(shot);
        for (auto px : shot->pixels)
            ASSERT_EQ(c.colour, win32::gdi::toColor(px)) << c.index;
        DestroyWindow(w);
        drainAll();
    }
}

}  // namespace
