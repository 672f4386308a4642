// Message maps, CWnd on the framework's window procedure, threads and the
// application.
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "kernel/handle.h"
#include "kernel/process.h"
#include "kernel/thread.h"
#include "kernel/wait.h"
#include "mfc/wnd.h"
#include "mfc/oleserver.h"

#include "mfc/gdi.h"
#include "controls/dialog.h"
#include "mfc/menu.h"
#include "mfc/doc.h"

// Routes window messages to C++ objects and runs the thread and application loops that fetch them.
// PumpMessage takes a message, offers it to PreTranslateMessage and dispatches it to AfxWndProc,
// which finds the CWnd in wndMap and calls WindowProc; that searches the message maps and falls
// back on DefWindowProc. Commands take a separate path through OnCommand and OnCmdMsg. An object
// enters wndMap while its window is created or subclassed, and leaves it on WM_NCDESTROY,
// unsubclassing or destruction. The per-thread creating pointer carries the object from CreateEx
// to the hook.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

void win32::mfc::setSuperProc(CWnd& w, WNDPROC proc)
{
    w.m_pfnSuper = proc;
}

// The search starts at the parent, so a frame never returns itself. Ancestors without a CWnd are
// stepped over, and null means that no frame lies above.
CFrameWnd* CWnd::GetParentFrame() const
{
    for (HWND h = ::GetParent(m_hWnd); h != nullptr; h = ::GetParent(h)) {
        CWnd* w = FromHandlePermanent(h);
        if (w != nullptr && w->IsFrameWnd())
            return static_cast<CFrameWnd*>(w);
    }
    return nullptr;
}

// The root of the map chain. Its null base getter ends the walk from map to map, and its one
// AfxSig_end entry ends the walk over entries, so both loops below rely on each map having such a
// last entry.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, nullptr, AfxSig_end, {nullptr}}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

