#include "mfc/oleserver.h"

#include <atomic>
#include <string>

#include "com/guid.h"
#include "kernel/module.h"
#include "mfc/olevariant.h"
#include "registry/registry.h"

IMPLEMENT_DYNAMIC(COleMessageFilter, CCmdTarget)
IMPLEMENT_DYNAMIC(COleObjectFactory, CCmdTarget)

// The COM face of the filter; its lifetime is the owner's, so counting is nominal.
struct COleMessageFilter::Filter final : IMessageFilter {
    explicit Filter(COleMessageFilter* o) : owner(o) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IMessageFilter) {
            *ppv = static_cast<IMessageFilter*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    DWORD HandleInComingCall(DWORD type, HTASK caller, DWORD tick, LPINTERFACEINFO info) override
    {
        return owner->OnHandleIncomingCall(type, caller, tick, info);
    }
    DWORD RetryRejectedCall(HTASK callee, DWORD elapsed, DWORD rejectType) override
    {
        return owner->OnRetryRejectedCall(callee, elapsed, rejectType);
    }
    DWORD MessagePending(HTASK callee, DWORD elapsed, DWORD pendingType) override
    {
        return owner->OnMessagePendingCall(callee, elapsed, pendingType);
    }
    COleMessageFilter* owner;
};

COleMessageFilter::COleMessageFilter() : m_filter(new Filter(this)) {}

COleMessageFilter::~COleMessageFilter()
{
    Revoke();
    delete m_filter;
}

BOOL COleMessageFilter::Register()
{
    if (m_bRegistered) return FALSE;
    if (FAILED(CoRegisterMessageFilter(m_filter, nullptr))) return FALSE;
    m_bRegistered = TRUE;
    return TRUE;
}

void COleMessageFilter::Revoke()
{
    if (!m_bRegistered) return;
    // A filter registered after ours stays.
    IMessageFilter* current = nullptr;
    CoRegisterMessageFilter(nullptr, &current);
    if (current && current != m_filter) CoRegisterMessageFilter(current, nullptr);
    if (current) current->Release();
    m_bRegistered = FALSE;
}

void COleMessageFilter::BeginBusyState()
{
    ++m_nBusyCount;
}

void COleMessageFilter::EndBusyState()
{
    if (m_nBusyCount > 0) --m_nBusyCount;
}

DWORD COleMessageFilter::OnHandleIncomingCall(DWORD dwCallType, HTASK, DWORD, LPINTERFACEINFO)
{
    bool topLevel = dwCallType == CALLTYPE_TOPLEVEL || dwCallType == CALLTYPE_TOPLEVEL_CALLPENDING;
    if (topLevel && m_nBusyCount > 0) return m_nBusyReply;
    if (topLevel) {
        // Idle processing runs after the call, as after any message.
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, WM_KICKIDLE, WM_KICKIDLE, PM_NOREMOVE))
            PostThreadMessageA(GetCurrentThreadId(), WM_KICKIDLE, 0, 0);
    }
    return SERVERCALL_ISHANDLED;
}

DWORD COleMessageFilter::OnRetryRejectedCall(HTASK, DWORD dwElapsed, DWORD dwRejectType)
{
    if (dwRejectType == SERVERCALL_REJECTED || m_nRetryReply == DWORD(-1)) return DWORD(-1);
    // Retried at once at first; with no busy dialog to ask, a call that keeps being
    // refused is then retried at the configured delay.
    if (dwElapsed < m_nRetryReply) return 0;
    return m_nRetryReply;
}

DWORD COleMessageFilter::OnMessagePendingCall(HTASK, DWORD, DWORD)
{
    if (m_bUnblocking) return PENDINGMSG_WAITDEFPROCESS;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) OnMessagePending(&msg);
    return PENDINGMSG_WAITNOPROCESS;
}

BOOL COleMessageFilter::OnMessagePending(const MSG* pMsg)
{
    if (pMsg->message != WM_PAINT) return FALSE;
    DispatchMessageA(pMsg);
    return TRUE;
}

namespace {
thread_local COleMessageFilter* threadFilter = nullptr;
std::atomic<bool> userCtrl{true};
COleObjectFactory* firstFactory = nullptr;
}  // namespace

BOOL AfxOleInit()
{
    if (FAILED(OleInitialize(nullptr))) return FALSE;
    if (threadFilter == nullptr) {
        threadFilter = new COleMessageFilter;
        if (!threadFilter->Register()) {
            delete threadFilter;
            threadFilter = nullptr;
        }
    }
    return TRUE;
}

COleMessageFilter* AfxOleGetMessageFilter()
{
    return threadFilter;
}

void AfxOleTerm(BOOL bJustRevoke)
{
    if (threadFilter) {
        threadFilter->Revoke();
        delete threadFilter;
        threadFilter = nullptr;
    }
    if (!bJustRevoke) OleUninitialize();
}

