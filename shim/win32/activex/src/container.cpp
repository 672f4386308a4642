// The control container: sites (client site, ambient properties, event sink),
// creation by ProgID or class id, template items, late-bound calls.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>

#include "activex/afxocc.h"
#include "com/objbase.h"
#include "kernel/thread.h"
#include "controls/dialog.h"
#include "property_bag.h"

namespace {

std::atomic<bool> userMode{true};
// Set by AfxEnableControlContainer; until then CWnd::CreateControl returns FALSE.
std::atomic<bool> enabled{false};
// Guards the two collections below. It is not recursive, and windowGone takes it, so no control is
// called and no site deleted while it is held.
std::mutex sitesLock;
// Filled at the end of COleControlSite::CreateControl and emptied by windowGone, so a site without
// a window is not in it.
std::map<HWND, COleControlSite*> sitesByWindow;  // the control windows
// These sites have no CWnd to own them; templateDialogGone deletes them. A site made by
// CWnd::CreateControl is deleted through siteGone instead.
std::vector<COleControlSite*> templateSites;     // the template items the container owns

// The property bag of a template item.
struct Bag final : IPropertyBag {
    std::vector<win32::propertybag::Property> props;
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyBag)) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the bag is a local of CreateControl: it ends with that block
    // whatever references are held, so a control may use it only during Load.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Names match without regard to case and the first match wins. The value comes in the type it
    // was stored with; converting it is up to the control. For an unknown name v is left
    // untouched.
    HRESULT Read(LPCOLESTR name, VARIANT* v, IUnknown*) override
    {
        std::string n = win32::narrow(name);
        for (const auto& p : props) {
            if (strcasecmp(p.name.c_str(), n.c_str()) != 0) continue;
            VariantInit(v);
            switch (p.type) {
            case win32::propertybag::kBstr: v->vt = VT_BSTR; v->bstrVal = win32::bstrFromAnsi(p.text); break;
            case win32::propertybag::kI2: v->vt = VT_I2; v->iVal = static_cast<SHORT>(p.integer); break;
            case win32::propertybag::kBool: v->vt = VT_BOOL; v->boolVal = p.integer ? VARIANT_TRUE : VARIANT_FALSE; break;
            case win32::propertybag::kR4: v->vt = VT_R4; v->fltVal = static_cast<float>(p.real); break;
            case win32::propertybag::kR8: v->vt = VT_R8; v->dblVal = p.real; break;
            // Every other stored type is handed over as a 32-bit integer.
            default: v->vt = VT_I4; v->lVal = p.integer;
            }
            return S_OK;
        }
        return E_INVALIDARG;
    }
    HRESULT Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }
};

// Turns a failed Invoke into a C++ exception and does not return. DISP_E_EXCEPTION carries the
// server's own description in ei; any other code becomes a COleException with just the HRESULT.
void throwFailure(HRESULT hr, EXCEPINFO& ei)
{
    if (hr == DISP_E_EXCEPTION) {
        // A server may put off filling the structure until it is asked, so this has to come before
        // any field is read.
        if (ei.pfnDeferredFillIn) ei.pfnDeferredFillIn(&ei);
        auto* e = new COleDispatchException(win32::ansiFromBstr(ei.bstrDescription).c_str(), ei.dwHelpContext, ei.wCode);
        e->m_scError = ei.scode;
        e->m_strSource = win32::ansiFromBstr(ei.bstrSource).c_str();
        e->m_strHelpFile = win32::ansiFromBstr(ei.bstrHelpFile).c_str();
        // The caller of Invoke owns these strings. They are freed only now, after the exception
        // has its own copies.
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrHelpFile);
        throw e;
    }
    AfxThrowOleException(hr);
}

