/*
 * Runs the application from start-up to shutdown. InitInstance goes through ordered gates (single
 * instance, registry access, instrument connection, parameter binding) and then opens the front
 * panel and creates the main window. Shutdown takes this apart in an order that keeps parameters,
 * server link and device handles alive until their users are done; it can be reached from the
 * session callback as well as ExitInstance, and a flag lets it run once. OnIdle drives the remote
 * snapshots, and small helpers handle registry values, short-lived parameters and waits.
 */
#include "ScopeApp.h"

#include "FrameCommands.h"

#include <cstring>

#include "MainFrame.h"
#include "MarbleckDoc.h"
#include "MarbleckView.h"
#include "Splash.h"
#include "StartupSteps.h"
#include "RemoteSnapshot.h"
#include "VideoOverlay.h"
#include "OpenByCommand.h"
#include "activex/afxocc.h"
#include "com/objbase.h"
#include "controls/dialog.h"
#include "entry_points.h"
#include "files/file.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/module.h"
#include "kernel/process.h"
#include "kernel/system.h"
#include "kernel/thread.h"
#include "kernel/time.h"
#include "kernel/wait.h"
#include "mfc/dialog.h"
#include "mfc/doc.h"
#include "mfc/olevariant.h"
#include "ostrivel.h"
#include "outside/notify.h"
#include "registry/registry.h"
#include "server_list.h"
#include "user/geometry.h"
#include "user/input.h"
#include "user/message.h"
#include "user/window.h"

// The one application object. MFC needs it constructed before its entry code runs, and the
// callbacks set in InitInstance reach the application through this name.
CScopeApp theApp;

