// Command targets with message maps, windows, threads and the application.
#pragma once

#include <string>
#include <vector>

#include "mfc/string.h"
#include "kernel/thread.h"
#include "mfc/gdi.h"
#include "user/input.h"
#include "user/menu_host.h"
#include "user/paint.h"

#define WM_KICKIDLE 0x036A
// The framework's private messages: command-UI updates on idle (wParam TRUE:
// disable what no handler answers), a view's initial update.
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
// Context help asks a window which control lies at a client point (lParam); the answer is its help id.
#define WM_HELPHITTEST 0x0366

// Command codes of OnCmdMsg: a command (menu, accelerator or a control's
// notification code), the command-UI update of an id.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)

class CCmdTarget;
using AFX_PMSG = void (CCmdTarget::*)();

enum AfxSig : UINT {
    AfxSig_end,
    AfxSig_lwl,      // LRESULT (WPARAM, LPARAM)
    AfxSig_vwl,      // void (WPARAM, LPARAM): thread messages
    AfxSig_timer,    // void (UINT_PTR)
    AfxSig_create,   // int (LPCREATESTRUCT)
    AfxSig_vv,       // void ()
    AfxSig_bD,       // BOOL (CDC*)
    AfxSig_vwii,     // void (UINT, int, int)
    AfxSig_vwp,      // void (UINT, CPoint): mouse
    AfxSig_bwsp,     // BOOL (UINT, short, CPoint): wheel
    AfxSig_vwww,     // void (UINT, UINT, UINT): keys and characters
    AfxSig_vW,       // void (CWnd*): focus, capture
    AfxSig_bWww,     // BOOL (CWnd*, UINT, UINT): cursor
    AfxSig_cmd,      // void (): WM_COMMAND of nID (to nLastID) with nCode, or its reflection
    AfxSig_ctlcolor, // HBRUSH (CDC*, CWnd*, UINT): WM_CTLCOLOR*
    AfxSig_ctlcolorReflect,  // HBRUSH (CDC*, UINT): a WM_CTLCOLOR* reflected to the control
    AfxSig_cmdrange, // void (UINT): a command of nID to nLastID
    AfxSig_cmdui,    // void (CCmdUI*): the command-UI update of nID to nLastID
    AfxSig_initmenupopup,  // void (CMenu*, UINT, BOOL)
};

class CDC;
class CWnd;
class CCmdUI;
class CMenu;

// The handler, read as the member its signature names.
union AfxHandler {
    AFX_PMSG pfn;
    LRESULT (CCmdTarget::*lwl)(WPARAM, LPARAM);
    void (CCmdTarget::*vwl)(WPARAM, LPARAM);
    void (CCmdTarget::*timer)(UINT_PTR);
    int (CCmdTarget::*create)(LPCREATESTRUCT);
    void (CCmdTarget::*vv)();
    BOOL (CCmdTarget::*bD)(CDC*);
    void (CCmdTarget::*vwii)(UINT, int, int);
    void (CCmdTarget::*vwp)(UINT, CPoint);
    BOOL (CCmdTarget::*bwsp)(UINT, short, CPoint);
    void (CCmdTarget::*vwww)(UINT, UINT, UINT);
    void (CCmdTarget::*vW)(CWnd*);
    BOOL (CCmdTarget::*bWww)(CWnd*, UINT, UINT);
    HBRUSH (CCmdTarget::*ctlcolor)(CDC*, CWnd*, UINT);
    HBRUSH (CCmdTarget::*ctlcolorReflect)(CDC*, UINT);
    void (CCmdTarget::*cmdrange)(UINT);
    void (CCmdTarget::*cmdui)(CCmdUI*);
    void (CCmdTarget::*initmenupopup)(CMenu*, UINT, BOOL);
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    const UINT* pnRegistered;  // for registered messages: the variable holding the number
    AfxSig nSig;
    AfxHandler handler;
    UINT nCode = 0;  // commands: the notification code
    UINT nID = 0;    // commands: the control or command id
    UINT nLastID = 0;  // command ranges: the last id (0: nID alone)
};

