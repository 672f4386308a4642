// The interfaces between an ActiveX control and its container: the ones our
// controls and containers use, each with only the members they call.
#pragma once

#include "com/connection.h"
#include "com/dispatch.h"
#include "com/guid.h"
#include "com/objbase.h"
#include "com/unknown.h"
#include "base/text.h"
#include "gdi/gdi.h"
#include "user/input.h"

// Standard dispatch ids of stock members and ambient properties.
#define DISPID_BACKCOLOR (-501)
#define DISPID_FONT (-512)
#define DISPID_ENABLED (-514)
#define DISPID_TEXT (-517)
#define DISPID_CAPTION (-518)
#define DISPID_ABOUTBOX (-552)
#define DISPID_CLICK (-600)
#define DISPID_AMBIENT_USERMODE (-709)
#define DISPID_AMBIENT_UIDEAD (-710)

// OLEMISC flags of a control's registration.
#define OLEMISC_RECOMPOSEONRESIZE 0x1
#define OLEMISC_CANTLINKINSIDE 0x10
#define OLEMISC_INSIDEOUT 0x80
#define OLEMISC_ACTIVATEWHENVISIBLE 0x100
#define OLEMISC_INVISIBLEATRUNTIME 0x400
#define OLEMISC_SIMPLEFRAME 0x10000
#define OLEMISC_SETCLIENTSITEFIRST 0x20000



using CATID = GUID;
using REFCATID = const GUID&;

struct IOleClientSite : IUnknown {
    // The control's window is gone (destroyed by whoever): the site lets go of it.
    virtual HRESULT OnControlWindowGone() = 0;
};

// One verb as a container shows it: the verb number, its name (CoTaskMemAlloc'd by
// the enumerator, freed by the caller), menu flags and attributes.
struct OLEVERB {
    LONG lVerb;
    LPOLESTR lpszVerbName;
    DWORD fuFlags;
    DWORD grfAttribs;
};
#define OLEVERBATTRIB_ONCONTAINERMENU 0x2

struct IEnumOLEVERB : IUnknown {
    virtual HRESULT Next(ULONG celt, OLEVERB* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumOLEVERB** ppenum) = 0;
};
using LPENUMOLEVERB = IEnumOLEVERB*;

struct IOleObject : IUnknown {
    virtual HRESULT SetClientSite(IOleClientSite* pClientSite) = 0;
    virtual HRESULT GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) = 0;
    // In-place activation: the control makes its window, a child of hwndParent
    // with that id and style in lprcPosRect.
    virtual HRESULT DoVerb(LONG iVerb, MSG* lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                           LPCRECT lprcPosRect) = 0;
    virtual HRESULT Close(DWORD dwSaveOption) = 0;
    // The verbs the object offers; OLE_S_USEREG: those its registration lists.
    virtual HRESULT EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) = 0;
};
#define OLEIVERB_PRIMARY 0
#define OLEIVERB_SHOW (-1)
#define OLEIVERB_UIACTIVATE (-4)
#define OLEIVERB_INPLACEACTIVATE (-5)
#define OLEIVERB_PROPERTIES (-7)
#define OLE_S_USEREG (static_cast<HRESULT>(0x00040000L))
#define OLEOBJ_S_INVALIDVERB (static_cast<HRESULT>(0x00040180L))

// What a control asks of its container's site: to show the control's property frame.
struct IOleControlSite : IUnknown {
    virtual HRESULT ShowPropertyFrame() = 0;
};

// The class ids of an object's property pages.
struct CAUUID {
    ULONG cElems;
    GUID* pElems;  // CoTaskMemAlloc'd
};
struct ISpecifyPropertyPages : IUnknown {
    virtual HRESULT GetPages(CAUUID* pPages) = 0;
};

struct IOleInPlaceActiveObject : IUnknown {
    virtual HRESULT GetWindow(HWND* phwnd) = 0;
    // S_OK: the control took the message; S_FALSE: the container goes on with it.
    virtual HRESULT TranslateAccelerator(MSG* lpmsg) = 0;
};

// The control drawn into any DC (a memory DC for printing or a capture).
struct IViewObject : IUnknown {
    virtual HRESULT Draw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, void* ptd, HDC hdcTargetDev, HDC hdcDraw,
                         LPCRECT lprcBounds, LPCRECT lprcWBounds, void* pfnContinue, ULONG_PTR dwContinue) = 0;
};

// The ambient properties the container answers (IDispatch of the client site)
// and a control's notification that its properties changed.
struct IOleControl : IUnknown {
    virtual HRESULT OnAmbientPropertyChange(DISPID dispID) = 0;
};

