// The channel selector panel: the vertical set-up strip, one page per input
// channel chosen by tabs, with links to the attenuation, deskew, probe and
// vertical zoom panels. On an instrument with the optical converter on
// channel 1, that channel's page shows the converter's widgets instead of
// termination, coupling and bandwidth.
#include <cstdio>
#include <memory>

#include "entry_points.h"
#include "lissoway.h"
#include "ostrivel.h"
#include "panel_frame.h"
#include "param_binding.h"
#include "scope_server.h"
#include "server_list.h"
#include "ui_style.h"
#include "ulvastra.h"

namespace {

// Dialog 201's items.
constexpr UINT kTab = 251, kDisplay = 242, kLabel = 249, kPosition = 236, kScale = 224, kOffset = 238,
               kTermination = 239, kCoupling = 240, kBandwidth = 241, kInvert = 260, kInvertGroup = 264,
               kWavelength = 265, kCalStatus = 266, kCalibration = 267, kDarkLevel = 262, kOpticalText = 268,
               kProbeGroup = 248, kCal = 247, kDeskew = 246, kAtten = 244, kVerticalZoom = 245,
               kZoomLabel = 259, kClose = 243, kLastSelected = 255, kSeparator1 = 252, kSeparator2 = 253,
               kSeparator3 = 254, kSeparator4 = 256;

// GetGeneralHelpID returns the second while the optical page is up, and the first otherwise, also
// when no dialog is open.
constexpr long kHelp = 393300, kOpticalHelp = 393313;
constexpr COLORREF kInstruction = RGB(54, 108, 161);
constexpr COLORREF kLightLine = RGB(125, 162, 197);
// The same value as MFC's CTLCOLOR_STATIC, the kind of colour request OnCtlColor gets for a static
// text.
constexpr UINT kColorStatic = 6;
const char* const kInvertParam = "signalPathMgr_invert";

class CLissowayCtrl;

// The strip's dialog. Every move of the tab, by the user or by ShowTab, comes back as the tab's
// change event to OnTabChange and ends in ChangeChannel, the one place that sets m_channel and the
// widgets' indexes. It holds a reference to its control, so the control must outlive it.
class CLissowayDlg : public CPanelDlg, public CParamUpdateTarget {
public:
    CLissowayDlg(CLissowayCtrl& ctrl, const RECT& client);
    ~CLissowayDlg() override;

    // The order in which the host name and OnWebPage reach the widgets.
    std::vector<UINT> ParameterWidgets() const override
    {
        // The widgets of the optical page are not listed, so what goes through this list passes
        // them by.
        return {kOffset, kPosition, kScale, kDisplay, kBandwidth, kLabel, kCoupling, kTermination, kLastSelected,
                kInvert};
    }
    void ApplyHostName(const CString& host) override;
    void ApplyOnWebPage(BOOL onWebPage) override;
    bool TakeTab(MSG* pMsg) override;

    void ParamChanged(long fields, long id, long index, CComPtr<IChgNotifyData> data, CParamBase* param) override;

    void ShowSelectedChannel();
    void SuppressActivation(short suppress);
    // The last result of OpticalRule; false until that has read a connected binding.
    bool Optical() const { return m_optical; }

protected:
    void InitPanel() override;
    void OnTabChange(LONG tab);
    void OnIgnoredChange(VARIANT) {}
    // A selection made elsewhere is dropped here: the tab moves to it only at opening and in
    // ShowSelectedChannel.
    void OnIgnoredIndex(LONG) {}
    void OnClose();
    void OnAtten();
    void OnVerticalZoom();
    void OnCal();
    void OnDeskew();
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnPaint();
    void OnDestroy();

private:
    void ChangeChannel(long channel);
    void SelectChannel(long channel);
    void ShowTab(long tab);
    void FeatureCheck();
    void OpticalRule();
    void UnbindMissingInvert();
    void Show(UINT id, bool shown);
    void Separator(CDC& dc, UINT id, bool twoTone);

