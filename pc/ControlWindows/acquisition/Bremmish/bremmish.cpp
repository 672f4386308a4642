// The trigger holdoff panel: how the holdoff is set, the holdoff time and the
// level of the trigger in use, so that the two knobs carry level and holdoff
// together. The holdoff time is editable, and on the lower knob, only while
// the holdoff is set by time.
#include <memory>

#include "bremmish.h"
#include "entry_points.h"
#include "ostrivel.h"
#include "panel_frame.h"
#include "param_binding.h"
#include "ulvastra.h"

namespace {

// Dialog 201's items.
constexpr UINT kHoldoffList = 201, kHoldoffTime = 202, kClose = 203, kLine = 204, kLevel = 205;
constexpr long kHelp = 393519;
constexpr COLORREF kLineShade = RGB(125, 162, 197);
const char* const kSmallSeries = "Qrs5";

class CBremmishCtrl;

class CBremmishDlg : public CPanelDlg, public CParamUpdateTarget {
public:
    CBremmishDlg(CBremmishCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}
    std::vector<UINT> ParameterWidgets() const override { return {kHoldoffList, kLevel, kHoldoffTime}; }
    UINT CloseButtonTiedToWebPage() const override { return kClose; }
    void ParamChanged(long, long id, long, CComPtr<IChgNotifyData> data, CParamBase*) override
    {
        data.Release();
        if (id == PARAM_trigMgr_UIBTrigger) LevelRule();
    }

protected:
    void InitPanel() override;
    void OnClose();
    void OnHoldoffBy(VARIANT v);
    void OnPaint();
    void OnDestroy();

private:
    void LevelRule();
    void HoldoffModeRule(long by);

    CBremmishCtrl& m_ctrl;
    std::unique_ptr<CParamBinding> m_bTrigger;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

class CBremmishCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CBremmishCtrl)
    DECLARE_OLECREATE_EX(CBremmishCtrl)
public:
    CBremmishCtrl() : CPanelCtrl(PanelKind::LowerRight, "CBremmishCtrl")
    {
        InitializeIIDs(&IID__DBremmish, &DIID__DBremmishEvents);
        m_autoConnection = TRUE;
        m_onWebPage = FALSE;
    }
    // Connected and off a web page unless stored otherwise.
    void DoPropExchange(CPropExchange* pPX) override { ExchangeHostProperties(pPX, TRUE, FALSE); }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CBremmishDlg(*this, client); }
    LONG GetGeneralHelpID() { return kHelp; }
    // The dialog goes with the control's window, its binding with it.
    void OnDestroy()
    {
        if (DialogOpen()) m_dlg->DestroyWindow();
        COleControl::OnDestroy();
    }

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CBremmishCtrl)
};

const GUID kPageClass = {0xB4E33A11, 0x218C, 0x4C03, {0x9E, 0x30, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "BREMMISH.BremmishPropPage.1", 2);

BEGIN_MESSAGE_MAP(CBremmishCtrl, CPanelCtrl)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CBremmishCtrl, COleControl)
DISP_PROPERTY_EX_ID(CBremmishCtrl, "HostName", 1, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CBremmishCtrl, "OnWebPage", 2, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CBremmishCtrl, "AutoConnection", 3, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_FUNCTION_ID(CBremmishCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CBremmishCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CBremmishCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CBremmishCtrl)

BEGIN_EVENT_MAP(CBremmishCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
EVENT_CUSTOM_ID("UnassignMPKs", 3, FireUnassignMPK, VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CBremmishCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CBremmishCtrl, "BREMMISH.BremmishCtrl.1", 0xB4E33A11, 0x218C, 0x4C03, 0x9E, 0x30, 0x5C, 0x00,
                       0x00, 0x00, 0x00, 0x05)

BOOL CBremmishCtrl::CBremmishCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_BREMMISHLib, bRegister);
}