// Walks from the most derived map to the root and runs the first entry that fits, so a derived
// handler hides a base one. The entry's nSig picks the member of the handler union and how wParam
// and lParam are unpacked; a signature that doesn't match the stored function would call it with
// the wrong arguments.
BOOL CCmdTarget::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            UINT id = e->pnRegistered ? *e->pnRegistered : e->nMessage;
            // The colour questions share one entry; the control type is their offset.
            UINT asked = msg >= 0x0132 && msg <= 0x0138 ? AFX_WM_CTLCOLOR : msg;
            // A registered message is read through its pointer at each lookup; while that id is
            // still 0 the entry matches nothing, not even message 0.
            if (id != asked || (e->pnRegistered && id == 0))
                continue;
            // Ranges and update handlers are left to OnCmdMsg, which has the command id and the
            // CCmdUI they take.
            if (e->nSig == AfxSig_cmdrange || e->nSig == AfxSig_cmdui)
                continue;
            // The notification code must match in either case, but the control id is compared for
            // a plain WM_COMMAND only. A command reflected to the control itself arrives under
            // another message number, and there the id is not looked at.
            if (e->nSig == AfxSig_cmd
                && (HIWORD(wParam) != e->nCode || (msg == WM_COMMAND && LOWORD(wParam) != e->nID)))
                continue;
            LRESULT r = 0;
            switch (e->nSig) {
            case AfxSig_lwl:
                r = (this->*e->handler.lwl)(wParam, lParam);
                break;
            case AfxSig_vwl:
                (this->*e->handler.vwl)(wParam, lParam);
                break;
            case AfxSig_timer:
                (this->*e->handler.timer)(wParam);
                break;
            case AfxSig_create:
                r = (this->*e->handler.create)(
                    reinterpret_cast<LPCREATESTRUCT>(lParam));
                break;
            case AfxSig_vv: (this->*e->handler.vv)(); break;
            case AfxSig_bD: {
                // A DC of the platform's, borrowed for the call.
                CDC dc;
                dc.Attach(reinterpret_cast<HDC>(wParam));
                r = (this->*e->handler.bD)(&dc);
                // Detached before dc goes out of scope, so that the CDC destructor finds no handle
                // to act on.
                dc.Detach();
                break;
            }
            // The coordinates are cast to SHORT to keep their sign: a low word of 0xFFFF becomes
            // -1, not 65535.
            case AfxSig_vwii:
                (this->*e->handler.vwii)(static_cast<UINT>(wParam), static_cast<SHORT>(LOWORD(lParam)),
                                         static_cast<SHORT>(HIWORD(lParam)));
                break;
            case AfxSig_vwp:
                (this->*e->handler.vwp)(static_cast<UINT>(wParam), CPoint(lParam));
                break;
            case AfxSig_bwsp:
                r = (this->*e->handler.bwsp)(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam),
                                             CPoint(lParam));
                break;
            case AfxSig_vwww:
                (this->*e->handler.vwww)(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
                break;
            // WM_CAPTURECHANGED carries the other window in lParam, the remaining messages of this
            // shape in wParam. The handler gets null when that window has no CWnd.
            case AfxSig_vW:
                (this->*e->handler.vW)(CWnd::FromHandlePermanent(
                    reinterpret_cast<HWND>(msg == WM_CAPTURECHANGED ? static_cast<WPARAM>(lParam) : wParam)));
                break;
            case AfxSig_bWww:
                r = (this->*e->handler.bWww)(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam)),
                                             LOWORD(lParam), HIWORD(lParam));
                break;
            case AfxSig_cmd: (this->*e->handler.vv)(); break;
            // The control type is the offset from the first colour message: 0x0138 gives 6. The
            // plain handler computes it here from msg; the reflected one receives it ready in
            // lParam, where OnChildNotify put it.
            case AfxSig_ctlcolor:
            case AfxSig_ctlcolorReflect: {
                CDC dc;
                dc.Attach(reinterpret_cast<HDC>(wParam));
                r = e->nSig == AfxSig_ctlcolor
                    ? reinterpret_cast<LRESULT>((this->*e->handler.ctlcolor)(
                          &dc, CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)), msg - 0x0132))
                    : reinterpret_cast<LRESULT>((this->*e->handler.ctlcolorReflect)(&dc, static_cast<UINT>(lParam)));
                dc.Detach();
                break;
            }
            case AfxSig_initmenupopup: {
                CMenu* menu = CMenu::FromHandle(reinterpret_cast<HMENU>(wParam));
                (this->*e->handler.initmenupopup)(menu, LOWORD(lParam), HIWORD(lParam));
                break;
            }
            case AfxSig_cmdrange:
            case AfxSig_cmdui:
            case AfxSig_end: break;
            }
            if (pResult != nullptr)
                *pResult = r;
            return TRUE;
        }
    }
    return FALSE;
}

// Looks for a command handler in this object's maps, derived first. With pHandlerInfo given it
// only reports that a handler exists and runs nothing. An update request matches AfxSig_cmdui
// entries alone, and other codes never match those.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    bool update = nCode == CN_UPDATE_COMMAND_UI;
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nMessage != WM_COMMAND || e->pnRegistered != nullptr)
                continue;
            if (update != (e->nSig == AfxSig_cmdui))
                continue;
            // The entry's code is unsigned, so a negative nCode is converted the same way before
            // comparing.
            if (e->nCode != static_cast<UINT>(nCode))
                continue;
            // A zero nLastID marks an entry for a single id: with nID 100 and nLastID 0 the
            // accepted range is 100 to 100.
            UINT last = e->nLastID != 0 ? e->nLastID : e->nID;
            if (nID < e->nID || nID > last)
                continue;
            if (pHandlerInfo != nullptr) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            switch (e->nSig) {
            case AfxSig_cmd: (this->*e->handler.vv)(); break;
            case AfxSig_cmdrange: (this->*e->handler.cmdrange)(nID); break;
            case AfxSig_cmdui: {
                auto* ui = static_cast<CCmdUI*>(pExtra);
                // Cleared first, so that a TRUE seen after the call was set by this handler and
                // not left by an earlier one.
                ui->m_bContinueRouting = FALSE;
                (this->*e->handler.cmdui)(ui);
                // A handler that asks for it leaves the update to the next target.
                if (ui->m_bContinueRouting) {
                    ui->m_bContinueRouting = FALSE;
                    // Returning here also skips the remaining entries and base maps of this
                    // object; the caller decides which target is next.
                    return FALSE;
                }
                break;
            }
            default: break;
            }
            return TRUE;
        }
    }
    return FALSE;
}