// What OnCmdMsg found instead of calling it, when asked.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // Runs the handler of the map chain for msg; FALSE when none has one.
    // Commands go through OnCmdMsg instead.
    BOOL OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Commands (nCode CN_COMMAND or a notification code) and command-UI updates
    // (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI) of this object's map chain; with
    // pHandlerInfo only whether a command handler exists (nothing runs). Targets
    // that route further (frame, view, document) override it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The ActiveX control events this object sinks (shim/win32/activex), none here.
    virtual const struct AFX_EVENTSINKMAP* GetEventSinkMap() const { return nullptr; }

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const struct AFX_EVENTSINKMAP* GetThisEventSinkMap() { return nullptr; }
};

#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }    \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                      \
    {                                                                                    \
        using ThisClass = theClass;                                                      \
        using TheBaseClass = baseClass;                                                  \
        static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                    \
    {0, nullptr, AfxSig_end, {nullptr}}};                                      \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
    return &map;                                                             \
    }

#define AFX_PMSG_OF(member, type, fn) {.member = static_cast<type>(&ThisClass::fn)}
#define ON_MESSAGE(message, fn) \
    {message, nullptr, AfxSig_lwl, AFX_PMSG_OF(lwl, LRESULT (CCmdTarget::*)(WPARAM, LPARAM), fn)},
#define ON_REGISTERED_MESSAGE(nMessageVariable, fn) \
    {0xC000, &nMessageVariable, AfxSig_lwl, AFX_PMSG_OF(lwl, LRESULT (CCmdTarget::*)(WPARAM, LPARAM), fn)},
#define ON_THREAD_MESSAGE(message, fn) \
    {message, nullptr, AfxSig_vwl, AFX_PMSG_OF(vwl, void (CCmdTarget::*)(WPARAM, LPARAM), fn)},
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, fn) \
    {0xC000, &nMessageVariable, AfxSig_vwl, AFX_PMSG_OF(vwl, void (CCmdTarget::*)(WPARAM, LPARAM), fn)},
#define ON_WM_TIMER() {WM_TIMER, nullptr, AfxSig_timer, AFX_PMSG_OF(timer, void (CCmdTarget::*)(UINT_PTR), OnTimer)},
#define ON_WM_CREATE() \
    {WM_CREATE, nullptr, AfxSig_create, AFX_PMSG_OF(create, int (CCmdTarget::*)(LPCREATESTRUCT), OnCreate)},
#define ON_WM_DESTROY() {WM_DESTROY, nullptr, AfxSig_vv, AFX_PMSG_OF(vv, void (CCmdTarget::*)(), OnDestroy)},
#define ON_WM_PAINT() {WM_PAINT, nullptr, AfxSig_vv, AFX_PMSG_OF(vv, void (CCmdTarget::*)(), OnPaint)},
#define ON_WM_ERASEBKGND() \
    {WM_ERASEBKGND, nullptr, AfxSig_bD, AFX_PMSG_OF(bD, BOOL (CCmdTarget::*)(CDC*), OnEraseBkgnd)},
#define ON_WM_SIZE() {WM_SIZE, nullptr, AfxSig_vwii, AFX_PMSG_OF(vwii, void (CCmdTarget::*)(UINT, int, int), OnSize)},
#define AFX_MOUSE_ENTRY(msg, fn) {msg, nullptr, AfxSig_vwp, AFX_PMSG_OF(vwp, void (CCmdTarget::*)(UINT, CPoint), fn)},
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEWHEEL() \
    {WM_MOUSEWHEEL, nullptr, AfxSig_bwsp, AFX_PMSG_OF(bwsp, BOOL (CCmdTarget::*)(UINT, short, CPoint), OnMouseWheel)},
#define AFX_KEY_ENTRY(msg, fn) \
    {msg, nullptr, AfxSig_vwww, AFX_PMSG_OF(vwww, void (CCmdTarget::*)(UINT, UINT, UINT), fn)},
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SETFOCUS() {WM_SETFOCUS, nullptr, AfxSig_vW, AFX_PMSG_OF(vW, void (CCmdTarget::*)(CWnd*), OnSetFocus)},
#define ON_WM_KILLFOCUS() {WM_KILLFOCUS, nullptr, AfxSig_vW, AFX_PMSG_OF(vW, void (CCmdTarget::*)(CWnd*), OnKillFocus)},
#define ON_WM_CAPTURECHANGED() \
    {WM_CAPTURECHANGED, nullptr, AfxSig_vW, AFX_PMSG_OF(vW, void (CCmdTarget::*)(CWnd*), OnCaptureChanged)},
