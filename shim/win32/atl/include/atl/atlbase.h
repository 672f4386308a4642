// ATL's base: smart pointers (CComPtr, CComQIPtr), CComBSTR, CComVariant and the
// module (CComModule: object map, lock count, class objects, registration from
// the module's registry scripts and type library). The library is static and
// its symbols hidden, so every server module has its own _pModule.
#pragma once

#include <utility>

#include "com/comdef.h"
#include "com/errorinfo.h"
#include "com/objbase.h"
#include "com/typeinfo.h"
#include "kernel/module.h"
#include "kernel/resource.h"

#define ATL_NO_VTABLE
#define ATLASSERT(x) ((void)0)

template <class T>
class CComPtr {
public:
    CComPtr() = default;
    CComPtr(std::nullptr_t) {}
    CComPtr(T* p) : p(p)
    {
        if (p) p->AddRef();
    }
    CComPtr(const CComPtr& o) : CComPtr(o.p) {}
    CComPtr(CComPtr&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
    ~CComPtr() { Release(); }
    CComPtr& operator=(CComPtr o) noexcept
    {
        std::swap(p, o.p);
        return *this;
    }
    CComPtr& operator=(T* q) { return *this = CComPtr(q); }
    void Release()
    {
        if (T* q = std::exchange(p, nullptr)) q->Release();
    }
    void Attach(T* q)
    {
        Release();
        p = q;
    }
    T* Detach() { return std::exchange(p, nullptr); }
    HRESULT CopyTo(T** pp) const
    {
        if (!pp) return E_POINTER;
        *pp = p;
        if (p) p->AddRef();
        return S_OK;
    }
    template <class Q>
    HRESULT QueryInterface(Q** pp) const
    {
        return p ? p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp)) : E_POINTER;
    }
    HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD ctx = CLSCTX_ALL)
    {
        Release();
        return ::CoCreateInstance(clsid, outer, ctx, __uuidof(T), reinterpret_cast<void**>(&p));
    }
    HRESULT CoCreateInstance(LPCOLESTR progid, IUnknown* outer = nullptr, DWORD ctx = CLSCTX_ALL)
    {
        CLSID clsid;
        HRESULT hr = CLSIDFromProgID(progid, &clsid);
        return FAILED(hr) ? hr : CoCreateInstance(clsid, outer, ctx);
    }
    operator T*() const { return p; }
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    T** operator&() { return &p; }
    bool operator!() const { return p == nullptr; }
    bool IsEqualObject(IUnknown* other) const
    {
        if (!p && !other) return true;
        if (!p || !other) return false;
        CComPtr<IUnknown> a, b;
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a.p));
        other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b.p));
        return a.p == b.p;
    }

    T* p = nullptr;
};

// Queries any interface it is given for T.
template <class T, const IID* piid = &__uuidof(T)>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() = default;
    CComQIPtr(T* p) : CComPtr<T>(p) {}
    CComQIPtr(IUnknown* u)
    {
        if (u) u->QueryInterface(*piid, reinterpret_cast<void**>(&this->p));
    }
    template <class Q, class = std::enable_if_t<!std::is_same_v<Q, T> && !std::is_same_v<Q, IUnknown>>>
    CComQIPtr(Q* u) : CComQIPtr(static_cast<IUnknown*>(u))
    {
    }
    CComQIPtr& operator=(IUnknown* u)
    {
        CComQIPtr fresh(u);
        std::swap(this->p, fresh.p);
        return *this;
    }
};

