// The segmented-acquisition set-up panel: the mode, record length and number of
// frames, the frame viewed of a source and the reference frame, the range of
// frames overlaid (with its connector), the time-stamp readouts, and the ways
// to the controls panel, the horizontal set-up and the time-stamp table. The
// limits between these are the instrument's.
#include <memory>

#include "entry_points.h"
#include "ostrivel.h"
#include "panel_frame.h"
#include "param_binding.h"
#include "ruskavel.h"
#include "source_element.h"
#include "ui_style.h"
#include "ulvastra.h"

namespace {

// Dialog 201's items.
constexpr UINT kMode = 201, kMultipleFrames = 202, kRecLength = 203, kFrameCount = 204, kSelSource = 205,
               kSelFrame = 206, kRefFrame = 207, kReadouts = 208, kRefSource = 209, kStartFrame = 210,
               kNumFrames = 211, kTracking = 212, kTableButton = 213, kSelectionControls = 214, kSetup = 215, kClose = 216,
               kSetupLabel = 223, kSelectionLabel = 224, kSelLabel = 227, kRefLabel = 228, kMultipleLabel = 229;
constexpr long kHelp = 393405;
constexpr COLORREF kConnector = RGB(85, 255, 24);
// Pixels to the right of the toggle's right edge: the vertical stroke stands at 15 and the
// branches end at 30.
constexpr int kConnectorBend = 15, kConnectorEnd = 30;

class CRuskavelCtrl;

// The panel's window. It keeps the widgets on one source's frames and draws the connector, and it
// leaves closing and linking to the control, which fires the events to the container.
class CRuskavelDlg : public CPanelDlg {
public:
    CRuskavelDlg(CRuskavelCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}
    // The multiple-frames toggle keeps the host name and OnWebPage of its template.
    std::vector<UINT> ParameterWidgets() const override
    {
        return {kMode,     kSelFrame, kRefFrame, kFrameCount, kRecLength, kTracking,
                kReadouts, kSelSource, kRefSource, kStartFrame, kNumFrames};
    }
    // The start frame and number of frames are not told of the change here. On a web page the
    // button and label leading to the controls panel, and the Close button, are hidden.
    void ApplyOnWebPage(BOOL onWebPage) override
    {
        for (UINT id : {kMode, kSelFrame, kRefFrame, kFrameCount, kRecLength, kTracking, kReadouts, kSelSource,
                        kRefSource})
            PutWidgetBool(id, "OnWebPage", onWebPage);
        for (UINT id : {kSelectionControls, kSelectionLabel, kClose})
            if (HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(id))) ::ShowWindow(w, onWebPage ? SW_HIDE : SW_SHOW);
    }
    // Passes the flag on to the six numeric widgets; the drop-downs and buttons are not affected.
    void SuppressActivation(short suppress)
    {
        for (UINT id : {kSelFrame, kRefFrame, kFrameCount, kRecLength, kStartFrame, kNumFrames})
            CallWidgetShort(id, "DiscardActivation", suppress);
    }

protected:
    void InitPanel() override;
    void OnSelSource(LONG position);
    void OnRefSource(LONG) {}
    void OnMultipleFrames(VARIANT v);
    void OnClose();
    void OnSelectionControls();
    void OnSetup();
    void OnTable();
    void OnPaint();
    void OnDestroy();

private:
    void MultipleFramesRule(long v);
    RECT ToggleRect() const;

    // The control makes this dialog and passes itself in, so it must outlive the dialog.
    CRuskavelCtrl& m_ctrl;
    // Set once in InitPanel and used at each mapping from a position in the source list to a
    // parameter element.
    bool m_twoChannel = false;
    // Decides whether OnPaint draws the connector. It starts false, so nothing is drawn if the
    // first reading fails.
    bool m_overlay = false;
    // Kept as a member because WM_SETFONT hands over only the handle: the labels go on using this
    // font for as long as they are painted.
    CFont m_bold;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// The frame's defaults are this panel's (AutoConnection off, on a web page);
// only the host name reaches the widgets when the window is made.
class CRuskavelCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CRuskavelCtrl)
    DECLARE_OLECREATE_EX(CRuskavelCtrl)
public:
    CRuskavelCtrl() : CPanelCtrl(PanelKind::Strip, "CRuskavelCtrl")
    {
        // MFC needs the dispatch and event interface ids before the control can serve automation
        // calls or fire events.
        InitializeIIDs(&IID__DRuskavel, &DIID__DRuskavelEvents);
    }
    // Set to 1 before the link to the horizontal set-up, which takes it over.
    void SetPersistentLong1(LONG v)
    {
        m_persistentLong1 = v;
        // Tells the container that the control's state has changed and should be saved.
        SetModifiedFlag();
    }
    LONG GetPersistentLong1() { return m_persistentLong1; }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CRuskavelDlg(*this, client); }
    bool AppliesOnWebPageAtCreation() const override { return false; }
    LONG GetGeneralHelpID() { return kHelp; }
    void SuppressDisplayCtrlsActivation(short suppress)
    {
        // The cast holds because MakeDialog above creates no other dialog class. With no dialog
        // open the request is dropped, not remembered.
        if (DialogOpen()) static_cast<CRuskavelDlg*>(m_dlg)->SuppressActivation(suppress);
    }

    LONG m_persistentLong1 = 0;

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CRuskavelCtrl)
};

