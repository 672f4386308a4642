// Input injected as the display delivers it: routing, double-clicks, capture,
// wheel, keys and characters, focus, and a pop-up on a second thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/thread.h"
#include "kernel/wait.h"
#include "user/input.h"
#include "user/paint.h"

namespace {

// One message as the window procedure got it, with its parameters still packed.
struct Rec {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
// Points at the running fixture's recs, because a window procedure has no other way to reach them.
// Null between tests, which switches recording off.
std::vector<Rec>* gRecs = nullptr;

// The tests count records exactly, so a message added here can break them. WM_SYSKEYUP and
// WM_SYSCHAR are left out, which matters to the Alt test's counts.
bool interesting(UINT m)
{
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || m == WM_SETCURSOR || m == WM_KEYDOWN || m == WM_KEYUP
        || m == WM_CHAR || m == WM_SETFOCUS || m == WM_KILLFOCUS || m == WM_SYSKEYDOWN;
}

LRESULT CALLBACK recordProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Records sent messages as well as posted ones, so focus changes show up without a drain.
    if (gRecs != nullptr && interesting(m))
        gRecs->push_back({h, m, w, l});
    if (m == WM_SETCURSOR)
        return TRUE;  // keeps the parent from seeing the child's
    return DefWindowProcA(h, m, w, l);
}

// Empties this thread's queue and returns without waiting. TranslateMessage has to come before the
// dispatch: it makes the WM_CHAR that follows a WM_KEYDOWN.
void drain()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class outlives a single test, and registering the same name again would fail.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA c{};
            // Without this style the second press of a double-click arrives as another
            // WM_LBUTTONDOWN.
            c.style = CS_DBLCLKS;
            c.lpfnWndProc = recordProc;
            c.lpszClassName = "InputRecord";
            c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            RegisterClassA(&c);
            registered = true;
        }
        gRecs = &recs;
        top = CreateWindowExA(0, "InputRecord", "top", WS_POPUP | WS_VISIBLE, 100, 80, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
        child = CreateWindowExA(0, "InputRecord", "child", WS_CHILD | WS_VISIBLE, 20, 30, 100, 60, top, nullptr,
                                nullptr, nullptr);
        // Creation itself brings messages such as focus changes; they are run and dropped so that
        // each test starts from an empty list.
        drain();
        recs.clear();
    }
    void TearDown() override
    {
        // A test that stopped at a failed assertion may still hold the capture, which would
        // misroute the next test's input.
        ReleaseCapture();
        // Destroys the children along with it, including those a test has added.
        DestroyWindow(top);
        drain();
        // The list dies with the fixture, so the pointer must not outlast it.
        gRecs = nullptr;
    }
    // Picks up to three message kinds, in the order they arrived. Zero means the place is unused,
    // so WM_NULL cannot be asked for through b or c.
    std::vector<Rec> only(UINT a, UINT b = 0, UINT c = 0) const
    {
        std::vector<Rec> r;
        for (auto& x : recs)
            if (x.msg == a || (b != 0 && x.msg == b) || (c != 0 && x.msg == c))
                r.push_back(x);
        return r;
    }
    std::vector<Rec> recs;
    HWND top = nullptr;
    HWND child = nullptr;
};

TEST_F(InputTest, ClickGivesSetCursorThenButtonDownAndASecondClickADoubleClick)
{
    // The child's corner is at 100 + 20, 80 + 30 on the screen, so (127, 119) is its client point
    // (7, 9).
    POINT at{100 + 20 + 7, 80 + 30 + 9};
    win32::injectMouseButton(0, true, at);
    win32::injectMouseButton(0, false, at);
    drain();
    // Two records for the press and two for the release, whose button message is the last.
    ASSERT_EQ(4u, recs.size());
    EXPECT_EQ(WM_SETCURSOR, recs[0].msg);
    EXPECT_EQ(child, recs[0].hwnd);
    EXPECT_EQ(HTCLIENT, LOWORD(recs[0].lp));
    // The high word of WM_SETCURSOR names the mouse message that caused it.
    EXPECT_EQ(WM_LBUTTONDOWN, HIWORD(recs[0].lp));
    EXPECT_EQ(WM_LBUTTONDOWN, recs[1].msg);
    EXPECT_EQ(child, recs[1].hwnd);
    EXPECT_EQ(7, GET_X_LPARAM(recs[1].lp));
    EXPECT_EQ(9, GET_Y_LPARAM(recs[1].lp));
    EXPECT_EQ(static_cast<WPARAM>(MK_LBUTTON), recs[1].wp);
    EXPECT_EQ(WM_LBUTTONUP, recs[3].msg);

    recs.clear();
    // Same point and no wait, so the press falls within the double-click time and distance of the
    // first one.
    win32::injectMouseButton(0, true, at);
    win32::injectMouseButton(0, false, at);
    drain();
    EXPECT_EQ(1u, only(WM_LBUTTONDBLCLK).size());
    EXPECT_EQ(0u, only(WM_LBUTTONDOWN).size());
    // A third click starts over.
    recs.clear();
    win32::injectMouseButton(0, true, at);
    drain();
    EXPECT_EQ(1u, only(WM_LBUTTONDOWN).size());
    // Lets go of the button so that it does not stay down for the next test; TearDown drains the
    // message.
    win32::injectMouseButton(0, false, at);
}

