// The external attenuation panel: the attenuation in front of the selected
// channel as a ratio and in decibels, the two on the two knobs, and "1:1" to
// set the ratio back to unity.
#include "entry_points.h"
#include "lambrisk.h"
#include "panel_frame.h"
#include "selection_follower.h"
#include "ui_style.h"

namespace {

// Dialog 201's items.
constexpr UINT kSource = 208, kRatio = 206, kDecibels = 207, kUnityLabel = 214, kUnity = 212, kLastSelected = 213,
               kClose = 211;
constexpr long kHelp = 393310;

class CLambriskCtrl;

// The source selector, the host's notification and InitPanel all feed one follower, which keeps
// both displays on the same channel. OnUnity then needs no channel of its own: it writes through
// the ratio display, wherever that currently points.
class CLambriskDlg : public CPanelDlg {
public:
    CLambriskDlg(CLambriskCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}

    // The enumeration keeps the host and web-page setting of its template.
    std::vector<UINT> ParameterWidgets() const override { return {kRatio, kDecibels, kSource}; }
    UINT CloseButtonTiedToWebPage() const override { return kClose; }
    void ApplyOnWebPage(BOOL onWebPage) override;

    void Announce(long show) { m_follower.Notify(*this, show); }
    // Goes to the two displays alone; the source selector is in ParameterWidgets but takes no part
    // in this.
    void SuppressActivation(short suppress)
    {
        for (UINT id : {kRatio, kDecibels}) CallWidgetShort(id, "DiscardActivation", suppress);
    }

protected:
    void InitPanel() override
    {
        // Sets the starting channel from the last-selected widget. Without it the displays would
        // stay on their template's element until the selector or the host reported something.
        m_follower.Follow(*this, CSelectionFollower::SelectedChannel(*this, kLastSelected));
        // The font is kept in a member because the label goes on drawing with the handle;
        // OnDestroy frees it.
        GetBoldCFont(&m_bold);
        ::SendMessageA(::GetDlgItem(m_hWnd, kUnityLabel), WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.m_hObject),
                       TRUE);
    }
    void OnSource(LONG channel) { m_follower.Follow(*this, channel); }
    void OnUnity();
    void OnClose();
    // The handle is tested first, as the dialog may be destroyed without InitPanel having made the
    // font. The base handler still has to run.
    void OnDestroy()
    {
        if (m_bold.m_hObject) m_bold.DeleteObject();
        CPanelDlg::OnDestroy();
    }

private:
    CLambriskCtrl& m_ctrl;
    // For each display both its own index and its buddy index follow the channel: picking channel
    // index 2 leads to four calls, each with 2. Dropping the second setter would leave the buddy
    // index on the former channel.
    const CSelectionFollower m_follower{
        kSource, {{kRatio, {"SetParamIndex", "SetBuddyParamIndex"}}, {kDecibels, {"SetParamIndex", "SetBuddyParamIndex"}}}};
    CFont m_bold;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// Holds the host's values and forwards its notifications to the dialog. Unlike a panel with just
// the stock properties, it saves three of its own with the document.
class CLambriskCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CLambriskCtrl)
    DECLARE_OLECREATE_EX(CLambriskCtrl)
public:
    CLambriskCtrl() : CPanelCtrl(PanelKind::LowerRight, "CLambriskCtrl")
    {
        InitializeIIDs(&IID__DLambrisk, &DIID__DLambriskEvents);
        // Runs after the base constructor, so this value wins. It agrees with the default in
        // DoPropExchange, so a fresh control and one loaded without the property both start with
        // FALSE.
        m_onWebPage = FALSE;
    }

    // Off a web page by default; a load does not reach the widgets at once.
    void DoPropExchange(CPropExchange* pPX) override
    {
        // The version goes first and the order below is fixed: a binary property stream is read
        // back in the order it was written. The values go straight into the members, not through
        // the setters, which is why a load does not touch the widgets.
        ExchangeVersion(pPX, 0x00010000);
        COleControl::DoPropExchange(pPX);
        PX_Bool(pPX, "AutoConnection", m_autoConnection, FALSE);
        // Saved under "HostName" though the dispatch map publishes "Hostname". Documents already
        // saved depend on the stored spelling.
        PX_String(pPX, "HostName", m_hostName, "");
        PX_Bool(pPX, "OnWebPage", m_onWebPage, FALSE);
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CLambriskDlg(*this, client); }
    // Valid because MakeDialog creates this class and no other; both callers check DialogOpen()
    // beforehand.
    CLambriskDlg* Panel() const { return static_cast<CLambriskDlg*>(m_dlg); }

    LONG GetGeneralHelpID() { return kHelp; }
    void WindowStatusNotify(LONG show)
    {
        if (DialogOpen()) Panel()->Announce(show);
    }
    // Not stored: a request that comes while no dialog is open has no effect on one opened later.
    void SuppressDisplayCtrlsActivation(short suppress)
    {
        if (DialogOpen()) Panel()->SuppressActivation(suppress);
    }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CLambriskCtrl)
};

