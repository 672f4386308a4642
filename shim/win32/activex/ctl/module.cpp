// A control module: its module object, class objects, exports and registration.
#include <atomic>
#include <cstring>

#include "activex/afxctl.h"
#include "com/objbase.h"
#include "com/typeinfo.h"
#include "kernel/module.h"
#include "kernel/resource.h"
#include "registry/registry.h"

IMPLEMENT_DYNAMIC(COleControlModule, CWinThread)
IMPLEMENT_DYNAMIC(COlePropertyPage, CCmdTarget)

namespace {

COleControlModule* theModule = nullptr;
bool initialized = false;
std::vector<COleObjectFactoryEx*>& factories()
{
    static std::vector<COleObjectFactoryEx*> list;
    return list;
}
std::atomic<int> liveObjects{0};
std::atomic<int> locks{0};

bool started = false;

// The module starts at the first request for a class object; false: it failed.
bool ensureInit()
{
    if (!initialized && theModule) {
        initialized = true;
        started = theModule->InitInstance() != FALSE;
        // Made after the module object, so it ends before it: the module's own
        // ExitInstance runs while the object is whole.
        static struct Exit {
            ~Exit()
            {
                if (theModule && started) theModule->ExitInstance();
                started = false;
            }
        } exit;
    }
    return !theModule || started;
}

std::string modulePath()
{
    char buf[4096];
    DWORD n = GetModuleFileNameA(AfxGetControlModuleInstance(), buf, sizeof buf);
    return std::string(buf, n);
}

bool setText(const std::string& key, const char* name, const std::string& value)
{
    HKEY k;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != 0)
        return false;
    LONG r = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1));
    RegCloseKey(k);
    return r == 0;
}

void deleteTree(HKEY root, const std::string& path)
{
    HKEY k;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &k) != 0) return;
    std::vector<std::string> subs;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD n = sizeof name;
        if (RegEnumKeyExA(k, i, name, &n, nullptr, nullptr, nullptr, nullptr) != 0) break;
        subs.emplace_back(name, n);
    }
    RegCloseKey(k);
    for (const std::string& s : subs) deleteTree(root, path + "\\" + s);
    RegDeleteKeyA(root, path.c_str());
}

std::string loadString(HINSTANCE h, UINT id)
{
    char buf[512];
    int n = LoadStringA(h, id, buf, sizeof buf);
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

// The class object handed out for one factory.
struct ClassObject final : IClassFactory {
    COleObjectFactoryEx& f;
    std::atomic<ULONG> refs{1};
    explicit ClassObject(COleObjectFactoryEx& factory) : f(factory) { ++liveObjects; }
    ~ClassObject() { --liveObjects; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        ULONG n = --refs;
        if (n == 0) delete this;
        return n;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (!f.m_pRuntimeClass || !f.m_pRuntimeClass->m_pfnCreateObject) return E_FAIL;
        auto* control = static_cast<COleControl*>(f.m_pRuntimeClass->CreateObject());
        if (!control) return E_OUTOFMEMORY;
        IUnknown* unk = control->GetControllingUnknown();
        unk->AddRef();
        HRESULT hr = unk->QueryInterface(riid, ppv);
        unk->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override
    {
        locks += lock ? 1 : -1;
        return S_OK;
    }
};

}  // namespace

HINSTANCE AfxGetControlModuleInstance()
{
    static HINSTANCE h = win32::moduleOfAddress(reinterpret_cast<const void*>(&ensureInit));
    return h;
}

COleControlModule::COleControlModule() { theModule = this; }
COleControlModule::~COleControlModule()
{
    theModule = nullptr;
}
BOOL COleControlModule::InitInstance() { return TRUE; }
int COleControlModule::ExitInstance() { return 0; }

COleObjectFactoryEx::COleObjectFactoryEx(REFCLSID clsid, CRuntimeClass* pRuntimeClass, LPCSTR lpszProgID)
    : m_clsid(clsid), m_pRuntimeClass(pRuntimeClass), m_lpszProgID(lpszProgID)
{
    factories().push_back(this);
}

BOOL COleObjectFactoryEx::UpdateRegistryAll(BOOL bRegister)
{
    BOOL ok = TRUE;
    for (COleObjectFactoryEx* f : factories()) ok = f->UpdateRegistry(bRegister) && ok;
    return ok;
}

HRESULT COleObjectFactoryEx::GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!ensureInit()) return E_FAIL;
    for (COleObjectFactoryEx* f : factories())
        if (IsEqualGUID(f->m_clsid, rclsid)) {
            auto* o = new ClassObject(*f);
            HRESULT hr = o->QueryInterface(riid, ppv);
            o->Release();
            return hr;
        }
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern std::atomic<int> win32LiveControls;

bool COleObjectFactoryEx::AnyObjects() { return liveObjects > 0 || locks > 0 || win32LiveControls > 0; }

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return COleObjectFactoryEx::GetClassObject(rclsid, riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return COleObjectFactoryEx::AnyObjects() ? S_FALSE : S_OK;
}

BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, LPCSTR pszProgID, UINT idTypeName,
                                UINT idBitmap, int nRegFlags, DWORD dwMiscStatus, REFGUID tlid, WORD wVerMajor,
                                WORD wVerMinor)
{
    if (!hInstance) hInstance = AfxGetControlModuleInstance();
    std::string key = "CLSID\\" + win32::guidText(clsid);
    std::string name = loadString(hInstance, idTypeName);
    std::string path = modulePath();
    std::string misc = std::to_string(dwMiscStatus);
    std::string version = std::to_string(wVerMajor) + "." + std::to_string(wVerMinor);
    bool ok = setText(key, "", name) && setText(key + "\\InprocServer32", "", path)
              && setText(key + "\\Control", "", "") && setText(key + "\\MiscStatus", "", misc)
              && setText(key + "\\MiscStatus\\1", "", misc)
              && setText(key + "\\ToolboxBitmap32", "", path + ", " + std::to_string(idBitmap))
              && setText(key + "\\TypeLib", "", win32::guidText(tlid)) && setText(key + "\\Version", "", version);
    if (ok && (nRegFlags & afxRegApartmentThreading))
        ok = setText(key + "\\InprocServer32", "ThreadingModel", "Apartment");
    if (ok && pszProgID) {
        ok = setText(key + "\\ProgID", "", pszProgID) && setText(pszProgID, "", name)
             && setText(std::string(pszProgID) + "\\CLSID", "", win32::guidText(clsid));
        if (ok && (nRegFlags & afxRegInsertable))
            ok = setText(key + "\\Insertable", "", "") && setText(std::string(pszProgID) + "\\Insertable", "", "");
    }
    // An insertable object's verbs are read from its registration: "name,menu flags,attributes".
    if (ok && (nRegFlags & afxRegInsertable)) {
        for (const auto& v : win32::activex::kControlVerbs)
            ok = ok && setText(key + "\\verb\\" + std::to_string(v.verb), "", std::string(v.name) + ",0,2");
    }
    return ok ? TRUE : FALSE;
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE hInstance, REFCLSID clsid, LPCSTR pszProgID, UINT idTypeName,
                                     int nRegFlags)
{
    if (!hInstance) hInstance = AfxGetControlModuleInstance();
    std::string key = "CLSID\\" + win32::guidText(clsid);
    std::string name = loadString(hInstance, idTypeName);
    bool ok = setText(key, "", name) && setText(key + "\\InprocServer32", "", modulePath());
    if (ok && (nRegFlags & afxRegApartmentThreading))
        ok = setText(key + "\\InprocServer32", "ThreadingModel", "Apartment");
    if (ok && pszProgID)
        ok = setText(key + "\\ProgID", "", pszProgID) && setText(pszProgID, "", name)
             && setText(std::string(pszProgID) + "\\CLSID", "", win32::guidText(clsid));
    return ok ? TRUE : FALSE;
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCSTR pszProgID)
{
    deleteTree(HKEY_CLASSES_ROOT, "CLSID\\" + win32::guidText(clsid));
    if (pszProgID) deleteTree(HKEY_CLASSES_ROOT, pszProgID);
    return TRUE;
}

BOOL AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, LPCSTR pszFileName, LPCSTR pszHelpDir)
{
    if (!hInstance) hInstance = AfxGetControlModuleInstance();
    char buf[4096];
    DWORD n = GetModuleFileNameA(hInstance, buf, sizeof buf);
    std::string path = pszFileName ? pszFileName : std::string(buf, n);
    std::u16string wide = win32::widen(path);
    ITypeLib* tl = nullptr;
    if (FAILED(LoadTypeLib(wide.c_str(), &tl))) return FALSE;
    TLIBATTR* a = nullptr;
    bool same = SUCCEEDED(tl->GetLibAttr(&a)) && IsEqualGUID(a->guid, tlid);
    if (a) tl->ReleaseTLibAttr(a);
    // The help file lives beside the module unless told otherwise.
    std::string dir = pszHelpDir ? pszHelpDir : path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    std::u16string wdir = win32::widen(dir);
    HRESULT hr = same ? RegisterTypeLib(tl, wide.c_str(), wdir.c_str()) : E_FAIL;
    tl->Release();
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid)
{
    if (wVerMajor == 0 && wVerMinor == 0) {
        // The version this module carries.
        char buf[4096];
        DWORD n = GetModuleFileNameA(AfxGetControlModuleInstance(), buf, sizeof buf);
        std::u16string wide = win32::widen(std::string(buf, n));
        ITypeLib* tl = nullptr;
        if (FAILED(LoadTypeLib(wide.c_str(), &tl))) return FALSE;
        TLIBATTR* a = nullptr;
        tl->GetLibAttr(&a);
        wVerMajor = a->wMajorVerNum;
        wVerMinor = a->wMinorVerNum;
        lcid = a->lcid;
        tl->ReleaseTLibAttr(a);
        tl->Release();
    }
    return SUCCEEDED(UnRegisterTypeLib(tlid, wVerMajor, wVerMinor, lcid, SYS_WIN32)) ? TRUE : FALSE;
}

HRESULT CreateComponentCategory(CATID catid, LPCSTR description)
{
    ICatRegister* cr = nullptr;
    HRESULT hr = AfxCreateCatRegister(&cr);
    if (FAILED(hr)) return hr;
    CATEGORYINFO info{};
    info.catid = catid;
    info.lcid = 0x0409;
    std::u16string w = win32::widen(description ? description : "");
    if (w.size() > 127) w.resize(127);
    std::memcpy(info.szDescription, w.c_str(), (w.size() + 1) * sizeof(OLECHAR));
    hr = cr->RegisterCategories(1, &info);
    cr->Release();
    return hr;
}

HRESULT RegisterCLSIDInCategory(REFCLSID clsid, CATID catid)
{
    ICatRegister* cr = nullptr;
    HRESULT hr = AfxCreateCatRegister(&cr);
    if (FAILED(hr)) return hr;
    hr = cr->RegisterClassImplCategories(clsid, 1, &catid);
    cr->Release();
    return hr;
}

HRESULT UnRegisterCLSIDInCategory(REFCLSID clsid, CATID catid)
{
    ICatRegister* cr = nullptr;
    HRESULT hr = AfxCreateCatRegister(&cr);
    if (FAILED(hr)) return hr;
    hr = cr->UnRegisterClassImplCategories(clsid, 1, &catid);
    cr->Release();
    return hr;
}
