// The main user-interface program's application object: the start-up sequence,
// the orderly shutdown every way out goes through, and what it owns meanwhile.
#pragma once

#include <memory>

#include "ControlWindowSlots.h"
#include "ExternalAppManager.h"
#include "FileApps.h"
#include "FPMain.h"
#include "FrontPanelBindings.h"
#include "UpdateTargets.h"
#include "mfc/wnd.h"
#include "ulvastra.h"

// The registration an outside network driver reads: HKLM
// "Software\Morvantel\Imposter\<name>" with the token ("hToken", complemented)
// and the process id ("dwPid").
class CProcessRegistration {
public:
    explicit CProcessRegistration(const char* name) : m_name(name) {}
    ~CProcessRegistration();
    void Register();
    void Unregister();

private:
    CString m_name;
    CString m_keyPath = "Software\\Morvantel\\Imposter";
    HANDLE m_token = nullptr;
};

class CSplashThread;

class CScopeApp : public CWinApp {
public:
    CScopeApp();
    ~CScopeApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG lCount) override;
    void Shutdown();
    // The power-up diagnostics' outcome: the offer of the diagnostics, or the pass notice.
    void CheckPowerUpDiagnostics();

    // The registered messages, in registration order.
    UINT msgFrontPanelKnob = 0;
    UINT msgOpenAutosetLRCW = 0;
    UINT msgFrontPanelEvent = 0;
    UINT msgPaintGraticuleObjects = 0;
    UINT msgDifferentThread = 0;
    UINT msgHelpRestore = 0;
    UINT msgShuttingDown = 0;
    UINT msgSetBarButtonState = 0;
    UINT msgPerformAutoset = 0;
    UINT msgReadoutBKModeChanged = 0;

    HANDLE shutdownEvent = nullptr;
    HANDLE startEvent = nullptr;
    HANDLE exitEvent = nullptr;

    CFrontPanelBindings bindings;
    CFrontPanelDevice frontPanel;
    HANDLE commandHandle = nullptr;
    HANDLE readHandle = nullptr;
    CUIFeatures features;
    // The registry's applications of "Run &Application".
    FileApps fileApps;

    std::unique_ptr<CCalDiagWatcher> calDiagWatcher;
    std::unique_ptr<ExternalAppManager> externalApps;
    std::unique_ptr<ControlWindowSlots> controlWindowSlots;
    std::unique_ptr<CProcessRegistration> registration;

    bool bindingsComplete = false;
    bool powerOffRequested = false;
    bool shutdownDone = false;

private:
    bool IsOnlyInstance();
    void ActivateRunningInstance();
    bool CheckRegistryAccess();
    void RegisterMessages();
    bool WaitForInstrument();
    void CopyBuildVersion();
    void StoreModel();
    void OpenFrontPanel();
    void CloseSplash();

    CSplashThread* m_splash = nullptr;
    bool m_shutdownStarted = false;
    bool m_windows2000 = false;
    bool m_comStarted = false;
};

extern CScopeApp theApp;

// Busy-waits ms on the tick count; pump: dispatch waiting keyboard messages meanwhile.
void WaitMilliseconds(DWORD ms, bool pump);
