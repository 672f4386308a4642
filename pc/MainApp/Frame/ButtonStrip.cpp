#include "ButtonStrip.h"

#include "FrameCommands.h"
#include "MainFrame.h"
#include "MkBars.h"
#include "ScreenScale.h"
#include "controls/dialog.h"
#include "dialog_scaling.h"
#include "user/geometry.h"

BEGIN_MESSAGE_MAP(CButtonStrip, CDialogBar)
ON_MESSAGE(WM_INITDIALOG, OnInitDialog)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CButtonStrip, CDialogBar)
ON_EVENT_RANGE(CButtonStrip, 1000, 1010, 1, OnButtonPush, VTS_I2)
END_EVENTSINK_MAP()

LRESULT CButtonStrip::OnInitDialog(WPARAM, LPARAM)
{
    // The template's controls are made with the dialog; the strip has no member
    // data to exchange with them. Laid out for 640 x 480, it grows with the screen.
    CRect client;
    GetClientRect(&client);
    PlaceAndScaleDialog(m_hWnd, client.left, client.top, static_cast<int>(client.right * ScreenScaleX()),
                        static_cast<int>(client.bottom * ScreenScaleY()));
    return TRUE;
}

void CButtonStrip::OnButtonPush(UINT id, short state)
{
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParent()))
        OnBarCommand(*frame, static_cast<int>(id), state);
}

void CButtonStrip::DoPaint(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kBarGround);
    const CRect line(client.left, client.bottom - 1, client.right, client.bottom);
    dc->FillSolidRect(&line, RGB(0, 0, 0));
    for (int id : {1018, 1017}) {
        HWND separator = ::GetDlgItem(m_hWnd, id);
        if (!separator) continue;
        // The statics' screen rectangles, taken into the strip's client area.
        CRect r;
        ::GetWindowRect(separator, &r);
        ScreenToClient(&r);
        dc->Draw3dRect(r.left, r.top, r.Width(), r.Height(), RGB(0, 0, 0), kBarLight);
    }
}