// ---- the dialog ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBremmishDlg, CPanelDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CBremmishDlg, CPanelDlg)
ON_EVENT(CBremmishDlg, kHoldoffList, 1, OnHoldoffBy, VTS_VARIANT)
ON_EVENT(CBremmishDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

void CBremmishDlg::InitPanel()
{
    HWND list = ::GetDlgItem(m_hWnd, kHoldoffList);
    ::ShowWindow(list, SW_HIDE);
    m_bTrigger = std::make_unique<CParamBinding>("trigMgr_UIBTrigger", m_ctrl.GetHostname());
    m_bTrigger->SetUpdateTarget(this);
    LevelRule();
    // The small series' list shows only the holdoff it sets, without its caption,
    // higher up and smaller.
    CUIFeatures features;
    features.InitializeFromISDB(CString());
    if (features.GetModelID().Left(4).CompareNoCase(CString(kSmallSeries)) == 0) {
        PutWidgetString(kHoldoffList, "GetParamID", CString());
        PutWidgetLong(kHoldoffList, "CaptionStyle", 0);
        RECT r{};
        ::GetClientRect(list, &r);
        ::MoveWindow(list, 10, 10, r.right - 10, r.bottom - 30, TRUE);
    }
    ::ShowWindow(list, SW_SHOW);
    HoldoffModeRule(WidgetLong(kHoldoffList, "Value", 0));
}

// The level in use: the main trigger's with A only, else the delayed trigger's.
// An unread state leaves the bindings of the template.
void CBremmishDlg::LevelRule()
{
    long b = 0;
    if (!ReadServedLong(m_bTrigger.get(), b)) return;
    const char* level = b == ENUM_TRIGaOnly ? "trigMgr_UImainTriggerLevel" : "trigMgr_UIdelayedTriggerLevel";
    PutWidgetString(kHoldoffTime, "SetBuddyParamID", level);
    PutWidgetString(kLevel, "SetParamID", level);
}

void CBremmishDlg::HoldoffModeRule(long by)
{
    if (by == ENUM_TRIGholdoffByDefault) {
        PutWidgetBool(kHoldoffTime, "ReadOnly", TRUE);
        m_ctrl.FireUnassignMPK(2);
        CallWidget(kHoldoffTime, "UnassignMPK");
        // A blank names no parameter: the level's knob pair loses the holdoff.
        PutWidgetString(kLevel, "SetBuddyParamID", " ");
        PutWidgetLong(kLevel, "SetBuddyParamIndex", -1);
    } else if (by == ENUM_TRIGholdoffByTime) {
        CallWidget(kHoldoffTime, "AssignMPK");
        PutWidgetBool(kHoldoffTime, "ReadOnly", FALSE);
        PutWidgetString(kLevel, "SetBuddyParamID", "trigMgr_holdoffRequestedTime");
        PutWidgetLong(kLevel, "SetBuddyParamIndex", -1);
    } else {
        PutWidgetBool(kHoldoffTime, "ReadOnly", TRUE);
        m_ctrl.FireUnassignMPK(2);
    }
}

void CBremmishDlg::OnHoldoffBy(VARIANT v)
{
    if (!WidgetsBound()) return;
    VARIANT n;
    VariantInit(&n);
    if (SUCCEEDED(VariantChangeType(&n, &v, 0, VT_I4))) HoldoffModeRule(n.lVal);
}

void CBremmishDlg::OnClose() { m_ctrl.FireCloseControl(); }

// The line between the displays, sunken: dark above and left, light below and right.
void CBremmishDlg::OnPaint()
{
    CPaintDC dc(this);
    RECT r{};
    HWND line = ::GetDlgItem(m_hWnd, kLine);
    if (!line) return;
    ::GetWindowRect(line, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(m_hWnd, &tl);
    ::ScreenToClient(m_hWnd, &br);
    dc.Draw3dRect(tl.x, tl.y, br.x - tl.x, br.y - tl.y, RGB(0, 0, 0), kLineShade);
}

void CBremmishDlg::OnDestroy()
{
    m_bTrigger.reset();
    CPanelDlg::OnDestroy();
}

class CBremmishModule : public COleControlModule {};
CBremmishModule theModule;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_BREMMISHLib, {&CBremmishCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_BREMMISHLib, {&CBremmishCtrl::factory}, true, FALSE);
}
