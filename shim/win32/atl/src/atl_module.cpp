// CComModule, the interface-map search, error information and type information.
#include <cstring>
#include <string>

#include "atl/atlcom.h"
#include "base/text.h"
#include "kernel/thread.h"
#include "user/message.h"

// Serves a COM module from its object map, a table ended by an entry with a null pclsid: class
// objects are registered, revoked and looked up by walking it, and so are the classes' registry
// entries. Init has to supply the map before any walk can find a class. Lock, Unlock and the
// registering of class objects share one lock count, which decides when a local server's thread is
// told to quit. The functions after the module answer interface queries, record error information
// and load type information, falling back on the module through _pModule.
CComModule* _pModule = nullptr;

CComModule::CComModule()
{
    // The module constructed last is the one CComTypeInfoHolder::GetTI falls back on.
    _pModule = this;
}

HRESULT CComModule::Init(_ATL_OBJMAP_ENTRY* p, HINSTANCE h, const GUID*)
{
    m_pObjMap = p;
    m_hInst = h;
    return S_OK;
}

HINSTANCE CComModule::GetModuleInstance()
{
    // Without DllMain a module learns its handle from an address inside it.
    if (!m_hInst) m_hInst = win32::moduleOfAddress(this);
    return m_hInst;
}

void CComModule::Term()
{
    // With the map null the walks end at once: registering finds nothing to do and GetClassObject
    // knows no class. The lock count stays as it is.
    m_pObjMap = nullptr;
}

LONG CComModule::Lock()
{
    return __atomic_add_fetch(&m_nLockCnt, 1, __ATOMIC_SEQ_CST);
}

LONG CComModule::Unlock()
{
    LONG n = __atomic_sub_fetch(&m_nLockCnt, 1, __ATOMIC_SEQ_CST);
    // Only after RegisterClassObjects has succeeded does a count going from 1 to 0 post WM_QUIT. n
    // is the value this very call produced, so two threads unlocking together cannot both see the
    // same drop to 0.
    if (n == 0 && m_bLocalServer) PostThreadMessageA(dwThreadID, WM_QUIT, 0, 0);
    return n;
}

HRESULT CComModule::RegisterClassObjects(DWORD dwClsContext, DWORD dwFlags)
{
    // Unlock posts WM_QUIT to this thread, so the call belongs on the thread that runs the
    // server's message loop.
    dwThreadID = GetCurrentThreadId();
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
        IUnknown* cf = nullptr;
        HRESULT hr = e->pfnGetClassObject(reinterpret_cast<void*>(e->pfnCreateInstance), IID_IUnknown,
                                          reinterpret_cast<void**>(&cf));
        if (FAILED(hr)) return hr;
        // A class object of a local server does not hold the module: clients lock it.
        __atomic_sub_fetch(&m_nLockCnt, 1, __ATOMIC_SEQ_CST);
        hr = CoRegisterClassObject(*e->pclsid, cf, dwClsContext, dwFlags, &e->dwRegister);
        // Puts back the count taken off above before the release, so that the class object's own
        // unlock at its end balances. Entries registered earlier in the loop stay so until
        // RevokeClassObjects.
        if (FAILED(hr)) {
            __atomic_add_fetch(&m_nLockCnt, 1, __ATOMIC_SEQ_CST);
            cf->Release();
            return hr;
        }
        // The map entry now owns the reference that pfnGetClassObject gave; RevokeClassObjects
        // releases it.
        e->pCF = cf;
    }
    m_bLocalServer = true;
    return S_OK;
}

HRESULT CComModule::RevokeClassObjects()
{
    // Cleared first, so that a count reaching 0 while the class objects are released posts no
    // WM_QUIT.
    m_bLocalServer = false;
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
        if (e->dwRegister) CoRevokeClassObject(e->dwRegister);
        // A zero cookie here and a null pCF below make a second revoke pass over this entry.
        e->dwRegister = 0;
        if (e->pCF) {
            __atomic_add_fetch(&m_nLockCnt, 1, __ATOMIC_SEQ_CST);  // given back by its end
            e->pCF->Release();
            e->pCF = nullptr;
        }
    }
    return S_OK;
}