class CComBSTR {
public:
    CComBSTR() = default;
    CComBSTR(const char* s) : m_str(s ? win32::bstrFromAnsi(s) : nullptr) {}
    CComBSTR(LPCOLESTR s) : m_str(SysAllocString(s)) {}
    CComBSTR(int len, LPCOLESTR s) : m_str(SysAllocStringLen(s, static_cast<UINT>(len))) {}
    CComBSTR(const CComBSTR& o) : m_str(o.Copy()) {}
    CComBSTR(CComBSTR&& o) noexcept : m_str(std::exchange(o.m_str, nullptr)) {}
    ~CComBSTR() { SysFreeString(m_str); }
    CComBSTR& operator=(CComBSTR o) noexcept
    {
        std::swap(m_str, o.m_str);
        return *this;
    }
    CComBSTR& operator=(LPCOLESTR s) { return *this = CComBSTR(s); }
    CComBSTR& operator=(const char* s) { return *this = CComBSTR(s); }
    unsigned Length() const { return SysStringLen(m_str); }
    BSTR Copy() const { return m_str ? SysAllocStringLen(m_str, SysStringLen(m_str)) : nullptr; }
    HRESULT CopyTo(BSTR* out) const
    {
        if (!out) return E_POINTER;
        *out = Copy();
        return !*out && m_str ? E_OUTOFMEMORY : S_OK;
    }
    void Attach(BSTR s)
    {
        SysFreeString(m_str);
        m_str = s;
    }
    BSTR Detach() { return std::exchange(m_str, nullptr); }
    void Empty()
    {
        SysFreeString(m_str);
        m_str = nullptr;
    }
    HRESULT Append(LPCOLESTR s)
    {
        std::u16string joined(win32::bstrView(m_str));
        if (s) joined += s;
        BSTR fresh = SysAllocStringLen(joined.data(), static_cast<UINT>(joined.size()));
        if (!fresh) return E_OUTOFMEMORY;
        Attach(fresh);
        return S_OK;
    }
    CComBSTR& operator+=(LPCOLESTR s)
    {
        Append(s);
        return *this;
    }
    // Reads a string resource of the module (code page 1252).
    bool LoadString(HINSTANCE h, UINT id)
    {
        char buf[1024];
        int n = ::LoadStringA(h, id, buf, static_cast<int>(sizeof buf));
        if (n <= 0) return false;
        Attach(win32::bstrFromAnsi(std::string_view(buf, n)));
        return true;
    }
    bool operator==(const CComBSTR& o) const { return win32::bstrView(m_str) == win32::bstrView(o.m_str); }
    operator BSTR() const { return m_str; }
    BSTR* operator&() { return &m_str; }
    bool operator!() const { return m_str == nullptr; }

    BSTR m_str = nullptr;
};

class CComVariant : public VARIANT {
public:
    CComVariant() { VariantInit(this); }
    CComVariant(const VARIANT& v)
    {
        VariantInit(this);
        VariantCopy(this, &v);
    }
    CComVariant(const CComVariant& v) : CComVariant(static_cast<const VARIANT&>(v)) {}
    CComVariant(LONG l)
    {
        VariantInit(this);
        vt = VT_I4;
        lVal = l;
    }
    CComVariant(double d)
    {
        VariantInit(this);
        vt = VT_R8;
        dblVal = d;
    }
    CComVariant(bool b)
    {
        VariantInit(this);
        vt = VT_BOOL;
        boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    }
    CComVariant(LPCOLESTR s)
    {
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = SysAllocString(s);
    }
    CComVariant(const char* s)
    {
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = win32::bstrFromAnsi(s ? s : "");
    }
    CComVariant(IDispatch* p)
    {
        VariantInit(this);
        vt = VT_DISPATCH;
        pdispVal = p;
        if (p) p->AddRef();
    }
    CComVariant(IUnknown* p)
    {
        VariantInit(this);
        vt = VT_UNKNOWN;
        punkVal = p;
        if (p) p->AddRef();
    }
    ~CComVariant() { VariantClear(this); }
    CComVariant& operator=(const CComVariant& o)
    {
        if (this != &o) VariantCopy(this, &o);
        return *this;
    }
    CComVariant& operator=(const VARIANT& o)
    {
        if (this != &o) VariantCopy(this, &o);
        return *this;
    }
    HRESULT Clear() { return VariantClear(this); }
    HRESULT Copy(const VARIANT* src) { return VariantCopy(this, src); }
    HRESULT ChangeType(VARTYPE type, const VARIANT* src = nullptr)
    {
        return VariantChangeType(this, src ? src : this, 0, type);
    }
    HRESULT Detach(VARIANT* dest)
    {
        HRESULT hr = VariantClear(dest);
        if (FAILED(hr)) return hr;
        *dest = *static_cast<VARIANT*>(this);
        vt = VT_EMPTY;
        return S_OK;
    }
};

