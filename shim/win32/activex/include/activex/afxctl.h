// The control side of ActiveX: a control module's class objects, controls
// (COleControl) with dispatch and event maps built from their members' signatures,
// stock properties and events, persistence through property exchange, errors,
// ambient properties and registration. Linked into each control module (static,
// hidden symbols), so that each module lists only its own classes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "activex/oleifaces.h"
#include "activex/olexcept.h"
#include "activex/variant_args.h"
#include "mfc/wnd.h"

class COleControl;
class CPropExchange;

// ---- dispatch maps -------------------------------------------------------------
struct AFX_DISPMAP_ENTRY {
    const char* name;
    DISPID id;  // DISPID_UNKNOWN: numbered by the map (properties first, from 1)
    bool method;
    VARTYPE vt;  // property type, or the method's result
    const char* params;  // a method's VTS_ list
    void (*get)(CCmdTarget& obj, VARIANT* out);
    void (*put)(CCmdTarget& obj, win32::activex::Arg& in);
    void (*call)(CCmdTarget& obj, win32::activex::Arg* args, VARTYPE vtRet, VARIANT* out);
};
struct AFX_DISPMAP {
    const AFX_DISPMAP* (*pfnGetBaseMap)();
    const AFX_DISPMAP_ENTRY* lpEntries;
};

namespace win32::activex {

template <auto Fn>
void getThunk(CCmdTarget& obj, VARIANT* out)
{
    using C = typename Arity<decltype(Fn)>::Class;
    auto r = (static_cast<C&>(obj).*Fn)();
    storeResult(r, VT_VARIANT, out);
    // a VARIANT returned by value is the caller's: stored as a copy, released here
    if constexpr (std::is_same_v<decltype(r), VARIANT>) VariantClear(&r);
}
template <auto Fn>
void putThunk(CCmdTarget& obj, Arg& in)
{
    using C = typename Arity<decltype(Fn)>::Class;
    Arg* args = &in;
    callWith(static_cast<C&>(obj), Fn, args, VT_EMPTY, nullptr, std::make_index_sequence<1>());
}
template <auto Fn>
void callThunk(CCmdTarget& obj, Arg* args, VARTYPE vtRet, VARIANT* out)
{
    using C = typename Arity<decltype(Fn)>::Class;
    callWith(static_cast<C&>(obj), Fn, args, vtRet, out, std::make_index_sequence<Arity<decltype(Fn)>::count>());
}
template <class C, class T, T C::*M>
void memberGet(CCmdTarget& obj, VARIANT* out)
{
    storeResult(static_cast<C&>(obj).*M, VT_VARIANT, out);
}
template <class C, class T, T C::*M, void (C::*Notify)()>
void memberPut(CCmdTarget& obj, Arg& in)
{
    static_cast<C&>(obj).*M = ArgOf<Plain<T>>::get(in);
    if constexpr (Notify != nullptr) (static_cast<C&>(obj).*Notify)();
}

// A property with parameters (an indexed property): the get takes the
// parameters, the put the parameters and then the value; one thunk serves
// both, a put being called without a result type (VT_EMPTY).
template <auto Get, auto Set>
void paramPropThunk(CCmdTarget& obj, Arg* args, VARTYPE vtRet, VARIANT* out)
{
    using C = typename Arity<decltype(Get)>::Class;
    if (vtRet == VT_EMPTY)
        callWith(static_cast<C&>(obj), Set, args, VT_EMPTY, nullptr,
                 std::make_index_sequence<Arity<decltype(Set)>::count>());
    else
        callWith(static_cast<C&>(obj), Get, args, vtRet, out, std::make_index_sequence<Arity<decltype(Get)>::count>());
}

// The map's members with their dispatch ids.
struct DispMember {
    std::string name;
    DISPID id;
    const AFX_DISPMAP_ENTRY* entry;
};
std::vector<DispMember> dispatchMembers(const AFX_DISPMAP* map);
// IDispatch::Invoke on obj through its map; control errors (COleDispatchException)
// become DISP_E_EXCEPTION with the exception information filled.
HRESULT invokeMap(CCmdTarget& obj, const std::vector<DispMember>& members, DISPID id, WORD wFlags,
                  DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, UINT* argErr);
HRESULT idsOfNames(const std::vector<DispMember>& members, LPOLESTR* names, UINT count, DISPID* ids);

}  // namespace win32::activex

#define DECLARE_DISPATCH_MAP()                      \
protected:                                          \
    static const AFX_DISPMAP* GetThisDispatchMap(); \
    const AFX_DISPMAP* GetDispatchMap() const override;

