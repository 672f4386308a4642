// Geometry, the paint cycle and drawing into windows, headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "user/paint.h"

namespace {

// What the window procedures saw: paint and erase messages in order of arrival, and the update
// rectangle of each paint.
struct Log {
    std::vector<std::pair<HWND, UINT>> msgs;
    std::vector<RECT> paints;
};
// Set for the length of one test; null makes recordProc handle messages without recording them.
Log* gLog = nullptr;
// Shared by frameProc, which draws with it, and the pixel test, which expects it.
COLORREF gChildPen = RGB(85, 255, 24);

LRESULT CALLBACK recordProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (gLog != nullptr && (m == WM_PAINT || m == WM_ERASEBKGND))
        gLog->msgs.push_back({h, m});
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        // Sends WM_ERASEBKGND when erasing was asked for. The paint is logged before this call, so
        // it stands ahead of its erase in the log.
        BeginPaint(h, &ps);
        if (gLog != nullptr)
            gLog->paints.push_back(ps.rcPaint);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// A child that frames its client area with a 3-pixel pen.
LRESULT CALLBACK frameProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HPEN pen = CreatePen(PS_SOLID, 3, gChildPen);
        HGDIOBJ old = SelectObject(dc, pen);
        // An empty brush leaves the inside of the rectangle as the class background painted it.
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        // Rectangle leaves out its right and bottom edge. In a client area of 40 x 30 the path
        // runs from (2, 2) to (37, 27).
        Rectangle(dc, r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
        // The pen must be out of the DC before it is deleted.
        SelectObject(dc, old);
        DeleteObject(pen);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// Called for every test; once a name is taken the registration fails, the result is ignored and
// the first class stays in use.
void registerOnce(const char* name, WNDPROC proc, HBRUSH background)
{
    WNDCLASSA c{};
    c.lpfnWndProc = proc;
    c.lpszClassName = name;
    c.hbrBackground = background;
    RegisterClassA(&c);
}

// Makes rectangles comparable as strings, so a failed check prints the numbers.
std::string text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
        + std::to_string(r.bottom);
}

// Runs every message waiting, paints included; answers how many were dispatched.
int drain()
{
    MSG m;
    int n = 0;
    // WM_PAINT comes once no posted message is left, and PM_REMOVE does not take it away. A window
    // procedure that did not validate its window would keep this loop running for ever.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&m);
        ++n;
    }
    return n;
}

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLog = &log;
        registerOnce("PaintRecord", recordProc, CreateSolidBrush(RGB(39, 78, 117)));
        registerOnce("PaintFrame", frameProc, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    void TearDown() override
    {
        // Not every test has to make a window. Destroying it takes its children along.
        if (top != nullptr)
            DestroyWindow(top);
        drain();
        gLog = nullptr;
    }
    // Keeps the window in top, which TearDown destroys, so a test should call this once. The style
    // has no frame, so the client area is the full 200 x 150.
    HWND makeTop(DWORD style = WS_POPUP | WS_VISIBLE)
    {
        top = CreateWindowExA(0, "PaintRecord", "top", style, 100, 80, 200, 150, nullptr, nullptr, nullptr, nullptr);
        return top;
    }
    int paintsOf(HWND h) const
    {
        int n = 0;
        for (auto& [w, m] : log.msgs)
            n += w == h && m == WM_PAINT;
        return n;
    }
    Log log;
    HWND top = nullptr;
};

TEST_F(PaintTest, InvalidationsBeforeTheQueueEmptiesGiveOnePaintCoveringThem)
{
    HWND h = makeTop();
    // Runs the first paint after creation, so that the reset log holds only what the test causes.
    drain();
    log = {};
    RECT a{10, 10, 20, 20};
    RECT b{50, 5, 60, 15};
    RECT c{30, 40, 35, 90};
    InvalidateRect(h, &a, FALSE);
    InvalidateRect(h, &b, FALSE);
    InvalidateRect(h, &c, TRUE);
    PostMessageA(h, WM_USER, 0, 0);  // posted messages come before the paint
    drain();
    ASSERT_EQ(1, paintsOf(h));
    ASSERT_EQ(2u, log.msgs.size());
    EXPECT_EQ(WM_ERASEBKGND, log.msgs[1].second);  // one of them asked for erasing
    ASSERT_EQ(1u, log.paints.size());
    // The smallest rectangle around all three: left 10 from a, top 5 and right 60 from b, bottom
    // 90 from c.
    EXPECT_EQ(text(RECT{10, 5, 60, 90}), text(log.paints[0]));

    // Validated, nothing is painted.
    log = {};
    InvalidateRect(h, nullptr, TRUE);
    ValidateRect(h, nullptr);
    RECT u;
    // False means that there is no update region left.
    EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
    drain();
    EXPECT_EQ(0, paintsOf(h));

    // Part validated, the rest is painted.
    RECT left{0, 0, 100, 150};
    InvalidateRect(h, nullptr, FALSE);
    ValidateRect(h, &left);
    drain();
    ASSERT_EQ(1u, log.paints.size());
    EXPECT_EQ(100, log.paints[0].left);
    EXPECT_EQ(200, log.paints[0].right);
}

