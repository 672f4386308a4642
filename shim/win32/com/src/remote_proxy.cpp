// Proxies of another process's objects and the stub side that calls the real
// ones. Calls cross as IDispatch::Invoke by DISPID; a dual interface's vtable is
// built from its type information (libffi closures turn each method into an
// Invoke), and the callee's ITypeInfo::Invoke calls the real vtable. The few
// system interfaces that cross have fixed proxies.
#include <cxxabi.h>
#include <ffi.h>

#include <typeinfo>

#include <cstring>
#include <set>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "com/errorinfo.h"
#include "kernel/thread.h"
#include "registry/registry.h"
#include "remote_internal.h"
#include "typeinfo_params.h"

namespace win32::com {

namespace {

// A dual interface's vtable over a proxy: the first word of a Face is its table.
struct Face {
    void** vtbl;
    Proxy* owner;
};

enum class Kind { Unknown, Dispatch, Dual, Factory, Container, Point };

// The interface of the error object of the last remote exception this thread read.
thread_local GUID remoteErrorIid{};

std::string regDefault(const std::string& key, const char* value = "")
{
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return {};
    char buf[512];
    DWORD size = sizeof buf - 1;
    DWORD type = 0;
    std::string out;
    if (RegQueryValueExA(k, value, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == 0 && type == REG_SZ) {
        buf[size] = 0;
        out = buf;
    }
    RegCloseKey(k);
    return out;
}

// The registered type information of an interface, or null.
ITypeInfo* registeredTypeInfo(const IID& iid)
{
    std::string key = "Interface\\" + guidText(iid) + "\\TypeLib";
    GUID lib;
    if (!parseGuid(regDefault(key), lib)) return nullptr;
    std::string version = regDefault(key, "Version");
    unsigned major = 1, minor = 0;
    std::sscanf(version.c_str(), "%x.%x", &major, &minor);
    ITypeLib* tl = nullptr;
    if (FAILED(LoadRegTypeLib(lib, static_cast<WORD>(major), static_cast<WORD>(minor), 0, &tl))) return nullptr;
    ITypeInfo* ti = nullptr;
    tl->GetTypeInfoOfGuid(iid, &ti);
    tl->Release();
    return ti;
}

Kind kindOf(const IID& iid)
{
    if (iid == IID_IUnknown) return Kind::Unknown;
    if (iid == IID_IDispatch) return Kind::Dispatch;
    if (iid == IID_IClassFactory) return Kind::Factory;
    if (iid == IID_IConnectionPointContainer) return Kind::Container;
    if (iid == IID_IConnectionPoint) return Kind::Point;
    ITypeInfo* ti = registeredTypeInfo(iid);
    if (!ti) return Kind::Unknown;
    TYPEATTR* a = nullptr;
    Kind k = Kind::Unknown;
    if (SUCCEEDED(ti->GetTypeAttr(&a))) {
        if (a->typekind == TKIND_DISPATCH) k = Kind::Dispatch;
        else if (a->typekind == TKIND_INTERFACE && (a->wTypeFlags & TYPEFLAG_FDUAL)) k = Kind::Dual;
        ti->ReleaseTypeAttr(a);
    }
    ti->Release();
    return k;
}

// A described method of a dual interface as its proxy's closure sees it.
struct Method {
    MEMBERID memid;
    WORD flags;
    std::vector<PType> params;
    std::vector<USHORT> paramFlags;
    int retval = -1;
    ffi_cif cif;
    std::vector<ffi_type*> types;
    ffi_closure* closure = nullptr;
    void* code = nullptr;
};

HRESULT dualMethod(Face* face, Method& m, void** args);

void dualThunk(ffi_cif*, void* ret, void** args, void* user)
{
    Face* face = *static_cast<Face**>(args[0]);
    HRESULT hr = dualMethod(face, *static_cast<Method*>(user), args);
    *static_cast<ffi_arg*>(ret) = static_cast<ffi_arg>(static_cast<ffi_sarg>(hr));
}

HRESULT faceQueryInterface(Face* f, REFIID riid, void** ppv);
ULONG faceAddRef(Face* f);
ULONG faceRelease(Face* f);
HRESULT faceGetTypeInfoCount(Face* f, UINT* p);
HRESULT faceGetTypeInfo(Face* f, UINT i, LCID l, ITypeInfo** pp);
HRESULT faceGetIDsOfNames(Face* f, REFIID riid, LPOLESTR* names, UINT n, LCID l, DISPID* ids);
HRESULT faceInvoke(Face* f, DISPID id, REFIID riid, LCID l, WORD flags, DISPPARAMS* dp, VARIANT* res,
                   EXCEPINFO* ex, UINT* argErr);

// The vtable of a dual interface's proxies, made once per interface and kept.
void** dualTable(const IID& iid)
{
    static std::mutex m;
    // Never destroyed: proxies may outlive the static objects at exit.
    static auto* tablesOf = new std::map<GUID, void**, bool (*)(const GUID&, const GUID&)>(
        [](const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) < 0; });
    auto& tables = *tablesOf;
    std::lock_guard lk(m);
    auto it = tables.find(iid);
    if (it != tables.end()) return it->second;
    ITypeInfo* ti = registeredTypeInfo(iid);
    if (!ti) return nullptr;
    TYPEATTR* a = nullptr;
    ti->GetTypeAttr(&a);
    size_t slots = a->cbSizeVft;
    WORD funcs = a->cFuncs;
    ti->ReleaseTypeAttr(a);
    if (slots < 7) slots = 7;
    // Like a compiler's vtable, the slots follow the offset to the top and the type
    // information (the interface by its name, derived from IDispatch), so that
    // run-time type checks of calls through the interface see its type.
    auto** block = new void*[slots + 2]();
    auto** table = block + 2;
    BSTR name = nullptr;
    ti->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    std::string text = narrow(std::u16string(bstrView(name)));
    SysFreeString(name);
    auto* mangled = new std::string(std::to_string(text.size()) + text);  // kept with the table
    block[1] = new __cxxabiv1::__si_class_type_info(mangled->c_str(),
                                                    static_cast<const __cxxabiv1::__class_type_info*>(&typeid(IDispatch)));
    table[0] = reinterpret_cast<void*>(&faceQueryInterface);
    table[1] = reinterpret_cast<void*>(&faceAddRef);
    table[2] = reinterpret_cast<void*>(&faceRelease);
    table[3] = reinterpret_cast<void*>(&faceGetTypeInfoCount);
    table[4] = reinterpret_cast<void*>(&faceGetTypeInfo);
    table[5] = reinterpret_cast<void*>(&faceGetIDsOfNames);
    table[6] = reinterpret_cast<void*>(&faceInvoke);
    initStructTypes();
    bool ok = true;
    for (UINT i = 0; i < funcs && ok; ++i) {
        FUNCDESC* fd = nullptr;
        if (FAILED(ti->GetFuncDesc(i, &fd))) break;
        size_t slot = static_cast<size_t>(fd->oVft) / sizeof(void*);
        static auto* methods = new std::vector<Method*>;  // kept with the tables they serve
        auto* m = new Method;
        methods->push_back(m);
        m->memid = fd->memid;
        m->flags = static_cast<WORD>(fd->invkind);
        m->params.resize(static_cast<size_t>(fd->cParams));
        m->types.push_back(&ffi_type_pointer);
        for (SHORT p = 0; p < fd->cParams && ok; ++p) {
            const ELEMDESC& e = fd->lprgelemdescParam[p];
            ok = SUCCEEDED(resolve(ti, e.tdesc, m->params[p]));
            m->paramFlags.push_back(e.paramdesc.wParamFlags);
            if (e.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) m->retval = p;
            ffi_type* t = ok ? ffiTypeOf(m->params[p]) : nullptr;
            ok = ok && t;
            m->types.push_back(t);
        }
        ti->ReleaseFuncDesc(fd);
        if (!ok || slot < 7 || slot >= slots
            || ffi_prep_cif(&m->cif, FFI_DEFAULT_ABI, static_cast<unsigned>(m->types.size()), &ffi_type_sint32,
                            m->types.data()) != FFI_OK) {
            ok = false;
            break;
        }
        m->closure = static_cast<ffi_closure*>(ffi_closure_alloc(sizeof(ffi_closure), &m->code));
        if (!m->closure || ffi_prep_closure_loc(m->closure, &m->cif, dualThunk, m, m->code) != FFI_OK) {
            ok = false;
            break;
        }
        table[slot] = m->code;
    }
    ti->Release();
    if (!ok) {
        comLog("interface " + guidText(iid) + " has a method that cannot cross processes");
        return nullptr;  // what was made stays: a few bytes per interface
    }
    tables[iid] = block + 2;  // the block is found again from its table
    return table;
}

// Every live proxy by the pointer it hands out, so that one passed back to its
// own connection becomes the peer's object again.
std::mutex proxiesLock;
std::map<const void*, Proxy*>& proxyByPointer()
{
    static auto* m = new std::map<const void*, Proxy*>;
    return *m;
}

}  // namespace

class Proxy final : public IDispatch,
                    public IClassFactory,
                    public IConnectionPointContainer,
                    public IConnectionPoint {
public:
    Proxy(std::shared_ptr<Connection> c, uint32_t id, const IID& iid, Kind kind, void** dual)
        : conn_(std::move(c)), id_(id), iid_(iid), kind_(kind)
    {
        face_.vtbl = dual;
        face_.owner = this;
        std::lock_guard lk(proxiesLock);
        proxyByPointer()[pointer()] = this;
    }

    IUnknown* pointer()
    {
        switch (kind_) {
        case Kind::Dual: return reinterpret_cast<IUnknown*>(&face_);
        case Kind::Factory: return static_cast<IClassFactory*>(this);
        case Kind::Container: return static_cast<IConnectionPointContainer*>(this);
        case Kind::Point: return static_cast<IConnectionPoint*>(this);
        default: return static_cast<IDispatch*>(this);
        }
    }
    uint32_t id() const { return id_; }
    Connection* connection() const { return conn_.get(); }
    void addRemote() { ++remoteRefs_; }
    bool answersLocally(const IID& riid) const
    {
        bool dispatchable = kind_ == Kind::Dispatch || kind_ == Kind::Dual;
        return riid == IID_IUnknown || riid == iid_ || (riid == IID_IDispatch && dispatchable);
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (answersLocally(riid)) {
            AddRef();
            *ppv = pointer();
            return S_OK;
        }
        if (GetCurrentThreadId() != conn_->thread()) return RPC_E_WRONG_THREAD;
        if (!canCross(riid)) return E_NOINTERFACE;
        Writer w;
        w.guid(riid);
        std::string out;
        Connection::ReplyScope scope(*conn_);  // releases wait until the reply is read
        HRESULT hr = conn_->call(id_, OpQueryInterface, w.out, out);
        if (FAILED(hr)) return hr;
        Reader r(out.data(), out.size());
        IUnknown* p = conn_->take(r, riid);
        if (!p) return E_NOINTERFACE;
        *ppv = p;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG n = --refs_;
        if (n == 0) {
            {
                std::lock_guard lk(proxiesLock);
                proxyByPointer().erase(pointer());
            }
            conn_->forget(id_, this);
            conn_->sendRelease(id_, remoteRefs_);
            delete this;
        }
        return n;
    }

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* pctinfo) override
    {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 0;
        std::string out;
        HRESULT hr = conn_->call(id_, OpGetTypeInfoCount, {}, out);
        if (SUCCEEDED(hr)) {
            Reader r(out.data(), out.size());
            // The type information itself does not cross; the interface's registered one does.
            *pctinfo = r.u32() != 0 && kind_ == Kind::Dual ? 1 : 0;
        }
        return hr;
    }
    HRESULT GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override
    {
        if (!ppTInfo) return E_POINTER;
        *ppTInfo = nullptr;
        if (iTInfo != 0) return DISP_E_BADINDEX;
        *ppTInfo = kind_ == Kind::Dual ? registeredTypeInfo(iid_) : nullptr;
        return *ppTInfo ? S_OK : E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT cNames, LCID lcid, DISPID* ids) override
    {
        if (!names || !ids) return E_POINTER;
        Writer w;
        w.u32(lcid);
        w.u32(cNames);
        for (UINT i = 0; i < cNames; ++i) {
            BSTR b = SysAllocString(names[i]);
            w.bstr(b);
            SysFreeString(b);
        }
        std::string out;
        HRESULT hr = conn_->call(id_, OpGetIDsOfNames, w.out, out);
        try {
            Reader r(out.data(), out.size());
            if (hr != RPC_E_DISCONNECTED && hr != RPC_E_WRONG_THREAD && hr != RPC_E_CALL_REJECTED)
                for (UINT i = 0; i < cNames; ++i) ids[i] = static_cast<DISPID>(r.u32());
        } catch (const BadFrame&) {
        }
        return hr;
    }
    HRESULT Invoke(DISPID dispIdMember, REFIID, LCID lcid, WORD wFlags, DISPPARAMS* dp, VARIANT* pVarResult,
                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // IClassFactory
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (!canCross(riid)) return E_NOINTERFACE;
        return objectCall(OpCreateInstance, riid, riid, ppv);
    }
    HRESULT LockServer(BOOL fLock) override
    {
        Writer w;
        w.u8(fLock ? 1 : 0);
        std::string out;
        return conn_->call(id_, OpLockServer, w.out, out);
    }

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** pp) override
    {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        if (!ppCP) return E_POINTER;
        *ppCP = nullptr;
        return objectCall(OpFindConnectionPoint, riid, IID_IConnectionPoint, reinterpret_cast<void**>(ppCP));
    }

    // IConnectionPoint
    HRESULT GetConnectionInterface(IID* pIID) override
    {
        if (!pIID) return E_POINTER;
        std::string out;
        HRESULT hr = conn_->call(id_, OpGetConnectionInterface, {}, out);
        if (SUCCEEDED(hr)) {
            Reader r(out.data(), out.size());
            *pIID = r.guid();
        }
        return hr;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** pp) override
    {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override
    {
        if (!sink || !cookie) return E_POINTER;
        *cookie = 0;
        if (GetCurrentThreadId() != conn_->thread()) return RPC_E_WRONG_THREAD;
        Writer w;
        conn_->putObject(w, sink);
        std::string out;
        HRESULT hr = conn_->call(id_, OpAdvise, w.out, out);
        if (SUCCEEDED(hr)) {
            Reader r(out.data(), out.size());
            *cookie = r.u32();
        }
        return hr;
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        Writer w;
        w.u32(cookie);
        std::string out;
        return conn_->call(id_, OpUnadvise, w.out, out);
    }
    HRESULT EnumConnections(IEnumConnections** pp) override
    {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }

private:
    ~Proxy() = default;

    HRESULT objectCall(Op op, const IID& arg, const IID& want, void** ppv)
    {
        Writer w;
        w.guid(arg);
        std::string out;
        Connection::ReplyScope scope(*conn_);  // releases wait until the reply is read
        HRESULT hr = conn_->call(id_, op, w.out, out);
        if (FAILED(hr)) return hr;
        Reader r(out.data(), out.size());
        *ppv = conn_->take(r, want);
        return *ppv ? S_OK : E_NOINTERFACE;
    }

    std::shared_ptr<Connection> conn_;
    uint32_t id_;
    IID iid_;
    Kind kind_;
    Face face_{};
    std::atomic<ULONG> refs_{1};
    uint32_t remoteRefs_ = 1;
};

