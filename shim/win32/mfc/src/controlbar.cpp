// CControlBar (borders and gripper in the client area, commands to the dock site,
// idle updates) and CDialogBar (a bar from a dialog template), with the dialog
// creation for framework windows that are no CDialog.
#include <mutex>

#include "controls/controls.h"
#include "controls/dialog.h"
#include "mfc/controlbar.h"
#include "mfc/resource.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

LPCSTR AfxRegisterControlBarClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = AfxWndProc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = AFX_WNDCONTROLBAR;
        RegisterClassA(&wc);
    });
    return AFX_WNDCONTROLBAR;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd)
{
    if (m_hWnd == nullptr)
        return FALSE;
    DWORD style = GetStyle();
    DWORD changed = (style & ~dwRemove) | dwAdd;
    if (changed == style)
        return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
    return TRUE;
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        UINT id = static_cast<UINT>(::GetDlgCtrlID(c));
        if (id == 0)
            continue;
        // A window the framework does not know is lent an object for the update.
        CWnd lent;
        CWnd* w = FromHandlePermanent(c);
        if (w == nullptr) {
            lent.m_hWnd = c;
            w = &lent;
        }
        CCmdUI state;
        state.m_pOther = w;
        state.m_nID = id;
        LRESULT code = ::SendMessageA(c, WM_GETDLGCODE, 0, 0);
        BOOL push = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
        state.DoUpdate(pTarget, bDisableIfNoHndler && push);
        lent.m_hWnd = nullptr;
    }
}

namespace {

// The dialog manager's procedure for CreateDlg: the object takes the window in
// WM_INITDIALOG and answers it through its map.
INT_PTR CALLBACK createDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* w = reinterpret_cast<CWnd*>(lParam);
    if (w == nullptr || CWnd::FromHandlePermanent(hWnd) != nullptr || !w->SubclassWindow(hWnd))
        return TRUE;
    LRESULT r = TRUE;
    if (w->OnMessage(WM_INITDIALOG, wParam, lParam, &r))
        return r;
    return TRUE;
}

}  // namespace

BOOL CWnd::CreateDlg(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    HINSTANCE module = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
    HWND h = ::CreateDialogParamA(module != nullptr ? module : AfxGetResourceHandle(), lpszTemplateName,
                                  pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, createDlgProc,
                                  reinterpret_cast<LPARAM>(this));
    return h != nullptr && m_hWnd == h;
}

// CControlBar

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CControlBar::~CControlBar()
{
    if (m_pDockBar != nullptr)
        m_pDockBar->RemoveBar(this);
}

void CControlBar::SetDockSite(CWnd* pParentWnd)
{
    m_pDockSite = nullptr;
    if (pParentWnd == nullptr)
        return;
    m_pDockSite = pParentWnd->IsFrameWnd() ? static_cast<CFrameWnd*>(pParentWnd) : pParentWnd->GetParentFrame();
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The room of the borders and, docked, of the gripper.
    int b2x = 2 * GetSystemMetrics(SM_CXBORDER);
    int b2y = 2 * GetSystemMetrics(SM_CYBORDER);
    CSize size(((m_dwStyle & CBRS_BORDER_LEFT) ? b2x : 0) + ((m_dwStyle & CBRS_BORDER_RIGHT) ? b2x : 0),
               ((m_dwStyle & CBRS_BORDER_TOP) ? b2y : 0) + ((m_dwStyle & CBRS_BORDER_BOTTOM) ? b2y : 0));
    if ((m_dwStyle & CBRS_GRIPPER) && !IsFloating())
        (bHorz ? size.cx : size.cy) += 7;
    if (bStretch)
        (bHorz ? size.cx : size.cy) = 32767;
    return size;
}

