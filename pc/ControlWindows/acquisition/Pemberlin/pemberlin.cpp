// The zoom set-up panel: one Position / Factor pair rebound by name to the
// horizontal or the vertical zoom of the waveform picked in the source
// selector, on the knobs; the zoom switch, graticule size, Lock list and Reset.
// Controls hands over to the zoom lower-right panel on the same axis.
#include <cstdio>

#include "entry_points.h"
#include "panel_frame.h"
#include "pemberlin.h"
#include "scope_server.h"
#include "selection_follower.h"
#include "server_list.h"
#include "ulvastra.h"
#include "zoom_panels.h"

namespace {

// The test file keeps its own copy of these control ids, so a renumbering has to be made in both
// places.
constexpr UINT kTab = 223, kPosition = 211, kFactor = 213, kSource = 224, kZoom = 226, kReset = 221, kGraticule = 231,
               kLock = 229, kAxis = 232, kControls = 220, kClose = 219, kSeparator = 236;
constexpr long kHelp = 393311;
constexpr COLORREF kSeparatorColor = RGB(54, 108, 161);
// InitPanel compares this with the first four characters of the model id, so a prefix of another
// length could not match.
const char* const kSmallSeries = "Qrs5";
const char* const kLockParam = "zoomMgr_horzLock";
const char* const kLowerRightPanel = "Plissard.PlissardCtrl.1";

// The display names per tab: small series, then the others.
struct TabNames {
    const char* position[2];
    const char* factor[2];
};
// The first index is the axis, 0 horizontal and 1 vertical; the inner index is 0 for the small
// series and 1 for the others. So kNames[1].factor[0] is "Vert Lower Scale".
const TabNames kNames[2] = {
    {{"Horz Lower Position", "Horzl_Zm:HSCW:Setup:Lower_Position"},
     {"Horz Lower Scale", "Horzl_Zm:HSCW:Setup:Lower_Scale"}},
    {{"Vert Lower Pos", "Vert_Zm:HSCW:Setup:Lower_Pos"}, {"Vert Lower Scale", "Vert_Zm:HSCW:Setup:Lower_Scale"}},
};

// Converts value to the type the property is written with. Whatever is neither VT_I4 nor VT_R4 is
// stored in dblVal, so VT_R8 is the one other type that may be passed.
void putVariant(CPanelDlg& dlg, UINT id, VARTYPE type, double value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    if (type == VT_I4) v.lVal = static_cast<LONG>(value);
    else if (type == VT_R4) v.fltVal = static_cast<float>(value);
    else v.dblVal = value;
    dlg.PutWidgetProperty(id, "Value", v);
}

class CPemberlinCtrl;

class CPemberlinDlg : public CPanelDlg {
public:
    CPemberlinDlg(CPemberlinCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}
    std::vector<UINT> ParameterWidgets() const override { return {kSource, kPosition, kFactor, kLock, kZoom, kGraticule}; }
    // Close and Controls only serve a panel inside a host window, so a web page hides them. The
    // base class runs first, and a button that does not exist is skipped.
    void ApplyOnWebPage(BOOL onWebPage) override
    {
        CPanelDlg::ApplyOnWebPage(onWebPage);
        for (UINT id : {kClose, kControls})
            if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->ShowWindow(onWebPage ? SW_HIDE : SW_SHOW);
    }
    // Only writes the widget's property. m_tab and the bindings follow when the tab strip fires
    // its event and OnTabChange runs.
    void SelectTab(long tab) { PutWidgetLong(kTab, "CurrentTab", tab); }
    void Notify(long show) { m_source.Notify(*this, show); }
    void SuppressActivation(short s)
    {
        for (UINT id : {kPosition, kFactor}) CallWidgetShort(id, "DiscardActivation", s);
    }
    long Tab() const { return m_tab; }

protected:
    void InitPanel() override;
    void OnTabChange(LONG tab);
    void OnSource(LONG index);
    void OnReset();
    void OnControls();
    void OnClose();
    void OnPaint();

private:
    void ApplyTab(long tab);
    void UnbindMissingLock();
    void AssignKnobs()
    {
        CallWidget(kPosition, "AssignMPK");
        CallWidget(kFactor, "AssignMPK");
    }

