// Moving a window with the mouse: a press on the caption (seen first as
// WM_SETCURSOR with the caption's hit code and the button message) and the
// SC_MOVE | HTCAPTION command a program sends from a client-area press.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "user/display_sink.h"
#include "user/input.h"
#include "user/menu_host.h"
#include "user/paint.h"

namespace {

std::vector<LPARAM> gCursor;  // WM_SETCURSOR's lParam of the window's own

LRESULT CALLBACK moveProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // The wParam is the window under the pointer, so messages passed on for another window are
    // left out.
    if (m == WM_SETCURSOR && reinterpret_cast<HWND>(w) == h)
        gCursor.push_back(l);
    if (m == WM_LBUTTONDOWN) {
        // The low bits carry the hit code, which makes this the mouse-driven move of the caption.
        SendMessageA(h, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// Asks for three idle looks in a row, 5 ms apart, because a single one may fall between two
// messages. After 30 seconds it gives up without a failure, and the checks that follow must show
// it.
void settle()
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int quiet = 0;
    while (quiet < 3 && std::chrono::steady_clock::now() < until) {
        quiet = win32::allQueuesIdle() ? quiet + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(MoveTest, APressOnTheCaptionOrSystemMoveDragsTheWindow)
{
    WNDCLASSA c{};
    c.lpfnWndProc = moveProc;
    c.lpszClassName = "MoveTest";
    ASSERT_NE(RegisterClassA(&c), 0);
    struct Case {
        const char* name;
        POINT press, move, release;
        // The window shifts by release minus press. For the caption that is (110, 110), so 100,
        // 100, 300, 250 becomes 210, 210, 410, 360. The release differs from the last move, so its
        // own position has to count.
        RECT moved;
        LPARAM cursor;  // the press's WM_SETCURSOR: hit code, button message
    } cases[] = {
        {"caption", {150, 108}, {250, 208}, {260, 218}, {210, 210, 410, 360}, MAKELONG(HTCAPTION, WM_LBUTTONDOWN)},
        {"SC_MOVE from the client area", {150, 150}, {170, 160}, {180, 190}, {130, 140, 330, 290},
         MAKELONG(HTCLIENT, WM_LBUTTONDOWN)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        gCursor.clear();
        HWND h = CreateWindowExA(0, "MoveTest", "mover", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 200, 150,
                                 nullptr, nullptr, nullptr, nullptr);
        std::atomic<bool> finished{false};
        // A move can keep this thread inside DispatchMessageA until the button is released, so the
        // input comes from another thread.
        std::thread driver([&] {
            settle();
            win32::injectMouseMove(k.press);
            win32::injectMouseButton(0, true, k.press);
            // The press has to be handled before the move is injected, or the drag might not have
            // begun.
            settle();
            win32::injectMouseMove(k.move);
            settle();
            win32::injectMouseButton(0, false, k.release);
            settle();
            finished = true;
            // Wakes GetMessageA, which could otherwise block for good; finished is set first so
            // that the loop sees it.
            PostMessageA(h, WM_NULL, 0, 0);
        });
        MSG m;
        while (!finished && GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
        driver.join();
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(r.left, k.moved.left);
        EXPECT_EQ(r.top, k.moved.top);
        EXPECT_EQ(r.right, k.moved.right);
        EXPECT_EQ(r.bottom, k.moved.bottom);
        std::vector<LPARAM> presses;
        // Pointer moves also send WM_SETCURSOR, in no fixed number. What remains must be one
        // entry, for the press.
        for (LPARAM l : gCursor)
            if (HIWORD(l) != WM_MOUSEMOVE) presses.push_back(l);
        EXPECT_EQ(presses, std::vector<LPARAM>{k.cursor});
        EXPECT_EQ(GetCapture(), nullptr);
        DestroyWindow(h);
    }
}

std::vector<POINT> gMoves;

LRESULT CALLBACK clipProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_MOUSEMOVE)
        gMoves.push_back(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    return DefWindowProcA(h, m, w, l);
}

TEST(MoveTest, ClipCursorKeepsThePointerInsideAndSetCursorPosMovesIt)
{
    WNDCLASSA c{};
    c.lpfnWndProc = clipProc;
    c.lpszClassName = "ClipTest";
    ASSERT_NE(RegisterClassA(&c), 0);
    HWND h = CreateWindowExA(0, "ClipTest", "clip", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                             nullptr);
    // Starts from -1, -1 so that a failed call shows up as a wrong position.
    auto at = [] {
        POINT p{-1, -1};
        GetCursorPos(&p);
        return std::vector<LONG>{p.x, p.y};
    };
    // Puts the pointer outside the rectangle first, so that ClipCursor has to move it.
    win32::injectMouseMove(POINT{10, 10});
    RECT r{100, 100, 200, 150};
    ASSERT_TRUE(ClipCursor(&r));
    EXPECT_EQ(at(), (std::vector<LONG>{100, 100}));  // moved in at once
    RECT got{};
    GetClipCursor(&got);
    EXPECT_TRUE(EqualRect(&got, &r));
    // Right and bottom are exclusive, so (300, 300) is held at (199, 149). Each axis is limited by
    // itself: (0, 130) becomes (100, 130).
    struct Case {
        POINT to;
        std::vector<LONG> kept;
    } cases[] = {{{300, 300}, {199, 149}}, {{150, 120}, {150, 120}}, {{0, 130}, {100, 130}}};
    for (const Case& k : cases) {
        win32::injectMouseMove(k.to);
        EXPECT_EQ(at(), k.kept);
    }
    // Also subject to the clip: 20 rises to 100, and 400 falls to 149.
    EXPECT_TRUE(SetCursorPos(20, 400));
    EXPECT_EQ(at(), (std::vector<LONG>{100, 149}));
    ASSERT_TRUE(ClipCursor(nullptr));
    win32::injectMouseMove(POINT{300, 300});
    EXPECT_EQ(at(), (std::vector<LONG>{300, 300}));
    // Earlier moves may still be queued and be recorded in the loop below, so the last entry alone
    // is checked.
    gMoves.clear();
    EXPECT_TRUE(SetCursorPos(50, 60));
    EXPECT_EQ(at(), (std::vector<LONG>{50, 60}));
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    ASSERT_FALSE(gMoves.empty());
    EXPECT_EQ(gMoves.back().x, 50);
    EXPECT_EQ(gMoves.back().y, 60);
    DestroyWindow(h);
}

}  // namespace
