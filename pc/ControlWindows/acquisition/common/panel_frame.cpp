/*
 * Hosts a child dialog inside an ActiveX control and passes the control's stored properties down
 * to the widgets in that dialog. Creating the control's window makes the dialog, whose
 * initialisation connects the widgets, sizes the dialog and runs the panel's own setup; only then
 * do OnWebPage and the host name go out. Later puts and property loads take the same route while
 * the dialog is open. Widgets are reached by item id and member name through IDispatch, and a
 * failed call comes back as false or a default. The rest writes and removes the registry entries.
 */
#include "panel_frame.h"

#include "activex/oleifaces.h"
#include "dialog_scaling.h"
#include "param_binding.h"
#include "ui_style.h"

namespace {

// The control-colour requests of the dialog and of its static texts.
constexpr UINT kColorDialog = 4;
constexpr UINT kColorStatic = 6;

const COLORREF g_background = static_cast<COLORREF>(GetCvxBackgroundColor());
const COLORREF g_label = static_cast<COLORREF>(GetCvxLabelColor());

}  // namespace

COLORREF PanelBackgroundColor() { return g_background; }
COLORREF PanelLabelColor() { return g_label; }

SIZE PanelInitialSize(PanelKind kind)
{
    return kind == PanelKind::Strip ? SIZE{640, 241} : SIZE{120, 328};
}

// ---- the dialog ------------------------------------------------------------------

CPanelDlg::CPanelDlg(UINT templateId, const RECT& client)
    : m_client(client), m_background(g_background), m_label(g_label)
{
    m_nIDTemplate = templateId;
    // The dialog owns this brush for as long as its window lives: handing it back from a colour
    // request does not pass ownership to Windows.
    m_brush = ::CreateSolidBrush(m_background);
}

CPanelDlg::~CPanelDlg()
{
    // Still set only when OnDestroy never ran, for example when the window was never created;
    // OnDestroy clears the handle, so it is not deleted twice.
    if (m_brush) ::DeleteObject(m_brush);
}

BEGIN_MESSAGE_MAP(CPanelDlg, CDialog)
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_HELP, OnHelpRequest)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CPanelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Set before InitPanel, so events raised by the panel's own first property puts already pass a
    // WidgetsBound test.
    m_widgetsBound = true;
    if (ScalesToClient())
        PlaceAndScaleDialog(m_hWnd, m_client.left, m_client.top, m_client.right, m_client.bottom);
    else
        ::SetWindowPos(m_hWnd, HWND_TOP, m_client.left, m_client.top, m_client.right - m_client.left,
                       m_client.bottom - m_client.top, SWP_SHOWWINDOW);
    InitPanel();
    return TRUE;
}

bool CPanelDlg::PutWidgetProperty(UINT id, const char* name, const VARIANT& value)
{
    COleControlSite* site = win32::activex::siteOfItem(m_hWnd, id);
    if (!site || !site->m_pDispatch) return false;
    DISPID dispid = site->GetDispID(name);
    if (dispid == DISPID_UNKNOWN) return false;
    // A shallow copy: a string in it still belongs to the caller, who clears it after the call.
    VARIANT arg = value;
    // Automation expects the new value of a property put as a named argument with this id; a plain
    // positional argument can be refused.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{&arg, &named, 1, 1};
    EXCEPINFO info{};
    HRESULT hr = site->m_pDispatch->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, &info,
                                                     nullptr);
    // The caller of Invoke owns these strings. The structure starts zeroed and SysFreeString
    // accepts null, so this holds on success as well.
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    return SUCCEEDED(hr);
}

bool CPanelDlg::PutWidgetString(UINT id, const char* name, const CString& text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // Allocated here and freed by VariantClear below, whether or not the put worked.
    v.bstrVal = win32::bstrFromAnsi(text.GetString());
    const bool ok = PutWidgetProperty(id, name, v);
    VariantClear(&v);
    return ok;
}

bool CPanelDlg::PutWidgetBool(UINT id, const char* name, BOOL flag)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    // Automation's true is -1, not 1, so any nonzero BOOL is mapped rather than copied.
    v.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return PutWidgetProperty(id, name, v);
}

bool CPanelDlg::PutWidgetLong(UINT id, const char* name, long value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = static_cast<LONG>(value);
    return PutWidgetProperty(id, name, v);
}

