// The coupling panel: the selected channel's input coupling under a channel
// selector; on channel 1 the list gives way while the instrument shows channel
// 1's optical menu.
#include "channel_setting_panel.h"
#include "entry_points.h"
#include "hadrivel.h"

namespace {

// Item ids of the dialog template; the constructor and the event sink map both rely on them.
constexpr UINT kSelector = 215, kList = 211, kSelection = 210, kClose = 212;

// Adds only the item ids and the event wiring. OnChannel and OnClose, named in the sink map, are
// inherited from CChannelSettingDlg, as is the handling of the list.
class CHadrivelDlg : public CChannelSettingDlg {
public:
    // The braced values are matched by position, so the order of selector, list, selection and
    // close must be kept; swapping two ids would still compile.
    CHadrivelDlg(CPanelCtrl& ctrl, const RECT& client)
        : CChannelSettingDlg(ctrl, {kSelector, kList, kSelection, kClose, true, false}, client)
    {
    }

protected:
    // The list's and the selection's change events end here, since the panel has nothing to do for
    // them. The parameter types mirror the VTS codes in the sink map.
    void OnIgnoredChange(VARIANT) {}
    void OnIgnoredIndex(LONG) {}

    DECLARE_EVENTSINK_MAP()
};

// A handler is called with arguments unpacked as its VTS code says, so code and signature must
// change together.
BEGIN_EVENTSINK_MAP(CHadrivelDlg, CChannelSettingDlg)
ON_EVENT(CHadrivelDlg, kSelector, 1, OnChannel, VTS_I4)
ON_EVENT(CHadrivelDlg, kList, 1, OnIgnoredChange, VTS_VARIANT)
ON_EVENT(CHadrivelDlg, kSelection, 1, OnIgnoredIndex, VTS_I4)
ON_EVENT(CHadrivelDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

class CHadrivelCtrl : public CChannelSettingCtrl {
    DECLARE_DYNCREATE(CHadrivelCtrl)
    DECLARE_OLECREATE_EX(CHadrivelCtrl)
public:
    // MFC needs both interface ids before a client connects: the first for the control's
    // properties and methods, the second for its events.
    CHadrivelCtrl() : CChannelSettingCtrl(PanelKind::LowerRight, "CHadrivelCtrl")
    {
        InitializeIIDs(&IID__DHadrivel, &DIID__DHadrivelEvents);
    }

protected:
    // The control passes itself as the dialog's way back to the host and takes the result as
    // m_dlg's dialog.
    CPanelDlg* MakeDialog(const RECT& client) override { return new CHadrivelDlg(*this, client); }
    LONG GetGeneralHelpID() { return 393306; }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CHadrivelCtrl)
};

// Used twice, by the page factory below and by the PROPPAGEID entry; the shared constant keeps
// them on the same class.
const GUID kPageClass = {0x05a7708c, 0xfb3e, 0x4b92, {0x8b, 0x58, 0x9f, 0x51, 0x09, 0xc8, 0x34, 0x55}};
CPanelPageFactory pageFactory(kPageClass, "HADRIVEL.HadrivelPropPage.1", 2);

// The base named here is COleControl, so the members inherited from the panel classes are
// reachable by a host only because they are listed. Ids 1 to 5 are what early-bound clients call
// by.
BEGIN_DISPATCH_MAP(CHadrivelCtrl, COleControl)
DISP_PROPERTY_EX_ID(CHadrivelCtrl, "OnWebPage", 1, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CHadrivelCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CHadrivelCtrl, "AutoConnection", 3, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_FUNCTION_ID(CHadrivelCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CHadrivelCtrl, "WindowStatusNotify", 5, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CHadrivelCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CHadrivelCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CHadrivelCtrl)

BEGIN_EVENT_MAP(CHadrivelCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CHadrivelCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CHadrivelCtrl, "HADRIVEL.CouplingCntrl", 0x81402d70, 0x60d8, 0x4aaa, 0xa2, 0x38, 0x61, 0x6e, 0xf0, 0xe7, 0xa9, 0xbd)

BOOL CHadrivelCtrl::CHadrivelCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    // Reached through the class factory both when registering and when removing; bRegister tells
    // which.
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_HADRIVELLib, bRegister);
}

// The single module object MFC requires in a control library.
class CHadrivelModule : public COleControlModule {};
CHadrivelModule theModule;

}  // namespace

// Differs from DllUnregisterServer in the final flag alone, so a change to the library id or the
// factory list belongs in both.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_HADRIVELLib, {&CHadrivelCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_HADRIVELLib, {&CHadrivelCtrl::factory}, true, FALSE);
}