TEST_F(InputTest, CaptureKeepsMovesOutsideAndWheelCarriesShift)
{
    SetCapture(child);
    EXPECT_EQ(child, GetCapture());
    win32::injectMouseMove(POINT{100, 80});  // left of and above the child
    drain();
    auto moves = only(WM_MOUSEMOVE);
    ASSERT_EQ(1u, moves.size());
    EXPECT_EQ(child, moves[0].hwnd);
    // The child starts at (120, 110), so the offsets are negative. GET_X_LPARAM keeps the sign,
    // where LOWORD would give 65516.
    EXPECT_EQ(-20, GET_X_LPARAM(moves[0].lp));
    EXPECT_EQ(-30, GET_Y_LPARAM(moves[0].lp));
    EXPECT_TRUE(only(WM_SETCURSOR).empty());  // the capture decides the cursor itself
    ReleaseCapture();

    recs.clear();
    // Shift goes down and up again before the queue is drained. The wheel message must therefore
    // carry the key state of its own place in the queue, not the state at the time it is read.
    win32::injectKey(VK_SHIFT, true);
    win32::injectMouseWheel(-WHEEL_DELTA, POINT{130, 120});
    win32::injectKey(VK_SHIFT, false);
    drain();
    auto wheel = only(WM_MOUSEWHEEL);
    ASSERT_EQ(1u, wheel.size());
    EXPECT_EQ(child, wheel[0].hwnd);
    EXPECT_EQ(-120, GET_WHEEL_DELTA_WPARAM(wheel[0].wp));
    EXPECT_EQ(MK_SHIFT, GET_KEYSTATE_WPARAM(wheel[0].wp));
    // Wheel positions are not turned into client coordinates; in the child's own this would be 10.
    EXPECT_EQ(130, GET_X_LPARAM(wheel[0].lp));  // screen pixels
}

TEST_F(InputTest, HiddenAndDisabledChildrenGetNoInputWhatLiesUnderDoes)
{
    HWND hidden = CreateWindowExA(0, "InputRecord", "h", WS_CHILD, 150, 30, 50, 50, top, nullptr, nullptr, nullptr);
    HWND disabled = CreateWindowExA(0, "InputRecord", "d", WS_CHILD | WS_VISIBLE | WS_DISABLED, 150, 100, 50, 50,
                                    top, nullptr, nullptr, nullptr);
    drain();
    recs.clear();
    struct Case {
        POINT screen;
        HWND under;
    };
    // The first point, (260, 120), lies in the hidden child's screen area of 250 to 300 by 110 to
    // 160. The second, (260, 190), lies in the disabled one's, 250 to 300 by 180 to 230.
    const Case cases[] = {{{100 + 160, 80 + 40}, hidden}, {{100 + 160, 80 + 110}, disabled}};
    for (const auto& c : cases) {
        recs.clear();
        // Button 1 is the right one, as the WM_RBUTTONDOWN below shows.
        win32::injectMouseButton(1, true, c.screen);
        win32::injectMouseButton(1, false, c.screen);
        win32::injectMouseMove(c.screen);
        drain();
        for (auto& r : recs)
            EXPECT_NE(c.under, r.hwnd) << r.msg;
        auto down = only(WM_RBUTTONDOWN);
        ASSERT_EQ(1u, down.size());
        EXPECT_EQ(top, down[0].hwnd);
        // The position is relative to the parent that got the message: 260 - 100 = 160.
        EXPECT_EQ(c.screen.x - 100, GET_X_LPARAM(down[0].lp));
        EXPECT_EQ(1u, only(WM_MOUSEMOVE).size());
    }
}

