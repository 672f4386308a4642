// COleControl: the control's COM face (IDispatch, in-place object, persistence,
// connection point for its events) and its window.
#include <atomic>
#include <cstdarg>
#include <iterator>
#include <cstring>
#include <strings.h>

#include "activex/afxctl.h"
#include "kernel/resource.h"
#include "mfc/resource.h"

// The window-class call of the same name is no concern here.
#undef GetClassInfo

// Puts an MFC-style control behind COM. A container talks to the nested Com object, which turns
// each interface call into a call on COleControl. Com's reference count decides how long both
// live: its last Release destroys the window and deletes the control, whose destructor deletes
// Com. Properties travel through a CPropExchange, a list of named VARIANTs that DoPropExchange
// fills when saving and reads when loading. Events go the other way, from FireEvent to the sinks
// registered by Advise. Control code called from the container runs mostly under a ModuleResources
// guard, so that its resource lookups hit the control's own module.
IMPLEMENT_DYNAMIC(COleControl, CWnd)

namespace {

// The resources a control's code finds are its module's while it runs.
struct ModuleResources {
    // The handle in force before the call. Restoring it instead of a fixed one lets guards nest,
    // as when a verb handler leads to activate(), which sets up its own.
    HINSTANCE old;
    ModuleResources() : old(AfxGetResourceHandle()) { AfxSetResourceHandle(AfxGetControlModuleInstance()); }
    ~ModuleResources() { AfxSetResourceHandle(old); }
};

// The verbs of a control for its container, each name copied for the caller.
struct VerbEnum final : IEnumOLEVERB {
    // Born with one reference, which belongs to whoever receives the pointer from OnEnumVerbs or
    // Clone.
    std::atomic<ULONG> refs{1};
    size_t next = 0;
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IEnumOLEVERB)) {
            *ppv = static_cast<IEnumOLEVERB*>(this);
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
    static constexpr size_t count = std::size(win32::activex::kControlVerbs);
    HRESULT Next(ULONG celt, OLEVERB* out, ULONG* fetched) override
    {
        // COM lets the caller leave out the count only when asking for a single item, since the
        // return code then tells whether it came.
        if (!out || (celt > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        for (; n < celt && next < count; ++n, ++next) {
            const auto& v = win32::activex::kControlVerbs[next];
            std::u16string w = win32::widen(v.name);
            // The caller owns each name and frees it with CoTaskMemFree, so the text must come
            // from the COM allocator and not from new.
            auto* name = static_cast<LPOLESTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(OLECHAR)));
            std::memcpy(name, w.c_str(), (w.size() + 1) * sizeof(OLECHAR));
            out[n] = OLEVERB{v.verb, name, 0 /* a plain text menu item */, OLEVERBATTRIB_ONCONTAINERMENU};
        }
        if (fetched) *fetched = n;
        // S_FALSE means fewer than asked. With two verbs in the table and next at 1, a request for
        // three fills one entry, sets fetched to 1 and returns S_FALSE.
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        next += celt;
        // Landing exactly on the end still counts as a full skip; only going past it is clamped
        // and reported. With count 2 and next 1, Skip(1) gives S_OK and Skip(2) gives S_FALSE,
        // both leaving next at 2.
        if (next <= count) return S_OK;
        next = count;
        return S_FALSE;
    }
    HRESULT Reset() override
    {
        next = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumOLEVERB** pp) override
    {
        if (!pp) return E_POINTER;
        auto* c = new VerbEnum;
        // The copy goes on from the same position, and the two advance independently from there.
        c->next = next;
        *pp = c;
        return S_OK;
    }
};

// Decides whether DoVerb hands a verb to the control at all. The three standard verbs count even
// when the table does not list them; in-place activation is handled before this is asked.
bool isControlVerb(LONG verb)
{
    if (verb == OLEIVERB_SHOW || verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_PROPERTIES) return true;
    for (const auto& v : win32::activex::kControlVerbs)
        if (v.verb == verb) return true;
    return false;
}

}  // namespace

// The font as a container's script sees it: a small IDispatch with Name (0), Size (2) and Bold
// (3), the ids standard font objects use. It holds its own copy of the values, and a write to it
// is passed on to the control through applyFont.
struct FontObject final : IDispatch {
    std::atomic<ULONG> refs{1};
    // A plain pointer without a reference. The control's destructor sets it to null, because a
    // container may keep the font object longer than the control.
    COleControl* owner;  // null once the control is gone, or for a copy
    CString name;
    LONG points;
    BOOL bold;
    FontObject(COleControl* c, const CString& n, LONG p, BOOL b) : owner(c), name(n), points(p), bold(b) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IFontDisp)) {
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
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        // Only a lone name is resolved; a request that also carries argument names is refused.
        if (!names || !ids || count != 1) return E_INVALIDARG;
        std::string n = win32::narrow(names[0]);
        // Names match without regard to case. An unknown one leaves DISPID_UNKNOWN in the slot
        // along with the error code, as IDispatch callers expect.
        ids[0] = strcasecmp(n.c_str(), "Name") == 0 ? 0 : strcasecmp(n.c_str(), "Size") == 0 ? 2
               : strcasecmp(n.c_str(), "Bold") == 0 ? 3 : DISPID_UNKNOWN;
        return ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override
    {
        if (id != 0 && id != 2 && id != 3) return DISP_E_MEMBERNOTFOUND;
        if (flags & DISPATCH_PROPERTYPUT) {
            if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
            VARIANT c;
            VariantInit(&c);
            // The value is converted to the property's own type first, so a script may set Size
            // with the string "12" and points becomes 12. A value that cannot be converted leaves
            // the property as it was.
            HRESULT hr = VariantChangeType(&c, &params->rgvarg[0], 0, id == 0 ? VT_BSTR : id == 2 ? VT_I4 : VT_BOOL);
            if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
            if (id == 0) name = win32::ansiFromBstr(c.bstrVal).c_str();
            else if (id == 2) points = c.lVal;
            else bold = c.boolVal ? TRUE : FALSE;
            VariantClear(&c);
            // Passes all three values, not just the changed one, and the control drops its cached
            // GDI font. Without an owner the write changes this object only.
            if (owner) owner->applyFont(name, points, bold);
            return S_OK;
        }
        if (result) {
            VariantInit(result);
            if (id == 0) {
                result->vt = VT_BSTR;
                // A fresh BSTR that the caller frees with VariantClear.
                result->bstrVal = win32::bstrFromAnsi(static_cast<LPCSTR>(name));
            } else if (id == 2) {
                result->vt = VT_I4;
                result->lVal = points;
            } else {
                result->vt = VT_BOOL;
                result->boolVal = bold ? VARIANT_TRUE : VARIANT_FALSE;
            }
        }
        return S_OK;
    }
};

