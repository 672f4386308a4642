// Apartments, class objects and ProgIDs.
#include "com/objbase.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "com/oleauto.h"
#include "kernel/module.h"
#include "registry/registry.h"
#include "remote_internal.h"
#include "user/message.h"

namespace {

struct Apartment {
    int inits = 0;
};
thread_local Apartment apartment;

// The server libraries loaded for class objects, each once.
struct Servers {
    std::mutex m;
    std::vector<std::pair<std::string, HMODULE>> loaded;  // by the registered name
};

Servers& servers()
{
    static auto* s = new Servers;
    return *s;
}

std::string queryDefault(const std::string& key, const char* value = "")
{
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return {};
    char buf[2048];
    DWORD size = sizeof buf - 1;
    DWORD type = 0;
    std::string out;
    if (RegQueryValueExA(k, value, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == 0
        && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        buf[size] = 0;
        out = buf;
    }
    RegCloseKey(k);
    return out;
}

HMODULE serverModule(const std::string& name)
{
    Servers& s = servers();
    std::lock_guard lk(s.m);
    for (auto& [n, h] : s.loaded)
        if (n == name) return h;
    HMODULE h = LoadLibraryA(name.c_str());
    if (h) s.loaded.emplace_back(name, h);
    return h;
}

}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit)
{
    if (!(dwCoInit & COINIT_APARTMENTTHREADED) && apartment.inits > 0) return RPC_E_CHANGED_MODE;
    if (apartment.inits++ > 0) return S_FALSE;
    // The apartment's calls arrive through the thread's message queue: make it now.
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    return S_OK;
}

HRESULT CoInitialize(LPVOID pvReserved)
{
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    if (apartment.inits > 0) --apartment.inits;
}

HRESULT OleInitialize(LPVOID pvReserved)
{
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void OleUninitialize()
{
    CoUninitialize();
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID* ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (apartment.inits == 0) return CO_E_NOTINITIALIZED;
    std::string key = "CLSID\\" + win32::guidText(rclsid);
    std::string module = (dwClsContext & CLSCTX_INPROC_SERVER) ? queryDefault(key + "\\InprocServer32") : "";
    if (module.empty()) {
        if (dwClsContext & CLSCTX_LOCAL_SERVER) return win32::com::localClassObject(rclsid, riid, ppv);
        return REGDB_E_CLASSNOTREG;
    }
    HMODULE h = serverModule(module);
    if (!h) return CO_E_DLLNOTFOUND;
    auto get = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(h, "DllGetClassObject"));
    if (!get) return CO_E_ERRORINDLL;
    return get(rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    return hr;
}

void CoFreeUnusedLibraries()
{
    Servers& s = servers();
    std::lock_guard lk(s.m);
    for (auto it = s.loaded.begin(); it != s.loaded.end();) {
        auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(it->second, "DllCanUnloadNow"));
        if (canUnload && canUnload() == S_OK) {
            FreeLibrary(it->second);
            it = s.loaded.erase(it);
        } else {
            ++it;
        }
    }
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid)
{
    if (!lpszProgID || !lpclsid) return E_INVALIDARG;
    *lpclsid = GUID_NULL;
    std::string progid = win32::narrow(lpszProgID);
    if (progid.empty() || progid.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
    // A version-independent ProgID leads to its current version; the chain is bounded.
    for (int depth = 0; depth < 8; ++depth) {
        std::string cur = queryDefault(progid + "\\CurVer");
        if (cur.empty() || cur.find('\\') != std::string::npos) break;
        progid = cur;
    }
    std::string text = queryDefault(progid + "\\CLSID");
    if (text.empty() || !win32::parseGuid(text, *lpclsid)) return CO_E_CLASSSTRING;
    return S_OK;
}

HRESULT OleRegGetMiscStatus(REFCLSID clsid, DWORD dwAspect, DWORD* pdwStatus)
{
    if (!pdwStatus) return E_INVALIDARG;
    *pdwStatus = 0;
    std::string key = "CLSID\\" + win32::guidText(clsid);
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return REGDB_E_CLASSNOTREG;
    RegCloseKey(k);
    std::string text = queryDefault(key + "\\MiscStatus\\" + std::to_string(dwAspect));
    if (text.empty()) text = queryDefault(key + "\\MiscStatus");
    *pdwStatus = static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10));
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID)
{
    if (!lplpszProgID) return E_INVALIDARG;
    *lplpszProgID = nullptr;
    std::string progid = queryDefault("CLSID\\" + win32::guidText(clsid) + "\\ProgID");
    if (progid.empty()) return REGDB_E_CLASSNOTREG;
    std::u16string w = win32::widen(progid);
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(OLECHAR)));
    if (!out) return E_OUTOFMEMORY;
    std::char_traits<char16_t>::copy(out, w.c_str(), w.size() + 1);
    *lplpszProgID = out;
    return S_OK;
}

HRESULT OleRun(LPUNKNOWN pUnknown)
{
    if (!pUnknown) return E_INVALIDARG;
    IRunnableObject* runnable = nullptr;
    if (FAILED(pUnknown->QueryInterface(IID_IRunnableObject, reinterpret_cast<void**>(&runnable)))) return S_OK;
    HRESULT hr = runnable->Run(nullptr);
    runnable->Release();
    return hr;
}

HRESULT CoCreateInstanceEx(REFCLSID rclsid, IUnknown* punkOuter, DWORD dwClsCtx, COSERVERINFO* pServerInfo,
                           DWORD dwCount, MULTI_QI* pResults)
{
    if (!pResults || dwCount == 0) return E_INVALIDARG;
    for (DWORD i = 0; i < dwCount; ++i) {
        pResults[i].pItf = nullptr;
        pResults[i].hr = E_NOINTERFACE;
    }
    IUnknown* first = nullptr;
    HRESULT hr;
    if (pServerInfo && pServerInfo->pwszName && pServerInfo->pwszName[0] && (dwClsCtx & CLSCTX_REMOTE_SERVER))
        hr = win32::com::remoteInstance(rclsid, win32::narrow(pServerInfo->pwszName), *pResults[0].pIID,
                                        reinterpret_cast<void**>(&first));
    else
        hr = CoCreateInstance(rclsid, punkOuter, dwClsCtx, *pResults[0].pIID, reinterpret_cast<void**>(&first));
    if (FAILED(hr)) {
        for (DWORD i = 0; i < dwCount; ++i) pResults[i].hr = hr;
        return hr;
    }
    pResults[0].pItf = first;
    pResults[0].hr = S_OK;
    DWORD got = 1;
    for (DWORD i = 1; i < dwCount; ++i) {
        pResults[i].hr = first->QueryInterface(*pResults[i].pIID, reinterpret_cast<void**>(&pResults[i].pItf));
        if (SUCCEEDED(pResults[i].hr)) ++got;
    }
    return got == dwCount ? S_OK : CO_S_NOTALLINTERFACES;
}
