// Window classes and windows of this process. A window belongs to the thread that
// made it; its procedure runs only there. Top-level windows are also entered in the
// runtime folder, so other programs find them.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "base/errors.h"
#include "base/last_error.h"
#include "kernel/process.h"
#include "kernel/thread.h"
#include "user/display_sink.h"
#include "user/input.h"
#include "user/menu_host.h"
#include "user/paint.h"
#include "gdi/text_record.h"
#include "user_internal.h"

namespace win32::user {

namespace {

std::recursive_mutex windowsMutex;
std::map<HWND, std::shared_ptr<Window>> windows;
std::vector<HWND> topOrder;  // this process's top-level windows, newest first
std::map<std::string, std::shared_ptr<WindowClass>> classes;  // by lower-case name
ATOM nextAtom = 0xC000;
HWND foreground = nullptr;

}  // namespace

std::recursive_mutex& windowsLock()
{
    return windowsMutex;
}

// Moves h within its siblings (children of its parent, or this process's top-level
// windows): after names the sibling it goes below; HWND_TOP, HWND_BOTTOM.
void restack(HWND h, HWND after)
{
    std::lock_guard lock(windowsMutex);
    auto w = findLocal(h);
    if (!w)
        return;
    std::vector<HWND>* list = &topOrder;
    if (auto p = findLocal(w->parent))
        list = &p->children;
    auto& v = *list;
    auto it = std::find(v.begin(), v.end(), h);
    if (it == v.end())
        return;
    v.erase(it);
    if (after == HWND_TOP || after == HWND_TOPMOST) {
        v.insert(v.begin(), h);
    } else if (after == HWND_BOTTOM || after == HWND_NOTOPMOST) {
        v.push_back(h);
    } else {
        auto a = std::find(v.begin(), v.end(), after);
        v.insert(a == v.end() ? v.begin() : a + 1, h);
    }
}

std::string foldCase(const char* s)
{
    std::string r = s ? s : "";
    for (auto& c : r) {
        unsigned char u = static_cast<unsigned char>(c);
        // Code page 1252: ASCII and the Latin-1 capitals fold alike.
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
            c = static_cast<char>(u + 32);
    }
    return r;
}

namespace {

std::shared_ptr<WindowClass> findClass(const char* name)
{
    std::lock_guard lock(windowsMutex);
    // A class named by atom (MAKEINTATOM).
    auto v = reinterpret_cast<std::uintptr_t>(name);
    if (v != 0 && v < 0x10000) {
        for (auto& [n, c] : classes) {
            if (c->atom == v)
                return c;
        }
        return nullptr;
    }
    auto it = classes.find(foldCase(name));
    return it == classes.end() ? nullptr : it->second;
}

// The procedure of a window of the calling thread's, or null.
std::shared_ptr<Window> ownWindow(HWND h)
{
    auto w = findLocal(h);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return w;
}

// What a child covered shows again in its parent.
void exposeParent(const Window& w)
{
    if (auto p = findLocal(w.parent)) {
        RECT r = w.rect;
        invalidate(*p, &r, true, true);
    }
}

void removeWindow(HWND h)
{
    std::shared_ptr<Window> w;
    {
        std::lock_guard lock(windowsMutex);
        auto it = windows.find(h);
        if (it == windows.end())
            return;
        w = it->second;
        windows.erase(it);
        topOrder.erase(std::remove(topOrder.begin(), topOrder.end(), h), topOrder.end());
        if (auto p = findLocal(w->parent)) {
            auto& c = p->children;
            c.erase(std::remove(c.begin(), c.end(), h), c.end());
        }
        if (foreground == h)
            foreground = nullptr;
    }
    noteDestroyed(h);
    if (gdi::textRecording())
        gdi::forgetTexts(h);
    if (auto q = queueOf(w->tid)) {
        std::lock_guard lock(q->m);
        auto& ts = q->timers;
        ts.erase(std::remove_if(ts.begin(), ts.end(), [&](const Timer& t) { return t.hwnd == h; }),
                 ts.end());
    }
    unpublishWindow(*w);
}

void destroyTree(HWND h, bool sendMessages)
{
    auto w = findLocal(h);
    if (!w || w->destroying)
        return;
    w->destroying = true;
    if (sendMessages)
        deliver(h, WM_DESTROY, 0, 0);
    std::vector<HWND> kids;
    {
        std::lock_guard lock(windowsMutex);
        kids = w->children;
        // Owned windows go with their owner.
        for (auto& [oh, ow] : windows) {
            if (ow->owner == h && ow->parent == nullptr)
                kids.push_back(oh);
        }
    }
    for (HWND k : kids)
        destroyTree(k, sendMessages);
    if (sendMessages)
        deliver(h, WM_NCDESTROY, 0, 0);
    if (w->style & WS_VISIBLE)
        exposeParent(*w);
    removeWindow(h);
    if (w->parent == nullptr)
        displayChanged(h);
}

}  // namespace

// SC_MOVE: the window follows the pointer, from where it is now, until the left
// button goes up (Escape puts it back).
void moveWithMouse(HWND h)
{
    h = rootOf(h);
    RECT start;
    POINT from;
    if (!GetWindowRect(h, &start) || !GetCursorPos(&from) || !(GetAsyncKeyState(VK_LBUTTON) & 0x8000))
        return;
    SetCapture(h);
    auto place = [&](POINT p) {
        SetWindowPos(h, nullptr, start.left + p.x - from.x, start.top + p.y - from.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (;;) {
        MSG m;
        BOOL got = GetMessageA(&m, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0)
                PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.message == WM_MOUSEMOVE) {
            place(m.pt);
        } else if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
            place(m.pt);
            break;
        } else if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            place(from);
            break;
        } else if ((m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST) && m.message != WM_KEYDOWN
                   && m.message != WM_KEYUP && m.message != WM_CHAR) {
            DispatchMessageA(&m);
        }
        if (GetCapture() != h || !IsWindow(h))
            break;
    }
    if (GetCapture() == h)
        ReleaseCapture();
}