namespace {

// Writes a value back through a BYREF VARIANT the caller gave, releasing what was there.
void storeBack(VARIANT& arg, VARIANT& value)
{
    if (arg.vt == (VT_BYREF | VT_VARIANT)) {
        VariantClear(arg.pvarVal);
        *arg.pvarVal = value;
        VariantInit(&value);
        return;
    }
    VARTYPE base = static_cast<VARTYPE>(arg.vt & ~VT_BYREF);
    if (value.vt != base) {
        VARIANT converted;
        VariantInit(&converted);
        HRESULT hr = VariantChangeType(&converted, &value, 0, base);
        VariantClear(&value);
        if (FAILED(hr)) return;
        value = converted;
    }
    if (base & VT_ARRAY) {
        if (*arg.pparray) SafeArrayDestroy(*arg.pparray);
        *arg.pparray = value.parray;
    } else if (base == VT_BSTR) {
        SysFreeString(*arg.pbstrVal);
        *arg.pbstrVal = value.bstrVal;
    } else if (base == VT_UNKNOWN || base == VT_DISPATCH) {
        if (*arg.ppunkVal) (*arg.ppunkVal)->Release();
        *arg.ppunkVal = value.punkVal;
    } else if (base == VT_DECIMAL) {
        *arg.pdecVal = value.decVal;
    } else {
        size_t n = scalarBytes(base);
        if (n != SIZE_MAX) std::memcpy(arg.byref, &value.lVal, n);
    }
    VariantInit(&value);
}

}  // namespace