// The one COM object of a control, with all interfaces sharing a single reference count. It holds
// what belongs to the container (site, event sinks, pending window data) and forwards the rest to
// the control c.
struct COleControl::Com final : IDispatch,
                               IOleObject,
                               IOleInPlaceActiveObject,
                               IPersistPropertyBag,
                               IConnectionPointContainer,
                               IConnectionPoint,
                               IProvideClassInfo2,
                               IOleControl,
                               IPerPropertyBrowsing,
                               ISpecifyPropertyPages,
                               IViewObject {
    COleControl& c;
    // Starts at zero: the first holder has to AddRef. Until then a balanced AddRef and Release
    // pair, such as the one in FireEvent, would bring the count back to zero and end the control.
    std::atomic<ULONG> refs{0};
    IOleClientSite* site = nullptr;
    // Each entry owns one reference on its sink, given up by Unadvise, Close or the control's
    // destructor.
    std::vector<std::pair<DWORD, IDispatch*>> sinks;
    // Counts up with each Advise; the cookie of a sink that has left is not handed to the next
    // one.
    DWORD nextCookie = 1;
    std::vector<win32::activex::DispMember> members;

    explicit Com(COleControl& control) : c(control) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // IUnknown has to give the same pointer on each query, since COM compares it for identity.
        // Com inherits IUnknown through many bases, so the IDispatch branch is the chosen one,
        // here and in GetControllingUnknown.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, c.m_iidPrimary))
            *ppv = static_cast<IDispatch*>(this);
        else if (IsEqualIID(riid, IID_IOleObject)) *ppv = static_cast<IOleObject*>(this);
        else if (IsEqualIID(riid, IID_IOleInPlaceActiveObject)) *ppv = static_cast<IOleInPlaceActiveObject*>(this);
        else if (IsEqualIID(riid, IID_IPersistPropertyBag)) *ppv = static_cast<IPersistPropertyBag*>(this);
        else if (IsEqualIID(riid, IID_IConnectionPointContainer)) *ppv = static_cast<IConnectionPointContainer*>(this);
        else if (IsEqualIID(riid, IID_IProvideClassInfo) || IsEqualIID(riid, IID_IProvideClassInfo2))
            *ppv = static_cast<IProvideClassInfo2*>(this);
        else if (IsEqualIID(riid, IID_IOleControl)) *ppv = static_cast<IOleControl*>(this);
        else if (IsEqualIID(riid, IID_IPerPropertyBrowsing)) *ppv = static_cast<IPerPropertyBrowsing*>(this);
        else if (IsEqualIID(riid, IID_IViewObject)) *ppv = static_cast<IViewObject*>(this);
        else if (IsEqualIID(riid, IID_ISpecifyPropertyPages)) *ppv = static_cast<ISpecifyPropertyPages*>(this);
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        // The result is kept in a local because the object is gone by the time it is returned:
        // deleting the control deletes this Com from ~COleControl.
        ULONG n = --refs;
        if (n == 0) {
            // Calls made while the window goes must not end the control twice.
            refs = 1u << 30;
            COleControl* control = &c;
            // The window goes while the control is still whole, so its destroy messages reach live
            // handlers and PostNcDestroy can still tell the site.
            if (control->m_hWnd) control->DestroyWindow();
            delete control;
        }
        return n;
    }

    const std::vector<win32::activex::DispMember>& map()
    {
        // Built on first use and kept. A control whose map has no members gets an empty list,
        // which is built again on each call.
        if (members.empty()) members = win32::activex::dispatchMembers(c.GetDispatchMap());
        return members;
    }

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* p) override
    {
        if (p) *p = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return win32::activex::idsOfNames(map(), names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT* argErr) override
    {
        ModuleResources res;
        // The matching Release may delete this object, so afterwards only locals are touched; the
        // resource guard too holds nothing but the old handle.
        AddRef();  // a call may drop the container's last reference
        HRESULT hr = win32::activex::invokeMap(c, map(), id, flags, params, result, excep, argErr);
        Release();
        return hr;
    }

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* s) override
    {
        // The new site is referenced before the old one is released, so setting the same site
        // again cannot drop its last reference.
        if (s) s->AddRef();
        if (site) site->Release();
        site = s;
        return S_OK;
    }
    HRESULT GetMiscStatus(DWORD, DWORD* status) override
    {
        if (!status) return E_POINTER;
        *status = c.GetMiscStatus();
        return S_OK;
    }
    // In-place activation only makes the window and does not go through OnDoVerb. Other known
    // verbs go to the control, whose FALSE becomes E_FAIL.
    HRESULT DoVerb(LONG verb, MSG* msg, IOleClientSite* active, LONG, HWND parent, LPCRECT rc) override
    {
        if (verb == OLEIVERB_INPLACEACTIVATE) {
            if (!rc) return E_NOTIMPL;
            if (active && active != site) SetClientSite(active);
            return activate(parent, rc) ? S_OK : E_FAIL;
        }
        // An unknown verb of zero or more gets OLEOBJ_S_INVALIDVERB, which is a success code,
        // while an unknown negative one, reserved by OLE, gets E_NOTIMPL.
        if (!isControlVerb(verb)) return verb >= 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
        if (active && active != site) SetClientSite(active);
        ModuleResources res;
        AddRef();  // the verb may drop the container's last reference
        HRESULT hr = c.OnDoVerb(verb, msg, parent, rc) ? S_OK : E_FAIL;
        Release();
        return hr;
    }
    // The window made, when it is not there yet.
    bool activate(HWND parent, LPCRECT rc)
    {
        // An existing window is kept as it is: the rectangle is ignored, and a null one is
        // accepted in this case only.
        if (c.m_hWnd) return true;
        if (!rc) return false;
        ModuleResources res;
        return c.CreateControlWindow(parent, *rc, pendingId, pendingStyle, pendingName.c_str()) != FALSE;
    }
    HRESULT EnumVerbs(IEnumOLEVERB** pp) override
    {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        ModuleResources res;
        // OLE_S_USEREG sends the container to the registry for the verbs when the control declines
        // to list them.
        return c.OnEnumVerbs(pp) ? S_OK : OLE_S_USEREG;
    }
    HRESULT Close(DWORD) override
    {
        // The order matters: the window goes first, while sinks and site are still connected,
        // because PostNcDestroy reports to the site. Dropping the site earlier would lose that
        // notice.
        if (c.m_hWnd) c.DestroyWindow();
        for (auto& [cookie, sink] : sinks) sink->Release();
        sinks.clear();
        SetClientSite(nullptr);
        return S_OK;
    }
    // Id, style and name for the window that activate() makes. They are read only at creation, so
    // changing them later has no effect on an existing window.
    UINT pendingId = 0;
    DWORD pendingStyle = WS_CHILD | WS_VISIBLE;
    std::string pendingName;

    // IOleInPlaceActiveObject
    HRESULT GetWindow(HWND* h) override
    {
        if (!h) return E_POINTER;
        *h = c.m_hWnd;
        return c.m_hWnd ? S_OK : E_FAIL;
    }
    HRESULT TranslateAccelerator(MSG* msg) override
    {
        if (!msg) return E_POINTER;
        ModuleResources res;
        // S_FALSE tells the container that the control did not use the keystroke and that it
        // should handle the message itself.
        return c.PreTranslateMessage(msg) ? S_OK : S_FALSE;
    }

    // IPersistPropertyBag
    HRESULT InitNew() override
    {
        // A loading exchange with no values in it: each PX_ call finds nothing and stores its
        // default, so a new control starts from the same DoPropExchange code as a loaded one.
        CPropExchange px;
        px.m_loading = true;
        ModuleResources res;
        c.DoPropExchange(&px);
        // Comes after the exchange, so that setters called during it do not leave a new control
        // marked as changed.
        c.SetModifiedFlag(FALSE);
        return S_OK;
    }
    HRESULT Load(IPropertyBag* bag, IUnknown*) override;
    // The control first writes everything into the exchange, and only then does the bag see it,
    // one value at a time under the name used in the PX_ call.
    HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL) override
    {
        if (!bag) return E_POINTER;
        CPropExchange px;
        px.m_loading = false;
        c.DoPropExchange(&px);
        for (auto& [name, v] : px.m_values) {
            std::u16string w = win32::widen(name);
            HRESULT hr = bag->Write(w.c_str(), &v);
            // Stops at the first refusal. Values written before it stay in the bag, and the
            // control remains marked as modified.
            if (FAILED(hr)) return hr;
        }
        // A container that saves a copy passes FALSE here and the control stays modified.
        if (clearDirty) c.SetModifiedFlag(FALSE);
        return S_OK;
    }

    // IConnectionPointContainer and the one connection point of the events
    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override
    {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        // There is a single source interface, so any other id is refused. The connection point is
        // this same object and shares its count.
        if (!IsEqualIID(riid, c.m_iidEvents)) return CONNECT_E_NOCONNECTION;
        *pp = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT GetConnectionInterface(IID* iid) override
    {
        if (!iid) return E_POINTER;
        *iid = c.m_iidEvents;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** pp) override
    {
        *pp = this;
        AddRef();
        return S_OK;
    }
    HRESULT Advise(IUnknown* unk, DWORD* cookie) override
    {
        if (!unk || !cookie) return E_POINTER;
        IDispatch* d = nullptr;
        // A sink may answer to the event interface itself or only to plain IDispatch. Either query
        // returns a reference, which the sink list then owns.
        if (FAILED(unk->QueryInterface(c.m_iidEvents, reinterpret_cast<void**>(&d)))
            && FAILED(unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))))
            return CONNECT_E_CANNOTCONNECT;
        *cookie = nextCookie++;
        sinks.emplace_back(*cookie, d);
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        for (auto it = sinks.begin(); it != sinks.end(); ++it)
            if (it->first == cookie) {
                it->second->Release();
                // The iterator is invalid after the erase, which is why the loop is left at once.
                sinks.erase(it);
                return S_OK;
            }
        return CONNECT_E_NOCONNECTION;
    }
    HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    // IProvideClassInfo2
    HRESULT GetClassInfo(ITypeInfo** pp) override
    {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetGUID(DWORD kind, GUID* g) override
    {
        if (!g) return E_POINTER;
        // The only GUID on offer is that of the default event interface, which a container uses to
        // find out what to pass to FindConnectionPoint.
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
        *g = c.m_iidEvents;
        return S_OK;
    }

    // IPerPropertyBrowsing
    HRESULT GetPredefinedStrings(DISPID id, CALPOLESTR* strings, CADWORD* cookies) override
    {
        if (!strings || !cookies) return E_POINTER;
        // The outputs are emptied before the control is asked, so a caller that frees them after a
        // failure finds null arrays.
        strings->cElems = cookies->cElems = 0;
        strings->pElems = nullptr;
        cookies->pElems = nullptr;
        std::vector<CString> names;
        std::vector<DWORD> values;
        ModuleResources res;
        // The two lists run in parallel, a string and its cookie at the same index, so lists of
        // different length are refused.
        if (!c.OnGetPredefinedStrings(id, &names, &values) || names.size() != values.size()) return E_NOTIMPL;
        size_t n = names.size();
        // At least one element is allocated, so an empty list still comes back as a non-null array
        // with a count of zero. The caller frees both arrays and each string.
        strings->pElems = static_cast<LPOLESTR*>(CoTaskMemAlloc(sizeof(LPOLESTR) * (n ? n : 1)));
        cookies->pElems = static_cast<DWORD*>(CoTaskMemAlloc(sizeof(DWORD) * (n ? n : 1)));
        for (size_t i = 0; i < n; ++i) {
            std::u16string w = win32::widen(static_cast<LPCSTR>(names[i]));
            auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(OLECHAR)));
            std::memcpy(p, w.c_str(), (w.size() + 1) * sizeof(OLECHAR));
            strings->pElems[i] = p;
            cookies->pElems[i] = values[i];
        }
        // The counts are set last, once every element they cover has been filled in.
        strings->cElems = cookies->cElems = static_cast<ULONG>(n);
        return S_OK;
    }
    HRESULT GetPredefinedValue(DISPID id, DWORD cookie, VARIANT* out) override
    {
        if (!out) return E_POINTER;
        ModuleResources res;
        return c.OnGetPredefinedValue(id, cookie, out) ? S_OK : E_FAIL;
    }

    // ISpecifyPropertyPages
    HRESULT GetPages(CAUUID* pages) override
    {
        if (!pages) return E_POINTER;
        ULONG n = 0;
        LPCLSID ids = c.GetPropPageIDs(n);
        // A null list counts as no pages, whatever count the control left in n.
        if (!ids) n = 0;
        pages->cElems = n;
        pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * (n ? n : 1)));
        if (!pages->pElems) {
            pages->cElems = 0;
            return E_OUTOFMEMORY;
        }
        for (ULONG i = 0; i < n; ++i) pages->pElems[i] = ids[i];
        return S_OK;
    }

    // IViewObject
    HRESULT Draw(DWORD, LONG, void*, void*, HDC, HDC hdc, LPCRECT bounds, LPCRECT, void*, ULONG_PTR) override
    {
        if (!hdc || !bounds) return E_INVALIDARG;
        CDC dc;
        // The DC belongs to the container. CDC's destructor deletes a DC it still holds, so the
        // Detach below has to come before dc goes out of scope.
        dc.Attach(hdc);
        ModuleResources res;
        // Saving and restoring brackets the control's drawing, so fonts, brushes or modes it
        // leaves selected do not leak into the container's DC.
        int saved = ::SaveDC(hdc);
        c.DrawContent(&dc, CRect(*bounds));
        ::RestoreDC(hdc, saved);
        dc.Detach();
        return S_OK;
    }

    // IOleControl
    HRESULT OnAmbientPropertyChange(DISPID id) override
    {
        ModuleResources res;
        c.OnAmbientPropertyChange(id);
        return S_OK;
    }
};

