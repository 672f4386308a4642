/*
 * Adapts MFC's docking classes to the program's look. When a bar paints, DrawBorders draws the
 * edges and shrinks the rectangle, and DrawGripper works in what is left, so their order matters.
 * A dialog bar measures its window once in Create and later gives the docking layout that stored
 * size. Floating frames report to ControlWindowSlots, if there is one, when they are created and
 * when they are pressed.
 */
#include "MkBars.h"

#include "ControlWindowSlots.h"
#include "ScreenScale.h"
#include "user/geometry.h"

IMPLEMENT_DYNCREATE(CMkDockBar, CDockBar)
IMPLEMENT_DYNAMIC(CMkControlBar, CControlBar)
IMPLEMENT_DYNAMIC(CMkDialogBar, CMkControlBar)
IMPLEMENT_DYNCREATE(CMkDockFrameWnd, CMiniDockFrameWnd)

BOOL CMkDockBar::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CDockBar::PreCreateWindow(cs)) return FALSE;
    cs.style |= WS_CLIPSIBLINGS;
    // The border flags sit in the bar's own m_dwStyle, apart from the window style in cs.
    m_dwStyle &= ~static_cast<DWORD>(CBRS_BORDER_ANY);
    return TRUE;
}

// rect is input and result: it returns as the area inside the borders. With border metrics of 1
// and all four sides set, (0, 0, 100, 30) becomes (2, 2, 98, 28). Without border flags it stays as
// it is.
void CMkControlBar::DrawBorders(CDC* dc, CRect& rect)
{
    const DWORD style = m_dwStyle;
    if (!(style & CBRS_BORDER_ANY)) return;
    const int bx = 2 * GetSystemMetrics(SM_CXBORDER), by = 2 * GetSystemMetrics(SM_CYBORDER);
    const bool three = (style & CBRS_BORDER_3D) != 0;
    const CRect r = rect;
    // The side lines leave the corners to a top and a bottom line.
    const int top = r.top + (style & CBRS_BORDER_TOP ? by : 0);
    const int bottom = r.bottom - (style & CBRS_BORDER_BOTTOM ? by : 0);
    const auto line = [dc](int l, int t, int rr, int b, COLORREF c) {
        const RECT f{l, t, rr, b};
        dc->FillSolidRect(&f, c);
    };
    if (style & CBRS_BORDER_LEFT) line(r.left, top, r.left + 1, bottom, kBarLight);
    if (style & CBRS_BORDER_TOP) line(r.left, r.top, r.right, r.top + 1, kBarLight);
    // With a right edge of 100, the 3D style puts the light line in column 98 and leaves 99 for
    // the dark one; the flat style puts the light line in 99.
    if (style & CBRS_BORDER_RIGHT) line(r.right - (three ? 2 : 1), top, r.right - (three ? 1 : 0), bottom, kBarLight);
    if (style & CBRS_BORDER_BOTTOM) line(r.left, r.bottom - (three ? 2 : 1), r.right, r.bottom - (three ? 1 : 0), kBarLight);
    // On every side the dark line lies to the right of or below the light one: inside it at the
    // left and top, outside it at the right and bottom.
    if (three) {
        if (style & CBRS_BORDER_LEFT) line(r.left + 1, top, r.left + 2, bottom, kBarDark);
        if (style & CBRS_BORDER_TOP) line(r.left, r.top + 1, r.right, r.top + 2, kBarDark);
        if (style & CBRS_BORDER_RIGHT) line(r.right - 1, top, r.right, bottom, kBarDark);
        if (style & CBRS_BORDER_BOTTOM) line(r.left, r.bottom - 1, r.right, r.bottom, kBarDark);
    }
    if (style & CBRS_BORDER_LEFT) rect.left += bx;
    if (style & CBRS_BORDER_TOP) rect.top += by;
    if (style & CBRS_BORDER_RIGHT) rect.right -= bx;
    if (style & CBRS_BORDER_BOTTOM) rect.bottom -= by;
}

void CMkControlBar::DrawGripper(CDC* dc, const CRect& rect)
{
    // A floating bar is moved by its frame's caption, so it shows no gripper.
    if (!(m_dwStyle & CBRS_GRIPPER) || IsFloating()) return;
    if (m_dwStyle & CBRS_ORIENT_HORZ)
        dc->Draw3dRect(rect.left + 2, rect.top, 3, rect.Height(), kBarGround, kBarLight);
    else
        dc->Draw3dRect(rect.left, rect.top + 2, rect.Width(), 3, kBarGround, kBarLight);
}

void CMkControlBar::DoPaint(CDC* dc)
{
    CRect rect;
    GetClientRect(&rect);
    DrawBorders(dc, rect);
    DrawGripper(dc, rect);
}

CSize CMkDialogBar::ScaledDefaultSize(const RECT& window, double sx, double sy)
{
    // For a window of (10, 20, 210, 70) and both scales 1.5, right is 315, top 30 and bottom 105 -
    // 1 = 104, which gives a size of 305 by 74.
    const int right = static_cast<int>(window.right * sx);
    const int top = static_cast<int>(window.top * sy);
    const int bottom = static_cast<int>(window.bottom * sy) - 1;
    return CSize(right - window.left, bottom - top);
}

BOOL CMkDialogBar::Create(CWnd* parent, LPCSTR templateName, UINT style, UINT id)
{
    m_dwStyle = style & CBRS_ALL;
    AfxRegisterControlBarClass();
    SetDockSite(parent);
    m_lpszTemplateName = templateName;
    const BOOL made = CreateDlg(templateName, parent);
    // Cleared on success and failure alike, as the string belongs to the caller.
    m_lpszTemplateName = nullptr;
    if (!made) return FALSE;
    SetDlgCtrlID(static_cast<int>(id));
    CRect rect;
    // Measured before the SetWindowPos below shrinks the window to nothing; afterwards the
    // template's size would be lost.
    GetWindowRect(&rect);
    m_sizeDefault = ScaledDefaultSize(rect, ScreenScaleX(), ScreenScaleY());
    ModifyStyle(0, WS_CLIPSIBLINGS);
    // The docking layout gives the size; until then the bar takes no room.
    return SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

CSize CMkDialogBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    if (!stretch) return m_sizeDefault;
    return horz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
}

void CMkDialogBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    UpdateDialogControls(target, disableIfNoHandler);
}

BOOL CMkDockFrameWnd::Create(CWnd* parent, DWORD barStyle)
{
    if (!CMiniDockFrameWnd::Create(parent, barStyle)) return FALSE;
    // Done after the base class has created the window, because the style can only be changed on
    // an existing one.
    ModifyStyle(WS_SYSMENU, 0);
    if (ControlWindowSlots* slots = ControlWindowSlots::Current()) slots->OnFloatingFrameActivated(this);
    return TRUE;
}

LRESULT CMkDockFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_SETCURSOR carries the hit code in the low word and the mouse message in the high word.
    // Child windows pass it up to their parent by default, so a press on the bar inside the frame
    // can be noticed here too, which WM_LBUTTONDOWN alone wouldn't show.
    if (message == WM_SETCURSOR && HIWORD(lParam) == WM_LBUTTONDOWN &&
        (LOWORD(lParam) == HTCLIENT || LOWORD(lParam) == HTCAPTION))
        if (ControlWindowSlots* slots = ControlWindowSlots::Current()) slots->OnFloatingFrameActivated(this);
    // The message still goes on to the base class, so noticing the press doesn't get in the way of
    // normal cursor handling.
    return CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
}
