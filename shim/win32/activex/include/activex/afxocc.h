// The container side of ActiveX: containment for the program's windows and
// dialog templates, control sites, late-bound calls, dispatch drivers and event
// sink maps.
#pragma once

#include <cstdarg>
#include <vector>

#include "activex/oleifaces.h"
#include "activex/olexcept.h"
#include "activex/variant_args.h"
#include "mfc/wnd.h"

// Lets windows host controls and dialog templates carry ActiveX items; before it
// a template with one is refused.
void AfxEnableControlContainer();

namespace win32::activex {
// The container's ambient user mode (TRUE: run mode; FALSE: design mode) for
// the controls it creates and those it hosts already.
void setAmbientUserMode(BOOL userMode);
BOOL ambientUserMode();
// The site of the control whose window that is, or null.
COleControlSite* siteOfWindow(HWND hWnd);
// The site of a dialog's control item by its id, also of one invisible at run
// time (which has no window to look it up by), or null.
COleControlSite* siteOfItem(HWND dialog, UINT id);
}  // namespace win32::activex

// ---- event sink maps -----------------------------------------------------------
struct AFX_EVENTSINKMAP_ENTRY {
    UINT idFirst, idLast;
    DISPID dispid;
    const char* params;
    BOOL (*call)(CCmdTarget& target, UINT id, win32::activex::Arg* args);
    size_t count;  // the handler's parameters after the window id of a range
};
struct AFX_EVENTSINKMAP {
    const AFX_EVENTSINKMAP* (*pfnGetBaseMap)();
    const AFX_EVENTSINKMAP_ENTRY* lpEntries;
};

namespace win32::activex {

template <auto Fn, bool Range>
struct SinkThunk;
template <class C, class R, class... A, R (C::*Fn)(A...)>
struct SinkThunk<Fn, false> {
    static constexpr size_t count = sizeof...(A);
    static BOOL call(CCmdTarget& t, UINT, Arg* args) { return run(t, args, std::make_index_sequence<sizeof...(A)>()); }
    template <size_t... I>
    static BOOL run(CCmdTarget& t, Arg* args, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>) {
            (static_cast<C&>(t).*Fn)(ArgOf<Plain<A>>::get(args[I])...);
            return TRUE;
        } else {
            return (static_cast<C&>(t).*Fn)(ArgOf<Plain<A>>::get(args[I])...) ? TRUE : FALSE;
        }
    }
};
template <class C, class R, class... A, R (C::*Fn)(UINT, A...)>
struct SinkThunk<Fn, true> {
    static constexpr size_t count = sizeof...(A);
    static BOOL call(CCmdTarget& t, UINT id, Arg* args)
    {
        return run(t, id, args, std::make_index_sequence<sizeof...(A)>());
    }
    template <size_t... I>
    static BOOL run(CCmdTarget& t, UINT id, Arg* args, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>) {
            (static_cast<C&>(t).*Fn)(id, ArgOf<Plain<A>>::get(args[I])...);
            return TRUE;
        } else {
            return (static_cast<C&>(t).*Fn)(id, ArgOf<Plain<A>>::get(args[I])...) ? TRUE : FALSE;
        }
    }
};

}  // namespace win32::activex

#define DECLARE_EVENTSINK_MAP()                                  \
public:                                                          \
    const AFX_EVENTSINKMAP* GetEventSinkMap() const override;    \
                                                                 \
protected:                                                       \
    static const AFX_EVENTSINKMAP* GetThisEventSinkMap();

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                              \
    const AFX_EVENTSINKMAP* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); } \
    const AFX_EVENTSINKMAP* theClass::GetThisEventSinkMap()                                   \
    {                                                                                         \
        using TheBaseClass = baseClass;                                                       \
        static const AFX_EVENTSINKMAP_ENTRY entries[] = {
#define END_EVENTSINK_MAP()                                                          \
    {0, 0, 0, nullptr, nullptr, 0}};                                                  \
    static const AFX_EVENTSINKMAP map = {&TheBaseClass::GetThisEventSinkMap, entries}; \
    return &map;                                                                     \
    }