// IDispatch::Invoke with MFC's argument lists: VTS_ bytes, the values as varargs.
void invokeV(IDispatch* d, DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* params, va_list ap)
{
    // A CWnd or driver without a control ends here, as an exception and not as a silent no-op.
    if (!d) AfxThrowOleException(E_POINTER);
    size_t n = params ? std::strlen(reinterpret_cast<const char*>(params)) : 0;
    std::vector<VARIANT> args(n);
    for (size_t i = 0; i < n; ++i) {
        // DISPPARAMS holds the arguments last first. With three parameters, the value for
        // params[0] goes to args[2] and that for params[2] to args[0].
        VARIANT& v = args[n - 1 - i];
        VariantInit(&v);
        VARTYPE vt = win32::activex::vtOfByte(params[i]);
        v.vt = vt;
        switch (vt) {
        // Varargs promote short to int and float to double, so these are fetched in the promoted
        // type and narrowed afterwards.
        case VT_I2: v.iVal = static_cast<SHORT>(va_arg(ap, int)); break;
        case VT_I4: v.lVal = va_arg(ap, LONG); break;
        // The caller passes a BOOL of 1, but automation's true is -1, so the value is mapped and
        // not copied.
        case VT_BOOL: v.boolVal = va_arg(ap, BOOL) ? VARIANT_TRUE : VARIANT_FALSE; break;
        case VT_R4: v.fltVal = static_cast<float>(va_arg(ap, double)); break;
        case VT_R8: v.dblVal = va_arg(ap, double); break;
        case VT_BSTR: v.bstrVal = win32::bstrFromAnsi(va_arg(ap, LPCSTR)); break;
        // The added reference balances the VariantClear after the call; the caller keeps its own.
        case VT_DISPATCH: v.pdispVal = va_arg(ap, IDispatch*); if (v.pdispVal) v.pdispVal->AddRef(); break;
        case VT_VARIANT:
            v.vt = VT_EMPTY;  // the copy clears its destination first
            VariantCopy(&v, va_arg(ap, const VARIANT*));
            break;
        default:
            // The caller's pointer goes in as it is, so the server writes straight into the
            // caller's variable.
            if (vt & VT_BYREF) v.byref = va_arg(ap, void*);
            else v.vt = VT_EMPTY;
        }
    }
    // A property put must name its new value DISPID_PROPERTYPUT. Named arguments come first in the
    // array, and the reversal has put the last parameter there: with an index and a value as
    // parameters, args[0] is the value and args[1] the index.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{args.data(), nullptr, static_cast<UINT>(n), 0};
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        dp.rgdispidNamedArgs = &named;
        dp.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO ei{};
    HRESULT hr = d->Invoke(id, IID_NULL, 0, flags, &dp, vtRet != VT_EMPTY ? &result : nullptr, &ei, nullptr);
    // The arguments are cleared before the result is checked, since throwFailure would otherwise
    // leave them behind. References are skipped: what they point to is the caller's.
    for (VARIANT& v : args)
        if (!(v.vt & VT_BYREF)) VariantClear(&v);
    if (FAILED(hr)) throwFailure(hr, ei);
    if (vtRet == VT_EMPTY || !pvRet) {
        VariantClear(&result);
        return;
    }
    // The server may answer in another type than the one asked for, for example VT_I2 for a VT_I4
    // property. The converted value replaces the first one, which is cleared before a failure can
    // throw.
    if (vtRet != VT_VARIANT && result.vt != vtRet) {
        VARIANT c;
        VariantInit(&c);
        hr = VariantChangeType(&c, &result, 0, vtRet);
        VariantClear(&result);
        if (FAILED(hr)) AfxThrowOleException(hr);
        result = c;
    }
    // pvRet must point to the C++ type that belongs to vtRet: a 4-byte BOOL for VT_BOOL and a
    // constructed CString for VT_BSTR, not a VARIANT_BOOL or a BSTR.
    switch (vtRet) {
    case VT_I2: *static_cast<short*>(pvRet) = result.iVal; break;
    case VT_I4: *static_cast<LONG*>(pvRet) = result.lVal; break;
    case VT_BOOL: *static_cast<BOOL*>(pvRet) = result.boolVal ? TRUE : FALSE; break;
    case VT_R4: *static_cast<float*>(pvRet) = result.fltVal; break;
    case VT_R8: *static_cast<double*>(pvRet) = result.dblVal; break;
    case VT_BSTR: *static_cast<CString*>(pvRet) = win32::ansiFromBstr(result.bstrVal).c_str(); break;
    // The reference passes to the caller, who must release it. Setting VT_EMPTY keeps the
    // VariantClear below from releasing it first; the VARIANT case does the same.
    case VT_DISPATCH: *static_cast<IDispatch**>(pvRet) = result.pdispVal; result.vt = VT_EMPTY; break;
    case VT_VARIANT: *static_cast<VARIANT*>(pvRet) = result; result.vt = VT_EMPTY; break;
    default: break;
    }
    VariantClear(&result);
}

