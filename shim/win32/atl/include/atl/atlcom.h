// ATL's objects: CComObjectRootEx with its interface map, CComObject (and the
// aggregated form), class factories, CComCoClass (with Error), IDispatchImpl over
// ITypeInfo::Invoke, ISupportErrorInfoImpl, IProvideClassInfo2Impl and the
// connection-point implementations.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "atl/atlbase.h"
#include "com/connection.h"

// An object's lock: the critical section of a "Both" object, nothing for the
// others (their apartment keeps calls apart).
class CComAutoCriticalSection {
public:
    void Lock() { m_.lock(); }
    void Unlock() { m_.unlock(); }

private:
    std::recursive_mutex m_;
};
class CComFakeCriticalSection {
public:
    void Lock() {}
    void Unlock() {}
};

class CComSingleThreadModel {
public:
    using AutoCriticalSection = CComFakeCriticalSection;
    static constexpr bool kAgile = false;
    static ULONG Increment(LONG* p) { return static_cast<ULONG>(++*p); }
    static ULONG Decrement(LONG* p) { return static_cast<ULONG>(--*p); }
};
// "Both" objects: any thread of the process calls them as they are, so they
// answer IAgileObject and a handover between threads passes them unwrapped.
class CComMultiThreadModel {
public:
    using AutoCriticalSection = CComAutoCriticalSection;
    static constexpr bool kAgile = true;
    static ULONG Increment(LONG* p) { return static_cast<ULONG>(__atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST)); }
    static ULONG Decrement(LONG* p) { return static_cast<ULONG>(__atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST)); }
};

struct _ATL_INTMAP_ENTRY {
    const IID* piid;
    DWORD_PTR dw;  // offset of the interface in the class
};

#define offsetofclass(base, derived) \
    (reinterpret_cast<DWORD_PTR>(static_cast<base*>(reinterpret_cast<derived*>(8))) - 8)

// The interface map's search: IUnknown is the first entry.
HRESULT AtlInternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* entries, REFIID iid, void** ppv);

class CComObjectRootBase {
public:
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    void SetVoid(void*) {}
    void InternalFinalConstructAddRef() {}
    void InternalFinalConstructRelease() {}
    static HRESULT InternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* entries, REFIID iid, void** ppv)
    {
        return AtlInternalQueryInterface(pThis, entries, iid, ppv);
    }
    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** ppv) { return m_pOuterUnknown->QueryInterface(iid, ppv); }

    LONG m_dwRef = 0;
    IUnknown* m_pOuterUnknown = nullptr;
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
public:
    using _ThreadModel = ThreadModel;
    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
    void Lock() { m_critsec.Lock(); }
    void Unlock() { m_critsec.Unlock(); }
    static HRESULT InternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* entries, REFIID iid, void** ppv)
    {
        if (ThreadModel::kAgile && ppv && iid == IID_IAgileObject) {
            auto* unk = reinterpret_cast<IUnknown*>(static_cast<char*>(pThis) + entries[0].dw);
            unk->AddRef();
            *ppv = unk;
            return S_OK;
        }
        return AtlInternalQueryInterface(pThis, entries, iid, ppv);
    }

    typename ThreadModel::AutoCriticalSection m_critsec;
};
using CComObjectRoot = CComObjectRootEx<CComSingleThreadModel>;

#define BEGIN_COM_MAP(x)                                                          \
public:                                                                           \
    using _ComMapClass = x;                                                       \
    static const _ATL_INTMAP_ENTRY* _GetEntries()                                \
    {                                                                             \
        static const _ATL_INTMAP_ENTRY _entries[] = {
#define COM_INTERFACE_ENTRY(I) {&__uuidof(I), offsetofclass(I, _ComMapClass)},
#define COM_INTERFACE_ENTRY_IID(iid, I) {&iid, offsetofclass(I, _ComMapClass)},
#define COM_INTERFACE_ENTRY2(I, I2)                                                                  \
    {&__uuidof(I), reinterpret_cast<DWORD_PTR>(static_cast<I*>(static_cast<I2*>(                    \
                       reinterpret_cast<_ComMapClass*>(8))))                                          \
                       - 8},
#define END_COM_MAP()                                                                  \
    {nullptr, 0}                                                                       \
    }                                                                                  \
    ;                                                                                  \
    return _entries;                                                                   \
    }                                                                                  \
    HRESULT _InternalQueryInterface(REFIID iid, void** ppv)                            \
    {                                                                                  \
        return InternalQueryInterface(this, _GetEntries(), iid, ppv);                  \
    }                                                                                  \
    IUnknown* GetUnknown()                                                             \
    {                                                                                  \
        return reinterpret_cast<IUnknown*>(reinterpret_cast<char*>(this) + _GetEntries()->dw); \
    }                                                                                  \
    virtual ULONG AddRef() = 0;                                                        \
    virtual ULONG Release() = 0;                                                       \
    virtual HRESULT QueryInterface(REFIID, void**) = 0;

