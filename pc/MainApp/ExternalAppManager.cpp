/*
 * Mirrors the extAppMgr_ parameters onto the instrument's window and back. The setters only write
 * a parameter; the window itself changes when the notification comes back through ParamChanged to
 * onScreenChanged. OnAppState keeps the running state, in m_running for the manager and in an
 * atomic for ExternalAppRunning, and asks for half or full screen through the same parameter.
 * Add-ons are started by menu text, from a timer that leads to ActivateByName.
 */
#include "ExternalAppManager.h"

#include <atomic>

#include "AddOnItems.h"
#include "ControlWindowSlots.h"
#include "FrameCommands.h"
#include "MainFrame.h"
#include "MarbleckView.h"
#include "ScreenMode.h"
#include "ScreenScale.h"
#include "entry_points.h"
#include "ostrivel.h"
#include "outside/notify.h"
#include "param_base.h"
#include "user/message.h"

namespace {
ExternalAppManager* s_current = nullptr;
std::atomic<int> s_appRunning{0};

// The order must match the Binding enumeration, because the constructor uses the same number for
// the name and for the slot in m_params.
const char* const kNames[] = {
    "extAppMgr_extensionAppWindowWidth", "extAppMgr_extensionAppWindowHeight", "extAppMgr_windowAppState",
    "extAppMgr_windowAppFullScreen",     "extAppMgr_MPKInteger",               "extAppMgr_MPKMode",
    "extAppMgr_activate",                "extAppMgr_MPKActive",                "extAppMgr_grendavik",
    "extAppMgr_extensionAppState",
};

// A binding kept only when its parameter is connected.
CParamBase* bindConnected(const char* name)
{
    CParamBase* p = CreateParam(CString(name), CString(""), 3);
    // An unconnected parameter becomes null here, which is why the users of bound() test for null
    // and then do nothing.
    if (p && !p->IsConnected()) {
        delete p;
        p = nullptr;
    }
    return p;
}

void write(CParamBase* p, long value)
{
    if (p) p->SetValue(value, p->GetCurrentIndex());
}

// The program's view and the frame around it (the slot manager's, else the main window's).
CMarbleckView* appView()
{
    if (ControlWindowSlots* slots = ControlWindowSlots::Current(); slots && slots->View()) return slots->View();
    if (auto* frame = dynamic_cast<CFrameWnd*>(ProgramMainWindow()))
        return dynamic_cast<CMarbleckView*>(frame->GetActiveView());
    return nullptr;
}

CWnd* appFrame()
{
    if (CMarbleckView* view = appView())
        if (CFrameWnd* frame = view->GetParentFrame()) return frame;
    return ProgramMainWindow();
}

// The activation runs once the change notification has returned: the activated
// item waits for the application's start report, and the server must not wait
// inside its notification meanwhile.
constexpr UINT_PTR kActivateTimer = 0xE160;
VOID activateLater(HWND window, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(window, id);
    // The manager is looked up afresh, since it may have been destroyed between the setting of the
    // timer and this call.
    if (ExternalAppManager* manager = ExternalAppManager::Current()) manager->ActivateByName();
}

bool anyBarDocked()
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    return slots && slots->AnyBarDocked();
}

void sizeFrame(CWnd* frame, int height)
{
    ::ShowWindow(frame->m_hWnd, SW_SHOWNORMAL);
    ::SetWindowPos(frame->m_hWnd, nullptr, 0, 0, ScaleX(640), height, SWP_NOMOVE | SWP_NOZORDER);
    // The flag marks a shortened frame. With unscaled numbers, half screen gives 480 - 236 = 244,
    // below 480, so it is set; full screen gives 480 and clears it.
    if (auto* main = dynamic_cast<CMainFrame*>(frame)) main->resizeFlag = height < ScaleY(480);
}
}  // namespace

bool ExternalAppRunning() { return s_appRunning.load() != 0; }