void CControlBar::DrawBorders(CDC* pDC, CRect& rect)
{
    DWORD style = m_dwStyle;
    if (!(style & CBRS_BORDER_ANY))
        return;
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF dark = RGB(128, 128, 128);
    int b2x = 2 * GetSystemMetrics(SM_CXBORDER);
    int b2y = 2 * GetSystemMetrics(SM_CYBORDER);
    CRect r = rect;
    // The side lines leave the corners of a top and a bottom border to them.
    int top = r.top + ((style & CBRS_BORDER_TOP) ? b2y : 0);
    int bottom = r.bottom - ((style & CBRS_BORDER_BOTTOM) ? b2y : 0);
    bool three = (style & CBRS_BORDER_3D) != 0;
    auto fill = [&](int l, int t, int rr, int b, COLORREF c) {
        RECT f{l, t, rr, b};
        pDC->FillSolidRect(&f, c);
    };
    if (style & CBRS_BORDER_LEFT)
        fill(r.left, top, r.left + 1, bottom, light);
    if (style & CBRS_BORDER_TOP)
        fill(r.left, r.top, r.right, r.top + 1, light);
    if (style & CBRS_BORDER_RIGHT)
        fill(r.right - (three ? 2 : 1), top, r.right - (three ? 1 : 0), bottom, light);
    if (style & CBRS_BORDER_BOTTOM)
        fill(r.left, r.bottom - (three ? 2 : 1), r.right, r.bottom - (three ? 1 : 0), light);
    if (three) {
        if (style & CBRS_BORDER_LEFT)
            fill(r.left + 1, top, r.left + 2, bottom, dark);
        if (style & CBRS_BORDER_TOP)
            fill(r.left, r.top + 1, r.right, r.top + 2, dark);
        if (style & CBRS_BORDER_RIGHT)
            fill(r.right - 1, top, r.right, bottom, dark);
        if (style & CBRS_BORDER_BOTTOM)
            fill(r.left, r.bottom - 1, r.right, r.bottom, dark);
    }
    if (style & CBRS_BORDER_LEFT)
        rect.left += b2x;
    if (style & CBRS_BORDER_TOP)
        rect.top += b2y;
    if (style & CBRS_BORDER_RIGHT)
        rect.right -= b2x;
    if (style & CBRS_BORDER_BOTTOM)
        rect.bottom -= b2y;
}

void CControlBar::DrawGripper(CDC* pDC, const CRect& rect)
{
    if (!(m_dwStyle & CBRS_GRIPPER) || IsFloating())
        return;
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF dark = RGB(128, 128, 128);
    if (m_dwStyle & CBRS_ORIENT_HORZ)
        pDC->Draw3dRect(rect.left + 2, rect.top, 3, rect.Height(), light, dark);
    else
        pDC->Draw3dRect(rect.left, rect.top + 2, rect.Width(), 3, light, dark);
}

void CControlBar::DoPaint(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    DrawBorders(pDC, rect);
    DrawGripper(pDC, rect);
}

void CControlBar::OnPaint()
{
    CPaintDC dc(this);
    if (IsVisible())
        DoPaint(&dc);
}

void CControlBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!(m_dwDockStyle & CBRS_ALIGN_ANY) || m_pDockSite == nullptr || m_pDockBar == nullptr) {
        DefWindowProc(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
        return;
    }
    ClientToScreen(&point);
    win32::mfc::dragControlBar(this, point);
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (!IsWindowVisible())
        return 0;
    CFrameWnd* target = m_pDockSite != nullptr ? m_pDockSite : GetParentFrame();
    if (target != nullptr)
        OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
    return 0;
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && lParam != 0) {
        if (OnCommand(wParam, lParam))
            return 0;
        HWND site = m_pDockSite != nullptr ? m_pDockSite->m_hWnd : nullptr;
        if (site != nullptr && site != m_hWnd)
            return ::SendMessageA(site, WM_COMMAND, wParam, lParam);
        return 0;
    }
    LRESULT r = CWnd::WindowProc(message, wParam, lParam);
    // A bar that goes leaves its dock bar, whatever its own map did.
    if (message == WM_DESTROY && m_pDockBar != nullptr)
        m_pDockBar->RemoveBar(this);
    return r;
}

// CDialogBar

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID)
{
    m_dwStyle = nStyle & CBRS_ALL;
    AfxRegisterControlBarClass();
    SetDockSite(pParentWnd);
    if (!CreateDlg(lpszTemplateName, pParentWnd))
        return FALSE;
    SetDlgCtrlID(static_cast<int>(nID));
    CRect rect;
    GetWindowRect(&rect);
    m_sizeDefault = CSize(rect.Width(), rect.Height());
    ModifyStyle(0, WS_CLIPSIBLINGS);
    // The layout gives the size; until then the bar takes no room.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (!bStretch)
        return m_sizeDefault;
    return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}