// A standalone object: counted, locks the module while it lives.
template <class Base>
class CComObject : public Base {
public:
    CComObject(void* = nullptr) { _pModule->Lock(); }
    virtual ~CComObject()
    {
        this->m_dwRef = -(INT32_MAX / 2);
        this->FinalRelease();
        _pModule->Unlock();
    }
    ULONG AddRef() override { return this->InternalAddRef(); }
    ULONG Release() override
    {
        ULONG n = this->InternalRelease();
        if (n == 0) delete this;
        return n;
    }
    HRESULT QueryInterface(REFIID iid, void** ppv) override { return this->_InternalQueryInterface(iid, ppv); }
    static HRESULT CreateInstance(CComObject<Base>** pp)
    {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        auto* p = new CComObject<Base>();
        p->InternalAddRef();
        HRESULT hr = p->FinalConstruct();
        p->InternalRelease();
        if (FAILED(hr)) {
            delete p;
            return hr;
        }
        *pp = p;
        return S_OK;
    }
};

// The inner object of an aggregate: its IUnknown is the outer object's.
template <class Base>
class CComContainedObject : public Base {
public:
    explicit CComContainedObject(IUnknown* outer) { this->m_pOuterUnknown = outer; }
    ULONG AddRef() override { return this->OuterAddRef(); }
    ULONG Release() override { return this->OuterRelease(); }
    HRESULT QueryInterface(REFIID iid, void** ppv) override { return this->OuterQueryInterface(iid, ppv); }
};

// An aggregated object: this IUnknown is the inner (non-delegating) one.
template <class Contained>
class CComAggObject : public IUnknown {
public:
    explicit CComAggObject(void* outer) : m_contained(static_cast<IUnknown*>(outer)) { _pModule->Lock(); }
    virtual ~CComAggObject()
    {
        m_contained.FinalRelease();
        _pModule->Unlock();
    }
    ULONG AddRef() override { return static_cast<ULONG>(++m_dwRef); }
    ULONG Release() override
    {
        ULONG n = static_cast<ULONG>(--m_dwRef);
        if (n == 0) delete this;
        return n;
    }
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (iid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained._InternalQueryInterface(iid, ppv);
    }

    std::atomic<LONG> m_dwRef{0};
    CComContainedObject<Contained> m_contained;
};

template <class T1>
class CComCreator {
public:
    static HRESULT CreateInstance(void* pv, REFIID riid, LPVOID* ppv)
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        auto* p = new T1(pv);
        p->AddRef();
        HRESULT hr = finalConstruct(p);
        if (SUCCEEDED(hr)) hr = p->QueryInterface(riid, ppv);
        p->Release();
        return hr;
    }

private:
    template <class X>
    static HRESULT finalConstruct(CComAggObject<X>* p)
    {
        return p->m_contained.FinalConstruct();
    }
    template <class X>
    static HRESULT finalConstruct(X* p)
    {
        return p->FinalConstruct();
    }
};

template <HRESULT hr>
class CComFailCreator {
public:
    static HRESULT CreateInstance(void*, REFIID, LPVOID* ppv)
    {
        if (ppv) *ppv = nullptr;
        return hr;
    }
};

// Without an outer object the first creator, with one the second.
template <class T1, class T2>
class CComCreator2 {
public:
    static HRESULT CreateInstance(void* pv, REFIID riid, LPVOID* ppv)
    {
        return pv ? T2::CreateInstance(pv, riid, ppv) : T1::CreateInstance(pv, riid, ppv);
    }
};

#define DECLARE_AGGREGATABLE(x) \
public:                         \
    using _CreatorClass = CComCreator2<CComCreator<CComObject<x>>, CComCreator<CComAggObject<x>>>;
