// The termination panel: the selected channel's input termination under a
// channel selector; on channel 1 the list gives way while the instrument shows
// channel 1's optical menu.
#include "channel_setting_panel.h"
#include "entry_points.h"
#include "elskarde.h"

namespace {

// The dialog template's item ids. They are passed to the base class by position, so the
// constructor's order matters and a swap would compile unnoticed.
constexpr UINT kSelector = 213, kList = 209, kSelection = 208, kClose = 210;

// The behaviour lives in CChannelSettingDlg; this class supplies the widget ids and the event map
// that routes this dialog's events to the inherited handlers.
class CElskardeDlg : public CChannelSettingDlg {
public:
    CElskardeDlg(CPanelCtrl& ctrl, const RECT& client)
        : CChannelSettingDlg(ctrl, {kSelector, kList, kSelection, kClose, true, true}, client)
    {
    }

protected:
    // Two empty handlers are needed because the list reports a VARIANT and the selection a LONG,
    // and each handler must match its event's argument.
    void OnIgnoredChange(VARIANT) {}
    void OnIgnoredIndex(LONG) {}

    DECLARE_EVENTSINK_MAP()
};

// OnChannel and OnClose come from the base dialog. The VTS list of each entry must fit the
// handler's parameters, since the arguments are unpacked by it.
BEGIN_EVENTSINK_MAP(CElskardeDlg, CChannelSettingDlg)
ON_EVENT(CElskardeDlg, kSelector, 1, OnChannel, VTS_I4)
ON_EVENT(CElskardeDlg, kList, 1, OnIgnoredChange, VTS_VARIANT)
ON_EVENT(CElskardeDlg, kSelection, 1, OnIgnoredIndex, VTS_I4)
ON_EVENT(CElskardeDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

class CElskardeCtrl : public CChannelSettingCtrl {
    DECLARE_DYNCREATE(CElskardeCtrl)
    DECLARE_OLECREATE_EX(CElskardeCtrl)
public:
    // The name given here is also what the control's Text property reads until something sets it.
    CElskardeCtrl() : CChannelSettingCtrl(PanelKind::LowerRight, "CElskardeCtrl")
    {
        InitializeIIDs(&IID__DElskarde, &DIID__DElskardeEvents);
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CElskardeDlg(*this, client); }
    // Not virtual: the dispatch map below binds this function by name.
    LONG GetGeneralHelpID() { return 393305; }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CElskardeCtrl)
};

// The property page's own class id, separate from the control's; PROPPAGEID ties the two together.
const GUID kPageClass = {0x6320b7d8, 0x2a68, 0x427f, {0x8a, 0x1e, 0xfe, 0xe3, 0x8e, 0x1f, 0x0e, 0x20}};
CPanelPageFactory pageFactory(kPageClass, "ELSKARDE.ElskardePropPage.1", 2);

// WindowStatusNotify is not declared in this class, so the entry binds the function inherited from
// CChannelSettingCtrl. Ids in use must keep their members, as clients may bind by number.
BEGIN_DISPATCH_MAP(CElskardeCtrl, COleControl)
DISP_PROPERTY_EX_ID(CElskardeCtrl, "AutoConnection", 1, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CElskardeCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CElskardeCtrl, "OnWebPage", 3, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_FUNCTION_ID(CElskardeCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CElskardeCtrl, "WindowStatusNotify", 5, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CElskardeCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CElskardeCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CElskardeCtrl)

BEGIN_EVENT_MAP(CElskardeCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CElskardeCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CElskardeCtrl, "ELSKARDE.TerminationCntrl", 0x665872a9, 0x6952, 0x48ac, 0x9e, 0x58, 0x53, 0xff, 0xc7, 0xa9, 0x25, 0x69)

BOOL CElskardeCtrl::CElskardeCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    // The category flag, true here, has to match the one in both exported functions below.
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_ELSKARDELib, bRegister);
}

class CElskardeModule : public COleControlModule {};
// MFC looks for one module object per control library; it must exist before the factory is used.
CElskardeModule theModule;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_ELSKARDELib, {&CElskardeCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    // Same arguments as registration except the last, so removal covers the same entries.
    return PanelUpdateServerRegistry(LIBID_ELSKARDELib, {&CElskardeCtrl::factory}, true, FALSE);
}
