// Mouse and keys: routing to the window under the pointer (or the capture, or the
// focus), double-clicks, the key state, focus, activation, capture and cursors.
// One pointer and one keyboard for the process, as one screen shows its windows.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "base/errors.h"
#include "base/last_error.h"
#include "kernel/thread.h"
#include "kernel/time.h"
#include "user/display_sink.h"
#include "user/input.h"
#include "user/menu_host.h"
#include "user/paint.h"
#include "user_internal.h"

namespace win32::user {

namespace {

// Injected pointer and keyboard events update the shared state below, are routed to a window and
// are posted to the queue of its thread. As a thread takes messages, noteInputTaken folds them
// into that thread's own key table, so GetKeyState follows the messages taken while
// GetAsyncKeyState follows the injected state. A message that went to a capture since gone is
// routed afresh by rerouteIfCaptureGone, and passOnIfTransparent can move one to another window.
// The Win32 calls further down share this state and notify windows after leaving their lock scope.
// The mutex is recursive because injectMouseMove, for one, holds it while routeMove locks again.
std::recursive_mutex inputMutex;
BYTE keys[256];       // 0x80 down, 0x01 toggled
HWND capture = nullptr;
HWND focus = nullptr;
HWND active = nullptr;
POINT pointer{0, 0};
bool clipped = false;
RECT clip{0, 0, 0, 0};
// A thread with no entry counts under its own id, so entries are needed only once
// AttachThreadInput joins threads.
std::map<DWORD, DWORD> groupOf;  // thread -> its input group (the lowest member)
// The id of the current cursor; LoadCursorA, SetCursor and GetCursor cast the same number to and
// from HCURSOR.
int cursorShape = 32512;

// The last press that routeButton posted as a client message, against which it judges the next
// one. wasDouble keeps a third quick press from pairing with the second, so it counts as a single
// click again.
struct LastClick {
    HWND hwnd = nullptr;
    int button = -1;
    long long time = 0;
    POINT pt{0, 0};
    bool wasDouble = false;
};
LastClick lastClick;

// Reads groupOf without locking; callers hold inputMutex.
DWORD group(DWORD tid)
{
    auto it = groupOf.find(tid);
    return it == groupOf.end() ? tid : it->second;
}

bool sameGroup(DWORD a, DWORD b)
{
    std::lock_guard lock(inputMutex);
    return group(a) == group(b);
}

// The visible, enabled window deepest under a screen point and its hit-test code;
// a child that passes (when given) leaves the point to its siblings below it.
std::shared_ptr<Window> target(POINT pt, UINT& hit, const std::function<bool(const Window&)>& passes = nullptr)
{
    // The first window that contains the point wins, so list order is stacking order. The stable
    // partition brings topmost windows to the front and keeps the order within both halves.
    auto tops = localWindows();
    std::stable_partition(tops.begin(), tops.end(),
                          [](const std::shared_ptr<Window>& t) { return (t->exStyle & WS_EX_TOPMOST) != 0; });
    for (auto& t : tops) {
        if (!(t->style & WS_VISIBLE) || t->messageOnly || !PtInRect(&t->rect, pt))
            continue;
        // A disabled top-level window ends the search, so the point does not fall through to a
        // window behind it.
        if (t->style & WS_DISABLED)
            return nullptr;
        auto w = t;
        // Each turn goes one child deeper, until the point is outside the client area or no child
        // takes it.
        for (;;) {
            // The screen position of client point (0, 0) is subtracted to turn pt into client
            // coordinates.
            POINT o{0, 0};
            ClientToScreen(w->hwnd, &o);
            POINT local{pt.x - o.x, pt.y - o.y};
            RECT c;
            GetClientRect(w->hwnd, &c);
            if (!PtInRect(&c, local)) {
                // The menu bar is tested first: it also lies above the client area, where local.y
                // is negative, and would otherwise count as the caption.
                RECT bar;
                if (menuBarRect(w->hwnd, bar) && PtInRect(&bar, pt))
                    hit = HTMENU;
                else
                    hit = (w->style & WS_CAPTION) == WS_CAPTION && local.y < 0 ? HTCAPTION : HTBORDER;
                RECT box;
                // The close box is compared in coordinates relative to the window's top left
                // corner, not its client area.
                POINT inWindow{pt.x - w->rect.left, pt.y - w->rect.top};
                if (hit == HTCAPTION && w->parent == nullptr && closeBox(*w, box) && PtInRect(&box, inWindow))
                    hit = HTCLOSE;
                return w;
            }
            std::shared_ptr<Window> next;
            std::vector<HWND> kids;
            {
                // The list is copied under the lock and walked without it, since passes may
                // deliver a message to a window procedure.
                std::lock_guard lock(windowsLock());
                kids = w->children;
            }
            for (HWND k : kids) {
                auto kw = findLocal(k);
                // A child's rect is in its parent's client coordinates, hence the test against
                // local. A hidden or disabled child is skipped, which leaves the point to a
                // sibling or to the parent itself.
                if (kw && (kw->style & WS_VISIBLE) && !(kw->style & WS_DISABLED) && PtInRect(&kw->rect, local)
                    && !(passes && passes(*kw))) {
                    next = kw;
                    break;
                }
            }
            if (!next) {
                hit = HTCLIENT;
                return w;
            }
            w = next;
        }
    }
    return nullptr;
}

// The point kept inside the clip rectangle.
POINT confined(POINT p)
{
    // Reads the clip state without locking; callers hold inputMutex.
    if (!clipped)
        return p;
    // The right and bottom edges are exclusive: a clip from 10 to 20 lets x run from 10 to 19. The
    // inner max covers an empty rectangle, as std::clamp needs an upper bound no lower than the
    // lower one.
    p.x = std::clamp(p.x, clip.left, std::max(clip.left, clip.right - 1));
    p.y = std::clamp(p.y, clip.top, std::max(clip.top, clip.bottom - 1));
    return p;
}

// Built from the injected state, not from a thread's own key table. Callers hold inputMutex.
WPARAM mouseKeys()
{
    WPARAM k = 0;
    if (keys[VK_LBUTTON] & 0x80)
        k |= MK_LBUTTON;
    if (keys[VK_RBUTTON] & 0x80)
        k |= MK_RBUTTON;
    if (keys[VK_MBUTTON] & 0x80)
        k |= MK_MBUTTON;
    if (keys[VK_SHIFT] & 0x80)
        k |= MK_SHIFT;
    if (keys[VK_CONTROL] & 0x80)
        k |= MK_CONTROL;
    return k;
}

// Input for a thread without a queue is dropped. The time is stamped here, so a message routed
// again carries the time of its second posting.
void postInput(const Window& w, UINT msg, WPARAM wp, LPARAM lp, POINT screen, UINT hit, bool viaCapture = false)
{
    if (auto q = queueOf(w.tid))
        q->postInput(MSG{w.hwnd, msg, wp, lp, GetTickCount(), screen}, hit, viaCapture);
}

// The point is taken by value, so the caller's copy stays in screen coordinates. Each coordinate
// is cut to 16 bits: -5 is packed as 0xFFFB and has to be read back as signed.
LPARAM clientPoint(HWND h, POINT screen)
{
    ScreenToClient(h, &screen);
    return MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
}

// Call this without inputMutex held: both branches send messages, and SendMessageA waits for the
// other thread, which may need the mutex to answer.
void activateFor(const std::shared_ptr<Window>& w)
{
    auto top = topOf(w);
    if (top && top->hwnd != GetActiveWindow()) {
        // The window's own thread makes the change, through its queue.
        if (top->tid == GetCurrentThreadId())
            SetActiveWindow(top->hwnd);
        else
            SendMessageA(top->hwnd, kActivate, 0, 0);
    }
}

}  // namespace

namespace {

// GetKeyState: the state as of the input this thread has taken from its queue.
thread_local BYTE threadKeys[256];
// The key of the last key-down this thread took; any mouse button message, a release included,
// sets it back to 0.
thread_local UINT lastKeyDown = 0;

}  // namespace

void noteInputTaken(const MSG& m)
{
    auto set = [](UINT vk, bool down) {
        BYTE& k = threadKeys[vk & 0xFF];
        // Only a change from up to down flips the toggle bit, so auto-repeat leaves it alone. From
        // 0x00 a press gives 0x81, a repeat keeps 0x81, the release gives 0x01 and the next press
        // 0x80.
        if (down && !(k & 0x80))
            k ^= 0x01;
        k = down ? (k | 0x80) : (k & 0x7F);
    };
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN)
        lastKeyDown = static_cast<UINT>(m.wParam);
    else if (m.message >= WM_LBUTTONDOWN && m.message <= WM_MBUTTONDBLCLK)
        lastKeyDown = 0;
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: set(static_cast<UINT>(m.wParam), true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: set(static_cast<UINT>(m.wParam), false); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: set(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: set(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: set(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: set(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: set(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: set(VK_MBUTTON, false); break;
    default: break;
    }
}

UINT lastKeyDownTaken()
{
    return lastKeyDown;
}

// Clears the handles without sending any message. Forgetting the last click too keeps a new window
// that reuses the handle value from getting a double-click on its first press.
void noteDestroyed(HWND h)
{
    std::lock_guard lock(inputMutex);
    if (capture == h)
        capture = nullptr;
    if (focus == h)
        focus = nullptr;
    if (active == h)
        active = nullptr;
    if (lastClick.hwnd == h)
        lastClick = LastClick{};
}

namespace {

// The routing of mouse input, the key state given (MK_ flags as of the input):
// to the capture, else to the window under the point. What goes to the capture
// is marked, to be routed again if the capture has gone when it is taken.
void routeMove(POINT screen, WPARAM mk)
{
    std::lock_guard lock(inputMutex);
    // The capture gets moves wherever the pointer is, so the client coordinates may be negative or
    // beyond its size.
    if (auto c = findLocal(capture)) {
        postInput(*c, WM_MOUSEMOVE, mk, clientPoint(c->hwnd, screen), screen, 0, true);
        return;
    }
    UINT hit = HTNOWHERE;
    auto w = target(screen, hit);
    // Moves over a frame are not posted; only the client area gets them.
    if (!w || hit != HTCLIENT)
        return;
    postInput(*w, WM_MOUSEMOVE, mk, clientPoint(w->hwnd, screen), screen, hit);
}

// The button is 0 for left, 1 for right and 2 for middle, and indexes downMsg unchecked;
// injectMouseButton rejects other values.
void routeButton(int button, bool down, POINT screen, WPARAM mk)
{
    static const UINT downMsg[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    std::shared_ptr<Window> w;
    // Stays 0 when the capture takes the input. Whenever target returns a window it sets a nonzero
    // code, so hit tells the two paths apart below.
    UINT hit = 0;
    {
        std::lock_guard lock(inputMutex);
        w = findLocal(capture);
        if (!w) {
            w = target(screen, hit);
            if (!w)
                return;
            // Of the frame, the left button is taken: the bar, the caption and the
            // border (the release too, which ends a drag begun there).
            if (hit != HTCLIENT && button == 0 && (down || hit != HTMENU)) {
                // Non-client messages carry the hit code in wParam and screen coordinates, not
                // client ones, in lParam.
                postInput(*w, down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP, hit,
                          MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)), screen, hit);
            }
        }
    }
    // Done between the two lock scopes because activation sends messages. A press that goes to the
    // capture activates nothing.
    if (down && hit != 0)
        activateFor(w);
    // Input on the frame ends here, so a right or middle press there activates the window but
    // posts nothing.
    if (hit != 0 && hit != HTCLIENT)
        return;
    std::lock_guard lock(inputMutex);
    // The down, up and double-click messages of a button are consecutive: 0x204, 0x205 and 0x206
    // for the right one.
    UINT msg = down ? downMsg[button] : downMsg[button] + 1;
    if (down) {
        long long now = nowMs();
        // The metric is the full width of the allowed area, so half of it applies to either side
        // of the first press: a width of 4 allows 2 pixels each way.
        int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
        int cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // The window class has to ask for double-clicks with CS_DBLCLKS. The time limit is
        // inclusive: with 500 ms, presses at 1000 and 1500 still pair.
        bool dbl = (w->cls->style & CS_DBLCLKS) && lastClick.hwnd == w->hwnd && lastClick.button == button
            && !lastClick.wasDouble && now - lastClick.time <= GetDoubleClickTime()
            && std::abs(screen.x - lastClick.pt.x) <= cx && std::abs(screen.y - lastClick.pt.y) <= cy;
        if (dbl)
            msg = downMsg[button] + 2;
        lastClick = LastClick{w->hwnd, button, now, screen, dbl};
    }
    postInput(*w, msg, mk, clientPoint(w->hwnd, screen), screen, hit, hit == 0);
}

// Without a capture the wheel goes to the window under the point, not to the focus, and lParam
// holds screen coordinates. The hit code is posted as 0 in both cases, so viaCapture alone marks
// the capture.
void routeWheel(WPARAM wp, POINT screen)
{
    std::lock_guard lock(inputMutex);
    std::shared_ptr<Window> w = findLocal(capture);
    const bool viaCapture = w != nullptr;
    if (!w) {
        UINT hit = 0;
        w = target(screen, hit);
    }
    if (!w)
        return;
    postInput(*w, WM_MOUSEWHEEL, wp, MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)), screen, 0,
              viaCapture);
}

}  // namespace

// A window of another thread counts as not transparent and is not asked, so a window procedure is
// called only on its own thread.
bool answersTransparent(const Window& w, POINT screen)
{
    return w.tid == GetCurrentThreadId()
        && static_cast<LONG_PTR>(deliver(w.hwnd, WM_NCHITTEST, 0,
                                         MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y))))
        == HTTRANSPARENT;
}