HRESULT Proxy::Invoke(DISPID dispIdMember, REFIID, LCID lcid, WORD wFlags, DISPPARAMS* dp, VARIANT* pVarResult,
                      EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    if (!dp) return E_POINTER;
    if (GetCurrentThreadId() != conn_->thread()) return RPC_E_WRONG_THREAD;
    Writer w;
    w.u32(static_cast<uint32_t>(dispIdMember));
    w.u16(wFlags);
    w.u32(lcid);
    w.u16(static_cast<uint16_t>(dp->cArgs));
    w.u16(static_cast<uint16_t>(dp->cNamedArgs));
    for (UINT i = 0; i < dp->cNamedArgs; ++i) w.u32(static_cast<uint32_t>(dp->rgdispidNamedArgs[i]));
    ObjectCodec codec = conn_->codec();
    try {
        for (UINT i = 0; i < dp->cArgs; ++i) {
            const VARIANT& a = dp->rgvarg[i];
            w.u8(a.vt == (VT_BYREF | VT_VARIANT) ? 2 : (a.vt & VT_BYREF) ? 1 : 0);
            putVariant(w, a, codec);
        }
    } catch (const BadFrame& e) {
        comLog(std::string("argument cannot cross: ") + e.what());
        return DISP_E_BADVARTYPE;
    }
    w.u8(pVarResult ? 1 : 0);
    std::string out;
    Connection::ReplyScope scope(*conn_);  // releases wait until the reply is read
    HRESULT hr = conn_->call(id_, OpInvoke, w.out, out);
    if (pVarResult) VariantInit(pVarResult);
    if (out.empty()) return hr;
    try {
        Reader r(out.data(), out.size());
        if (r.u8()) {
            VARIANT v;
            getVariant(r, v, codec);
            if (pVarResult)
                *pVarResult = v;
            else
                VariantClear(&v);
        }
        for (UINT i = 0; i < dp->cArgs; ++i) {
            VARIANT& a = dp->rgvarg[i];
            if (!(a.vt & VT_BYREF)) continue;
            VARIANT v;
            getVariant(r, v, codec);
            storeBack(a, v);
        }
        if (r.u8()) {
            EXCEPINFO ex{};
            ex.wCode = r.u16();
            ex.bstrSource = r.bstr();
            ex.bstrDescription = r.bstr();
            ex.bstrHelpFile = r.bstr();
            ex.dwHelpContext = r.u32();
            ex.scode = static_cast<SCODE>(r.u32());
            remoteErrorIid = r.guid();
            if (pExcepInfo) {
                *pExcepInfo = ex;
            } else {
                SysFreeString(ex.bstrSource);
                SysFreeString(ex.bstrDescription);
                SysFreeString(ex.bstrHelpFile);
            }
        }
        UINT argErr = r.u32();
        if (puArgErr) *puArgErr = argErr;
    } catch (const BadFrame& e) {
        conn_->close(std::string("bad reply: ") + e.what());
        return RPC_E_DISCONNECTED;
    }
    return hr;
}