#define BEGIN_DISPATCH_MAP(theClass, baseClass)                                              \
    const AFX_DISPMAP* theClass::GetDispatchMap() const { return GetThisDispatchMap(); }      \
    const AFX_DISPMAP* theClass::GetThisDispatchMap()                                        \
    {                                                                                        \
        using TheBaseClass = baseClass;                                                      \
        static const AFX_DISPMAP_ENTRY entries[] = {
#define END_DISPATCH_MAP()                                                        \
    {nullptr, 0, false, 0, nullptr, nullptr, nullptr, nullptr}};                   \
    static const AFX_DISPMAP map = {&TheBaseClass::GetThisDispatchMap, entries};   \
    return &map;                                                                  \
    }

#define DISP_FUNCTION_ID(theClass, szName, dispid, pfn, vtRet, vtsParams) \
    {szName, dispid, true, vtRet, vtsParams, nullptr, nullptr, &win32::activex::callThunk<&theClass::pfn>},
#define DISP_FUNCTION(theClass, szName, pfn, vtRet, vtsParams) \
    DISP_FUNCTION_ID(theClass, szName, DISPID_UNKNOWN, pfn, vtRet, vtsParams)
#define DISP_PROPERTY_EX_ID(theClass, szName, dispid, pfnGet, pfnSet, vt)                            \
    {szName, dispid, false, vt, nullptr, &win32::activex::getThunk<&theClass::pfnGet>,                \
     &win32::activex::putThunk<&theClass::pfnSet>, nullptr},
#define DISP_PROPERTY_EX(theClass, szName, pfnGet, pfnSet, vt) \
    DISP_PROPERTY_EX_ID(theClass, szName, DISPID_UNKNOWN, pfnGet, pfnSet, vt)
// vtsParams: the parameters' VTS_ list (the put's value of type vt follows them).
#define DISP_PROPERTY_PARAM_ID(theClass, szName, dispid, pfnGet, pfnSet, vt, vtsParams)              \
    {szName, dispid, false, vt, vtsParams, nullptr, nullptr,                                           \
     &win32::activex::paramPropThunk<&theClass::pfnGet, &theClass::pfnSet>},
#define DISP_PROPERTY_NOTIFY(theClass, szName, member, pfnAfterSet, vt)                                   \
    {szName, DISPID_UNKNOWN, false, vt, nullptr,                                                          \
     &win32::activex::memberGet<theClass, decltype(theClass::member), &theClass::member>,                 \
     &win32::activex::memberPut<theClass, decltype(theClass::member), &theClass::member, &theClass::pfnAfterSet>, \
     nullptr},
#define DISP_PROPERTY(theClass, szName, member, vt)                                                 \
    {szName, DISPID_UNKNOWN, false, vt, nullptr,                                                    \
     &win32::activex::memberGet<theClass, decltype(theClass::member), &theClass::member>,           \
     &win32::activex::memberPut<theClass, decltype(theClass::member), &theClass::member, nullptr>, nullptr},
#define DISP_STOCKPROP_CAPTION() \
    DISP_PROPERTY_EX_ID(COleControl, "Caption", DISPID_CAPTION, GetText, SetText, VT_BSTR)
#define DISP_STOCKPROP_TEXT() DISP_PROPERTY_EX_ID(COleControl, "Text", DISPID_TEXT, GetText, SetText, VT_BSTR)
#define DISP_STOCKPROP_ENABLED() \
    DISP_PROPERTY_EX_ID(COleControl, "Enabled", DISPID_ENABLED, GetEnabled, SetEnabled, VT_BOOL)
#define DISP_STOCKPROP_BACKCOLOR() \
    DISP_PROPERTY_EX_ID(COleControl, "BackColor", DISPID_BACKCOLOR, GetBackColor, SetBackColor, VT_I4)
#define DISP_STOCKPROP_FONT() DISP_PROPERTY_EX_ID(COleControl, "Font", DISPID_FONT, GetFont, SetFont, VT_DISPATCH)

// ---- event maps ----------------------------------------------------------------
struct AFX_EVENTMAP_ENTRY {
    const char* name;
    DISPID id;  // DISPID_UNKNOWN: numbered from 1 in map order
    const char* params;
};
struct AFX_EVENTMAP {
    const AFX_EVENTMAP* (*pfnGetBaseMap)();
    const AFX_EVENTMAP_ENTRY* lpEntries;
};
#define DECLARE_EVENT_MAP()                       \
protected:                                        \
    static const AFX_EVENTMAP* GetThisEventMap(); \
    const AFX_EVENTMAP* GetEventMap() const override;
