// CFrameWnd and CView: a frame made from its resources with its view inside,
// command routing through view, document, frame and application, and the
// command-UI updates of a pop-up's items before it opens.
#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#include "controls/dialog.h"
#include "mfc/controlbar.h"
#include "mfc/doc.h"
#include "mfc/frame.h"
#include "mfc/resource.h"

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const RECT CFrameWnd::rectDefault = {static_cast<LONG>(CW_USEDEFAULT), static_cast<LONG>(CW_USEDEFAULT), 0, 0};

namespace {

const char* frameOrViewClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = AfxWndProc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = AFX_WND_FRAMEORVIEW;
        RegisterClassA(&wc);
    });
    return AFX_WND_FRAMEORVIEW;
}

bool hasResource(UINT id, LPCSTR type)
{
    return AfxFindResourceHandle(MAKEINTRESOURCEA(id), type) != nullptr;
}

HINSTANCE moduleOf(UINT id, LPCSTR type)
{
    HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCEA(id), type);
    return h != nullptr ? h : AfxGetResourceHandle();
}

}  // namespace

// CView

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_MESSAGE_VOID(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView()
{
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
        cs.lpszClass = frameOrViewClass();
    // The border becomes a client edge, as on a frame.
    if (cs.style & WS_BORDER) {
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
        cs.style &= ~static_cast<LONG>(WS_BORDER);
    }
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    if (context != nullptr && context->m_pCurrentDoc != nullptr)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    if (CFrameWnd* frame = GetParentFrame(); frame != nullptr && frame->m_pViewActive == this)
        frame->m_pViewActive = nullptr;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// CFrameWnd

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

namespace {
std::mutex framesMutex;
std::set<const CFrameWnd*> frames;
}  // namespace

bool win32::mfc::frameAlive(const CFrameWnd* frame)
{
    std::lock_guard lock(framesMutex);
    return frames.count(frame) != 0;
}

std::vector<CFrameWnd*> win32::mfc::framesOfThread(const CWnd* except)
{
    std::vector<CFrameWnd*> out;
    std::lock_guard lock(framesMutex);
    for (const CFrameWnd* f : frames) {
        if (f == except || f->m_hWnd == nullptr
            || ::GetWindowThreadProcessId(f->m_hWnd, nullptr) != GetCurrentThreadId())
            continue;
        out.push_back(const_cast<CFrameWnd*>(f));
    }
    return out;
}

CFrameWnd::CFrameWnd() : m_pFloatingFrameClass(RUNTIME_CLASS(CMiniDockFrameWnd)), m_pDockBarClass(RUNTIME_CLASS(CDockBar))
{
    std::lock_guard lock(framesMutex);
    frames.insert(this);
}

CFrameWnd::~CFrameWnd()
{
    {
        std::lock_guard lock(framesMutex);
        frames.erase(this);
    }
    if (m_hAccelTable != nullptr)
        ::DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
        cs.lpszClass = frameOrViewClass();
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString title;
    char text[256];
    if (AfxLoadString(nIDResource, text, sizeof text) > 0) {
        title = text;
        if (int nl = title.Find('\n'); nl >= 0)
            title = title.Left(nl);
    }
    if (m_hAccelTable == nullptr && hasResource(nIDResource, RT_ACCELERATOR))
        m_hAccelTable = ::LoadAcceleratorsA(moduleOf(nIDResource, RT_ACCELERATOR), MAKEINTRESOURCEA(nIDResource));
    LPCSTR menu = hasResource(nIDResource, RT_MENU) ? MAKEINTRESOURCEA(nIDResource) : nullptr;
    if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, menu, 0, pContext))
        return FALSE;
    if (pContext == nullptr)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    HMENU menu = nullptr;
    if (lpszMenuName != nullptr) {
        HINSTANCE module = AfxFindResourceHandle(lpszMenuName, RT_MENU);
        menu = ::LoadMenuA(module != nullptr ? module : AfxGetResourceHandle(), lpszMenuName);
        if (menu == nullptr)
            return FALSE;
    }
    m_hMenuDefault = menu;
    bool byDefault = rect.left == rectDefault.left && rect.top == rectDefault.top && rect.right == rectDefault.right
        && rect.bottom == rectDefault.bottom;
    int x = byDefault ? CW_USEDEFAULT : rect.left;
    int y = byDefault ? CW_USEDEFAULT : rect.top;
    int cx = byDefault ? CW_USEDEFAULT : rect.right - rect.left;
    int cy = byDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy,
                  pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, menu, pContext)) {
        if (menu != nullptr)
            ::DestroyMenu(menu);
        m_hMenuDefault = nullptr;
        return FALSE;
    }
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    if (!OnCreateClient(lpcs, static_cast<CCreateContext*>(lpcs->lpCreateParams)))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext != nullptr && pContext->m_pNewViewClass != nullptr)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    CObject* o = pContext->m_pNewViewClass->CreateObject();
    auto* view = o != nullptr && o->IsKindOf(RUNTIME_CLASS(CWnd)) ? static_cast<CWnd*>(o) : nullptr;
    if (view == nullptr) {
        delete o;
        return nullptr;
    }
    RECT none{0, 0, 0, 0};
    if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, none, this, nID, pContext)) {
        delete view;  // no window: PostNcDestroy never comes
        return nullptr;
    }
    return view;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    RECT client;
    GetClientRect(&client);
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        CWnd* w = FromHandlePermanent(c);
        if (w == nullptr || !w->IsKindOf(RUNTIME_CLASS(CControlBar)))
            continue;
        auto* bar = static_cast<CControlBar*>(w);
        DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
        if (align == 0 || (!bar->IsDockBar() && !bar->IsVisible()))
            continue;
        bool horz = (align & CBRS_ORIENT_HORZ) != 0;
        CSize s = bar->CalcFixedLayout(TRUE, horz);
        int width = client.right - client.left;
        int height = client.bottom - client.top;
        RECT r = client;
        if (horz) {
            int cy = std::clamp<int>(s.cy, 0, height);
            if (align & CBRS_ALIGN_TOP) {
                r.bottom = r.top + cy;
                client.top += cy;
            } else {
                r.top = r.bottom - cy;
                client.bottom -= cy;
            }
            r.right = r.left + std::min<int>(s.cx, width);
        } else {
            int cx = std::clamp<int>(s.cx, 0, width);
            if (align & CBRS_ALIGN_LEFT) {
                r.right = r.left + cx;
                client.left += cx;
            } else {
                r.left = r.right - cx;
                client.right -= cx;
            }
            r.bottom = r.top + std::min<int>(s.cy, height);
        }
        ::MoveWindow(c, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        if (bar->IsDockBar())
            static_cast<CDockBar*>(bar)->ArrangeBars();
    }
    if (HWND view = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST); view != nullptr)
        ::MoveWindow(view, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
}

