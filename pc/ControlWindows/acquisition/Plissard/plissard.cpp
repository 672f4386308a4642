// The zoom lower-right panel: Zoom Type (horizontal or vertical), the source
// selector and one Position / Factor pair rebound by name to that axis of the
// selected waveform, on the knobs while shown. Showing it switches zooming on;
// Setup hands over to the zoom set-up panel on the same axis.
#include "entry_points.h"
#include "panel_frame.h"
#include "plissard.h"
#include "selection_follower.h"
#include "zoom_panels.h"

namespace {

// Exposes an ActiveX control whose dialog edits the zoom position and scale of one axis at a time.
// The control holds the properties the host sees and forwards calls to the dialog while it is
// open; the dialog handles the widgets' events and fires CloseControl and CloseAndLink back
// through the control. An axis change takes a round trip: SetPersistentLong1 writes only the axis
// widget, and the Zoom Type event then rebinds the pair. The axis and source handlers do nothing
// until WidgetsBound() holds. Zooming is switched on only in Shown(), reached through
// WindowStatusNotify.
constexpr UINT kZoomType = 211, kSource = 207, kPosition = 215, kFactor = 214, kSetup = 213, kClose = 212, kAxis = 217;
constexpr long kHelp = 393301;
const char* const kSetUpPanel = "PEMBERLIN.PemberlinCtrl";

class CPlissardCtrl;

class CPlissardDlg : public CPanelDlg {
public:
    CPlissardDlg(CPlissardCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}
    // OnWebPage goes to three widgets, the host name to the source selector as well.
    std::vector<UINT> ParameterWidgets() const override { return {kPosition, kFactor, kZoomType}; }
    UINT CloseButtonTiedToWebPage() const override { return kClose; }
    void ApplyHostName(const CString& host) override
    {
        // The selector is not in ParameterWidgets(), so it needs its own write; without it the
        // selector would stay on the old host.
        PutWidgetString(kSource, "HostName", host);
        CPanelDlg::ApplyHostName(host);
    }
    // Takes 0 for horizontal and 1 for vertical. It leaves m_axis and the bindings alone;
    // OnZoomType updates both when the change is reported.
    void SetAxis(long axis) { PutWidgetLong(kAxis, "EnumIndex", axis); }
    void Shown();

protected:
    void InitPanel() override;
    void OnZoomType(VARIANT value);
    void OnSource(LONG index);
    void OnSetup();
    void OnClose();

private:
    // Only a panel on show takes the knobs.
    void AssignKnobsWhenShown()
    {
        // IsWindowVisible is also false when a parent is hidden, so hiding the control window
        // alone is enough to hold the knobs back.
        if (!::IsWindowVisible(m_hWnd)) return;
        CallWidget(kPosition, "AssignMPK");
        CallWidget(kFactor, "AssignMPK");
    }

    CPlissardCtrl& m_ctrl;
    // The target list is empty because OnSource addresses the pair itself; the follower only
    // serves to pass the show status to the selector.
    CSelectionFollower m_source{kSource, {}};
    long m_axis = 0;

    DECLARE_EVENTSINK_MAP()
};

class CPlissardCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CPlissardCtrl)
    DECLARE_OLECREATE_EX(CPlissardCtrl)
public:
    CPlissardCtrl() : CPanelCtrl(PanelKind::LowerRight, "CPlissardCtrl")
    {
        InitializeIIDs(&IID__DPlissard, &DIID__DPlissardEvents);
    }
    LONG GetPersistentLong1() { return m_persistentLong1; }
    // The value is kept even with no dialog open, but creating the dialog later does not apply it:
    // InitPanel reads the axis widget instead.
    void SetPersistentLong1(LONG v)
    {
        m_persistentLong1 = v;
        if (DialogOpen()) Panel()->SetAxis(v);
        SetModifiedFlag();
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CPlissardDlg(*this, client); }
    // The cast holds because MakeDialog creates nothing but a CPlissardDlg. Check DialogOpen()
    // before using the result.
    CPlissardDlg* Panel() const { return static_cast<CPlissardDlg*>(m_dlg); }
    LONG GetGeneralHelpID() { return kHelp; }
    void WindowStatusNotify(LONG show)
    {
        // Other status values, such as 4, are ignored.
        if (show == 5 && DialogOpen()) Panel()->Shown();
    }

    LONG m_persistentLong1 = 1;

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CPlissardCtrl)
};

