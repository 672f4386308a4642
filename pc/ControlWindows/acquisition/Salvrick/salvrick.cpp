// The trigger mode panel: the trigger mode list, Force Trigger and Set 50%.
// What each does is the instrument's, through the parameters the widgets are
// bound to.
#include "entry_points.h"
#include "panel_frame.h"
#include "salvrick.h"

namespace {

// Dialog 201's items.
constexpr UINT kMode = 202, kSet50 = 204, kClose = 205;  // Force Trigger is 203
constexpr long kHelp = 393509;

// Declared ahead because the dialog keeps a reference to the control while the control creates the
// dialog.
class CSalvrickCtrl;

// Force Trigger is not handed the host name or OnWebPage: it keeps the
// template's, the local instrument off a web page.
class CSalvrickDlg : public CPanelDlg {
public:
    CSalvrickDlg(CSalvrickCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}
    // The widgets the frame hands the host name and OnWebPage to; an id added here starts to
    // follow both.
    std::vector<UINT> ParameterWidgets() const override { return {kMode, kSet50}; }
    // Close is shown only while the control is off a web page.
    UINT CloseButtonTiedToWebPage() const override { return kClose; }

protected:
    void OnClose();

private:
    // Not owned: the control creates the dialog and passes itself, so it has to outlive it.
    CSalvrickCtrl& m_ctrl;

    DECLARE_EVENTSINK_MAP()
};

class CSalvrickCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CSalvrickCtrl)
    DECLARE_OLECREATE_EX(CSalvrickCtrl)
public:
    CSalvrickCtrl() : CPanelCtrl(PanelKind::LowerRight, "CSalvrickCtrl")
    {
        // Ties the control to its dispatch and event interfaces, which MFC needs for type
        // information and for firing events.
        InitializeIIDs(&IID__DSalvrick, &DIID__DSalvrickEvents);
        // These hold when a container never loads stored properties, so they must match the TRUE
        // and FALSE defaults given to DoPropExchange.
        m_autoConnection = TRUE;
        m_onWebPage = FALSE;
    }
    // Connected and off a web page unless stored otherwise.
    void DoPropExchange(CPropExchange* pPX) override { ExchangeHostProperties(pPX, TRUE, FALSE); }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CSalvrickDlg(*this, client); }
    LONG GetGeneralHelpID() { return kHelp; }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CSalvrickCtrl)
};

const GUID kPageClass = {0x5A1F71C2, 0x218B, 0x4C02, {0x9E, 0x20, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x06}};
// Built during static initialization with the same class id the property page table below names;
// the two have to stay equal.
CPanelPageFactory pageFactory(kPageClass, "SALVRICK.SalvrickPropPage.1", 2);

// The numbers are part of the interface: clients may call by number, so a new member needs a new
// one and the existing ones stay.
BEGIN_DISPATCH_MAP(CSalvrickCtrl, COleControl)
DISP_PROPERTY_EX_ID(CSalvrickCtrl, "AutoConnection", 1, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CSalvrickCtrl, "HostName", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CSalvrickCtrl, "OnWebPage", 3, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_FUNCTION_ID(CSalvrickCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CSalvrickCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CSalvrickCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CSalvrickCtrl)

BEGIN_EVENT_MAP(CSalvrickCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CSalvrickCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CSalvrickCtrl, "SALVRICK.SalvrickCtrl.1", 0x5A1F71C2, 0x218B, 0x4C02, 0x9E, 0x20, 0x5C, 0x00,
                       0x00, 0x00, 0x00, 0x05)

BOOL CSalvrickCtrl::CSalvrickCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    // The LIBID must be the one passed at server registration below, as both entries point to the
    // same type library.
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_SALVRICKLib, bRegister);
}

BEGIN_EVENTSINK_MAP(CSalvrickDlg, CPanelDlg)
ON_EVENT(CSalvrickDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

void CSalvrickDlg::OnClose() { m_ctrl.FireCloseControl(); }

class CSalvrickModule : public COleControlModule {};
// MFC finds the module through this one global object, though nothing here refers to it by name.
CSalvrickModule theModule;

}  // namespace

// C linkage and default visibility keep the plain name exported, since registration tools look it
// up by name.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_SALVRICKLib, {&CSalvrickCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    // Same arguments as registering except the last, so it takes out exactly what was put in.
    return PanelUpdateServerRegistry(LIBID_SALVRICKLib, {&CSalvrickCtrl::factory}, true, FALSE);
}
