// The segmented-acquisition time-stamp panel: the selected frame of a source and
// the reference frame with its source, the way back to the segmented-acquisition
// set-up, and the area of the time-stamp table, which this panel leaves as its
// template has it (it computes no time stamps).
#include "entry_points.h"
#include "panel_frame.h"
#include "pradwick.h"

namespace {

// Dialog 201's items.
constexpr UINT kSelSource = 201, kSelFrame = 202, kRefSource = 203, kRefFrame = 204, kSetup = 205, kClose = 206;
const char* const kSetUpPanel = "RUSKAVEL.RuskavelCtrl.1";

class CPradwickCtrl;

class CPradwickDlg : public CPanelDlg {
public:
    CPradwickDlg(CPradwickCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}
    std::vector<UINT> ParameterWidgets() const override { return {kSelFrame, kRefFrame, kSelSource, kRefSource}; }
    UINT CloseButtonTiedToWebPage() const override { return kClose; }

protected:
    // Moved and sized over the control only: the children keep their sizes.
    bool ScalesToClient() const override { return false; }
    // The selected frame's element is the source's position in the drop-down,
    // whatever the model (-1 when the list could not place it).
    void InitPanel() override { PutWidgetLong(kSelFrame, "SetParamIndex", WidgetLong(kSelSource, "EnumIndex", -1)); }
    void OnSelSource(LONG position)
    {
        if (WidgetsBound()) PutWidgetLong(kSelFrame, "SetParamIndex", position);
    }
    void OnSetup();
    void OnClose();

private:
    CPradwickCtrl& m_ctrl;

    DECLARE_EVENTSINK_MAP()
};

class CPradwickCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CPradwickCtrl)
    DECLARE_OLECREATE_EX(CPradwickCtrl)
public:
    CPradwickCtrl() : CPanelCtrl(PanelKind::Strip, "CPradwickCtrl")
    {
        InitializeIIDs(&IID__DPradwick, &DIID__DPradwickEvents);
        m_autoConnection = TRUE;
        m_onWebPage = FALSE;
    }
    // Connected and off a web page unless stored otherwise.
    void DoPropExchange(CPropExchange* pPX) override { ExchangeHostProperties(pPX, TRUE, FALSE); }
    // The Tab key takes the default way, not the dialog's first.
    BOOL PreTranslateMessage(MSG* pMsg) override { return COleControl::PreTranslateMessage(pMsg); }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CPradwickDlg(*this, client); }
    LONG GetGeneralHelpID() { return 0; }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CPradwickCtrl)
};

const GUID kPageClass = {0x9AD71C31, 0x218E, 0x4C05, {0x9E, 0x50, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "PRADWICK.PradwickPropPage.1", 2);

BEGIN_DISPATCH_MAP(CPradwickCtrl, COleControl)
DISP_PROPERTY_EX_ID(CPradwickCtrl, "AutoConnection", 1, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CPradwickCtrl, "HostName", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CPradwickCtrl, "OnWebPage", 3, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_FUNCTION_ID(CPradwickCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CPradwickCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CPradwickCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CPradwickCtrl)

BEGIN_EVENT_MAP(CPradwickCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
EVENT_CUSTOM_ID("CloseAndLink", 2, FireCloseAndLink, VTS_BSTR VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CPradwickCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CPradwickCtrl, "PRADWICK.PradwickCtrl.1", 0x9AD71C31, 0x218E, 0x4C05, 0x9E, 0x50, 0x5C, 0x00,
                       0x00, 0x00, 0x00, 0x05)

BOOL CPradwickCtrl::CPradwickCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_PRADWICKLib, bRegister);
}

BEGIN_EVENTSINK_MAP(CPradwickDlg, CPanelDlg)
ON_EVENT(CPradwickDlg, kSelSource, 1, OnSelSource, VTS_I4)
ON_EVENT(CPradwickDlg, kSetup, DISPID_CLICK, OnSetup, VTS_NONE)
ON_EVENT(CPradwickDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

void CPradwickDlg::OnSetup() { m_ctrl.FireCloseAndLink(kSetUpPanel, 99); }
void CPradwickDlg::OnClose() { m_ctrl.FireCloseControl(); }

class CPradwickModule : public COleControlModule {};
CPradwickModule theModule;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_PRADWICKLib, {&CPradwickCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_PRADWICKLib, {&CPradwickCtrl::factory}, true, FALSE);
}
