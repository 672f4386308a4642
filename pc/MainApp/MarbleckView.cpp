/*
 * Builds and runs the instrument's display view. OnInitialUpdate creates the bars, status line,
 * menus and knobs in a fixed order, and OnDestroy lets go of the lower control window, the timer
 * and the readout manager. Painting, mouse and object messages are passed on to m_graticule. Menu
 * commands come in through OnCmdMsg, which asks six command groups whether an id is theirs and
 * then runs the owner; ViewCommand, the first group, works from the tables further down. Control
 * windows open through actionList and close through ControlWindowSlots.
 */
#include "MarbleckView.h"

#include "mfc/print.h"
#include "mirrowen.h"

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

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "ViewCommandSupport.h"
#include "files/directory.h"
#include "kernel/module.h"
#include "outside/notify.h"
#include "outside/save.h"
#include "outside/shellapi.h"
#include "pastrevin.h"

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
ON_COMMAND(33275, OnPageSetup)
ON_COMMAND(ID_FILE_PRINT, OnPrintCommand)
ON_COMMAND(33395, OnPrintFromMenu)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnPrintPreview)
ON_UPDATE_COMMAND_UI_RANGE(40187, 40192, OnUpdateGraticuleSplit)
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
    // The manager gets the address of a member of this view. The destructor deletes the manager in
    // its body, before the members go, so the pointer stays valid as long as the manager lives.
    m_graticule->SetRemoteSnapshot(&m_snapshot);
}

CMarbleckView::~CMarbleckView()
{
    delete m_banner;
    // A bitmap cannot be deleted while it is selected into a device context, so the earlier object
    // goes back in first, then the context goes and the bitmap last. Detach empties m_captureDC,
    // whose own destructor would otherwise delete the handle again.
    if (m_captureDC.m_hDC) {
        if (m_captureReplaced) ::SelectObject(m_captureDC.m_hDC, m_captureReplaced);
        ::DeleteDC(m_captureDC.Detach());
    }
    if (m_captureBitmap) ::DeleteObject(m_captureBitmap);
    delete m_graticule;
    // The event was created manual-reset and signalled, so a wait on it passes until someone
    // resets it. Closing gives up this handle alone; the named event lives on while another handle
    // is open.
    if (m_printWait)
        CloseHandle(m_printWait);
}

BOOL CMarbleckView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.cx = ScaleX(640);
    cs.cy = ScaleY(480);
    // Borders would take pixels from the client area, whose contents are placed in coordinates
    // scaled from 640 x 480.
    cs.dwExStyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE);
    // The bars and knobs are children: painting leaves them alone.
    cs.style = (cs.style & ~WS_BORDER) | WS_CLIPCHILDREN;
    return CView::PreCreateWindow(cs);
}

void CMarbleckView::OnInitialUpdate()
{
    // The colour map of printed and copied captures, and the print type in force.
    m_colourMap.Fill(CaptureColourTableForSystem());
    g_printType = ReadPrintSetting("PrintType");
    // On a first run no print type is stored: "Screen" is taken and written back, so later reads
    // find the same choice.
    if (g_printType.IsEmpty()) {
        g_printType = "Screen";
        WritePrintSetting("PrintType", g_printType);
    }
    // The readout manager is told the view's window, which only now exists.
    m_graticule->Attach(this, RegisterWindowMessageA("MvlScopePaintGraticuleObjects"));
    CView::OnInitialUpdate();
    SendFrontPanelInit();
    CreateBars();
    // The timer belongs to the status line's own window and ticks once a second; without a window
    // there is nothing to start it on.
    if (m_statusLine.Create(this)) m_statusLine.timerId = m_statusLine.SetTimer(47, 1000, nullptr);
    LoadContextMenus(CUIModelSpecificFeatures::TestFeature(0x800000) != FALSE);
    CreateKnobs();
    // The slots keep the frame and this view; OnDestroy takes the view back out.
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
    // A parameter that cannot be made or read leaves -1, which counts as not running, so the bar
    // stays hidden.
    if (std::unique_ptr<CParamBase> state{CreateParam("extAppMgr_extensionAppState", "", 3)}; state)
        if (state->GetValue(appState, -1) != 0) appState = -1;
    ShowAppBar(appState == ENUM_EXTAPPrunning ? 1 : 0);
    // Nothing to undo yet.
    EnableAutosetUndoCommands(false);
}

bool CMarbleckView::LoadContextMenus(bool multiZoom)
{
    // A menu object that still holds a menu must give it up before it loads another. This lets the
    // function be called again with the other choice.
    m_graticuleMenu.DestroyMenu();
    m_zoomMenu.DestroyMenu();
    const bool graticule = m_graticuleMenu.LoadMenu(multiZoom ? 171 : 169) != FALSE;
    // Loaded even when the first menu failed, so one missing resource does not cost both menus;
    // the result is true only when both are there.
    const bool zoom = m_zoomMenu.LoadMenu(multiZoom ? 172 : 170) != FALSE;
    return graticule && zoom;
}

void CMarbleckView::ShowAppBar(int show)
{
    // The bar may not exist if CreateBars stopped early. The parameter is written all the same, so
    // the instrument's side still learns the state.
    if (m_appBar.m_hWnd) m_appBar.ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (std::unique_ptr<CParamBase> state{CreateParam("extAppMgr_appButtonState", "", 3)}; state)
        state->SetValue(static_cast<long>(show ? ENUM_EXTAPPshow : ENUM_EXTAPPhide), -1);
}