// Identical to the control's class id except for the last byte, 06 against 05, and it must remain
// different.
const GUID kPageClass = {0x64D69C53, 0x1DDE, 0x4BAB, {0x8F, 0xB2, 0xB6, 0x8C, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "LAMBRISK.LambriskPropPage", 2);

// AutoConnection is 1 and OnWebPage 3 here, an order that sibling panels do not share, so ids
// cannot be copied from one to another. The numbers must match the type library, and the VTS codes
// the function signatures.
BEGIN_DISPATCH_MAP(CLambriskCtrl, COleControl)
DISP_PROPERTY_EX_ID(CLambriskCtrl, "AutoConnection", 1, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CLambriskCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CLambriskCtrl, "OnWebPage", 3, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_FUNCTION_ID(CLambriskCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CLambriskCtrl, "WindowStatusNotify", 5, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CLambriskCtrl, "SuppressDisplayCtrlsActivation", 6, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CLambriskCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CLambriskCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CLambriskCtrl)

BEGIN_EVENT_MAP(CLambriskCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CLambriskCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CLambriskCtrl, "LAMBRISK.AttenCntrl", 0x64D69C53, 0x1DDE, 0x4BAB, 0x8F, 0xB2, 0xB6, 0x8C, 0x00,
                       0x00, 0x00, 0x05)

BOOL CLambriskCtrl::CLambriskCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    // MFC comes here through the class factory; bRegister chooses between writing and removing the
    // entries.
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_LAMBRISKLib, bRegister);
}

// ---- the dialog ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLambriskDlg, CPanelDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CLambriskDlg, CPanelDlg)
ON_EVENT(CLambriskDlg, kSource, 1, OnSource, VTS_I4)
ON_EVENT(CLambriskDlg, kUnity, DISPID_CLICK, OnUnity, VTS_NONE)
ON_EVENT(CLambriskDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

void CLambriskDlg::ApplyOnWebPage(BOOL onWebPage)
{
    // The displays take it only while both have their windows.
    if (::GetDlgItem(m_hWnd, kRatio) && ::GetDlgItem(m_hWnd, kDecibels))
        for (UINT id : ParameterWidgets()) PutWidgetBool(id, "OnWebPage", onWebPage);
    // Handled apart from the displays, so the button follows the flag even when one of them has no
    // window.
    if (HWND close = ::GetDlgItem(m_hWnd, kClose)) ::ShowWindow(close, onWebPage ? SW_HIDE : SW_SHOW);
}

// Unity as a single-precision value: the display writes it to the selected channel.
void CLambriskDlg::OnUnity()
{
    // Initialised before use so that no stray type or value is passed on. A VT_R4 owns no memory,
    // so no VariantClear is needed afterwards.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R4;
    v.fltVal = 1.0f;
    // Only the ratio is written, as 1.0; the decibel display is not set from here, though unity
    // corresponds to 0 dB.
    PutWidgetProperty(kRatio, "Value", v);
}

// Fires the event and leaves the closing to the host, so the dialog is still alive when this
// returns.
void CLambriskDlg::OnClose() { m_ctrl.FireCloseControl(); }

// One global module object per control library, as MFC requires; it is built when the library
// loads.
class CLambriskModule : public COleControlModule {};
CLambriskModule theModule;

}  // namespace

// Found by its unmangled name, hence the C linkage and the visibility attribute.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_LAMBRISKLib, {&CLambriskCtrl::factory}, true, TRUE);
}

// Must name the same library id and factories as DllRegisterServer, or entries written there would
// be left behind.
extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_LAMBRISKLib, {&CLambriskCtrl::factory}, true, FALSE);
}