// Returns true when the caller can go on with m, which may now name another window, and false when
// m is finished with here.
bool passOnIfTransparent(MSG& m, UINT& hit)
{
    // Wheel messages lie outside this range, and input sent through the capture carries hit 0, so
    // both are left as they are.
    if (m.message < WM_MOUSEFIRST || m.message > WM_MBUTTONDBLCLK || hit != HTCLIENT)
        return true;
    auto w = findLocal(m.hwnd);
    if (!w || w->parent == nullptr || !answersTransparent(*w, m.pt))
        return true;
    // Asked here, on the thread that owns the window, as the window sees the point
    // now: the search passes every child of this thread that answers HTTRANSPARENT.
    UINT again = HTNOWHERE;
    auto to = target(m.pt, again, [&](const Window& c) { return answersTransparent(c, m.pt); });
    if (!to || to->hwnd == m.hwnd)
        return true;
    m.hwnd = to->hwnd;
    // The old lParam was relative to the first window, so it is computed again for the new one.
    if (again == HTCLIENT)
        m.lParam = clientPoint(to->hwnd, m.pt);
    hit = again;
    // A window of this thread takes the rewritten message at once; one of another thread gets it
    // through its own queue.
    if (to->tid == GetCurrentThreadId() && again == HTCLIENT)
        return true;
    if (again == HTCLIENT)
        postInput(*to, m.message, m.wParam, m.lParam, m.pt, again);
    return false;
}