void CMarbleckView::OnAppBarPush(short) { EndSharedScreen(); }

void CMarbleckView::EndSharedScreen()
{
    // The windows are marked first and closed by the next call; only then does the outside
    // application's share of the screen change and the bar disappear.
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
            // A successful query hands over a reference, which is released whatever the answer is.
            // Only S_OK means the control used the key; any other result lets the view handle the
            // message.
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
    // Unscaled, the Menu bar runs from 591 to 640 and the App bar from 530 to 578, both from 3 to
    // 27 down.
    const int top = client.top + ScaleY(3), height = ScaleY(24);
    const RECT menu{client.right - ScaleX(48) - ScaleX(1), top, client.right, top + height};
    const RECT app{ScaleX(524) + ScaleX(6), top, ScaleX(524) + ScaleX(6) + ScaleX(48), top + height};
    // App is created without WS_VISIBLE, since ShowAppBar decides later whether it appears. If
    // Menu cannot be created, App is not tried.
    if (!m_menuBar.Create("Menu", WS_CHILD | WS_VISIBLE, menu, this, 9200) ||
        !m_appBar.Create("App", WS_CHILD, app, this, 9201))
        return;
    COleDispatchDriver font;
    // The property calls can throw, and one that does skips the settings after it. The windows
    // exist by then and go on working.
    try {
        m_menuBar.SetCaption("Menu");
        m_appBar.SetCaption("App");
        for (CLunvarrow* bar : {&m_menuBar, &m_appBar}) bar->SetBackColor(RGB(39, 78, 117));
        m_menuBar.GetFont(font);
        // One font object serves both bars: taken from Menu, renamed, then given to each. Without
        // it the bars keep the font they have.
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
    // Unscaled, the knobs lie at 31 to 78 and 83 to 130, which leaves five rows between them. A
    // knob that cannot be created is passed over and the other is still tried.
    for (const Knob& k : {Knob{m_mpk1, 9100, ScaleY(31), 1, "MPK1"}, Knob{m_mpk2, 9101, ScaleY(83), 2, "MPK2"}}) {
        if (!k.control.Create(k.caption, WS_CHILD | WS_VISIBLE, RECT{left, k.top, right, k.top + height}, this, k.id))
            continue;
        // The try stands inside the loop, so a refusal by the first knob does not stop the second
        // from being set up.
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
    // Printer pages and captures for copying are drawn by their own code and must leave before the
    // window checks and the overlay work below, which concern the screen alone.
    if (dc && (dc->IsPrinting() || m_drawingPage)) {
        DrawForPrinter(dc);
        return;
    }
    if (captureForCopy) {
        DrawCapture();
        return;
    }
    if (!m_hWnd || !m_graticule) return;
    RestoreVideoOverlay(this, m_graticule->Layout());
    // The window shows again though the instrument's share still reads minimised:
    // the user restored it, so it has the whole screen.
    if (ExternalAppManager* apps = ExternalAppManager::Current(); apps && apps->IsMinimized()) {
        CFrameWnd* frame = GetParentFrame();
        // A paint can also come while the frame is still an icon; only a frame that is really open
        // counts as restored.
        if (frame && !::IsIconic(frame->m_hWnd)) apps->SetFullScreen();
    }
    m_graticule->PaintGraticuleArea(dc);
    {
        // The right-hand readout column.
        const CRect column(ScaleX(524), ScaleY(24), ScaleX(640), ScaleY(480));
        // The inner block ends the memory device context before the strip is drawn on the window
        // itself.
        CMemPaintDC mem(dc, column);
        mem.FillSolidRect(&column, ::GetBkColor(dc->m_hDC));
        mem.FillSolidRect(&column, RGB(0, 0, 0));
        m_graticule->DrawSideReadouts(&mem);
    }
    // The strip above the column, in the button bars' colour.
    const CRect strip(ScaleX(524), 0, ScaleX(640), 3 + ScaleY(24));
    // Drawn after the column because the two overlap: unscaled, the column starts at row 24 and
    // the strip ends at row 27, and the strip's colour has to win there.
    dc->FillSolidRect(&strip, RGB(39, 78, 117));
}

void CMarbleckView::OnLButtonDown(UINT flags, CPoint point)
{
    // The mouse is captured only when the graticule takes the press. The drag then keeps getting
    // its moves and its release outside the window too.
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
    // Moves without an accepted press are not passed on to the graticule.
    if (m_mouseCaptured) m_graticule->OnMouseMove(point.x, point.y);
    DefWindowProc(WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y));
}

void CMarbleckView::OnLButtonUp(UINT flags, CPoint point)
{
    // A release without an accepted press does nothing here. Capture and flag are given up before
    // OnButtonUp runs, so any messages handled during that call find no drag in progress.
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
    // This can be called before the window exists, when only the setting is stored. The repaint
    // asks for no erase, as OnDraw covers the area.
    m_graticule->ApplyReadoutBackground();
    if (m_hWnd) Invalidate(FALSE);
}

void CMarbleckView::ExportScreen(const CString& path, int kind, bool fullScreen)
{
    ExportImageFile(path, kind, !fullScreen);
    // The capture held the screen's drawing; the export is its end.
    captureDone = false;
}

LRESULT CMarbleckView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The same name is given to the readout manager in OnInitialUpdate, and one name yields one
    // number throughout the session. Registration returns 0 on failure, which is also WM_NULL,
    // hence the test for nonzero.
    static const UINT paintObjects = RegisterWindowMessageA("MvlScopePaintGraticuleObjects");
    if (paintObjects != 0 && message == paintObjects) {
        // Only a post of this process carries a block of ours; another process's
        // lParam is a bare number, neither read nor freed.
        if (!win32::messageIsForeign())
            m_graticule->DispatchObjectMessage(static_cast<int>(wParam),
                                                                   reinterpret_cast<int32_t*>(lParam));
        return 0;
    }
    // The casts to short bring back the sign of the coordinates: a low word of 65526 means -10, a
    // point left of the window.
    if (message == WM_HELPHITTEST) {
        // The shown control under the point, 0 over the display itself.
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        HWND child = ::ChildWindowFromPointEx(m_hWnd, at, CWP_SKIPINVISIBLE);
        // With no child at the point the call returns the view itself, and outside the view it
        // returns null; both give 0.
        return child && child != m_hWnd ? ::GetDlgCtrlID(child) : 0;
    }
    // WM_SETCURSOR carries the mouse message in its high word and comes before that message, so
    // the help id is already up to date when the press is handled.
    if (message == WM_SETCURSOR && HIWORD(lParam) == WM_LBUTTONDOWN && LOWORD(lParam) == HTCLIENT)
        // Help for what the user presses next: the lower control window's, if one is open.
        if (ControlWindowSlots* slots = ControlWindowSlots::Current())
            slots->helpId = lowerRight && lowerRight->m_hWnd ? lowerright::GetGeneralHelpID(*lowerRight) : -1;
    return CView::WindowProc(message, wParam, lParam);
}