#define DECLARE_NOT_AGGREGATABLE(x) \
public:                             \
    using _CreatorClass = CComCreator2<CComCreator<CComObject<x>>, CComFailCreator<CLASS_E_NOAGGREGATION>>;
#define DECLARE_REGISTRY_RESOURCEID(x) \
    static HRESULT UpdateRegistry(BOOL bRegister) { return _pModule->UpdateRegistryFromResource(x, bRegister); }
#define DECLARE_PROTECT_FINAL_CONSTRUCT()

using _ATL_CREATORFUNC = HRESULT (*)(void* pv, REFIID riid, LPVOID* ppv);

class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComSingleThreadModel> {
public:
    BEGIN_COM_MAP(CComClassFactory)
    COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObj) override
    {
        if (!ppvObj) return E_POINTER;
        *ppvObj = nullptr;
        // An aggregate hands out its inner IUnknown only.
        if (pUnkOuter && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        return m_pfnCreateInstance(pUnkOuter, riid, ppvObj);
    }
    HRESULT LockServer(BOOL fLock) override
    {
        if (fLock)
            _pModule->Lock();
        else
            _pModule->Unlock();
        return S_OK;
    }
    void SetVoid(void* pv) { m_pfnCreateInstance = reinterpret_cast<_ATL_CREATORFUNC>(pv); }

    _ATL_CREATORFUNC m_pfnCreateInstance = nullptr;
};

// Makes the class factory of a class: pv is the class's creator function.
class CComClassFactoryCreator {
public:
    static HRESULT CreateInstance(void* pv, REFIID riid, LPVOID* ppv)
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        auto* f = new CComObject<CComClassFactory>();
        f->SetVoid(pv);
        f->AddRef();
        HRESULT hr = f->QueryInterface(riid, ppv);
        f->Release();
        return hr;
    }
};

// The object of a singleton class: made once, by its class factory; every
// reference handed out locks the module, so the server keeps running while a
// client holds it. It goes with its factory.
template <class Base>
class CComObjectGlobal : public Base {
public:
    CComObjectGlobal(void* = nullptr) { m_hResFinalConstruct = this->FinalConstruct(); }
    virtual ~CComObjectGlobal()
    {
        this->m_dwRef = -(INT32_MAX / 2);
        this->FinalRelease();
    }
    ULONG AddRef() override
    {
        _pModule->Lock();
        return this->InternalAddRef();
    }
    ULONG Release() override
    {
        ULONG n = this->InternalRelease();
        _pModule->Unlock();
        return n;
    }
    HRESULT QueryInterface(REFIID iid, void** ppv) override { return this->_InternalQueryInterface(iid, ppv); }
    HRESULT m_hResFinalConstruct = S_OK;
};

// A class factory that hands every caller the same object, made at the first
// request.
template <class T>
class CComClassFactorySingleton : public CComClassFactory {
public:
    ~CComClassFactorySingleton() { delete m_pObj; }
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObj) override
    {
        if (!ppvObj) return E_POINTER;
        *ppvObj = nullptr;
        if (pUnkOuter) return CLASS_E_NOAGGREGATION;
        if (!m_pObj) m_pObj = new CComObjectGlobal<T>();
        if (FAILED(m_pObj->m_hResFinalConstruct)) return m_pObj->m_hResFinalConstruct;
        return m_pObj->QueryInterface(riid, ppvObj);
    }

    CComObjectGlobal<T>* m_pObj = nullptr;
};

#define DECLARE_CLASSFACTORY_SINGLETON(obj) \
public:                                     \
    using _ClassFactoryCreatorClass = CComCreator<CComObject<CComClassFactorySingleton<obj>>>;