TEST_F(PaintTest, HiddenWindowsGetNoPaintUntilShown)
{
    HWND h = makeTop(WS_POPUP);
    HWND child = CreateWindowExA(0, "PaintRecord", "c", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, h, nullptr, nullptr,
                                 nullptr);
    InvalidateRect(h, nullptr, TRUE);
    drain();
    EXPECT_EQ(0, paintsOf(h));
    EXPECT_EQ(0, paintsOf(child));
    // The child has WS_VISIBLE itself; the answer takes its ancestors into account.
    EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
    // A hidden window must not count as paint work, or a loop waiting on the queue would be woken
    // for nothing.
    EXPECT_EQ(0u, GetQueueStatus(QS_PAINT));
    ShowWindow(h, SW_SHOW);
    EXPECT_NE(0u, GetQueueStatus(QS_PAINT));
    drain();
    EXPECT_EQ(1, paintsOf(h));
    EXPECT_EQ(1, paintsOf(child));
    // The parent is painted before its child.
    EXPECT_EQ(h, log.msgs.front().first);
}

TEST_F(PaintTest, ARestoredWindowIsPaintedAgainWithItsChildren)
{
    HWND h = makeTop();
    HWND child = CreateWindowExA(0, "PaintRecord", "c", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, h, nullptr, nullptr,
                                 nullptr);
    drain();
    ShowWindow(h, SW_MINIMIZE);
    drain();
    // Drops whatever minimising caused, so the counts below belong to the restore.
    log = {};
    ShowWindow(h, SW_RESTORE);
    drain();
    EXPECT_EQ(1, paintsOf(h));
    EXPECT_EQ(1, paintsOf(child));
    // Restoring a window that was not minimised paints nothing.
    log = {};
    ShowWindow(h, SW_RESTORE);
    drain();
    EXPECT_EQ(0, paintsOf(h));
}