// Works in two passes, since a property bag can be asked for a name but is not asked here to list
// its own. If the control saves Caption and Width and the bag holds only Width, px ends up with
// Width alone and Caption takes the default from its PX_ call.
HRESULT COleControl::Com::Load(IPropertyBag* bag, IUnknown*)
{
    if (!bag) return E_POINTER;
    // The exchange asks by name; the bag answers each name the control knows.
    struct Reader : CPropExchange {};
    Reader px;
    px.m_loading = true;
    // The names come from a first pass that only records them.
    CPropExchange names;
    // In saving mode DoPropExchange puts each property under its name. The current values it
    // records along the way are thrown away with this exchange.
    names.m_loading = false;
    c.DoPropExchange(&names);
    // The stock text as well, which no control saves.
    if (!names.Find("Text")) {
        // An empty value is enough, as only the name is used to ask the bag. ExchangeStockProps
        // skips saving, so the first pass cannot have recorded it for a control that relies on
        // that.
        VARIANT none;
        VariantInit(&none);
        names.Put("Text", none);
    }
    for (auto& [name, v] : names.m_values) {
        std::u16string w = win32::widen(name);
        VARIANT got;
        VariantInit(&got);
        // A plain struct copy that moves ownership: px's destructor clears the value, so got must
        // not be cleared as well. A name the bag fails to answer is left out.
        if (SUCCEEDED(bag->Read(w.c_str(), &got, nullptr))) px.m_values[name] = got;
    }
    ModuleResources res;
    c.DoPropExchange(&px);
    c.SetModifiedFlag(FALSE);
    return S_OK;
}

