#include "busy_dialog.h"

#include "async_socket_proxy.h"
#include "user/geometry.h"
#include "user/message.h"
#include "user/window.h"

namespace {

// The WM_CTLCOLOR* kinds the framework passes to OnCtlColor.
constexpr UINT kCtlColorDlg = 4;
constexpr UINT kCtlColorStatic = 6;
// The system's drag-move command: SC_MOVE with the caption hit code.
constexpr WPARAM kDragMove = 0xF012;

}  // namespace

BEGIN_MESSAGE_MAP(BusyDialog, CDialog)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BusyDialog::BusyDialog(AsyncSocketProxy* channel, BYTE* buffer, int size)
    : CDialog(kTemplateId), channel_(channel), buffer_(buffer), size_(size)
{
}

BusyDialog::~BusyDialog()
{
    if (ground_ != nullptr)
        DeleteObject(ground_);
}

UINT BusyDialog::DifferentThreadMessage()
{
    static const UINT message = RegisterWindowMessageA("MvlScopeDifferentThread");
    return message;
}

BOOL BusyDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    ground_ = CreateSolidBrush(kGround);
    if (animation_.SubclassDlgItem(kAnimationId, this)) {
        animation_.Open(kAnimationResource);
        animation_.Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1));
    }
    ::SetForegroundWindow(m_hWnd);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetTimer(kTimerId, kTimerMs);
    return TRUE;
}

void BusyDialog::Raise()
{
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void BusyDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId)
        return;
    Raise();
    lastRead_ = channel_ != nullptr ? channel_->Receive(buffer_, size_) : -1;
    if (lastRead_ == -1)
        return;
    EndDialog(IDOK);
    ::PostMessageA(HWND_BROADCAST, DifferentThreadMessage(), 6, 0);
}

void BusyDialog::OnDestroy()
{
    KillTimer(kTimerId);
    if (ground_ != nullptr) {
        DeleteObject(ground_);
        ground_ = nullptr;
    }
}

void BusyDialog::OnPaint()
{
    CPaintDC dc(this);
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    CPen light(PS_SOLID, 1, kLightEdge);
    CPen dark(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&light);
    dc.MoveTo(r.left, r.bottom - 1);
    dc.LineTo(r.left, r.top);
    dc.LineTo(r.right - 1, r.top);
    dc.SelectObject(&dark);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left, r.bottom - 1);
    dc.SelectObject(old);
}

HBRUSH BusyDialog::OnCtlColor(CDC* pDC, CWnd*, UINT nCtlColor)
{
    if (nCtlColor == kCtlColorStatic || nCtlColor == kCtlColorDlg) {
        pDC->SetTextColor(RGB(255, 255, 255));
        pDC->SetBkColor(kGround);
    }
    return ground_;
}

void BusyDialog::OnLButtonDown(UINT, CPoint)
{
    SendMessage(WM_SYSCOMMAND, kDragMove, 0);
}