// Runs through the controlSiteGone hook and ends the site of a CWnd. Both links are cut before
// DestroyControl: a second call then finds no site, and windowGone does not write to w any more.
void siteGone(CWnd& w)
{
    COleControlSite* s = w.m_pCtrlSite;
    w.m_pCtrlSite = nullptr;
    if (!s) return;
    s->m_pWndCtrl = nullptr;
    s->DestroyControl();
    delete s;
}

// Makes the control for one item of a dialog template. The class must be given as GUID text; a
// ProgID is refused here. A control without a window in user mode still counts as made, and
// siteOfItem finds it by dialog and id.
bool makeTemplateItem(HWND dlg, const char* classId, const char*, UINT id, DWORD style, DWORD, const RECT& rect,
                      const BYTE* data, size_t size, HWND* created)
{
    CLSID clsid;
    if (!win32::parseGuid(classId, clsid)) return false;
    auto* site = new COleControlSite(dlg, id, nullptr);
    if (FAILED(site->CreateControl(clsid, nullptr, style, rect, data, size))) {
        delete site;
        return false;
    }
    *created = site->m_hWnd;
    std::lock_guard lock(sitesLock);
    templateSites.push_back(site);
    return true;
}

// The dialog's items go with it (its windows are gone already).
void templateDialogGone(HWND dlg)
{
    // The sites are moved out under the lock and deleted after it is released, because a site's
    // destructor can reach windowGone, which locks again.
    std::vector<COleControlSite*> gone;
    {
        std::lock_guard lock(sitesLock);
        for (auto it = templateSites.begin(); it != templateSites.end();) {
            if ((*it)->m_hWndContainer == dlg) {
                gone.push_back(*it);
                it = templateSites.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (COleControlSite* s : gone) delete s;
}

}  // namespace

// The site's COM objects: the client site answering ambient properties, and the
// sink the control's events arrive at.
struct COleControlSite::Impl {
    struct Client final : IOleClientSite, IDispatch {
        COleControlSite& s;
        explicit Client(COleControlSite& site) : s(site) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override
        {
            // The object has two bases that each contain an IUnknown. COM compares objects by
            // their IUnknown pointer, so that request has to take the same base every time.
            if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
                *ppv = static_cast<IOleClientSite*>(this);
            else if (IsEqualIID(riid, IID_IDispatch)) *ppv = static_cast<IDispatch*>(this);
            else {
                *ppv = nullptr;
                return E_NOINTERFACE;
            }
            return S_OK;
        }
        // The site lives as long as its container keeps it.
        ULONG AddRef() override { return 2; }
        // A constant count never reaches zero, so no Release by the control deletes this object,
        // which is a member of Impl.
        ULONG Release() override { return 1; }
        HRESULT OnControlWindowGone() override
        {
            s.windowGone();
            return S_OK;
        }
        HRESULT GetTypeInfoCount(UINT* p) override
        {
            *p = 0;
            return S_OK;
        }
        HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        // Ambient properties are reached by their fixed dispatch ids only, not by name.
        HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
        HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
        {
            // Any other ambient property is reported as missing, so the control can tell it from
            // one that has a value.
            if (id != DISPID_AMBIENT_USERMODE && id != DISPID_AMBIENT_UIDEAD) return DISP_E_MEMBERNOTFOUND;
            if (result) {
                VariantInit(result);
                result->vt = VT_BOOL;
                // The UI is never reported as dead; only the user mode varies.
                bool on = id == DISPID_AMBIENT_USERMODE ? userMode.load() : false;
                result->boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
            }
            return S_OK;
        }
    };
    // Counted on its own: a handler may close the control and with it the site
    // while the control still holds the sink it is calling.
    struct Sink final : IDispatch {
        COleControlSite* s;  // null once the site is gone
        std::atomic<ULONG> refs{1};
        explicit Sink(COleControlSite& site) : s(&site) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override
        {
            // A connection point asks the sink for the event interface itself during Advise, so
            // that id is accepted too. It is stored in the site's Impl, hence the test of s first.
            if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)
                || (s && IsEqualIID(riid, s->m_impl->events))) {
                *ppv = this;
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
        HRESULT GetTypeInfoCount(UINT* p) override
        {
            *p = 0;
            return S_OK;
        }
        HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
        HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
        {
            // A control may still fire through a reference it kept after the site has gone; it
            // gets success and nothing runs.
            if (!s) return S_OK;
            // The container's handlers run on its own thread only: a control firing
            // from a thread of its own is told so, as a proxy would tell it.
            if (GetCurrentThreadId() != s->m_impl->thread) return RPC_E_WRONG_THREAD;
            // The site may be gone when the handler returns: nothing of it is used after.
            s->dispatchEvent(id, params);
            return S_OK;
        }
    };
    Client client;
    Sink* sink;
    IID events{};
    IConnectionPoint* point = nullptr;
    DWORD cookie = 0;
    // Taken when the site is built, so a site must be created on the thread that is to run its
    // handlers.
    DWORD thread = GetCurrentThreadId();   // the container's
    explicit Impl(COleControlSite& s) : client(s), sink(new Sink(s)) {}
    ~Impl()
    {
        // The sink may outlive this object while the control holds a reference. Clearing s first
        // makes its later calls do nothing; the last Release deletes it.
        sink->s = nullptr;
        sink->Release();
    }
};

// pWrapper is null for a template item. No control exists until CreateControl is called.
COleControlSite::COleControlSite(HWND hWndContainer, UINT nID, CWnd* pWrapper)
    : m_hWndContainer(hWndContainer), m_nID(nID), m_pWndCtrl(pWrapper), m_impl(new Impl(*this))
{
}

COleControlSite::~COleControlSite()
{
    // This must come before m_impl goes: it needs the connection point kept there, and the control
    // may call the client site while it closes.
    DestroyControl();
    delete m_impl;
}

// Creates the object, gives it its site, loads its state, connects its events and only then
// activates it. If a required interface, the activation or the window is missing, DestroyControl
// drops what was acquired; deleting the site is left to the caller.
HRESULT COleControlSite::CreateControl(REFCLSID clsid, LPCSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                                       const void* pPersist, size_t nPersist)
{
    m_clsid = clsid;
    IUnknown* unk = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&unk));
    if (FAILED(hr)) return hr;
    // m_pObject and m_pDispatch hold references of their own, so unk can be released once the
    // optional interfaces have been asked for.
    hr = unk->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_pObject));
    if (SUCCEEDED(hr)) hr = unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_pDispatch));
    if (FAILED(hr)) {
        unk->Release();
        DestroyControl();
        return hr;
    }
    m_pObject->GetMiscStatus(1, &m_dwMiscStatus);
    // The site is set before the state is loaded, so the control can already ask for ambient
    // properties in Load or InitNew.
    m_pObject->SetClientSite(&m_impl->client);
    // Persisted properties, or the control's defaults.
    IPersistPropertyBag* persist = nullptr;
    if (SUCCEEDED(unk->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)))) {
        Bag bag;
        // Missing, empty or unreadable data leads to InitNew, so the control starts from its
        // defaults and not from a half-read bag.
        if (pPersist && nPersist && win32::propertybag::read(static_cast<const BYTE*>(pPersist), nPersist, bag.props))
            hr = persist->Load(&bag, nullptr);
        else
            hr = persist->InitNew();
        persist->Release();
    }
    // Its events.
    IProvideClassInfo2* info = nullptr;
    IConnectionPointContainer* cpc = nullptr;
    // The event interface id must be known before Advise, as the sink is asked for it there. A
    // control lacking either interface is hosted all the same, just without events.
    if (SUCCEEDED(unk->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info)))) {
        info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &m_impl->events);
        info->Release();
        if (SUCCEEDED(unk->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc)))) {
            if (SUCCEEDED(cpc->FindConnectionPoint(m_impl->events, &m_impl->point)))
                m_impl->point->Advise(m_impl->sink, &m_impl->cookie);
            cpc->Release();
        }
    }
    unk->Release();
    // A control invisible at run time has no window in user mode.
    if ((m_dwMiscStatus & OLEMISC_INVISIBLEATRUNTIME) && userMode) return S_OK;
    RECT rc = rect;
    MSG none{};
    (void)pszWindowName;
    // The control's id travels in lindex, as this DoVerb takes it.
    hr = m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, &none, &m_impl->client, static_cast<LONG>(m_nID),
                           m_hWndContainer, &rc);
    IOleInPlaceActiveObject* active = nullptr;
    // The window is learnt from the control itself. One that does not offer this interface leaves
    // m_hWnd null and is treated as failed below.
    if (SUCCEEDED(hr) && SUCCEEDED(m_pObject->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active)))) {
        active->GetWindow(&m_hWnd);
        active->Release();
    }
    if (FAILED(hr) || !m_hWnd) {
        DestroyControl();
        // The verb may have succeeded without giving a window; E_FAIL then stands in for its
        // success code.
        return FAILED(hr) ? hr : E_FAIL;
    }
    // The window's id and style are the container's.
    SetWindowLongPtrA(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(m_nID));
    LONG style = GetWindowLongA(m_hWnd, GWL_STYLE);
    if (!(dwStyle & WS_VISIBLE) && (style & WS_VISIBLE)) ShowWindow(m_hWnd, SW_HIDE);
    if ((dwStyle & WS_TABSTOP)) SetWindowLongA(m_hWnd, GWL_STYLE, style | WS_TABSTOP);
    if (pszWindowName) SetWindowTextA(m_hWnd, pszWindowName);
    std::lock_guard lock(sitesLock);
    // Entered only once the window is known and set up, so siteOfWindow does not return a site
    // that failed to activate.
    sitesByWindow[m_hWnd] = this;
    return S_OK;
}