namespace {

// Guards wndMap alone. It is not recursive, so it must be released before calling anything that
// may look up a window, such as a window procedure.
std::mutex wndMutex;
std::map<HWND, CWnd*> wndMap;
// Set just around CreateWindowExA and consumed by the first window that appears, so windows
// created from inside that window's own messages are not taken for this object.
thread_local CWnd* creating = nullptr;
thread_local CWinThread* currentThread = nullptr;
// The CBT hook is per thread; CreateEx installs it at the first creation on each thread and keeps
// it for later ones.
thread_local HHOOK createHook = nullptr;
CWinApp* theApp = nullptr;

// Attaches the object being made to its window before the window's first
// message, whatever procedure its class has (DefWindowProc then goes there).
LRESULT createHookProc(int code, WPARAM wParam, LPARAM)
{
    if (code != HCBT_CREATEWND || creating == nullptr)
        return 0;
    auto h = reinterpret_cast<HWND>(wParam);
    CWnd* w = creating;
    creating = nullptr;
    auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h, GWLP_WNDPROC));
    // The handle and the map entry are in place before the procedure is swapped, because from then
    // on AfxWndProc looks the window up in the map.
    w->m_hWnd = h;
    {
        std::lock_guard lock(wndMutex);
        wndMap[h] = w;
    }
    // A class that already uses AfxWndProc gets no super procedure. Storing AfxWndProc there would
    // make CWnd::DefWindowProc call back into it without end.
    if (proc != AfxWndProc)
        win32::mfc::setSuperProc(*w, reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc))));
    return 0;
}

// Registers the class for callers that name none, once per process even when several threads
// create windows at the same time.
const char* frameworkClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = AfxWndProc;
        wc.lpszClassName = "AfxWnd";
        RegisterClassA(&wc);
    });
    return "AfxWnd";
}

}  // namespace

// Unknown windows get the system's default handling. The second way of claiming the object serves
// a window whose messages arrive here before the hook has attached it.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    if (w == nullptr && creating != nullptr) {
        w = creating;
        creating = nullptr;
        w->m_hWnd = hWnd;
        std::lock_guard lock(wndMutex);
        wndMap[hWnd] = w;
    }
    if (w == nullptr)
        return DefWindowProcA(hWnd, nMsg, wParam, lParam);
    LRESULT r = w->WindowProc(nMsg, wParam, lParam);
    // WM_NCDESTROY is the last message a window gets. The handler above still ran with a valid
    // handle; only now is the link cut. PostNcDestroy comes last, with the mutex released and no
    // further use of w, so an override may delete the object.
    if (nMsg == WM_NCDESTROY) {
        {
            std::lock_guard lock(wndMutex);
            wndMap.erase(hWnd);
        }
        w->m_hWnd = nullptr;
        w->m_pfnSuper = nullptr;
        w->PostNcDestroy();
    }
    return r;
}

// Stays null until other code sets it; the CWnd destructor then calls it for objects that have a
// control site.
void (*win32::mfc::controlSiteGone)(CWnd&) = nullptr;

// Removes the map entry but does not destroy the window, whose later messages then go to
// DefWindowProcA if its procedure is still AfxWndProc.
CWnd::~CWnd()
{
    if (m_pCtrlSite != nullptr && win32::mfc::controlSiteGone != nullptr)
        win32::mfc::controlSiteGone(*this);
    if (m_hWnd != nullptr) {
        // A control's host object shares the control's window without owning its entry.
        std::lock_guard lock(wndMutex);
        if (auto it = wndMap.find(m_hWnd); it != wndMap.end() && it->second == this)
            wndMap.erase(it);
    }
}