namespace {

// The member of one widget, with its site; DISPID_UNKNOWN when it has none.
DISPID widgetMember(HWND dlg, UINT id, const char* name, COleControlSite*& site)
{
    // The site may be null on return; callers use it only after the result proved to be a real
    // member id.
    site = win32::activex::siteOfItem(dlg, id);
    if (!site || !site->m_pDispatch) return DISPID_UNKNOWN;
    return site->GetDispID(name);
}

// One call of a widget's member; false when it failed (the widget's fault is its own).
bool invokeWidget(IDispatch* d, DISPID id, WORD flags, DISPPARAMS& dp, VARIANT* result)
{
    EXCEPINFO info{};
    HRESULT hr = d->Invoke(id, IID_NULL, 0, flags, &dp, result, &info, nullptr);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    return SUCCEEDED(hr);
}

}  // namespace

long CPanelDlg::WidgetLong(UINT id, const char* name, long def)
{
    COleControlSite* site = nullptr;
    const DISPID member = widgetMember(m_hWnd, id, name, site);
    if (member == DISPID_UNKNOWN) return def;
    VARIANT r;
    VariantInit(&r);
    DISPPARAMS dp{nullptr, nullptr, 0, 0};
    long value = def;
    // The result is converted in place, so short or boolean properties can be read too. A boolean
    // true arrives as -1, which equals the declared default, so a caller that must tell true from
    // a failed read has to pass another def.
    if (invokeWidget(site->m_pDispatch, member, DISPATCH_PROPERTYGET, dp, &r) &&
        SUCCEEDED(VariantChangeType(&r, &r, 0, VT_I4)))
        value = r.lVal;
    VariantClear(&r);
    return value;
}

CString CPanelDlg::WidgetString(UINT id, const char* name)
{
    COleControlSite* site = nullptr;
    const DISPID member = widgetMember(m_hWnd, id, name, site);
    if (member == DISPID_UNKNOWN) return CString();
    VARIANT r;
    VariantInit(&r);
    DISPPARAMS dp{nullptr, nullptr, 0, 0};
    CString text;
    // No conversion here, unlike WidgetLong: a numeric property gives an empty string.
    if (invokeWidget(site->m_pDispatch, member, DISPATCH_PROPERTYGET, dp, &r) && r.vt == VT_BSTR)
        text = win32::ansiFromBstr(r.bstrVal).c_str();
    VariantClear(&r);
    return text;
}

bool CPanelDlg::CallWidget(UINT id, const char* name)
{
    COleControlSite* site = nullptr;
    const DISPID member = widgetMember(m_hWnd, id, name, site);
    if (member == DISPID_UNKNOWN) return false;
    DISPPARAMS dp{nullptr, nullptr, 0, 0};
    return invokeWidget(site->m_pDispatch, member, DISPATCH_METHOD, dp, nullptr);
}

bool CPanelDlg::CallWidgetShort(UINT id, const char* name, short arg)
{
    COleControlSite* site = nullptr;
    const DISPID member = widgetMember(m_hWnd, id, name, site);
    if (member == DISPID_UNKNOWN) return false;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2;
    v.iVal = arg;
    // A method argument is positional, so there is no named id as in a property put.
    DISPPARAMS dp{&v, nullptr, 1, 0};
    return invokeWidget(site->m_pDispatch, member, DISPATCH_METHOD, dp, nullptr);
}

bool CPanelDlg::TakeTab(MSG* pMsg) { return ::IsDialogMessageA(m_hWnd, pMsg) != FALSE; }

void CPanelDlg::ApplyHostName(const CString& host)
{
    // Results are ignored: a widget that lacks the property is passed over and the next ones still
    // get it.
    for (UINT id : ParameterWidgets()) PutWidgetString(id, "HostName", host);
}

void CPanelDlg::ApplyOnWebPage(BOOL onWebPage)
{
    for (UINT id : ParameterWidgets()) PutWidgetBool(id, "OnWebPage", onWebPage);
    // An id of 0 means the button does not follow OnWebPage, and its visibility is left alone.
    if (UINT close = CloseButtonTiedToWebPage())
        if (CWnd* w = GetDlgItem(static_cast<int>(close))) w->ShowWindow(onWebPage ? SW_HIDE : SW_SHOW);
}

HBRUSH CPanelDlg::OnCtlColor(CDC* pDC, CWnd*, UINT nCtlColor)
{
    if (nCtlColor == kColorStatic) {
        pDC->SetTextColor(m_label);
        // Without this the text would stand on a box of the default colour instead of the panel's.
        pDC->SetBkColor(m_background);
        return m_brush;
    }
    if (nCtlColor == kColorDialog) return m_brush;
    return nullptr;
}