struct IPropertyBag : IUnknown {
    virtual HRESULT Read(LPCOLESTR pszPropName, VARIANT* pVar, IUnknown* pErrorLog) = 0;
    virtual HRESULT Write(LPCOLESTR pszPropName, VARIANT* pVar) = 0;
};

struct IPersistPropertyBag : IUnknown {
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag* pPropBag, IUnknown* pErrorLog) = 0;
    virtual HRESULT Save(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL fSaveAllProperties) = 0;
};

struct CALPOLESTR {
    ULONG cElems;
    LPOLESTR* pElems;  // CoTaskMemAlloc'd, each string too
};
struct CADWORD {
    ULONG cElems;
    DWORD* pElems;
};

// A property's predefined values for a property browser (design mode).
struct IPerPropertyBrowsing : IUnknown {
    virtual HRESULT GetPredefinedStrings(DISPID dispID, CALPOLESTR* pCaStringsOut, CADWORD* pCaCookiesOut) = 0;
    virtual HRESULT GetPredefinedValue(DISPID dispID, DWORD dwCookie, VARIANT* pVarOut) = 0;
};

struct CATEGORYINFO {
    CATID catid;
    LCID lcid;
    OLECHAR szDescription[128];
};

struct ICatRegister : IUnknown {
    virtual HRESULT RegisterCategories(ULONG cCategories, CATEGORYINFO rgCategoryInfo[]) = 0;
    virtual HRESULT UnRegisterCategories(ULONG cCategories, CATID rgcatid[]) = 0;
    virtual HRESULT RegisterClassImplCategories(REFCLSID rclsid, ULONG cCategories, CATID rgcatid[]) = 0;
    virtual HRESULT UnRegisterClassImplCategories(REFCLSID rclsid, ULONG cCategories, CATID rgcatid[]) = 0;
};

inline constexpr IID IID_IOleClientSite = {0x00000118, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleObject = {0x00000112, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObject = {0x0000010D, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceActiveObject = {0x00000117, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IEnumOLEVERB = {0x00000104, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleControlSite = {0xB196B289, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_ISpecifyPropertyPages = {0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
// The system's standard property pages for font and colour properties.
inline constexpr CLSID CLSID_StockFontPage = {0x7EBDAAE0, 0x8120, 0x11CF, {0x89, 0x9F, 0x00, 0xAA, 0x00, 0x68, 0x8B, 0x10}};
inline constexpr CLSID CLSID_StockColorPage = {0x7EBDAAE1, 0x8120, 0x11CF, {0x89, 0x9F, 0x00, 0xAA, 0x00, 0x68, 0x8B, 0x10}};
inline constexpr IID IID_IPropertyBag = {0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr IID IID_IPersistPropertyBag = {0x37D84F60, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr IID IID_IOleControl = {0xB196B288, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IPerPropertyBrowsing = {0x376BD3AA, 0x3845, 0x101B, {0x84, 0xED, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
inline constexpr IID IID_ICatRegister = {0x0002E012, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IFontDisp = {0xBEF6E003, 0xA874, 0x101A, {0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};
// The two published categories of controls safe for scripting and for initialisation.
inline constexpr CATID CATID_SafeForScripting = {0x7DD95801, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};
inline constexpr CATID CATID_SafeForInitializing = {0x7DD95802, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};

WIN32_DECLARE_IID(IOleClientSite, IID_IOleClientSite)
WIN32_DECLARE_IID(IOleObject, IID_IOleObject)
WIN32_DECLARE_IID(IOleInPlaceActiveObject, IID_IOleInPlaceActiveObject)
WIN32_DECLARE_IID(IOleControl, IID_IOleControl)
WIN32_DECLARE_IID(IEnumOLEVERB, IID_IEnumOLEVERB)
WIN32_DECLARE_IID(IOleControlSite, IID_IOleControlSite)
WIN32_DECLARE_IID(ISpecifyPropertyPages, IID_ISpecifyPropertyPages)
WIN32_DECLARE_IID(IViewObject, IID_IViewObject)
WIN32_DECLARE_IID(IPropertyBag, IID_IPropertyBag)
WIN32_DECLARE_IID(IPersistPropertyBag, IID_IPersistPropertyBag)
WIN32_DECLARE_IID(ICatRegister, IID_ICatRegister)
WIN32_DECLARE_IID(IPerPropertyBrowsing, IID_IPerPropertyBrowsing)

// The component-category manager of the registry (HKCR\Component Categories and
// each class's Implemented Categories).
HRESULT AfxCreateCatRegister(ICatRegister** ppcr);