    CLissowayCtrl& m_ctrl;
    // The zero-based channel on show, the same number as its tab and as the element index of its
    // parameters.
    long m_channel = 0;
    // The panel itself is moving the tab to the instrument's selection.
    bool m_followingSelection = false;
    // True only while the menu flag is true and channel 0 is on show; both conditions are tested
    // again at each channel change.
    bool m_optical = false;
    // Either 2 or 4, from FeatureCheck; SelectChannel refuses channels at or above it.
    int m_channels = 4;
    // The host name last taken by ApplyHostName, empty before the first. The model check and the
    // knob release both use it.
    CString m_featureHost;
    // Reports changes of the menu flag to this dialog through ParamChanged, so it must not outlast
    // the window; OnDestroy drops it.
    std::unique_ptr<CParamBinding> m_opticalBinding;
    // Owned here although OnCtlColor hands it to Windows, which does not delete a brush returned
    // for a colour request.
    HBRUSH m_instructionBrush = nullptr;
    CWnd m_opticalText;
    CFont m_bold;
    CFont m_normal;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

class CLissowayCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CLissowayCtrl)
    DECLARE_OLECREATE_EX(CLissowayCtrl)
public:
    CLissowayCtrl() : CPanelCtrl(PanelKind::Strip, "CLissowayCtrl")
    {
        InitializeIIDs(&IID__DLissoway, &DIID__DLissowayEvents);
    }

    // Open to the host as properties. OnVerticalZoom turns this default pair of 1 and 0 into 0 and
    // 1 before it raises its link.
    LONG m_persistentLong1 = 1;
    LONG m_persistentLong2 = 0;

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CLissowayDlg(*this, client); }
    // The cast holds because MakeDialog creates no other type. The callers test DialogOpen first,
    // as there is no panel to use before that.
    CLissowayDlg* Panel() const { return static_cast<CLissowayDlg*>(m_dlg); }

    LONG GetGeneralHelpID() { return DialogOpen() && Panel()->Optical() ? kOpticalHelp : kHelp; }
    void WindowStatusNotify(LONG show)
    {
        // Only the value 5 makes the panel read the selection again; other values, or a call
        // without an open dialog, do nothing.
        if (show == 5 && DialogOpen()) Panel()->ShowSelectedChannel();
    }
    void SuppressDisplayCtrlsActivation(short suppress)
    {
        if (DialogOpen()) Panel()->SuppressActivation(suppress);
    }
    LONG GetPersistentLong1() { return m_persistentLong1; }
    void SetPersistentLong1(LONG v)
    {
        // The modified flag tells the container that the control has something new to save.
        m_persistentLong1 = v;
        SetModifiedFlag();
    }
    LONG GetPersistentLong2() { return m_persistentLong2; }
    void SetPersistentLong2(LONG v)
    {
        m_persistentLong2 = v;
        SetModifiedFlag();
    }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CLissowayCtrl)
};

// The property page's own class ID. It differs from the control's only in the last byte, 06
// against 05, so a change to one must not make them equal.
const GUID kPageClass = {0x5E1A7C30, 0x2B4D, 0x4F61, {0x9A, 0x07, 0x3C, 0x5B, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "LISSOWAY.LissowayPropPage", 2);

// The numbers are the dispatch IDs that hosts bind to, so a new member needs a new number and the
// present ones must stay as they are.
BEGIN_DISPATCH_MAP(CLissowayCtrl, COleControl)
DISP_PROPERTY_EX_ID(CLissowayCtrl, "AutoConnection", 1, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CLissowayCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CLissowayCtrl, "OnWebPage", 3, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CLissowayCtrl, "PersistentLong1", 4, GetPersistentLong1, SetPersistentLong1, VT_I4)
DISP_PROPERTY_EX_ID(CLissowayCtrl, "PersistentLong2", 5, GetPersistentLong2, SetPersistentLong2, VT_I4)
DISP_FUNCTION_ID(CLissowayCtrl, "GetGeneralHelpID", 6, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CLissowayCtrl, "WindowStatusNotify", 7, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CLissowayCtrl, "SuppressDisplayCtrlsActivation", 8, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CLissowayCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CLissowayCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CLissowayCtrl)

BEGIN_EVENT_MAP(CLissowayCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
EVENT_CUSTOM_ID("CloseAndLink", 2, FireCloseAndLink, VTS_BSTR VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CLissowayCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CLissowayCtrl, "LISSOWAY.ChanSelCtrl", 0x5E1A7C30, 0x2B4D, 0x4F61, 0x9A, 0x07, 0x3C, 0x5B,
                       0x00, 0x00, 0x00, 0x05)

BOOL CLissowayCtrl::CLissowayCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_LISSOWAYLib, bRegister);
}