namespace {

Proxy* proxyOf(Face* f)
{
    return f->owner;
}

HRESULT faceQueryInterface(Face* f, REFIID riid, void** ppv)
{
    return proxyOf(f)->QueryInterface(riid, ppv);
}
ULONG faceAddRef(Face* f)
{
    return proxyOf(f)->AddRef();
}
ULONG faceRelease(Face* f)
{
    return proxyOf(f)->Release();
}
HRESULT faceGetTypeInfoCount(Face* f, UINT* p)
{
    return proxyOf(f)->GetTypeInfoCount(p);
}
HRESULT faceGetTypeInfo(Face* f, UINT i, LCID l, ITypeInfo** pp)
{
    return proxyOf(f)->GetTypeInfo(i, l, pp);
}
HRESULT faceGetIDsOfNames(Face* f, REFIID riid, LPOLESTR* names, UINT n, LCID l, DISPID* ids)
{
    return proxyOf(f)->GetIDsOfNames(riid, names, n, l, ids);
}
HRESULT faceInvoke(Face* f, DISPID id, REFIID riid, LCID l, WORD flags, DISPPARAMS* dp, VARIANT* res,
                   EXCEPINFO* ex, UINT* argErr)
{
    return proxyOf(f)->Invoke(id, riid, l, flags, dp, res, ex, argErr);
}

// The VARIANT that names the caller's argument (never owning it).
void argumentVariant(const PType& t, void* a, USHORT flags, VARIANT& v)
{
    VariantInit(&v);
    if (t.vt == VT_PTR) {
        const PType& in = *t.inner;
        void* p = *static_cast<void**>(a);
        bool outOnly = (flags & PARAMFLAG_FOUT) && !(flags & PARAMFLAG_FIN);
        VARTYPE base = in.variantType();
        if (in.vt == VT_VARIANT) {
            if (outOnly && p) VariantInit(static_cast<VARIANT*>(p));
            v.vt = VT_BYREF | VT_VARIANT;
        } else {
            // An [out] pointer's old content is the callee's to fill, not to free.
            if (outOnly && p && (base == VT_BSTR || base == VT_UNKNOWN || base == VT_DISPATCH || (base & VT_ARRAY)))
                *static_cast<void**>(p) = nullptr;
            v.vt = static_cast<VARTYPE>(VT_BYREF | base);
        }
        v.byref = p;
        return;
    }
    if (t.vt == VT_VARIANT) {
        std::memcpy(&v, a, sizeof v);
        return;
    }
    if (t.vt == VT_DECIMAL) {
        std::memcpy(&v.decVal, a, sizeof(DECIMAL));
        v.vt = VT_DECIMAL;
        return;
    }
    v.vt = t.variantType();
    if (t.vt == VT_BSTR || t.vt == VT_UNKNOWN || t.vt == VT_DISPATCH || t.vt == VT_SAFEARRAY) {
        v.byref = *static_cast<void**>(a);
        return;
    }
    size_t n = scalarBytes(t.vt);
    if (n != SIZE_MAX) std::memcpy(&v.lVal, a, n);
}

void setErrorFrom(const EXCEPINFO& ex, const GUID& iid)
{
    // A callee that failed without an error object leaves none (the stub sends
    // its texts null then, apart from empty ones), nor an older one of the thread.
    if (!ex.bstrSource && !ex.bstrDescription && !ex.bstrHelpFile) {
        SetErrorInfo(0, nullptr);
        return;
    }
    ICreateErrorInfo* cei = nullptr;
    if (FAILED(CreateErrorInfo(&cei))) return;
    cei->SetSource(ex.bstrSource);
    cei->SetDescription(ex.bstrDescription);
    cei->SetHelpFile(ex.bstrHelpFile);
    cei->SetHelpContext(ex.dwHelpContext);
    cei->SetGUID(iid);
    IErrorInfo* ei = nullptr;
    if (SUCCEEDED(cei->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&ei)))) {
        SetErrorInfo(0, ei);
        ei->Release();
    }
    cei->Release();
}