// A press on the close box: SC_CLOSE when the button goes up over the box again.
static void trackCloseBox(HWND h)
{
    SetCapture(h);
    for (;;) {
        MSG m;
        BOOL got = GetMessageA(&m, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0)
                PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
            if (GetCapture() == h)
                ReleaseCapture();
            auto w = findLocal(h);
            RECT box;
            POINT at{m.pt.x - (w ? w->rect.left : 0), m.pt.y - (w ? w->rect.top : 0)};
            if (w && closeBox(*w, box) && PtInRect(&box, at))
                SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
            return;
        }
        if ((m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST) && m.message != WM_KEYDOWN
            && m.message != WM_KEYUP && m.message != WM_CHAR)
            DispatchMessageA(&m);
        if (GetCapture() != h || !IsWindow(h))
            break;
    }
    if (GetCapture() == h)
        ReleaseCapture();
}

HWND rootOf(HWND h)
{
    auto w = findLocal(h);
    for (int depth = 0; w && w->parent != nullptr && depth < 64; ++depth) {
        auto p = findLocal(w->parent);
        if (!p)
            break;
        w = p;
    }
    return w ? w->hwnd : h;
}

std::shared_ptr<Window> findLocal(HWND h)
{
    if (h == nullptr)
        return nullptr;
    std::lock_guard lock(windowsMutex);
    auto it = windows.find(h);
    return it == windows.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Window>> localWindows()
{
    std::lock_guard lock(windowsMutex);
    std::vector<std::shared_ptr<Window>> r;
    for (HWND h : topOrder) {
        auto it = windows.find(h);
        if (it != windows.end())
            r.push_back(it->second);
    }
    return r;
}

LRESULT deliver(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    auto w = findLocal(h);
    if (!w || w->tid != GetCurrentThreadId())
        return 0;
    switch (msg) {
    case kShowWindow: return ShowWindow(h, static_cast<int>(wp));
    case kIsIconic: return IsIconic(h);
    case kSetForeground: return SetForegroundWindow(h);
    case kLastActivePopup: return reinterpret_cast<LRESULT>(GetLastActivePopup(h));
    case kActivate: return reinterpret_cast<LRESULT>(SetActiveWindow(h));
    case kIsVisible: return IsWindowVisible(h);
    case kGetLong: return GetWindowLongPtrA(h, static_cast<int>(wp));
    case kSetLong: return SetWindowLongPtrA(h, static_cast<int>(wp), lp);
    case kFrameChanged: return SetWindowPos(h, nullptr, 0, 0, 0, 0, static_cast<UINT>(wp));
    default: break;
    }
    WNDPROC proc = w->proc;
    return proc ? proc(h, msg, wp, lp) : DefWindowProcA(h, msg, wp, lp);
}

void destroyThreadWindows(DWORD tid)
{
    std::vector<HWND> mine;
    {
        std::lock_guard lock(windowsMutex);
        for (auto& [h, w] : windows) {
            if (w->tid == tid)
                mine.push_back(h);
        }
    }
    // The thread has ended: its procedures are not called any more.
    for (HWND h : mine)
        destroyTree(h, false);
}

}  // namespace win32::user