void AfxOleSetUserCtrl(BOOL bUserCtrl)
{
    userCtrl = bUserCtrl != FALSE;
}

BOOL AfxOleGetUserCtrl()
{
    return userCtrl ? TRUE : FALSE;
}

struct COleObjectFactory::Factory final : IClassFactory {
    explicit Factory(COleObjectFactory* o) : owner(o) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The factory lives as long as its owner; the runtime's references are not counted.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        CCmdTarget* obj = owner->OnCreateObject();
        if (!obj) return E_OUTOFMEMORY;
        auto* unk = dynamic_cast<IUnknown*>(obj);
        if (!unk) {
            delete obj;
            return E_NOINTERFACE;
        }
        // The new object holds one reference that QueryInterface takes over.
        HRESULT hr = unk->QueryInterface(riid, ppv);
        unk->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
    COleObjectFactory* owner;
};

COleObjectFactory::COleObjectFactory(REFCLSID clsid, CRuntimeClass* pRuntimeClass, BOOL bMultiInstance,
                                     LPCSTR lpszProgID)
    : m_clsid(clsid),
      m_pRuntimeClass(pRuntimeClass),
      m_bMultiInstance(bMultiInstance),
      m_lpszProgID(lpszProgID),
      m_factory(new Factory(this)),
      m_pNextFactory(firstFactory)
{
    firstFactory = this;
}

COleObjectFactory::~COleObjectFactory()
{
    Revoke();
    for (COleObjectFactory** p = &firstFactory; *p; p = &(*p)->m_pNextFactory) {
        if (*p == this) {
            *p = m_pNextFactory;
            break;
        }
    }
    delete m_factory;
}

CCmdTarget* COleObjectFactory::OnCreateObject()
{
    CObject* obj = m_pRuntimeClass ? m_pRuntimeClass->CreateObject() : nullptr;
    auto* target = dynamic_cast<CCmdTarget*>(obj);
    if (obj && !target) delete obj;
    return target;
}

BOOL COleObjectFactory::Register()
{
    if (m_dwRegister) return TRUE;
    DWORD flags = m_bMultiInstance ? REGCLS_SINGLEUSE : REGCLS_MULTIPLEUSE;
    return SUCCEEDED(CoRegisterClassObject(m_clsid, m_factory, CLSCTX_LOCAL_SERVER, flags, &m_dwRegister));
}

void COleObjectFactory::Revoke()
{
    if (!m_dwRegister) return;
    CoRevokeClassObject(m_dwRegister);
    m_dwRegister = 0;
}

namespace {
bool setDefault(const std::string& key, const std::string& value)
{
    HKEY k;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != 0)
        return false;
    LONG rc = RegSetValueExA(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1));
    RegCloseKey(k);
    return rc == 0;
}
}  // namespace

BOOL COleObjectFactory::UpdateRegistry(BOOL bRegister)
{
    std::string clsidKey = "CLSID\\" + win32::guidText(m_clsid);
    std::string progId = m_lpszProgID ? m_lpszProgID : "";
    if (!bRegister) {
        // Subkeys first: a key with subkeys is not deleted.
        RegDeleteKeyA(HKEY_CLASSES_ROOT, (clsidKey + "\\LocalServer32").c_str());
        RegDeleteKeyA(HKEY_CLASSES_ROOT, (clsidKey + "\\ProgID").c_str());
        RegDeleteKeyA(HKEY_CLASSES_ROOT, clsidKey.c_str());
        if (!progId.empty()) {
            RegDeleteKeyA(HKEY_CLASSES_ROOT, (progId + "\\CLSID").c_str());
            RegDeleteKeyA(HKEY_CLASSES_ROOT, progId.c_str());
        }
        return TRUE;
    }
    char path[1024];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path) return FALSE;
    bool ok = setDefault(clsidKey, progId) && setDefault(clsidKey + "\\LocalServer32", path);
    if (ok && !progId.empty())
        ok = setDefault(clsidKey + "\\ProgID", progId) && setDefault(progId + "\\CLSID", win32::guidText(m_clsid));
    return ok ? TRUE : FALSE;
}

BOOL COleObjectFactory::RegisterAll()
{
    BOOL ok = TRUE;
    for (COleObjectFactory* f = firstFactory; f; f = f->m_pNextFactory)
        if (!f->Register()) ok = FALSE;
    return ok;
}

void COleObjectFactory::RevokeAll()
{
    for (COleObjectFactory* f = firstFactory; f; f = f->m_pNextFactory) f->Revoke();
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister)
{
    BOOL ok = TRUE;
    for (COleObjectFactory* f = firstFactory; f; f = f->m_pNextFactory)
        if (!f->UpdateRegistry(bRegister)) ok = FALSE;
    return ok;
}