LRESULT CPanelDlg::OnHelpRequest(WPARAM wp, LPARAM lp)
{
    // TRUE ends the request here. Otherwise the default handling passes it to the parent window,
    // so a dialog that declines help lets the control's own handler decide.
    if (AnswersHelp()) return TRUE;
    return DefWindowProc(WM_HELP, wp, lp);
}

void CPanelDlg::OnDestroy()
{
    if (m_brush) ::DeleteObject(m_brush);
    // Cleared so that the destructor, which runs later, finds nothing to delete.
    m_brush = nullptr;
}

// ---- the control -----------------------------------------------------------------

CPanelCtrl::CPanelCtrl(PanelKind kind, const char* className) : m_className(className)
{
    const SIZE s = PanelInitialSize(kind);
    SetInitialSize(s.cx, s.cy);
    // The same value is given to AfxOleRegisterControlClass below; the running control and its
    // registry entry have to agree, so change both together.
    SetMiscStatus(0x20191);
}

CPanelCtrl::~CPanelCtrl()
{
    // The window goes while the whole dialog object still exists, so a derived panel's WM_DESTROY
    // handler can run; from the base destructor it would be too late.
    if (m_dlg && m_dlg->m_hWnd) m_dlg->DestroyWindow();
    delete m_dlg;
}

BEGIN_MESSAGE_MAP(CPanelCtrl, COleControl)
ON_WM_CREATE()
ON_MESSAGE(WM_HELP, OnHelpRequest)
END_MESSAGE_MAP()

void CPanelCtrl::DoPropExchange(CPropExchange* pPX) { ExchangeHostProperties(pPX, FALSE, TRUE); }

// Saves and loads through the same calls. A binary stream holds the values without names, so the
// order of these calls is the stored layout and must not change for existing data.
void CPanelCtrl::ExchangeHostProperties(CPropExchange* pPX, BOOL autoConnectionDefault, BOOL onWebPageDefault)
{
    ExchangeVersion(pPX, 0x00010000);
    COleControl::DoPropExchange(pPX);
    PX_Bool(pPX, "AutoConnection", m_autoConnection, autoConnectionDefault);
    PX_String(pPX, "HostName", m_hostName, "");
    PX_Bool(pPX, "OnWebPage", m_onWebPage, onWebPageDefault);
    // A load that comes before the window exists only fills the members; OnCreate hands them on
    // later.
    if (pPX->IsLoading() && DialogOpen()) {
        m_dlg->ApplyOnWebPage(m_onWebPage);
        m_dlg->ApplyHostName(m_hostName);
    }
}

int CPanelCtrl::OnCreate(LPCREATESTRUCT)
{
    // The base control's window exists by now (the creation message is its).
    CRect client;
    GetClientRect(&client);
    m_dlg = MakeDialog(client);
    // InitPanel runs inside Create, so it finishes before the widgets get OnWebPage and the host
    // name below. Returning -1 cancels the control's window; m_dlg stays set and the destructor
    // deletes it.
    if (!m_dlg || !m_dlg->Create(m_dlg->m_nIDTemplate, this)) return -1;
    if (AppliesOnWebPageAtCreation()) m_dlg->ApplyOnWebPage(m_onWebPage);
    if (AppliesHostNameAtCreation()) m_dlg->ApplyHostName(m_hostName);
    SetText(m_className);
    return 0;
}

BOOL CPanelCtrl::PreTranslateMessage(MSG* pMsg)
{
    // The dialog sees Tab before the base class, so focus can move between its widgets; a Tab it
    // does not take goes on as usual.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && DialogOpen())
        if (m_dlg->TakeTab(pMsg)) return TRUE;
    return COleControl::PreTranslateMessage(pMsg);
}

LRESULT CPanelCtrl::OnHelpRequest(WPARAM wp, LPARAM lp)
{
    if (AnswersHelp()) return TRUE;
    return DefWindowProc(WM_HELP, wp, lp);
}

void CPanelCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    // The same colour as the dialog's brush, so any area the dialog leaves uncovered does not
    // stand out.
    pdc->FillSolidRect(&rcBounds, g_background);
}

void CPanelCtrl::SetOnWebPage(BOOL v)
{
    // Stored even without a dialog, so that a dialog created later can be given it.
    m_onWebPage = v;
    if (DialogOpen()) m_dlg->ApplyOnWebPage(v);
    SetModifiedFlag();
}