#define BEGIN_EVENT_MAP(theClass, baseClass)                                            \
    const AFX_EVENTMAP* theClass::GetEventMap() const { return GetThisEventMap(); }      \
    const AFX_EVENTMAP* theClass::GetThisEventMap()                                     \
    {                                                                                   \
        using TheBaseClass = baseClass;                                                 \
        static const AFX_EVENTMAP_ENTRY entries[] = {
#define END_EVENT_MAP()                                                      \
    {nullptr, 0, nullptr}};                                                   \
    static const AFX_EVENTMAP map = {&TheBaseClass::GetThisEventMap, entries}; \
    return &map;                                                             \
    }
#define EVENT_CUSTOM(szName, pfnFire, vtsParams) {szName, DISPID_UNKNOWN, vtsParams},
#define EVENT_CUSTOM_ID(szName, dispid, pfnFire, vtsParams) {szName, dispid, vtsParams},
#define EVENT_STOCK_CLICK() {"Click", DISPID_CLICK, VTS_NONE},

// ---- property exchange ---------------------------------------------------------
// Properties by name between a control and its persisted bag; the version is the
// one the bag was saved with ("_Version", major in the high word), the control's
// own when the bag names none.
class CPropExchange {
public:
    BOOL IsLoading() const { return m_loading; }
    DWORD GetVersion() const { return m_version; }
    // The bag's value of a name, or null.
    const VARIANT* Find(LPCSTR name) const;
    void Put(LPCSTR name, const VARIANT& v);

    bool m_loading = true;
    DWORD m_version = 0;
    std::map<std::string, VARIANT> m_values;  // names without regard to case
    ~CPropExchange();
};
BOOL PX_Bool(CPropExchange* pPX, LPCSTR pszPropName, BOOL& bValue, BOOL bDefault);
BOOL PX_Short(CPropExchange* pPX, LPCSTR pszPropName, short& sValue, short sDefault);
BOOL PX_Long(CPropExchange* pPX, LPCSTR pszPropName, LONG& lValue, LONG lDefault);
BOOL PX_String(CPropExchange* pPX, LPCSTR pszPropName, CString& strValue, LPCSTR lpszDefault);

// ---- the stock font ------------------------------------------------------------
// The stock Font property is a font object reached by IDispatch: Name (DISPID 0),
// Size (2, points), Bold (3); a change made through the control's own object
// changes the control's font at once, one written back copies the values.

// ---- the control ---------------------------------------------------------------
class COleControl : public CWnd {
    DECLARE_DYNAMIC(COleControl)
public:
    COleControl();
    ~COleControl() override;

    // The COM identity; the control lives while references to it do.
    IUnknown* GetControllingUnknown();

    void InitializeIIDs(const IID* piidPrimary, const IID* piidEvents);
    void SetInitialSize(int cx, int cy);
    SIZE GetInitialSize() const { return m_initialSize; }