HRESULT dualMethod(Face* face, Method& m, void** args)
{
    Proxy* p = proxyOf(face);
    size_t n = m.params.size();
    std::vector<VARIANT> vars;
    for (size_t i = n; i-- > 0;) {  // last argument first
        if (static_cast<int>(i) == m.retval) continue;
        VARIANT v;
        argumentVariant(m.params[i], args[i + 1], m.paramFlags[i], v);
        vars.push_back(v);
    }
    DISPID put = DISPID_PROPERTYPUT;
    bool isPut = m.flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    DISPPARAMS dp{vars.data(), isPut ? &put : nullptr, static_cast<UINT>(vars.size()), isPut ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO ex{};
    UINT argErr = 0;
    remoteErrorIid = GUID{};
    HRESULT hr = p->Invoke(m.memid, IID_NULL, 0, m.flags, &dp, m.retval >= 0 ? &result : nullptr, &ex, &argErr);
    if (hr == DISP_E_EXCEPTION) {
        if (ex.pfnDeferredFillIn) ex.pfnDeferredFillIn(&ex);
        hr = ex.scode ? ex.scode : E_FAIL;
        setErrorFrom(ex, remoteErrorIid);
        SysFreeString(ex.bstrSource);
        SysFreeString(ex.bstrDescription);
        SysFreeString(ex.bstrHelpFile);
    }
    if (SUCCEEDED(hr) && m.retval >= 0) {
        const PType& t = m.params[static_cast<size_t>(m.retval)];
        void* target = *static_cast<void**>(args[m.retval + 1]);
        if (target && t.vt == VT_PTR) {
            const PType& in = *t.inner;
            if (in.vt == VT_VARIANT) {
                *static_cast<VARIANT*>(target) = result;
                VariantInit(&result);
            } else if (in.vt == VT_UNKNOWN || in.vt == VT_DISPATCH) {
                IUnknown* u = (result.vt == VT_UNKNOWN || result.vt == VT_DISPATCH) ? result.punkVal : nullptr;
                void* q = nullptr;
                if (u && FAILED(u->QueryInterface(in.iid, &q))) hr = E_NOINTERFACE;
                *static_cast<void**>(target) = q;
            } else {
                VARIANT ref;
                VariantInit(&ref);
                ref.vt = static_cast<VARTYPE>(VT_BYREF | in.variantType());
                ref.byref = target;
                if (ref.vt != (VT_BYREF | VT_DECIMAL) && (in.variantType() == VT_BSTR || (in.variantType() & VT_ARRAY)))
                    *static_cast<void**>(target) = nullptr;
                storeBack(ref, result);
            }
        }
    }
    VariantClear(&result);
    return hr;
}

}  // namespace