// Returns null for a window no object is attached to; unlike a temporary wrapper, nothing is
// created here.
CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    std::lock_guard lock(wndMutex);
    auto it = wndMap.find(hWnd);
    return it == wndMap.end() ? nullptr : it->second;
}

// The class name is built from the arguments, so equal arguments give the same name and register
// one class. The returned pointer lies in a node of the static set, which later insertions don't
// move.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static std::mutex lock;
    static std::set<std::string> names;   // the names handed out stay put
    char name[96];
    std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                  static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    // Held over both the insertion and the registration, so a second thread asking for the same
    // name can't get it before RegisterClassA has run.
    std::lock_guard hold(lock);
    auto [it, added] = names.insert(name);
    if (added) {
        WNDCLASSA wc{};
        wc.style = nClassStyle;
        wc.lpfnWndProc = AfxWndProc;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.hIcon = hIcon;
        wc.lpszClassName = it->c_str();
        RegisterClassA(&wc);
    }
    return it->c_str();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

// Turns the rectangle's edges into a size: {10, 20, 110, 70} becomes position 10, 20 and size 100
// by 50. WS_CHILD is added in any case, and the child id travels in the menu argument, as the
// platform expects.
BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    // The fields follow the platform's CREATESTRUCT order, which runs opposite to this parameter
    // list: height before width, y before x.
    CREATESTRUCT cs{lpParam, nullptr, nIDorHMenu, hWndParent, nHeight, nWidth, y, x, static_cast<LONG>(dwStyle),
                    lpszWindowName, lpszClassName, dwExStyle};
    if (!PreCreateWindow(cs))
        return FALSE;
    // From here on the values come from cs, not from the parameters, since a PreCreateWindow
    // override may have changed them.
    LPCSTR cls = cs.lpszClass;
    if (cls == nullptr) {
        cls = frameworkClass();
    } else {
        WNDCLASSA wc;
        // A name the system doesn't know is registered on the spot with AfxWndProc and otherwise
        // empty settings, so a caller may name a class without registering it.
        if (!GetClassInfoA(nullptr, cls, &wc)) {
            wc = WNDCLASSA{};
            wc.lpfnWndProc = AfxWndProc;
            wc.lpszClassName = cls;
            RegisterClassA(&wc);
        }
    }
    if (createHook == nullptr)
        createHook = SetWindowsHookExA(WH_CBT, createHookProc, nullptr, GetCurrentThreadId());
    creating = this;
    HWND h = CreateWindowExA(cs.dwExStyle, cls, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                             cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // Cleared again in case creation failed before any window took the object; otherwise the next
    // window on this thread would get it.
    creating = nullptr;
    if (h != nullptr && m_hWnd == nullptr) {
        // A class of the caller's own with its own procedure: subclass it.
        m_hWnd = h;
        std::lock_guard lock(wndMutex);
        wndMap[h] = this;
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
    }
    return h != nullptr;
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd != nullptr && ::DestroyWindow(m_hWnd);
}

// Handles a message in order: this object's maps, then for colour questions the control's own
// reflected handler, then the default procedure. WM_COMMAND is split off first and goes through
// OnCommand instead of the maps.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam))
            return 0;
        return DefWindowProc(message, wParam, lParam);
    }
    bool colour = message >= 0x0132 && message <= 0x0138;
    CWnd* child = colour && lParam != 0 ? FromHandlePermanent(reinterpret_cast<HWND>(lParam)) : nullptr;
    // A colour question goes to the control only when this window has no answer of its own.
    if (OnMessage(message, wParam, lParam, &r))
        return r;
    if (colour && child && child != this && child->OnChildNotify(message, wParam, lParam, &r))
        return r;
    return DefWindowProc(message, wParam, lParam);
}

