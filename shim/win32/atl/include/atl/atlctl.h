// ATL's windowed controls: CComControl (a CWindowImpl window with a client site,
// drawn through OnDraw) and the interfaces a container uses: IOleObjectImpl
// (client site, misc status from the registration, in-place activation, close),
// IOleInPlaceActiveObjectImpl and IOleControlImpl.
#pragma once

#include "activex/oleifaces.h"
#include "atl/atlwin.h"

#define DVASPECT_CONTENT 1

// What OnDraw draws into: the window's DC and its client rectangle.
struct ATL_DRAWINFO {
    UINT cbSize;
    DWORD dwDrawAspect;
    LONG lindex;
    HDC hdcDraw;
    const RECT* prcBounds;
    const RECT* prcWBounds;
};

class CComControlBase {
public:
    explicit CComControlBase(HWND& h) : m_hWndCD(h) {}
    virtual ~CComControlBase() = default;

    // The control's window (a child of hWndParent in rcPos).
    virtual HWND CreateControlWindow(HWND hWndParent, RECT& rcPos) = 0;

    HRESULT IOleObject_SetClientSite(IOleClientSite* pClientSite)
    {
        m_spClientSite = pClientSite;
        return S_OK;
    }
    // The window, made once: a control active already keeps its window.
    HRESULT InPlaceActivate(HWND hWndParent, const RECT* prcPosRect)
    {
        if (!prcPosRect) return E_INVALIDARG;
        RECT rc = *prcPosRect;
        if (!m_hWndCD && !CreateControlWindow(hWndParent, rc)) return E_FAIL;
        m_rcPos = rc;
        m_bInPlaceActive = true;
        return S_OK;
    }
    HRESULT OnDraw(ATL_DRAWINFO&) { return S_OK; }
    // TRUE: the control took the key message, hRet is the answer.
    BOOL PreTranslateAccelerator(LPMSG, HRESULT&) { return FALSE; }
    HRESULT FireViewChange()
    {
        if (m_hWndCD) ::InvalidateRect(m_hWndCD, nullptr, TRUE);
        return S_OK;
    }

    CComPtr<IOleClientSite> m_spClientSite;
    HWND& m_hWndCD;
    RECT m_rcPos{};
    bool m_bInPlaceActive = false;
    bool m_bWindowOnly = true;
};

template <class T, class WinBase = CWindowImpl<T>>
class ATL_NO_VTABLE CComControl : public CComControlBase, public WinBase {
public:
    CComControl() : CComControlBase(this->m_hWnd) {}
    // A control that goes with its window still there takes the window along.
    ~CComControl() override
    {
        if (!this->m_hWnd) return;
        this->DestroyUnbound();
        if (m_spClientSite) m_spClientSite->OnControlWindowGone();
    }

    HWND CreateControlWindow(HWND hWndParent, RECT& rcPos) override
    {
        return static_cast<T*>(this)->Create(hWndParent, rcPos);
    }

    BEGIN_MSG_MAP(CComControl)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

    LRESULT OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        PAINTSTRUCT ps{};
        HDC hdc = wParam ? reinterpret_cast<HDC>(wParam) : ::BeginPaint(this->m_hWnd, &ps);
        RECT rc{};
        ::GetClientRect(this->m_hWnd, &rc);
        ATL_DRAWINFO di{sizeof(ATL_DRAWINFO), DVASPECT_CONTENT, -1, hdc, &rc, nullptr};
        static_cast<T*>(this)->OnDraw(di);
        if (!wParam) ::EndPaint(this->m_hWnd, &ps);
        return 0;
    }

protected:
    // The container's record of the window goes with it.
    void WindowGone(HWND) override
    {
        m_bInPlaceActive = false;
        if (m_spClientSite) m_spClientSite->OnControlWindowGone();
    }
};

template <class T>
class ATL_NO_VTABLE IOleObjectImpl : public IOleObject {
public:
    HRESULT SetClientSite(IOleClientSite* pClientSite) override
    {
        return static_cast<T*>(this)->IOleObject_SetClientSite(pClientSite);
    }
    // What the class's registration says (its MiscStatus key).
    HRESULT GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) override
    {
        return OleRegGetMiscStatus(T::GetObjectCLSID(), dwAspect, pdwStatus);
    }
    HRESULT DoVerb(LONG iVerb, MSG*, IOleClientSite* pActiveSite, LONG, HWND hwndParent,
                   LPCRECT lprcPosRect) override
    {
        T* pT = static_cast<T*>(this);
        if (iVerb != OLEIVERB_INPLACEACTIVATE) return E_NOTIMPL;
        if (pActiveSite && pActiveSite != pT->m_spClientSite.p) pT->IOleObject_SetClientSite(pActiveSite);
        return pT->InPlaceActivate(hwndParent, lprcPosRect);
    }
    HRESULT Close(DWORD) override
    {
        T* pT = static_cast<T*>(this);
        if (pT->m_hWndCD) ::DestroyWindow(pT->m_hWndCD);
        pT->m_bInPlaceActive = false;
        pT->IOleObject_SetClientSite(nullptr);
        return S_OK;
    }
    HRESULT EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) override
    {
        if (!ppEnumOleVerb) return E_POINTER;
        *ppEnumOleVerb = nullptr;
        return OLE_S_USEREG;
    }
};

template <class T>
class ATL_NO_VTABLE IOleInPlaceActiveObjectImpl : public IOleInPlaceActiveObject {
public:
    HRESULT GetWindow(HWND* phwnd) override
    {
        if (!phwnd) return E_POINTER;
        *phwnd = static_cast<T*>(this)->m_hWndCD;
        return *phwnd ? S_OK : E_FAIL;
    }
    HRESULT TranslateAccelerator(MSG* pMsg) override
    {
        if (!pMsg) return E_POINTER;
        HRESULT hRet = S_OK;
        return static_cast<T*>(this)->PreTranslateAccelerator(pMsg, hRet) ? hRet : S_FALSE;
    }
};

template <class T>
class ATL_NO_VTABLE IOleControlImpl : public IOleControl {
public:
    HRESULT OnAmbientPropertyChange(DISPID) override { return S_OK; }
};