// Reached when the control reports its window gone, and from DestroyControl if it has not done so.
// Only the window is forgotten: the control object and its dispatch interface stay usable until
// DestroyControl.
void COleControlSite::windowGone()
{
    {
        std::lock_guard lock(sitesLock);
        // The handle is the map's key, so it is needed here before it is cleared below.
        sitesByWindow.erase(m_hWnd);
    }
    m_hWnd = nullptr;
    if (m_pWndCtrl) m_pWndCtrl->m_hWnd = nullptr;
}

// May run more than once: siteGone calls it and then the destructor does. What has been released
// is null by then and is skipped.
void COleControlSite::DestroyControl()
{
    // Events are disconnected first, so that closing the control does not run the container's
    // handlers through this connection.
    if (m_impl->point) {
        m_impl->point->Unadvise(m_impl->cookie);
        m_impl->point->Release();
        m_impl->point = nullptr;
    }
    if (m_pObject) {
        IOleObject* o = m_pObject;
        // Cleared before Close, because the control can call back into the site from there and
        // must not find an object that is being closed.
        m_pObject = nullptr;
        o->Close(0);
        o->Release();
    }
    // Still set only if the control did not announce the loss of its window during Close.
    if (m_hWnd) windowGone();
    if (m_pDispatch) {
        IDispatch* d = m_pDispatch;
        m_pDispatch = nullptr;
        d->Release();
    }
}