void CMarbleckView::UpdateRemoteDisplayState()
{
    // Off is the answer in doubt: missing bindings, a missing parameter and a failed read all end
    // here as off.
    long state = ENUM_OFF;
    if (CFrontPanelBindings* b = CFrontPanelBindings::Current())
        if (CParamBase* p = b->Get("dsyMgr_showRemote"); !p || p->GetValue(state, -1) != 0) state = ENUM_OFF;
    CFrameWnd* frame = GetParentFrame();
    HMENU menu = frame ? ::GetMenu(frame->m_hWnd) : nullptr;
    if (state == ENUM_ON) {
        // The snapshot is begun before the timer is set, so that the first tick finds it ready.
        m_snapshot.Begin();
        if (m_hWnd) m_remoteTimer = SetTimer(50, 333, nullptr);
        if (menu) ::CheckMenuItem(menu, 40238, MF_BYCOMMAND | MF_CHECKED);
        return;
    }
    if (m_remoteTimer) KillTimer(50);
    m_remoteTimer = 0;
    if (menu) ::CheckMenuItem(menu, 40238, MF_BYCOMMAND | MF_UNCHECKED);
    m_snapshot.End();
    // The mask keeps the index within 0 to 7 whatever the layout says; 9, for example, would
    // become 1.
    const LayoutRecord& r = g_sharedData.layouts[m_graticule->Layout() & 7];
    CRect area(r.upper.left, r.upper.top, r.upper.right, r.upper.bottom);
    const CRect lower(r.lower.left, r.lower.top, r.lower.right, r.lower.bottom);
    // The lower part counts only when the layout has one. Then the smallest rectangle around both
    // parts is repainted, so what the remote display left there is drawn over.
    if (!lower.IsRectEmpty()) area.UnionRect(&area, &lower);
    if (m_hWnd) InvalidateRect(&area, FALSE);
}

void CMarbleckView::OnTimer(UINT_PTR id)
{
    // Only timer 50 drives the remote display; ticks with another id take the default way.
    if (id != 50) {
        DefWindowProc(WM_TIMER, id, 0);
        return;
    }
    // Not while the instrument's window is minimised: nobody sees it then.
    if (ExternalAppManager* apps = ExternalAppManager::Current(); apps && apps->IsMinimized()) return;
    // The timer is stopped while drawing and started afresh afterwards, so the 333 ms count from
    // the end of one drawing to the next and slow drawings do not pile up. The return above leaves
    // it running, and updates resume by themselves once the window is back.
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
        // The window goes first, then the object, and the pointer is cleared because the other
        // methods test it before use.
        lowerRight->DestroyWindow();
        delete lowerRight;
        lowerRight = nullptr;
    }
    // Another view may have taken the slots over meanwhile; then they are left alone. The frame
    // stays attached, since only the view is leaving.
    if (slots && slots->View() == this)
        slots->Attach(slots->Frame(), nullptr);
    // The remote display ends here as well: a tick after this point would draw through a window
    // that is going away.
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
    UpdateMaskEditIndicator();
}

void CMarbleckView::OnLowerRightLink(LPCSTR progId, LONG linkKind)
{
    actionList.OpenLinked(static_cast<int>(kLowerRightControlId), progId, linkKind);
    UpdateMaskEditIndicator();
}

void CMarbleckView::OnLowerRightUnassign(LONG which) { ReleaseKnobs(static_cast<int>(which)); }
void CMarbleckView::OnLowerRightEnableUndo(short flag) { EnableAutosetUndoCommands(flag != 0); }

// ---- menu commands: vertical, horizontal, display, cursors, math, utilities, help ----

