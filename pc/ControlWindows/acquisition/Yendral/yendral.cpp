// The vertical scale panel: position and scale of whichever waveform its
// source tabs pick (a channel, a math or a reference waveform), the two
// displays bound anew to that kind's parameters at every pick.
#include "entry_points.h"
#include "ostrivel.h"
#include "panel_frame.h"
#include "param_binding.h"
#include "ui_style.h"
#include "yendral.h"

namespace {

// Dialog 201's items.
constexpr UINT kSource = 211, kPosition = 213, kScale = 215, kClose = 209, kSourceLabel = 218;
constexpr long kHelp = 393304;

// One source change at a time in the process: the tabs raise their change
// again while the displays are being rebound.
bool g_changingSource = false;

class CYendralCtrl;

class CYendralDlg : public CPanelDlg {
public:
    CYendralDlg(CYendralCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}

    std::vector<UINT> ParameterWidgets() const override { return {kPosition, kScale}; }
    UINT CloseButtonTiedToWebPage() const override { return kClose; }

    void FollowSelection();
    void SuppressActivation(short suppress)
    {
        for (UINT id : {kPosition, kScale}) CallWidgetShort(id, "DiscardActivation", suppress);
    }

protected:
    // The control answers F1; the dialog leaves it alone.
    bool AnswersHelp() const override { return false; }
    void InitPanel() override
    {
        GetBoldCFont(&m_bold);
        ::SendMessageA(::GetDlgItem(m_hWnd, kSourceLabel), WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.m_hObject),
                       TRUE);
        FollowSelection();
    }
    void OnValueChange(short v);
    void OnClose();
    void OnDestroy()
    {
        if (m_bold.m_hObject) m_bold.DeleteObject();
        CPanelDlg::OnDestroy();
    }

private:
    void ChangeSource(long v);
    void Names(UINT id, const char* set, const char* get, const char* setBuddy, const char* getBuddy);
    void Indexes(UINT id, long set, long get, long setBuddy, long getBuddy);

    CYendralCtrl& m_ctrl;
    CFont m_bold;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

class CYendralCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CYendralCtrl)
    DECLARE_OLECREATE_EX(CYendralCtrl)
public:
    CYendralCtrl() : CPanelCtrl(PanelKind::LowerRight, "CYendralCtrl")
    {
        InitializeIIDs(&IID__DYendral, &DIID__DYendralEvents);
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CYendralDlg(*this, client); }
    CYendralDlg* Panel() const { return static_cast<CYendralDlg*>(m_dlg); }

    LONG GetGeneralHelpID() { return kHelp; }
    // Any value: the panel takes the instrument's last selected waveform again.
    void WindowStatusNotify(LONG)
    {
        if (DialogOpen()) Panel()->FollowSelection();
    }
    void SuppressDisplayCtrlsActivation(short suppress)
    {
        if (DialogOpen()) Panel()->SuppressActivation(suppress);
    }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CYendralCtrl)
};

const GUID kPageClass = {0x354FDBC9, 0xACA7, 0x4DF1, {0xA8, 0x96, 0x47, 0x23, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "VERTICALOCX.VerticalPropPage", 2);

BEGIN_DISPATCH_MAP(CYendralCtrl, COleControl)
DISP_PROPERTY_EX_ID(CYendralCtrl, "AutoConnection", 1, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CYendralCtrl, "OnWebPage", 2, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CYendralCtrl, "Hostname", 3, GetHostname, SetHostname, VT_BSTR)
DISP_FUNCTION_ID(CYendralCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CYendralCtrl, "WindowStatusNotify", 5, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CYendralCtrl, "SuppressDisplayCtrlsActivation", 6, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CYendralCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CYendralCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CYendralCtrl)

BEGIN_EVENT_MAP(CYendralCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CYendralCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CYendralCtrl, "VERTICALOCX.VerticalCntrl", 0x354FDBC9, 0xACA7, 0x4DF1, 0xA8, 0x96, 0x47, 0x23,
                       0x00, 0x00, 0x00, 0x05)

BOOL CYendralCtrl::CYendralCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_YENDRALLib, bRegister);
}