void COleControlSite::dispatchEvent(DISPID id, DISPPARAMS* params)
{
    // Handlers belong to the CWnd permanently attached to the container window. Without one the
    // event is dropped.
    CWnd* target = CWnd::FromHandlePermanent(m_hWndContainer);
    if (!target) return;
    UINT n = params ? params->cArgs : 0;
    // The maps are searched from the derived class to its bases, so an entry in a derived class
    // wins over one in its base.
    for (const AFX_EVENTSINKMAP* map = target->GetEventSinkMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_EVENTSINKMAP_ENTRY* e = map->lpEntries; e && e->call; ++e) {
            // An entry serves a range of control ids: idFirst 10 and idLast 12 take the events of
            // items 10, 11 and 12.
            if (e->dispid != id || m_nID < e->idFirst || m_nID > e->idLast) continue;
            size_t want = std::strlen(e->params);
            // An entry whose parameter count differs from the event's is passed over and the
            // search goes on, into the base maps too.
            if (want != n || e->count != want) continue;
            std::vector<win32::activex::Arg> args(n);
            bool ok = true;
            // The event's arguments arrive last first: with n = 2, parameter 0 is read from
            // rgvarg[1]. The first that cannot be converted stops the loop, and the event is then
            // dropped without trying another entry.
            for (UINT i = 0; i < n && ok; ++i)
                ok = win32::activex::coerce(params->rgvarg[n - 1 - i],
                                            win32::activex::vtOfByte(static_cast<BYTE>(e->params[i])), args[i]);
            // The handler may delete this site, so only the local args are touched after it.
            if (ok) e->call(*target, m_nID, args.data());
            for (auto& a : args) win32::activex::releaseRef(a);
            return;  // one handler per event
        }
    }
}