// A null lParam means a menu or accelerator, otherwise it is the control that sent the
// notification. TRUE tells WindowProc that the command is finished.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    auto hCtl = reinterpret_cast<HWND>(lParam);
    if (hCtl == nullptr) {
        if (nID == 0)
            return FALSE;
        // A menu or an accelerator: not while its update disables it.
        win32::mfc::TestCmdUI state;
        state.m_nID = nID;
        // Runs the update handler on a stand-alone state just before the command. If it leaves the
        // state disabled, the command is swallowed by returning TRUE and the default procedure
        // never sees it.
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        if (!state.enabled)
            return TRUE;
        // The high word is 0 for a menu and 1 for an accelerator; one common code lets both reach
        // the same map entry.
        nCode = CN_COMMAND;
    } else {
        CWnd* child = FromHandlePermanent(hCtl);
        LRESULT r = 0;
        // The control gets its own notification first and can keep it from the parent by handling
        // it.
        if (child != nullptr && child != this
            && child->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
            return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandlePermanent(::GetDlgItem(m_hWnd, nID));
}

CMenu* CWnd::GetMenu() const
{
    HMENU h = ::GetMenu(m_hWnd);
    return h != nullptr ? CMenu::FromHandle(h) : nullptr;
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    return ::SetMenu(m_hWnd, pMenu != nullptr ? pMenu->m_hMenu : nullptr);
}

void CWnd::DrawMenuBar()
{
    ::DrawMenuBar(m_hWnd);
}

// Visits the children and, with bDeep, everything below them. With bOnlyPerm, windows without a
// CWnd get no message, but their children are still visited.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        CWnd* w = FromHandlePermanent(c);
        if (w != nullptr || !bOnlyPerm)
            ::SendMessageA(c, message, wParam, lParam);
        if (bDeep) {
            // A borrowed wrapper lets the recursion pass through windows that have no object. It
            // never enters wndMap, and its handle is cleared before the destructor runs.
            CWnd tmp;
            tmp.m_hWnd = c;
            tmp.SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
            tmp.m_hWnd = nullptr;
        }
    }
}

// Goes to the procedure that was replaced when the window was attached, if there is one, so a
// subclassed control keeps its built-in behaviour.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper != nullptr)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Offers a parent's message to the control's own maps under a reflected number, so it can't be
// confused with one sent to the control directly. For colours lParam is replaced by the control
// type, and a null brush counts as no answer, which leaves the question to the default procedure.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND)
        return OnMessage(WM_REFLECT_BASE + WM_COMMAND, wParam, lParam, pResult);
    if (message >= 0x0132 && message <= 0x0138) {
        LRESULT r = 0;
        if (!OnMessage(WM_REFLECT_BASE + AFX_WM_CTLCOLOR, wParam, message - 0x0132, &r) || r == 0)
            return FALSE;
        *pResult = r;
        return TRUE;
    }
    return FALSE;
}

// Refuses a null handle, an object that already has a window and a window that already has an
// object, so the map stays one to one here. The entry is made before the procedure is swapped, so
// AfxWndProc can find the object at once.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (hWnd == nullptr || m_hWnd != nullptr || FromHandlePermanent(hWnd) != nullptr)
        return FALSE;
    m_hWnd = hWnd;
    {
        std::lock_guard lock(wndMutex);
        wndMap[hWnd] = this;
    }
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    return TRUE;
}

// Searches direct children only and takes the first one with this id. FALSE means a null parent,
// no such child, or a refusal by SubclassWindow.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (pParent == nullptr)
        return FALSE;
    for (HWND c = ::GetWindow(pParent->m_hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT))
        if (static_cast<UINT>(::GetDlgCtrlID(c)) == nID)
            return SubclassWindow(c);
    return FALSE;
}

// Undoes SubclassWindow and hands back the still living window. It returns null, and changes
// nothing, for a window without a replaced procedure, as one made from the framework's own class.
HWND CWnd::UnsubclassWindow()
{
    HWND h = m_hWnd;
    if (h == nullptr || m_pfnSuper == nullptr)
        return nullptr;
    // The old procedure is restored before the entry goes, so no message reaches AfxWndProc for a
    // window missing from the map.
    SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    {
        std::lock_guard lock(wndMutex);
        wndMap.erase(h);
    }
    m_pfnSuper = nullptr;
    m_hWnd = nullptr;
    return h;
}