TEST_F(InputTest, TypedKeysGiveKeyDownAndCharactersToTheFocus)
{
    HWND other = CreateWindowExA(0, "InputRecord", "o", WS_CHILD | WS_VISIBLE, 150, 30, 50, 50, top, nullptr,
                                 nullptr, nullptr);
    // Gives the focus to another window first, so that the next change has a loser as well as a
    // winner.
    SetFocus(other);
    recs.clear();
    // SetFocus returns the window that had the focus and sends both messages before it returns, so
    // they can be checked without a drain.
    EXPECT_EQ(other, SetFocus(child));
    ASSERT_EQ(2u, recs.size());
    EXPECT_EQ(WM_KILLFOCUS, recs[0].msg);
    EXPECT_EQ(other, recs[0].hwnd);
    // WM_KILLFOCUS names the window that gets the focus next.
    EXPECT_EQ(reinterpret_cast<WPARAM>(child), recs[0].wp);
    EXPECT_EQ(WM_SETFOCUS, recs[1].msg);
    EXPECT_EQ(child, recs[1].hwnd);
    EXPECT_EQ(child, GetFocus());

    recs.clear();
    // All keys are queued before the first is translated; a character simply put at the end of the
    // queue would come after the later keys and fail the order check.
    for (UINT vk : {UINT('1'), UINT('2'), UINT(VK_TAB)}) {
        win32::injectKey(vk, true);
        win32::injectKey(vk, false);
    }
    drain();
    std::vector<WPARAM> downs;
    std::vector<WPARAM> chars;
    for (auto& r : recs) {
        EXPECT_EQ(child, r.hwnd);
        if (r.msg == WM_KEYDOWN)
            downs.push_back(r.wp);
        if (r.msg == WM_CHAR)
            chars.push_back(r.wp);
    }
    EXPECT_EQ((std::vector<WPARAM>{'1', '2', VK_TAB}), downs);
    EXPECT_EQ((std::vector<WPARAM>{'1', '2', '\t'}), chars);
    // Each character comes right after its key, before the keys typed after it.
    ASSERT_GE(recs.size(), 4u);
    EXPECT_EQ(WM_KEYDOWN, recs[0].msg);
    EXPECT_EQ(WM_CHAR, recs[1].msg);
    // The high bit is set while a key is down; the release has been taken by now.
    EXPECT_EQ(0, GetKeyState(VK_TAB) & 0x8000);

    // Shift and Alt change what is made.
    recs.clear();
    win32::injectKey(VK_SHIFT, true);
    win32::injectKey('A', true);
    // The asynchronous state changes with the injection, while GetKeyState follows the messages
    // this thread has taken.
    EXPECT_NE(0, GetAsyncKeyState(VK_SHIFT) & 0x8000);
    EXPECT_EQ(0, GetKeyState(VK_SHIFT) & 0x8000);  // not taken from the queue yet
    win32::injectKey('A', false);
    win32::injectKey(VK_SHIFT, false);
    win32::injectKey(VK_MENU, true);
    win32::injectKey('F', true);
    win32::injectKey('F', false);
    win32::injectKey(VK_MENU, false);
    drain();
    auto c = only(WM_CHAR);
    // Shift + A gives the one character, a capital. With Alt held, F makes a system character,
    // which is not recorded.
    ASSERT_EQ(1u, c.size());
    EXPECT_EQ(static_cast<WPARAM>('A'), c[0].wp);
    // One for Alt itself and one for F.
    EXPECT_EQ(2u, only(WM_SYSKEYDOWN).size());
}

// A splash-like pop-up: its own thread, joined to the caller's input, centred,
// closing only once allowed.
std::atomic<bool> gAllowClose{false};

LRESULT CALLBACK splashProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Returning 0 swallows the request; DefWindowProcA would destroy the window.
    if (m == WM_CLOSE && !gAllowClose)
        return 0;
    // Ends the message loop of the pop-up's own thread, without which the join below would hang.
    if (m == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(h, m, w, l);
}

