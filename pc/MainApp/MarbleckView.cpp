#include "MarbleckView.h"

#include "ViewStartMode.h"

#include "ControlHosts.h"
#include "ControlWindowSlots.h"
#include "ExternalAppManager.h"
#include "VideoOverlay.h"

#include "FPMain.h"
#include "FrameCommands.h"
#include "MainFrame.h"
#include "GraticuleAreaManager.h"
#include "MemPaintDC.h"
#include "FrontPanelBindings.h"
#include "SharedDisplayData.h"
#include "ScreenScale.h"
#include "controls/controls.h"
#include "controls/dialog.h"
#include "gdi/gdi.h"
#include "UpdateTargets.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/wait.h"
#include "entry_points.h"
#include "ostrivel.h"
#include "param_base.h"
#include "ulvastra.h"

#include <memory>

IMPLEMENT_DYNCREATE(CMarbleckView, CView)

BEGIN_MESSAGE_MAP(CMarbleckView, CView)
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_COMMAND_RANGE(40266, 40297, OnAreaCommand)
ON_COMMAND_RANGE(40299, 40302, OnAreaCommand)
ON_COMMAND_RANGE(33458, 33459, OnAreaCommand)
ON_COMMAND_RANGE(33466, 33468, OnAreaCommand)
ON_COMMAND_RANGE(33540, 33542, OnAreaCommand)
ON_COMMAND_RANGE(33556, 33558, OnAreaCommand)
ON_COMMAND(40134, OnDeassignKnobs)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CMarbleckView, CView)
ON_EVENT(CMarbleckView, 9200, 1, OnMenuBarPush, VTS_I2)
ON_EVENT(CMarbleckView, 9201, 1, OnAppBarPush, VTS_I2)
ON_EVENT(CMarbleckView, 9005, 1, OnLowerRightClose, VTS_NONE)
ON_EVENT(CMarbleckView, 9005, 2, OnLowerRightLink, VTS_BSTR VTS_I4)
ON_EVENT(CMarbleckView, 9005, 3, OnLowerRightUnassign, VTS_I4)
ON_EVENT(CMarbleckView, 9005, 6, OnLowerRightEnableUndo, VTS_I2)
END_EVENTSINK_MAP()

CMarbleckView::CMarbleckView()
    : m_graticule(new CGraticuleAreaManager), m_printWait(CreateEventA(nullptr, TRUE, TRUE, "FPprintWait"))
{
    m_graticule->SetRemoteSnapshot(&m_snapshot);
}

CMarbleckView::~CMarbleckView()
{
    delete m_graticule;
    if (m_printWait)
        CloseHandle(m_printWait);
}

BOOL CMarbleckView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.cx = ScaleX(640);
    cs.cy = ScaleY(480);
    cs.dwExStyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE);
    // The bars and knobs are children: painting leaves them alone.
    cs.style = (cs.style & ~WS_BORDER) | WS_CLIPCHILDREN;
    return CView::PreCreateWindow(cs);
}

void CMarbleckView::OnInitialUpdate()
{
    // The readout manager is told the view's window, which only now exists.
    m_graticule->Attach(this, RegisterWindowMessageA("MvlScopePaintGraticuleObjects"));
    CView::OnInitialUpdate();
    SendFrontPanelInit();
    CreateBars();
    if (m_statusLine.Create(this)) m_statusLine.timerId = m_statusLine.SetTimer(47, 1000, nullptr);
    LoadContextMenus(CUIModelSpecificFeatures::TestFeature(0x800000) != FALSE);
    CreateKnobs();
    if (ControlWindowSlots* slots = ControlWindowSlots::Current())
        slots->Attach(GetParentFrame(), this);
    ApplyStoredBarMode(this);
    RefreshIndicators();
    StartVideoOverlay(this, true);
    // From here on the front panel's knobs and keys reach the main frame.
    if (g_frontPanel)
        g_frontPanel->userInterfaceReady = 1;
    SetFullHeight(1);
    SyncCursorKnobs();
    // The "App" bar shows while an outside application runs.
    long appState = -1;
    if (std::unique_ptr<CParamBase> state{CreateParam("extAppMgr_extensionAppState", "", 3)}; state)
        if (state->GetValue(appState, -1) != 0) appState = -1;
    ShowAppBar(appState == ENUM_EXTAPPrunning ? 1 : 0);
    // Nothing to undo yet.
    EnableAutosetUndoCommands(false);
}

bool CMarbleckView::LoadContextMenus(bool multiZoom)
{
    m_graticuleMenu.DestroyMenu();
    m_zoomMenu.DestroyMenu();
    const bool graticule = m_graticuleMenu.LoadMenu(multiZoom ? 171 : 169) != FALSE;
    const bool zoom = m_zoomMenu.LoadMenu(multiZoom ? 172 : 170) != FALSE;
    return graticule && zoom;
}

