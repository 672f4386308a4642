#include "MarbleckView.h"

#include "ViewStartMode.h"

#include "FPMain.h"
#include "UpdateTargets.h"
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
    ApplyStoredBarMode(this);
    RefreshIndicators();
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

// The image output is not in the program yet: the request is kept, no file is written.
void CMarbleckView::ExportScreen(const CString& path, int kind, bool fullScreen)
{
    m_lastExport.path = path;
    m_lastExport.kind = kind;
    m_lastExport.fullScreen = fullScreen;
    ++m_lastExport.count;
    if (m_printWait)
        SetEvent(m_printWait);
}

void CMarbleckView::ReleaseKnobs(int) {}

void CMarbleckView::FrontPanelPrint()
{
    if (m_printWait)
        SetEvent(m_printWait);
}

void CMarbleckView::FrontPanelExport()
{
    if (m_printWait)
        SetEvent(m_printWait);
}
