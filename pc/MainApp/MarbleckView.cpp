#include "MarbleckView.h"

#include "ViewStartMode.h"

#include "ControlHosts.h"
#include "ControlWindowSlots.h"

#include "FPMain.h"
#include "GraticuleAreaManager.h"
#include "UpdateTargets.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "ui_style.h"

IMPLEMENT_DYNCREATE(CMarbleckView, CView)

BEGIN_MESSAGE_MAP(CMarbleckView, CView)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CMarbleckView, CView)
ON_EVENT(CMarbleckView, 9005, 1, OnLowerRightClose, VTS_NONE)
ON_EVENT(CMarbleckView, 9005, 2, OnLowerRightLink, VTS_BSTR VTS_I4)
ON_EVENT(CMarbleckView, 9005, 3, OnLowerRightUnassign, VTS_I4)
ON_EVENT(CMarbleckView, 9005, 6, OnLowerRightEnableUndo, VTS_I2)
END_EVENTSINK_MAP()

CMarbleckView::CMarbleckView() : m_printWait(CreateEventA(nullptr, TRUE, TRUE, "FPprintWait")) {}

CMarbleckView::~CMarbleckView()
{
    if (m_printWait)
        CloseHandle(m_printWait);
}

void CMarbleckView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    if (ControlWindowSlots* slots = ControlWindowSlots::Current())
        slots->Attach(GetParentFrame(), this);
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

LRESULT CMarbleckView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    static const UINT paintObjects = RegisterWindowMessageA("MvlScopePaintGraticuleObjects");
    if (paintObjects != 0 && message == paintObjects) {
        // Only a post of this process carries a block of ours; another process's
        // lParam is a bare number, neither read nor freed.
        if (!win32::messageIsForeign())
            CGraticuleAreaManager::Program().DispatchObjectMessage(static_cast<int>(wParam),
                                                                   reinterpret_cast<int32_t*>(lParam));
        return 0;
    }
    return CView::WindowProc(message, wParam, lParam);
}

void CMarbleckView::OnDestroy()
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    if (lowerRight) {
        lowerRight->DestroyWindow();
        delete lowerRight;
        lowerRight = nullptr;
    }
    if (slots && slots->View() == this)
        slots->Attach(slots->Frame(), nullptr);
    CView::OnDestroy();
}

void CMarbleckView::OnLowerRightClose()
{
    if (ControlWindowSlots* slots = ControlWindowSlots::Current())
        slots->CloseLowerRight();
}

void CMarbleckView::OnLowerRightLink(LPCSTR progId, LONG linkKind)
{
    actionList.OpenLinked(static_cast<int>(kLowerRightControlId), progId, linkKind);
}

void CMarbleckView::OnLowerRightUnassign(LONG which) { ReleaseKnobs(static_cast<int>(which)); }
void CMarbleckView::OnLowerRightEnableUndo(short flag) { EnableAutosetUndoCommands(flag != 0); }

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