// ---- property exchange ---------------------------------------------------------

CPropExchange::~CPropExchange()
{
    // The exchange owns its values, including any strings and object references in them.
    for (auto& [name, v] : m_values) VariantClear(&v);
}

// Ignores case, as property names do in containers. The pointer refers to the stored value, which
// stays with the exchange; callers convert into a VARIANT of their own and leave this one
// unchanged.
const VARIANT* CPropExchange::Find(LPCSTR name) const
{
    for (const auto& [n, v] : m_values)
        if (strcasecmp(n.c_str(), name) == 0) return &v;
    return nullptr;
}

void CPropExchange::Put(LPCSTR name, const VARIANT& v)
{
    // Creates the entry when the name is new, zeroed and therefore VT_EMPTY, which VariantClear
    // accepts.
    VARIANT& slot = m_values[name];
    VariantClear(&slot);
    VariantCopy(&slot, &v);
}

namespace {

// Common body of the PX_ functions. out is the current value, already packed by the caller, and
// this function must clear it on both paths past the null check. get unpacks a converted VARIANT
// into the property's type.
template <class T, class Get>
BOOL exchange(CPropExchange* px, LPCSTR name, T& value, const T& def, VARTYPE vt, Get get, VARIANT out)
{
    if (!px) return FALSE;
    if (!px->IsLoading()) {
        px->Put(name, out);
        VariantClear(&out);
        return TRUE;
    }
    // The packed current value is of no use when loading, but it may hold a BSTR.
    VariantClear(&out);
    const VARIANT* v = px->Find(name);
    VARIANT c;
    VariantInit(&c);
    if (!v || FAILED(VariantChangeType(&c, v, 0, vt))) {
        value = def;
        // Both cases store the default but report differently: TRUE for a missing value, FALSE for
        // one that is present and cannot be converted. A Long stored as "40" loads as 40; one
        // stored as "wide" loads as the default and returns FALSE.
        return v == nullptr;
    }
    value = get(c);
    VariantClear(&c);
    return TRUE;
}

// Packs a value for exchange(). i serves the numeric types and s only VT_BSTR, where a null
// pointer becomes an empty string; the result then owns memory that has to be cleared.
VARIANT make(VARTYPE vt, LONG i, LPCSTR s = nullptr)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    if (vt == VT_BSTR) v.bstrVal = win32::bstrFromAnsi(s ? s : "");
    else if (vt == VT_BOOL) v.boolVal = i ? VARIANT_TRUE : VARIANT_FALSE;
    else if (vt == VT_I2) v.iVal = static_cast<SHORT>(i);
    else v.lVal = i;
    return v;
}

}  // namespace