// Returns true when m has been routed again and must not be handled as it stands. The lock is
// released before routing, since routeButton may send messages.
bool rerouteIfCaptureGone(const MSG& m)
{
    {
        std::lock_guard lock(inputMutex);
        if (capture == m.hwnd)
            return false;
    }
    const UINT msg = m.message;
    if (msg == WM_MOUSEMOVE) {
        // The flags in wParam date from the original input, so they are passed on rather than read
        // from the present key state.
        routeMove(m.pt, m.wParam);
    } else if (msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK) {
        // A double-click counted against the capture is counted again where it goes.
        const UINT k = msg - WM_LBUTTONDOWN;
        // Messages come in threes from WM_LBUTTONDOWN: WM_RBUTTONUP gives k = 4, so 4 / 3 is
        // button 1 and the remainder 1 means a release. A double-click has remainder 2 and goes in
        // as a press.
        routeButton(static_cast<int>(k / 3), k % 3 != 1, m.pt, m.wParam);
    } else if (msg == WM_MOUSEWHEEL) {
        routeWheel(m.wParam, m.pt);
    } else {
        return false;
    }
    return true;
}

}  // namespace win32::user

using namespace win32;
using namespace win32::user;

namespace win32 {

void injectMouseMove(POINT screen)
{
    // Held through the routing, so that the pointer position and the posted moves keep the same
    // order.
    std::lock_guard lock(inputMutex);
    screen = confined(screen);
    pointer = screen;
    routeMove(screen, mouseKeys());
}

void injectMouseButton(int button, bool down, POINT screen)
{
    static const int vk[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    if (button < 0 || button > 2)
        return;
    WPARAM mk;
    {
        std::lock_guard lock(inputMutex);
        screen = confined(screen);
        pointer = screen;
        if (down)
            keys[vk[button]] |= 0x80;
        else
            keys[vk[button]] &= 0x7F;
        // Taken after the key change: a lone left press carries MK_LBUTTON, and its release
        // carries 0.
        mk = mouseKeys();
    }
    // Called with the lock released, as it may activate a window and wait for another thread.
    routeButton(button, down, screen, mk);
}

void injectMouseWheel(int delta, POINT screen)
{
    std::lock_guard lock(inputMutex);
    screen = confined(screen);
    pointer = screen;
    // The low word holds the key flags and the high word the signed delta: 120 with the left
    // button down gives 0x00780001, and -120 with nothing down gives 0xFF880000.
    WPARAM wp = MAKELONG(static_cast<WORD>(mouseKeys()), static_cast<WORD>(static_cast<short>(delta)));
    // Going through DWORD keeps a negative delta from being sign-extended into the upper half of a
    // 64-bit WPARAM.
    routeWheel(static_cast<WPARAM>(static_cast<DWORD>(wp)), screen);
}

void injectKey(UINT vk, bool down)
{
    vk &= 0xFF;
    std::lock_guard lock(inputMutex);
    // Read before the table changes, as both the toggle and the previous-state bit in lParam
    // depend on it.
    bool wasDown = (keys[vk] & 0x80) != 0;
    if (down) {
        if (!wasDown)
            keys[vk] ^= 0x01;
        keys[vk] |= 0x80;
    } else {
        keys[vk] &= 0x7F;
    }
    // With no focus window, keys go to the active one.
    auto w = findLocal(focus);
    if (!w)
        w = findLocal(active);
    // The key table is already updated, so GetAsyncKeyState sees the key even when no window
    // receives it.
    if (!w || !reallyVisible(*w) || (w->style & WS_DISABLED))
        return;
    // When Alt itself is released its down bit has just been cleared, so the test on vk is what
    // still makes that a WM_SYSKEYUP.
    bool alt = (keys[VK_MENU] & 0x80) != 0 || vk == VK_MENU || vk == VK_F10;
    UINT msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    // The repeat count is 1. Bit 30 says the key was down before, bit 31 marks a release and bit
    // 29 a system key: an auto-repeat gives 0x40000001 and a plain release 0xC0000001.
    LPARAM lp = 1;
    if (wasDown)
        lp |= 0x40000000;
    if (!down)
        lp |= static_cast<LPARAM>(0xC0000000u);
    if (alt)
        lp |= 0x20000000;
    postInput(*w, msg, vk, lp, pointer, 0);
}

int currentCursorShape()
{
    std::lock_guard lock(inputMutex);
    return cursorShape;
}

}  // namespace win32

HWND SetCapture(HWND hWnd)
{
    if (!findLocal(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND old;
    {
        std::lock_guard lock(inputMutex);
        old = capture;
        capture = hWnd;
    }
    // Sent after the swap, so the old window already finds the new capture in place. Taking the
    // capture again for the same window sends nothing.
    if (old != nullptr && old != hWnd)
        SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return old;
}

BOOL ReleaseCapture()
{
    HWND old;
    {
        std::lock_guard lock(inputMutex);
        old = capture;
        capture = nullptr;
    }
    // The capture is already cleared when the message arrives; its zero lParam says that no window
    // took over.
    if (old != nullptr)
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    std::lock_guard lock(inputMutex);
    auto w = findLocal(capture);
    // A capture held by a thread outside the caller's input group is reported as null.
    return w && sameGroup(w->tid, GetCurrentThreadId()) ? capture : nullptr;
}

HWND SetFocus(HWND hWnd)
{
    HWND old;
    {
        std::lock_guard lock(inputMutex);
        old = focus;
    }
    if (hWnd != nullptr) {
        auto w = findLocal(hWnd);
        if (!w || !sameGroup(w->tid, GetCurrentThreadId())) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // A disabled window is refused without setting the last error.
        if (w->style & WS_DISABLED)
            return nullptr;
        if (old == hWnd)
            return old;
        // The top-level window is activated before the focus moves, so WM_ACTIVATE goes out ahead
        // of WM_KILLFOCUS and WM_SETFOCUS.
        auto top = topOf(w);
        if (top && top->hwnd != active)
            SetActiveWindow(top->hwnd);
    }
    {
        std::lock_guard lock(inputMutex);
        focus = hWnd;
    }
    // Handlers run by the activation may have destroyed the old window, hence IsWindow.
    if (old != nullptr && old != hWnd && IsWindow(old))
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (hWnd != nullptr)
        SendMessageA(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus()
{
    std::lock_guard lock(inputMutex);
    auto w = findLocal(focus);
    return w && sameGroup(w->tid, GetCurrentThreadId()) ? focus : nullptr;
}

HWND SetActiveWindow(HWND hWnd)
{
    auto w = findLocal(hWnd);
    // Only a window without a parent can be active; callers with a child go through topOf first.
    if (!w || w->parent != nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND old;
    {
        std::lock_guard lock(inputMutex);
        old = active;
        // Nothing is sent when the window is already active, so a WM_ACTIVATE handler that
        // activates its own window does not loop.
        if (old == hWnd)
            return old;
        active = hWnd;
    }
    SetForegroundWindow(hWnd);
    if (old != nullptr && IsWindow(old))
        SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hWnd));
    SendMessageA(hWnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    return old;
}

HWND GetActiveWindow()
{
    std::lock_guard lock(inputMutex);
    auto w = findLocal(active);
    return w && sameGroup(w->tid, GetCurrentThreadId()) ? active : nullptr;
}

BOOL AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL fAttach)
{
    if (idAttach == idAttachTo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(inputMutex);
    if (fAttach) {
        // Joins two whole groups, not just two threads. If 5 and 9 share group 5, and 3 and 7
        // share group 3, attaching 9 to 7 gives a = 5, b = 3 and g = 3, and all four end up in
        // group 3.
        DWORD a = group(idAttach);
        DWORD b = group(idAttachTo);
        DWORD g = std::min(a, b);
        for (auto& [t, gr] : groupOf) {
            if (gr == a || gr == b)
                gr = g;
        }
        // Threads that had no entry were not reached by the loop, so both are written here.
        groupOf[idAttach] = g;
        groupOf[idAttachTo] = g;
    } else {
        groupOf.erase(idAttach);
    }
    return TRUE;
}

SHORT GetKeyState(int nVirtKey)
{
    // The table belongs to the calling thread, so no lock is needed. A value of 0x81 is returned
    // as 0x8001, negative as a SHORT while the key is down.
    BYTE k = threadKeys[nVirtKey & 0xFF];
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int vKey)
{
    std::lock_guard lock(inputMutex);
    // Only the down bit is reported; the low bit of the result stays 0.
    return static_cast<SHORT>((keys[vKey & 0xFF] & 0x80) ? 0x8000 : 0);
}

UINT GetDoubleClickTime()
{
    return 500;
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (lpPoint == nullptr)
        return FALSE;
    std::lock_guard lock(inputMutex);
    *lpPoint = pointer;
    return TRUE;
}

BOOL SetCursorPos(int X, int Y)
{
    POINT p;
    {
        std::lock_guard lock(inputMutex);
        // Confined here as well as in injectMouseMove, so that displayPointerSet gets the position
        // really used.
        p = confined(POINT{X, Y});
    }
    injectMouseMove(p);
    displayPointerSet(p);
    return TRUE;
}

BOOL ClipCursor(const RECT* lpRect)
{
    POINT p;
    {
        std::lock_guard lock(inputMutex);
        clipped = lpRect != nullptr;
        if (lpRect != nullptr) {
            // Swapped edges are put in order: left 20, top 30, right 10, bottom 5 is stored as 10,
            // 5, 20, 30.
            clip = RECT{std::min(lpRect->left, lpRect->right), std::min(lpRect->top, lpRect->bottom),
                        std::max(lpRect->left, lpRect->right), std::max(lpRect->top, lpRect->bottom)};
        }
        // The pointer moves only if the new clip leaves it outside. The lock is released first,
        // because SetCursorPos posts a move and calls the display.
        p = confined(pointer);
        if (p.x == pointer.x && p.y == pointer.y)
            return TRUE;
    }
    SetCursorPos(p.x, p.y);
    return TRUE;
}

BOOL GetClipCursor(LPRECT lpRect)
{
    if (lpRect == nullptr)
        return FALSE;
    std::lock_guard lock(inputMutex);
    *lpRect = clipped ? clip : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name)
{
    // The pointer value itself is taken as the resource id and never read as text, so a real
    // string name ends in the error case.
    auto id = reinterpret_cast<ULONG_PTR>(name);
    switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32644: case 32645: case 32646: case 32649: case 32650:
        return reinterpret_cast<HCURSOR>(id);
    default: SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND); return nullptr;
    }
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    std::lock_guard lock(inputMutex);
    int old = cursorShape;
    // A null handle is stored as 0 and replaces the shape like any other.
    cursorShape = static_cast<int>(reinterpret_cast<ULONG_PTR>(hCursor));
    return reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(old));
}

HCURSOR GetCursor()
{
    std::lock_guard lock(inputMutex);
    return reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(cursorShape));
}
