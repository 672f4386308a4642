#include "StatusLine.h"

#include "ScreenScale.h"
#include "mfc/gdi.h"

namespace {
CString s_last;
}

// Until the status line is drawn the text is kept for its first paint.
void CStatusLineWnd::ShowMessage(const CString& text, int) { s_last = text; }
CString CStatusLineWnd::LastMessage() { return s_last; }

BEGIN_MESSAGE_MAP(CStatusLineWnd, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CStatusLineWnd::Create(CWnd* view)
{
    const RECT r{0, 0, ScaleX(524), ScaleY(14)};
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, r, view, static_cast<UINT>(-1));
}

BOOL CStatusLineWnd::OnEraseBkgnd(CDC* dc)
{
    // Far more than the window: all of it is covered.
    const CRect all(0, 0, ScaleX(640), ScaleX(200));
    dc->FillSolidRect(&all, kStatusLineGround);
    return TRUE;
}

void CStatusLineWnd::OnPaint()
{
    CPaintDC dc(this);
}

void CStatusLineWnd::OnTimer(UINT_PTR)
{
    Invalidate(TRUE);
}

void CStatusLineWnd::OnDestroy()
{
    if (timerId) KillTimer(timerId);
    timerId = 0;
}
