// ATL's windows: CWindow (a window handle with the calls on it), CWindowImpl (a
// window whose messages go to its object's message map) and the message-map
// macros (BEGIN_MSG_MAP, MESSAGE_HANDLER, MESSAGE_RANGE_HANDLER, CHAIN_MSG_MAP,
// END_MSG_MAP).
#pragma once

#include "atl/atlcom.h"
#include "gdi/gdi.h"
#include "user/geometry.h"
#include "user/input.h"
#include "user/message.h"
#include "user/paint.h"
#include "user/window.h"

class CWindow {
public:
    CWindow(HWND hWnd = nullptr) : m_hWnd(hWnd) {}
    CWindow& operator=(HWND hWnd)
    {
        m_hWnd = hWnd;
        return *this;
    }
    operator HWND() const { return m_hWnd; }
    void Attach(HWND hWnd) { m_hWnd = hWnd; }
    HWND Detach()
    {
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        return h;
    }

    HWND Create(LPCSTR lpstrWndClass, HWND hWndParent, const RECT& rcPos, LPCSTR szWindowName = nullptr,
                DWORD dwStyle = 0, DWORD dwExStyle = 0, UINT nID = 0, LPVOID lpCreateParam = nullptr)
    {
        m_hWnd = ::CreateWindowExA(dwExStyle, lpstrWndClass, szWindowName, dwStyle, rcPos.left, rcPos.top,
                                   rcPos.right - rcPos.left, rcPos.bottom - rcPos.top, hWndParent,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), nullptr, lpCreateParam);
        return m_hWnd;
    }
    BOOL DestroyWindow()
    {
        if (!::DestroyWindow(m_hWnd)) return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    BOOL MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                            lpRect->bottom - lpRect->top, bRepaint);
    }
    BOOL GetClientRect(LPRECT lpRect) const { return ::GetClientRect(m_hWnd, lpRect); }
    BOOL GetWindowRect(LPRECT lpRect) const { return ::GetWindowRect(m_hWnd, lpRect); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND SetParent(HWND hWndNewParent) { return ::SetParent(m_hWnd, hWndNewParent); }
    BOOL Invalidate(BOOL bErase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, bErase); }
    BOOL InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { return ::InvalidateRect(m_hWnd, lpRect, bErase); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return ::PostMessageA(m_hWnd, message, wParam, lParam);
    }
    BOOL SetWindowText(LPCSTR lpszString) { return ::SetWindowTextA(m_hWnd, lpszString); }
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    LONG GetWindowLong(int nIndex) const { return ::GetWindowLongA(m_hWnd, nIndex); }
    LONG SetWindowLong(int nIndex, LONG dwNewLong) { return ::SetWindowLongA(m_hWnd, nIndex, dwNewLong); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

    HWND m_hWnd;
};

// What a message map answers: TRUE when the map took the message (lResult is its
// result), FALSE to let the window's default procedure have it.
class CMessageMap {
public:
    virtual ~CMessageMap() = default;
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID) = 0;
};

#define BEGIN_MSG_MAP(theClass)                                                                            \
public:                                                                                                    \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,        \
                              DWORD dwMsgMapID = 0) override                                               \
    {                                                                                                      \
        BOOL bHandled = TRUE;                                                                              \
        (void)hWnd;                                                                                        \
        (void)uMsg;                                                                                        \
        (void)wParam;                                                                                      \
        (void)lParam;                                                                                      \
        (void)lResult;                                                                                     \
        (void)bHandled;                                                                                    \
        switch (dwMsgMapID) {                                                                              \
        case 0:
// func(uMsg, wParam, lParam, bHandled): bHandled comes in TRUE; a handler that
// sets it FALSE passes the message on to the rest of the map.
#define MESSAGE_HANDLER(msg, func)                                  \
    if (uMsg == (msg)) {                                            \
        bHandled = TRUE;                                            \
        lResult = func(uMsg, wParam, lParam, bHandled);             \
        if (bHandled) return TRUE;                                  \
    }
#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)              \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {                  \
        bHandled = TRUE;                                            \
        lResult = func(uMsg, wParam, lParam, bHandled);             \
        if (bHandled) return TRUE;                                  \
    }
#define CHAIN_MSG_MAP(theChainClass)                                                                 \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;
#define END_MSG_MAP() \
    break;            \
    default:          \
        break;        \
        }             \
        return FALSE; \
        }

// A window class of ATL windows: registered on the first Create, its procedure the
// one that hands messages to the window's object. A null name makes one of its own.
struct CWndClassInfo {
    LPCSTR m_lpszClassName;
    UINT m_style;
    INT_PTR m_background;  // COLOR_ index + 1, or 0 for none
    ATOM m_atom;
    char m_szAutoName[32];
    ATOM Register();
    LPCSTR Name() const { return m_lpszClassName ? m_lpszClassName : m_szAutoName; }
};
#define DECLARE_WND_CLASS(WndClassName)                                                                  \
    static CWndClassInfo& GetWndClassInfo()                                                              \
    {                                                                                                    \
        static CWndClassInfo wc = {WndClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW + 1, 0, {}}; \
        return wc;                                                                                       \
    }

template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0>
class CWinTraits {
public:
    static DWORD GetWndStyle(DWORD dwStyle) { return dwStyle == 0 ? t_dwStyle : dwStyle; }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return dwExStyle == 0 ? t_dwExStyle : dwExStyle; }
};
using CControlWinTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0>;
using CFrameWinTraits = CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0>;

// A window with an object: the object sees every message of its window until
// WM_NCDESTROY, after which m_hWnd is null and OnFinalMessage runs.
class CWindowImplRoot : public CWindow, public CMessageMap {
public:
    ~CWindowImplRoot() override;
    virtual void OnFinalMessage(HWND) {}
    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        return ::DefWindowProcA(m_hWnd, uMsg, wParam, lParam);
    }
    LRESULT DefWindowProc() { return ::DefWindowProcA(m_hWnd, m_msg.message, m_msg.wParam, m_msg.lParam); }
    const MSG* GetCurrentMessage() const { return &m_msg; }

    // The window procedure of every ATL window class.
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

protected:
    // Creates the window of class wc bound to this object.
    HWND CreateBound(CWndClassInfo& wc, HWND hWndParent, const RECT& rcPos, LPCSTR szWindowName, DWORD dwStyle,
                     DWORD dwExStyle, UINT nID, LPVOID lpCreateParam);
    // The window is gone (after OnFinalMessage's chance is taken): for the control
    // classes, which tell their site.
    virtual void WindowGone(HWND) {}
    // Destroys the window with its messages no longer the object's (an object
    // going first).
    void DestroyUnbound();

private:
    MSG m_msg{};
};

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplRoot {
public:
    DECLARE_WND_CLASS(nullptr)

    // A window that exists already stays as it is: no second window, null.
    HWND Create(HWND hWndParent, const RECT& rcPos, LPCSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, UINT nID = 0, LPVOID lpCreateParam = nullptr)
    {
        return CreateBound(T::GetWndClassInfo(), hWndParent, rcPos, szWindowName, TWinTraits::GetWndStyle(dwStyle),
                           TWinTraits::GetWndExStyle(dwExStyle), nID, lpCreateParam);
    }
};