// ---- the dialog ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLissowayDlg, CPanelDlg)
ON_WM_CTLCOLOR()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CLissowayDlg, CPanelDlg)
ON_EVENT(CLissowayDlg, kTab, 1, OnTabChange, VTS_I4)
ON_EVENT(CLissowayDlg, kLastSelected, 1, OnIgnoredIndex, VTS_I4)
ON_EVENT(CLissowayDlg, kInvert, 1, OnIgnoredChange, VTS_VARIANT)
ON_EVENT(CLissowayDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
ON_EVENT(CLissowayDlg, kAtten, DISPID_CLICK, OnAtten, VTS_NONE)
ON_EVENT(CLissowayDlg, kVerticalZoom, DISPID_CLICK, OnVerticalZoom, VTS_NONE)
ON_EVENT(CLissowayDlg, kCal, DISPID_CLICK, OnCal, VTS_NONE)
ON_EVENT(CLissowayDlg, kDeskew, DISPID_CLICK, OnDeskew, VTS_NONE)
END_EVENTSINK_MAP()

CLissowayDlg::CLissowayDlg(CLissowayCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl)
{
    // Made before there is a window, so that the first colour request already finds it.
    m_instructionBrush = ::CreateSolidBrush(kInstruction);
}

CLissowayDlg::~CLissowayDlg()
{
    // Still set only if OnDestroy never ran, for instance when no window was ever created.
    if (m_instructionBrush) ::DeleteObject(m_instructionBrush);
}

// The order matters: the labels go in while all four tabs can still be reached, the optical
// binding exists before ShowTab leads to OpticalRule, and FeatureCheck, which may cut the tabs to
// two, comes last.
void CLissowayDlg::InitPanel()
{
    // The tabs' labels (the tab raises its change while the widgets are unbound
    // here, so nothing follows yet).
    m_widgetsBound = false;
    // A label belongs to whichever tab is current, so each tab is made current first: i = 2 moves
    // to the third tab and names it "Chan 3".
    for (long i = 0; i < 4; ++i) {
        CString label;
        label.Format("Chan %ld", i + 1);
        PutWidgetLong(kTab, "CurrentTab", i);
        PutWidgetString(kTab, "CurrentTabLabel", label);
    }
    // Has to be back before ShowTab below, as OnTabChange ignores the tab while this is false and
    // the widgets would then keep their old indexes.
    m_widgetsBound = true;
    SetDlgItemTextA(m_hWnd, kOpticalText, "Remove\noptical signal\nand cover O/E");
    // A window object of its own, so that its colour request names it.
    m_opticalText.SubclassWindow(::GetDlgItem(m_hWnd, kOpticalText));

    // Made once only, and kept if the panel is initialised again. With the update target set, each
    // change of the flag reaches ParamChanged.
    if (!m_opticalBinding) {
        m_opticalBinding = std::make_unique<CParamBinding>("signalPathMgr_showOpticalMenuForCh1", m_ctrl.GetHostname());
        m_opticalBinding->SetUpdateTarget(this);
    }
    UnbindMissingInvert();
    // Goes to the instrument's last selected channel without writing a selection back. The change
    // event this raises sets the widgets' indexes and applies the optical rule.
    ShowTab(WidgetLong(kLastSelected, "EnumIndex", 0));

    // The fonts are members because WM_SETFONT does not copy a font: the statics go on using these
    // handles until the window is destroyed.
    GetNormalCFont(&m_normal);
    GetBoldCFont(&m_bold);
    ::SendMessageA(::GetDlgItem(m_hWnd, kOpticalText), WM_SETFONT, reinterpret_cast<WPARAM>(m_normal.m_hObject), TRUE);
    ::SendMessageA(::GetDlgItem(m_hWnd, kZoomLabel), WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.m_hObject), TRUE);
    FeatureCheck();
}