namespace {

const char* const kScopeKey = "Software\\Morvantel\\MvlScope";
constexpr UINT kCommandDiagnostics = 33344;

const char* const kRestartText =
    "Your Morvantel instrument has encountered an unrecoverable system error and the instrument must be "
    "restarted. If the instrument fails to restart, you should cycle the power by depressing and holding the "
    "power button for at least 5 seconds.\n\nBefore restarting or cycling the power, you should close any other "
    "applications which may be running. Any unsaved data may be lost.\n\nIf this problem persists, please "
    "contact your authorized Morvantel repair facility.\n\nClick OK when you are ready to restart.";

void setDword(HKEY key, const char* name, DWORD value)
{
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void PumpKeyboardMessages()
{
    MSG msg;
    // The range runs from WM_KEYDOWN (0x100) to 0x108, so only keyboard messages are taken out by
    // the filter; paint, mouse and timer messages stay queued for the main loop.
    while (PeekMessageA(&msg, nullptr, WM_KEYDOWN, 0x108, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A string parameter's text through a short-lived binding; false when it cannot be bound.
bool readText(const char* name, CString& text, int limit)
{
    // The binding lasts for this call only and is disconnected and deleted on success and failure
    // alike. The text is cut to limit characters: with a limit of 25, a 30-character text comes
    // back as its first 25.
    CParamBase* p = CreateParam(name, "", 3);
    if (!p)
        return false;
    const bool ok = p->IsConnected() && p->GetValue(text, -1, limit) == 0;
    p->Disconnect();
    delete p;
    if (text.GetLength() > limit)
        text = text.Left(limit);
    return ok;
}

}  // namespace

void WaitMilliseconds(DWORD ms, bool pump)
{
    const DWORD start = GetTickCount();
    // Unsigned subtraction keeps this right when the tick counter wraps: from 0xFFFFFFF0 to
    // 0x00000010 the difference is 0x20, or 32 ms. Comparing against start + ms would fail there.
    while (GetTickCount() - start < ms) {
        if (pump)
            PumpKeyboardMessages();
        // Gives up the processor between checks, so the wait does not spin; the total can run
        // slightly over ms.
        Sleep(1);
    }
}

// ---- the process registration ----

CProcessRegistration::~CProcessRegistration()
{
    // The token stays open for the life of this object, because the number written by Register
    // refers to a handle that must still exist.
    if (m_token)
        CloseHandle(m_token);
}

void CProcessRegistration::Register()
{
    OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &m_token);
    const CString path = m_keyPath + "\\" + m_name;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS) {
        // A failure here is reported, but start-up goes on without the registration.
        AfxMessageBox("Failed to create registry key MvlScope. You may not be able to use network driver", MB_OK);
        return;
    }
    // The handle value is stored with its bits inverted: 0x000001C4 is written as 0xFFFFFE3B. A
    // reader has to invert it again.
    setDword(key, "hToken", ~static_cast<DWORD>(reinterpret_cast<uintptr_t>(m_token)));
    setDword(key, "dwPid", GetCurrentProcessId());
    RegCloseKey(key);
}

void CProcessRegistration::Unregister()
{
    HKEY morvantel = nullptr, imposter = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel", 0, KEY_ALL_ACCESS, &morvantel) != ERROR_SUCCESS)
        return;
    if (RegOpenKeyExA(morvantel, "Imposter", 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &imposter)
        == ERROR_SUCCESS) {
        char name[256];
        for (;;) {
            DWORD size = sizeof name;
            // Index 0 is read each time, because deleting a subkey moves the remaining ones down;
            // a rising index would skip some. The loop ends when no subkey is left.
            if (RegEnumKeyExA(imposter, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            // Stopping on a failed delete matters: the same subkey would otherwise come back at
            // index 0 for ever.
            if (DeleteKeyTree(imposter, name) != ERROR_SUCCESS)
                break;
        }
        RegCloseKey(imposter);
        // RegDeleteKeyA refuses a key that still has subkeys, which is why the loop above empties
        // it first.
        RegDeleteKeyA(morvantel, "Imposter");
    }
    RegCloseKey(morvantel);
}

// ---- the application ----

CScopeApp::CScopeApp() : controlWindowSlots(std::make_unique<ControlWindowSlots>())
{
    // The device is given the addresses of the two members, not their values. Handles opened later
    // by OpenFrontPanel, and their clearing in Shutdown, are therefore visible to it without
    // another call.
    frontPanel.Attach(&commandHandle, &readHandle);
    g_frontPanel = &frontPanel;
}

CScopeApp::~CScopeApp()
{
    // The body of a destructor runs before the members are destroyed, so the global is null before
    // frontPanel goes away.
    g_frontPanel = nullptr;
}

bool CScopeApp::IsOnlyInstance()
{
    if (CountScopeInstances() == 1)
        return true;
    // One that is just ending may linger a moment.
    Sleep(5000);
    return CountScopeInstances() == 1;
}

void CScopeApp::ActivateRunningInstance()
{
    // The other instance is found by the window class that InitInstance registers. During its
    // start-up it may have no such window yet, and then nothing is brought forward.
    HWND other = FindWindowA(kMainFrameClass, nullptr);
    if (!other)
        return;
    if (IsIconic(other)) {
        ShowWindow(other, SW_RESTORE);
    } else {
        Informer(nullptr, CString("MvlScope is already running"));
    }
    // If the other instance has a dialog open, that popup is brought forward instead of the frame
    // behind it.
    SetForegroundWindow(GetLastActivePopup(other));
}

bool CScopeApp::CheckRegistryAccess()
{
    HKEY key = nullptr;
    // Created when missing: a fresh installation has no key yet.
    bool ok = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kScopeKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        == ERROR_SUCCESS;
    if (ok) {
        // Opening the key is not taken as proof enough: a value is written and deleted again. The
        // && order means the delete is tried only after a successful write, and the key is closed
        // either way.
        const DWORD one = 1;
        ok = RegSetValueExA(key, "AccessCheck", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one)
                == ERROR_SUCCESS
            && RegDeleteValueA(key, "AccessCheck") == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    if (!ok)
        MessageBoxA(nullptr,
                    "Unable to access the registry.\r\nYou may not have permission to read and write the "
                    "registry.\r\nContact your system administrator.",
                    "MvlScope Fatal Error", MB_OK);
    return ok;
}

void CScopeApp::RegisterMessages()
{
    // Windows gives the same number to every program that registers the same string, so these
    // strings must match between sender and receiver. Zero means failure; for the two front-panel
    // messages it is reported, and start-up continues.
    msgFrontPanelKnob = RegisterWindowMessageA("MvlScopePFrontPanelKnob");
    if (!msgFrontPanelKnob)
        NotifyMessageInfo(nullptr, 2, 212, 1, "", 292);
    msgOpenAutosetLRCW = RegisterWindowMessageA("MvlScopeOpenAutosetLRCW");
    msgFrontPanelEvent = RegisterWindowMessageA("MvlScopePFrontPanelEvent");
    if (!msgFrontPanelEvent)
        NotifyMessageInfo(nullptr, 2, 212, 1, "", 313);
    msgPaintGraticuleObjects = RegisterWindowMessageA("MvlScopePaintGraticuleObjects");
    msgDifferentThread = RegisterWindowMessageA("MvlScopeDifferentThread");
    msgHelpRestore = RegisterWindowMessageA("MvlScopeHelpRestore");
    // The same text also names the shutdown event made in InitInstance. Message names and event
    // names are separate in Windows, so the two do not collide.
    msgShuttingDown = RegisterWindowMessageA("MkMESSAGE_SCOPE_SHUTTING_DOWN");
    msgSetBarButtonState = RegisterWindowMessageA("MvlScopePSetBarButtonState");
    msgPerformAutoset = RegisterWindowMessageA("MvlScopePerformAutoset");
    msgReadoutBKModeChanged = RegisterWindowMessageA("MvlScopeReadoutBKModeChanged");
}

bool CScopeApp::WaitForInstrument()
{
    CoInitialize(nullptr);
    // Records that CoInitialize was called, so that Shutdown calls CoUninitialize only if start-up
    // got this far.
    m_comStarted = true;
    ScopeServerInit();
    if (WaitForEmbeddedConnection("", 300))
        return true;
    MessageBoxA(nullptr, kRestartText, "System Error - Restart Instrument", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    ExitWindowsEx(EWX_FORCE | EWX_REBOOT, 0);
    // ExitWindowsEx returns without waiting for the restart, so false is still needed to make
    // InitInstance give up.
    return false;
}

void CScopeApp::CopyBuildVersion()
{
    CString version;
    if (!readText("hwAccount_Scope_build_version", version, 25))
        version = "no version info";
    CParamBase* target = CreateParam("hwAccount_Scope_version", "", 3);
    if (!target)
        return;
    // Writes only through a connected parameter, but the object is released in both cases.
    if (target->IsConnected())
        target->SetValue(version, -1);
    target->Disconnect();
    delete target;
}

void CScopeApp::StoreModel()
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kScopeKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return;
    const CString model = features.GetModelID();
    // The size of a REG_SZ value includes the terminating null, hence the + 1: a 7-character model
    // name is stored as 8 bytes.
    RegSetValueExA(key, "Model", 0, REG_SZ, reinterpret_cast<const BYTE*>(model.GetString()),
                   static_cast<DWORD>(model.GetLength() + 1));
    RegCloseKey(key);
}

void CScopeApp::OpenFrontPanel()
{
    DWORD error = 0;
    HANDLE h = OpenFrontPanelDevice(kFrontPanelInterface, 0, error, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) {
        NotifyMessage(nullptr, 2, 212, 1);
        return;
    }
    // The command handle is kept even if the second open fails, so commands can still be written
    // although the device is not started.
    commandHandle = h;
    // Reading gets its own overlapped handle. Windows runs operations on a synchronous handle one
    // after another, so a waiting read on a shared one would hold up the command writes.
    h = OpenFrontPanelDevice(kFrontPanelInterface, 0, error, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED);
    if (h == INVALID_HANDLE_VALUE) {
        NotifyMessage(nullptr, 2, 212, 1);
        return;
    }
    readHandle = h;
    frontPanel.Start();
}

void CScopeApp::CheckPowerUpDiagnostics()
{
    CParamBase* mode = bindings.Get("diag_puMode");
    CParamBase* status = bindings.Get("diag_puStatus");
    // Either object can be null when Bind stopped early and the user chose to continue; the check
    // is then left out.
    if (!mode || !status)
        return;
    long modeValue = 0, statusValue = 0;
    mode->GetValue(modeValue, -1);
    status->GetValue(statusValue, -1);
    CView* view = nullptr;
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        view = frame->GetActiveView();
    // A failed result leads to a question, and a yes opens the diagnostics. A pass is shown only
    // in factory mode; other combinations stay silent.
    if (statusValue == ENUM_DIAGfail) {
        if (Confirmer(view, static_cast<short>(236)) == 6) {
            if (view)
                view->Invalidate();
            OpenByCommand(kCommandDiagnostics);
        }
    } else if (statusValue == ENUM_DIAGpass && modeValue == ENUM_DIAGfactoryMode) {
        TimedDisplayNotification(view, 235u);
    }
}

void CScopeApp::CloseSplash()
{
    if (m_splash)
        m_splash->Close();
    // Clearing the pointer makes a second call harmless: InitInstance closes the splash at the end
    // of start-up, and ExitInstance calls this again.
    m_splash = nullptr;
}

BOOL CScopeApp::InitInstance()
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    m_windows2000 = version.dwMajorVersion >= 5;
    if (m_windows2000) {
        // The library and the function in it are both optional; if either is missing, start-up
        // goes on.
        if (HMODULE lib = LoadLibraryA("Nolvesk.dll")) {
            using Suppress = BOOL (*)();
            if (auto f = reinterpret_cast<Suppress>(GetProcAddress(lib, "SuppressForegroundLockTime")))
                f();
            FreeLibrary(lib);
        }
    }
    // Comes before the splash, the directories and the registration, so a second instance leaves
    // without having set any of them up.
    if (!IsOnlyInstance()) {
        ActivateRunningInstance();
        return FALSE;
    }
    if (!CheckRegistryAccess())
        return FALSE;

    // Must be set before the thread starts, since the splash thread could look at it at once.
    CSplashThread::s_mainThread = GetCurrentThreadId();
    m_splash = static_cast<CSplashThread*>(AfxBeginThread(RUNTIME_CLASS(CSplashThread)));
    if (!m_splash)
        return FALSE;

    InitDirectoryPaths();
    MakeDataDirectories();

    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = m_hInstance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    // Registered before ProcessShellCommand creates the main window. This is also the name by
    // which a second instance finds the running one.
    wc.lpszClassName = kMainFrameClass;
    if (!RegisterClassA(&wc))
        return FALSE;

    if (m_windows2000) {
        registration = std::make_unique<CProcessRegistration>("MvlScope");
        HANDLE self = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId());
        if (!self)
            return FALSE;
        // A null access list; the platform only journals it.
        const DWORD security = SetSecurityInfo(self, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                               nullptr, nullptr);
        // Closed before the result is tested, so the early return does not leave the handle open.
        CloseHandle(self);
        if (security != ERROR_SUCCESS)
            return FALSE;
        registration->Register();
        startEvent = CreateEventA(nullptr, FALSE, TRUE, "MvlScopeStart");
    }

    AfxEnableControlContainer();
    Enable3dControls();
    // Chooses the registry branch for the profile, so it has to precede LoadStdProfileSettings,
    // which reads the four recent files from there.
    SetRegistryKey("Local AppWizard-Generated Applications");
    LoadStdProfileSettings(4);

    RegisterMessages();

    if (!AfxOleInit()) {
        AfxMessageBox(100u);
        return FALSE;
    }
    bindings.AddErrorTarget();

    // Manual reset: once Shutdown signals it, it stays signalled for every waiter instead of
    // releasing just one.
    shutdownEvent = CreateEventA(nullptr, TRUE, FALSE, "MkMESSAGE_SCOPE_SHUTTING_DOWN");
    if (!shutdownEvent) {
        AfxMessageBox("Unable to create thread shutdown event");
        return FALSE;
    }
    // If an event of this name already exists, CreateEventA returns it in its present state and
    // ignores the initial one. The reset makes sure this run starts unsignalled.
    ResetEvent(shutdownEvent);

    if (!WaitForInstrument())
        return FALSE;

    fileApps.Load();
    SetProgramFileApps(&fileApps);
    // These callbacks capture nothing and work on the global theApp. The power-off callback just
    // sets a flag, which ExitInstance acts on after Shutdown.
    SetPowerUpDiagnosticsCheck([] { theApp.CheckPowerUpDiagnostics(); });
    SetSessionShutdown([] { theApp.Shutdown(); });
    SetPowerOffRequest([] { theApp.powerOffRequested = true; });
    calDiagWatcher = std::make_unique<CCalDiagWatcher>();
    externalApps = std::make_unique<ExternalAppManager>();

    // The completion flags are set and the targets attached only when the whole fixed list is
    // bound. After a failure, the answer 7 ends the program; with another answer it runs on
    // partial bindings, so results of bindings.Get must be checked for null.
    if (bindings.Bind()) {
        bindingsComplete = bindings.bindingsComplete = true;
        SetProgramBindingsComplete(true);
        bindings.AttachTargets();
    } else if (NotifyMessageInfo(nullptr, 2, 217, 2, "", 420) == 7) {
        return FALSE;
    }

    // Has to come before the feature tests in BindModelSpecific and the model queries that follow.
    features.InitializeFromISDB("");
    bindings.BindModelSpecific();
    if (!features.IsQrs5model())
        CopyBuildVersion();
    StoreModel();

    // ProcessShellCommand uses this template to create the document, frame and view, so it must be
    // added first. MFC owns and deletes it.
    AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CMarbleckDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CMarbleckView)));
    OpenFrontPanel();
    {
        CString serial;
        readText("hwAccount_Scope_serial", serial, 25);
        ApplyDisplayGamma(features.GetModelID(), serial);
    }

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;
    // The frame window exists only after ProcessShellCommand, so the device gets its target here
    // although OpenFrontPanel ran earlier.
    frontPanel.SetPostTarget(m_pMainWnd->m_hWnd, msgFrontPanelKnob, msgFrontPanelEvent);

    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    CloseSplash();
    DeleteTabPersistence();
    CheckPowerUpDiagnostics();
    return TRUE;
}