template <class T, const CLSID* pclsid = &CLSID_NULL>
class CComCoClass {
public:
    DECLARE_AGGREGATABLE(T)
    using _ClassFactoryCreatorClass = CComClassFactoryCreator;
    static const CLSID& GetObjectCLSID() { return *pclsid; }
    static HRESULT Error(LPCOLESTR lpszDesc, const IID& iid = GUID_NULL, HRESULT hRes = 0)
    {
        return AtlSetErrorInfo(*pclsid, lpszDesc, 0, nullptr, iid, hRes, nullptr);
    }
    static HRESULT Error(const char* lpszDesc, const IID& iid = GUID_NULL, HRESULT hRes = 0)
    {
        CComBSTR desc(lpszDesc);
        return Error(desc.m_str ? static_cast<LPCOLESTR>(desc.m_str) : u"", iid, hRes);
    }
    // The description is the module's string resource nID.
    static HRESULT Error(UINT nID, const IID& iid = GUID_NULL, HRESULT hRes = 0,
                         HINSTANCE hInst = nullptr)
    {
        CComBSTR desc;
        desc.LoadString(hInst ? hInst : _pModule->GetResourceInstance(), nID);
        return Error(desc.m_str ? static_cast<LPCOLESTR>(desc.m_str) : u"", iid, hRes);
    }
};

// The type information of one interface of the module's type library, on first use.
class CComTypeInfoHolder {
public:
    CComTypeInfoHolder(const IID* piid, const GUID* plibid, WORD major, WORD minor)
        : m_pguid(piid), m_plibid(plibid), m_wMajor(major), m_wMinor(minor)
    {
    }
    ~CComTypeInfoHolder()
    {
        if (m_pInfo) m_pInfo->Release();
    }
    HRESULT GetTI(ITypeInfo** ppInfo);
    HRESULT GetTypeInfo(UINT itinfo, LCID, ITypeInfo** pptinfo)
    {
        if (!pptinfo) return E_POINTER;
        *pptinfo = nullptr;
        if (itinfo != 0) return DISP_E_BADINDEX;
        return GetTI(pptinfo);
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids)
    {
        ITypeInfo* ti = nullptr;
        HRESULT hr = GetTI(&ti);
        if (FAILED(hr)) return hr;
        hr = ti->GetIDsOfNames(names, n, ids);
        ti->Release();
        return hr;
    }
    HRESULT Invoke(IDispatch* p, DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr);

    const GUID* m_pguid;
    const GUID* m_plibid;
    WORD m_wMajor;
    WORD m_wMinor;
    ITypeInfo* m_pInfo = nullptr;
};

template <class T, const IID* piid = &__uuidof(T), const GUID* plibid = &GUID_NULL, WORD wMajor = 1, WORD wMinor = 0>
class IDispatchImpl : public T {
public:
    HRESULT GetTypeInfoCount(UINT* pctinfo) override
    {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT itinfo, LCID lcid, ITypeInfo** pptinfo) override
    {
        return _tih.GetTypeInfo(itinfo, lcid, pptinfo);
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgdispid) override
    {
        return _tih.GetIDsOfNames(riid, rgszNames, cNames, lcid, rgdispid);
    }
    HRESULT Invoke(DISPID dispidMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pdispparams,
                   VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) override
    {
        return _tih.Invoke(static_cast<IDispatch*>(this), dispidMember, riid, lcid, wFlags, pdispparams, pvarResult,
                           pexcepinfo, puArgErr);
    }

protected:
    static inline CComTypeInfoHolder _tih{piid, plibid, wMajor, wMinor};
};

template <const IID* piid>
class ISupportErrorInfoImpl : public ISupportErrorInfo {
public:
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return riid == *piid ? S_OK : S_FALSE; }
};

template <class T, const CLSID* pcoclsid, const IID* psrcid = &IID_NULL, const GUID* plibid = &GUID_NULL,
          WORD wMajor = 1, WORD wMinor = 0>
class IProvideClassInfo2Impl : public IProvideClassInfo2 {
public:
#pragma push_macro("GetClassInfo")
#undef GetClassInfo
    HRESULT GetClassInfo(ITypeInfo** pptinfo) override { return _tih.GetTypeInfo(0, 0, pptinfo); }
#pragma pop_macro("GetClassInfo")
    HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) override
    {
        if (!pGUID) return E_POINTER;
        if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
        *pGUID = *psrcid;
        return S_OK;
    }

protected:
    static inline CComTypeInfoHolder _tih{pcoclsid, plibid, wMajor, wMinor};
};

// ---- connection points

// The sinks of one connection point; a cookie is the sink's place + 1 (0 is free).
class CComDynamicUnkArray {
public:
    DWORD Add(IUnknown* p);
    BOOL Remove(DWORD dwCookie);
    int GetSize() const { return static_cast<int>(m_items.size()); }
    IUnknown* GetAt(int i) const { return m_items[static_cast<size_t>(i)]; }
    std::vector<IUnknown*> m_items;
};