// No part of the instrument defines the invert parameter yet: its switch stays
// unbound and disabled, said once per process.
void CLissowayDlg::UnbindMissingInvert()
{
    // An ID of 0 means that the instrument does not know the parameter. Without a server the
    // switch is disabled just the same.
    CScopeServer* server = GetScopeServer(m_ctrl.GetHostname());
    if (server && server->GetID(kInvertParam) != 0) return;
    PutWidgetString(kInvert, "SetParamID", "");
    ::EnableWindow(::GetDlgItem(m_hWnd, kInvert), FALSE);
    // Shared by all panels of the process, so a second panel disables its switch without a second
    // line.
    static bool said = false;
    if (!said) {
        said = true;
        std::fprintf(stderr, "Lissoway: the instrument has no parameter %s; Invert stays disabled\n", kInvertParam);
    }
}

void CLissowayDlg::FeatureCheck()
{
    CUIFeatures features;
    features.InitializeFromISDB(m_featureHost);
    // Only an exact 4 gives four channels; any other count, also 0, is taken as two.
    m_channels = features.GetNumChannels() == 4 ? 4 : 2;
    if (m_channels == 2) PutWidgetLong(kTab, "TabCount", 2);
    // Only the small series has the invert switch on this panel.
    if (features.GetModelID().Left(4).CompareNoCase(CString("Qrs5")) != 0) {
        // The comparison takes four letters and ignores case: "Qrs5105" and "qrs5105" keep the
        // switch, "Bvq5110" loses it together with its group box.
        Show(kInvert, false);
        Show(kInvertGroup, false);
    }
}

void CLissowayDlg::ApplyHostName(const CString& host)
{
    CPanelDlg::ApplyHostName(host);
    // The model is asked for again only when the name differs from the last one, so repeating a
    // name costs nothing here.
    if (host != m_featureHost) {
        m_featureHost = host;
        FeatureCheck();
    }
}