#define ON_WM_SETCURSOR() \
    {WM_SETCURSOR, nullptr, AfxSig_bWww, AFX_PMSG_OF(bWww, BOOL (CCmdTarget::*)(CWnd*, UINT, UINT), OnSetCursor)},
#define ON_WM_CLOSE() {WM_CLOSE, nullptr, AfxSig_vv, AFX_PMSG_OF(vv, void (CCmdTarget::*)(), OnClose)},

// Commands and control notifications (WM_COMMAND), and their reflection to the
// control that sent them (its own map's ON_CONTROL_REFLECT entries answer first).
#define WM_REFLECT_BASE 0xBC00
#define AFX_WM_CTLCOLOR 0x0019
#define ON_CONTROL(code, id, fn) \
    {WM_COMMAND, nullptr, AfxSig_cmd, AFX_PMSG_OF(vv, void (CCmdTarget::*)(), fn), code, id},
#define ON_COMMAND(id, fn) ON_CONTROL(0, id, fn)
#define ON_COMMAND_RANGE(id, idLast, fn) \
    {WM_COMMAND, nullptr, AfxSig_cmdrange, AFX_PMSG_OF(cmdrange, void (CCmdTarget::*)(UINT), fn), 0, id, idLast},
#define ON_UPDATE_COMMAND_UI(id, fn)                                                                   \
    {WM_COMMAND, nullptr, AfxSig_cmdui, AFX_PMSG_OF(cmdui, void (CCmdTarget::*)(CCmdUI*), fn),          \
     static_cast<UINT>(CN_UPDATE_COMMAND_UI), id},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, fn)                                                     \
    {WM_COMMAND, nullptr, AfxSig_cmdui, AFX_PMSG_OF(cmdui, void (CCmdTarget::*)(CCmdUI*), fn),          \
     static_cast<UINT>(CN_UPDATE_COMMAND_UI), id, idLast},