struct _ATL_CONNMAP_ENTRY {
    DWORD_PTR dwOffset;  // of the IConnectionPoint part in the class, or -1
};

// The base an IConnectionPointImpl<T, &iid> is found by in the connection map.
template <const IID* piid>
class _ICPLocator : public IConnectionPoint {
};

// The sinks' list is the object's: Advise and Unadvise hold its lock, as must
// a firing helper while it takes a sink from m_vec.
template <class T, const IID* piid, class CDV = CComDynamicUnkArray>
class IConnectionPointImpl : public _ICPLocator<piid> {
public:
    HRESULT GetConnectionInterface(IID* pIID) override
    {
        if (!pIID) return E_POINTER;
        *pIID = *piid;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override
    {
        if (!ppCPC) return E_POINTER;
        return static_cast<T*>(this)->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(ppCPC));
    }
    // A sink without the event interface: CONNECT_E_CANNOTCONNECT.
    HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override
    {
        if (!pdwCookie) return E_POINTER;
        *pdwCookie = 0;
        if (!pUnkSink) return E_POINTER;
        IUnknown* sink = nullptr;
        if (FAILED(pUnkSink->QueryInterface(*piid, reinterpret_cast<void**>(&sink)))) return CONNECT_E_CANNOTCONNECT;
        T* pT = static_cast<T*>(this);
        pT->Lock();
        *pdwCookie = m_vec.Add(sink);
        pT->Unlock();
        return S_OK;
    }
    // An unknown cookie: CONNECT_E_NOCONNECTION.
    HRESULT Unadvise(DWORD dwCookie) override
    {
        T* pT = static_cast<T*>(this);
        pT->Lock();
        IUnknown* sink = dwCookie && dwCookie <= m_vec.m_items.size() ? m_vec.m_items[dwCookie - 1] : nullptr;
        bool removed = sink && m_vec.Remove(dwCookie);
        pT->Unlock();
        if (!removed) return CONNECT_E_NOCONNECTION;
        sink->Release();
        return S_OK;
    }
    HRESULT EnumConnections(IEnumConnections** ppEnum) override
    {
        if (ppEnum) *ppEnum = nullptr;
        return E_NOTIMPL;
    }
    ~IConnectionPointImpl()
    {
        for (IUnknown* p : m_vec.m_items)
            if (p) p->Release();
    }

    CDV m_vec;
};

// The connection map: the class's IConnectionPointImpl bases by their IID.
#define BEGIN_CONNECTION_POINT_MAP(x)                               \
    using _atl_conn_classtype = x;                                  \
    static const _ATL_CONNMAP_ENTRY* GetConnMap(int* pnEntries)     \
    {                                                               \
        static const _ATL_CONNMAP_ENTRY _entries[] = {
#define CONNECTION_POINT_ENTRY(iid) \
    {offsetofclass(_ICPLocator<&iid>, _atl_conn_classtype) - offsetofclass(IConnectionPointContainerImpl<_atl_conn_classtype>, _atl_conn_classtype)},
#define END_CONNECTION_POINT_MAP()                                              \
    {static_cast<DWORD_PTR>(-1)}                                                \
    }                                                                           \
    ;                                                                           \
    if (pnEntries) *pnEntries = sizeof(_entries) / sizeof(_entries[0]) - 1;     \
    return _entries;                                                            \
    }

template <class T>
class IConnectionPointContainerImpl : public IConnectionPointContainer {
public:
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override
    {
        if (ppEnum) *ppEnum = nullptr;
        return E_NOTIMPL;
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        if (!ppCP) return E_POINTER;
        *ppCP = nullptr;
        int n = 0;
        const _ATL_CONNMAP_ENTRY* map = T::GetConnMap(&n);
        for (int i = 0; i < n; ++i) {
            auto* cp = reinterpret_cast<IConnectionPoint*>(reinterpret_cast<char*>(this) + map[i].dwOffset);
            IID iid;
            if (SUCCEEDED(cp->GetConnectionInterface(&iid)) && iid == riid) {
                cp->AddRef();
                *ppCP = cp;
                return S_OK;
            }
        }
        return CONNECT_E_NOCONNECTION;
    }
};
