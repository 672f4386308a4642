// Ostrivel, the instrument services server: a local COM server of the
// parameter database (ISDBParams) and its change-notification data object
// (ChgNotifyData), and the PC end of the host link.
#include <cctype>
#include <cstring>
#include <string>

#include "atl/atlcom.h"
#include "kernel/time.h"
#include "chg_notify_data.h"
#include "isdb_params.h"
#include "link_proxy.h"
#include "mfc/dialog.h"
#include "mfc/oleserver.h"
#include "mfc/olevariant.h"
#include "mfc/wnd.h"
#include "user/message.h"
#include "winsock/winsock.h"

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_ISDBParams, CISDBParams)
OBJECT_ENTRY(CLSID_ChgNotifyData, CChgNotifyData)
END_OBJECT_MAP()

namespace {

constexpr UINT kAppIdScript = 100;
constexpr DWORD kRetryMs = 20000;
// How often the link's state is looked at while it is down; the attempts
// themselves stay 20 s apart.
constexpr UINT kLinkCheckMs = 500;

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

}  // namespace

class CServicesApp : public CWinApp {
public:
    CServicesApp() : CWinApp("Ostrivel") {}
    BOOL InitInstance() override;
    BOOL OnIdle(LONG lCount) override;
    int ExitInstance() override;

    // A link-open attempt when the link is down and the last one is 20 s old.
    void Supervise();

private:
    LinkProxy* link_ = nullptr;
    DWORD lastAttempt_ = 0;
    bool serving_ = false;
    bool socketsStarted_ = false;
};

CServicesApp theApp;

namespace {

void CALLBACK superviseLink(HWND, UINT, UINT_PTR, DWORD) { theApp.Supervise(); }

}  // namespace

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
    if (FAILED(_Module.RegisterClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE))) return FALSE;
    COleObjectFactory::RegisterAll();
    AfxOleSetUserCtrl(FALSE);
    // Kept for ever: the server outlives its last client.
    _Module.Lock();
    serving_ = true;
    SetTimer(nullptr, 0, kLinkCheckMs, superviseLink);
    Supervise();
    return TRUE;
}

void CServicesApp::Supervise()
{
    if (!link_ || link_->IsLinkUp()) return;
    const DWORD now = GetTickCount();
    if (now - lastAttempt_ <= kRetryMs) return;
    lastAttempt_ = now;
    try {
        link_->Connect(LinkProxy::BasePort());
    } catch (...) {
    }
}

BOOL CServicesApp::OnIdle(LONG lCount)
{
    BOOL more = CWinApp::OnIdle(lCount);
    // The listeners' deferred deliveries, while the link is up.
    if (link_ && link_->IsLinkUp()) link_->IdleStep();
    return more;
}

int CServicesApp::ExitInstance()
{
    if (serving_) {
        _Module.RevokeClassObjects();
        COleObjectFactory::RevokeAll();
    }
    _Module.Term();
    osv::SetServicesLink(nullptr);
    delete link_;
    link_ = nullptr;
    if (socketsStarted_) WSACleanup();
    int rc = CWinApp::ExitInstance();
    AfxOleTerm();
    return rc;
}
