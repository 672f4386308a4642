// The bandwidth panel: the selected channel's bandwidth limit under a channel
// selector; on channel 1 the list gives way while the instrument shows channel
// 1's optical menu.
#include "channel_setting_panel.h"
#include "entry_points.h"
#include "fostrane.h"

namespace {

// The same ids go to the base class in the constructor and to the event map, so a changed id
// reaches both.
constexpr UINT kSelector = 212, kList = 210, kSelection = 214, kClose = 211;

// Adds just the wiring: the selector and the Close button lead to the inherited OnChannel and
// OnClose, while events from the list and the selection end in empty handlers.
class CFostraneDlg : public CChannelSettingDlg {
public:
    CFostraneDlg(CPanelCtrl& ctrl, const RECT& client)
        : CChannelSettingDlg(ctrl, {kSelector, kList, kSelection, kClose, false, true}, client)
    {
    }

protected:
    // Nothing in the panel has to react when the list changes, so the event is accepted and
    // dropped.
    void OnIgnoredChange(VARIANT) {}
    void OnIgnoredIndex(LONG) {}

    DECLARE_EVENTSINK_MAP()
};

// Each entry ties a child's event id to a handler, and its VTS constant describes the arguments
// the event delivers.
BEGIN_EVENTSINK_MAP(CFostraneDlg, CChannelSettingDlg)
ON_EVENT(CFostraneDlg, kSelector, 1, OnChannel, VTS_I4)
ON_EVENT(CFostraneDlg, kList, 1, OnIgnoredChange, VTS_VARIANT)
ON_EVENT(CFostraneDlg, kSelection, 1, OnIgnoredIndex, VTS_I4)
ON_EVENT(CFostraneDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

class CFostraneCtrl : public CChannelSettingCtrl {
    DECLARE_DYNCREATE(CFostraneCtrl)
    DECLARE_OLECREATE_EX(CFostraneCtrl)
public:
    // The class name passed here is what the test reads back as the control's stock Text.
    CFostraneCtrl() : CChannelSettingCtrl(PanelKind::LowerRight, "CFostraneCtrl")
    {
        // COleControl needs the dispatch and event interface ids before a container asks for type
        // information or connects to events.
        InitializeIIDs(&IID__DFostrane, &DIID__DFostraneEvents);
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CFostraneDlg(*this, client); }
    // Reached by containers through dispatch id 4 in the map below.
    LONG GetGeneralHelpID() { return 393307; }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CFostraneCtrl)
};

// The factory and the PROPPAGEID entry must share this id; otherwise the control would name a page
// class that the factory here does not create.
const GUID kPageClass = {0x520739e2, 0xf3c6, 0x41f3, {0x93, 0xb9, 0xbc, 0x1d, 0x07, 0x55, 0x6e, 0x0f}};
CPanelPageFactory pageFactory(kPageClass, "FOSTRANE.FostranePropPage.1", 2);

// The numbers are part of the control's interface: a client bound to the type library calls by id,
// so renumbering breaks it. The map has no SuppressDisplayCtrlsActivation, which the test checks.
BEGIN_DISPATCH_MAP(CFostraneCtrl, COleControl)
DISP_PROPERTY_EX_ID(CFostraneCtrl, "OnWebPage", 1, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CFostraneCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CFostraneCtrl, "AutoConnection", 3, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_FUNCTION_ID(CFostraneCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CFostraneCtrl, "WindowStatusNotify", 5, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CFostraneCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CFostraneCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CFostraneCtrl)

BEGIN_EVENT_MAP(CFostraneCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CFostraneCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CFostraneCtrl, "BandWOcx.BandWCtrl", 0x3889932d, 0x5e4d, 0x4d75, 0xa5, 0xdc, 0x61, 0xf8, 0xf1, 0xd1, 0x90, 0x32)

BOOL CFostraneCtrl::CFostraneCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    // bRegister is passed through, so this one path serves both registering and unregistering.
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_FOSTRANELib, bRegister);
}

class CFostraneModule : public COleControlModule {};
// MFC expects one module object per library; it is constructed when the library loads.
CFostraneModule theModule;

}  // namespace

// Registration tools find this function by name, which takes C linkage and default visibility.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_FOSTRANELib, {&CFostraneCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    // Same arguments as registering, except that the final FALSE asks for removal.
    return PanelUpdateServerRegistry(LIBID_FOSTRANELib, {&CFostraneCtrl::factory}, true, FALSE);
}