// The property page's class id, repeated in the PROPPAGEIDS table below; the container finds the
// page through it, so the factory and the table must use the same one.
const GUID kPageClass = {0x3C5B8D41, 0x218F, 0x4C06, {0x9E, 0x60, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "RUSKAVEL.RuskavelPropPage.1", 2);

// Clients bind to these numbers, so they have to agree with the type library; renumbering an entry
// would break containers already built against it.
BEGIN_DISPATCH_MAP(CRuskavelCtrl, COleControl)
DISP_PROPERTY_EX_ID(CRuskavelCtrl, "AutoConnection", 1, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CRuskavelCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CRuskavelCtrl, "OnWebPage", 3, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CRuskavelCtrl, "PersistentLong1", 4, GetPersistentLong1, SetPersistentLong1, VT_I4)
DISP_FUNCTION_ID(CRuskavelCtrl, "GetGeneralHelpID", 5, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CRuskavelCtrl, "SuppressDisplayCtrlsActivation", 6, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CRuskavelCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CRuskavelCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CRuskavelCtrl)

BEGIN_EVENT_MAP(CRuskavelCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
EVENT_CUSTOM_ID("CloseAndLink", 2, FireCloseAndLink, VTS_BSTR VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CRuskavelCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CRuskavelCtrl, "RUSKAVEL.RuskavelCtrl.1", 0x3C5B8D41, 0x218F, 0x4C06, 0x9E, 0x60, 0x5C, 0x00,
                       0x00, 0x00, 0x00, 0x05)

BOOL CRuskavelCtrl::CRuskavelCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    // Serves both directions: bRegister tells whether the entries are written or removed.
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_RUSKAVELLib, bRegister);
}

// ---- the dialog ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRuskavelDlg, CPanelDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CRuskavelDlg, CPanelDlg)
ON_EVENT(CRuskavelDlg, kSelSource, 1, OnSelSource, VTS_I4)
ON_EVENT(CRuskavelDlg, kRefSource, 1, OnRefSource, VTS_I4)
ON_EVENT(CRuskavelDlg, kMultipleFrames, 1, OnMultipleFrames, VTS_VARIANT)
ON_EVENT(CRuskavelDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
ON_EVENT(CRuskavelDlg, kSelectionControls, DISPID_CLICK, OnSelectionControls, VTS_NONE)
ON_EVENT(CRuskavelDlg, kSetup, DISPID_CLICK, OnSetup, VTS_NONE)
ON_EVENT(CRuskavelDlg, kTableButton, DISPID_CLICK, OnTable, VTS_NONE)
END_EVENTSINK_MAP()

void CRuskavelDlg::InitPanel()
{
    CUIFeatures features;
    // If the features cannot be initialised the channel count is not asked for, and the panel goes
    // on as for four channels.
    if (features.InitializeFromISDB(CString()) && features.GetNumChannels() < 4) m_twoChannel = true;
    {
        // Read once; afterwards the toggle's changes tell. Unread, the template
        // stays (Start Frame and # of Frames shown, no connector).
        CParamBinding multiple("trevanish_multipleFrames", CString());
        // Stays unused unless the reading succeeds. The binding lives only to the end of this
        // block.
        long v = 0;
        if (ReadServedLong(&multiple, v)) MultipleFramesRule(v);
    }
    // All the frame parameters are indexed by source, so the selector's position is turned into an
    // element once and given to each widget. An unreadable position goes in as -1.
    const long element = SourceListElement(WidgetLong(kSelSource, "EnumIndex", -1), m_twoChannel);
    PutWidgetLong(kSelFrame, "SetParamIndex", element);
    PutWidgetLong(kRefFrame, "SetBuddyParamIndex", element);
    PutWidgetLong(kStartFrame, "SetParamIndex", element);
    PutWidgetLong(kNumFrames, "SetParamIndex", element);
    // The font must exist before its handle is sent to the labels below.
    GetBoldCFont(&m_bold);
    for (UINT id : {kSetupLabel, kSelectionLabel, kRefLabel, kSelLabel, kMultipleLabel})
        ::SendMessageA(::GetDlgItem(m_hWnd, id), WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.m_hObject), TRUE);
}

// The selected source's element on every frame widget; the upper knob takes the
// selected frame, the lower the reference frame.
void CRuskavelDlg::OnSelSource(LONG position)
{
    // A change reported before the widgets are bound is ignored; InitPanel works out the element
    // from the selector itself.
    if (!WidgetsBound()) return;
    const long element = SourceListElement(position, m_twoChannel);
    PutWidgetLong(kSelFrame, "SetParamIndex", element);
    PutWidgetLong(kRefFrame, "SetBuddyParamIndex", element);
    PutWidgetLong(kStartFrame, "SetParamIndex", element);
    // The start frame and number of frames each get the element twice, for their own parameter and
    // for their buddy's. If one were missed, the pair would mix two sources.
    PutWidgetLong(kNumFrames, "SetBuddyParamIndex", element);
    PutWidgetLong(kNumFrames, "SetParamIndex", element);
    PutWidgetLong(kStartFrame, "SetBuddyParamIndex", element);
    CallWidget(kSelFrame, "AssignMPK");
    CallWidget(kRefFrame, "AssignMPK");
}

