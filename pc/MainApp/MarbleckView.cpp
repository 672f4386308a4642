#include "MarbleckView.h"

#include "FPMain.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "ui_style.h"

IMPLEMENT_DYNCREATE(CMarbleckView, CView)

CMarbleckView::CMarbleckView() : m_printWait(CreateEventA(nullptr, TRUE, TRUE, "FPprintWait")) {}

CMarbleckView::~CMarbleckView()
{
    if (m_printWait)
        CloseHandle(m_printWait);
}

void CMarbleckView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    SendFrontPanelInit();
    // From here on the front panel's knobs and keys reach the main frame.
    if (g_frontPanel)
        g_frontPanel->userInterfaceReady = 1;
}

void CMarbleckView::OnDraw(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, GetCvxAppBackgroundColor());
}