bool canCross(const IID& iid)
{
    Kind k = kindOf(iid);
    if (k == Kind::Unknown && iid != IID_IUnknown) {
        comLog("interface " + guidText(iid) + " cannot cross processes (not dual, no registered type library)");
        return false;
    }
    return true;
}

HRESULT makeProxy(const std::shared_ptr<Connection>& c, uint32_t object, const IID& iid, void** ppv)
{
    Kind k = kindOf(iid);
    void** dual = nullptr;
    if (k == Kind::Dual) {
        dual = dualTable(iid);
        if (!dual) return E_NOINTERFACE;
    }
    auto* p = new Proxy(c, object, iid, k, dual);
    *ppv = p->pointer();
    return S_OK;
}

// Object references in frames: 0 none, 1 the sender's object (lent), 2 the
// receiver's own object coming back.
void Connection::putObject(Writer& w, IUnknown* p, const IID& iid)
{
    if (!p) {
        w.u8(0);
        return;
    }
    {
        std::lock_guard lk(proxiesLock);
        auto it = proxyByPointer().find(p);
        if (it != proxyByPointer().end() && it->second->connection() == this) {
            w.u8(2);
            w.u32(it->second->id());
            return;
        }
    }
    w.u8(1);
    w.u32(lend(p, iid));
}

IUnknown* Connection::take(Reader& r, const IID& iid)
{
    uint8_t tag = r.u8();
    if (tag == 0) return nullptr;
    uint32_t id = r.u32();
    if (tag == 2) {
        auto it = lent_.find(id);
        if (it == lent_.end()) throw BadFrame("no such object of ours");
        void* q = nullptr;
        if (FAILED(it->second.p->QueryInterface(iid, &q))) return nullptr;
        return static_cast<IUnknown*>(q);
    }
    if (tag != 1 || id == 0) throw BadFrame("object reference");
    Proxy* known = nullptr;
    {
        std::lock_guard lk(importLock_);
        auto it = imports_.find(id);
        if (it != imports_.end() && it->second->answersLocally(iid)) {
            known = it->second;
            known->AddRef();
        }
    }
    if (known) {
        // The peer lent it once more: that reference goes back with this proxy's end.
        known->addRemote();
        void* q = nullptr;
        known->QueryInterface(iid, &q);
        known->Release();
        return static_cast<IUnknown*>(q);
    }
    void* q = nullptr;
    if (FAILED(makeProxy(shared_from_this(), id, iid, &q))) {
        sendRelease(id, 1);
        return nullptr;
    }
    std::lock_guard lk(importLock_);
    auto* proxy = [&] {
        std::lock_guard plk(proxiesLock);
        return proxyByPointer()[q];
    }();
    imports_[id] = proxy;
    return static_cast<IUnknown*>(q);
}