TEST(InputThreads, SplashOnASecondThreadSharesInputAndClosesWhenAllowed)
{
    WNDCLASSA c{};
    c.lpfnWndProc = splashProc;
    c.lpszClassName = "SplashLike";
    RegisterClassA(&c);
    // Taken here because the same call inside the lambda would give the new thread's id.
    DWORD mainTid = GetCurrentThreadId();
    std::atomic<HWND> splash{nullptr};
    std::thread ui([&] {
        // Joins the input state of the two threads; the focus calls made by the main thread below
        // depend on it.
        AttachThreadInput(GetCurrentThreadId(), mainTid, TRUE);
        int w = 200;
        int h = 100;
        HWND s = CreateWindowExA(WS_EX_TOPMOST, "SplashLike", "splash", WS_POPUP | WS_VISIBLE,
                                 (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w,
                                 h, nullptr, nullptr, nullptr, nullptr);
        splash = s;
        MSG m;
        while (GetMessageA(&m, nullptr, 0, 0) > 0)
            DispatchMessageA(&m);
    });
    // Waits about ten seconds at least, then lets the assertion report a window that did not come.
    for (int i = 0; i < 5000 && splash.load() == nullptr; ++i)
        Sleep(2);
    HWND s = splash.load();
    ASSERT_NE(nullptr, s);
    RECT r;
    GetWindowRect(s, &r);
    // Centred means equal margins: (640 - 200) / 2 = 220 on the left, and 640 - 420 = 220 on the
    // right.
    EXPECT_EQ(640 - r.right, r.left);
    EXPECT_EQ(480 - r.bottom, r.top);
    // Attached: the main thread sees and sets the pop-up's focus.
    SetFocus(s);
    EXPECT_EQ(s, GetFocus());

    // SendMessageA returns after the other thread has handled the message, so the check that
    // follows cannot run too early.
    SendMessageA(s, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(s));
    gAllowClose = true;
    SendMessageA(s, WM_CLOSE, 0, 0);
    ui.join();
    EXPECT_FALSE(IsWindow(s));
    EXPECT_EQ(nullptr, GetFocus());
}

// A control that holds the capture while its button is down, on a thread of its
// own that is slow with its button-down (it waits for the gate, or half a second).
HANDLE gCaptured = nullptr;
// Holds the control's thread inside its button-down while the test queues more input behind it.
HANDLE gGate = nullptr;
// Raised on the control's thread and read on the test's, hence atomic.
std::atomic<int> gCapturerDowns{0};

LRESULT CALLBACK capturerProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_LBUTTONDOWN) {
        ++gCapturerDowns;
        // The capture must be set before the event is signalled, as the test takes the event to
        // mean that it is in force.
        SetCapture(h);
        SetEvent(gCaptured);
        WaitForSingleObject(gGate, 500);
        return 0;
    }
    if (m == WM_LBUTTONUP) {
        // The capture ends when this message is handled, not when the release is injected; the
        // test below works in that gap.
        ReleaseCapture();
        return 0;
    }
    if (m == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(h, m, w, l);
}

TEST_F(InputTest, AClickRightAfterAReleaseOfTheCaptureGoesUnderThePointer)
{
    WNDCLASSA c{};
    c.lpfnWndProc = capturerProc;
    c.lpszClassName = "CaptureWhilePressed";
    RegisterClassA(&c);
    gCaptured = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // Manual reset, so once opened the gate stays open. The other event resets itself after one
    // wait.
    gGate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<HWND> control{nullptr};
    std::thread ui([&] {
        // Covers 450 to 550 by 300 to 360, clear of the fixture's window, which ends at (400,
        // 280).
        HWND w = CreateWindowExA(WS_EX_TOPMOST, "CaptureWhilePressed", "control", WS_POPUP | WS_VISIBLE, 450, 300,
                                 100, 60, nullptr, nullptr, nullptr, nullptr);
        control = w;
        MSG m;
        while (GetMessageA(&m, nullptr, 0, 0) > 0)
            DispatchMessageA(&m);
    });
    for (int i = 0; i < 5000 && control.load() == nullptr; ++i)
        Sleep(2);
    ASSERT_NE(nullptr, control.load());

    // Pressed and released on the control; the release is still unhandled when the
    // next press comes, which is over the child of this thread's window.
    const POINT onControl{480, 320};
    const POINT onChild{100 + 20 + 7, 80 + 30 + 9};
    win32::injectMouseButton(0, true, onControl);
    // Without this wait the release could be injected before the control has taken the capture.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(gCaptured, 10000));
    win32::injectMouseButton(0, false, onControl);
    win32::injectMouseButton(0, true, onChild);
    // Opened after the next press is injected, so that press comes while the control still holds
    // the capture.
    SetEvent(gGate);
    win32::injectMouseButton(0, false, onChild);
    // The control's thread hands the two on when it takes them after its release.
    for (int i = 0; i < 5000 && only(WM_LBUTTONUP).empty(); ++i) {
        // The messages arrive by way of another thread and drain does not wait for them, so it is
        // run repeatedly.
        drain();
        Sleep(2);
    }
    drain();
    ASSERT_EQ(1u, only(WM_LBUTTONUP).size());
    EXPECT_EQ(child, only(WM_LBUTTONUP)[0].hwnd);
    auto downs = only(WM_LBUTTONDOWN);
    ASSERT_EQ(1u, downs.size()) << "the press went to the capture the release had ended";
    EXPECT_EQ(child, downs[0].hwnd);
    // The control saw its own press and not the one meant for the child.
    EXPECT_EQ(1, gCapturerDowns.load());

    SendMessageA(control.load(), WM_CLOSE, 0, 0);
    ui.join();
    // The window procedure uses both events, so they are closed once its thread has ended.
    CloseHandle(gCaptured);
    CloseHandle(gGate);
}

}  // namespace