namespace {

using viewcmd::OpenRow;
using viewcmd::ToggleRow;
using viewcmd::WriteRow;

// The first number is the menu command, the second the command whose window opens. They are mostly
// equal, but 33355 and 33356 both lead to 33350. ViewWindowOf reads the same table, so a new row
// also gets its item greyed when the panel is not available.
constexpr OpenRow kViewOpens[] = {
    {32780, 32780}, {32783, 32783}, {32784, 32784}, {33373, 33373}, {32785, 32785}, {32786, 32786},
    {32787, 32787}, {32788, 32788}, {32789, 32789}, {32790, 32790}, {32791, 32791}, {32818, 32818},
    {33402, 33402}, {32806, 32806}, {32807, 32807}, {32808, 32808}, {32809, 32809}, {33404, 33404},
    {33220, 33220}, {33221, 33221}, {33222, 33222}, {33223, 33223}, {33224, 33224}, {40219, 40219},
    {40231, 40231}, {33397, 33397}, {33428, 33428}, {33431, 33431}, {33427, 33427}, {32899, 32899},
    {33377, 33377}, {33378, 33378}, {33379, 33379}, {33350, 33350}, {33355, 33350}, {33356, 33350},
    {33351, 33351}, {33352, 33352}, {33353, 33353}, {33273, 33273}, {33339, 33339}, {33340, 33340},
    {33516, 33516}, {33341, 33341}, {33343, 33343}, {33344, 33344}, {33345, 33345}, {33337, 33337},
};

// A row holds the command, the parameter, its index and the value to write. An index of -1 is for
// parameters without one; the palette has two, 0 and 1, so 33243 and 40227 both write green but to
// different indexes.
constexpr WriteRow kViewWrites[] = {
    {40232, "horzCmdr_acqMode", -1, ENUM_DIGsample},
    {40233, "horzCmdr_acqMode", -1, ENUM_DIGpkDetect},
    {40234, "horzCmdr_acqMode", -1, ENUM_DIGhiRes},
    {40235, "horzCmdr_acqMode", -1, ENUM_DIGaverage},
    {40236, "horzCmdr_acqMode", -1, ENUM_DIGenvelope},
    {40237, "horzCmdr_acqMode", -1, ENUM_DIGwfmDB},
    {40255, "acqMgr_UIrepet", -1, ENUM_ACQrt},
    {40256, "acqMgr_UIrepet", -1, ENUM_ACQit},
    {40257, "acqMgr_UIrepet", -1, ENUM_ACQet},
    {33229, "dsyMgr_UIstyle", -1, ENUM_DSYdotStyle},
    {33230, "dsyMgr_UIstyle", -1, ENUM_DSYvectorStyle},
    {33231, "dsyMgr_UIstyle", -1, ENUM_DSYintensifiedRealStyle},
    {33237, "dsyMgr_persistence", -1, ENUM_OFF},
    {33238, "dsyMgr_persistence", -1, ENUM_DSYinfinite},
    {33239, "dsyMgr_persistence", -1, ENUM_DSYvariable},
    {33234, "dsyMgr_format", -1, ENUM_DSYytFormat},
    {33235, "dsyMgr_format", -1, ENUM_DSYxyFormat},
    {33236, "dsyMgr_format", -1, ENUM_DSYxyzFormat},
    {33253, "dsyMgr_interpolationFilter", -1, ENUM_DSYsincFilter},
    {33254, "dsyMgr_interpolationFilter", -1, ENUM_DSYlinearFilter},
    {40141, "dsyMgr_gratType", -1, ENUM_GRATfull},
    {40142, "dsyMgr_gratType", -1, ENUM_GRATgrid},
    {40143, "dsyMgr_gratType", -1, ENUM_GRATcrossHair},
    {40144, "dsyMgr_gratType", -1, ENUM_GRATframe},
    {40145, "dsyMgr_gratType", -1, ENUM_GRATntsc},
    {40146, "dsyMgr_gratType", -1, ENUM_GRATpal},
    {33241, "dsyMgr_palette", 0, ENUM_DSYpalNormal},
    {33242, "dsyMgr_palette", 0, ENUM_DSYpalGray},
    {33243, "dsyMgr_palette", 0, ENUM_DSYpalGreen},
    {33244, "dsyMgr_palette", 0, ENUM_DSYpalTemperature},
    {33245, "dsyMgr_palette", 0, ENUM_DSYpalSpectral},
    {33246, "dsyMgr_palette", 0, ENUM_DSYpalUser},
    {40225, "dsyMgr_palette", 1, ENUM_DSYpalNormal},
    {40226, "dsyMgr_palette", 1, ENUM_DSYpalGray},
    {40227, "dsyMgr_palette", 1, ENUM_DSYpalGreen},
    {40228, "dsyMgr_palette", 1, ENUM_DSYpalTemperature},
    {40229, "dsyMgr_palette", 1, ENUM_DSYpalSpectral},
    {40230, "dsyMgr_palette", 1, ENUM_DSYpalUser},
    {33258, "cursorMgr_function", -1, ENUM_CURSORhbar},
    {33259, "cursorMgr_function", -1, ENUM_CURSORvbar},
    {33262, "cursorMgr_function", -1, ENUM_CURSORsplit},
    {33261, "cursorMgr_function", -1, ENUM_CURSORscreen},
    {33263, "cursorMgr_trackMode", -1, ENUM_CURSORindependent},
    {33264, "cursorMgr_trackMode", -1, ENUM_CURSORtrack},
};

// A row names the two values a setting switches between, and they need not be on and off: roll
// mode pairs off with ENUM_TRIGauto. 33297 works on the same parameter as 40255 to 40257 above.
constexpr ToggleRow kViewToggles[] = {
    {33401, "acqMgr_zvhState", ENUM_OFF, ENUM_ON},
    {32804, "tposMgr_mainDelayMode", ENUM_OFF, ENUM_ON},
    {32805, "acqMgr_rollMode", ENUM_OFF, ENUM_TRIGauto},
    {33297, "acqMgr_UIrepet", ENUM_OFF, ENUM_ACQauto},
    {33228, "dsyMgr_dateTimeState", ENUM_ON, ENUM_OFF},
    {33226, "dsyMgr_trigTState", ENUM_ON, ENUM_OFF},
    {33227, "utilityMgr_screenSaver", ENUM_ON, ENUM_OFF},
    {40238, "dsyMgr_showRemote", ENUM_ON, ENUM_OFF},
};

struct MathRow {
    UINT id;
    const char* expression;
};
// The text is written as it stands into the first free math waveform by SetMathExpression.
constexpr MathRow kMathExpressions[] = {
    {32892, "Ch1-Ch2"}, {32893, "Ch3-Ch4"}, {33434, "Ch1*Ch2"}, {33433, "Ch3*Ch4"}};

// The commands with more steps than one window, write or toggle.
constexpr UINT kViewSteps[] = {40151, 32891, 33429, 33430, 33257, 33256, 33255, 33267, 33425, 40149, 40212,
                               33338, 40152, 40209, 33396, 33272, 40218, 40186, 33219, 33330, 33331, 33332, 33456};

// The same bit chooses the context menus in OnInitialUpdate.
constexpr unsigned long kAdvancedMathFeature = 0x800000;
constexpr unsigned long kFourChannelFeature = 0x2000000;
// Equals Windows' IDYES, the only answer from Confirmer that lets a command go on.
constexpr int IDYES_ANSWER = 6;
// Beside the program; the shell opens it with the program it has for PDF files.
constexpr const char* kSpecificationsFile = "Specifications.pdf";
// UndoAutoset compares this with the control open in slot 5 to see whether the undo window is
// showing.
constexpr const char* kAutosetUndoProgId = "ORLISSEN.OrlissenCtrl.1";

// The folder (with its separator) of the program's own file.
CString programFolder()
{
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path too long for the buffer comes back with n equal to its size; it is cut off and of no
    // use, so it counts as empty.
    std::string s(path, n < sizeof path ? n : 0);
    const size_t cut = s.find_last_of("/\\");
    return CString(cut == std::string::npos ? "" : s.substr(0, cut + 1).c_str());
}

bool endsWithNoCase(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    // Without this check s.size() - n would wrap round to a huge index for a text shorter than the
    // tail. The casts to unsigned char matter too, because toupper is undefined for negative
    // values.
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(s[s.size() - n + i])) != std::toupper(static_cast<unsigned char>(tail[i])))
            return false;
    return true;
}