void CPanelCtrl::SetHostname(LPCSTR v)
{
    m_hostName = v ? v : "";
    // An empty name leaves the widgets on the host they have, unless the panel hands it on.
    if (DialogOpen() && (!m_hostName.IsEmpty() || AppliesEmptyHostName())) m_dlg->ApplyHostName(m_hostName);
    // Runs even when the name was not handed to the widgets.
    OnHostNameChanged();
    SetModifiedFlag();
}

// The flag itself is not sent to the widgets. Any put, even of the same value, sends OnWebPage and
// the host name again, and here an empty name is not held back as it is in SetHostname.
void CPanelCtrl::SetAutoConnection(BOOL v)
{
    m_autoConnection = v;
    if (DialogOpen()) {
        m_dlg->ApplyOnWebPage(m_onWebPage);
        m_dlg->ApplyHostName(m_hostName);
    }
    SetModifiedFlag();
}

void CPanelCtrl::AboutBox()
{
    CDialog about(1, this);
    about.DoModal();
}

void CPanelCtrl::SetNotSupported(LONG)
{
    // Leaves by an exception that reaches the automation caller as an error; the value is ignored.
    ThrowError(static_cast<SCODE>(0x800A017F), "Set not supported");
}

// ---- registration ----------------------------------------------------------------

BOOL PanelUpdateControlRegistry(const COleObjectFactoryEx& f, LPCSTR progId, UINT typeNameString, bool insertable,
                                REFGUID typeLib, BOOL bRegister)
{
    // Removal needs just the class id and ProgID; the other arguments matter only when
    // registering.
    if (!bRegister) return AfxOleUnregisterClass(f.m_clsid, progId);
    const int flags = afxRegApartmentThreading | (insertable ? afxRegInsertable : 0);
    return AfxOleRegisterControlClass(AfxGetControlModuleInstance(), f.m_clsid, progId, typeNameString, 1, flags,
                                      0x20191, typeLib, 1, 0);
}

BOOL CPanelPageFactory::UpdateRegistry(BOOL bRegister)
{
    if (!bRegister) return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
    return AfxOleRegisterPropertyPageClass(AfxGetControlModuleInstance(), m_clsid, m_lpszProgID, m_typeNameString,
                                           afxRegApartmentThreading);
}

HRESULT PanelUpdateServerRegistry(REFGUID typeLib, const std::vector<const COleObjectFactoryEx*>& controls,
                                  bool safeCategories, BOOL bRegister)
{
    if (!bRegister) {
        if (!AfxOleUnregisterTypeLib(typeLib)) return SELFREG_E_TYPELIB;
        // Covers every factory in the module, property pages included, without using the controls
        // list.
        return COleObjectFactoryEx::UpdateRegistryAll(FALSE) ? S_OK : SELFREG_E_CLASS;
    }
    if (!AfxOleRegisterTypeLib(AfxGetControlModuleInstance(), typeLib)) return SELFREG_E_TYPELIB;
    if (!COleObjectFactoryEx::UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
    if (!safeCategories) return S_OK;
    // The categories must exist before classes are entered in them.
    if (FAILED(CreateComponentCategory(CATID_SafeForScripting, "Controls that are safely scriptable")) ||
        FAILED(CreateComponentCategory(CATID_SafeForInitializing, "Controls safely initializable from persistent data")))
        return SELFREG_E_CLASS;
    for (const COleObjectFactoryEx* f : controls)
        if (FAILED(RegisterCLSIDInCategory(f->m_clsid, CATID_SafeForScripting)) ||
            FAILED(RegisterCLSIDInCategory(f->m_clsid, CATID_SafeForInitializing)))
            return SELFREG_E_CLASS;
    return S_OK;
}

// Writes value only on success, so a caller's preset survives a failed read. The conversion takes
// other types too: the string "12" gives 12, while "abc" returns false.
bool ReadServedLong(const CParamBinding* binding, long& value)
{
    if (!binding || !binding->m_param || !binding->m_param->IsConnected()) return false;
    VARIANT v, n;
    VariantInit(&v);
    VariantInit(&n);
    if (binding->m_param->GetValue(v, -1) != 0) return false;
    const bool ok = SUCCEEDED(VariantChangeType(&n, &v, 0, VT_I4));
    VariantClear(&v);
    if (ok) value = n.lVal;
    return ok;
}