// Handler (arguments...) of event dispid of the control with that window id.
#define ON_EVENT(theClass, id, dispid, pfn, vtsParams)                                             \
    {id, id, dispid, vtsParams, &win32::activex::SinkThunk<&theClass::pfn, false>::call,            \
     win32::activex::SinkThunk<&theClass::pfn, false>::count},
// Handler (window id, arguments...) of event dispid of the controls idFirst to idLast.
#define ON_EVENT_RANGE(theClass, idFirst, idLast, dispid, pfn, vtsParams)                          \
    {idFirst, idLast, dispid, vtsParams, &win32::activex::SinkThunk<&theClass::pfn, true>::call,    \
     win32::activex::SinkThunk<&theClass::pfn, true>::count},

// ---- sites and drivers -----------------------------------------------------------
// The container's record of one control: its IDispatch, its window, its events.
class COleControlSite {
public:
    COleControlSite(HWND hWndContainer, UINT nID, CWnd* pWrapper);
    ~COleControlSite();

    // Creates the control, loads its persisted bag (propertybag format) and, unless
    // it is invisible at run time in user mode, its window. S_OK or the failure.
    HRESULT CreateControl(REFCLSID clsid, LPCSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                          const void* pPersist, size_t nPersist);
    void DestroyControl();

    void InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                       va_list argList);
    void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp);
    void SetPropertyV(DISPID dwDispID, VARTYPE vtProp, va_list argList);
    // The DISPID of a member name (any case, LCID 0x800), DISPID_UNKNOWN when none.
    DISPID GetDispID(LPCSTR pszName);
    // Gives the control the message first (IOleInPlaceActiveObject); TRUE: taken.
    BOOL TranslateAccelerator(MSG* pMsg);
    DWORD GetMiscStatus() const { return m_dwMiscStatus; }

    IDispatch* m_pDispatch = nullptr;
    IOleObject* m_pObject = nullptr;
    HWND m_hWnd = nullptr;
    HWND m_hWndContainer;
    UINT m_nID;
    CWnd* m_pWndCtrl;  // the program's object of the control window, or null
    DWORD m_dwMiscStatus = 0;
    CLSID m_clsid{};

    struct Impl;
    Impl* m_impl;

private:
    void windowGone();
    void dispatchEvent(DISPID id, DISPPARAMS* params);
};

// A late-bound driver of one IDispatch.
class COleDispatchDriver {
public:
    COleDispatchDriver() = default;
    explicit COleDispatchDriver(IDispatch* lpDispatch, BOOL bAutoRelease = TRUE)
        : m_lpDispatch(lpDispatch), m_bAutoRelease(bAutoRelease) {}
    COleDispatchDriver(const COleDispatchDriver&) = delete;
    COleDispatchDriver& operator=(const COleDispatchDriver&) = delete;
    ~COleDispatchDriver() { ReleaseDispatch(); }

    void AttachDispatch(IDispatch* lpDispatch, BOOL bAutoRelease = TRUE)
    {
        ReleaseDispatch();
        m_lpDispatch = lpDispatch;
        m_bAutoRelease = bAutoRelease;
    }
    IDispatch* DetachDispatch()
    {
        IDispatch* d = m_lpDispatch;
        m_lpDispatch = nullptr;
        return d;
    }
    void ReleaseDispatch()
    {
        if (m_lpDispatch && m_bAutoRelease) m_lpDispatch->Release();
        m_lpDispatch = nullptr;
    }
    void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
    void InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                       va_list argList);
    void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const;
    void SetProperty(DISPID dwDispID, VARTYPE vtProp, ...);

    IDispatch* m_lpDispatch = nullptr;
    BOOL m_bAutoRelease = TRUE;
};