void CMarbleckView::ShowAppBar(int show)
{
    if (m_appBar.m_hWnd) m_appBar.ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (std::unique_ptr<CParamBase> state{CreateParam("extAppMgr_appButtonState", "", 3)}; state)
        state->SetValue(static_cast<long>(show ? ENUM_EXTAPPshow : ENUM_EXTAPPhide), -1);
}

void CMarbleckView::OnAppBarPush(short) { EndSharedScreen(); }

void CMarbleckView::EndSharedScreen()
{
    if (ControlWindowSlots* slots = ControlWindowSlots::Current()) slots->MarkForClose(-1);
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame())) CloseTransients(*frame, true, true);
    if (std::unique_ptr<CParamBase> share{CreateParam("extAppMgr_windowAppFullScreen", "", 3)}; share)
        share->SetValue(static_cast<long>(ENUM_EXTAPPhalfScreen), -1);
    ShowAppBar(0);
}

BOOL CMarbleckView::PreTranslateMessage(MSG* msg)
{
    // The lower control window's in-place object sees keys first (its Tab and arrows).
    if (lowerRight && lowerRight->m_hWnd)
        if (COleControlSite* site = win32::activex::siteOfWindow(lowerRight->m_hWnd); site && site->m_pObject) {
            IOleInPlaceActiveObject* active = nullptr;
            if (SUCCEEDED(site->m_pObject->QueryInterface(IID_IOleInPlaceActiveObject,
                                                          reinterpret_cast<void**>(&active)))) {
                const HRESULT hr = active->TranslateAccelerator(msg);
                active->Release();
                if (hr == S_OK) return TRUE;
            }
        }
    return CView::PreTranslateMessage(msg);
}

void CMarbleckView::OnActivateFrame(UINT state, CFrameWnd* deactivated)
{
    if (CFrameWnd* frame = GetParentFrame()) frame->DrawMenuBar();
    CView::OnActivateFrame(state, deactivated);
}

void CMarbleckView::CreateBars()
{
    CRect client;
    GetClientRect(&client);
    const int top = client.top + ScaleY(3), height = ScaleY(24);
    const RECT menu{client.right - ScaleX(48) - ScaleX(1), top, client.right, top + height};
    const RECT app{ScaleX(524) + ScaleX(6), top, ScaleX(524) + ScaleX(6) + ScaleX(48), top + height};
    if (!m_menuBar.Create("Menu", WS_CHILD | WS_VISIBLE, menu, this, 9200) ||
        !m_appBar.Create("App", WS_CHILD, app, this, 9201))
        return;
    COleDispatchDriver font;
    try {
        m_menuBar.SetCaption("Menu");
        m_appBar.SetCaption("App");
        for (CLunvarrow* bar : {&m_menuBar, &m_appBar}) bar->SetBackColor(RGB(39, 78, 117));
        m_menuBar.GetFont(font);
        if (font.m_lpDispatch) {
            SetFontName(font, "Mvl");
            m_menuBar.SetFont(font.m_lpDispatch);
            m_appBar.SetFont(font.m_lpDispatch);
        }
    } catch (...) {
        // A bar that refuses a property keeps its default.
    }
}

void CMarbleckView::CreateKnobs()
{
    const int left = ScaleX(528) - ScaleX(2), right = ScaleX(639), height = ScaleY(47);
    struct Knob {
        CCvxMPK& control;
        UINT id;
        int top;
        short number;
        const char* caption;
    };
    for (const Knob& k : {Knob{m_mpk1, 9100, ScaleY(31), 1, "MPK1"}, Knob{m_mpk2, 9101, ScaleY(83), 2, "MPK2"}}) {
        if (!k.control.Create(k.caption, WS_CHILD | WS_VISIBLE, RECT{left, k.top, right, k.top + height}, this, k.id))
            continue;
        try {
            k.control.SetMPKParam(k.number);
            k.control.SetMPKString(k.caption);
        } catch (...) {
        }
    }
}

void CMarbleckView::OnMenuBarPush(short)
{
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame()))
        ToggleMenuBar(*frame, &m_menuBar);
}

void CMarbleckView::OnDraw(CDC* dc)
{
    if (!m_hWnd || !m_graticule) return;
    RestoreVideoOverlay(this, m_graticule->Layout());
    // The window shows again though the instrument's share still reads minimised:
    // the user restored it, so it has the whole screen.
    if (ExternalAppManager* apps = ExternalAppManager::Current(); apps && apps->IsMinimized()) {
        CFrameWnd* frame = GetParentFrame();
        if (frame && !::IsIconic(frame->m_hWnd)) apps->SetFullScreen();
    }
    m_graticule->PaintGraticuleArea(dc);
    {
        // The right-hand readout column.
        const CRect column(ScaleX(524), ScaleY(24), ScaleX(640), ScaleY(480));
        CMemPaintDC mem(dc, column);
        mem.FillSolidRect(&column, ::GetBkColor(dc->m_hDC));
        mem.FillSolidRect(&column, RGB(0, 0, 0));
        m_graticule->DrawSideReadouts(&mem);
    }
    // The strip above the column, in the button bars' colour.
    const CRect strip(ScaleX(524), 0, ScaleX(640), 3 + ScaleY(24));
    dc->FillSolidRect(&strip, RGB(39, 78, 117));
}