void CRuskavelDlg::OnMultipleFrames(VARIANT v)
{
    // As with the source, an event that comes before binding is left to the reading in InitPanel.
    if (!WidgetsBound()) return;
    VARIANT n;
    VariantInit(&n);
    // A value that cannot be converted leaves the panel as it was. The result is a plain long, so
    // nothing has to be cleared.
    if (SUCCEEDED(VariantChangeType(&n, &v, 0, VT_I4))) MultipleFramesRule(n.lVal);
}

void CRuskavelDlg::MultipleFramesRule(long v)
{
    // Anything but ENUM_OFF counts as on, so the two range widgets and the connector appear and
    // vanish together.
    m_overlay = v != ENUM_OFF;
    for (UINT id : {kStartFrame, kNumFrames})
        if (HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(id))) ::ShowWindow(w, m_overlay ? SW_SHOW : SW_HIDE);
    const RECT t = ToggleRect();
    // Covers the toggle and the connector beside it, with one pixel more because a rectangle's
    // right and bottom edges are exclusive: a toggle ending at 100 has branches towards 130, so
    // the area ends at 131. Erasing it removes the old lines when the mode is switched off.
    const RECT area{t.left, t.top, t.right + kConnectorEnd + 1, t.bottom + 1};
    ::InvalidateRect(m_hWnd, &area, TRUE);
}

// Gives the toggle's rectangle in the dialog's client coordinates, which both painting and
// invalidating need. If the item does not exist the rectangle is all zeros.
RECT CRuskavelDlg::ToggleRect() const
{
    RECT r{};
    HWND h = ::GetDlgItem(m_hWnd, kMultipleFrames);
    if (!h) return r;
    ::GetWindowRect(h, &r);
    // ScreenToClient converts one point at a time, hence the two corners.
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(m_hWnd, &tl);
    ::ScreenToClient(m_hWnd, &br);
    return {tl.x, tl.y, br.x, br.y};
}

// The range connector, in overlay mode only: from the toggle's middle right
// to a bend, up and down the toggle's height, and on to the two displays.
void CRuskavelDlg::OnPaint()
{
    // Must be created even when there is nothing to draw: it validates the update region, and
    // without that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!m_overlay) return;
    const RECT t = ToggleRect();
    // A toggle from 20 to 60 with its right edge at 100 gives a middle of 40, a bend at 115 and
    // ends at 130.
    const int m = (t.top + t.bottom) / 2, x1 = t.right + kConnectorBend, x2 = t.right + kConnectorEnd;
    CPen pen(PS_SOLID, 1, kConnector);
    CPen* old = dc.SelectObject(&pen);
    // Goes out to the bend, up to the top and then down the full height, passing the upper half
    // twice, so that one call draws the stem and the upright.
    const POINT run[] = {{t.right, m}, {x1, m}, {x1, t.top}, {x1, t.bottom}};
    dc.Polyline(run, 4);
    dc.MoveTo(x1, t.top);
    dc.LineTo(x2, t.top);
    dc.MoveTo(x1, t.bottom);
    dc.LineTo(x2, t.bottom);
    // The dialog's context must not be left holding a pen that is about to be destroyed.
    dc.SelectObject(old);
}

void CRuskavelDlg::OnClose() { m_ctrl.FireCloseControl(); }
void CRuskavelDlg::OnSelectionControls() { m_ctrl.FireCloseAndLink("TREVANISH.TrevanishCtrl.1", 99); }
void CRuskavelDlg::OnSetup()
{
    // Set before the link is fired, because the container handles the event during the call and
    // may read the property there.
    m_ctrl.SetPersistentLong1(1);
    m_ctrl.FireCloseAndLink("Ulmecker.Horizontal", 2);
}
void CRuskavelDlg::OnTable() { m_ctrl.FireCloseAndLink("PRADWICK.PradwickCtrl.1", 99); }

void CRuskavelDlg::OnDestroy()
{
    // The handle is null if InitPanel never made the font.
    if (m_bold.m_hObject) m_bold.DeleteObject();
    CPanelDlg::OnDestroy();
}

class CRuskavelModule : public COleControlModule {};
// MFC needs exactly one module object of this kind in the library; it provides the start-up and
// shut-down of the control server.
CRuskavelModule theModule;

}  // namespace

// Exported by its plain name, since registration tools look the function up by that name. It
// differs from its counterpart below only in the last argument.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_RUSKAVELLib, {&CRuskavelCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    // Takes the same library and control list as registration, so that what was entered is also
    // what is removed; a control added to one list belongs in both.
    return PanelUpdateServerRegistry(LIBID_RUSKAVELLib, {&CRuskavelCtrl::factory}, true, FALSE);
}