void CLissowayDlg::ApplyOnWebPage(BOOL onWebPage)
{
    CPanelDlg::ApplyOnWebPage(onWebPage);
    // The zoom label is not in the list and stays visible in both forms.
    for (UINT id : {kClose, kDeskew, kAtten, kCal, kVerticalZoom, kProbeGroup}) Show(id, !onWebPage);
    // Separator 254 goes with them.
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

bool CLissowayDlg::TakeTab(MSG* pMsg)
{
    HWND tab = ::GetDlgItem(m_hWnd, kTab);
    HWND focus = ::GetFocus();
    // The focus may sit on a child window inside the tab control, so comparing with the control's
    // own handle is not enough.
    if (tab && focus && (focus == tab || ::IsChild(tab, focus))) {
        ::SetFocus(::GetDlgItem(m_hWnd, kDisplay));
        return true;
    }
    return CPanelDlg::TakeTab(pMsg);
}

void CLissowayDlg::ShowSelectedChannel()
{
    // The tab goes first: its change event gives Position and Scale their new index, and only then
    // may they claim the knobs. The other way round the knobs would be assigned for the previous
    // channel.
    ShowTab(WidgetLong(kLastSelected, "EnumIndex", m_channel));
    CallWidget(kPosition, "AssignMPK");
    CallWidget(kScale, "AssignMPK");
}

void CLissowayDlg::SuppressActivation(short suppress)
{
    for (UINT id : {kPosition, kScale, kOffset}) CallWidgetShort(id, "DiscardActivation", suppress);
}

void CLissowayDlg::OnTabChange(LONG tab)
{
    // The labelling loop in InitPanel moves the tab four times; without this test each move would
    // select a channel on the instrument.
    if (!WidgetsBound()) return;
    // A tab the user picks selects that channel on the instrument; the tab the
    // panel moves to the instrument's own selection changes nothing there.
    if (!m_followingSelection) SelectChannel(tab);
    // The widgets change over whatever SelectChannel did, so a channel whose display is off can be
    // set up too.
    ChangeChannel(tab);
}

void CLissowayDlg::ShowTab(long tab)
{
    // This works because the tab raises its change inside the put below; an event arriving after
    // the flag is cleared would count as a pick by the user.
    m_followingSelection = true;
    PutWidgetLong(kTab, "CurrentTab", tab);
    m_followingSelection = false;
}

// A channel that is on becomes the selected waveform, as a remote :SELect:CONTROl
// makes it; one that is off is only shown, so that the user can set it up before
// its Display toggle puts it on the screen.
void CLissowayDlg::SelectChannel(long channel)
{
    // Indexed by tab, so tab 2 gives ENUM_WFMch3.
    static const long channels[] = {ENUM_WFMch1, ENUM_WFMch2, ENUM_WFMch3, ENUM_WFMch4};
    // On a two-channel instrument this turns away 2 and 3, although the table has entries for
    // them.
    if (channel < 0 || channel >= m_channels) return;
    try {
        std::unique_ptr<CParamBase> state(CreateParam("wfmMgr_state", m_ctrl.GetHostname(), 3));
        std::unique_ptr<CParamBase> selected(CreateParam("wfmMgr_lastSelectedWFM", m_ctrl.GetHostname(), 3));
        if (!state || !state->IsConnected() || !selected || !selected->IsConnected()) return;
        // Starts as off, so the channel is selected only after a read that returned 0, for
        // success, and gave ENUM_ON. The state has one element per channel; the selection is a
        // single value, written with index -1.
        long shown = ENUM_OFF;
        if (state->SyncGetValue(shown, channel) == 0 && shown == ENUM_ON)
            selected->SyncSetValue(channels[channel], -1);
        state->Disconnect();
        selected->Disconnect();
    } catch (...) {
        // The instrument refused: the panel still shows the channel's settings.
    }
}

void CLissowayDlg::ChangeChannel(long channel)
{
    // Set before OpticalRule runs at the end, since that decides by the channel on show.
    m_channel = channel;
    // One widget and the index properties to put, in that order. Entries left out are null and the
    // loop skips them.
    struct Step {
        UINT id;
        const char* members[4];
    };
    // Twenty puts in all. The widgets of the optical page are absent and keep the indexes their
    // template gave them.
    const Step steps[] = {
        {kOffset, {"SetParamIndex", "SetBuddyParamIndex", "GetParamIndex", "GetBuddyParamIndex"}},
        {kPosition, {"SetParamIndex", "SetBuddyParamIndex", "GetParamIndex", "GetBuddyParamIndex"}},
        {kScale, {"SetParamIndex", "GetParamIndex", "SetBuddyParamIndex", "GetBuddyParamIndex"}},
        {kDisplay, {"SetParamIndex"}},
        {kBandwidth, {"SetParamIndex"}},
        {kLabel, {"SetParamIndex"}},
        {kCoupling, {"SetParamIndex", "GetParamIndex"}},
        {kTermination, {"SetParamIndex", "GetParamIndex"}},
        {kInvert, {"SetParamIndex"}},
    };
    for (const Step& s : steps)
        for (const char* member : s.members)
            if (member) PutWidgetLong(s.id, member, channel);
    OpticalRule();
}

void CLissowayDlg::OpticalRule()
{
    // Without a connected binding nothing is shown or hidden, so the page stays in the form it
    // had.
    if (!m_opticalBinding || !m_opticalBinding->m_param || !m_opticalBinding->m_param->IsConnected()) return;
    const long shown = m_opticalBinding->SyncGetLongValue(-1);
    // Any value other than ENUM_DBMStrue, the -1 included, leaves the electrical page. With the
    // flag true, tab 0 shows the converter and tab 1 does not.
    m_optical = shown == ENUM_DBMStrue && m_channel == 0;
    // The two lists are always switched in opposite directions, so a new widget of either form
    // belongs in the matching list.
    for (UINT id : {kTermination, kBandwidth, kCoupling}) Show(id, !m_optical);
    for (UINT id : {kWavelength, kCalStatus, kOpticalText, kDarkLevel, kCalibration}) Show(id, m_optical);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW | RDW_ALLCHILDREN);
}

void CLissowayDlg::ParamChanged(long, long id, long, CComPtr<IChgNotifyData> data, CParamBase*)
{
    // The notification's data is not used: OpticalRule reads the current value through the
    // binding.
    data.Release();
    if (id == PARAM_signalPathMgr_showOpticalMenuForCh1) OpticalRule();
}

void CLissowayDlg::Show(UINT id, bool shown)
{
    // An ID that the dialog does not have is passed over.
    if (HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(id))) ::ShowWindow(w, shown ? SW_SHOW : SW_HIDE);
}