BOOL CALLBACK restoreHelpWindow(HWND window, LPARAM)
{
    if (!::IsWindowVisible(window)) return TRUE;
    char module[MAX_PATH] = {};
    const UINT n = ::GetWindowModuleFileNameA(window, module, sizeof module);
    if (n > 0 && endsWithNoCase(std::string(module, n < sizeof module ? n : 0), "WINHLP32.EXE"))
        ::ShowWindow(window, SW_SHOWNORMAL);
    // TRUE keeps the enumeration going, so a match does not end the search and further help
    // windows are restored as well.
    return TRUE;
}

}  // namespace

BOOL CMarbleckView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // A null handlerInfo means the framework wants the item updated now; otherwise it is only
    // asking who would handle the id.
    if (code == CN_UPDATE_COMMAND_UI && extra && !handlerInfo &&
        (UpdateStripButton(id, static_cast<CCmdUI*>(extra)) || UpdateWindowCommand(id, static_cast<CCmdUI*>(extra))))
        return TRUE;
    if (code == CN_COMMAND) {
        const bool run = handlerInfo == nullptr;
        // With false the groups merely say whether the id is theirs and change nothing.
        if (ViewCommand(id, false) || MaskCommand(id, false) || MeasCommand(id, false) || TrigCommand(id, false) ||
            ZoomCommand(id, false) || CopyExportCommand(id, false)) {
            if (handlerInfo) {
                handlerInfo->pTarget = this;
                return TRUE;
            }
            // The groups are tried in the same order as above, and the chain stops at the first
            // that owns the id, so a command runs once.
            if (run)
                ViewCommand(id, true) || MaskCommand(id, true) || MeasCommand(id, true) || TrigCommand(id, true) ||
                    ZoomCommand(id, true) || CopyExportCommand(id, true);
            return TRUE;
        }
    }
    return CView::OnCmdMsg(id, code, extra, handlerInfo);
}

// Returns 0 for an id that opens no window of this group. UpdateWindowCommand then asks the next
// group.
UINT CMarbleckView::ViewWindowOf(UINT id) const
{
    if (const auto* open = viewcmd::Find<OpenRow>(kViewOpens, id)) return open->opens;
    switch (id) {
    case 40151:
    case 33256:
    case 33255:
        return id;
    case 32891:
        // ViewCommand makes the same choice when it opens the window. The two must stay alike, or
        // the menu item would be greyed for a different window from the one it opens.
        return CUIModelSpecificFeatures::TestFeature(kAdvancedMathFeature) ? 32891 : 1130;
    default:
        return 0;
    }
}