    CPemberlinCtrl& m_ctrl;
    CSelectionFollower m_source{kSource, {}};
    // The last tab the strip reported while the widgets were bound; OnSource and OnReset work from
    // it instead of asking the strip.
    long m_tab = 0;
    bool m_smallSeries = false;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

class CPemberlinCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CPemberlinCtrl)
    DECLARE_OLECREATE_EX(CPemberlinCtrl)
public:
    CPemberlinCtrl() : CPanelCtrl(PanelKind::Strip, "CPemberlinCtrl")
    {
        InitializeIIDs(&IID__DPemberlin, &DIID__DPemberlinEvents);
    }
    // A property load while the dialog is open brings the strip to the stored tab. Without a
    // dialog nothing is lost, since InitPanel reads the value when the panel is set up.
    void DoPropExchange(CPropExchange* pPX) override
    {
        ExchangeHostProperties(pPX, FALSE, TRUE);
        if (pPX->IsLoading() && DialogOpen()) Panel()->SelectTab(m_persistentLong1);
    }
    LONG GetPersistentLong1() { return m_persistentLong1; }
    // The value is stored before the dialog is looked at, so a tab set with no dialog open is
    // still the one InitPanel selects later.
    void SetPersistentLong1(LONG v)
    {
        m_persistentLong1 = v;
        if (DialogOpen()) {
            m_dlg->SetFocus();
            Panel()->SelectTab(v);
        }
        SetModifiedFlag();
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CPemberlinDlg(*this, client); }
    // The cast holds because MakeDialog creates nothing but a CPemberlinDlg. Callers check
    // DialogOpen() before using the result.
    CPemberlinDlg* Panel() const { return static_cast<CPemberlinDlg*>(m_dlg); }
    // An empty name is handed on as well.
    bool AppliesEmptyHostName() const override { return true; }
    LONG GetGeneralHelpID() { return kHelp; }
    void WindowStatusNotify(LONG show)
    {
        if (DialogOpen()) Panel()->Notify(show);
    }
    void SuppressDisplayCtrlsActivation(short suppress)
    {
        if (DialogOpen()) Panel()->SuppressActivation(suppress);
    }

    // Zero-based tab number: the default 1 opens a new control on the vertical zoom.
    LONG m_persistentLong1 = 1;

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CPemberlinCtrl)
};

// Differs from the control's own class id in the last byte only, 06 against 05. The two must stay
// distinct, as COM finds the page and the control by these ids.
const GUID kPageClass = {0x7E7A5B21, 0x2191, 0x4C04, {0x9E, 0x40, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "PEMBERLIN.PemberlinPropPage", 2);

// Hosts may call members by dispatch id as well as by name, and the tests check ids 1 to 7, so
// existing numbers must not be reused or shifted.
BEGIN_DISPATCH_MAP(CPemberlinCtrl, COleControl)
DISP_PROPERTY_EX_ID(CPemberlinCtrl, "OnWebPage", 1, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CPemberlinCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CPemberlinCtrl, "AutoConnection", 3, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CPemberlinCtrl, "PersistentLong1", 4, GetPersistentLong1, SetPersistentLong1, VT_I4)
DISP_FUNCTION_ID(CPemberlinCtrl, "GetGeneralHelpID", 5, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CPemberlinCtrl, "WindowStatusNotify", 6, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CPemberlinCtrl, "SuppressDisplayCtrlsActivation", 7, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CPemberlinCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CPemberlinCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CPemberlinCtrl)

BEGIN_EVENT_MAP(CPemberlinCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
EVENT_CUSTOM_ID("CloseAndLink", 2, FireCloseAndLink, VTS_BSTR VTS_I4)
EVENT_CUSTOM_ID("UnassignMPK", 3, FireUnassignMPK, VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CPemberlinCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CPemberlinCtrl, "PEMBERLIN.PemberlinCtrl", 0x7E7A5B21, 0x2191, 0x4C04, 0x9E, 0x40, 0x5C, 0x00,
                       0x00, 0x00, 0x00, 0x05)

BOOL CPemberlinCtrl::CPemberlinCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_PEMBERLINLib, bRegister);
}

