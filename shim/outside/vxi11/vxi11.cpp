// The VXI-11 server component, serving nothing.
#include "outside/vxi11.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "base/settings.h"
#include "com/oleauto.h"
#include "kernel/module.h"
#include "kernel/resource.h"
#include "outside/core.h"
#include "registry/registry.h"

namespace {

std::atomic<long> objects{0};
std::atomic<long> locks{0};

std::string statePath()
{
    return win32::runtimeDir() + "/vxi11-server";
}

bool running()
{
    int fd = ::open(statePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char c = 0;
    bool on = ::read(fd, &c, 1) == 1 && c == '1';
    ::close(fd);
    return on;
}

bool setRunning(bool on)
{
    // Written whole under a new name and renamed: a reader never sees half a state.
    std::string tmp = statePath() + "." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, on ? "1\n" : "0\n", 2) == 2;
    ::close(fd);
    return ok && ::rename(tmp.c_str(), statePath().c_str()) == 0;
}

class Server final : public IVxi11Server {
public:
    Server() { ++objects; }
    ~Server() { --objects; }

    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IVxi11Server)) {
            *out = static_cast<IVxi11Server*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG Release() override
    {
        long n = --refs_;
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }
    HRESULT GetTypeInfoCount(UINT* n) override
    {
        if (n == nullptr)
            return E_POINTER;
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** t) override
    {
        if (t)
            *t = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        static const char* const kNames[] = {"Start", "Stop", "Version", "Served", "Running"};
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) {
            std::string name;
            for (const WCHAR* p = names[i]; *p; ++p)
                name += static_cast<char>(*p < 128 ? *p : '?');
            ids[i] = DISPID_UNKNOWN;
            for (int k = 0; k < 5; ++k) {
                if (strcasecmp(name.c_str(), kNames[k]) == 0)
                    ids[i] = k + 1;
            }
            if (ids[i] == DISPID_UNKNOWN)
                hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        LONG v = 0;
        HRESULT hr = id == DISPID_VXI11_START ? Start()
                     : id == DISPID_VXI11_STOP ? Stop()
                     : id == DISPID_VXI11_VERSION ? get_Version(&v)
                     : id == DISPID_VXI11_SERVED ? get_Served(&v)
                     : id == DISPID_VXI11_RUNNING ? get_Running(&v)
                                                   : DISP_E_MEMBERNOTFOUND;
        if (SUCCEEDED(hr) && result != nullptr && id >= DISPID_VXI11_VERSION) {
            VariantInit(result);
            result->vt = VT_I4;
            result->lVal = v;
        }
        return hr;
    }
    HRESULT Start() override
    {
        bool ok = setRunning(true);
        outside::record("Vxi11Server::Start", {}, ok ? "S_OK" : "E_FAIL", false);
        return ok ? S_OK : E_FAIL;
    }
    HRESULT Stop() override
    {
        bool ok = setRunning(false);
        outside::record("Vxi11Server::Stop", {}, ok ? "S_OK" : "E_FAIL", false);
        return ok ? S_OK : E_FAIL;
    }
    HRESULT get_Version(LONG* v) override
    {
        if (v == nullptr)
            return E_POINTER;
        *v = 1;
        return S_OK;
    }
    HRESULT get_Served(LONG* v) override
    {
        if (v == nullptr)
            return E_POINTER;
        *v = 0;
        return S_OK;
    }
    HRESULT get_Running(LONG* v) override
    {
        if (v == nullptr)
            return E_POINTER;
        *v = running() ? 1 : 0;
        return S_OK;
    }

private:
    std::atomic<long> refs_{1};
};

class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }  // the module's one factory
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto* s = new Server;
        HRESULT hr = s->QueryInterface(riid, out);
        s->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override
    {
        locks += lock ? 1 : -1;
        return S_OK;
    }
};
Factory factory;

const char* kClassKey = "CLSID\\{5808D51F-528A-4102-BA67-A2168BA918B2}";

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_Vxi11Server))
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(riid, out);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return objects == 0 && locks == 0 ? S_OK : S_FALSE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    char path[4096] = "";
    static int anchor;
    if (GetModuleFileNameA(win32::moduleOfAddress(&anchor), path, sizeof path) == 0)
        return SELFREG_E_CLASS;
    HKEY key = nullptr;
    std::string sub = std::string(kClassKey) + "\\InprocServer32";
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    const char both[] = "Both";
    bool ok = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                             static_cast<DWORD>(std::strlen(path) + 1)) == ERROR_SUCCESS
              && RegSetValueExA(key, "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(both), sizeof both)
                     == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok ? S_OK : SELFREG_E_CLASS;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    std::string sub = std::string(kClassKey) + "\\InprocServer32";
    RegDeleteKeyA(HKEY_CLASSES_ROOT, sub.c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, kClassKey);
    return S_OK;
}