void CFrameWnd::OnSize(UINT nType, int, int)
{
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL)
{
    m_pViewActive = pViewNew;
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible)
{
    if (m_pViewActive == nullptr) {
        CWnd* first = GetDlgItem(AFX_IDW_PANE_FIRST);
        if (first != nullptr && first->IsKindOf(RUNTIME_CLASS(CView)))
            SetActiveView(static_cast<CView*>(first), FALSE);
    }
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (bMakeVisible)
        ActivateFrame();
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1)
        nCmdShow = IsWindowVisible() ? SW_SHOW : SW_SHOWNORMAL;
    ShowWindow(nCmdShow);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return CWnd::OnCommand(wParam, lParam);
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The active view hears of the frame's activation; the default handling follows.
    if (message == WM_ACTIVATE && m_pViewActive != nullptr) {
        CWnd* other = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        m_pViewActive->OnActivateFrame(LOWORD(wParam), other != nullptr && other->IsFrameWnd()
                                                           ? static_cast<CFrameWnd*>(other) : nullptr);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable != nullptr)
        return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg);
    return FALSE;
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu || pPopupMenu == nullptr)
        return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        // Separators and the items opening pop-ups are not commands; their own
        // items are updated when they open.
        if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
            continue;
        state.m_pSubMenu = nullptr;
        state.DoUpdate(this, FALSE);
        // An update that took items out or put some in (the recent files) moved
        // the ones after it.
        UINT count = pPopupMenu->GetMenuItemCount();
        if (count < state.m_nIndexMax) {
            state.m_nIndex -= state.m_nIndexMax - count;
            while (state.m_nIndex < count
                   && pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = count;
    }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    return 0;
}

void CFrameWnd::OnClose()
{
    // The document closes with its last frame (and the frame with it).
    CDocument* doc = GetActiveDocument();
    if (doc != nullptr) {
        doc->OnCloseDocument();
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    m_pViewActive = nullptr;
    // The menu the frame loaded is the frame's (a window's end leaves its menu).
    if (m_hMenuDefault != nullptr) {
        if (::GetMenu(m_hWnd) == m_hMenuDefault)
            ::SetMenu(m_hWnd, nullptr);
        ::DestroyMenu(m_hMenuDefault);
        m_hMenuDefault = nullptr;
    }
}

void CFrameWnd::PostNcDestroy()
{
    CWinThread* thread = AfxGetThread();
    bool main = thread != nullptr && thread->m_pMainWnd == this;
    if (main) {
        thread->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    delete this;
}
