// The segmented-acquisition controls panel: the frame shown for a chosen source
// (the selected frame) and the reference frame of its own source, the two on
// the knobs, and the way to the segmented-acquisition set-up.
#include "entry_points.h"
#include "panel_frame.h"
#include "source_element.h"
#include "trevanish.h"
#include "ui_style.h"
#include "ulvastra.h"

namespace {

// Dialog 201's items.
constexpr UINT kSelSource = 201, kSelFrame = 202, kRefFrame = 205, kSetUp = 206, kClose = 207, kRefSource = 208,
               kTitle = 216, kSelLabel = 217, kRefLabel = 218, kUpperMarker = 220, kLowerMarker = 219;
// The tests expect this same number from the control's help member.
constexpr long kHelp = 393406;
constexpr COLORREF kSeparator = RGB(125, 162, 197);
// The ProgID goes to the container as text in the link event; this control never creates that
// panel itself.
const char* const kSetUpPanel = "RUSKAVEL.RuskavelCtrl.1";

class CTrevanishCtrl;

// Keeps the two frame widgets on the element of the selected source: once when the panel is set
// up, then on each change event from the source list.
class CTrevanishDlg : public CPanelDlg {
public:
    CTrevanishDlg(CTrevanishCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}
    // The frame hands these the host name and OnWebPage, so the source lists and the frames talk
    // to the same instrument.
    std::vector<UINT> ParameterWidgets() const override { return {kSelFrame, kRefFrame, kSelSource, kRefSource}; }
    UINT CloseButtonTiedToWebPage() const override { return kClose; }
    void SuppressActivation(short suppress)
    {
        // Only the frame widgets are told, as they are the ones that go on the knobs; the source
        // lists never do.
        for (UINT id : {kSelFrame, kRefFrame}) CallWidgetShort(id, "DiscardActivation", suppress);
    }

protected:
    void InitPanel() override;
    void OnSelSource(LONG position);
    void OnSetUp();
    void OnClose();
    void OnPaint();
    void OnDestroy();

private:
    // The selected source's element on the selected frame and as the reference
    // frame's buddy.
    void Follow(long position)
    {
        // The list reports a position, while the parameters are indexed by element. On a
        // two-channel model position 3 becomes 5; on a four-channel one position 4 stays 4.
        const long element = SourceListElement(position, m_twoChannel);
        PutWidgetLong(kSelFrame, "SetParamIndex", element);
        // Only the buddy index is moved; the reference frame's own index belongs to its own source
        // and is left alone.
        PutWidgetLong(kRefFrame, "SetBuddyParamIndex", element);
    }
    void Separator(CDC& dc, UINT marker);

    CTrevanishCtrl& m_ctrl;
    // Set once in InitPanel and not changed afterwards, so each later change event uses the same
    // numbering.
    bool m_twoChannel = false;
    // The labels use this font without owning it, so it has to live as long as they do.
    CFont m_bold;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

class CTrevanishCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CTrevanishCtrl)
    DECLARE_OLECREATE_EX(CTrevanishCtrl)
public:
    CTrevanishCtrl() : CPanelCtrl(PanelKind::LowerRight, "CTrevanishCtrl")
    {
        InitializeIIDs(&IID__DTrevanish, &DIID__DTrevanishEvents);
        m_autoConnection = TRUE;
        m_onWebPage = FALSE;
    }
    // Connected and off a web page unless stored otherwise.
    void DoPropExchange(CPropExchange* pPX) override { ExchangeHostProperties(pPX, TRUE, FALSE); }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CTrevanishDlg(*this, client); }
    LONG GetGeneralHelpID() { return kHelp; }
    void SuppressDisplayCtrlsActivation(short suppress)
    {
        // Without an open dialog the request is dropped, not remembered. The cast holds because
        // MakeDialog creates no other dialog type.
        if (DialogOpen()) static_cast<CTrevanishDlg*>(m_dlg)->SuppressActivation(suppress);
    }

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CTrevanishCtrl)
};

const GUID kPageClass = {0x7E7A5B21, 0x218D, 0x4C04, {0x9E, 0x40, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x06}};
// Carries the same class id as the property page table below; the two must stay equal.
CPanelPageFactory pageFactory(kPageClass, "TREVANISH.TrevanishPropPage.1", 2);

