// The run/stop panel: Run / Stop, Single Sequence and Force Trigger toggles and
// the acquisition status. What each does is the instrument's, through the
// parameters the widgets are bound to.
#include "entry_points.h"
#include "frostavel.h"
#include "panel_frame.h"

namespace {

// Dialog 201's items.
constexpr UINT kRunStop = 201, kSingleSequence = 202, kStatus = 212, kForceTrigger = 207, kClose = 208;
// Returned by GetGeneralHelpID; the test compares against the same number.
constexpr long kHelp = 393510;

// The dialog holds a reference to the control and the control creates the dialog, so one has to be
// declared ahead of the other.
class CFrostavelCtrl;

// The toggles have no handlers here: a press is written by the widget to its own parameter, and
// the Close button is the one item whose event the dialog handles.
class CFrostavelDlg : public CPanelDlg {
public:
    CFrostavelDlg(CFrostavelCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}
    // The frame works through this list when it passes on the host name and the web-page flag, so
    // a widget left out would get neither. Close is not a parameter widget and is named
    // separately.
    std::vector<UINT> ParameterWidgets() const override { return {kStatus, kForceTrigger, kRunStop, kSingleSequence}; }
    // The frame hides this button on a web page and shows it otherwise.
    UINT CloseButtonTiedToWebPage() const override { return kClose; }

protected:
    void OnClose();

private:
    // Used to fire CloseControl; the control has to outlive the dialog.
    CFrostavelCtrl& m_ctrl;

    DECLARE_EVENTSINK_MAP()
};

// The frame's defaults are this panel's: AutoConnection off, on a web page, a
// property load handing both on to the widgets.
class CFrostavelCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CFrostavelCtrl)
    DECLARE_OLECREATE_EX(CFrostavelCtrl)
public:
    // The class name becomes the control's stock Text.
    CFrostavelCtrl() : CPanelCtrl(PanelKind::LowerRight, "CFrostavelCtrl")
    {
        InitializeIIDs(&IID__DFrostavel, &DIID__DFrostavelEvents);
    }

protected:
    // The control passes itself in, which gives the dialog its way back for OnClose.
    CPanelDlg* MakeDialog(const RECT& client) override { return new CFrostavelDlg(*this, client); }
    LONG GetGeneralHelpID() { return kHelp; }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CFrostavelCtrl)
};

// Ends in 06 where the control's class id ends in 05: page and control are registered as separate
// classes and need distinct ids.
const GUID kPageClass = {0xF7057A01, 0x218A, 0x4C01, {0x9E, 0x10, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "FROSTAVEL.FrostavelPropPage.1", 2);

// Hostname is 1 and OnWebPage 3 here, an order that differs from other panels, so ids cannot be
// copied between them. There is no WindowStatusNotify.
BEGIN_DISPATCH_MAP(CFrostavelCtrl, COleControl)
DISP_PROPERTY_EX_ID(CFrostavelCtrl, "Hostname", 1, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CFrostavelCtrl, "AutoConnection", 2, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CFrostavelCtrl, "OnWebPage", 3, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_FUNCTION_ID(CFrostavelCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CFrostavelCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CFrostavelCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CFrostavelCtrl)

BEGIN_EVENT_MAP(CFrostavelCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CFrostavelCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CFrostavelCtrl, "FROSTAVEL.FrostavelCtrl.1", 0xF7057A01, 0x218A, 0x4C01, 0x9E, 0x10, 0x5C, 0x00,
                       0x00, 0x00, 0x00, 0x05)

BOOL CFrostavelCtrl::CFrostavelCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    // Registers or removes the control, depending on bRegister.
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_FROSTAVELLib, bRegister);
}

// Must stay below both classes, as OnClose needs the complete control type to call
// FireCloseControl.
BEGIN_EVENTSINK_MAP(CFrostavelDlg, CPanelDlg)
ON_EVENT(CFrostavelDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

void CFrostavelDlg::OnClose() { m_ctrl.FireCloseControl(); }

class CFrostavelModule : public COleControlModule {};
// The single MFC module object of this library.
CFrostavelModule theModule;

}  // namespace

// Exported with C linkage so that it can be found by its plain name.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_FROSTAVELLib, {&CFrostavelCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    // FALSE turns the same call into removal.
    return PanelUpdateServerRegistry(LIBID_FROSTAVELLib, {&CFrostavelCtrl::factory}, true, FALSE);
}