BOOL PX_Bool(CPropExchange* pPX, LPCSTR name, BOOL& value, BOOL def)
{
    return exchange(pPX, name, value, def, VT_BOOL, [](VARIANT& v) -> BOOL { return v.boolVal ? TRUE : FALSE; },
                    make(VT_BOOL, value));
}
BOOL PX_Short(CPropExchange* pPX, LPCSTR name, short& value, short def)
{
    return exchange(pPX, name, value, def, VT_I2, [](VARIANT& v) -> short { return v.iVal; }, make(VT_I2, value));
}
BOOL PX_Long(CPropExchange* pPX, LPCSTR name, LONG& value, LONG def)
{
    return exchange(pPX, name, value, def, VT_I4, [](VARIANT& v) -> LONG { return v.lVal; }, make(VT_I4, value));
}
BOOL PX_String(CPropExchange* pPX, LPCSTR name, CString& value, LPCSTR def)
{
    CString d = def ? def : "";
    return exchange(pPX, name, value, d, VT_BSTR,
                    [](VARIANT& v) -> CString { return CString(win32::ansiFromBstr(v.bstrVal).c_str()); },
                    make(VT_BSTR, 0, value));
}

// ---- the control ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(COleControl, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

const AFX_DISPMAP* COleControl::GetThisDispatchMap()
{
    // Ends the chain of maps: the null name stops a walk over entries, and the null first field of
    // the map says that there is no base to go on to.
    static const AFX_DISPMAP_ENTRY none[] = {{nullptr, 0, false, 0, nullptr, nullptr, nullptr, nullptr}};
    static const AFX_DISPMAP map = {nullptr, none};
    return &map;
}
const AFX_DISPMAP* COleControl::GetDispatchMap() const { return GetThisDispatchMap(); }
const AFX_EVENTMAP* COleControl::GetThisEventMap()
{
    static const AFX_EVENTMAP_ENTRY none[] = {{nullptr, 0, nullptr}};
    static const AFX_EVENTMAP map = {nullptr, none};
    return &map;
}
const AFX_EVENTMAP* COleControl::GetEventMap() const { return GetThisEventMap(); }