#define ON_WM_INITMENUPOPUP()                                                                          \
    {WM_INITMENUPOPUP, nullptr, AfxSig_initmenupopup,                                                \
     AFX_PMSG_OF(initmenupopup, void (CCmdTarget::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)},
#define ON_MESSAGE_VOID(message, fn) {message, nullptr, AfxSig_vv, AFX_PMSG_OF(vv, void (CCmdTarget::*)(), fn)},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CONTROL_REFLECT(code, fn) \
    {WM_REFLECT_BASE + WM_COMMAND, nullptr, AfxSig_cmd, AFX_PMSG_OF(vv, void (CCmdTarget::*)(), fn), code, 0},
#define ON_WM_CTLCOLOR()                                                                                  \
    {AFX_WM_CTLCOLOR, nullptr, AfxSig_ctlcolor,                                                        \
     AFX_PMSG_OF(ctlcolor, HBRUSH (CCmdTarget::*)(CDC*, CWnd*, UINT), OnCtlColor)},
#define ON_WM_CTLCOLOR_REFLECT()                                                                          \
    {WM_REFLECT_BASE + AFX_WM_CTLCOLOR, nullptr, AfxSig_ctlcolorReflect,                               \
     AFX_PMSG_OF(ctlcolorReflect, HBRUSH (CCmdTarget::*)(CDC*, UINT), CtlColor)},

namespace win32::mfc {
// The procedure a window had before the framework's took its place.
void setSuperProc(CWnd& w, WNDPROC proc);
}  // namespace win32::mfc

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd() = default;
    ~CWnd() override;

    // Makes the window on the calling thread (a class of the framework's own when
    // lpszClassName is null); its messages go through this object's message map.
    // PreCreateWindow sees (and may change) every field first.
    virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x,
                          int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                          LPVOID lpParam = nullptr);
    // A child window of pParentWnd with that id; pContext reaches WM_CREATE as
    // the creation parameter.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, struct CCreateContext* pContext = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL DestroyWindow();
    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandlePermanent(HWND hWnd);
    // Attaches this object to a window made elsewhere: its messages come through
    // this object's map first, then go to the window's own procedure.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID)); }
    // Takes dwRemove out of the window style and puts dwAdd in.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd);
    // The command-UI update of each child with an id, from pTarget's route
    // (bDisableIfNoHndler: a push button without a handler is disabled).
    void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
    // The framework's object of that child; null for a window it does not know.
    CWnd* GetDlgItem(int nID) const;
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }

    // The bar's menu (a temporary object for a menu the framework does not hold).
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    void DrawMenuBar();
    // To every child (bDeep: and theirs); only the framework's windows with
    // bOnlyPerm.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                  BOOL bOnlyPerm = FALSE);
    // The frame holding this window (its nearest CFrameWnd parent), or null.
    class CFrameWnd* GetParentFrame() const;
    virtual BOOL IsFrameWnd() const { return FALSE; }
    // A message about to be dispatched to this window or one inside it (the
    // thread offers it from the window up to the main window); TRUE takes it.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    BOOL ShowWindow(int nCmdShow);
    void SetWindowText(LPCSTR lpszString);
    void GetWindowText(CString& rString) const;

    // Focus, capture and the wait cursor. A window the framework does not know
    // answers null.
    CWnd* SetFocus() { return FromHandlePermanent(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandlePermanent(::GetFocus()); }
    CWnd* SetCapture() { return FromHandlePermanent(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandlePermanent(::GetCapture()); }
    CWnd* GetParent() const { return FromHandlePermanent(::GetParent(m_hWnd)); }
    CWnd* ChildWindowFromPoint(POINT point) const { return FromHandlePermanent(::ChildWindowFromPoint(m_hWnd, point)); }

    // Geometry and painting.
    void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
    void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
    void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
    void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE)
    {
        ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
    {
        return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
    }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
    void ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, HRGN hrgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, lpRectUpdate, hrgnUpdate, flags);
    }

    HWND m_hWnd = nullptr;

    // Hosting an ActiveX control (defined in shim/win32/activex, which a program
    // using them links): the control by ProgID (any case) or by "{class id}", or
    // by class id, becomes this window's; the site is the container's record of it.
    BOOL CreateControl(LPCSTR pszClass, LPCSTR pszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, const void* pPersist = nullptr, size_t nPersist = 0);
    BOOL CreateControl(const GUID& clsid, LPCSTR pszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, const void* pPersist = nullptr, size_t nPersist = 0);
    // Late-bound calls on the hosted control; a control error arrives as a thrown
    // COleDispatchException, other failures as COleException.
    void InvokeHelper(LONG dwDispID, WORD wFlags, USHORT vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
    void GetProperty(LONG dwDispID, USHORT vtProp, void* pvProp) const;
    void SetProperty(LONG dwDispID, USHORT vtProp, ...);
    // The control's IDispatch (not added to), or null.
    struct IDispatch* GetControlDispatch() const;
    class COleControlSite* m_pCtrlSite = nullptr;

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND: a control's notification goes back to the control first; a menu
    // or accelerator command whose update disables it is dropped; the rest goes
    // to OnCmdMsg. TRUE when it was handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A notification its parent reflects back (WM_COMMAND or WM_CTLCOLOR* of this
    // control); TRUE when this object's map handled it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Called after the last message; a window that owns itself deletes itself here.
    virtual void PostNcDestroy() {}
    void OnClose();

    // A modeless dialog of the template (resource chain) whose window this object
    // becomes in WM_INITDIALOG, which its map then sees; pParentWnd is the parent
    // of a child template, else the owner.
    BOOL CreateDlg(LPCSTR lpszTemplateName, CWnd* pParentWnd);

    // The window's procedure before SubclassWindow (DefWindowProc goes there).
    WNDPROC m_pfnSuper = nullptr;

    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend void win32::mfc::setSuperProc(CWnd& w, WNDPROC proc);
};

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