int CScopeApp::ExitInstance()
{
    // MFC also calls ExitInstance when InitInstance returns FALSE, so the handles and pointers
    // used from here on may still be null.
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    CloseSplash();
    exitEvent = CreateEventA(nullptr, FALSE, TRUE, "MvlScopeExit");
    Shutdown();
    if (powerOffRequested) {
        HANDLE token = nullptr;
        // Windows keeps the shutdown privilege disabled in a process token even when the account
        // holds it. It has to be enabled before ExitWindowsEx can power the machine off.
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
            TOKEN_PRIVILEGES tp{};
            tp.PrivilegeCount = 1;
            LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid);
            tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
            AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr);
            CloseHandle(token);
        }
        ExitWindowsEx(EWX_SHUTDOWN | EWX_POWEROFF, 0);
    }
    // Looping over addresses lets the members themselves be cleared, not copies of the handles.
    for (HANDLE* h : {&startEvent, &exitEvent}) {
        if (*h)
            CloseHandle(*h);
        *h = nullptr;
    }
    if (registration) {
        registration->Unregister();
        registration.reset();
    }
    const int result = CWinApp::ExitInstance();
    SetCursor(old);
    return result;
}

BOOL CScopeApp::OnIdle(LONG lCount)
{
    if (CWinApp::OnIdle(lCount))
        return TRUE;
    if (!IsSnapshotModeOn())
        return FALSE;
    // With snapshot mode on, idle counts 0 and 1 return TRUE to ask for another idle call. Count 2
    // requests the snapshot and returns FALSE, so there is one request per idle period, after the
    // framework's own idle work.
    if (lCount <= 1)
        return TRUE;
    RequestNewRemoteSnapshot();
    return FALSE;
}