ExternalAppManager::ExternalAppManager()
    : previousScreen(ENUM_EXTAPPfullScreen), currentScreen(ENUM_EXTAPPfullScreen)
{
    for (int b = 0; b < kBindingCount; ++b)
        m_params[static_cast<size_t>(b)] = bindConnected(kNames[b]);
    if (CParamBase* p = bound(kWidth)) p->SetValue(static_cast<short>(ScaleX(640)), p->GetCurrentIndex());
    if (CParamBase* p = bound(kHeight)) p->SetValue(static_cast<short>(ScaleY(236)), p->GetCurrentIndex());
    write(bound(kWindowState), ENUM_EXTAPPrunning);
    write(bound(kFullScreen), ENUM_EXTAPPfullScreen);
    if (CParamBase* p = bound(kKnobMode)) {
        p->SetValue(static_cast<long>(ENUM_EXTAPPcoarse), 0);
        p->SetValue(static_cast<long>(ENUM_EXTAPPcoarse), 1);
    }
    write(bound(kGraticule), ENUM_EXTAPPfullScreen);
    // Registered only after the starting values are written, so those writes do not call
    // ParamChanged on a half-built manager.
    for (Binding b : {kFullScreen, kKnobActive, kAppState, kActivate})
        if (CParamBase* p = bound(b)) p->AddUpdateTarget(this);
    s_current = this;
}

ExternalAppManager::~ExternalAppManager()
{
    if (s_current == this) s_current = nullptr;
    // The targets go first, so neither the write below nor a late change can call into an object
    // being destroyed.
    for (Binding b : {kFullScreen, kKnobActive, kAppState, kActivate})
        if (CParamBase* p = bound(b)) p->RemoveUpdateTarget(this);
    write(bound(kWindowState), ENUM_EXTAPPnotRunning);
    for (CParamBase*& p : m_params) {
        if (!p) continue;
        p->Disconnect();
        delete p;
        p = nullptr;
    }
}

ExternalAppManager* ExternalAppManager::Current() { return s_current; }

void ExternalAppManager::KnobStep(int knob, long steps)
{
    // Steps are relative and are dropped, not stored, while no application runs.
    if (m_running && bound(kKnobInteger)) bound(kKnobInteger)->Increment(knob, steps, ISDBINCREMENT_RELATIVE);
}

void ExternalAppManager::SetKnobMode(long mode, int knob)
{
    if (CParamBase* p = bound(kKnobMode)) p->SetValue(mode, knob);
}

void ExternalAppManager::SetGraticuleShare(long value) { write(bound(kGraticule), value); }

long ExternalAppManager::readScreen()
{
    // -1 stands for a missing binding or a failed read; ScreenIndex then answers 0, as for full
    // screen.
    long value = -1;
    CParamBase* p = bound(kFullScreen);
    if (!p || p->GetValue(value, p->GetCurrentIndex()) != 0) return -1;
    return value;
}

void ExternalAppManager::writeScreen(long value) { write(bound(kFullScreen), value); }

void ExternalAppManager::Minimize() { writeScreen(ENUM_EXTAPPminimized); }

void ExternalAppManager::RestoreFromMinimized()
{
    if (IsMinimized()) writeScreen(ENUM_EXTAPPfullScreen);
}

void ExternalAppManager::SetFullScreen() { writeScreen(ENUM_EXTAPPfullScreen); }
void ExternalAppManager::SetHalfScreen() { writeScreen(ENUM_EXTAPPhalfScreen); }
bool ExternalAppManager::IsMinimized() { return readScreen() == ENUM_EXTAPPminimized; }

int ExternalAppManager::ScreenIndex()
{
    const long screen = readScreen();
    return screen == ENUM_EXTAPPhalfScreen ? 1 : screen == ENUM_EXTAPPminimized ? 2 : 0;
}

void ExternalAppManager::LeaveHalfScreen()
{
    // Without a running application the value is left alone, even if it still says half screen.
    if (m_running && readScreen() == ENUM_EXTAPPhalfScreen) writeScreen(ENUM_EXTAPPfullScreen);
}

void ExternalAppManager::ParamChanged(long, long paramId, long index, CComPtr<IChgNotifyData>, CParamBase*)
{
    // An unbound parameter matches no change, so the branches below may use their binding without
    // another test.
    auto is = [&](Binding b) { return bound(b) && bound(b)->GetID() == paramId; };
    if (is(kKnobActive)) {
        long active = ENUM_OFF;
        if (bound(kKnobActive)->GetValue(active, index) == 0 && active == ENUM_ON)
            if (CMarbleckView* view = appView()) {
                view->Knob(1).SetMPK(0, -1);
                view->Knob(2).SetMPK(0, -1);
            }
    } else if (is(kAppState)) {
        OnAppState(true);
    } else if (is(kFullScreen)) {
        const long value = readScreen();
        // Going from full to half screen leaves previousScreen at full and currentScreen at half;
        // both start as full screen.
        previousScreen = currentScreen;
        currentScreen = static_cast<int>(value);
        onScreenChanged(value);
    } else if (is(kActivate)) {
        CWnd* frame = appFrame();
        // Setting the timer again under the same id replaces the pending one, so several quick
        // changes lead to one activation. Without a window or a timer the add-on is run directly
        // instead.
        if (!frame || !frame->m_hWnd || !::SetTimer(frame->m_hWnd, kActivateTimer, 0, &activateLater))
            ActivateByName();
    }
}