HRESULT CComModule::GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e)
        if (*e->pclsid == rclsid)
            return e->pfnGetClassObject(reinterpret_cast<void*>(e->pfnCreateInstance), riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

namespace {

std::string modulePath(HINSTANCE h)
{
    char buf[4096];
    DWORD n = GetModuleFileNameA(h, buf, sizeof buf);
    return std::string(buf, n);
}

}  // namespace

HRESULT CComModule::UpdateRegistryFromResource(UINT nID, BOOL bRegister)
{
    HINSTANCE h = GetModuleInstance();
    HRSRC r = FindResourceA(h, MAKEINTRESOURCEA(nID), "REGISTRY");
    if (!r) return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    const char* data = static_cast<const char*>(LockResource(LoadResource(h, r)));
    // Resource data need not end in a null, so the length comes from SizeofResource.
    std::string script(data, SizeofResource(h, r));
    return atl::runRegistryScript(script, modulePath(h), bRegister != FALSE);
}

HRESULT CComModule::GetTypeLib(ITypeLib** pptl)
{
    std::u16string path = win32::widen(modulePath(GetModuleInstance()));
    return LoadTypeLib(path.c_str(), pptl);
}

HRESULT CComModule::RegisterTypeLib()
{
    ITypeLib* tl = nullptr;
    HRESULT hr = GetTypeLib(&tl);
    if (FAILED(hr)) return hr;
    std::u16string path = win32::widen(modulePath(GetModuleInstance()));
    hr = ::RegisterTypeLib(tl, path.c_str(), nullptr);
    tl->Release();
    return hr;
}

HRESULT CComModule::UnRegisterTypeLib()
{
    ITypeLib* tl = nullptr;
    HRESULT hr = GetTypeLib(&tl);
    if (FAILED(hr)) return hr;
    TLIBATTR* a = nullptr;
    tl->GetLibAttr(&a);
    // The attributes identify exactly which library to remove. They belong to tl, so they go back
    // to it before tl itself is released.
    hr = ::UnRegisterTypeLib(a->guid, a->wMajorVerNum, a->wMinorVerNum, a->lcid, a->syskind);
    tl->ReleaseTLibAttr(a);
    tl->Release();
    return hr;
}

HRESULT CComModule::RegisterServer(BOOL bRegTypeLib, const CLSID* pCLSID)
{
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
        if (pCLSID && !(*pCLSID == *e->pclsid)) continue;
        HRESULT hr = e->pfnUpdateRegistry(TRUE);
        // The first failure ends the run; classes registered before it stay registered.
        if (FAILED(hr)) return hr;
    }
    if (bRegTypeLib && FAILED(RegisterTypeLib())) return SELFREG_E_TYPELIB;
    return S_OK;
}

HRESULT CComModule::UnregisterServer(BOOL bUnRegTypeLib, const CLSID* pCLSID)
{
    HRESULT result = S_OK;
    for (_ATL_OBJMAP_ENTRY* e = m_pObjMap; e && e->pclsid; ++e) {
        if (pCLSID && !(*pCLSID == *e->pclsid)) continue;
        HRESULT hr = e->pfnUpdateRegistry(FALSE);
        // Unlike registering, removal goes on past a failure so the remaining classes get their
        // turn. The last failure is the one returned.
        if (FAILED(hr)) result = hr;
    }
    if (bUnRegTypeLib) UnRegisterTypeLib();
    return result;
}