// ---- the dialog ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPemberlinDlg, CPanelDlg)
ON_WM_PAINT()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CPemberlinDlg, CPanelDlg)
ON_EVENT(CPemberlinDlg, kTab, 1, OnTabChange, VTS_I4)
ON_EVENT(CPemberlinDlg, kSource, 1, OnSource, VTS_I4)
ON_EVENT(CPemberlinDlg, kReset, DISPID_CLICK, OnReset, VTS_NONE)
ON_EVENT(CPemberlinDlg, kControls, DISPID_CLICK, OnControls, VTS_NONE)
ON_EVENT(CPemberlinDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

void CPemberlinDlg::InitPanel()
{
    // The labels: the strip reports these writes before anything follows them.
    m_widgetsBound = false;
    const char* labels[] = {"Horizontal Zoom", "Vertical Zoom"};
    // CurrentTabLabel goes to whichever tab is current, so each tab is selected before it is
    // named. With m_widgetsBound false, OnTabChange ignores these selections and nothing is bound
    // yet.
    for (long i = 0; i < 2; ++i) {
        PutWidgetLong(kTab, "CurrentTab", i);
        PutWidgetString(kTab, "CurrentTabLabel", labels[i]);
    }
    // Must be true again before SelectTab below, or OnTabChange would drop that event and leave
    // Position and Factor without their axis.
    m_widgetsBound = true;

    CUIFeatures features;
    features.InitializeFromISDB(CString());
    if (features.GetModelID().Left(4) == CString(kSmallSeries)) {
        // Set before SelectTab, because ApplyTab picks the display names by it. In this series the
        // Lock list shows the graticule split, the same parameter as the graticule list.
        m_smallSeries = true;
        PutWidgetString(kLock, "SetParamID", "zoomMgr_graticuleSplit");
    } else {
        UnbindMissingLock();
    }
    SelectTab(m_ctrl.GetPersistentLong1());
}

// Outside the small series the Lock list names a parameter the instrument
// may not have: it then stays unbound and disabled, said once per process.
void CPemberlinDlg::UnbindMissingLock()
{
    CScopeServer* server = GetScopeServer(m_ctrl.GetHostname());
    // An id of 0 means the name is unknown. Having no server at all counts as a missing parameter
    // too.
    if (server && server->GetID(kLockParam) != 0) return;
    PutWidgetString(kLock, "SetParamID", "");
    ::EnableWindow(::GetDlgItem(m_hWnd, kLock), FALSE);
    static bool said = false;
    if (!said) {
        said = true;
        std::fprintf(stderr, "Pemberlin: the instrument has no parameter %s; Lock stays disabled\n", kLockParam);
    }
}

void CPemberlinDlg::ApplyTab(long tab)
{
    // Tab 0 is horizontal and any other number is vertical, which keeps the index into kNames
    // within 0 and 1: a tab of 7 gives axis 1.
    const long axis = tab == 0 ? 0 : 1;
    // This also switches the instrument's zoomMgr_selectedAxis, as the tests read back, and
    // OnControls later takes the axis from this widget.
    PutWidgetLong(kAxis, "EnumIndex", axis);
    BindZoomAxis(*this, kPosition, kFactor, axis);
    const int series = m_smallSeries ? 0 : 1;
    PutWidgetString(kPosition, "Name", kNames[axis].position[series]);
    if (axis == 1) PutWidgetString(kPosition, "Caption", "Position");
    PutWidgetString(kFactor, "Name", kNames[axis].factor[series]);
    if (HWND lock = ::GetDlgItem(m_hWnd, kLock)) ::ShowWindow(lock, axis == 0 ? SW_SHOW : SW_HIDE);
    // Comes after the rebinding, so that the knobs take the parameters of the new axis and not
    // those of the old one.
    AssignKnobs();
}

void CPemberlinDlg::OnTabChange(LONG tab)
{
    if (!WidgetsBound()) return;
    m_tab = tab;
    ApplyTab(tab);
}

// Both tabs address the selected waveform's element.
void CPemberlinDlg::OnSource(LONG index)
{
    if (!WidgetsBound()) return;
    ApplyTab(m_tab);
    AddressZoomPair(*this, kPosition, kFactor, index);
    // ApplyTab has already assigned the knobs, but before the pair was moved to the new element.
    // Without this second call they could stay on the previous waveform.
    AssignKnobs();
}

// Through the displays, so to the elements they are bound to.
void CPemberlinDlg::OnReset()
{
    // The instrument holds the horizontal factor as a whole number and the other three values as
    // reals, hence VT_I4 in this branch only. Horizontal goes to factor 1 and position 50,
    // vertical to 1.0 and 0.0.
    if (m_tab == 0) {
        putVariant(*this, kFactor, VT_I4, 1);
        putVariant(*this, kPosition, VT_R4, 50.0);
    } else {
        putVariant(*this, kFactor, VT_R4, 1.0);
        putVariant(*this, kPosition, VT_R8, 0.0);
    }
}

void CPemberlinDlg::OnControls()
{
    // Reads the axis widget and not m_tab, since the axis can be changed elsewhere while the tab
    // stays put. It is stored before the event fires because the host reads PersistentLong1 on
    // receiving it.
    m_ctrl.SetPersistentLong1(WidgetLong(kAxis, "EnumIndex", 0));
    m_ctrl.FireCloseAndLink(kLowerRightPanel, 2);
}

void CPemberlinDlg::OnClose() { m_ctrl.FireCloseControl(); }

void CPemberlinDlg::OnPaint()
{
    // Constructed before the early return on purpose: CPaintDC validates the update region, and
    // without that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    HWND marker = ::GetDlgItem(m_hWnd, kSeparator);
    if (!marker) return;
    RECT r{};
    ::GetWindowRect(marker, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(m_hWnd, &tl);
    ::ScreenToClient(m_hWnd, &br);
    // The right edge is exclusive, so this fills a single column: a marker from x 100 to 104 gives
    // a line at x 100 only. The marker may be hidden, as its rectangle is still valid.
    const CRect line(tl.x, tl.y, tl.x + 1, br.y);
    dc.FillSolidRect(&line, kSeparatorColor);
}

class CPemberlinModule : public COleControlModule {};
// MFC reaches the module through this one global object, so the library must hold exactly one.
CPemberlinModule theModule;

}  // namespace

// Exported unmangled and visible so that a registration tool can find it by name. It differs from
// DllUnregisterServer only in the last argument, TRUE to register and FALSE to remove.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_PEMBERLINLib, {&CPemberlinCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_PEMBERLINLib, {&CPemberlinCtrl::factory}, true, FALSE);
}
