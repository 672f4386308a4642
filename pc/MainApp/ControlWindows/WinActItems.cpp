#include "WinActItems.h"

#include <string>

#include "base/text.h"
#include "com/objbase.h"

#include "ControlHosts.h"
#include "ControlWindowSlots.h"
#include "FrameCommands.h"
#include "FrontPanelBindings.h"
#include "GraticuleAreaManager.h"
#include "MainFrame.h"
#include "MarbleckView.h"
#include "PanelOperations.h"
#include "ScreenMode.h"
#include "ostrivel.h"

void WinActItem::Init(const char* progIdText, int32_t command, int32_t button)
{
    progId = progIdText ? progIdText : "";
    commandId = command;
    buttonId = button;
}

bool WinActItem::ControlRegistered() const
{
    if (progId.IsEmpty()) return false;
    CLSID clsid;
    const std::u16string name = win32::widen(progId.GetString());
    return SUCCEEDED(CLSIDFromProgID(name.c_str(), &clsid));
}

void WinActItem::Close()
{
    if (shown && hostWindow.m_hWnd)
        hostWindow.DestroyWindow();
    shown = FALSE;
}

void WinActItem::Hide()
{
    if (shown && hostWindow.m_hWnd)
        hostWindow.ShowWindow(SW_HIDE);
}

namespace {
// The item's own window inside the view: right-aligned when right is set, at the bottom.
void placeInView(CWnd& window, int width, int height, bool right)
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    CMarbleckView* view = slots ? slots->View() : nullptr;
    if (!view || !view->m_hWnd || !window.m_hWnd)
        return;
    CRect client;
    view->GetClientRect(&client);
    const int w = width < 0 ? client.Width() + 1 : width;
    ::SetWindowPos(window.m_hWnd, HWND_TOP, right ? client.right - w : 0, client.bottom - height, w, height, SWP_NOREDRAW);
}
}  // namespace

// ---- a strip slot's bar ------------------------------------------------------------

void LwWinActItem::Position()
{
    if (shown)
        placeInView(hostWindow, -1, 236, false);
}

int LwWinActItem::Open()
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    created = slots ? slots->OpenBar(slot, commandId, progId) : 0;
    return created;
}

int LwWinActItem::Execute(bool applyStart)
{
    Open();
    if (!created)
        return 0;
    if (applyStart)
        ApplyStartValues(false);
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    if (slots && slots->AnyBarDocked())
        ChangeScreenMode(slots->View(), 0);
    return 1;
}

void LwWinActItem::ApplyStartValues(bool notify)
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    CMyDialogBar* bar = slots && slot >= 0 && slot < 5 ? slots->bars[slot] : nullptr;
    if (!bar || !bar->Control())
        return;
    for (int n = 0; n < 4; ++n)
        if (persistentLong[n] != -1)
            bar->SetPersistentLong(n + 1, persistentLong[n]);
    if (notify)
        bar->WindowStatusNotify(5);
}

// ---- the view's lower-right window -------------------------------------------------

namespace {
bool boundIsOn(const char* name)
{
    CFrontPanelBindings* b = CFrontPanelBindings::Current();
    CParamBase* p = b ? b->Get(name) : nullptr;
    long v = 0;
    return p && p->GetValue(v, -1) == 0 && v == ENUM_ON;
}
}  // namespace

void LwRtWinActItem::Position()
{
    if (shown)
        placeInView(hostWindow, 116, 320, true);
}

int LwRtWinActItem::Open()
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    CMarbleckView* view = slots ? slots->View() : nullptr;
    created = TRUE;
    if (auto* frame = dynamic_cast<CMainFrame*>(slots ? slots->Frame() : nullptr))
        CloseTransients(*frame, true, true);
    else if (slots)
        slots->CloseMarkedSlots(0, true);
    panelops::ExtLeaveHalfScreen();
    if (!view || !view->m_hWnd) {
        created = FALSE;
        return created;
    }
    const int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
    // Each product is truncated by itself; the bottom edge takes the horizontal scale.
    const RECT r{526 * sx / 640, 83 * sy / 480 + 47 * sy / 480 + 2 * sy / 480, 640 * sx / 640, 640 * sx / 640};
    auto* lower = new CLowerCW;
    try {
        if (!lower->Create(progId, WS_CHILD | WS_VISIBLE, r, view, kLowerRightControlId)) {
            delete lower;
            created = FALSE;
            return created;
        }
        lowerright::SetHostname(*lower, "");
        lowerright::SetOnWebPage(*lower, false);
        lowerright::WindowStatusNotify(*lower, 5);
        view->lowerRight = lower;
        lower->ShowWindow(SW_SHOWNORMAL);
        if (boundIsOn("cursorMgr_state") || boundIsOn("measMgr_allDisplayState")) {
            const RECT all{0, 0, 640 * sx / 640, 480 * sy / 480};
            view->InvalidateRect(&all, TRUE);
        }
        CGraticuleAreaManager::Program().SetLowerWindowShown(1);
    } catch (CException* e) {
        e->Delete();
        created = FALSE;
    } catch (...) {
        created = FALSE;
    }
    return created;
}

int LwRtWinActItem::Execute(bool applyStart)
{
    Open();
    if (!created)
        return 0;
    if (applyStart)
        ApplyStartValues(false);
    return 1;
}

void LwRtWinActItem::ApplyStartValues(bool notify)
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    CLowerCW* lower = slots ? slots->LowerRight() : nullptr;
    if (!lower || !lower->m_hWnd)
        return;
    for (int n = 0; n < 4; ++n)
        if (persistentLong[n] != -1)
            lowerright::SetPersistentLong(*lower, n + 1, persistentLong[n]);
    if (notify)
        lowerright::WindowStatusNotify(*lower, 5);
}
