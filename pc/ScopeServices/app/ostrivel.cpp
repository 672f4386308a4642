// Ostrivel, the instrument services server: a local COM server of the
// parameter database (ISDBParams) and its change-notification data object
// (ChgNotifyData), and the PC end of the host link.
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "atl/atlcom.h"
#include "chg_notify_data.h"
#include "isdb_params.h"
#include "kernel/time.h"
#include "link_proxy.h"
#include "mfc/dialog.h"
#include "mfc/oleserver.h"
#include "mfc/olevariant.h"
#include "mfc/wnd.h"
#include "server_filter.h"
#include "server_busy.h"
#include "server_idle.h"
#include "user/message.h"
#include "winsock/winsock.h"

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_ISDBParams, CISDBParams)
OBJECT_ENTRY(CLSID_ChgNotifyData, CChgNotifyData)
END_OBJECT_MAP()

namespace {

constexpr UINT kAppIdScript = 100;

// Posted by the Shutdown method to this program's main thread.
UINT shutdownMessage = RegisterWindowMessageA("Osv_SHUTDOWN");

// The word after the switch character, as far as the next blank.
bool switchIs(const char* token, const char* name)
{
    size_t n = 0;
    for (; name[n]; ++n) {
        if (std::tolower(static_cast<unsigned char>(token[n])) != std::tolower(static_cast<unsigned char>(name[n])))
            return false;
    }
    return token[n] == 0 || std::isspace(static_cast<unsigned char>(token[n]));
}

// A hidden window of the main thread: the end of the user's session reaches
// the program's windows only.
class CSessionWnd : public CWnd {
public:
    LRESULT OnEndSession(WPARAM ending, LPARAM);
    DECLARE_MESSAGE_MAP()
};

}  // namespace

class CServicesApp : public CWinApp {
public:
    CServicesApp() : CWinApp("Ostrivel") {}
    BOOL InitInstance() override;
    BOOL OnIdle(LONG lCount) override;
    BOOL IsIdleMessage(MSG* pMsg) override;
    int ExitInstance() override;

    void EndSession();

protected:
    void OnShutdownMessage(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    LinkProxy* link_ = nullptr;
    CServerMessageFilter filter_;
    std::unique_ptr<osv::ServerIdle> idle_;
    CSessionWnd sessionWnd_;
    UINT_PTR idleTimer_ = 0;
    bool serving_ = false;
    bool socketsStarted_ = false;
};

CServicesApp theApp;

BEGIN_MESSAGE_MAP(CSessionWnd, CWnd)
ON_MESSAGE(WM_ENDSESSION, OnEndSession)
END_MESSAGE_MAP()

LRESULT CSessionWnd::OnEndSession(WPARAM ending, LPARAM)
{
    if (ending) theApp.EndSession();
    return 0;
}

BEGIN_MESSAGE_MAP(CServicesApp, CWinApp)
ON_REGISTERED_THREAD_MESSAGE(shutdownMessage, OnShutdownMessage)
END_MESSAGE_MAP()

BOOL CServicesApp::InitInstance()
{
    if (!AfxOleInit()) {
        AfxMessageBox("OLE Initialization Failed!");
        return FALSE;
    }
    _Module.Init(ObjectMap, m_hInstance, &LIBID_OSTRIVELLib);
    _Module.dwThreadID = GetCurrentThreadId();

    const char* line = m_lpCmdLine ? m_lpCmdLine : "";
    for (const char* p = line; *p; ++p) {
        if (*p != '-' && *p != '/') continue;
        const char* token = p + 1;
        // Nothing is served: the program ends as soon as its loop runs.
        if (switchIs(token, "UnregServer")) {
            _Module.UpdateRegistryFromResource(kAppIdScript, FALSE);
            HRESULT hr = _Module.UnregisterServer(TRUE);
            PostQuitMessage(FAILED(hr) ? 1 : 0);
            return TRUE;
        }
        if (switchIs(token, "RegServer")) {
            HRESULT hr = _Module.UpdateRegistryFromResource(kAppIdScript, TRUE);
            if (SUCCEEDED(hr)) hr = _Module.RegisterServer(TRUE);
            COleObjectFactory::UpdateRegistryAll();
            PostQuitMessage(FAILED(hr) ? 1 : 0);
            return TRUE;
        }
    }

    WSADATA data;
    socketsStarted_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    link_ = new LinkProxy;
    osv::SetServicesLink(link_);
    idle_ = std::make_unique<osv::ServerIdle>(link_);
    sessionWnd_.CreateEx(0, nullptr, "Ostrivel", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
    if (FAILED(_Module.RegisterClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE))) return FALSE;
    serving_ = true;
    COleObjectFactory::RegisterAll();
    AfxOleSetUserCtrl(FALSE);
    // Kept for ever: the server outlives its last client and ends with the session.
    _Module.Lock();
    if (COleMessageFilter* framework = AfxOleGetMessageFilter()) framework->Revoke();
    CoRegisterMessageFilter(nullptr, nullptr);
    filter_.m_bEnableBusy = FALSE;
    filter_.m_bEnableNotResponding = FALSE;
    filter_.m_bCancelOnTimeout = FALSE;
    filter_.Register();
    filter_.InstallBusyHandlers();
    return TRUE;
}

BOOL CServicesApp::OnIdle(LONG lCount)
{
    BOOL more = CWinApp::OnIdle(lCount);
    if (!idle_) return more;
    if (idle_->Pass()) return TRUE;
    // Nothing is due before the pace or the next link attempt: wait on a timer
    // instead of passing again and again.
    const DWORD due = idle_->DueInMs();
    if (due == INFINITE) {
        if (idleTimer_) KillTimer(nullptr, idleTimer_);
        idleTimer_ = 0;
    } else {
        idleTimer_ = SetTimer(nullptr, idleTimer_, due, nullptr);
    }
    return more;
}

BOOL CServicesApp::IsIdleMessage(MSG* pMsg)
{
    if (pMsg->message == WM_TIMER && pMsg->hwnd == nullptr && idleTimer_ != 0 && pMsg->wParam == idleTimer_) {
        KillTimer(nullptr, idleTimer_);
        idleTimer_ = 0;
        return TRUE;
    }
    return CWinApp::IsIdleMessage(pMsg);
}

void CServicesApp::EndSession()
{
    if (link_) {
        try {
            link_->SendShutdown();
        } catch (...) {
        }
    }
    // The process ends once the session's windows are told; the filter goes
    // while the thread's COM state is still there.
    filter_.Revoke();
}

void CServicesApp::OnShutdownMessage(WPARAM, LPARAM)
{
    // The instrument is shutting down: idle processing opens the link again once
    // it is back, a retry period from now.
    if (link_) link_->DeleteChannels();
    if (idle_) idle_->Postpone();
}

int CServicesApp::ExitInstance()
{
    if (serving_) {
        _Module.RevokeClassObjects();
        COleObjectFactory::RevokeAll();
    }
    _Module.Term();
    filter_.Revoke();
    if (idleTimer_) KillTimer(nullptr, idleTimer_);
    idleTimer_ = 0;
    if (sessionWnd_.GetSafeHwnd()) sessionWnd_.DestroyWindow();
    idle_.reset();
    osv::SetServicesLink(nullptr);
    osv::SetServerBusyHandlers(nullptr, nullptr);
    // The channels go on this thread, which made them, while the platform still runs.
    delete link_;
    link_ = nullptr;
    if (socketsStarted_) WSACleanup();
    int rc = CWinApp::ExitInstance();
    AfxOleTerm();
    return rc;
}