void CWnd::OnClose()
{
    DestroyWindow();
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    return ::ShowWindow(m_hWnd, nCmdShow);
}

void CWnd::SetWindowText(LPCSTR lpszString)
{
    ::SetWindowTextA(m_hWnd, lpszString);
}

void CWnd::GetWindowText(CString& rString) const
{
    // Holds 1023 characters and the terminator; longer titles are cut.
    char buf[1024];
    ::GetWindowTextA(m_hWnd, buf, sizeof buf);
    rString = buf;
}

CWinThread::~CWinThread()
{
    if (m_hThread != nullptr)
        CloseHandle(m_hThread);
}

namespace {

// Runs on the new thread. A worker has a procedure and just calls it; otherwise the object runs
// its message loop, or goes straight to ExitInstance when InitInstance returns FALSE.
DWORD threadEntry(LPVOID p)
{
    auto* t = static_cast<CWinThread*>(p);
    currentThread = t;
    int code;
    if (t->m_pfnThreadProc != nullptr) {
        code = static_cast<int>(t->m_pfnThreadProc(t->m_pThreadParams));
    } else {
        MSG m;
        // Peeking makes the system create the thread's message queue; before that,
        // PostThreadMessage to this thread fails.
        PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // the queue, before anyone posts
        code = t->InitInstance() ? t->Run() : t->ExitInstance();
    }
    currentThread = nullptr;
    // The exit code is already in a local, because the object may be gone after this; its
    // destructor also closes the thread handle.
    if (t->m_bAutoDelete)
        delete t;
    return static_cast<DWORD>(code);
}

}  // namespace

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, threadEntry, this, dwCreateFlags, &m_nThreadID);
    return m_hThread != nullptr;
}

