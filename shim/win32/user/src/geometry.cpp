// Window rectangles, the frame the shim draws, z-order, enabling, point mapping,
// hit testing and the screen's metrics.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>

#include "base/errors.h"
#include "base/journal.h"
#include "base/last_error.h"
#include "base/settings.h"
#include "kernel/thread.h"
#include "user/display_sink.h"
#include "user/paint.h"
#include "user_internal.h"

namespace win32::user {

// Computes where windows lie and which of their pixels show, and changes their place, size and
// enabled state. A window's rectangle is kept in its parent's client pixels, or in screen pixels
// for a top-level one; windowOrigin turns it into a screen position and rectInTop into a position
// on the top-level window's surface. The frame, caption and menu bar come from clientArea, on
// which mapping, hit testing and clipping all rest. SetWindowPos stores the new rectangle first,
// then restacks, resizes the surface, sends messages and invalidates. Window state is changed
// under windowsLock, which is released before messages go out.
void restack(HWND h, HWND after);

namespace {

// Height of the caption in pixels. The title boxes are 14 high with 2 pixels above and below, so
// they depend on this value.
constexpr int kCaption = 18;

int frameWidth(DWORD style)
{
    // The thick frame is tested first, so it wins when a border bit is set as well.
    if (style & WS_THICKFRAME)
        return 4;
    return (style & (WS_BORDER | WS_DLGFRAME)) ? 1 : 0;
}

bool hasCaption(DWORD style)
{
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME; the comparison keeps a window
    // with only one of them from getting a caption.
    return (style & WS_CAPTION) == WS_CAPTION;
}

SIZE screenSize()
{
    // Read once, at the first call, so a later change of the setting has no effect.
    static const SIZE size = [] {
        int w = 640;
        int h = 480;
        std::string v = setting("MVL_SCREEN_SIZE", "640x480");
        int a = 0;
        int b = 0;
        // Both numbers must be within 1 to 8192, or the whole setting is dropped: "1024x0" gives
        // 640x480, not a width of 1024.
        if (std::sscanf(v.c_str(), "%dx%d", &a, &b) == 2 && a > 0 && b > 0 && a <= 8192 && b <= 8192) {
            w = a;
            h = b;
        }
        return SIZE{w, h};
    }();
    return size;
}

// Screen position of the window's top-left corner.
POINT windowOrigin(const Window& w)
{
    // Each step adds the parent's corner and the offset of its client area. A child at (10, 20) in
    // a captioned window with a 1-pixel frame and no menu, itself at (100, 50), starts at (10 +
    // 100 + 1, 20 + 50 + 19) = (111, 89).
    POINT p{w.rect.left, w.rect.top};
    for (auto p2 = findLocal(w.parent); p2; p2 = findLocal(p2->parent)) {
        RECT c = clientArea(*p2);
        p.x += p2->rect.left + c.left;
        p.y += p2->rect.top + c.top;
    }
    return p;
}

POINT clientOriginOnScreen(const Window& w)
{
    POINT p = windowOrigin(w);
    RECT c = clientArea(w);
    return POINT{p.x + c.left, p.y + c.top};
}

// Finds a window of this process, or sets the invalid handle error and answers null, so callers
// only have to return.
std::shared_ptr<Window> need(HWND h)
{
    auto w = findLocal(h);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// The visible, (optionally) enabled child deepest under a point of w's client area
// (client pixels of w), or null; a child that passes leaves the point to the
// siblings below it.
std::shared_ptr<Window> childAt(const Window& w, POINT p, bool skipDisabled,
                                const std::function<bool(const Window&)>& passes = nullptr)
{
    std::vector<HWND> kids;
    {
        // The list is copied so that the passes routine runs without the lock and the children may
        // change meanwhile; a child gone since then is skipped by findLocal.
        std::lock_guard lock(windowsLock());
        kids = w.children;
    }
    for (HWND k : kids) {  // top of the z-order first
        auto c = findLocal(k);
        if (!c || !(c->style & WS_VISIBLE) || !PtInRect(&c->rect, p))
            continue;
        if (skipDisabled && (c->style & WS_DISABLED))
            continue;
        if (passes && passes(*c))
            continue;
        return c;
    }
    return nullptr;
}

}  // namespace

// Gives the box in window pixels. For a width of 200 and a 1-pixel frame it is (183, 3) to (197,
// 17). The answer is false without a caption or system menu, or when the window is too narrow to
// hold the box; box is meaningful only after true.
bool closeBox(const Window& w, RECT& box)
{
    if (!hasCaption(w.style) || !(w.style & WS_SYSMENU))
        return false;
    int f = frameWidth(w.style);
    int width = w.rect.right - w.rect.left;
    box = RECT{width - f - 16, f + 2, width - f - 2, f + 16};
    return box.left > f;
}

// The client area in pixels from the window's own corner, so left and top are the frame offsets. A
// captioned 200 by 100 window with a thick frame and no menu gives {4, 22, 196, 96}. The max calls
// make a window smaller than its frame answer an empty area, never an inverted one.
RECT clientArea(const Window& w)
{
    int width = w.rect.right - w.rect.left;
    int height = w.rect.bottom - w.rect.top;
    int f = frameWidth(w.style);
    int top = f + (hasCaption(w.style) ? kCaption : 0) + w.menuHeight;
    RECT r{f, top, std::max(f, width - f), std::max(top, height - f)};
    return r;
}

// Climbs to the top-level window, in at most 64 steps so that a loop of parents cannot hang it.
// Null when a parent is not a window of this process.
std::shared_ptr<Window> topOf(std::shared_ptr<Window> w)
{
    for (int depth = 0; w && w->parent != nullptr && depth < 64; ++depth)
        w = findLocal(w->parent);
    return w;
}

// Both origins are screen positions, so their difference is the place on the top-level window's
// surface; a top-level window itself starts at (0, 0).
RECT rectInTop(const Window& w)
{
    POINT o = windowOrigin(w);
    auto t = topOf(findLocal(w.hwnd));
    POINT to = t ? POINT{t->rect.left, t->rect.top} : POINT{0, 0};
    RECT r = w.rect;
    OffsetRect(&r, o.x - w.rect.left - to.x, o.y - w.rect.top - to.y);
    return r;
}

POINT clientOriginInTop(const Window& w)
{
    RECT r = rectInTop(w);
    RECT c = clientArea(w);
    return POINT{r.left + c.left, r.top + c.top};
}

// A window whose own style says visible is still hidden while any ancestor is.
bool reallyVisible(const Window& w)
{
    if (!(w.style & WS_VISIBLE))
        return false;
    for (auto p = findLocal(w.parent); p; p = findLocal(p->parent)) {
        if (!(p->style & WS_VISIBLE))
            return false;
    }
    return true;
}

// Replaces each rectangle that meets cut by up to four pieces: full-width strips above and below,
// then the left and right parts between them, so the pieces never overlap. {0, 0, 10, 10} without
// {3, 3, 6, 6} leaves {0, 0, 10, 3}, {0, 6, 10, 10}, {0, 3, 3, 6} and {6, 3, 10, 6}.
void subtractRect(std::vector<RECT>& rs, const RECT& cut)
{
    std::vector<RECT> out;
    for (const RECT& r : rs) {
        RECT i;
        if (!IntersectRect(&i, &r, &cut)) {
            out.push_back(r);
            continue;
        }
        if (r.top < i.top)
            out.push_back(RECT{r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom)
            out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
        if (r.left < i.left)
            out.push_back(RECT{r.left, i.top, i.left, i.bottom});
        if (i.right < r.right)
            out.push_back(RECT{i.right, i.top, r.right, i.bottom});
    }
    rs.swap(out);
}

namespace {

// Cuts what of a visible window hides what lies below it out of rs: all of it,
// or of a transparent one only its own children, inside its client area.
void cutAway(std::vector<RECT>& rs, const Window& w, const RECT& bounds)
{
    if (!(w.style & WS_VISIBLE))
        return;
    // A window shows only inside its parent's client area, so whatever sticks out of bounds hides
    // nothing.
    RECT r = rectInTop(w);
    if (!IntersectRect(&r, &r, &bounds))
        return;
    if (!(w.exStyle & WS_EX_TRANSPARENT)) {
        subtractRect(rs, r);
        return;
    }
    POINT o = clientOriginInTop(w);
    RECT c = clientArea(w);
    RECT inner{o.x, o.y, o.x + c.right - c.left, o.y + c.bottom - c.top};
    if (!IntersectRect(&inner, &inner, &r))
        return;
    // Each level narrows the bounds to the client area it is in, so a grandchild cannot cut
    // outside its parent.
    for (HWND k : w.children) {
        if (auto kw = findLocal(k))
            cutAway(rs, *kw, inner);
    }
}

}  // namespace

// The parts of the client area not covered by other windows of the same top-level window, as
// separate rectangles in that window's surface pixels. Empty when the window or an ancestor is
// hidden, or when everything is covered.
std::vector<RECT> visibleClient(const Window& w)
{
    if (!reallyVisible(w))
        return {};
    POINT o = clientOriginInTop(w);
    RECT c = clientArea(w);
    std::vector<RECT> rs{RECT{o.x, o.y, o.x + c.right - c.left, o.y + c.bottom - c.top}};
    std::lock_guard lock(windowsLock());
    // Children are always cut away (of a transparent one, what it holds).
    const RECT all = rs.front();
    // cutAway replaces rs and may leave it empty, so the bounds come from the copy made before the
    // loop.
    for (HWND k : w.children) {
        if (auto kw = findLocal(k))
            cutAway(rs, *kw, all);
    }
    // The window and each ancestor: inside the parent's client area, below the
    // siblings above it.
    for (auto self = findLocal(w.hwnd); self && self->parent != nullptr; self = findLocal(self->parent)) {
        auto p = findLocal(self->parent);
        if (!p)
            break;
        POINT po = clientOriginInTop(*p);
        RECT pc = clientArea(*p);
        RECT bounds{po.x, po.y, po.x + pc.right - pc.left, po.y + pc.bottom - pc.top};
        std::vector<RECT> cut;
        for (auto& r : rs) {
            RECT i;
            if (IntersectRect(&i, &r, &bounds))
                cut.push_back(i);
        }
        rs.swap(cut);
        // Children are listed from the top of the z-order down: those before this window lie above
        // it and are cut away, those after it lie below and hide nothing.
        for (HWND s : p->children) {
            if (s == self->hwnd)
                break;
            if (auto sw = findLocal(s))
                cutAway(rs, *sw, bounds);
        }
    }
    return rs;
}

// Draws frame, menu bar, caption and title boxes straight onto the surface, in window pixels.
// Without a surface there is nothing to do.
void paintNonClient(Window& w)
{
    if (!w.surface)
        return;
    int f = frameWidth(w.style);
    int width = w.rect.right - w.rect.left;
    int height = w.rect.bottom - w.rect.top;
    HBRUSH frame = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    if (f > 0) {
        gdi::fillSurface(*w.surface, RECT{0, 0, width, f}, frame);
        gdi::fillSurface(*w.surface, RECT{0, height - f, width, height}, frame);
        gdi::fillSurface(*w.surface, RECT{0, 0, f, height}, frame);
        gdi::fillSurface(*w.surface, RECT{width - f, 0, width, height}, frame);
    }
    paintMenuBar(w);
    if (!hasCaption(w.style))
        return;
    // The DC is clipped to the caption strip, so a long title cannot run into the frame or the
    // client area.
    HDC dc = gdi::createSurfaceDC(w.surface, POINT{0, 0}, {RECT{f, f, width - f, f + kCaption}});
    HBRUSH bar = CreateSolidBrush(RGB(0, 0, 128));
    RECT r{f, f, width - f, f + kCaption};
    FillRect(dc, &r, bar);
    DeleteObject(bar);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    // The title starts 4 pixels in from the frame; the boxes are painted after it and cover a
    // title that reaches them.
    r.left += 4;
    DrawTextA(dc, w.text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    // The system menu's close box: a face-coloured button with a black cross.
    if (RECT box; closeBox(w, box)) {
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        // Two passes one pixel apart make the strokes of the cross two pixels wide.
        for (int k = 0; k < 2; ++k) {
            MoveToEx(dc, box.left + 3 + k, box.top + 3, nullptr);
            LineTo(dc, box.right - 3 + k, box.bottom - 3);
            MoveToEx(dc, box.right - 4 + k, box.top + 3, nullptr);
            LineTo(dc, box.left - 4 + k + 3, box.bottom - 3);
        }
        // The old pen goes back first, as a pen must not be deleted while a DC has it selected.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    // Minimise and maximise boxes, right to left before the close box: a bar at
    // the bottom, a framed square.
    // (A child's same bits are WS_GROUP and WS_TABSTOP.)
    if (w.parent == nullptr && (w.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
        RECT box;
        // With a width of 200 and a 1-pixel frame the close box starts at 183, so right is 181:
        // the maximise box spans 167 to 181 and the minimise box 151 to 165. A box that is not in
        // the style leaves no gap.
        int right = closeBox(w, box) ? box.left - 2 : width - f - 2;
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        for (DWORD kind : {DWORD(WS_MAXIMIZEBOX), DWORD(WS_MINIMIZEBOX)}) {
            if (!(w.style & kind))
                continue;
            RECT b{right - 14, f + 2, right, f + 16};
            // Too narrow for this box means too narrow for the next one further left as well.
            if (b.left <= f)
                break;
            FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
            if (kind == WS_MINIMIZEBOX) {
                RECT bar{b.left + 3, b.bottom - 5, b.right - 3, b.bottom - 3};
                FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            } else {
                HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
                Rectangle(dc, b.left + 3, b.top + 3, b.right - 3, b.bottom - 3);
                SelectObject(dc, oldBrush);
            }
            right = b.left - 2;
        }
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    DeleteDC(dc);
}

}  // namespace win32::user

using namespace win32;
using namespace win32::user;

// Moves, sizes, restacks, shows or hides a window. Only the thread that made it may do so; a
// window of another program accepts nothing but a call that leaves place, size and z-order alone.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    // Another program's window takes a frame change in place (integers only cross).
    constexpr UINT kInPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    if (RemoteWindow rw; !findLocal(hWnd) && remoteWindow(hWnd, rw)) {
        if ((uFlags & kInPlace) != kInPlace) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return static_cast<BOOL>(SendMessageA(hWnd, kFrameChanged, uFlags, 0));
    }
    auto w = need(hWnd);
    if (!w)
        return FALSE;
    if (w->tid != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Kept to tell below whether the window moved or was sized, and to repaint the part of the
    // parent it has left.
    RECT old = w->rect;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    {
        std::lock_guard lock(windowsLock());
        RECT r = w->rect;
        // The move comes first, because the new right and bottom are counted from the new corner.
        // Negative sizes become 0.
        if (!(uFlags & SWP_NOMOVE))
            OffsetRect(&r, X - r.left, Y - r.top);
        if (!(uFlags & SWP_NOSIZE)) {
            r.right = r.left + std::max(cx, 0);
            r.bottom = r.top + std::max(cy, 0);
        }
        w->rect = r;
        // The menu bar is laid out for the new rectangle before clientArea is read for the
        // messages below.
        layOutMenuBar(*w);
        if (hWndInsertAfter == HWND_TOPMOST)
            w->exStyle |= WS_EX_TOPMOST;
        else if (hWndInsertAfter == HWND_NOTOPMOST)
            w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    }
    if (!(uFlags & SWP_NOZORDER))
        restack(hWnd, hWndInsertAfter);
    bool sized = old.right - old.left != w->rect.right - w->rect.left
        || old.bottom - old.top != w->rect.bottom - w->rect.top;
    // The surface gets its new size before WM_MOVE and WM_SIZE go out, so whatever their handlers
    // draw meets the right dimensions.
    if (sized && w->surface) {
        std::lock_guard lock(w->surface->lock);
        w->surface->resize(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top, 0);
    }
    if (uFlags & SWP_SHOWWINDOW)
        ShowWindow(hWnd, SW_SHOW);
    else if (uFlags & SWP_HIDEWINDOW)
        ShowWindow(hWnd, SW_HIDE);
    bool moved = old.left != w->rect.left || old.top != w->rect.top;
    // WM_MOVE carries the corner of the client area, not of the window.
    if (moved)
        deliver(hWnd, WM_MOVE, 0, MAKELONG(w->rect.left + clientArea(*w).left, w->rect.top + clientArea(*w).top));
    if (sized) {
        // WM_SIZE carries the client size: a captioned 200 by 100 window with a 1-pixel frame and
        // no menu reports 198 by 80.
        RECT c = clientArea(*w);
        deliver(hWnd, WM_SIZE, SIZE_RESTORED, MAKELONG(c.right - c.left, c.bottom - c.top));
    }
    // wasVisible is the state before the call, so a window that this call has just shown is not
    // repainted from here.
    if (!(uFlags & SWP_NOREDRAW) && wasVisible && (moved || sized || !(uFlags & SWP_NOZORDER)
                                                   || (uFlags & SWP_FRAMECHANGED))) {
        // The old rectangle is already in the parent's client pixels, as invalidate is given it. A
        // top-level window has no parent and skips this.
        if (auto p = findLocal(w->parent))
            invalidate(*p, &old, true, true);
        if (w->surface)
            paintNonClient(*w);
        invalidate(*w, nullptr, true, true);
    }
    displayChanged(hWnd);
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    // Keeps z-order and activation; without bRepaint nothing is invalidated, though the move and
    // size messages still go out.
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    // The desktop's handle belongs to no window, so it is answered before the lookup that would
    // refuse it.
    if (hWnd == win32::desktopWindow() && lpRect != nullptr) {
        *lpRect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    auto w = need(hWnd);
    if (!w || lpRect == nullptr)
        return FALSE;
    POINT o = windowOrigin(*w);
    *lpRect = RECT{o.x, o.y, o.x + w->rect.right - w->rect.left, o.y + w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    if (hWnd == win32::desktopWindow() && lpRect != nullptr) {
        *lpRect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    auto w = need(hWnd);
    if (!w || lpRect == nullptr)
        return FALSE;
    // The corner is (0, 0) whatever the frame, since client coordinates start there; only the size
    // depends on it.
    RECT c = clientArea(*w);
    *lpRect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    auto w = need(hWnd);
    if (!w || lpPoint == nullptr)
        return FALSE;
    // For a captioned window at (100, 50) with a 1-pixel frame and no menu, client point (0, 0)
    // becomes (101, 69). ScreenToClient subtracts the same origin.
    POINT o = clientOriginOnScreen(*w);
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    auto w = need(hWnd);
    if (!w || lpPoint == nullptr)
        return FALSE;
    POINT o = clientOriginOnScreen(*w);
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    // A null window stands for the screen, whose origin stays (0, 0); each point then moves by the
    // difference of the two origins.
    POINT from{0, 0};
    POINT to{0, 0};
    if (hWndFrom != nullptr) {
        auto w = need(hWndFrom);
        if (!w)
            return 0;
        from = clientOriginOnScreen(*w);
    }
    if (hWndTo != nullptr) {
        auto w = need(hWndTo);
        if (!w)
            return 0;
        to = clientOriginOnScreen(*w);
    }
    int dx = from.x - to.x;
    int dy = from.y - to.y;
    for (UINT i = 0; lpPoints != nullptr && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // A result of 0 may also mean that the two origins are equal, so the error is cleared for
    // callers to tell this from a failed lookup.
    SetLastError(0);
    // Each shift is cut to 16 bits, so a negative one must be read back as a signed short: -5 is
    // packed as 0xFFFB.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// Takes the first visible top-level window under the point, then goes down from child to child
// until none holds it. Null when no window of this process is there.
HWND WindowFromPoint(POINT pt)
{
    auto tops = localWindows();
    // Top-most windows lie above the others.
    std::stable_partition(tops.begin(), tops.end(),
                          [](const std::shared_ptr<Window>& t) { return (t->exStyle & WS_EX_TOPMOST) != 0; });
    for (auto& t : tops) {
        if (!(t->style & WS_VISIBLE) || t->messageOnly || !PtInRect(&t->rect, pt))
            continue;
        auto w = t;
        // Of this thread's windows, one answering HTTRANSPARENT (a group box) is passed.
        auto passes = [&](const Window& c) { return answersTransparent(c, pt); };
        for (;;) {
            // The point stays in screen pixels and is converted anew at each level, as childAt
            // wants client pixels of the window it searches. Disabled children count as hits.
            POINT o = clientOriginOnScreen(*w);
            auto c = childAt(*w, POINT{pt.x - o.x, pt.y - o.y}, false, passes);
            if (!c)
                return w->hwnd;
            w = c;
        }
    }
    return nullptr;
}

// Looks at direct children only, topmost first, and skips hidden, disabled or transparent ones
// only where flags ask for it. A point outside the client area gives null; one inside that no
// child takes gives the parent itself.
HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags)
{
    auto w = need(hwnd);
    if (!w)
        return nullptr;
    RECT c = clientArea(*w);
    RECT client{0, 0, c.right - c.left, c.bottom - c.top};
    if (!PtInRect(&client, pt))
        return nullptr;
    std::vector<HWND> kids;
    {
        std::lock_guard lock(windowsLock());
        kids = w->children;
    }
    for (HWND k : kids) {
        auto kw = findLocal(k);
        if (!kw || !PtInRect(&kw->rect, pt))
            continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(kw->style & WS_VISIBLE))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (kw->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (kw->exStyle & WS_EX_TRANSPARENT))
            continue;
        return k;
    }
    return hwnd;
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT Point)
{
    return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL);
}

// Answers whether the window was disabled before the call, not whether the call worked; an unknown
// window gives FALSE as well.
BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    auto w = need(hWnd);
    if (!w)
        return FALSE;
    BOOL wasDisabled;
    {
        std::lock_guard lock(windowsLock());
        wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
        if (bEnable)
            w->style &= ~static_cast<DWORD>(WS_DISABLED);
        else
            w->style |= WS_DISABLED;
    }
    // Equal values mean a real change: disabled and now enabled, or enabled and now disabled.
    // Asking for the state the window already has sends nothing.
    if (static_cast<bool>(wasDisabled) == static_cast<bool>(bEnable)) {
        // A window being disabled first ends what it was tracking (an open menu, a
        // pressed button), as its input stops here.
        if (!bEnable)
            deliver(hWnd, WM_CANCELMODE, 0, 0);
        deliver(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd)
{
    // An unknown handle counts as not enabled, and unlike need this lookup sets no error.
    auto w = findLocal(hWnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

int GetSystemMetrics(int nIndex)
{
    SIZE s = screenSize();
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return s.cx;
    case SM_CYSCREEN: return s.cy;
    // The screen height less one caption, so 462 for the default height of 480.
    case SM_CYFULLSCREEN: return s.cy - kCaption;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXFRAME:
    // The same width as frameWidth gives a thick frame; the two have to change together.
    case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_MOUSEWHEELPRESENT: return 1;
    // An index not listed here answers 0, without an error.
    default: return 0;
    }
}

BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT)
{
    switch (uiAction) {
    // The work area is the whole screen, with no part set aside.
    case SPI_GETWORKAREA:
        // Leaving the switch means a missing output buffer, which ends in the invalid parameter
        // error at the bottom.
        if (pvParam == nullptr)
            break;
        *static_cast<RECT*>(pvParam) = RECT{0, 0, screenSize().cx, screenSize().cy};
        return TRUE;
    case SPI_GETWHEELSCROLLLINES:
        if (pvParam == nullptr)
            break;
        *static_cast<UINT*>(pvParam) = 3;
        return TRUE;
    default:
        // Every other action would change the machine's settings.
        journal("SystemParametersInfo", "action " + std::to_string(uiAction) + " parameter "
                                            + std::to_string(uiParam));
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