// ---- the dialog ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CYendralDlg, CPanelDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CYendralDlg, CPanelDlg)
ON_EVENT(CYendralDlg, kSource, 1, OnValueChange, VTS_I2)
ON_EVENT(CYendralDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

// The last selected waveform read once through a binding of its own, shown in
// the tabs; setting the selection raises the source change.
void CYendralDlg::FollowSelection()
{
    CParamBinding selected("wfmMgr_lastSelectedWFM", m_ctrl.GetHostname());
    // Without the parameter, or without a value of it, the tabs and displays
    // stay as they are: an unread selection is not channel 1.
    long wfm = 0;
    if (!ReadServedLong(&selected, wfm)) return;
    struct Row {
        long id, tab, selection;
    };
    static const Row rows[] = {
        {ENUM_WFMch2, 0, 1},    {ENUM_WFMch3, 0, 2},    {ENUM_WFMch4, 0, 3},    {ENUM_WFMmath1, 4, 4},
        {ENUM_WFMmath2, 4, 5},  {ENUM_WFMmath3, 4, 6},  {ENUM_WFMmath4, 4, 7},  {ENUM_WFMref1, 8, 8},
        {ENUM_WFMref2, 8, 9},   {ENUM_WFMref3, 8, 10},  {ENUM_WFMref4, 8, 11},
    };
    long tab = 0, selection = 0;
    for (const Row& r : rows)
        if (r.id == wfm) {
            tab = r.tab;
            selection = r.selection;
        }
    PutWidgetLong(kSource, "TabSelection", tab);
    PutWidgetLong(kSource, "ChanSelection", selection);
}

void CYendralDlg::OnValueChange(short v)
{
    if (!WidgetsBound() || g_changingSource) return;
    g_changingSource = true;
    ChangeSource(v);
    g_changingSource = false;
}

void CYendralDlg::Names(UINT id, const char* set, const char* get, const char* setBuddy, const char* getBuddy)
{
    if (set) PutWidgetString(id, "SetParamID", set);
    if (get) PutWidgetString(id, "GetParamID", get);
    if (setBuddy) PutWidgetString(id, "SetBuddyParamID", setBuddy);
    if (getBuddy) PutWidgetString(id, "GetBuddyParamID", getBuddy);
}

// An index of kKeep leaves that member as it is.
constexpr long kKeep = -99;

void CYendralDlg::Indexes(UINT id, long set, long get, long setBuddy, long getBuddy)
{
    if (set != kKeep) PutWidgetLong(id, "SetParamIndex", set);
    if (get != kKeep) PutWidgetLong(id, "GetParamIndex", get);
    if (setBuddy != kKeep) PutWidgetLong(id, "SetBuddyParamIndex", setBuddy);
    if (getBuddy != kKeep) PutWidgetLong(id, "GetBuddyParamIndex", getBuddy);
}

void CYendralDlg::ChangeSource(long v)
{
    // A negative selection names no waveform.
    const long kind = v < 0 ? -1 : v / 4, element = v < 0 ? 0 : v % 4;
    for (UINT id : {kPosition, kScale}) Names(id, "", "", "", "");
    switch (kind) {
    case 0:
        // Position writes and shows the channel's position itself.
        Indexes(kPosition, element, kKeep, element, element);
        Indexes(kScale, element, element, element, kKeep);
        Names(kPosition, "signalPathMgr_position", nullptr, "signalPathMgr_gainReq", "signalPathMgr_gain");
        Names(kScale, "signalPathMgr_gainReq", "signalPathMgr_gain", "signalPathMgr_position", nullptr);
        break;
    case 1:
        Names(kPosition, "mathMgr_UIvertPosition", "mathMgr_vertPosition", "mathMgr_vertScale", "");
        Names(kScale, "mathMgr_vertScale", nullptr, "mathMgr_UIvertPosition", "mathMgr_vertPosition");
        Indexes(kPosition, element, element, element, -1);
        Indexes(kScale, element, -1, element, element);
        break;
    case 2:
        // A reference shows what it is set to.
        Names(kPosition, "refMgr_vertPosition", nullptr, "refMgr_vertScale", nullptr);
        Names(kScale, "refMgr_vertScale", nullptr, "refMgr_vertPosition", nullptr);
        Indexes(kPosition, element, kKeep, element, kKeep);
        Indexes(kScale, element, kKeep, element, kKeep);
        break;
    default:
        break;
    }
}

void CYendralDlg::OnClose() { m_ctrl.FireCloseControl(); }

class CYendralModule : public COleControlModule {};
CYendralModule theModule;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_YENDRALLib, {&CYendralCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_YENDRALLib, {&CYendralCtrl::factory}, true, FALSE);
}
