// A top-level window's menu bar: where it lies in the non-client area and when it is
// laid out and drawn again. The menus module does the laying out and drawing.
#include <atomic>

#include "base/errors.h"
#include "base/last_error.h"
#include "kernel/thread.h"
#include "user/display_sink.h"
#include "user/geometry.h"
#include "user/menu_host.h"
#include "user_internal.h"

namespace win32::user {

namespace {

// The installed host measures and draws the bar, while each window's menuHeight records the strip
// kept for it above the client area. Attaching or changing a menu goes through refresh, which lays
// the bar out, reports a new client size, and repaints. With no host or no menu the height becomes
// 0 and nothing is drawn.
std::atomic<MenuHost*> menuHost{nullptr};

// The bar within the window's own rectangle.
RECT barInWindow(const Window& w)
{
    RECT c = clientArea(w);
    // With the client top at 50 and a height of 20, the bar runs from 30 to 50.
    return RECT{c.left, c.top - w.menuHeight, c.right, c.top};
}

}  // namespace

MenuHost* currentMenuHost()
{
    return menuHost.load();
}

bool layOutMenuBar(Window& w)
{
    MenuHost* host = menuHost.load();
    int width = 0;
    {
        std::lock_guard lock(windowsLock());
        // The width is measured as if there were no bar. The height is zeroed and restored under
        // one lock, so other holders of the lock never see the 0.
        int saved = w.menuHeight;
        w.menuHeight = 0;
        RECT c = clientArea(w);
        w.menuHeight = saved;
        width = c.right - c.left;
    }
    // The host is called with windowsLock released. The result tells the caller whether the height
    // changed.
    int h = w.menu != nullptr && host != nullptr ? host->barHeight(w.menu, width) : 0;
    std::lock_guard lock(windowsLock());
    bool changed = h != w.menuHeight;
    w.menuHeight = h;
    return changed;
}

void paintMenuBar(Window& w)
{
    MenuHost* host = menuHost.load();
    if (!w.surface || w.menu == nullptr || w.menuHeight <= 0 || host == nullptr)
        return;
    RECT bar = barInWindow(w);
    // The DC has its origin at the bar's corner and is clipped to the bar, so the host draws from
    // (0, 0).
    HDC dc = gdi::createSurfaceDC(w.surface, POINT{bar.left, bar.top}, {bar});
    host->paintBar(w.hwnd, w.menu, dc, bar.right - bar.left, bar.bottom - bar.top);
    DeleteDC(dc);
}

namespace {

// The bar laid out again and drawn; the client area told when it moved.
void refresh(const std::shared_ptr<Window>& w, RECT oldClient)
{
    // oldClient has to be measured before this call, which changes the client area.
    layOutMenuBar(*w);
    RECT c = clientArea(*w);
    bool resized = c.right - c.left != oldClient.right - oldClient.left
        || c.bottom - c.top != oldClient.bottom - oldClient.top;
    // Sent before painting, so the window knows its new size first. A bar growing from 0 to 20
    // takes 20 from the client height.
    if (resized)
        deliver(w->hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(c.right - c.left, c.bottom - c.top));
    if (w->surface)
        paintNonClient(*w);
    if (resized || c.top != oldClient.top)
        invalidate(*w, nullptr, true, true);
    displayChanged(w->hwnd);
}

}  // namespace

}  // namespace win32::user

namespace win32 {

using namespace user;

void setMenuHost(MenuHost* host)
{
    menuHost = host;
}

MenuHost* installedMenuHost()
{
    return menuHost.load();
}

bool attachMenu(HWND hWnd, HMENU menu)
{
    auto w = findLocal(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (w->parent != nullptr || (w->style & WS_CHILD)) {
        SetLastError(ERROR_CHILD_WINDOW_MENU);
        return false;
    }
    // Taken before the menu is replaced, for refresh to compare with. A null menu removes the bar.
    RECT old = clientArea(*w);
    {
        std::lock_guard lock(windowsLock());
        w->menu = menu;
    }
    refresh(w, old);
    return true;
}

HMENU windowMenu(HWND hWnd)
{
    auto w = findLocal(hWnd);
    if (!w || w->parent != nullptr)
        return nullptr;
    std::lock_guard lock(windowsLock());
    return w->menu;
}

void menuBarChanged(HWND hWnd)
{
    auto w = findLocal(hWnd);
    if (!w || w->menu == nullptr)
        return;
    // For a menu whose contents changed under the same handle; the argument is the client area
    // before the new layout.
    refresh(w, clientArea(*w));
}

bool menuBarRect(HWND hWnd, RECT& screen)
{
    auto w = findLocal(hWnd);
    if (!w || w->menu == nullptr || w->menuHeight <= 0 || w->parent != nullptr)
        return false;
    RECT r = barInWindow(*w);
    // A top-level window's rect is in screen coordinates, so its corner is the offset. When false
    // is returned, screen is left untouched.
    OffsetRect(&r, w->rect.left, w->rect.top);
    screen = r;
    return true;
}

}  // namespace win32