void CLissowayDlg::OnClose() { m_ctrl.FireCloseControl(); }
void CLissowayDlg::OnAtten() { m_ctrl.FireCloseAndLink("Lambrisk.AttenCntrl", 99); }
void CLissowayDlg::OnCal() { m_ctrl.FireCloseAndLink("Cormaven.ProbeCntrl", 99); }
void CLissowayDlg::OnDeskew() { m_ctrl.FireCloseAndLink("Gallimere.DeskewCtrl", 99); }
void CLissowayDlg::OnVerticalZoom()
{
    // Both go in before the event, so that a host reading them inside its handler already gets 0
    // and 1.
    m_ctrl.m_persistentLong1 = 0;
    m_ctrl.m_persistentLong2 = 1;
    m_ctrl.FireCloseAndLink("FALDIMER.FaldimerCtrl", 2);
}

HBRUSH CLissowayDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The pointers match only because InitPanel subclassed the static: MFC then finds
    // m_opticalText for its handle instead of making a temporary object.
    if (nCtlColor == kColorStatic && pWnd && pWnd == &m_opticalText) {
        pDC->SetTextColor(LabelColor());
        // The same colour as the brush returned below, so the background behind the letters does
        // not stand out from the rest of the static.
        pDC->SetBkColor(kInstruction);
        return m_instructionBrush;
    }
    return CPanelDlg::OnCtlColor(pDC, pWnd, nCtlColor);
}

// A separator down the left edge of its static: black with a light line one
// pixel right and lower, or a single line in the instruction colour.
void CLissowayDlg::Separator(CDC& dc, UINT id, bool twoTone)
{
    HWND h = ::GetDlgItem(m_hWnd, static_cast<int>(id));
    if (!h) return;
    RECT r;
    ::GetWindowRect(h, &r);
    // Only the left edge, the top and the bottom count; the width of the static does not matter.
    // One at x 10 from y 5 to 50 gets black on column 10, rows 5 to 49, and the light line on
    // column 11, rows 6 to 50.
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(m_hWnd, &tl);
    ::ScreenToClient(m_hWnd, &br);
    if (twoTone) {
        { const CRect line(tl.x, tl.y, tl.x + 1, br.y); dc.FillSolidRect(&line, RGB(0, 0, 0)); }
        { const CRect line(tl.x + 1, tl.y + 1, tl.x + 2, br.y + 1); dc.FillSolidRect(&line, kLightLine); }
    } else {
        { const CRect line(tl.x, tl.y, tl.x + 1, br.y); dc.FillSolidRect(&line, kInstruction); }
    }
}

void CLissowayDlg::OnPaint()
{
    CPaintDC dc(this);
    Separator(dc, kSeparator1, true);
    Separator(dc, kSeparator2, true);
    // On a web page this one is left out; ApplyOnWebPage invalidates with erasing, so a line
    // already drawn goes when the form changes.
    if (!m_ctrl.GetOnWebPage()) Separator(dc, kSeparator3, true);
    Separator(dc, kSeparator4, false);
}

// WM_DESTROY reaches a window before its children are destroyed, so the Display toggle can still
// be asked for its text. Anything other than "On" counts as off.
void CLissowayDlg::OnDestroy()
{
    // With the channel's display off the knobs go with the panel, upper first.
    if (WidgetString(kDisplay, "StringValue") != "On") {
        // Parameter 0 with index -1, for both the set and the get side, leaves the knob without a
        // parameter.
        SetMPKTop(0, -1, 0, -1, m_featureHost);
        SetMPKBottom(0, -1, 0, -1, m_featureHost);
    }
    // Dropped before the rest, so that no change of the flag reaches a panel that is being taken
    // down.
    m_opticalBinding.reset();
    if (m_instructionBrush) ::DeleteObject(m_instructionBrush);
    // Cleared so that the destructor does not delete the same brush again.
    m_instructionBrush = nullptr;
    m_bold.DeleteObject();
    m_normal.DeleteObject();
    CPanelDlg::OnDestroy();
}

class CLissowayModule : public COleControlModule {};
// MFC needs one global module object in a control's library; its constructor runs when the library
// is loaded.
CLissowayModule theModule;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_LISSOWAYLib, {&CLissowayCtrl::factory}, true, TRUE);
}

// The same call as for registration, with the last argument turned to FALSE.
extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_LISSOWAYLib, {&CLissowayCtrl::factory}, true, FALSE);
}
