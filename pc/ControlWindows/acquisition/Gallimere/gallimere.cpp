// The deskew panel: the selected channel's deskew time on the upper knob,
// "0.0s" to set it back to zero, and the switch that limits deskew to the
// display (one setting for all channels).
#include "entry_points.h"
#include "gallimere.h"
#include "panel_frame.h"
#include "selection_follower.h"
#include "ui_style.h"

namespace {

// Dialog 201's items.
constexpr UINT kSource = 207, kDeskew = 206, kZeroLabel = 213, kZero = 210, kDisplayOnly = 226, kLastSelected = 211,
               kClose = 212;
constexpr long kHelp = 393309;

// Needed because the dialog keeps a reference to the control, which is defined further down.
class CGallimereCtrl;

// A channel reported by the source goes to the follower, which sets it as the deskew display's
// SetParamIndex. OnZero then needs no channel of its own, because it writes through that display.
class CGallimereDlg : public CPanelDlg {
public:
    CGallimereDlg(CGallimereCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}

    // The Display Only switch keeps the host and web-page setting of its template.
    std::vector<UINT> ParameterWidgets() const override { return {kSource, kDeskew, kLastSelected}; }
    // The frame decides from the web-page setting whether this button is shown.
    UINT CloseButtonTiedToWebPage() const override { return kClose; }

    // The follower needs the dialog to reach the widgets, so the control calls this just while a
    // dialog is open.
    void Announce(long show) { m_follower.Notify(*this, show); }
    // Goes to the deskew display alone, the one widget here that takes the upper knob.
    void SuppressActivation(short suppress) { CallWidgetShort(kDeskew, "DiscardActivation", suppress); }

protected:
    void InitPanel() override
    {
        // No source event has arrived when the panel opens, so the first channel is obtained
        // through kLastSelected; later ones come through OnSource.
        m_follower.Follow(*this, CSelectionFollower::SelectedChannel(*this, kLastSelected));
        // WM_SETFONT hands over a handle and does not copy the font, so the font is a member that
        // lives on after this method.
        GetBoldCFont(&m_bold);
        ::SendMessageA(::GetDlgItem(m_hWnd, kZeroLabel), WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.m_hObject),
                       TRUE);
    }
    void OnSource(LONG channel) { m_follower.Follow(*this, channel); }
    void OnZero();
    void OnClose();
    void OnDestroy()
    {
        // The handle is null if InitPanel never made the font, and then there is nothing to
        // delete.
        if (m_bold.m_hObject) m_bold.DeleteObject();
        // The base class still has to do its own part of the destruction.
        CPanelDlg::OnDestroy();
    }

private:
    CGallimereCtrl& m_ctrl;
    // The Display Only switch addresses its parameter as a whole.
    const CSelectionFollower m_follower{kSource, {{kDeskew, {"SetParamIndex"}}}};
    // Owned by the dialog: made in InitPanel, deleted in OnDestroy.
    CFont m_bold;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

class CGallimereCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CGallimereCtrl)
    DECLARE_OLECREATE_EX(CGallimereCtrl)
public:
    CGallimereCtrl() : CPanelCtrl(PanelKind::LowerRight, "CGallimereCtrl")
    {
        InitializeIIDs(&IID__DGallimere, &DIID__DGallimereEvents);
        // Replaces the frame's default of being on a web page. The load below uses FALSE as well,
        // so both ways of starting agree.
        m_onWebPage = FALSE;
    }

    // Off a web page by default; a load does not reach the widgets at once.
    void DoPropExchange(CPropExchange* pPX) override
    {
        // The version is major in the high word and minor in the low one, here 1.0. It must be
        // exchanged before the properties, because a load reads it first.
        ExchangeVersion(pPX, 0x00010000);
        COleControl::DoPropExchange(pPX);
        PX_Bool(pPX, "AutoConnection", m_autoConnection, FALSE);
        // Stored as "HostName", though the automation property is "Hostname". Changing this key
        // would lose the name in containers saved earlier.
        PX_String(pPX, "HostName", m_hostName, "");
        PX_Bool(pPX, "OnWebPage", m_onWebPage, FALSE);
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CGallimereDlg(*this, client); }
    // The cast holds because MakeDialog creates no other type. Callers check DialogOpen first, as
    // there may be no dialog.
    CGallimereDlg* Panel() const { return static_cast<CGallimereDlg*>(m_dlg); }

    LONG GetGeneralHelpID() { return kHelp; }
    void WindowStatusNotify(LONG show)
    {
        // A notification that comes without a dialog is dropped, not kept for later.
        if (DialogOpen()) Panel()->Announce(show);
    }
    void SuppressDisplayCtrlsActivation(short suppress)
    {
        // Likewise dropped without a dialog, so a host has to send it after the panel is open.
        if (DialogOpen()) Panel()->SuppressActivation(suppress);
    }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CGallimereCtrl)
};

// Used by both the factory and the PROPPAGEID entry; its last byte, 06, sets it apart from the
// control's class id, which ends in 05.
const GUID kPageClass = {0x2D94B5DF, 0x957E, 0x4228, {0xBA, 0xEC, 0x79, 0x42, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "GALLIMERE.GallimerePropPage", 2);

// The ids are what early-bound clients call by, so a new member should take a new number and leave
// these alone.
BEGIN_DISPATCH_MAP(CGallimereCtrl, COleControl)
DISP_PROPERTY_EX_ID(CGallimereCtrl, "AutoConnection", 1, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CGallimereCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CGallimereCtrl, "OnWebPage", 3, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_FUNCTION_ID(CGallimereCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CGallimereCtrl, "WindowStatusNotify", 5, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CGallimereCtrl, "SuppressDisplayCtrlsActivation", 6, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CGallimereCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CGallimereCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CGallimereCtrl)

BEGIN_EVENT_MAP(CGallimereCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CGallimereCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CGallimereCtrl, "GALLIMERE.DeskewCtrl", 0x2D94B5DF, 0x957E, 0x4228, 0xBA, 0xEC, 0x79, 0x42,
                       0x00, 0x00, 0x00, 0x05)

BOOL CGallimereCtrl::CGallimereCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    // One path for both directions, chosen by bRegister.
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_GALLIMERELib, bRegister);
}

// ---- the dialog ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CGallimereDlg, CPanelDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CGallimereDlg, CPanelDlg)
ON_EVENT(CGallimereDlg, kSource, 1, OnSource, VTS_I4)
ON_EVENT(CGallimereDlg, kZero, DISPID_CLICK, OnZero, VTS_NONE)
ON_EVENT(CGallimereDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

// Zero as a double: the display writes it to the selected channel.
void CGallimereDlg::OnZero()
{
    // A VT_R8 variant holds its value in place and owns no memory, so it needs no VariantClear
    // afterwards.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = 0.0;
    PutWidgetProperty(kDeskew, "Value", v);
}

// Leaves the closing to the host, which receives CloseControl.
void CGallimereDlg::OnClose() { m_ctrl.FireCloseControl(); }

class CGallimereModule : public COleControlModule {};
// The library's one MFC module object, constructed at load.
CGallimereModule theModule;

}  // namespace

// C linkage and default visibility keep the name findable for registration tools.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_GALLIMERELib, {&CGallimereCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    // The final FALSE removes what DllRegisterServer entered.
    return PanelUpdateServerRegistry(LIBID_GALLIMERELib, {&CGallimereCtrl::factory}, true, FALSE);
}