void COleControlSite::InvokeHelperV(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* params, va_list ap)
{
    invokeV(m_pDispatch, id, flags, vtRet, pvRet, params, ap);
}

namespace {
void invokeL(IDispatch* d, DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* params, ...)
{
    va_list ap;
    va_start(ap, params);
    // va_end has to run in the function that called va_start, even when invokeV throws; hence the
    // catch that passes the exception on.
    try {
        invokeV(d, id, flags, vtRet, pvRet, params, ap);
    } catch (...) {
        va_end(ap);
        throw;
    }
    va_end(ap);
}
}  // namespace

void COleControlSite::GetProperty(DISPID id, VARTYPE vt, void* pv)
{
    invokeL(m_pDispatch, id, DISPATCH_PROPERTYGET, vt, pv, nullptr);
}

void COleControlSite::SetPropertyV(DISPID id, VARTYPE vt, va_list ap)
{
    // A parameter list of one type byte and the terminator that strlen stops at. For VT_BSTR the
    // caller therefore passes an LPCSTR, not a BSTR.
    BYTE params[2] = {static_cast<BYTE>(vt == VT_BSTR ? 0x08 : vt), 0};
    // An object is put by reference, any other value by value.
    invokeV(m_pDispatch, id, vt == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr,
            params, ap);
}

DISPID COleControlSite::GetDispID(LPCSTR name)
{
    if (!m_pDispatch || !name) return DISPID_UNKNOWN;
    // Must live until GetIDsOfNames returns, since names only points into it.
    std::u16string w = win32::widen(name);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(w.c_str())};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(m_pDispatch->GetIDsOfNames(IID_NULL, names, 1, 0x800, &id))) return DISPID_UNKNOWN;
    return id;
}