// The module's live controls, for DllCanUnloadNow.
std::atomic<int> win32LiveControls{0};

// The Com object exists as long as the control, so m_com needs no null check elsewhere in the
// class.
COleControl::COleControl() : m_com(new Com(*this)) { ++win32LiveControls; }

COleControl::~COleControl()
{
    if (m_fontObject) {
        // Cut before the release, so that a font object the container still holds no longer calls
        // applyFont on a control that is gone.
        m_fontObject->owner = nullptr;
        m_fontObject->Release();
    }
    --win32LiveControls;
    // Site and sinks are still here when the container let go without calling Close, which
    // otherwise leaves both empty.
    if (m_com->site) m_com->site->Release();
    for (auto& [cookie, sink] : m_com->sinks) sink->Release();
    delete m_com;
}

// Adds no reference: a caller that keeps the pointer has to AddRef it.
IUnknown* COleControl::GetControllingUnknown() { return static_cast<IDispatch*>(m_com); }

void COleControl::InitializeIIDs(const IID* piidPrimary, const IID* piidEvents)
{
    if (piidPrimary) m_iidPrimary = *piidPrimary;
    if (piidEvents) m_iidEvents = *piidEvents;
}

void COleControl::SetInitialSize(int cx, int cy) { m_initialSize = {cx, cy}; }

void COleControl::DoPropExchange(CPropExchange* pPX) { ExchangeStockProps(pPX); }

void COleControl::ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL)
{
    if (!pPX) return;
    if (pPX->IsLoading()) {
        const VARIANT* v = pPX->Find("_Version");
        VARIANT c;
        VariantInit(&c);
        // The stored version wins when it converts to a number; a missing or unreadable one gives
        // the control's current version. Saving writes the current version as an ordinary property
        // named _Version.
        if (v && SUCCEEDED(VariantChangeType(&c, v, 0, VT_I4))) pPX->m_version = static_cast<DWORD>(c.lVal);
        else pPX->m_version = dwVersionDefault;
    } else {
        pPX->m_version = dwVersionDefault;
        VARIANT v = make(VT_I4, static_cast<LONG>(dwVersionDefault));
        pPX->Put("_Version", v);
    }
}

// The stock text a template or a loaded bag holds ("Text"); absent, the control
// keeps its own. Nothing is added to what a control saves.
void COleControl::ExchangeStockProps(CPropExchange* pPX)
{
    if (!pPX->IsLoading()) return;
    CString text = m_strText;
    // The current text is also the default, so a bag without "Text", or InitNew with its empty
    // exchange, changes nothing.
    if (PX_String(pPX, "Text", text, m_strText)) m_strText = text;
}

void COleControl::InvalidateControl(LPCRECT lpRect, BOOL bErase)
{
    if (m_hWnd) ::InvalidateRect(m_hWnd, lpRect, bErase);
}

namespace {

// Walks from the control's own event map through its bases, so a click entry inherited from a base
// class counts too.
bool hasStockClick(const AFX_EVENTMAP* map)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_EVENTMAP_ENTRY* e = map->lpEntries; e && e->name; ++e)
            if (e->id == DISPID_CLICK) return true;
    return false;
}

}  // namespace

// pbParams holds one type byte per argument, as the VTS_ constants spell it, and the variable
// arguments must match it exactly, since va_arg reads whatever type the byte names. For the types
// I4 and BSTR with 7 and "a", n is 2, args[1] holds 7 and args[0] holds "a".
void COleControl::FireEvent(DISPID dispid, const char* pbParams, ...)
{
    size_t n = pbParams ? std::strlen(pbParams) : 0;
    std::vector<VARIANT> args(n);
    va_list ap;
    va_start(ap, pbParams);
    for (size_t i = 0; i < n; ++i) {
        // DISPPARAMS holds the last argument first.
        VARIANT& v = args[n - 1 - i];
        VariantInit(&v);
        VARTYPE vt = win32::activex::vtOfByte(static_cast<BYTE>(pbParams[i]));
        v.vt = vt;
        switch (vt) {
        // C passes a short through an ellipsis as int, and a float as double, so these are read in
        // the promoted type and narrowed.
        case VT_I2: v.iVal = static_cast<SHORT>(va_arg(ap, int)); break;
        case VT_I4: v.lVal = va_arg(ap, LONG); break;
        case VT_BOOL: v.boolVal = va_arg(ap, BOOL) ? VARIANT_TRUE : VARIANT_FALSE; break;
        case VT_R4: v.fltVal = static_cast<float>(va_arg(ap, double)); break;
        case VT_R8: v.dblVal = va_arg(ap, double); break;
        case VT_BSTR: v.bstrVal = win32::bstrFromAnsi(va_arg(ap, LPCSTR)); break;
        // The added reference is balanced by the VariantClear after the last sink.
        case VT_DISPATCH: v.pdispVal = va_arg(ap, IDispatch*); if (v.pdispVal) v.pdispVal->AddRef(); break;
        case VT_VARIANT: {
            // the event's argument is the value itself
            v.vt = VT_EMPTY;
            const VARIANT* from = va_arg(ap, const VARIANT*);
            if (from) VariantCopyInd(&v, from);
            break;
        }
        default:
            // By-reference arguments carry the caller's own pointer: a sink writes straight into
            // the caller's variable, and later sinks see what earlier ones left there.
            if (vt & VT_BYREF) v.byref = va_arg(ap, void*);
            else v.vt = VT_EMPTY;
        }
    }
    va_end(ap);
    DISPPARAMS dp{args.data(), nullptr, static_cast<UINT>(n), 0};
    // A sink may disconnect while it runs: call a copy.
    std::vector<IDispatch*> targets;
    for (auto& [cookie, sink] : m_com->sinks) {
        sink->AddRef();
        targets.push_back(sink);
    }
    // Keeps the control alive while handlers run, as one of them may make the container release
    // it.
    m_com->AddRef();
    for (IDispatch* sink : targets) {
        EXCEPINFO ei{};
        // The result is ignored, so a failing sink does not keep the event from the others. Any
        // error texts it returned belong to this side and are freed below.
        sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, &ei, nullptr);
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrHelpFile);
        sink->Release();
    }
    for (VARIANT& v : args)
        if (!(v.vt & VT_BYREF)) VariantClear(&v);
    // Has to stay the last statement: it may delete the control, and with it this object.
    m_com->Release();
}