HRESULT AtlInternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* entries, REFIID iid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!entries || !entries->piid) return E_NOINTERFACE;
    // IUnknown is answered from the first entry whether or not the map lists it, so repeated
    // queries on one object give the same pointer, as COM identity requires.
    if (iid == IID_IUnknown) {
        auto* unk = reinterpret_cast<IUnknown*>(static_cast<char*>(pThis) + entries->dw);
        unk->AddRef();
        *ppv = unk;
        return S_OK;
    }
    for (const _ATL_INTMAP_ENTRY* e = entries; e->piid; ++e)
        if (*e->piid == iid) {
            // dw is the interface's byte offset in the object: with pThis at 0x1000 and dw 8 the
            // caller gets 0x1008, with a reference of its own.
            auto* unk = reinterpret_cast<IUnknown*>(static_cast<char*>(pThis) + e->dw);
            unk->AddRef();
            *ppv = unk;
            return S_OK;
        }
    return E_NOINTERFACE;
}

HRESULT AtlSetErrorInfo(const CLSID& clsid, LPCOLESTR lpszDesc, DWORD dwHelpID, LPCOLESTR lpszHelpFile,
                        const IID& iid, HRESULT hRes, HINSTANCE)
{
    ICreateErrorInfo* create = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&create))) {
        create->SetGUID(iid);
        LPOLESTR progid = nullptr;
        if (SUCCEEDED(ProgIDFromCLSID(clsid, &progid))) {
            create->SetSource(progid);
            CoTaskMemFree(progid);
        }
        create->SetDescription(const_cast<LPOLESTR>(lpszDesc));
        if (lpszHelpFile) create->SetHelpFile(const_cast<LPOLESTR>(lpszHelpFile));
        create->SetHelpContext(dwHelpID);
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
            SetErrorInfo(0, info);
            info->Release();
        }
        create->Release();
    }
    // Trouble in building the error object does not change the answer. A zero hRes becomes
    // DISP_E_EXCEPTION, so the caller still reports failure, while E_FAIL comes back as E_FAIL.
    return hRes == 0 ? DISP_E_EXCEPTION : hRes;
}

HRESULT CComTypeInfoHolder::GetTI(ITypeInfo** ppInfo)
{
    if (!ppInfo) return E_POINTER;
    *ppInfo = nullptr;
    if (!m_pInfo) {
        ITypeLib* tl = nullptr;
        HRESULT hr = LoadRegTypeLib(*m_plibid, m_wMajor, m_wMinor, 0, &tl);
        // A library that is not registered is still the module's own resource.
        if (FAILED(hr) && _pModule) hr = _pModule->GetTypeLib(&tl);
        if (FAILED(hr)) return hr;
        // Kept for later calls: m_pInfo holds this reference, and each caller gets a further one
        // to release.
        hr = tl->GetTypeInfoOfGuid(*m_pguid, &m_pInfo);
        tl->Release();
        if (FAILED(hr)) return hr;
    }
    m_pInfo->AddRef();
    *ppInfo = m_pInfo;
    return S_OK;
}

HRESULT CComTypeInfoHolder::Invoke(IDispatch* p, DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argErr)
{
    ITypeInfo* ti = nullptr;
    HRESULT hr = GetTI(&ti);
    if (FAILED(hr)) return hr;
    hr = ti->Invoke(p, id, flags, dp, result, excep, argErr);
    ti->Release();
    return hr;
}

DWORD CComDynamicUnkArray::Add(IUnknown* p)
{
    // A cookie is the slot's index plus one, so 0 is never handed out. Empty slots are filled
    // first: after three adds, Remove(2) empties index 1 and the next Add returns 2 again.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!m_items[i]) {
            m_items[i] = p;
            return static_cast<DWORD>(i + 1);
        }
    m_items.push_back(p);
    return static_cast<DWORD>(m_items.size());
}

BOOL CComDynamicUnkArray::Remove(DWORD dwCookie)
{
    if (dwCookie == 0 || dwCookie > m_items.size() || !m_items[dwCookie - 1]) return FALSE;
    // The slot is emptied and not erased, since erasing would shift the later items away from
    // their cookies.
    m_items[dwCookie - 1] = nullptr;
    return TRUE;
}