BOOL COleControlSite::TranslateAccelerator(MSG* msg)
{
    if (!m_pObject) return FALSE;
    IOleInPlaceActiveObject* a = nullptr;
    if (FAILED(m_pObject->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&a)))) return FALSE;
    HRESULT hr = a->TranslateAccelerator(msg);
    a->Release();
    // S_FALSE is a success code too but means the message was not taken, so SUCCEEDED would be the
    // wrong test.
    return hr == S_OK;
}

// Besides allowing CWnd::CreateControl, this installs the hooks by which window and dialog code
// reach the container. A second call just sets the same values.
void AfxEnableControlContainer()
{
    enabled = true;
    win32::mfc::controlSiteGone = &siteGone;
    win32::setActiveXItemMaker(&makeTemplateItem, &templateDialogGone);
}

void win32::activex::setAmbientUserMode(BOOL on)
{
    // Changed before any control is notified, because a control told of the change may ask the
    // site for the new value at once.
    userMode = on != FALSE;
    // The objects are collected under the lock and called after it, as a control may lose its
    // window in answer, and windowGone takes the lock.
    std::vector<IOleObject*> objects;
    {
        std::lock_guard lock(sitesLock);
        for (auto& [h, s] : sitesByWindow)
            if (s->m_pObject) objects.push_back(s->m_pObject);
        // Adds the template items without a window. Those with one are in sitesByWindow already
        // and would be told twice.
        for (COleControlSite* s : templateSites)
            if (s->m_pObject && !s->m_hWnd) objects.push_back(s->m_pObject);
    }
    for (IOleObject* o : objects) {
        IOleControl* c = nullptr;
        if (SUCCEEDED(o->QueryInterface(IID_IOleControl, reinterpret_cast<void**>(&c)))) {
            c->OnAmbientPropertyChange(DISPID_AMBIENT_USERMODE);
            c->Release();
        }
    }
}

BOOL win32::activex::ambientUserMode() { return userMode ? TRUE : FALSE; }

COleControlSite* win32::activex::siteOfWindow(HWND h)
{
    std::lock_guard lock(sitesLock);
    auto it = sitesByWindow.find(h);
    return it == sitesByWindow.end() ? nullptr : it->second;
}

COleControlSite* win32::activex::siteOfItem(HWND dialog, UINT id)
{
    // The window lookup takes sitesLock itself, so it must be finished before the lock below. The
    // list search after it finds items whose control has no window.
    if (HWND h = GetDlgItem(dialog, static_cast<int>(id)))
        if (COleControlSite* s = siteOfWindow(h)) return s;
    std::lock_guard lock(sitesLock);
    for (COleControlSite* s : templateSites)
        if (s->m_hWndContainer == dialog && s->m_nID == id) return s;
    return nullptr;
}

// ---- CWnd's hosting members ------------------------------------------------------

BOOL CWnd::CreateControl(LPCSTR pszClass, LPCSTR pszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID, const void* pPersist, size_t nPersist)
{
    if (!pszClass) return FALSE;
    CLSID clsid;
    // GUID text is tried first; anything else is looked up as a ProgID.
    if (!win32::parseGuid(pszClass, clsid)) {
        std::u16string w = win32::widen(pszClass);
        if (FAILED(CLSIDFromProgID(w.c_str(), &clsid))) return FALSE;
    }
    return CreateControl(clsid, pszWindowName, dwStyle, rect, pParentWnd, nID, pPersist, nPersist);
}