bool CMarbleckView::UpdateWindowCommand(UINT id, CCmdUI* ui)
{
    if (id == 33331) {
        // The specifications document opens only where one is installed beside the program.
        CUIFeatures features;
        const DWORD a = ::GetFileAttributesA(programFolder() + kSpecificationsFile);
        // On that model the command shows a help topic instead, so no document is needed. A folder
        // of the same name does not count as the document.
        ui->Enable(features.IsQrs5model() || (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY)));
        return true;
    }
    // The first group to name a window settles it. If none does, false lets the normal update
    // handlers decide.
    UINT window = ViewWindowOf(id);
    if (!window) window = MaskWindowOf(id);
    if (!window) window = MeasWindowOf(id);
    if (!window) window = TrigWindowOf(id);
    if (!window) window = ZoomWindowOf(id);
    if (!window) return false;
    // A panel not installed yet opens nothing: its item stays greyed until it is.
    ui->Enable(actionList.IsAvailable(actionList.FindByCommand(static_cast<int32_t>(window))) ? TRUE : FALSE);
    return true;
}

bool CMarbleckView::UpdateStripButton(UINT id, CCmdUI* ui)
{
    // Only the strip's buttons (the menu carries no such ids); Help always answers,
    // and Cursors still switches the cursors when its window cannot open.
    if (ui->m_pMenu || id < 1000 || id > 1010 || id == 1009 || id == 1004) return false;
    // Ids 1000 to 1003, 1005 to 1008 and 1010 get this far. With the advanced math feature 1006 is
    // looked up as 1036, and the others under their own number.
    UINT button = id;
    if (id == 1006 && CUIModelSpecificFeatures::TestFeature(kAdvancedMathFeature)) button = 1036;
    ui->Enable(actionList.IsAvailable(actionList.FindByButton(static_cast<int32_t>(button))) ? TRUE : FALSE);
    return true;
}

void CMarbleckView::OpenControlWindow(UINT command)
{
    // Pending painting is finished first, so the display is up to date before the new window
    // covers part of it.
    if (m_hWnd) UpdateWindow();
    actionList.OpenByCommand(static_cast<int32_t>(command));
}

bool CMarbleckView::ViewCommand(UINT id, bool run)
{
    const auto* open = viewcmd::Find<OpenRow>(kViewOpens, id);
    const auto* write = viewcmd::Find<WriteRow>(kViewWrites, id);
    const auto* toggle = viewcmd::Find<ToggleRow>(kViewToggles, id);
    const MathRow* math = nullptr;
    for (const MathRow& m : kMathExpressions)
        if (m.id == id) math = &m;
    const bool steps = std::find(std::begin(kViewSteps), std::end(kViewSteps), id) != std::end(kViewSteps);
    // An id handled in the switch below must also stand in kViewSteps; without that entry it is
    // turned away here and its case is never reached.
    if (!open && !write && !toggle && !math && !steps) return false;
    // Everything up to this point only looks things up, so the query with run false has no effect
    // on the instrument.
    if (!run) return true;
    if (open) OpenControlWindow(open->opens);
    else if (write) viewcmd::Write(write->name, write->value, write->index);
    else if (toggle) viewcmd::Toggle(*toggle);
    else if (math) SetMathExpression(math->expression);
    else switch (id) {
    case 40151:
        actionList.OpenByCommand(40151);
        break;
    case 32891:
        OpenControlWindow(CUIModelSpecificFeatures::TestFeature(kAdvancedMathFeature) ? 32891 : 1130);
        break;
    case 33429:
        SetSpectrum("SpectralMag(");
        break;
    case 33430:
        SetSpectrum("SpectralPhase(");
        break;
    case 33257:
        ToggleCursors();
        break;
    case 33256:
    case 33255:
        // The cursors are switched on before their window opens; unlike 33257, these two commands
        // never switch them off.
        viewcmd::Write("cursorMgr_state", ENUM_ON);
        OpenControlWindow(id);
        break;
    case 33267:
        if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame())) frame->OnAutoset();
        break;
    case 33425:
        if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame())) frame->OnDefaultSetup();
        break;
    case 40149:
    case 40212:
        UndoAutoset();
        break;
    case 33338:
        SecureErase();
        break;
    case 40152:
        DeleteAllReferences();
        break;
    case 40209:
        SaveAllWaveformsOCW(this, CUIModelSpecificFeatures::TestFeature(kFourChannelFeature) ? 0 : 1);
        break;
    case 33396:
        ShutdownByMenu();
        break;
    case 33272:
        if (ExternalAppManager* apps = ExternalAppManager::Current()) apps->Minimize();
        break;
    case 40218:
        if (viewcmd::Transient reset("mask_countReset"); reset) reset->SetValue(static_cast<long>(ENUM_START), -1);
        break;
    case 40186:
        HelpOnWindow();
        break;
    case 33219:
        HelpContents();
        break;
    case 33330:
        RestoreHelp();
        break;
    case 33331:
        Specifications();
        break;
    case 33332:
        CallWinHelp(394101);
        break;
    case 33456:
        CallWinHelp(394102);
        break;
    default:
        break;
    }
    return true;
}

