// The frame every panel control is built on: the control with its host
// properties and window creation, the child dialog stretched over it, the
// colours, the events by their fixed numbers and the self-registration.
#pragma once

#include <vector>

#include "activex/afxctl.h"
#include "activex/afxocc.h"
#include "mfc/dialog.h"

// The fixed initial sizes of the two kinds of control window, in pixels.
enum class PanelKind { LowerRight, Strip };
SIZE PanelInitialSize(PanelKind kind);

// The panel dialog: created from its template as a child of the control, placed
// and scaled to the control's client rectangle.
class CPanelDlg : public CDialog {
public:
    CPanelDlg(UINT templateId, const RECT& client);
    ~CPanelDlg() override;

    // The base initialisation, then placing and scaling, then the panel's own.
    BOOL OnInitDialog() override;

    // The parameter widgets that take the host name and OnWebPage, in the
    // order the panel hands them on.
    virtual std::vector<UINT> ParameterWidgets() const { return {}; }
    // The panel's Close button when its visibility follows OnWebPage, else 0.
    virtual UINT CloseButtonTiedToWebPage() const { return 0; }

    virtual void ApplyHostName(const CString& host);
    virtual void ApplyOnWebPage(BOOL onWebPage);

    // A property put on one widget by name; false when it lacks the name.
    bool PutWidgetProperty(UINT id, const char* name, const VARIANT& value);
    bool PutWidgetString(UINT id, const char* name, const CString& text);
    bool PutWidgetBool(UINT id, const char* name, BOOL flag);
    bool PutWidgetLong(UINT id, const char* name, long value);
    // A property read from one widget by name; def when it lacks the name.
    long WidgetLong(UINT id, const char* name, long def = -1);
    CString WidgetString(UINT id, const char* name);
    // A method of one widget by name, without arguments or with one short.
    bool CallWidget(UINT id, const char* name);
    bool CallWidgetShort(UINT id, const char* name, short arg);
    // The Tab key the control hands over first; true when the dialog took it.
    virtual bool TakeTab(MSG* pMsg);

    COLORREF BackgroundColor() const { return m_background; }
    COLORREF LabelColor() const { return m_label; }
    const RECT& ClientRect() const { return m_client; }
    // True from the end of the base initialisation on: events a widget raises
    // while it connects come before and change nothing.
    bool WidgetsBound() const { return m_widgetsBound; }

protected:
    virtual void InitPanel() {}
    // False for a dialog only moved and sized over the control: its children
    // keep their template sizes.
    virtual bool ScalesToClient() const { return true; }
    // The window help request is answered without opening anything.
    virtual bool AnswersHelp() const { return true; }

    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    LRESULT OnHelpRequest(WPARAM, LPARAM);
    void OnDestroy();

    RECT m_client;
    COLORREF m_background;
    COLORREF m_label;
    HBRUSH m_brush = nullptr;
    bool m_widgetsBound = false;

    DECLARE_MESSAGE_MAP()
};

// The panel control. A panel names its class, kind and dialog; its dispatch
// map lists the frame's members it offers with the panel's dispatch numbers.
class CPanelCtrl : public COleControl {
public:
    CPanelCtrl(PanelKind kind, const char* className);
    ~CPanelCtrl() override;

    void DoPropExchange(CPropExchange* pPX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    BOOL GetOnWebPage() { return m_onWebPage; }
    void SetOnWebPage(BOOL v);
    CString GetHostname() { return m_hostName; }
    void SetHostname(LPCSTR v);
    BOOL GetAutoConnection() { return m_autoConnection; }
    void SetAutoConnection(BOOL v);
    void AboutBox();
    void SetNotSupported(LONG);

    // The six events by their fixed numbers.
    void FireCloseControl() { FireEvent(1, VTS_NONE); }
    void FireCloseAndLink(LPCSTR next, LONG action) { FireEvent(2, VTS_BSTR VTS_I4, next, action); }
    void FireUnassignMPK(LONG which) { FireEvent(3, VTS_I4, which); }

    CPanelDlg* Dialog() const { return m_dlg; }
    bool DialogOpen() const { return m_dlg && m_dlg->m_hWnd; }

protected:
    virtual CPanelDlg* MakeDialog(const RECT& client) = 0;
    // False for the panel that hands the host name on only through its setters.
    virtual bool AppliesHostNameAtCreation() const { return true; }
    // False for the panel whose widgets keep their template's OnWebPage until it is set.
    virtual bool AppliesOnWebPageAtCreation() const { return true; }
    virtual bool AnswersHelp() const { return true; }
    // Called after the frame's part of a Hostname put (the dialog may be absent).
    virtual void OnHostNameChanged() {}
    // True for the panels that hand an empty host name on as well.
    virtual bool AppliesEmptyHostName() const { return false; }

    // The version 1.0 exchange of AutoConnection, "HostName" and OnWebPage with
    // the panel's own defaults; a load while the dialog exists hands OnWebPage
    // and the host name on to the widgets.
    void ExchangeHostProperties(CPropExchange* pPX, BOOL autoConnectionDefault, BOOL onWebPageDefault);

    int OnCreate(LPCREATESTRUCT lpcs);
    LRESULT OnHelpRequest(WPARAM, LPARAM);
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;

    const char* m_className;
    CPanelDlg* m_dlg = nullptr;
    BOOL m_onWebPage = TRUE;
    BOOL m_autoConnection = FALSE;
    CString m_hostName;

    DECLARE_MESSAGE_MAP()
};

// Registration of one panel control class: its ProgID, type name (string
// typeNameString), misc status 0x20191, apartment threading, the type library
// at 1.0, insertable or not, and its empty "General" page.
BOOL PanelUpdateControlRegistry(const COleObjectFactoryEx& f, LPCSTR progId, UINT typeNameString, bool insertable,
                                REFGUID typeLib, BOOL bRegister);
// The class object of a control's empty property page ("General"): registered
// with the control's file, never made here.
class CPanelPageFactory : public COleObjectFactoryEx {
public:
    CPanelPageFactory(REFCLSID clsid, LPCSTR progId, UINT typeNameString)
        : COleObjectFactoryEx(clsid, nullptr, progId), m_typeNameString(typeNameString)
    {
    }
    BOOL UpdateRegistry(BOOL bRegister) override;

private:
    UINT m_typeNameString;
};

// DllRegisterServer or DllUnregisterServer of a panel file: the type library,
// every class, then (safeCategories) the two published categories for every
// control of the file.
HRESULT PanelUpdateServerRegistry(REFGUID typeLib, const std::vector<const COleObjectFactoryEx*>& controls,
                                  bool safeCategories, BOOL bRegister);

// The module's colours, read once when it is loaded.
COLORREF PanelBackgroundColor();
COLORREF PanelLabelColor();

class CParamBinding;
// A bound parameter's value as the server has it (read as a VARIANT): false when
// the binding has no connected parameter or the read fails. The client's
// enumeration cache would give 0 for a parameter it never got.
bool ReadServedLong(const CParamBinding* binding, long& value);