BOOL CWnd::CreateControl(const GUID& clsid, LPCSTR pszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID, const void* pPersist, size_t nPersist)
{
    // A CWnd hosts at most one control, and one that already has a window cannot take another.
    if (!enabled || m_hWnd || m_pCtrlSite) return FALSE;
    auto* site = new COleControlSite(pParentWnd ? pParentWnd->m_hWnd : nullptr, nID, this);
    // Linked before the control is made, so calls through this CWnd reach the site from handlers
    // that run during creation. On failure the link is removed before the site is deleted.
    m_pCtrlSite = site;
    if (FAILED(site->CreateControl(clsid, pszWindowName, dwStyle, rect, pPersist, nPersist))) {
        m_pCtrlSite = nullptr;
        delete site;
        return FALSE;
    }
    // Null for a control that has no window in user mode. That is still a success, and its members
    // are reached through m_pCtrlSite.
    m_hWnd = site->m_hWnd;
    return TRUE;
}

namespace {
// A CWnd that did not create its control, such as one attached to a template item, has no
// m_pCtrlSite and is matched by its window handle.
COleControlSite* siteOf(const CWnd& w)
{
    if (w.m_pCtrlSite) return w.m_pCtrlSite;
    return win32::activex::siteOfWindow(w.m_hWnd);
}
}  // namespace

// The pointer is borrowed from the site: no reference is added, so the caller must not release it.
// It is null if the window is no hosted control.
IDispatch* CWnd::GetControlDispatch() const
{
    COleControlSite* s = siteOf(*this);
    return s ? s->m_pDispatch : nullptr;
}

// The bytes in params say how the varargs are read: "\x03\x08" takes a LONG and then an LPCSTR. A
// mismatch is not detected.
void CWnd::InvokeHelper(LONG id, WORD flags, USHORT vtRet, void* pvRet, const BYTE* params, ...)
{
    va_list ap;
    va_start(ap, params);
    try {
        invokeV(GetControlDispatch(), id, flags, vtRet, pvRet, params, ap);
    } catch (...) {
        va_end(ap);
        throw;
    }
    va_end(ap);
}

void CWnd::GetProperty(LONG id, USHORT vt, void* pv) const
{
    invokeL(GetControlDispatch(), id, DISPATCH_PROPERTYGET, vt, pv, nullptr);
}

void CWnd::SetProperty(LONG id, USHORT vt, ...)
{
    // The value following vt is read by this one type byte: an int for VT_I2, a double for VT_R4,
    // a BOOL for VT_BOOL.
    BYTE params[2] = {static_cast<BYTE>(vt), 0};
    va_list ap;
    va_start(ap, vt);
    try {
        invokeV(GetControlDispatch(), id, vt == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT,
                VT_EMPTY, nullptr, params, ap);
    } catch (...) {
        va_end(ap);
        throw;
    }
    va_end(ap);
}

// ---- the dispatch driver ---------------------------------------------------------

void COleDispatchDriver::InvokeHelperV(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* params,
                                       va_list ap)
{
    // ap stays the caller's to end; after the call its position is not to be relied on.
    invokeV(m_lpDispatch, id, flags, vtRet, pvRet, params, ap);
}

// Works like CWnd::InvokeHelper, but on the interface the driver holds, so no site or window is
// involved.
void COleDispatchDriver::InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* params, ...)
{
    va_list ap;
    va_start(ap, params);
    try {
        invokeV(m_lpDispatch, id, flags, vtRet, pvRet, params, ap);
    } catch (...) {
        va_end(ap);
        throw;
    }
    va_end(ap);
}

void COleDispatchDriver::GetProperty(DISPID id, VARTYPE vt, void* pv) const
{
    // pv must fit vt as in invokeV; an interface received this way is the caller's to release.
    invokeL(m_lpDispatch, id, DISPATCH_PROPERTYGET, vt, pv, nullptr);
}

void COleDispatchDriver::SetProperty(DISPID id, VARTYPE vt, ...)
{
    BYTE params[2] = {static_cast<BYTE>(vt), 0};
    va_list ap;
    va_start(ap, vt);
    try {
        invokeV(m_lpDispatch, id, vt == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, VT_EMPTY,
                nullptr, params, ap);
    } catch (...) {
        va_end(ap);
        throw;
    }
    va_end(ap);
}