void ExternalAppManager::onScreenChanged(long value)
{
    CWnd* frame = appFrame();
    CMarbleckView* view = appView();
    if (!frame || !frame->m_hWnd) return;
    if (value == ENUM_EXTAPPfullScreen) {
        sizeFrame(frame, ScaleY(480));
        // A docked bar keeps the present screen mode; only a view without bars is switched to mode
        // 1.
        if (view && !anyBarDocked()) ChangeScreenMode(view, 1);
        ::SetForegroundWindow(frame->m_hWnd);
        if (ControlWindowSlots* slots = ControlWindowSlots::Current()) slots->FullScreenIfNoBars();
        if (m_running && view) view->ShowAppBar(1);
    } else if (value == ENUM_EXTAPPhalfScreen) {
        // The frame gives up exactly the 236 scaled rows that the constructor published as the
        // application's height.
        sizeFrame(frame, ScaleY(480) - ScaleY(236));
        if (view) {
            ChangeScreenMode(view, 0);
            view->SetFullHeight(0);
        }
        ::SetForegroundWindow(frame->m_hWnd);
        if (view) view->ShowAppBar(0);
        CentreWindows();
    } else if (value == ENUM_EXTAPPminimized) {
        ::ShowWindow(frame->m_hWnd, SW_MINIMIZE);
    }
}

void ExternalAppManager::OnAppState(bool notify)
{
    long state = ENUM_EXTAPPnotRunning;
    // A missing or unreadable state counts as not running, while any other value than that one
    // counts as running.
    if (CParamBase* p = bound(kAppState); !p || p->GetValue(state, p->GetCurrentIndex()) != 0)
        state = ENUM_EXTAPPnotRunning;
    CMarbleckView* view = appView();
    if (state == ENUM_EXTAPPnotRunning) {
        // Cleared before the screen is written, so that the onScreenChanged this leads to does not
        // show the application bar again.
        m_running = 0;
        s_appRunning = 0;
        // With a bar docked the screen share stays as it is when the application ends.
        if (notify && ControlWindowSlots::Current() && !anyBarDocked()) {
            if (view) view->SetFullHeight(1);
            writeScreen(ENUM_EXTAPPfullScreen);
        }
        if (view) view->ShowAppBar(0);
    } else {
        m_running = 1;
        s_appRunning = 1;
        if (notify) {
            if (view) view->SetFullHeight(0);
            writeScreen(ENUM_EXTAPPhalfScreen);
        }
    }
}

int ExternalAppManager::ActivateByName()
{
    CParamBase* p = bound(kActivate);
    CString name;
    if (!p || p->GetValue(name, p->GetCurrentIndex(), 25) != 0 || name.IsEmpty()) return 0;
    // Emptied before the add-on runs, so one request runs once. This write may be notified as
    // well; the name is then empty and the call returns 0.
    p->SetValue(CString(""), p->GetCurrentIndex());
    CMarbleckView* view = appView();
    CMenu* menu = AddOnMenuBar();
    if (!menu || !view) return 1;
    // Up to the pool's counter: every id handed out so far, and no id used up.
    const UINT end = UniqueNumbersEnd();
    // The range starts at the first number NextUniqueNumber hands out, and ids without a menu text
    // are skipped.
    for (UINT id = 32914; id < end; ++id) {
        CString text;
        if (menu->GetMenuString(id, text, MF_BYCOMMAND) <= 0 || text != name) continue;
        if (ExternalAppRunning()) {
            // One application at a time: the user gets a notice and the add-on is not run.
            TimedDisplayNotification(appFrame(), 234u);
            break;
        }
        ControlWindowSlots* slots = ControlWindowSlots::Current();
        // Marking has to come first, because both ways of closing below work on the marked slots.
        if (slots) slots->MarkForClose(-1);
        if (auto* frame = dynamic_cast<CMainFrame*>(appFrame()))
            CloseTransients(*frame, true, true);
        else if (slots)
            slots->CloseMarkedSlots(0, true);
        view->actionList.ExecuteByCommand(static_cast<int32_t>(id));
    }
    return 1;
}