// The object map: one entry per creatable class of the module.
struct _ATL_OBJMAP_ENTRY {
    const CLSID* pclsid;
    HRESULT (*pfnUpdateRegistry)(BOOL bRegister);
    HRESULT (*pfnGetClassObject)(void* pfnCreate, REFIID riid, LPVOID* ppv);
    HRESULT (*pfnCreateInstance)(void* pv, REFIID riid, LPVOID* ppv);
    DWORD dwRegister;  // of a local server's registered class object
    IUnknown* pCF;
};
#define BEGIN_OBJECT_MAP(x) static _ATL_OBJMAP_ENTRY x[] = {
#define OBJECT_ENTRY(clsid, class) \
    {&clsid, class ::UpdateRegistry, class ::_ClassFactoryCreatorClass::CreateInstance, class ::_CreatorClass::CreateInstance, 0, nullptr},
#define END_OBJECT_MAP() {nullptr, nullptr, nullptr, nullptr, 0, nullptr}};

class CComModule {
public:
    CComModule();
    HRESULT Init(_ATL_OBJMAP_ENTRY* p, HINSTANCE h, const GUID* plibid = nullptr);
    void Term();
    LONG Lock();
    LONG Unlock();
    LONG GetLockCount() const { return m_nLockCnt; }
    // Found from an address in the module on first use (there is no DllMain).
    HINSTANCE GetModuleInstance();
    HINSTANCE GetResourceInstance() { return GetModuleInstance(); }
    HINSTANCE GetTypeLibInstance() { return GetModuleInstance(); }
    HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
    // A local server's class objects (CoRegisterClassObject) on the calling thread,
    // which becomes the server's main thread: the last Unlock posts WM_QUIT to it.
    // The class objects themselves do not keep the server running.
    HRESULT RegisterClassObjects(DWORD dwClsContext, DWORD dwFlags);
    HRESULT RevokeClassObjects();
    // The classes' registry scripts, then (bRegTypeLib) the module's type library:
    // one that cannot be registered gives SELFREG_E_TYPELIB.
    HRESULT RegisterServer(BOOL bRegTypeLib = FALSE, const CLSID* pCLSID = nullptr);
    HRESULT UnregisterServer(BOOL bUnRegTypeLib, const CLSID* pCLSID = nullptr);
    // Runs the REGISTRY resource nID ("%MODULE%" is the module's file).
    HRESULT UpdateRegistryFromResource(UINT nID, BOOL bRegister);
    HRESULT RegisterTypeLib();
    HRESULT UnRegisterTypeLib();
    // The module's own type library (its TYPELIB resource 1), counted.
    HRESULT GetTypeLib(ITypeLib** pptl);

    _ATL_OBJMAP_ENTRY* m_pObjMap = nullptr;
    HINSTANCE m_hInst = nullptr;
    LONG m_nLockCnt = 0;
    DWORD dwThreadID = 0;
    bool m_bLocalServer = false;
};

// The module of this server; set by its CComModule (one per module).
__attribute__((visibility("hidden"))) extern CComModule* _pModule;

namespace atl {
// Runs a registry script (the registrar's syntax: keys in braces, "= s 'text'",
// "val name = s|d ...", NoRemove, ForceRemove, Delete); unregistering removes
// every key not marked NoRemove.
HRESULT runRegistryScript(const std::string& script, const std::string& module, bool bRegister);
}  // namespace atl

// Sets the thread's error object: source the class's ProgID, the description,
// and returns hRes (DISP_E_EXCEPTION when it is 0).
HRESULT AtlSetErrorInfo(const CLSID& clsid, LPCOLESTR lpszDesc, DWORD dwHelpID, LPCOLESTR lpszHelpFile,
                        const IID& iid, HRESULT hRes, HINSTANCE hInst);