int CMarbleckView::FindFreeMathSlot()
{
    // Math waveforms follow the four channels in the numbering: slots 4 to 7 on a four-channel
    // model, 4 and 5 on the others.
    const int last = CUIModelSpecificFeatures::TestFeature(kFourChannelFeature) ? 7 : 5;
    for (int slot = 4; slot <= last; ++slot) {
        // Preset to on, so a slot whose state cannot be read counts as taken and its expression is
        // not overwritten.
        long state = ENUM_ON;
        if (viewcmd::Read("wfmMgr_state", state, slot) && state == ENUM_OFF) return slot;
    }
    // The user is told here, so callers simply return on -1.
    Informer(this, static_cast<short>(222));
    return -1;
}

void CMarbleckView::SetMathExpression(const CString& expression)
{
    const int slot = FindFreeMathSlot();
    if (slot < 0) return;
    // Expressions are counted from 0 while waveforms include the channels: slot 5 takes expression
    // 1. The waveform is switched on only after its expression was written, so a failed write
    // leaves the slot off and free.
    if (viewcmd::WriteText("mathWfmMgr_exprMath", expression, slot - 4))
        viewcmd::Write("wfmMgr_state", ENUM_ON, slot);
}

void CMarbleckView::SetSpectrum(const char* function)
{
    // Asked up front so that the notice about full slots comes before any other work;
    // SetMathExpression looks for the slot again when it writes.
    const int slot = FindFreeMathSlot();
    if (slot < 0) return;
    long source = 0;
    {
        viewcmd::Transient selected("wfmMgr_lastSelectedCHAN");
        // Without the selection there is no expression to write.
        if (!selected || selected->SyncGetValue(source, -1) != 0) return;
    }
    // With channel 2 selected, "SpectralMag(" becomes "SpectralMag(Ch2)". The callers pass the
    // name with its opening bracket.
    SetMathExpression(CString(function) + WaveformLabel(source) + ")");
}

void CMarbleckView::ToggleCursors()
{
    CMenu* menu = MainFrameMenu();
    bool checked = false;
    if (menu) {
        // The menu's mark decides when there is a menu, so the command does the opposite of what
        // the user sees there.
        checked = (menu->GetMenuState(33257, MF_BYCOMMAND) & MF_CHECKED) != 0;
    } else {
        // No menu to ask: the cursors' own state tells.
        long state = ENUM_OFF;
        checked = viewcmd::Read("cursorMgr_state", state) && state == ENUM_ON;
    }
    if (checked) {
        viewcmd::Write("cursorMgr_state", ENUM_OFF);
        // The mark is changed at once, because the next call reads it to choose the direction.
        if (menu) menu->CheckMenuItem(33257, MF_BYCOMMAND | MF_UNCHECKED);
        CloseCursorWindow();
    } else {
        viewcmd::Write("cursorMgr_state", ENUM_ON);
        if (menu) menu->CheckMenuItem(33257, MF_BYCOMMAND | MF_CHECKED);
    }
}

void CMarbleckView::CloseMarked()
{
    // Closes what has been marked beforehand, so callers mark first. When the parent is not the
    // main frame the slots are closed directly.
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame()))
        CloseTransients(*frame, true, true);
    else if (ControlWindowSlots* slots = ControlWindowSlots::Current())
        slots->CloseMarkedSlots(0, true);
}

void CMarbleckView::UndoAutoset()
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    // Slot 5 may hold another control, and then nothing is closed.
    if (slots && slots->openProgId[5] == kAutosetUndoProgId) CloseMarked();
    viewcmd::Write("autosetMgr_autosetInProgress", ENUM_ORLISSEN);
    // The undo has been used up; its commands stay disabled until something enables them again.
    EnableAutosetUndoCommands(false);
}

void CMarbleckView::SecureErase()
{
    // Asked before anything is touched: any answer but yes leaves windows, knobs and data as they
    // were.
    if (Confirmer(this, static_cast<short>(229)) != IDYES_ANSWER) return;
    if (ControlWindowSlots* slots = ControlWindowSlots::Current()) slots->MarkForClose(-1);
    // Windows and knobs let go of their settings before the erase is started.
    CloseMarked();
    ReleaseKnobs(0);
    if (viewcmd::Transient secure("mvlSecureMgr_makeScopeSecure"); secure)
        secure->SetValue(static_cast<long>(ENUM_START), -1);
    EnableAutosetUndoCommands(false);
}

void CMarbleckView::DeleteAllReferences()
{
    bool any = false;
    {
        viewcmd::Transient defined("refMgr_defined");
        if (!defined) return;
        // One defined reference is enough to go on to the question, so the loop stops at the
        // first. If all four are empty the user gets notice 238 and no question.
        for (long i = 0; i < 4 && !any; ++i) {
            long state = 0;
            // Unread, the answer would be a guess: the command ends.
            if (defined->SyncGetValue(state, i) != 0) return;
            any = state == ENUM_WFMdefined;
        }
    }
    if (!any) {
        Informer(this, static_cast<short>(238));
        return;
    }
    if (Confirmer(this, static_cast<short>(231)) != IDYES_ANSWER) return;
    viewcmd::Transient deletion("saveRecallWfm_deletionList");
    if (!deletion) return;
    // All four are flagged, the empty ones included; the check above only made sure that there is
    // something to delete.
    for (long i = 0; i < 4; ++i) deletion->SetValue(static_cast<long>(ENUM_DBMStrue), i);
}