// Clients may call by number, so existing numbers stay fixed. SuppressDisplayCtrlsActivation takes
// a short, which has to agree with VTS_I2.
BEGIN_DISPATCH_MAP(CTrevanishCtrl, COleControl)
DISP_PROPERTY_EX_ID(CTrevanishCtrl, "AutoConnection", 1, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CTrevanishCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CTrevanishCtrl, "OnWebPage", 3, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_FUNCTION_ID(CTrevanishCtrl, "GetGeneralHelpID", 4, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CTrevanishCtrl, "SuppressDisplayCtrlsActivation", 5, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CTrevanishCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CTrevanishCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CTrevanishCtrl)

BEGIN_EVENT_MAP(CTrevanishCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
EVENT_CUSTOM_ID("CloseAndLink", 2, FireCloseAndLink, VTS_BSTR VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CTrevanishCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CTrevanishCtrl, "TREVANISH.TrevanishCtrl.1", 0x7E7A5B21, 0x218D, 0x4C04, 0x9E, 0x40, 0x5C, 0x00,
                       0x00, 0x00, 0x00, 0x05)

BOOL CTrevanishCtrl::CTrevanishCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_TREVANISHLib, bRegister);
}

// ---- the dialog ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTrevanishDlg, CPanelDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CTrevanishDlg, CPanelDlg)
ON_EVENT(CTrevanishDlg, kSelSource, 1, OnSelSource, VTS_I4)
ON_EVENT(CTrevanishDlg, kSetUp, DISPID_CLICK, OnSetUp, VTS_NONE)
ON_EVENT(CTrevanishDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

void CTrevanishDlg::InitPanel()
{
    // Without the feature table the four-channel numbering stays.
    CUIFeatures features;
    // The channel count is asked for only once the table has loaded. Anything under 4 switches to
    // the two-channel numbering.
    if (features.InitializeFromISDB(CString()) && features.GetNumChannels() < 4) m_twoChannel = true;
    // Has to follow the channel count: with math 2 selected on a two-channel model, position 3
    // must already give element 5 here. No change event is needed for the first setting.
    Follow(WidgetLong(kSelSource, "EnumIndex", -1));
    GetBoldCFont(&m_bold);
    for (UINT id : {kRefLabel, kSelLabel, kTitle})
        ::SendMessageA(::GetDlgItem(m_hWnd, id), WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.m_hObject), TRUE);
}

// Every change of the selected source, from anywhere, moves the frames and
// puts them on the knobs: the selected frame upper, the reference frame lower.
void CTrevanishDlg::OnSelSource(LONG position)
{
    // An event that arrives before the widgets are bound is dropped; InitPanel reads the list's
    // position for itself.
    if (!WidgetsBound()) return;
    Follow(position);
    // Comes after Follow so that the knob takes the new element. One call is enough for both
    // knobs, because the reference frame is the selected frame's buddy.
    CallWidget(kSelFrame, "AssignMPK");
}

// Only fires the event; going to the other panel is up to the container.
void CTrevanishDlg::OnSetUp() { m_ctrl.FireCloseAndLink(kSetUpPanel, 99); }
void CTrevanishDlg::OnClose() { m_ctrl.FireCloseControl(); }

void CTrevanishDlg::Separator(CDC& dc, UINT marker)
{
    HWND h = ::GetDlgItem(m_hWnd, marker);
    // A template without the marker simply gets no line.
    if (!h) return;
    RECT r{};
    ::GetWindowRect(h, &r);
    // The window rectangle is in screen coordinates while the paint context draws in the dialog's,
    // so both corners are converted.
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(m_hWnd, &tl);
    ::ScreenToClient(m_hWnd, &br);
    dc.MoveTo(tl.x, tl.y);
    // Both ends use the top, which makes the line horizontal. LineTo leaves out its end point, so
    // a marker from x 10 to 110 is lined from 10 to 109, its exact width.
    dc.LineTo(br.x, tl.y);
}

void CTrevanishDlg::OnPaint()
{
    // Must be created on every paint, since it validates the update region; otherwise WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
    CPen pen(PS_SOLID, 1, kSeparator);
    CPen* old = dc.SelectObject(&pen);
    Separator(dc, kUpperMarker);
    Separator(dc, kLowerMarker);
    // The pen is destroyed before the paint context, being declared after it, so it has to be
    // taken out of the context first.
    dc.SelectObject(old);
}

void CTrevanishDlg::OnDestroy()
{
    // The handle is still null if InitPanel never made the font.
    if (m_bold.m_hObject) m_bold.DeleteObject();
    CPanelDlg::OnDestroy();
}

class CTrevanishModule : public COleControlModule {};
// The one module object, which MFC finds by itself; a second one would break the library's
// start-up.
CTrevanishModule theModule;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    // The final TRUE registers and FALSE below removes; the factory list must match in both, or
    // entries would be left behind.
    return PanelUpdateServerRegistry(LIBID_TREVANISHLib, {&CTrevanishCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_TREVANISHLib, {&CTrevanishCtrl::factory}, true, FALSE);
}