    virtual void DoPropExchange(CPropExchange* pPX);
    // The version of what is loaded (or saved): the bag's, dwVersionDefault when it names none.
    void ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert = TRUE);
    void ExchangeStockProps(CPropExchange* pPX);
    void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
    BOOL IsModified() const { return m_bModified; }
    void InvalidateControl(LPCRECT lpRect = nullptr, BOOL bErase = TRUE);

    // Raises an event to every connected sink: arguments by pbParams (VTS_ list):
    // I2 and I4, BOOL as int, R8 as double, BSTR as LPCSTR, references as pointers.
    void FireEvent(DISPID dispid, const char* pbParams, ...);
    void FireClick();
    // A control error for the caller of the current dispatch call.
    [[noreturn]] void ThrowError(SCODE sc, LPCSTR pszDescription = nullptr, UINT nHelpID = 0);

    // Ambient properties of the container; user mode is TRUE without a container.
    BOOL GetAmbientProperty(DISPID dwDispid, VARTYPE vtProp, void* pvProp);
    BOOL AmbientUserMode();
    virtual void OnAmbientPropertyChange(DISPID dispid);

    virtual void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid);
    // Draws the control into any DC (a memory DC too) at rcBounds.
    void DrawContent(CDC* pdc, const CRect& rcBounds);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Design-time lists of a property's values.
    virtual BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* pStrings, std::vector<DWORD>* pCookies);
    virtual BOOL OnGetPredefinedValue(DISPID dispid, DWORD dwCookie, VARIANT* lpvarOut);

    // Stock properties.
    CString GetText();
    void SetText(LPCSTR pszText);
    const CString& InternalGetText() const { return m_strText; }
    BOOL GetEnabled() { return m_bEnabled; }
    void SetEnabled(BOOL bEnabled);
    OLE_COLOR GetBackColor() { return m_clrBackColor; }
    void SetBackColor(OLE_COLOR clr);
    LPFONTDISP GetFont();
    void SetFont(LPFONTDISP pFontDisp);
    const CString& InternalGetFontName() const { return m_fontName; }
    CFont* SelectStockFont(CDC* pDC);
    virtual void OnTextChanged();
    virtual void OnEnabledChanged();
    virtual void OnBackColorChanged();
    virtual void OnFontChanged();

    // Verbs. The container's DoVerb reaches OnDoVerb: the primary verb ("Edit"),
    // show and UI activation go to OnEdit, "Properties" (verb 1, or the standard
    // properties verb) to OnProperties; FALSE: the verb failed or is unknown.
    virtual BOOL OnDoVerb(LONG iVerb, LPMSG lpMsg, HWND hWndParent, LPCRECT lpRect);
    // Activates the control for editing: its window, made in hWndParent at
    // lpRect when it has none yet, takes the focus.
    virtual BOOL OnEdit(LPMSG lpMsg, HWND hWndParent, LPCRECT lpRect);
    // Asks the container's site to show the control's property pages.
    virtual BOOL OnProperties(LPMSG lpMsg, HWND hWndParent, LPCRECT lpRect);
    // The verbs listed to the container (EnumVerbs): "Edit" and "Properties".
    virtual BOOL OnEnumVerbs(LPENUMOLEVERB* ppenumOleVerb);
    // The class ids of the control's property pages, in the order shown
    // (DECLARE_PROPPAGEIDS); none by default.
    virtual LPCLSID GetPropPageIDs(ULONG& cPropPages);

    // The window the control makes when its container activates it.
    virtual BOOL CreateControlWindow(HWND hWndParent, const RECT& rc, UINT nID, DWORD dwStyle, LPCSTR pszName);
    virtual DWORD GetMiscStatus() const { return m_miscStatus; }
    void SetMiscStatus(DWORD dw) { m_miscStatus = dw; }

    struct Com;
    friend struct Com;

protected:
    static const AFX_DISPMAP* GetThisDispatchMap();
    virtual const AFX_DISPMAP* GetDispatchMap() const;
    static const AFX_EVENTMAP* GetThisEventMap();
    virtual const AFX_EVENTMAP* GetEventMap() const;

    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnDestroy();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

    CString m_strText;
    BOOL m_bEnabled = TRUE;
    OLE_COLOR m_clrBackColor = 0x80000000 | COLOR_BTNFACE;
    CString m_fontName = "MS Sans Serif";
    int m_fontPoints = 8;
    BOOL m_fontBold = FALSE;
    CFont m_font;
    BOOL m_bModified = FALSE;
    SIZE m_initialSize{100, 50};

private:
    Com* m_com;
    struct FontObject* m_fontObject = nullptr;
    friend struct FontObject;
    void applyFont(const CString& name, int points, BOOL bold);
    IID m_iidPrimary{}, m_iidEvents{};
    DWORD m_miscStatus = 0;
    bool m_buttonDown = false;
};

// ---- verbs and property pages -----------------------------------------------------
namespace win32::activex {
// The verbs every control answers, as listed to containers and as the
// registration of an insertable control writes them (verb\N = "name,0,2").
struct ControlVerb {
    LONG verb;
    const char* name;
};
inline constexpr ControlVerb kControlVerbs[] = {{OLEIVERB_PRIMARY, "Edit"}, {1, "Properties"}};
}  // namespace win32::activex

// The standard font and colour pages, for a control's page list.
inline constexpr CLSID CLSID_CFontPropPage = CLSID_StockFontPage;
inline constexpr CLSID CLSID_CColorPropPage = CLSID_StockColorPage;

// A control's property pages: DECLARE_PROPPAGEIDS(C) in the class, then
//   BEGIN_PROPPAGEIDS(C, 2) PROPPAGEID(page) PROPPAGEID(CLSID_CFontPropPage) END_PROPPAGEIDS(C)
// where the page classes are known; the count must match the list.
#define DECLARE_PROPPAGEIDS(class_name) \
protected:                              \
    LPCLSID GetPropPageIDs(ULONG& cPropPages) override;