void CScopeApp::Shutdown()
{
    // The session callback and ExitInstance can both arrive here. The flag is set before any work,
    // so a repeated or nested call returns at once.
    if (m_shutdownStarted)
        return;
    m_shutdownStarted = true;
    // Tests the LED word kept in memory, not the board: LED 61 is bit 0x80 >> 5 = 0x04 of byte 7.
    // The write has to happen now, while the command handle is open.
    if (frontPanel.leds.Test(61) && commandHandle)
        frontPanel.Write("Q", 1);
    // Signalled early, so that threads waiting on it can begin to leave before the objects below
    // are destroyed.
    if (shutdownEvent)
        SetEvent(shutdownEvent);
    SystemParametersInfoA(SPI_SETLOWPOWERACTIVE, 0, nullptr, SPIF_SENDCHANGE);
    calDiagWatcher.reset();
    externalApps.reset();
    controlWindowSlots.reset();
    // Detaching comes before bindings.Release, which deletes the parameters the targets are
    // attached to.
    if (bindingsComplete)
        bindings.DetachTargets();
    if (bindingsComplete && !features.IsQrs5model()) {
        // A step and back: the instrument re-stores channel 1's position.
        if (CParamBase* position = bindings.Get("signalPathMgr_UIposition")) {
            float value = 0;
            // The step is made only after a successful read; otherwise the initial 0 would be
            // written back as the position. This needs live parameters, so it also precedes the
            // release.
            if (position->GetValue(value, 0) == 0) {
                position->Increment(0, 1, ISDBINCREMENT_RELATIVE);
                position->SetValue(value, 0);
            }
        }
    }
    // The parameters are disconnected while the server link is still up; ScopeServerClose follows.
    bindings.Release();
    ScopeServerClose();
    StopVideoOverlay();
    if (commandHandle) {
        // The device is stopped while both handles are still open, and the pause gives it time to
        // finish before they are closed below.
        frontPanel.Stop();
        WaitMilliseconds(200, true);
    }
    for (HANDLE* h : {&commandHandle, &readHandle}) {
        // The device reads these same members through Attach, so after the clearing its
        // CommandHandle returns null instead of a closed handle.
        if (*h && *h != INVALID_HANDLE_VALUE)
            CloseHandle(*h);
        *h = nullptr;
    }
    WaitMilliseconds(200, true);
    CoFreeUnusedLibraries();
    if (m_comStarted)
        CoUninitialize();
    // Set last, unlike m_shutdownStarted, so it tells that the whole sequence has finished and not
    // merely begun.
    shutdownDone = true;
}