using namespace win32;
using namespace win32::user;

ATOM RegisterClassExA(const WNDCLASSEXA* c)
{
    if (c == nullptr || c->lpszClassName == nullptr || c->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(windowsMutex);
    std::string key = foldCase(c->lpszClassName);
    if (classes.count(key) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>(
        WindowClass{nextAtom++, c->lpszClassName, c->lpfnWndProc, c->style, c->cbWndExtra, c->hInstance,
                    c->hbrBackground, c->hCursor});
    classes[key] = cls;
    return cls->atom;
}

ATOM RegisterClassA(const WNDCLASSA* c)
{
    if (c == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXA ex{sizeof ex,       c->style,   c->lpfnWndProc,   c->cbClsExtra,
                   c->cbWndExtra,   c->hInstance, c->hIcon,        c->hCursor,
                   c->hbrBackground, c->lpszMenuName, c->lpszClassName, nullptr};
    return RegisterClassExA(&ex);
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE)
{
    std::lock_guard lock(windowsMutex);
    if (classes.erase(foldCase(lpClassName)) == 0) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR lpClassName, WNDCLASSA* out)
{
    auto c = findClass(lpClassName);
    if (!c || out == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *out = WNDCLASSA{c->style, c->proc, 0, c->wndExtra, c->instance, nullptr, c->cursor, c->background, nullptr,
                     c->name.c_str()};
    return TRUE;
}

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                     int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                     LPVOID lpParam)
{
    auto cls = findClass(lpClassName);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    bool messageOnly = hWndParent == HWND_MESSAGE;
    HWND parent = nullptr;
    HWND owner = nullptr;
    if (!messageOnly && hWndParent != nullptr) {
        if (!IsWindow(hWndParent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // WS_POPUP wins over WS_CHILD; a pop-up's owner is always a top-level window.
        if ((dwStyle & (WS_CHILD | WS_POPUP)) == WS_CHILD) {
            parent = hWndParent;
        } else {
            owner = hWndParent;
            while (auto ow = findLocal(owner)) {
                if (!ow->parent) break;
                owner = ow->parent;
            }
        }
    } else if ((dwStyle & (WS_CHILD | WS_POPUP)) == WS_CHILD) {
        SetLastError(ERROR_INVALID_PARAMETER);  // a child needs its parent
        return nullptr;
    }
    auto q = currentQueue();
    auto w = std::make_shared<Window>();
    w->hwnd = allocateHandle();
    w->cls = cls;
    w->proc = cls->proc;
    w->tid = GetCurrentThreadId();
    w->style = dwStyle;
    w->exStyle = dwExStyle;
    w->parent = parent;
    w->owner = owner;
    w->messageOnly = messageOnly;
    w->text = lpWindowName ? lpWindowName : "";
    if (parent != nullptr)
        w->id = reinterpret_cast<LONG_PTR>(hMenu);
    else if (MenuHost* host = currentMenuHost(); hMenu != nullptr && !messageOnly && host && host->isMenu(hMenu))
        w->menu = hMenu;
    if (X == CW_USEDEFAULT)
        X = Y = 0;
    if (nWidth == CW_USEDEFAULT) {
        nWidth = GetSystemMetrics(SM_CXSCREEN) / 2;
        nHeight = GetSystemMetrics(SM_CYSCREEN) / 2;
    }
    w->rect = RECT{X, Y, X + std::max(nWidth, 0), Y + std::max(nHeight, 0)};
    if (parent == nullptr && !messageOnly)
        w->surface = std::make_shared<gdi::Surface>(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
    layOutMenuBar(*w);
    HWND h = w->hwnd;
    {
        std::lock_guard lock(windowsMutex);
        windows[h] = w;
        if (parent != nullptr) {
            if (auto p = findLocal(parent))
                p->children.push_back(h);
        } else if (!messageOnly) {
            topOrder.insert(topOrder.begin(), h);
        }
        // A menu's window never becomes its owner's active pop-up: it takes no
        // activation, and what asks for the owner's pop-up (a lock, a restore) means
        // a dialog or the owner itself.
        if (owner != nullptr && !(w->cls && w->cls->name == "#32768")) {
            if (auto o = findLocal(owner))
                o->lastPopup = h;
        }
    }
    q->ownsWindows = true;
    if (parent == nullptr && !messageOnly)
        w->fileFd = publishWindow(*w);
    CREATESTRUCTA cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X,
                     static_cast<LONG>(dwStyle), lpWindowName, lpClassName, dwExStyle};
    CBT_CREATEWNDA hookArgs{&cs, HWND_TOP};
    if (callCreateHooks(h, &hookArgs) != 0 || deliver(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0
        || deliver(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        destroyTree(h, true);
        return nullptr;
    }
    if (dwStyle & WS_VISIBLE) {
        if (w->surface)
            paintNonClient(*w);
        invalidate(*w, nullptr, true, true);
    }
    return h;
}

BOOL DestroyWindow(HWND hWnd)
{
    auto w = ownWindow(hWnd);
    if (!w)
        return FALSE;
    if (w->tid != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    destroyTree(hWnd, true);
    return TRUE;
}

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    switch (Msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hWnd, &ps) != nullptr)
            EndPaint(hWnd, &ps);
        else
            ValidateRect(hWnd, nullptr);
        return 0;
    }
    case WM_SETCURSOR: {
        // The parent decides first; then the class cursor in the client area.
        auto w = findLocal(hWnd);
        if (!w)
            return FALSE;
        if (w->parent != nullptr && SendMessageA(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(static_cast<HCURSOR>(w->cls->cursor != nullptr ? w->cls->cursor : LoadCursorA(nullptr, IDC_ARROW)));
            return TRUE;
        }
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        return FALSE;
    }
    case WM_ERASEBKGND: {
        auto w = findLocal(hWnd);
        if (!w || w->cls->background == nullptr)
            return 0;
        // A class brush may be a system colour index plus one.
        auto v = reinterpret_cast<std::uintptr_t>(w->cls->background);
        HBRUSH brush = v <= 31 ? GetSysColorBrush(static_cast<int>(v) - 1) : static_cast<HBRUSH>(w->cls->background);
        RECT r;
        GetClientRect(hWnd, &r);
        return FillRect(reinterpret_cast<HDC>(wParam), &r, brush) ? 1 : 0;
    }
    case WM_HELP: {
        // Unanswered, help goes up to the parent.
        auto w = findLocal(hWnd);
        return w && w->parent != nullptr ? SendMessageA(w->parent, WM_HELP, wParam, lParam) : 0;
    }
    case WM_SYSKEYUP:
        // Alt (or F10) pressed and let go alone opens the menu bar.
        if ((wParam == VK_MENU || wParam == VK_F10) && lastKeyDownTaken() == wParam)
            SendMessageA(rootOf(hWnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSCHAR: SendMessageA(rootOf(hWnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam)); return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MOVE) {
            moveWithMouse(hWnd);
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_KEYMENU) {
            HMENU menu = windowMenu(hWnd);
            if (MenuHost* host = currentMenuHost(); host && menu && IsWindowEnabled(hWnd))
                host->trackBar(hWnd, menu, POINT{0, 0}, false, static_cast<UINT>(lParam));
        }
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION) {
            SendMessageA(hWnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
            return 0;
        }
        if (wParam == HTCLOSE) {
            trackCloseBox(hWnd);
            return 0;
        }
        if (wParam == HTMENU) {
            HMENU menu = windowMenu(hWnd);
            if (MenuHost* host = currentMenuHost(); host && menu)
                host->trackBar(hWnd, menu, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, true, 0);
        }
        return 0;
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_CANCELMODE: {
        // The capture of the window, a child or a window it owns (a menu's) ends.
        HWND c = GetCapture();
        bool ours = c != nullptr && GetWindow(c, GW_OWNER) == hWnd;
        for (HWND p = c; p != nullptr && !ours; p = GetParent(p))
            ours = p == hWnd;
        if (ours)
            ReleaseCapture();
        return 0;
    }
    case WM_QUERYENDSESSION: return TRUE;
    case WM_SETTEXT: return SetWindowTextA(hWnd, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT: return GetWindowTextA(hWnd, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return GetWindowTextLengthA(hWnd);
    default: return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

namespace {

// The longs another program's window answers for: its styles and id.
bool remoteLong(int index)
{
    return index == GWL_STYLE || index == GWL_EXSTYLE || index == GWLP_ID;
}

}  // namespace

LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex)
{
    if (RemoteWindow rw; !findLocal(hWnd) && remoteLong(nIndex) && remoteWindow(hWnd, rw))
        return SendMessageA(hWnd, kGetLong, static_cast<WPARAM>(nIndex), 0);
    auto w = ownWindow(hWnd);
    if (!w)
        return 0;
    std::lock_guard lock(windowsMutex);
    switch (nIndex) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA: return w->userData;
    case GWLP_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->cls->instance);
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR v)
{
    if (RemoteWindow rw; !findLocal(hWnd) && (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) && remoteWindow(hWnd, rw))
        return SendMessageA(hWnd, kSetLong, static_cast<WPARAM>(nIndex), v);
    auto w = ownWindow(hWnd);
    if (!w)
        return 0;
    std::lock_guard lock(windowsMutex);
    LONG_PTR old = 0;
    switch (nIndex) {
    case GWLP_WNDPROC:
        // Subclassing: the old procedure is handed back for CallWindowProc.
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(v);
        break;
    case GWLP_USERDATA: old = w->userData; w->userData = v; break;
    case GWLP_ID: old = w->id; w->id = v; break;
    case GWL_STYLE: old = static_cast<LONG>(w->style); w->style = static_cast<DWORD>(v); break;
    case GWL_EXSTYLE: old = static_cast<LONG>(w->exStyle); w->exStyle = static_cast<DWORD>(v); break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
    SetLastError(0);
    return old;
}

LONG GetWindowLongA(HWND hWnd, int nIndex)
{
    return static_cast<LONG>(GetWindowLongPtrA(hWnd, nIndex));
}

LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong)
{
    return static_cast<LONG>(SetWindowLongPtrA(hWnd, nIndex, dwNewLong));
}

BOOL IsWindow(HWND hWnd)
{
    if (hWnd == nullptr)
        return FALSE;
    if (findLocal(hWnd))
        return TRUE;
    RemoteWindow rw;
    return remoteWindow(hWnd, rw) ? TRUE : FALSE;
}

HWND GetParent(HWND hWnd)
{
    auto w = ownWindow(hWnd);
    if (!w)
        return nullptr;
    return w->parent ? w->parent : w->owner;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent)
{
    auto w = ownWindow(hWndChild);
    if (!w)
        return nullptr;
    HWND old;
    {
        std::lock_guard lock(windowsMutex);
        old = w->parent;
        if (auto p = findLocal(old)) {
            auto& c = p->children;
            c.erase(std::remove(c.begin(), c.end(), hWndChild), c.end());
        }
        w->parent = hWndNewParent;
        if (auto p = findLocal(hWndNewParent))
            p->children.push_back(hWndChild);
    }
    // What it covered shows again; it paints in its new parent.
    if (w->style & WS_VISIBLE) {
        if (auto p = findLocal(old)) {
            RECT r = w->rect;
            invalidate(*p, &r, true, true);
        }
        invalidate(*w, nullptr, true, true);
    }
    return old;
}

HWND GetWindow(HWND hWnd, UINT uCmd)
{
    auto w = ownWindow(hWnd);
    if (!w)
        return nullptr;
    std::lock_guard lock(windowsMutex);
    if (uCmd == GW_OWNER)
        return w->owner;
    if (uCmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    std::vector<HWND> siblings;
    if (auto p = findLocal(w->parent))
        siblings = p->children;
    else
        siblings = topOrder;
    auto it = std::find(siblings.begin(), siblings.end(), hWnd);
    if (siblings.empty() || it == siblings.end())
        return nullptr;
    switch (uCmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

int GetDlgCtrlID(HWND hWnd)
{
    auto w = ownWindow(hWnd);
    return w ? static_cast<int>(w->id) : 0;
}

int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    std::string name;
    if (auto w = findLocal(hWnd)) {
        name = w->cls->name;
    } else {
        RemoteWindow rw;
        if (!remoteWindow(hWnd, rw)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        name = rw.cls;
    }
    if (lpClassName == nullptr || nMaxCount <= 0)
        return 0;
    int n = std::min(static_cast<int>(name.size()), nMaxCount - 1);
    std::memcpy(lpClassName, name.data(), n);
    lpClassName[n] = 0;
    return n;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    auto w = ownWindow(hWnd);
    if (!w)
        return FALSE;
    {
        std::lock_guard lock(windowsMutex);
        w->text = lpString ? lpString : "";
    }
    if (w->fileFd >= 0)
        updatePublished(*w);
    return TRUE;
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    std::string text;
    if (auto w = findLocal(hWnd)) {
        std::lock_guard lock(windowsMutex);
        text = w->text;
    } else {
        RemoteWindow rw;
        if (!remoteWindow(hWnd, rw)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        text = rw.title;
    }
    if (lpString == nullptr || nMaxCount <= 0)
        return 0;
    int n = std::min(static_cast<int>(text.size()), nMaxCount - 1);
    std::memcpy(lpString, text.data(), n);
    lpString[n] = 0;
    return n;
}

int GetWindowTextLengthA(HWND hWnd)
{
    char buf[1024];
    return GetWindowTextA(hWnd, buf, sizeof buf);
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    DWORD pid = 0;
    DWORD tid = 0;
    if (auto w = findLocal(hWnd)) {
        pid = GetCurrentProcessId();
        tid = w->tid;
    } else {
        RemoteWindow rw;
        if (remoteWindow(hWnd, rw)) {
            pid = static_cast<DWORD>(rw.pid);
            tid = rw.tid;
        }
    }
    if (lpdwProcessId != nullptr)
        *lpdwProcessId = pid;
    return tid;
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    for (auto& rw : runtimeWindows()) {
        if (!lpEnumFunc(rw.hwnd, lParam))
            return FALSE;
    }
    return TRUE;
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    auto w = ownWindow(hWndParent);
    if (!w)
        return FALSE;
    std::vector<HWND> kids;
    {
        std::lock_guard lock(windowsMutex);
        kids = w->children;
    }
    // Descendants too, each child before its own children.
    for (HWND k : kids) {
        if (!IsWindow(k))
            continue;
        if (!lpEnumFunc(k, lParam))
            return FALSE;
        if (auto kw = findLocal(k); kw && !kw->children.empty()
            && !EnumChildWindows(k, lpEnumFunc, lParam))
            return FALSE;
    }
    return TRUE;
}

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName)
{
    std::string cls = lpClassName ? foldCase(lpClassName) : "";
    for (auto& rw : runtimeWindows()) {
        if (lpClassName != nullptr && foldCase(rw.cls.c_str()) != cls)
            continue;
        if (lpWindowName != nullptr && rw.title != lpWindowName)
            continue;
        return rw.hwnd;
    }
    return nullptr;
}

namespace {

// A call on a window of another thread or process runs on the window's thread.
bool elsewhere(HWND h, UINT internal, WPARAM w, LRESULT& r)
{
    auto lw = findLocal(h);
    if (lw && lw->tid == GetCurrentThreadId())
        return false;
    if (!IsWindow(h)) {
        r = 0;
        return true;
    }
    r = SendMessageA(h, internal, w, 0);
    return true;
}

}  // namespace

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    LRESULT r;
    if (elsewhere(hWnd, kShowWindow, static_cast<WPARAM>(nCmdShow), r))
        return static_cast<BOOL>(r);
    auto w = ownWindow(hWnd);
    if (!w)
        return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = nCmdShow != SW_HIDE;
    // A restored window was off the screen while minimised: all of it is painted again.
    bool restored = false;
    {
        std::lock_guard lock(windowsMutex);
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        if (nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED)
            w->style |= WS_MINIMIZE;
        else if (nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWNORMAL) {
            restored = (w->style & WS_MINIMIZE) != 0;
            w->style &= ~static_cast<DWORD>(WS_MINIMIZE);
        }
    }
    // The command in lParam: the peer programs of other processes learn of it so.
    deliver(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, nCmdShow);
    if (show && (!wasVisible || restored)) {
        if (w->surface)
            paintNonClient(*w);
        invalidate(*w, nullptr, true, true);
    } else if (!show && wasVisible) {
        exposeParent(*w);
    }
    displayChanged(hWnd);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hWnd)
{
    if (RemoteWindow rw; !findLocal(hWnd) && remoteWindow(hWnd, rw))
        return static_cast<BOOL>(SendMessageA(hWnd, kIsVisible, 0, 0));
    auto w = findLocal(hWnd);
    return w && reallyVisible(*w) ? TRUE : FALSE;
}

UINT GetWindowModuleFileNameA(HWND hWnd, LPSTR pszFileName, UINT cchFileNameMax)
{
    long pid = 0;
    if (findLocal(hWnd)) {
        pid = static_cast<long>(GetCurrentProcessId());
    } else if (RemoteWindow rw; remoteWindow(hWnd, rw)) {
        pid = rw.pid;
    } else {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    char buf[4096];
    ssize_t n = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buf, sizeof buf - 1);
    if (n <= 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Named as the process snapshot names programs: host program X is "X.exe".
    std::string name = std::string(buf, static_cast<size_t>(n)) + ".exe";
    if (pszFileName == nullptr || cchFileNameMax == 0)
        return 0;
    UINT len = std::min(static_cast<UINT>(name.size()), cchFileNameMax - 1);
    std::memcpy(pszFileName, name.data(), len);
    pszFileName[len] = 0;
    return len;
}

BOOL IsIconic(HWND hWnd)
{
    LRESULT r;
    if (elsewhere(hWnd, kIsIconic, 0, r))
        return static_cast<BOOL>(r);
    auto w = ownWindow(hWnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND hWnd)
{
    LRESULT r;
    if (elsewhere(hWnd, kSetForeground, 0, r))
        return static_cast<BOOL>(r);
    if (!ownWindow(hWnd))
        return FALSE;
    std::lock_guard lock(windowsMutex);
    foreground = hWnd;
    return TRUE;
}

HWND GetForegroundWindow()
{
    std::lock_guard lock(windowsMutex);
    return foreground;
}

HWND GetLastActivePopup(HWND hWnd)
{
    LRESULT r;
    if (elsewhere(hWnd, kLastActivePopup, 0, r))
        return reinterpret_cast<HWND>(r);
    auto w = ownWindow(hWnd);
    if (!w)
        return nullptr;
    // A hidden pop-up has given the activation back: the owner is the last active.
    return w->lastPopup != nullptr && IsWindow(w->lastPopup) && IsWindowVisible(w->lastPopup) ? w->lastPopup : hWnd;
}

void win32::setTemplateRect(HWND hWnd, const RECT& r)
{
    if (auto w = findLocal(hWnd)) {
        std::lock_guard lock(windowsLock());
        w->fromTemplate = true;
        w->templateRect = r;
    }
}

bool win32::templateRectOf(HWND hWnd, RECT& r)
{
    auto w = findLocal(hWnd);
    if (!w)
        return false;
    std::lock_guard lock(windowsLock());
    r = w->templateRect;
    return w->fromTemplate;
}