ObjectCodec Connection::codec()
{
    ObjectCodec c;
    c.put = [this](Writer& w, IUnknown* p, VARTYPE vt) { putObject(w, p, vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown); };
    c.get = [this](Reader& r, VARTYPE vt) { return take(r, vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown); };
    return c;
}

HRESULT Connection::dispatch(uint32_t object, Op op, Reader& r, Writer& w)
{
    if (op == OpClassObject) {
        if (object != 0) throw BadFrame("class object call");
        CLSID clsid = r.guid();
        IID iid = r.guid();
        IUnknown* cls = registeredClassObject(clsid);
        if (!cls) return CO_E_SERVER_EXEC_FAILURE;
        void* q = nullptr;
        HRESULT hr = cls->QueryInterface(iid, &q);
        cls->Release();
        if (FAILED(hr)) return hr;
        putObject(w, static_cast<IUnknown*>(q), iid);
        static_cast<IUnknown*>(q)->Release();
        return S_OK;
    }
    auto it = lent_.find(object);
    if (it == lent_.end()) throw BadFrame("call on no object");
    IUnknown* target = it->second.p;
    target->AddRef();  // a release arriving during the call must not end it
    struct Hold {
        IUnknown* p;
        ~Hold() { p->Release(); }
    } hold{target};
    // The pointer as the interface it was lent for (a connection point of ATL answers
    // only its object's interfaces to QueryInterface), or what QueryInterface gives.
    const IID lentAs = it->second.iid;
    auto as = [&](const IID& want, void** out) {
        if (lentAs == want) {
            target->AddRef();
            *out = target;
            return S_OK;
        }
        return target->QueryInterface(want, out);
    };
    auto lendResult = [&](HRESULT hr, void* q, const IID& iid) {
        if (FAILED(hr)) return hr;
        auto* u = static_cast<IUnknown*>(q);
        if (!u) return E_NOINTERFACE;
        putObject(w, u, iid);
        u->Release();
        return S_OK;
    };
    switch (op) {
    case OpQueryInterface: {
        IID iid = r.guid();
        void* q = nullptr;
        HRESULT hr = target->QueryInterface(iid, &q);  // before q is read
        return lendResult(hr, q, iid);
    }
    case OpCreateInstance: {
        IID iid = r.guid();
        IClassFactory* f = nullptr;
        if (FAILED(as(IID_IClassFactory, reinterpret_cast<void**>(&f)))) return E_NOINTERFACE;
        void* q = nullptr;
        HRESULT hr = f->CreateInstance(nullptr, iid, &q);
        f->Release();
        return lendResult(hr, q, iid);
    }
    case OpLockServer: {
        BOOL lock = r.u8() != 0;
        IClassFactory* f = nullptr;
        if (FAILED(as(IID_IClassFactory, reinterpret_cast<void**>(&f)))) return E_NOINTERFACE;
        HRESULT hr = f->LockServer(lock);
        f->Release();
        return hr;
    }
    case OpFindConnectionPoint: {
        IID iid = r.guid();
        IConnectionPointContainer* c = nullptr;
        if (FAILED(as(IID_IConnectionPointContainer, reinterpret_cast<void**>(&c))))
            return E_NOINTERFACE;
        IConnectionPoint* cp = nullptr;
        HRESULT hr = c->FindConnectionPoint(iid, &cp);
        c->Release();
        return lendResult(hr, cp, IID_IConnectionPoint);
    }
    case OpGetConnectionInterface:
    case OpAdvise:
    case OpUnadvise: {
        IConnectionPoint* cp = nullptr;
        if (FAILED(as(IID_IConnectionPoint, reinterpret_cast<void**>(&cp)))) return E_NOINTERFACE;
        HRESULT hr = E_UNEXPECTED;
        if (op == OpGetConnectionInterface) {
            IID iid = GUID_NULL;
            hr = cp->GetConnectionInterface(&iid);
            w.guid(iid);
        } else if (op == OpAdvise) {
            IUnknown* sink = take(r, IID_IUnknown);
            DWORD cookie = 0;
            hr = sink ? cp->Advise(sink, &cookie) : E_POINTER;
            if (sink) sink->Release();
            w.u32(cookie);
        } else {
            hr = cp->Unadvise(r.u32());
        }
        cp->Release();
        return hr;
    }
    case OpGetTypeInfoCount:
    case OpGetIDsOfNames:
    case OpInvoke:
        break;
    default:
        throw BadFrame("operation " + std::to_string(op));
    }
    IDispatch* disp = nullptr;
    if (FAILED(as(IID_IDispatch, reinterpret_cast<void**>(&disp)))) return E_NOINTERFACE;
    struct HoldDisp {
        IDispatch* p;
        ~HoldDisp() { p->Release(); }
    } holdDisp{disp};
    if (op == OpGetTypeInfoCount) {
        UINT n = 0;
        HRESULT hr = disp->GetTypeInfoCount(&n);
        w.u32(n);
        return hr;
    }
    if (op == OpGetIDsOfNames) {
        LCID lcid = r.u32();
        uint32_t count = r.u32();
        if (count > 64) throw BadFrame("name count");
        std::vector<BSTR> names;
        try {
            for (uint32_t i = 0; i < count; ++i) names.push_back(r.bstr());
        } catch (...) {
            for (BSTR b : names) SysFreeString(b);
            throw;
        }
        std::vector<DISPID> ids(count, DISPID_UNKNOWN);
        std::vector<LPOLESTR> ptrs(names.begin(), names.end());
        for (auto& p : ptrs)
            if (!p) p = const_cast<LPOLESTR>(u"");
        HRESULT hr = disp->GetIDsOfNames(IID_NULL, ptrs.data(), count, lcid, ids.data());
        for (BSTR b : names) SysFreeString(b);
        for (DISPID id : ids) w.u32(static_cast<uint32_t>(id));
        return hr;
    }
    // Invoke
    DISPID dispid = static_cast<DISPID>(r.u32());
    WORD flags = r.u16();
    LCID lcid = r.u32();
    uint16_t cArgs = r.u16();
    uint16_t cNamed = r.u16();
    if (cNamed > cArgs) throw BadFrame("named arguments");
    std::vector<DISPID> named(cNamed);
    for (auto& d : named) d = static_cast<DISPID>(r.u32());
    std::vector<VARIANT> args(cArgs);
    std::vector<VARIANT> cells(cArgs);
    std::vector<uint8_t> byref(cArgs, 0);
    for (auto& v : args) VariantInit(&v);
    for (auto& v : cells) VariantInit(&v);
    auto clearAll = [&] {
        for (size_t i = 0; i < cArgs; ++i) {
            if (!byref[i]) VariantClear(&args[i]);
            VariantClear(&cells[i]);
        }
    };
    ObjectCodec c = codec();
    try {
        for (size_t i = 0; i < cArgs; ++i) {
            byref[i] = r.u8();
            if (byref[i] > 2) throw BadFrame("argument form");
            getVariant(r, byref[i] ? cells[i] : args[i], c);
            if (byref[i] == 2) {
                args[i].vt = VT_BYREF | VT_VARIANT;
                args[i].pvarVal = &cells[i];
            } else if (byref[i] == 1) {
                args[i].vt = static_cast<VARTYPE>(VT_BYREF | cells[i].vt);
                args[i].byref = cells[i].vt == VT_DECIMAL ? static_cast<void*>(&cells[i].decVal)
                                                          : static_cast<void*>(&cells[i].lVal);
            }
        }
    } catch (...) {
        clearAll();
        throw;
    }
    bool wantResult = r.u8() != 0;
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO ex{};
    UINT argErr = 0;
    DISPPARAMS dp{args.data(), named.data(), cArgs, cNamed};
    invokeErrorIid = GUID{};
    HRESULT hr = disp->Invoke(dispid, IID_NULL, lcid, flags, &dp, wantResult ? &result : nullptr, &ex, &argErr);
    const GUID errorIid = invokeErrorIid;
    try {
        w.u8(wantResult ? 1 : 0);
        if (wantResult) putVariant(w, result, c);
        for (size_t i = 0; i < cArgs; ++i)
            if (byref[i]) putVariant(w, cells[i], c);
        if (hr == DISP_E_EXCEPTION) {
            if (ex.pfnDeferredFillIn) ex.pfnDeferredFillIn(&ex);
            w.u8(1);
            w.u16(ex.wCode);
            w.bstr(ex.bstrSource);
            w.bstr(ex.bstrDescription);
            w.bstr(ex.bstrHelpFile);
            w.u32(ex.dwHelpContext);
            w.u32(static_cast<uint32_t>(ex.scode));
            w.guid(errorIid);
        } else {
            w.u8(0);
        }
        w.u32(argErr);
    } catch (const BadFrame& e) {
        // A result that cannot cross is the callee's failure, not the frame's.
        comLog(std::string("result cannot cross: ") + e.what());
        w.out.clear();
        hr = DISP_E_BADVARTYPE;
    }
    SysFreeString(ex.bstrSource);
    SysFreeString(ex.bstrDescription);
    SysFreeString(ex.bstrHelpFile);
    VariantClear(&result);
    clearAll();
    return hr;
}

}  // namespace win32::com