namespace win32::mfc {
// Set by the control container: a window object hosting a control is going away
// (its site lets go of the control).
extern void (*controlSiteGone)(CWnd& w);
}  // namespace win32::mfc

// A window class of the framework with these attributes (registered once per set
// of attributes); its name lives as long as the program.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                           HICON hIcon = nullptr);

using AFX_THREADPROC = UINT (*)(LPVOID);

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread() = default;
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam) : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}
    ~CWinThread() override;

    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    DWORD ResumeThread();
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

    virtual BOOL InitInstance();
    // The message loop: OnIdle(0), (1), ... while it answers TRUE and nothing waits;
    // after a message (but WM_TIMER), and after WM_KICKIDLE, from 0 again.
    // OnIdle(0) sends WM_IDLEUPDATECMDUI to the main window and its children and
    // asks for more; OnIdle(1) frees the temporary menu objects.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual int ExitInstance();

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    CWnd* m_pMainWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
    MSG m_msgCur{};
};

// A worker thread running pfnThreadProc, or a user-interface thread of a class
// made by IMPLEMENT_DYNCREATE (InitInstance, Run, ExitInstance).
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = 0, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = 0, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
CWinThread* AfxGetThread();

class CDocTemplate;
class CRecentFileList;
class CCommandLineInfo;

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // Writes the recent-file list back.
    int ExitInstance() override;

    // The profile in the registry: HKEY_CURRENT_USER\Software\<key>\<profile>,
    // the profile named after the application (the program's name without one).
    void SetRegistryKey(LPCSTR lpszRegistryKey);
    // Has no effect: every control is drawn in the one style.
    BOOL Enable3dControls() { return TRUE; }
    BOOL Enable3dControlsStatic() { return TRUE; }
    // The recent-file list of nMaxMRU names (at most 16), read from the profile.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    virtual void AddToRecentFileList(LPCSTR lpszPathName);
    // Profile sections and entries under the registry key; without one, reads
    // give the default and writes fail.
    CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
    UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);

    // Documents: the template is the application's from here on.
    void AddDocTemplate(CDocTemplate* pTemplate);
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // FileNew: a new document with its frame and view (the frame becomes the main
    // window); FileNothing: nothing. FALSE when that fails, or for another command.
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    virtual void OnFileNew();
    CDocTemplate* GetFirstDocTemplate() const { return m_templates.empty() ? nullptr : m_templates.front(); }

    LPCSTR m_pszRegistryKey = nullptr;
    LPCSTR m_pszProfileName = nullptr;
    CRecentFileList* m_pRecentFileList = nullptr;

    // The command line after the program name and the blanks behind it, byte for byte.
    LPSTR m_lpCmdLine = nullptr;
    LPCSTR m_pszAppName = nullptr;
    // The application's printer (mfc/print.h): movable blocks of its names and settings.
    HGLOBAL m_hDevMode = nullptr;
    HGLOBAL m_hDevNames = nullptr;
    // The default printer's on first use; FALSE when there is no printer.
    BOOL GetPrinterDeviceDefaults(struct PRINTDLGA* pPrintDlg);
    // The application's printer from now on; bFreeOld frees the blocks it had.
    void SelectPrinter(HGLOBAL hDevNames, HGLOBAL hDevMode, BOOL bFreeOld = TRUE);
    BOOL CreatePrinterDC(class CDC& dc);
    HINSTANCE m_hInstance = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

protected:
    // The recent-file entries of the File menu in place of their placeholder.
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    std::string m_registryKey;
    std::string m_profileName;
    std::vector<CDocTemplate*> m_templates;
};

CWinApp* AfxGetApp();

// The wait cursor while the object lives; the cursor before it comes back after.
class CWaitCursor {
public:
    CWaitCursor() : m_old(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}
    ~CWaitCursor() { ::SetCursor(m_old); }
    void Restore() { ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)); }

private:
    HCURSOR m_old;
};
// The program entry: the one CWinApp object's InitInstance, then Run, or
// ExitInstance when InitInstance fails. The mfcmain library's main calls it.
int AfxWinMain();