// PROPPAGEID below names the same GUID, so the factory and the page table must change together.
const GUID kPageClass = {0x7E7A5B21, 0x2192, 0x4C04, {0x9E, 0x40, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "PLISSARD.PlissardPropPage.1", 2);

BEGIN_DISPATCH_MAP(CPlissardCtrl, COleControl)
DISP_PROPERTY_EX_ID(CPlissardCtrl, "AutoConnection", 1, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CPlissardCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CPlissardCtrl, "OnWebPage", 3, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CPlissardCtrl, "PersistentLong1", 4, GetPersistentLong1, SetPersistentLong1, VT_I4)
DISP_FUNCTION_ID(CPlissardCtrl, "GetGeneralHelpID", 5, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CPlissardCtrl, "WindowStatusNotify", 6, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CPlissardCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CPlissardCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CPlissardCtrl)

BEGIN_EVENT_MAP(CPlissardCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
EVENT_CUSTOM_ID("CloseAndLink", 2, FireCloseAndLink, VTS_BSTR VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CPlissardCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CPlissardCtrl, "PLISSARD.PlissardCtrl.1", 0x7E7A5B21, 0x2192, 0x4C04, 0x9E, 0x40, 0x5C, 0x00,
                       0x00, 0x00, 0x00, 0x05)

BOOL CPlissardCtrl::CPlissardCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_PLISSARDLib, bRegister);
}

// ---- the dialog ------------------------------------------------------------------

BEGIN_EVENTSINK_MAP(CPlissardDlg, CPanelDlg)
ON_EVENT(CPlissardDlg, kZoomType, 1, OnZoomType, VTS_VARIANT)
ON_EVENT(CPlissardDlg, kSource, 1, OnSource, VTS_I4)
ON_EVENT(CPlissardDlg, kSetup, DISPID_CLICK, OnSetup, VTS_NONE)
ON_EVENT(CPlissardDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

// The axis the instrument has; the vertical one keeps the shown names of the
// template until Zoom Type reports.
void CPlissardDlg::InitPanel()
{
    // Folds the widget's index to 0 or 1, so m_axis holds no other value.
    m_axis = WidgetLong(kAxis, "EnumIndex", 0) != 0 ? 1 : 0;
    // The last argument is false on the vertical axis, which leaves GetParamID as it was while
    // SetParamID already becomes zoomMgr_vertPos.
    BindZoomAxis(*this, kPosition, kFactor, m_axis, m_axis == 0);
}

void CPlissardDlg::OnZoomType(VARIANT value)
{
    if (!WidgetsBound()) return;
    VARIANT n;
    // VariantChangeType needs an initialised destination. The VT_I4 result owns no memory, so
    // nothing has to be cleared afterwards.
    VariantInit(&n);
    if (SUCCEEDED(VariantChangeType(&n, &value, 0, VT_I4))) {
        // The event carries the instrument's enum constants, not the 0 or 1 of the axis widget.
        // Any other value keeps the present axis and bindings.
        if (n.lVal == ENUM_ZOOMhorizontal || n.lVal == ENUM_ZOOMvertical) {
            m_axis = n.lVal == ENUM_ZOOMhorizontal ? 0 : 1;
            BindZoomAxis(*this, kPosition, kFactor, m_axis);
        }
    }
    AssignKnobsWhenShown();
}

void CPlissardDlg::OnSource(LONG index)
{
    if (!WidgetsBound()) return;
    // Only the element changes here; the parameter names stay those of the current axis.
    AddressZoomPair(*this, kPosition, kFactor, index);
    AssignKnobsWhenShown();
}

void CPlissardDlg::Shown()
{
    m_source.Notify(*this, 5);
    SwitchZoomOn(m_ctrl.GetHostname());
    // There is no visibility test on this path: the host's notification alone decides that the
    // knobs are taken.
    CallWidget(kPosition, "AssignMPK");
    CallWidget(kFactor, "AssignMPK");
}

// The set-up panel opens on the tab of the same axis.
void CPlissardDlg::OnSetup()
{
    // Stored before the event is fired, so a host that reads PersistentLong1 while handling
    // CloseAndLink gets the current axis. The setter also writes the same index back to the axis
    // widget.
    m_ctrl.SetPersistentLong1(WidgetLong(kAxis, "EnumIndex", 0));
    m_ctrl.FireCloseAndLink(kSetUpPanel, 2);
}

void CPlissardDlg::OnClose() { m_ctrl.FireCloseControl(); }

class CPlissardModule : public COleControlModule {};
CPlissardModule theModule;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_PLISSARDLib, {&CPlissardCtrl::factory}, true, TRUE);
}

// Takes the same library and factory list as DllRegisterServer, so a control added to one must be
// added to the other.
extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_PLISSARDLib, {&CPlissardCtrl::factory}, true, FALSE);
}
