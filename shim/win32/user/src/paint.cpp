// The paint cycle: update rectangles per window, WM_PAINT when the queue is empty,
// BeginPaint/EndPaint, window and screen DCs, and composing the screen.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "base/errors.h"
#include "base/last_error.h"
#include "gdi/text_record.h"
#include "kernel/thread.h"
#include "user/display_sink.h"
#include "user/paint.h"
#include "user_internal.h"

namespace win32::user {

namespace {

// An empty list gives an all-zero rectangle. UnionRect ignores an empty operand, so the zero start
// value does not pull the bounds towards the origin.
RECT boundsOf(const std::vector<RECT>& rs)
{
    RECT b{0, 0, 0, 0};
    for (const RECT& r : rs)
        UnionRect(&b, &b, &r);
    return b;
}

// The client area moved to 0,0. Update rectangles are kept in these coordinates, so a window can
// move without touching them.
RECT clientBounds(const Window& w)
{
    RECT c = clientArea(w);
    return RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

// A window DC for the text record: what of the client area shows, on the screen too.
void tagForTexts(HDC dc, const Window& w, const Window& top)
{
    std::vector<RECT> shows = visibleClient(w);
    // The screen in the top-level window's own coordinates, to match the rectangles from
    // visibleClient. With the window at left 100 on a screen 1024 wide, it runs from -100 to 924.
    RECT screen{-top.rect.left, -top.rect.top, GetSystemMetrics(SM_CXSCREEN) - top.rect.left,
                GetSystemMetrics(SM_CYSCREEN) - top.rect.top};
    std::vector<RECT> cut;
    for (const RECT& r : shows) {
        RECT i;
        if (IntersectRect(&i, &r, &screen))
            cut.push_back(i);
    }
    gdi::tagWindowDC(dc, w.hwnd, std::move(cut));
}

// Looks the handle up and sets the last error when there is no such window, so callers only return
// their own failure value. It does not check which thread the window belongs to.
std::shared_ptr<Window> ownOrFail(HWND h)
{
    auto w = findLocal(h);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

}  // namespace

// Adds a client rectangle, or the whole client area for null, to the window's update list and
// passes it on to the children. The window's thread is woken only if something new was added,
// since a wait may then have a WM_PAINT to return for.
void invalidate(Window& w, const RECT* clientRect, bool erase, bool children)
{
    RECT all = clientBounds(w);
    RECT r = all;
    // A rectangle wholly outside the client area ends here: no erase is noted and no child is
    // visited.
    if (clientRect != nullptr && !IntersectRect(&r, clientRect, &all))
        return;
    bool added = false;
    std::vector<HWND> kids;
    {
        std::lock_guard lock(windowsLock());
        // Rectangles already covered add nothing; the rest are kept as they come.
        std::vector<RECT> rest{r};
        // What remains is the part not yet waiting. If 0..10 across is already listed and 0..20
        // comes in, only 10..20 is added, so the list holds no overlaps from repeated calls.
        for (const RECT& u : w.update)
            subtractRect(rest, u);
        if (!rest.empty()) {
            w.update.insert(w.update.end(), rest.begin(), rest.end());
            added = true;
        }
        // Noted even when no rectangle was added: a later call may ask for the erase that an
        // earlier one did not.
        if (erase)
            w.eraseWaiting = true;
        // What the window paints reaches under its transparent children: they
        // paint again over it.
        kids = w.children;
    }
    // Works on the copy of the child list, because each recursive call takes windowsLock itself.
    for (HWND k : kids) {
        auto c = findLocal(k);
        if (!c || (!children && !(c->exStyle & WS_EX_TRANSPARENT)))
            continue;
        // From this window's client coordinates to the child's. With the child at left 30 and its
        // client area 2 further in, x 50 here becomes 18 there. The recursive call then clips to
        // the child.
        RECT cr = r;
        RECT area = clientArea(*c);
        OffsetRect(&cr, -(c->rect.left + area.left), -(c->rect.top + area.top));
        invalidate(*c, &cr, erase, children);
    }
    if (added) {
        if (auto q = queueOf(w.tid))
            q->wake();
    }
}

// Finds the first visible window of the thread with something to paint, or null. It changes
// nothing, so the same window is returned until its update list is emptied. A filter matches that
// one window, not its children.
HWND paintWaiting(DWORD tid, HWND filter)
{
    // Parents before their children, so a child paints over a fresh background,
    // and transparent children after their siblings, which show through them.
    std::vector<std::shared_ptr<Window>> order;
    for (auto& t : localWindows()) {
        // Depth first with a stack: a window is listed when popped, then its children are pushed,
        // so a child's whole subtree comes before its next sibling.
        std::vector<std::shared_ptr<Window>> stack{t};
        while (!stack.empty()) {
            auto w = stack.back();
            stack.pop_back();
            order.push_back(w);
            std::lock_guard lock(windowsLock());
            std::vector<std::shared_ptr<Window>> kids;
            for (HWND k : w->children) {
                if (auto c = findLocal(k))
                    kids.push_back(c);
            }
            std::stable_partition(kids.begin(), kids.end(), [](const std::shared_ptr<Window>& c) {
                return !(c->exStyle & WS_EX_TRANSPARENT);
            });
            // Pushed in reverse because the last one pushed is popped first. Children T
            // (transparent), B are partitioned to B, T, pushed as T, B, and so listed as B, then
            // T.
            stack.insert(stack.end(), kids.rbegin(), kids.rend());
        }
    }
    for (auto& w : order) {
        // Windows of other threads are collected as well and dropped here, since a child may
        // belong to another thread than its parent.
        if (w->tid != tid || !reallyVisible(*w))
            continue;
        if (filter != nullptr && w->hwnd != filter)
            continue;
        std::lock_guard lock(windowsLock());
        if (!w->update.empty())
            return w->hwnd;
    }
    return nullptr;
}

}  // namespace win32::user

using namespace win32;
using namespace win32::user;

// A null window invalidates each local top-level window with its children, and lpRect is ignored
// then. Otherwise children are included unless the window has WS_CLIPCHILDREN.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
{
    if (hWnd == nullptr) {
        for (auto& t : localWindows())
            invalidate(*t, nullptr, bErase, true);
        return TRUE;
    }
    auto w = ownOrFail(hWnd);
    if (!w)
        return FALSE;
    invalidate(*w, lpRect, bErase, !(w->style & WS_CLIPCHILDREN));
    return TRUE;
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    if (hRgn == nullptr)
        return InvalidateRect(hWnd, nullptr, bErase);
    auto w = ownOrFail(hWnd);
    if (!w)
        return FALSE;
    if (GetObjectType(hRgn) != OBJ_REGION) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Each rectangle of the region is clipped and added on its own, so gaps between them stay
    // valid. An empty region adds nothing and still succeeds.
    for (const RECT& r : gdi::regionRects(hRgn))
        invalidate(*w, &r, bErase, !(w->style & WS_CLIPCHILDREN));
    return TRUE;
}

// Takes the rectangle, or everything for null, off the window's update list. Children keep theirs.
BOOL ValidateRect(HWND hWnd, const RECT* lpRect)
{
    auto w = ownOrFail(hWnd);
    if (!w)
        return FALSE;
    std::lock_guard lock(windowsLock());
    if (lpRect == nullptr) {
        w->update.clear();
    } else {
        subtractRect(w->update, *lpRect);
    }
    // The erase is forgotten only when nothing is left to paint; after a partial validation the
    // rest still needs its background.
    if (w->update.empty())
        w->eraseWaiting = false;
    return TRUE;
}

// Reports the bounding box of what waits and leaves it waiting. The box can cover more than the
// update rectangles: two opposite corners give the whole area between them.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL)
{
    auto w = ownOrFail(hWnd);
    if (!w)
        return FALSE;
    std::lock_guard lock(windowsLock());
    RECT b = boundsOf(w->update);
    if (lpRect != nullptr)
        *lpRect = b;
    return !IsRectEmpty(&b);
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT ps)
{
    auto w = ownOrFail(hWnd);
    if (!w || ps == nullptr)
        return nullptr;
    auto top = topOf(w);
    if (!top || !top->surface) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<RECT> update;
    bool erase;
    {
        std::lock_guard lock(windowsLock());
        // Taking the list validates the window. It happens before any drawing, so whatever is
        // invalidated from here on, even by the WM_ERASEBKGND handler below, goes into a new list
        // and brings another WM_PAINT.
        update.swap(w->update);
        erase = w->eraseWaiting;
        w->eraseWaiting = false;
    }
    POINT o = clientOriginInTop(*w);
    // Drawing reaches only what waited to be painted and shows.
    std::vector<RECT> clip;
    for (const RECT& v : visibleClient(*w)) {
        for (RECT u : update) {
            // Update rectangles are in client coordinates, the visible ones in those of the
            // top-level window, whose surface is drawn on. With the client origin at 4,24, an
            // update at 0,0 lands at 4,24.
            OffsetRect(&u, o.x, o.y);
            RECT i;
            if (IntersectRect(&i, &v, &u))
                clip.push_back(i);
        }
    }
    *ps = PAINTSTRUCT{};
    ps->hdc = gdi::createSurfaceDC(top->surface, o, std::move(clip));
    if (gdi::textRecording()) {
        gdi::textsPaintedOver(hWnd, update);
        tagForTexts(ps->hdc, *w, *top);
    }
    // rcPaint stays in client coordinates, as the DC's origin is the client origin.
    ps->rcPaint = boundsOf(update);
    ps->fErase = TRUE;
    // Sent once the DC and rcPaint are filled in, because the handler draws through this DC, and
    // with windowsLock released, because it may call back into these functions. A nonzero answer
    // means the background is done, so fErase becomes FALSE.
    if (erase)
        ps->fErase = deliver(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) == 0;
    return ps->hdc;
}

// The window was already validated by BeginPaint; what is left is to delete the DC and tell the
// display sink that there are new pixels.
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* ps)
{
    if (ps == nullptr)
        return FALSE;
    DeleteDC(ps->hdc);
    displayChanged(hWnd);
    return TRUE;
}

// Calls the window procedure directly with WM_PAINT, ahead of whatever is posted. The lock covers
// only the look at the list, since the handler's BeginPaint takes it again.
BOOL UpdateWindow(HWND hWnd)
{
    auto w = ownOrFail(hWnd);
    if (!w)
        return FALSE;
    bool waiting;
    {
        std::lock_guard lock(windowsLock());
        waiting = !w->update.empty();
    }
    if (waiting && reallyVisible(*w))
        deliver(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

// The steps run in a fixed order: invalidate, frame, validate, paint now. So RDW_INVALIDATE with
// RDW_UPDATENOW has the new area painted before the call returns.
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags)
{
    if (hrgnUpdate != nullptr && GetObjectType(hrgnUpdate) != OBJ_REGION) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (hWnd == nullptr) {
        // The same rectangle or region goes to each top-level window and is read in that window's
        // own client coordinates.
        for (auto& t : localWindows())
            RedrawWindow(t->hwnd, lprcUpdate, hrgnUpdate, flags | RDW_ALLCHILDREN);
        return TRUE;
    }
    auto w = ownOrFail(hWnd);
    if (!w)
        return FALSE;
    bool children = (flags & RDW_ALLCHILDREN) != 0
        || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    // The rectangles the call acts on: the region's, the rectangle, or the whole.
    std::vector<RECT> parts;
    // A region wins over a rectangle. An empty region is not the whole window: parts stays empty
    // and nothing is invalidated or validated.
    bool whole = hrgnUpdate == nullptr && lprcUpdate == nullptr;
    if (hrgnUpdate != nullptr)
        parts = gdi::regionRects(hrgnUpdate);
    else if (lprcUpdate != nullptr)
        parts.push_back(*lprcUpdate);
    if (flags & RDW_INVALIDATE) {
        if (whole)
            invalidate(*w, nullptr, (flags & RDW_ERASE) != 0, children);
        for (const RECT& r : parts)
            invalidate(*w, &r, (flags & RDW_ERASE) != 0, children);
    }
    if (flags & RDW_FRAME)
        paintNonClient(*topOf(w));
    if (flags & RDW_VALIDATE) {
        if (whole)
            ValidateRect(hWnd, nullptr);
        for (const RECT& r : parts)
            ValidateRect(hWnd, &r);
    }
    if (flags & RDW_UPDATENOW) {
        UpdateWindow(hWnd);
        if (children) {
            std::vector<HWND> kids;
            {
                std::lock_guard lock(windowsLock());
                kids = w->children;
            }
            // Without RDW_INVALIDATE the children only paint what already waits. The list is a
            // copy because handlers run in between; a child destroyed meanwhile fails its lookup
            // and is passed over.
            for (HWND k : kids)
                RedrawWindow(k, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
    }
    return TRUE;
}

// Inverts every second pixel of the frame, so drawing the same rectangle again restores what was
// there.
BOOL DrawFocusRect(HDC hDC, const RECT* lprc)
{
    if (lprc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (GetObjectType(hDC) != OBJ_DC && GetObjectType(hDC) != OBJ_MEMDC) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    RECT r = *lprc;
    if (IsRectEmpty(&r))
        return TRUE;
    auto flip = [&](int x, int y) {
        POINT d{x, y};
        LPtoDP(hDC, &d, 1);
        // The pattern follows device coordinates, not the rectangle's corner. A negative odd sum
        // gives -1, which this test also catches.
        if ((d.x + d.y) % 2 != 0)
            return;
        COLORREF c = GetPixel(hDC, x, y);
        // Flipping all 24 colour bits undoes itself: 0x123456 becomes 0xEDCBA9 and then 0x123456
        // again. A pixel visited twice would therefore vanish from the frame.
        if (c != CLR_INVALID)
            SetPixelV(hDC, x, y, c ^ 0xFFFFFF);
    };
    // Each frame pixel once, also where the rectangle is 1 pixel wide or high.
    for (int x = r.left; x < r.right; ++x) {
        flip(x, r.top);
        if (r.bottom - 1 != r.top)
            flip(x, r.bottom - 1);
    }
    // The corners belong to the loop above. A 4 by 3 rectangle visits 8 pixels there and 2 here,
    // 10 in all.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        flip(r.left, y);
        if (r.right - 1 != r.left)
            flip(r.right - 1, y);
    }
    return TRUE;
}

namespace {

// Held while the shared screen surface is made and composed, so two threads do not compose into it
// at once.
std::mutex screenMutex;
// Neither the sink nor the overlay is owned here: whoever sets one keeps it alive while it is set.
// Readers load the pointer once, so the null test and the call use the same object.
std::atomic<DisplaySink*> sink{nullptr};
std::atomic<ScreenOverlay*> overlay{nullptr};
// One surface for the process, made by the first composeScreen and handed to its callers without a
// copy.
std::shared_ptr<gdi::Surface> screen;

}  // namespace

namespace win32 {

void setDisplaySink(DisplaySink* s)
{
    sink = s;
}

void setScreenOverlay(ScreenOverlay* o)
{
    overlay = o;
}

void mergeScreenOverlay(gdi::Surface& pixels, POINT origin)
{
    if (ScreenOverlay* o = overlay.load())
        o->merge(pixels, origin);
}

void screenOverlayChanged()
{
    // Null stands for no particular window.
    if (DisplaySink* s = sink.load())
        s->topLevelChanged(nullptr);
}

void displayPointerSet(POINT screen)
{
    if (DisplaySink* s = sink.load())
        s->pointerSet(screen);
}

// Reports a change in a window or child as one of its top-level window. A handle that is not
// found, such as one just destroyed, is passed on as it is.
void displayChanged(HWND hwnd)
{
    DisplaySink* s = sink.load();
    if (s == nullptr)
        return;
    auto w = findLocal(hwnd);
    auto top = w ? topOf(w) : nullptr;
    s->topLevelChanged(top ? top->hwnd : hwnd);
}

// Redraws the shared screen surface from the local top-level windows. Anything drawn straight on
// it, through GetDC(nullptr) for example, lasts until the next call clears it.
std::shared_ptr<gdi::Surface> composeScreen()
{
    int sw = GetSystemMetrics(SM_CXSCREEN);
    int sh = GetSystemMetrics(SM_CYSCREEN);
    std::lock_guard lock(screenMutex);
    if (!screen)
        screen = std::make_shared<gdi::Surface>(sw, sh);
    auto tops = localWindows();
    // The list runs from front to back and is painted from its end, so the front window is copied
    // last. With B topmost, A, B, C becomes B, A, C and is painted C, A, B.
    std::stable_partition(tops.begin(), tops.end(),
                          [](const std::shared_ptr<Window>& t) { return (t->exStyle & WS_EX_TOPMOST) != 0; });
    std::lock_guard slock(screen->lock);
    std::fill(screen->pixels.begin(), screen->pixels.end(), 0);
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        auto& t = *it;
        if (!t->surface || !(t->style & WS_VISIBLE) || (t->style & WS_MINIMIZE) || t->messageOnly)
            continue;
        std::lock_guard tl(t->surface->lock);
        for (int y = 0; y < t->surface->height; ++y) {
            // A window may lie partly off the screen; rows and columns outside are skipped, as
            // writing them would leave the surface.
            int sy = t->rect.top + y;
            if (sy < 0 || sy >= sh)
                continue;
            for (int x = 0; x < t->surface->width; ++x) {
                int sx = t->rect.left + x;
                if (sx >= 0 && sx < sw)
                    screen->row(sy)[sx] = t->surface->row(y)[x];
            }
        }
    }
    return screen;
}

// Copies a window's rectangle out of its top-level window's surface. Other top-level windows
// covering it on screen do not show. Null if the window or its surface is missing.
std::shared_ptr<gdi::Surface> captureWindow(HWND hWnd)
{
    auto w = findLocal(hWnd);
    if (!w)
        return nullptr;
    auto top = topOf(w);
    if (!top || !top->surface)
        return nullptr;
    RECT r = rectInTop(*w);
    auto out = std::make_shared<gdi::Surface>(r.right - r.left, r.bottom - r.top);
    std::lock_guard lock(top->surface->lock);
    for (int y = 0; y < out->height; ++y)
        for (int x = 0; x < out->width; ++x) {
            int sx = r.left + x;
            int sy = r.top + y;
            if (sx >= 0 && sy >= 0 && sx < top->surface->width && sy < top->surface->height)
                out->row(y)[x] = top->surface->row(sy)[sx];
        }
    return out;
}

}  // namespace win32

HWND GetDesktopWindow()
{
    return win32::desktopWindow();
}

// A null window draws on the shared screen surface, the desktop window on a private copy, and any
// other on its top-level surface, clipped to what shows of its client area.
HDC GetDC(HWND hWnd)
{
    if (hWnd == nullptr) {
        auto s = composeScreen();
        return gdi::createSurfaceDC(s, POINT{0, 0}, {RECT{0, 0, s->width, s->height}});
    }
    if (hWnd == win32::desktopWindow()) {
        // A copy: what was on screen when the DC was made, whatever is drawn after.
        auto screen = composeScreen();
        // Keeps another thread's composeScreen from clearing the pixels halfway through the copy.
        std::lock_guard lock(screen->lock);
        auto s = std::make_shared<gdi::Surface>(screen->width, screen->height);
        s->pixels = screen->pixels;
        s->bits = gdi::screenBits();
        return gdi::createSurfaceDC(s, POINT{0, 0}, {RECT{0, 0, s->width, s->height}});
    }
    auto w = ownOrFail(hWnd);
    if (!w)
        return nullptr;
    auto top = topOf(w);
    if (!top || !top->surface) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HDC dc = gdi::createSurfaceDC(top->surface, clientOriginInTop(*w), visibleClient(*w));
    if (gdi::textRecording())
        tagForTexts(dc, *w, *top);
    return dc;
}

int ReleaseDC(HWND hWnd, HDC hDC)
{
    int r = DeleteDC(hDC) ? 1 : 0;
    // Drawing through a window DC is reported to the sink only here, at release.
    if (hWnd != nullptr && hWnd != win32::desktopWindow())
        displayChanged(hWnd);
    return r;
}

DWORD GetSysColor(int nIndex)
{
    switch (nIndex) {
    case COLOR_MENU: return RGB(192, 192, 192);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    default: return RGB(192, 192, 192);
    }
}

// Makes one brush per index and returns the same handle each time, so callers must not delete it.
// If creation fails, the empty slot is tried again at the next call.
HBRUSH GetSysColorBrush(int nIndex)
{
    static std::mutex m;
    static std::map<int, HBRUSH> brushes;
    std::lock_guard lock(m);
    auto& b = brushes[nIndex];
    if (b == nullptr)
        b = CreateSolidBrush(GetSysColor(nIndex));
    return b;
}