void CMarbleckView::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_graticule->OnButtonDown(point.x, point.y)) {
        m_pressPoint = point;
        m_mouseCaptured = true;
        SetCapture();
    }
    DefWindowProc(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

void CMarbleckView::OnMouseMove(UINT flags, CPoint point)
{
    // Lets the instrument's link threads run between the moves of a drag.
    ::Sleep(0);
    if (m_mouseCaptured) m_graticule->OnMouseMove(point.x, point.y);
    DefWindowProc(WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y));
}

void CMarbleckView::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_mouseCaptured) {
        m_releasePoint = point;
        ::ReleaseCapture();
        m_mouseCaptured = false;
        m_graticule->OnButtonUp(point.x, point.y);
    }
    DefWindowProc(WM_LBUTTONUP, flags, MAKELPARAM(point.x, point.y));
}

void CMarbleckView::OnAreaCommand(UINT id) { m_graticule->AreaCommand(id); }

void CMarbleckView::OnDeassignKnobs() { ReleaseKnobs(0); }

void CMarbleckView::ReadoutBackgroundChanged()
{
    m_graticule->ApplyReadoutBackground();
    if (m_hWnd) Invalidate(FALSE);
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
            m_graticule->DispatchObjectMessage(static_cast<int>(wParam),
                                                                   reinterpret_cast<int32_t*>(lParam));
        return 0;
    }
    if (message == WM_HELPHITTEST) {
        // The shown control under the point, 0 over the display itself.
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        HWND child = ::ChildWindowFromPointEx(m_hWnd, at, CWP_SKIPINVISIBLE);
        return child && child != m_hWnd ? ::GetDlgCtrlID(child) : 0;
    }
    if (message == WM_SETCURSOR && HIWORD(lParam) == WM_LBUTTONDOWN && LOWORD(lParam) == HTCLIENT)
        // Help for what the user presses next: the lower control window's, if one is open.
        if (ControlWindowSlots* slots = ControlWindowSlots::Current())
            slots->helpId = lowerRight && lowerRight->m_hWnd ? lowerright::GetGeneralHelpID(*lowerRight) : -1;
    return CView::WindowProc(message, wParam, lParam);
}

void CMarbleckView::UpdateRemoteDisplayState()
{
    long state = ENUM_OFF;
    if (CFrontPanelBindings* b = CFrontPanelBindings::Current())
        if (CParamBase* p = b->Get("dsyMgr_showRemote"); !p || p->GetValue(state, -1) != 0) state = ENUM_OFF;
    CFrameWnd* frame = GetParentFrame();
    HMENU menu = frame ? ::GetMenu(frame->m_hWnd) : nullptr;
    if (state == ENUM_ON) {
        m_snapshot.Begin();
        if (m_hWnd) m_remoteTimer = SetTimer(50, 333, nullptr);
        if (menu) ::CheckMenuItem(menu, 40238, MF_BYCOMMAND | MF_CHECKED);
        return;
    }
    if (m_remoteTimer) KillTimer(50);
    m_remoteTimer = 0;
    if (menu) ::CheckMenuItem(menu, 40238, MF_BYCOMMAND | MF_UNCHECKED);
    m_snapshot.End();
    const LayoutRecord& r = g_sharedData.layouts[m_graticule->Layout() & 7];
    CRect area(r.upper.left, r.upper.top, r.upper.right, r.upper.bottom);
    const CRect lower(r.lower.left, r.lower.top, r.lower.right, r.lower.bottom);
    if (!lower.IsRectEmpty()) area.UnionRect(&area, &lower);
    if (m_hWnd) InvalidateRect(&area, FALSE);
}

void CMarbleckView::OnTimer(UINT_PTR id)
{
    if (id != 50) {
        DefWindowProc(WM_TIMER, id, 0);
        return;
    }
    // Not while the instrument's window is minimised: nobody sees it then.
    if (ExternalAppManager* apps = ExternalAppManager::Current(); apps && apps->IsMinimized()) return;
    KillTimer(50);
    {
        CClientDC dc(this);
        OnDraw(&dc);
    }
    m_remoteTimer = SetTimer(50, 333, nullptr);
}

// Every pixel is painted by OnDraw: erasing first would only flicker.
BOOL CMarbleckView::OnEraseBkgnd(CDC*) { return FALSE; }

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
    if (m_remoteTimer) KillTimer(50);
    m_remoteTimer = 0;
    m_snapshot.End();
    // The readout manager holds the window: it lets go before the window goes.
    m_graticule->Detach();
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