void COleControl::FireClick()
{
    // A control that does not declare the click in its event map stays silent, though the mouse
    // handling still ends up here.
    if (hasStockClick(GetEventMap())) FireEvent(DISPID_CLICK, VTS_NONE);
}

void COleControl::ThrowError(SCODE sc, LPCSTR pszDescription, UINT nHelpID)
{
    // Thrown as a pointer, in the MFC manner, so the catching side disposes of it.
    auto* e = new COleDispatchException(pszDescription, nHelpID, 0);
    e->m_scError = sc;
    throw e;
}

// Asks the site through its IDispatch. pv must point to the type that goes with vt: BOOL, LONG,
// short or CString. On FALSE the target is untouched, so a caller can preset its default.
BOOL COleControl::GetAmbientProperty(DISPID id, VARTYPE vt, void* pv)
{
    IDispatch* d = nullptr;
    if (!m_com->site || FAILED(m_com->site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)))) return FALSE;
    VARIANT r, c;
    VariantInit(&r);
    VariantInit(&c);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    HRESULT hr = d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr);
    d->Release();
    if (FAILED(hr) || FAILED(VariantChangeType(&c, &r, 0, vt))) {
        VariantClear(&r);
        return FALSE;
    }
    VariantClear(&r);
    switch (vt) {
    case VT_BOOL: *static_cast<BOOL*>(pv) = c.boolVal ? TRUE : FALSE; break;
    case VT_I4: *static_cast<LONG*>(pv) = c.lVal; break;
    case VT_I2: *static_cast<short*>(pv) = c.iVal; break;
    case VT_BSTR: *static_cast<CString*>(pv) = win32::ansiFromBstr(c.bstrVal).c_str(); break;
    default: VariantClear(&c); return FALSE;
    }
    VariantClear(&c);
    return TRUE;
}

BOOL COleControl::AmbientUserMode()
{
    BOOL user = TRUE;
    // Without a site, or with one that does not know the property, the control behaves as in a
    // running program and not as in a designer.
    return GetAmbientProperty(DISPID_AMBIENT_USERMODE, VT_BOOL, &user) ? user : TRUE;
}

void COleControl::OnAmbientPropertyChange(DISPID) {}

void COleControl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    CBrush b(::GetSysColor(COLOR_WINDOW));
    pdc->FillRect(&rcBounds, &b);
}

void COleControl::DrawContent(CDC* pdc, const CRect& rcBounds)
{
    OnDraw(pdc, rcBounds, rcBounds);
}

BOOL COleControl::PreTranslateMessage(MSG*) { return FALSE; }

// The default verb, show and UI activation all mean editing in place, while 1 and the standard
// properties verb open the property pages. A subclass that adds verbs handles them before falling
// back to this.
BOOL COleControl::OnDoVerb(LONG iVerb, LPMSG lpMsg, HWND hWndParent, LPCRECT lpRect)
{
    switch (iVerb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE: return OnEdit(lpMsg, hWndParent, lpRect);
    case 1:
    case OLEIVERB_PROPERTIES: return OnProperties(lpMsg, hWndParent, lpRect);
    default: return FALSE;
    }
}

BOOL COleControl::OnEdit(LPMSG, HWND hWndParent, LPCRECT lpRect)
{
    // Makes the window on first use. With no window and no rectangle there is nothing to focus,
    // and the verb fails.
    if (!m_com->activate(hWndParent, lpRect)) return FALSE;
    if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
    return TRUE;
}

BOOL COleControl::OnProperties(LPMSG, HWND, LPCRECT)
{
    IOleControlSite* cs = nullptr;
    if (!m_com->site || FAILED(m_com->site->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&cs))))
        return FALSE;
    // The container shows the pages, not the control; without a site that supports this, the verb
    // fails.
    HRESULT hr = cs->ShowPropertyFrame();
    cs->Release();
    return SUCCEEDED(hr);
}

BOOL COleControl::OnEnumVerbs(LPENUMOLEVERB* ppenumOleVerb)
{
    if (!ppenumOleVerb) return FALSE;
    *ppenumOleVerb = new VerbEnum;
    return TRUE;
}

LPCLSID COleControl::GetPropPageIDs(ULONG& cPropPages)
{
    // No pages by default; GetPages turns this into an empty list and still succeeds.
    cPropPages = 0;
    return nullptr;
}