TEST_F(PaintTest, GeometryMapsPointsAndFindsWindows)
{
    HWND h = makeTop();
    HWND child = CreateWindowExA(0, "PaintRecord", "c", WS_CHILD | WS_VISIBLE, 10, 20, 50, 30, h, nullptr, nullptr,
                                 nullptr);
    HWND hidden = CreateWindowExA(0, "PaintRecord", "hidden", WS_CHILD, 100, 20, 50, 30, h, nullptr, nullptr, nullptr);
    HWND disabled = CreateWindowExA(0, "PaintRecord", "disabled", WS_CHILD | WS_VISIBLE | WS_DISABLED, 100, 80, 50,
                                    30, h, nullptr, nullptr, nullptr);
    RECT r;
    ASSERT_TRUE(GetWindowRect(child, &r));
    EXPECT_EQ(text(RECT{110, 100, 160, 130}), text(r));
    GetClientRect(child, &r);
    EXPECT_EQ(text(RECT{0, 0, 50, 30}), text(r));
    // One point taken through both calls: (3, 4) plus the child's corner (110, 100) is (113, 104),
    // and less the parent's (100, 80) is (13, 24).
    POINT p{3, 4};
    ClientToScreen(child, &p);
    EXPECT_EQ(113, p.x);
    EXPECT_EQ(104, p.y);
    ScreenToClient(h, &p);
    EXPECT_EQ(13, p.x);
    EXPECT_EQ(24, p.y);
    POINT q{1, 2};
    // Goes straight from child to parent, adding the child's offset (10, 20).
    MapWindowPoints(child, h, &q, 1);
    EXPECT_EQ(11, q.x);
    EXPECT_EQ(22, q.y);

    // On the screen the hidden child covers 200 to 250 by 100 to 130, the disabled one 200 to 250
    // by 160 to 190.
    struct Hit {
        POINT screen;
        HWND expected;
    };
    const Hit hits[] = {
        {{115, 105}, child},
        {{205, 105}, h},          // the hidden child is not there
        {{205, 165}, disabled},   // a disabled window is still found
        {{99, 80}, nullptr},      // outside every window
    };
    for (const auto& hit : hits)
        EXPECT_EQ(hit.expected, WindowFromPoint(hit.screen)) << hit.screen.x << "," << hit.screen.y;
    // Takes client coordinates of the parent and, unlike WindowFromPoint, also finds hidden
    // children. With a skip flag the parent itself is the answer, and outside the parent it is
    // null.
    EXPECT_EQ(hidden, ChildWindowFromPoint(h, POINT{110, 30}));
    EXPECT_EQ(h, ChildWindowFromPointEx(h, POINT{110, 30}, CWP_SKIPINVISIBLE));
    EXPECT_EQ(h, ChildWindowFromPointEx(h, POINT{110, 90}, CWP_SKIPDISABLED));
    EXPECT_EQ(nullptr, ChildWindowFromPoint(h, POINT{300, 30}));

    // Moving and framing.
    ASSERT_TRUE(SetWindowPos(child, nullptr, 30, 40, 60, 35, SWP_NOZORDER));
    GetWindowRect(child, &r);
    EXPECT_EQ(text(RECT{130, 120, 190, 155}), text(r));
    SetWindowLongA(child, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_CAPTION);
    GetClientRect(child, &r);
    // The caption style brings a border of one pixel on each side; the title bar then takes its
    // height from the client area as well.
    EXPECT_EQ(60 - 2, r.right);
    EXPECT_EQ(35 - 2 - GetSystemMetrics(SM_CYCAPTION), r.bottom);
    EXPECT_FALSE(IsWindowEnabled(disabled));
    EnableWindow(disabled, TRUE);
    EXPECT_TRUE(IsWindowEnabled(disabled));
    EXPECT_EQ(640, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(480, GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(PaintTest, ChildPaintsItsFrameOverTheErasedParentAndSiblingsStayClipped)
{
    HWND h = makeTop();
    HWND child = CreateWindowExA(0, "PaintFrame", "c", WS_CHILD | WS_VISIBLE, 20, 10, 40, 30, h, nullptr, nullptr,
                                 nullptr);
    drain();
    auto shot = win32::captureWindow(h);
    ASSERT_TRUE(shot);
    ASSERT_EQ(200, shot->width);
    // Holds shot by reference, so after the second capture it reads the new picture.
    auto at = [&](int x, int y) { return win32::gdi::toColor(shot->row(y)[x]); };
    // The child's client area is white (its class brush), the frame's path runs
    // 2 pixels in from its edges and the 3-pixel pen reaches one pixel either side.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            bool inChild = x >= 20 && x < 60 && y >= 10 && y < 40;
            int cx = x - 20;
            int cy = y - 10;
            // Tested in the child's own coordinates, where the bands are 1 to 3 and 36 to 38
            // across, 1 to 3 and 26 to 28 down. Point (20, 10) is its white corner, and (21, 11)
            // is already frame.
            bool onFrame = inChild
                && ((cx >= 1 && cx <= 38 && ((cy >= 1 && cy <= 3) || (cy >= 26 && cy <= 28)))
                    || (cy >= 1 && cy <= 28 && ((cx >= 1 && cx <= 3) || (cx >= 36 && cx <= 38))));
            COLORREF want = !inChild ? RGB(39, 78, 117) : onFrame ? gChildPen : RGB(255, 255, 255);
            ASSERT_EQ(want, at(x, y)) << x << "," << y;
        }

    // A DC of the parent cannot draw over its child.
    HDC dc = GetDC(h);
    RECT all{0, 0, 200, 150};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FillRect(dc, &all, black);
    ReleaseDC(h, dc);
    shot = win32::captureWindow(h);
    EXPECT_EQ(RGB(0, 0, 0), at(5, 5));
    // This is (10, 10) in the child, inside its frame, and must still be white.
    EXPECT_EQ(RGB(255, 255, 255), at(30, 20));

    // The composed screen holds the window at its position.
    auto screen = win32::composeScreen();
    // Screen point (130, 100) is the window's (30, 20), the child's white inside again.
    EXPECT_EQ(RGB(255, 255, 255), win32::gdi::toColor(screen->row(80 + 20)[100 + 30]));
    EXPECT_EQ(RGB(0, 0, 0), win32::gdi::toColor(screen->row(80)[100]));
    // One pixel outside the window's corner, where the screen's black background shows.
    EXPECT_EQ(RGB(0, 0, 0), win32::gdi::toColor(screen->row(79)[99]));
    (void)child;
}

TEST_F(PaintTest, BlockCopyIntoAWindowAtAnOffsetMovesEveryPixelUnchanged)
{
    HWND h = makeTop();
    drain();
    HDC wdc = GetDC(h);
    HDC mem = CreateCompatibleDC(wdc);
    // Matched to the window's DC, since the new memory DC would give a monochrome bitmap.
    HBITMAP bmp = CreateCompatibleBitmap(wdc, 30, 20);
    HGDIOBJ old = SelectObject(mem, bmp);
    // Red and green stay in range (232 and 228 at most) and tell the pixels apart, so a shifted or
    // swapped one is noticed. The product can reach 551 and is masked.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            SetPixel(mem, x, y, RGB(x * 8, y * 12, (x * y) & 0xff));
    ASSERT_TRUE(BitBlt(wdc, 17, 9, 30, 20, mem, 0, 0, SRCCOPY));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(RGB(x * 8, y * 12, (x * y) & 0xff), GetPixel(wdc, 17 + x, 9 + y)) << x << "," << y;
    // The neighbours just left of the copy and just past its lower right corner, 17 + 30 and 9 +
    // 20, keep the class background.
    EXPECT_EQ(RGB(39, 78, 117), GetPixel(wdc, 16, 9));
    EXPECT_EQ(RGB(39, 78, 117), GetPixel(wdc, 47, 29));
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(h, wdc);
}

}  // namespace