DWORD CWinThread::ResumeThread()
{
    return ::ResumeThread(m_hThread);
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

// Works in two rounds. Count 0 updates the command state of the main window and the thread's other
// frames and asks for another call; count 1 frees the temporary menus and returns FALSE, which
// ends the idle phase.
BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        CWnd* main = m_pMainWnd;
        if (main != nullptr && main->m_hWnd != nullptr && main->IsWindowVisible()) {
            main->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
            main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        // Other frames of the thread (floating ones) and what is inside them.
        for (CFrameWnd* f : win32::mfc::framesOfThread(main)) {
            // Update handlers run during this loop and may destroy a frame still ahead in the
            // list, so each is checked before its members are read.
            if (!win32::mfc::frameAlive(f) || f->m_hWnd == nullptr || !f->IsWindowVisible())
                continue;
            f->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
            f->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        return TRUE;
    }
    win32::mfc::deleteTempMenus();
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    // A timer tick is no reason to run idle processing again.
    return pMsg->message != WM_TIMER;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    // From the message's window up, the main window the last asked.
    HWND stop = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
    for (HWND h = pMsg->hwnd; h != nullptr; h = ::GetParent(h)) {
        if (CWnd* w = CWnd::FromHandlePermanent(h); w != nullptr && w->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == stop)
            return FALSE;
    }
    // Reached when the walk upward ended without meeting the main window. That window is still
    // asked, provided it exists and belongs to this thread.
    if (stop != nullptr && ::IsWindow(stop) && pMsg->hwnd != nullptr && ::GetWindowThreadProcessId(stop, nullptr) == GetCurrentThreadId())
        return m_pMainWnd->PreTranslateMessage(pMsg);
    return FALSE;
}

// Returns FALSE only when GetMessageA returns 0 for WM_QUIT. That message stays in m_msgCur, where
// ExitInstance reads the exit code.
BOOL CWinThread::PumpMessage()
{
    if (!GetMessageA(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (m_msgCur.message == WM_KICKIDLE || PreTranslateMessage(&m_msgCur))
        return TRUE;
    // Posted to the thread and not to a window, so DispatchMessageA has no procedure to call; the
    // thread object's own message map handles it.
    if (m_msgCur.hwnd == nullptr) {
        OnMessage(m_msgCur.message, m_msgCur.wParam, m_msgCur.lParam, nullptr);
        return TRUE;
    }
    TranslateMessage(&m_msgCur);
    DispatchMessageA(&m_msgCur);
    return TRUE;
}

// Idle work runs only while the queue is empty. Once OnIdle returns FALSE, the blocking
// PumpMessage waits for a message. The inner loop then drains the queue, and any message that
// IsIdleMessage accepts restarts the idle count at 0.
int CWinThread::Run()
{
    BOOL idle = TRUE;
    LONG idleCount = 0;
    MSG m;
    for (;;) {
        while (idle && !PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = FALSE;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                idle = TRUE;
                idleCount = 0;
            }
        } while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    }
}

int CWinThread::ExitInstance()
{
    return static_cast<int>(m_msgCur.message == WM_QUIT ? m_msgCur.wParam : 0);
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    auto* t = new CWinThread(pfnThreadProc, pParam);
    // Always started suspended, so that m_hThread and the priority are set before the thread runs;
    // a quick auto-deleting thread could otherwise free the object during these steps. It stays
    // suspended only if the caller asked for that.
    if (!t->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        delete t;
        return nullptr;
    }
    SetThreadPriority(t->m_hThread, nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        t->ResumeThread();
    return t;
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    CObject* o = pThreadClass ? pThreadClass->CreateObject() : nullptr;
    // The class may create something that is not a thread; such an object is deleted and the call
    // returns null, as it does when nothing was created.
    auto* t = o && o->IsKindOf(RUNTIME_CLASS(CWinThread)) ? static_cast<CWinThread*>(o) : nullptr;
    if (t == nullptr) {
        delete o;
        return nullptr;
    }
    if (!t->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        delete t;
        return nullptr;
    }
    SetThreadPriority(t->m_hThread, nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        t->ResumeThread();
    return t;
}

// Threads not started through this framework, and the main thread before AfxWinMain, get the
// application object, or null if there is none.
CWinThread* AfxGetThread()
{
    return currentThread != nullptr ? currentThread : theApp;
}

CWinApp::CWinApp(LPCSTR lpszAppName) : m_pszAppName(lpszAppName)
{
    // The application object is not to be deleted by threadEntry. The one constructed last becomes
    // the current application.
    m_bAutoDelete = FALSE;
    theApp = this;
}

CWinApp::~CWinApp()
{
    for (CDocTemplate* t : m_templates)
        delete t;
    delete m_pRecentFileList;
    // Only the registered object clears the pointer, so destroying an older one leaves its
    // successor in place.
    if (theApp == this)
        theApp = nullptr;
}

CWinApp* AfxGetApp()
{
    return theApp;
}

// Prepares the application as the current thread, runs it and returns its exit code, or 1 when no
// CWinApp exists.
int AfxWinMain()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    // After the program name (quoted or not) and the blanks behind it.
    LPSTR line = GetCommandLineA();
    // For the line "my app.exe" /p file, with the quotes, p skips to the closing quote, past it
    // and over the blank, and ends at /p file. It points into the process's command line, not to a
    // copy.
    LPSTR p = line;
    if (*p == '"') {
        ++p;
        while (*p && *p != '"')
            ++p;
        if (*p == '"')
            ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    app->m_lpCmdLine = p;
    app->m_nThreadID = GetCurrentThreadId();
    currentThread = app;
    if (app->m_pszAppName == nullptr)
        app->m_pszAppName = "";
    int rc = app->InitInstance() ? app->Run() : app->ExitInstance();
    if (AfxOleGetMessageFilter()) AfxOleTerm();
    return rc;
}

// A RECT is laid out as two points, so a count of 2 converts both corners in one call. A null
// window stands for the screen.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}