BOOL COleControl::OnGetPredefinedStrings(DISPID, std::vector<CString>*, std::vector<DWORD>*) { return FALSE; }
BOOL COleControl::OnGetPredefinedValue(DISPID, DWORD, VARIANT*) { return FALSE; }

CString COleControl::GetText() { return m_strText; }
void COleControl::SetText(LPCSTR pszText)
{
    // Null is taken as empty text. The new value is in place before OnTextChanged runs, so an
    // override can read m_strText.
    m_strText = pszText ? pszText : "";
    SetModifiedFlag();
    OnTextChanged();
}
void COleControl::SetEnabled(BOOL bEnabled)
{
    m_bEnabled = bEnabled ? TRUE : FALSE;
    if (m_hWnd) ::EnableWindow(m_hWnd, m_bEnabled);
    SetModifiedFlag();
    OnEnabledChanged();
}
void COleControl::SetBackColor(OLE_COLOR clr)
{
    m_clrBackColor = clr;
    SetModifiedFlag();
    OnBackColorChanged();
}
void COleControl::OnTextChanged() { InvalidateControl(); }
void COleControl::OnEnabledChanged() { InvalidateControl(); }
void COleControl::OnBackColorChanged() { InvalidateControl(); }
void COleControl::OnFontChanged() { InvalidateControl(); }

LPFONTDISP COleControl::GetFont()
{
    // Made once and then shared, so each caller sees the same object. The control keeps the
    // reference it was born with, and every call adds one for the caller.
    if (!m_fontObject) m_fontObject = new FontObject(this, m_fontName, m_fontPoints, m_fontBold);
    m_fontObject->AddRef();
    return m_fontObject;
}

// Takes the values of the given font and not the object itself, so later changes to that object do
// not reach the control, unless it is the control's own from GetFont.
void COleControl::SetFont(LPFONTDISP pFontDisp)
{
    if (!pFontDisp) return;
    // out is initialised even when the read fails, so the VariantClear of n further down has a
    // valid value in each case.
    auto get = [&](DISPID id, VARTYPE vt, VARIANT& out) {
        VARIANT r;
        VariantInit(&r);
        VariantInit(&out);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        bool ok = SUCCEEDED(pFontDisp->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr))
                  && SUCCEEDED(VariantChangeType(&out, &r, 0, vt));
        VariantClear(&r);
        return ok;
    };
    VARIANT n, p, b;
    CString name = m_fontName;
    int points = m_fontPoints;
    BOOL bold = m_fontBold;
    // A property the font does not supply keeps the control's current setting.
    if (get(0, VT_BSTR, n)) name = win32::ansiFromBstr(n.bstrVal).c_str();
    if (get(2, VT_I4, p)) points = p.lVal;
    if (get(3, VT_BOOL, b)) bold = b.boolVal ? TRUE : FALSE;
    VariantClear(&n);
    if (m_fontObject) {
        // The fields are set directly because a put through Invoke would call applyFont once for
        // each property.
        m_fontObject->name = name;
        m_fontObject->points = points;
        m_fontObject->bold = bold;
    }
    applyFont(name, points, bold);
    SetModifiedFlag();
}

void COleControl::applyFont(const CString& name, int points, BOOL bold)
{
    m_fontName = name;
    m_fontPoints = points;
    m_fontBold = bold;
    // Only drops the GDI font. SelectStockFont builds the new one when something is next drawn
    // with it, and it goes by the null handle this leaves.
    m_font.DeleteObject();
    OnFontChanged();
}

CFont* COleControl::SelectStockFont(CDC* pDC)
{
    // CreatePointFont counts in tenths of a point, so 8 points is passed as 80. The font is sized
    // for the DC of this first use and then kept for later ones.
    if (m_font.m_hObject == nullptr) m_font.CreatePointFont(m_fontPoints * 10, m_fontName, pDC);
    // Returns the font that was selected before; the caller puts it back when it has finished
    // drawing.
    return pDC->SelectObject(&m_font);
}

BOOL COleControl::CreateControlWindow(HWND hWndParent, const RECT& rc, UINT nID, DWORD dwStyle, LPCSTR pszName)
{
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    // CreateEx takes a width and a height, so a rectangle from 10 to 110 gives 100. WS_CHILD is
    // forced because for a child window the menu argument carries its id.
    return CreateEx(0, cls, pszName, dwStyle | WS_CHILD | WS_CLIPSIBLINGS, rc.left, rc.top, rc.right - rc.left,
                    rc.bottom - rc.top, hWndParent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)));
}

void COleControl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    OnDraw(&dc, client, CRect(dc.m_ps.rcPaint));
}

void COleControl::OnLButtonDown(UINT, CPoint)
{
    m_buttonDown = true;
    if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
    // With the capture held, the button-up arrives here even if the pointer has left the window by
    // then.
    SetCapture();
}

void COleControl::OnLButtonUp(UINT, CPoint point)
{
    // A release whose press went to another window is not a click.
    if (!m_buttonDown) return;
    m_buttonDown = false;
    ::ReleaseCapture();
    CRect client;
    GetClientRect(&client);
    // Letting go outside the client area cancels the click, as with ordinary buttons.
    if (::PtInRect(&client, point)) FireClick();
}

void COleControl::OnDestroy() {}

// Does nothing here, not even delete the object: the control can outlive its window, and its
// lifetime hangs on Com's reference count.
void COleControl::PostNcDestroy()
{
    // The site is told only now, when the window is completely gone and m_hWnd no longer names it.
    if (m_com->site) m_com->site->OnControlWindowGone();
}
