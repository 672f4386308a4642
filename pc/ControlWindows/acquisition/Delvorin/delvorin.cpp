// The invert panel: the selected input channel's invert switch under a
// channel selector. It takes a selection made elsewhere over only when it
// opens or when the user picks in its selector (it has no WindowStatusNotify),
// and hands the host name on only through its setters.
#include <cstdio>

#include "delvorin.h"
#include "entry_points.h"
#include "panel_frame.h"
#include "scope_server.h"
#include "selection_follower.h"
#include "server_list.h"

namespace {

constexpr UINT kSelector = 209, kInvert = 203, kClose = 204;
const char* const kInvertParam = "signalPathMgr_invert";

class CDelvorinCtrl;

// The selector's event 1 leads through OnChannel to the follower, which writes the channel into
// the switch's SetParamIndex. InitPanel does the same once for the channel found at opening.
class CDelvorinDlg : public CPanelDlg {
public:
    CDelvorinDlg(CDelvorinCtrl& ctrl, const RECT& client);
    // The host values go to these two widgets. Close is not among them, and it stays visible
    // whatever OnWebPage says.
    std::vector<UINT> ParameterWidgets() const override { return {kSelector, kInvert}; }

protected:
    void InitPanel() override;
    bool AnswersHelp() const override { return false; }
    void OnChannel(LONG index) { m_follower.Follow(*this, index); }
    // The switch's change event is taken and dropped; no state in this dialog depends on the
    // invert value.
    void OnIgnoredChange(VARIANT) {}
    void OnClose();

private:
    void UnbindMissingInvert();

    CDelvorinCtrl& m_ctrl;
    // The switch is the one follower, so a pick of channel 2 sets its SetParamIndex to 2.
    CSelectionFollower m_follower{kSelector, {{kInvert, {"SetParamIndex"}}}};

    DECLARE_EVENTSINK_MAP()
};

class CDelvorinCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CDelvorinCtrl)
    DECLARE_OLECREATE_EX(CDelvorinCtrl)
public:
    CDelvorinCtrl() : CPanelCtrl(PanelKind::LowerRight, "CDelvorinCtrl")
    {
        InitializeIIDs(&IID__DDelvorin, &DIID__DDelvorinEvents);
    }

    // A property load hands OnWebPage on, the host name not.
    void DoPropExchange(CPropExchange* pPX) override
    {
        // Comes before the PX_ calls so that the stored version is known when the properties are
        // read. The high word is the major number, which makes this version 1.0.
        ExchangeVersion(pPX, 0x00010000);
        COleControl::DoPropExchange(pPX);
        PX_Bool(pPX, "AutoConnection", m_autoConnection, FALSE);
        PX_String(pPX, "HostName", m_hostName, "");
        PX_Bool(pPX, "OnWebPage", m_onWebPage, TRUE);
        // Saving applies nothing, and neither does a load that comes before the dialog is open.
        if (pPX->IsLoading() && DialogOpen()) m_dlg->ApplyOnWebPage(m_onWebPage);
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CDelvorinDlg(*this, client); }
    // The widgets keep their own host name when the window is created; a later Hostname or
    // AutoConnection setting hands the control's name on.
    bool AppliesHostNameAtCreation() const override { return false; }
    // The dialog answers false as well, so WM_HELP falls through to the default handling in both
    // windows. GetGeneralHelpID has no topic to give and returns 0.
    bool AnswersHelp() const override { return false; }
    LONG GetGeneralHelpID() { return 0; }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CDelvorinCtrl)
};

const GUID kPageClass = {0x67cb1fab, 0x500f, 0x4680, {0xbc, 0x4f, 0x4f, 0xb0, 0xed, 0x7d, 0x0b, 0x50}};
CPanelPageFactory pageFactory(kPageClass, "DELVORIN.DelvorinPropPage.1", 2);

// The numbers differ from those of sibling panels: OnWebPage is 3 here but 1 in Cormaven. A client
// that binds by number cannot treat the panels alike. There is no Text property.
BEGIN_DISPATCH_MAP(CDelvorinCtrl, COleControl)
DISP_PROPERTY_EX_ID(CDelvorinCtrl, "AutoConnection", 1, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CDelvorinCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CDelvorinCtrl, "OnWebPage", 3, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_FUNCTION_ID(CDelvorinCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CDelvorinCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CDelvorinCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CDelvorinCtrl)

BEGIN_EVENT_MAP(CDelvorinCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CDelvorinCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CDelvorinCtrl, "DELVORIN.DelvorinCtrl.1", 0x284106ea, 0x1e17, 0x47cb, 0xb2, 0xa9, 0xda, 0x2e,
                       0x9a, 0x53, 0x30, 0x5d)

BOOL CDelvorinCtrl::CDelvorinCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    // The false must agree with the one passed in DllRegisterServer and DllUnregisterServer.
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, false, LIBID_DELVORINLib, bRegister);
}

// ---- the dialog ------------------------------------------------------------------

BEGIN_EVENTSINK_MAP(CDelvorinDlg, CPanelDlg)
ON_EVENT(CDelvorinDlg, kSelector, 1, OnChannel, VTS_I4)
ON_EVENT(CDelvorinDlg, kInvert, 1, OnIgnoredChange, VTS_VARIANT)
ON_EVENT(CDelvorinDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

CDelvorinDlg::CDelvorinDlg(CDelvorinCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}

void CDelvorinDlg::InitPanel()
{
    // The channel is still followed when the parameter is missing: with channel 1 selected, the
    // disabled switch has SetParamIndex 1.
    UnbindMissingInvert();
    m_follower.Follow(*this, WidgetLong(kSelector, "CurrentChannel", 0));
}

// No part of the instrument may define the invert parameter: its switch then
// stays unbound and disabled, said once per process.
void CDelvorinDlg::UnbindMissingInvert()
{
    // No server for the control's host name counts the same as a server that gives id 0 for the
    // parameter. Either way the switch is disabled below, but it stays visible.
    CScopeServer* server = GetScopeServer(m_ctrl.GetHostname());
    if (server && server->GetID(kInvertParam) != 0) return;
    PutWidgetString(kInvert, "SetParamID", "");
    ::EnableWindow(::GetDlgItem(m_hWnd, kInvert), FALSE);
    // Static, so shared by all panels in the process: opening the panel twice on such an
    // instrument prints one line.
    static bool said = false;
    if (!said) {
        said = true;
        std::fprintf(stderr, "Delvorin: the instrument has no parameter %s; Invert stays disabled\n", kInvertParam);
    }
}

// Closes nothing itself; the host is told by the event and takes the panel down.
void CDelvorinDlg::OnClose() { m_ctrl.FireCloseControl(); }

class CDelvorinModule : public COleControlModule {};
// The single module object MFC requires in a control library.
CDelvorinModule theModule;

}  // namespace

// Delvorin registers no component categories.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_DELVORINLib, {&CDelvorinCtrl::factory}, false, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    // The false repeats the registration call's choice, so removal looks for no categories either.
    return PanelUpdateServerRegistry(LIBID_DELVORINLib, {&CDelvorinCtrl::factory}, false, FALSE);
}