#define BEGIN_PROPPAGEIDS(class_name, count)              \
    LPCLSID class_name::GetPropPageIDs(ULONG& cPropPages) \
    {                                                     \
        constexpr ULONG declaredPages = count;            \
        static const CLSID pageIds[] = {
#define PROPPAGEID(clsid) clsid,
#define END_PROPPAGEIDS(class_name)                                                                  \
    };                                                                                               \
    static_assert(sizeof pageIds / sizeof pageIds[0] == declaredPages, "page count and list differ"); \
    cPropPages = declaredPages;                                                                      \
    return const_cast<LPCLSID>(pageIds);                                                             \
    }

// ---- the module and its class objects --------------------------------------------
// The module object of a control library; InitInstance runs when the library is
// first asked for a class object (FALSE: it hands out none), ExitInstance when
// it unloads after a successful start.
class COleControlModule : public CWinThread {
    DECLARE_DYNAMIC(COleControlModule)
public:
    COleControlModule();
    ~COleControlModule() override;
    BOOL InitInstance() override;
    int ExitInstance() override;
};

// The class object of a control or property-page class of this module.
class COleObjectFactoryEx : public CCmdTarget {
public:
    COleObjectFactoryEx(REFCLSID clsid, CRuntimeClass* pRuntimeClass, LPCSTR lpszProgID);
    virtual BOOL UpdateRegistry(BOOL bRegister) = 0;
    // Every class object of this module.
    static BOOL UpdateRegistryAll(BOOL bRegister = TRUE);
    static HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
    static bool AnyObjects();

    CLSID m_clsid;
    CRuntimeClass* m_pRuntimeClass;
    LPCSTR m_lpszProgID;
};

#define DECLARE_OLECREATE_EX(class_name)                                           \
public:                                                                            \
    class class_name##Factory : public COleObjectFactoryEx {                       \
    public:                                                                        \
        class_name##Factory(REFCLSID c, CRuntimeClass* r, LPCSTR p) : COleObjectFactoryEx(c, r, p) {} \
        BOOL UpdateRegistry(BOOL bRegister) override;                              \
    };                                                                             \
    static class_name##Factory factory;                                            \
    static const GUID guid;
#define IMPLEMENT_OLECREATE_EX(class_name, external_name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    const GUID class_name::guid = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};                     \
    class_name::class_name##Factory class_name::factory(class_name::guid, RUNTIME_CLASS(class_name), \
                                                        external_name);

// ---- registration ------------------------------------------------------------------
#define afxRegInsertable 0x1
#define afxRegApartmentThreading 0x2

// HKCR\CLSID\{clsid} of an in-process control of this module: type name (string
// idTypeName), InprocServer32 (apartment threading when asked), ProgID both ways,
// Control, MiscStatus (decimal), ToolboxBitmap32, TypeLib and Version; when
// insertable, Insertable (also under the ProgID) and the control's verbs.
BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, LPCSTR pszProgID, UINT idTypeName,
                                UINT idBitmap, int nRegFlags, DWORD dwMiscStatus, REFGUID tlid, WORD wVerMajor,
                                WORD wVerMinor);
BOOL AfxOleRegisterPropertyPageClass(HINSTANCE hInstance, REFCLSID clsid, LPCSTR pszProgID, UINT idTypeName,
                                     int nRegFlags);
BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCSTR pszProgID);
// The type library of resource "TYPELIB" 1 of the module, with its help folder.
BOOL AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, LPCSTR pszFileName = nullptr,
                           LPCSTR pszHelpDir = nullptr);
BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor = 0, WORD wVerMinor = 0, LCID lcid = 0);
// The module of this control library.
HINSTANCE AfxGetControlModuleInstance();

// Component categories: the category with its description (cut at 127
// characters) in locale 1033, and the class implementing it.
HRESULT CreateComponentCategory(CATID catid, LPCSTR description);
HRESULT RegisterCLSIDInCategory(REFCLSID clsid, CATID catid);
HRESULT UnRegisterCLSIDInCategory(REFCLSID clsid, CATID catid);

// ---- property pages --------------------------------------------------------------
// A property page: registered and shown empty (no page frame is built).
class COlePropertyPage : public CCmdTarget {
    DECLARE_DYNAMIC(COlePropertyPage)
public:
    COlePropertyPage(UINT idDlg, UINT idCaption) : m_idDlg(idDlg), m_idCaption(idCaption) {}
    UINT m_idDlg, m_idCaption;
};