void CMarbleckView::ShutdownByMenu()
{
    if (Confirmer(this, static_cast<short>(223)) != IDYES_ANSWER) return;
    // The request goes out while the program is still whole. Destroying the frame takes this view
    // with it, so that must remain the last step.
    RequestPowerOff();
    if (CFrameWnd* frame = GetParentFrame()) frame->DestroyWindow();
}

void CMarbleckView::HelpOnWindow()
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    // A negative id means the slots name no help topic. The lower control window is asked next,
    // and after it the frame decides.
    long id = slots ? slots->CurrentHelpId() : -1;
    if (id < 0) {
        if (lowerRight && lowerRight->m_hWnd) {
            id = lowerright::GetGeneralHelpID(*lowerRight);
        } else {
            // The menu bar is on the frame's window only while the button bar is hidden.
            CFrameWnd* frame = GetParentFrame();
            const bool menuBar = frame && frame->m_hWnd && ::GetMenu(frame->m_hWnd) != nullptr;
            id = menuBar ? 394104 : 394103;
        }
    }
    // The lower control may itself answer with 0 or less, and then no help opens.
    if (id > 0) CallWinHelp(id);
}

void CMarbleckView::HelpContents()
{
    CUIFeatures features;
    // The name arrives as an array this method owns; the array form of unique_ptr frees it with
    // delete[].
    std::unique_ptr<char[]> name(features.GetHelpFileName());
    const CString file = programFolder() + name.get();
    char previous[MAX_PATH] = {};
    // The current directory belongs to the whole process, so it is put back after the help call. A
    // result of 0 or one not below the buffer size means the old path was not obtained, and then
    // nothing is restored.
    const DWORD had = GetCurrentDirectoryA(sizeof previous, previous);
    char windows[MAX_PATH] = {};
    if (GetWindowsDirectoryA(windows, sizeof windows) > 0) SetCurrentDirectoryA(windows);
    WinHelpA(m_hWnd, file, HELP_FINDER, 0);
    if (had > 0 && had < sizeof previous) SetCurrentDirectoryA(previous);
}

void CMarbleckView::RestoreHelp()
{
    ::EnumWindows(restoreHelpWindow, 0);
    // The command greys its own menu item once the help windows are back.
    if (CMenu* menu = MainFrameMenu()) menu->EnableMenuItem(33330, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
    ::PostMessageA(HWND_BROADCAST, FrameMessages::Get().helpRestore, 3, 0);
}

void CMarbleckView::Specifications()
{
    CUIFeatures features;
    // UpdateWindowCommand tests the same model and keeps the command enabled there without a
    // document.
    if (features.IsQrs5model()) {
        CallWinHelp(394100);
        return;
    }
    ShellExecuteA(m_hWnd, "open", programFolder() + kSpecificationsFile, nullptr, nullptr, SW_SHOWMAXIMIZED);
}

void CMarbleckView::CloseMultiZoomWindow()
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    if (!slots) return;
    const int slot = slots->FindZoomSlot();
    // Slots run from 0 to 4 here; any other result means there is no such window to close.
    if (slot < 0 || slot > 4) return;
    slots->MarkForClose(slot);
    CloseMarked();
    if (m_hWnd) Invalidate();
}

void CMarbleckView::CloseCursorWindow()
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    if (!slots || !slots->HasCursorWindow()) return;
    // A slot of -1 must not be passed on: EndSharedScreen and SecureErase use MarkForClose(-1) for
    // windows in general, not for the cursor window.
    if (slots->CursorSlot() != -1) slots->MarkForClose(slots->CursorSlot());
    CloseMarked();
    if (m_hWnd) Invalidate();
}

CString CMarbleckView::WaveformLabel(long waveform)
{
    static const struct {
        long value;
        const char* label;
    } labels[] = {{ENUM_WFMch1, "Ch1"},     {ENUM_WFMch2, "Ch2"},     {ENUM_WFMch3, "Ch3"},     {ENUM_WFMch4, "Ch4"},
                  {ENUM_WFMmath1, "Math1"}, {ENUM_WFMmath2, "Math2"}, {ENUM_WFMmath3, "Math3"}, {ENUM_WFMmath4, "Math4"},
                  {ENUM_WFMref1, "Ref1"},   {ENUM_WFMref2, "Ref2"},   {ENUM_WFMref3, "Ref3"},   {ENUM_WFMref4, "Ref4"}};
    for (const auto& l : labels)
        if (l.value == waveform) return l.label;
    // An unknown value falls back to channel 1, so an expression built from the label still names
    // a waveform.
    return "Ch1";
}

long CMarbleckView::WaveformNameToEnum(const CString& name)
{
    // Goes through WaveformLabel, so both directions share one table and cannot drift apart. Case
    // is ignored: "math2" gives ENUM_WFMmath2. A name that matches no label gives -1, not channel
    // 1.
    for (long w : {ENUM_WFMch1, ENUM_WFMch2, ENUM_WFMch3, ENUM_WFMch4, ENUM_WFMmath1, ENUM_WFMmath2, ENUM_WFMmath3,
                   ENUM_WFMmath4, ENUM_WFMref1, ENUM_WFMref2, ENUM_WFMref3, ENUM_WFMref4})
        if (name.CompareNoCase(WaveformLabel(w)) == 0) return w;
    return -1;
}
