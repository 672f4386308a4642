// ATL windows: the one window procedure of their classes, which finds each
// window's object, and the classes' registration.
#include <cstdio>
#include <map>
#include <mutex>

#include "atl/atlwin.h"
#include "kernel/thread.h"

namespace {

std::mutex boundLock;
std::map<HWND, CWindowImplRoot*>& bound()
{
    static auto* m = new std::map<HWND, CWindowImplRoot*>;
    return *m;
}

// The object whose window each thread is creating: its first message (before
// CreateWindowEx returns a handle) binds the two. Not thread_local: the module
// that holds this can be unloaded while its threads go on.
std::map<DWORD, CWindowImplRoot*>& creatingByThread()
{
    static auto* m = new std::map<DWORD, CWindowImplRoot*>;
    return *m;
}

void setCreating(CWindowImplRoot* w)
{
    std::lock_guard lock(boundLock);
    if (w)
        creatingByThread()[GetCurrentThreadId()] = w;
    else
        creatingByThread().erase(GetCurrentThreadId());
}

CWindowImplRoot* objectOf(HWND h)
{
    std::lock_guard lock(boundLock);
    auto it = bound().find(h);
    return it == bound().end() ? nullptr : it->second;
}

std::mutex classLock;

}  // namespace

ATOM CWndClassInfo::Register()
{
    std::lock_guard lock(classLock);
    if (m_atom) return m_atom;
    if (!m_lpszClassName) std::snprintf(m_szAutoName, sizeof m_szAutoName, "ATL:%p", static_cast<void*>(this));
    WNDCLASSA wc{};
    wc.style = m_style;
    wc.lpfnWndProc = &CWindowImplRoot::WindowProc;
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HANDLE>(m_background);
    wc.lpszClassName = Name();
    m_atom = ::RegisterClassA(&wc);
    return m_atom;
}

CWindowImplRoot::~CWindowImplRoot()
{
    // An object that goes before its window leaves it to the default procedure.
    std::lock_guard lock(boundLock);
    for (auto it = bound().begin(); it != bound().end();)
        it = it->second == this ? bound().erase(it) : std::next(it);
}

void CWindowImplRoot::DestroyUnbound()
{
    HWND h = std::exchange(m_hWnd, nullptr);
    {
        std::lock_guard lock(boundLock);
        bound().erase(h);
    }
    if (h) ::DestroyWindow(h);
}

HWND CWindowImplRoot::CreateBound(CWndClassInfo& wc, HWND hWndParent, const RECT& rcPos, LPCSTR szWindowName,
                                  DWORD dwStyle, DWORD dwExStyle, UINT nID, LPVOID lpCreateParam)
{
    if (m_hWnd) return nullptr;
    if (!wc.Register()) return nullptr;
    // Its first message claims it, so a window made from a handler of another
    // finds no claim of that one left.
    setCreating(this);
    HWND h = ::CreateWindowExA(dwExStyle, wc.Name(), szWindowName, dwStyle, rcPos.left, rcPos.top,
                               rcPos.right - rcPos.left, rcPos.bottom - rcPos.top, hWndParent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), nullptr, lpCreateParam);
    setCreating(nullptr);  // a window refused before its first message
    // A window refused at WM_CREATE went through WM_NCDESTROY already.
    if (!h) m_hWnd = nullptr;
    return h;
}

LRESULT CALLBACK CWindowImplRoot::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowImplRoot* w = objectOf(hWnd);
    if (!w) {
        std::lock_guard lock(boundLock);
        auto& m = creatingByThread();
        auto it = m.find(GetCurrentThreadId());
        if (it != m.end()) {
            w = it->second;
            m.erase(it);
            w->m_hWnd = hWnd;
            bound()[hWnd] = w;
        }
    }
    if (!w) return ::DefWindowProcA(hWnd, uMsg, wParam, lParam);
    MSG outer = w->m_msg;
    w->m_msg = MSG{hWnd, uMsg, wParam, lParam, 0, {0, 0}};
    LRESULT result = 0;
    if (!w->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, result, 0))
        result = ::DefWindowProcA(hWnd, uMsg, wParam, lParam);
    w->m_msg = outer;
    if (uMsg == WM_NCDESTROY) {
        {
            std::lock_guard lock(boundLock);
            bound().erase(hWnd);
        }
        w->m_hWnd = nullptr;
        w->WindowGone(hWnd);
        // Last: the object may delete itself here.
        w->OnFinalMessage(hWnd);
    }
    return result;
}
