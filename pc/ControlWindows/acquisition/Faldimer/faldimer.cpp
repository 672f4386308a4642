// The multi-zoom lower-right panel: on its Zoom tab the zoom picked in Area
// (following the zoom last activated on the instrument), that zoom's display
// and source, and which of its axes the two knobs adjust (for vertical, of the
// Channel's waveform); on its Scroll tab the scroll lock and automatic scroll.
// Showing it switches zooming on; Setup hands over to the multi-zoom set-up
// panel on the same zoom.
#include <memory>

#include "entry_points.h"
#include "faldimer.h"
#include "panel_frame.h"
#include "ui_style.h"
#include "zoom_panels.h"

namespace {

// Items of the frame dialog 201. The pages are dialogs of their own, so their ids must be looked
// up in the page's window, not in the frame's.
constexpr UINT kTab = 223, kClose = 219, kSetup = 220;
// Zoom page (dialog 202).
constexpr UINT kZoomType = 211, kChannel = 241, kArea = 249, kDisplay = 226, kZoomSource = 248, kFramed = 262;
constexpr UINT kZoomLabels[] = {263, 267, 266, 268, 265};
// Scroll page (dialog 203).
constexpr UINT kScrollLabels[] = {254, 255, 256, 257, 258, 259};
// A persistent value of 0 to 3 names a zoom and 4 names the scroll page, so the page number sits
// just past the last zoom index. Adding a zoom would mean moving both, along with the comparisons
// with 3.
constexpr long kZooms = 4, kScrollPage = 4;
constexpr long kHelp = 393301;
constexpr COLORREF kFrameColor = RGB(54, 108, 161);
// The program id that Setup passes to the host in CloseAndLink.
const char* const kSetUpPanel = "BRANNOCK.BrannockCtrl";

// The control that gets the font does not own it, so the caller keeps the CFont in a member and
// deletes it when its dialog is destroyed.
void setFont(HWND dlg, UINT id, CFont& font)
{
    ::SendMessageA(::GetDlgItem(dlg, static_cast<int>(id)), WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject),
                   TRUE);
}

// The Area entry of an activated-zoom value: any value but zooms 2 to 4 is zoom 1.
long areaOf(long value) { return ZoomOfEnumerator(value) > 0 ? ZoomOfEnumerator(value) : 0; }

class CFaldimerCtrl;
class CFaldimerDlg;

// ---- the zoom page -----------------------------------------------------------------

class CFaldimerZoomPage : public CPanelDlg, public CParamUpdateTarget {
public:
    // The rectangle is empty at first; the frame fills it in through Place before it calls Create.
    CFaldimerZoomPage(CFaldimerDlg& frame) : CPanelDlg(202, RECT{}), m_frame(frame) {}
    void Place(const RECT& place) { m_client = place; }
    // Only the Channel list takes the host values.
    std::vector<UINT> ParameterWidgets() const override { return {kChannel}; }
    // Writes to the Area list and leaves m_zoom alone. The page's own zoom changes in OnArea,
    // which answers the list's event.
    void SelectArea(long zoom) { PutWidgetLong(kArea, "CurrentIndexValue", zoom); }
    void SetZoomType(long axisValue)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = axisValue;
        PutWidgetProperty(kZoomType, "Value", v);
    }
    void AssignKnobs();
    // Counted from 0, so Zoom 3 gives 2.
    long Zoom() const { return m_zoom; }
    void ParamChanged(long, long id, long, CComPtr<IChgNotifyData> data, CParamBase*) override;

protected:
    void InitPanel() override;
    void OnArea(LONG index);
    // The event's argument is not used; ShowChannel and AssignKnobs read the value back from the
    // widget, so every caller of theirs works from the same source.
    void OnZoomType(VARIANT)
    {
        if (!WidgetsBound()) return;
        ShowChannel();
        AssignKnobs();
    }
    // The channel enters the knob assignment for the vertical axis only; for the horizontal one
    // this repeats the assignment in force.
    void OnChannel(LONG)
    {
        if (WidgetsBound()) AssignKnobs();
    }
    void OnPaint();
    void OnDestroy()
    {
        // The binding reports changes to this page, so it goes first, before the font and the rest
        // of the page.
        m_activated.reset();
        if (m_bold.m_hObject) m_bold.DeleteObject();
        CPanelDlg::OnDestroy();
    }

private:
    long ZoomType() { return WidgetLong(kZoomType, "Value", 0); }
    void ShowChannel()
    {
        // The Channel list has no part in the horizontal axis, where the zoom index alone picks
        // the element.
        if (HWND w = ::GetDlgItem(m_hWnd, kChannel)) ::ShowWindow(w, ZoomType() == ENUM_ZOOMhorizontal ? SW_HIDE : SW_SHOW);
    }

    CFaldimerDlg& m_frame;
    std::unique_ptr<CParamBinding> m_activated;
    // Set by OnArea and read by AssignKnobs and by the frame's Setup. Stays within 0 to 3, because
    // OnArea rejects other values.
    long m_zoom = 0;
    CFont m_bold;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// ---- the scroll page ---------------------------------------------------------------

class CFaldimerScrollPage : public CPanelDlg {
public:
    CFaldimerScrollPage() : CPanelDlg(203, RECT{}) {}
    void Place(const RECT& place) { m_client = place; }
    // Neither host value is passed to the widgets of this page, so both overrides are empty.
    void ApplyHostName(const CString&) override {}
    void ApplyOnWebPage(BOOL) override {}

protected:
    void InitPanel() override
    {
        GetBoldCFont(&m_bold);
        for (UINT id : kScrollLabels) setFont(m_hWnd, id, m_bold);
    }
    void OnDestroy()
    {
        if (m_bold.m_hObject) m_bold.DeleteObject();
        CPanelDlg::OnDestroy();
    }

private:
    CFont m_bold;

    DECLARE_MESSAGE_MAP()
};

// ---- the frame dialog --------------------------------------------------------------

class CFaldimerDlg : public CPanelDlg {
public:
    CFaldimerDlg(CFaldimerCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}
    // The host name goes through the zoom page to its Channel list. Before InitPanel has created
    // the page there is no window and the call does nothing.
    void ApplyHostName(const CString& host) override
    {
        if (m_zoom.m_hWnd) m_zoom.ApplyHostName(host);
    }
    void ApplyOnWebPage(BOOL onWebPage) override
    {
        if (m_zoom.m_hWnd) m_zoom.ApplyOnWebPage(onWebPage);
    }
    // Turns the persistent value into an Area entry and a tab. 2 selects Zoom 3 on the Zoom tab; 4
    // selects the Scroll tab and puts Area back to Zoom 1. Does nothing until the pages exist.
    void ApplyPersistent(long p)
    {
        if (!m_zoom.m_hWnd) return;
        m_zoom.SelectArea(p < kZooms ? p : 0);
        PutWidgetLong(kTab, "CurrentTab", p > 3 ? 1 : 0);
    }
    void SetZoomType(long v)
    {
        if (m_zoom.m_hWnd) m_zoom.SetZoomType(v);
    }
    bool TakeTab(MSG* pMsg) override;
    CFaldimerCtrl& Ctrl() { return m_ctrl; }
    long Tab() const { return m_tab; }

protected:
    void InitPanel() override;
    void OnTabChange(LONG tab);
    void OnSetup();
    void OnClose();
    void OnDestroy()
    {
        // The pages are members, not heap objects, so their windows are destroyed here while the
        // C++ objects live on until the frame goes. A page that was never created has no window to
        // destroy.
        if (m_zoom.m_hWnd) m_zoom.DestroyWindow();
        if (m_scroll.m_hWnd) m_scroll.DestroyWindow();
        CPanelDlg::OnDestroy();
    }

private:
    CFaldimerCtrl& m_ctrl;
    CFaldimerZoomPage m_zoom{*this};
    CFaldimerScrollPage m_scroll;
    // 0 is the Zoom tab. Follows the tab widget's events, so OnSetup can tell which page the user
    // is on.
    long m_tab = 0;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// ---- the control -------------------------------------------------------------------

class CFaldimerCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CFaldimerCtrl)
    DECLARE_OLECREATE_EX(CFaldimerCtrl)
public:
    CFaldimerCtrl() : CPanelCtrl(PanelKind::LowerRight, "CFaldimerCtrl")
    {
        InitializeIIDs(&IID__DFaldimer, &DIID__DFaldimerEvents);
    }
    void DoPropExchange(CPropExchange* pPX) override
    {
        ExchangeHostProperties(pPX, FALSE, TRUE);
        // A load into an open dialog applies the persistent value again; otherwise the dialog's
        // InitPanel picks it up when it is created.
        if (pPX->IsLoading() && DialogOpen()) Panel()->ApplyPersistent(m_persistentLong1);
    }
    LONG GetPersistentLong1() { return m_persistentLong1; }
    // Can be set before the dialog exists: the value is kept and InitPanel applies it. With the
    // dialog open it takes effect at once, after the focus has moved to the dialog.
    void SetPersistentLong1(LONG v)
    {
        m_persistentLong1 = v;
        if (DialogOpen()) {
            m_dlg->SetFocus();
            Panel()->ApplyPersistent(v);
        }
        SetModifiedFlag();
    }
    // Setup's hand-over: stored, not applied.
    void StorePersistentLong1(LONG v) { m_persistentLong1 = v; }
    // The axis choice is not stored in the control. Reading gives 0, and writing acts on an open
    // dialog: 0 picks horizontal, any other value vertical.
    LONG GetPersistentLong2() { return 0; }
    void SetPersistentLong2(LONG v)
    {
        if (DialogOpen()) Panel()->SetZoomType(v != 0 ? ENUM_ZOOMvertical : ENUM_ZOOMhorizontal);
        SetModifiedFlag();
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CFaldimerDlg(*this, client); }
    CFaldimerDlg* Panel() const { return static_cast<CFaldimerDlg*>(m_dlg); }
    // An empty name is handed on as well.
    bool AppliesEmptyHostName() const override { return true; }
    LONG GetGeneralHelpID() { return kHelp; }
    void WindowStatusNotify(LONG show)
    {
        // Other show values are ignored. This needs no dialog, as it works from the host name
        // alone.
        if (show == 5) SwitchZoomOn(m_hostName);
    }
    // Part of the control's interface, so clients can call it, but it has no effect here.
    void SuppressDisplayCtrlsActivation(short) {}

    // 0 to 3 is a zoom, anything above 3 the scroll page. Changed by the property setter and by
    // Setup.
    LONG m_persistentLong1 = 0;

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CFaldimerCtrl)
};

// Differs from the control's class id in the last byte, 06 against 05, and must stay different
// from it.
const GUID kPageClass = {0x7E7A5B21, 0x2195, 0x4C04, {0x9E, 0x40, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "FALDIMER.FaldimerPropPage", 2);

BEGIN_DISPATCH_MAP(CFaldimerCtrl, COleControl)
DISP_PROPERTY_EX_ID(CFaldimerCtrl, "OnWebPage", 1, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CFaldimerCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CFaldimerCtrl, "AutoConnection", 3, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CFaldimerCtrl, "PersistentLong1", 4, GetPersistentLong1, SetPersistentLong1, VT_I4)
DISP_PROPERTY_EX_ID(CFaldimerCtrl, "PersistentLong2", 5, GetPersistentLong2, SetPersistentLong2, VT_I4)
DISP_FUNCTION_ID(CFaldimerCtrl, "GetGeneralHelpID", 6, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CFaldimerCtrl, "WindowStatusNotify", 7, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CFaldimerCtrl, "SuppressDisplayCtrlsActivation", 8, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CFaldimerCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CFaldimerCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CFaldimerCtrl)

BEGIN_EVENT_MAP(CFaldimerCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
EVENT_CUSTOM_ID("CloseAndLink", 2, FireCloseAndLink, VTS_BSTR VTS_I4)
EVENT_CUSTOM_ID("UnassignMPK", 3, FireUnassignMPK, VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CFaldimerCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CFaldimerCtrl, "FALDIMER.FaldimerCtrl", 0x7E7A5B21, 0x2195, 0x4C04, 0x9E, 0x40, 0x5C, 0x00,
                       0x00, 0x00, 0x00, 0x05)

BOOL CFaldimerCtrl::CFaldimerCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_FALDIMERLib, bRegister);
}

// ---- the frame dialog's parts ------------------------------------------------------

BEGIN_MESSAGE_MAP(CFaldimerDlg, CPanelDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CFaldimerDlg, CPanelDlg)
ON_EVENT(CFaldimerDlg, kTab, 1, OnTabChange, VTS_I4)
ON_EVENT(CFaldimerDlg, kSetup, DISPID_CLICK, OnSetup, VTS_NONE)
ON_EVENT(CFaldimerDlg, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

void CFaldimerDlg::InitPanel()
{
    // Labelling the tabs changes the current tab, and OnTabChange must ignore that: the pages do
    // not exist yet, and m_tab should not follow it.
    m_widgetsBound = false;
    const char* labels[] = {"Zoom", "Scroll"};
    for (long i = 0; i < 2; ++i) {
        // The label property applies to the current tab, so each tab is made current before its
        // label is written. This leaves Scroll current until ApplyPersistent picks the right tab
        // at the end.
        PutWidgetLong(kTab, "CurrentTab", i);
        PutWidgetString(kTab, "CurrentTabLabel", labels[i]);
    }
    m_widgetsBound = true;

    // Below the tab strip down to the Setup and Close row: the page's
    // widgets all show.
    RECT client{}, buttons{};
    ::GetClientRect(m_hWnd, &client);
    if (HWND setup = ::GetDlgItem(m_hWnd, kSetup)) {
        ::GetWindowRect(setup, &buttons);
        // GetWindowRect gives screen coordinates, while the page area is measured in the frame's
        // client coordinates.
        POINT tl{buttons.left, buttons.top};
        ::ScreenToClient(m_hWnd, &tl);
        client.bottom = tl.y;
    }
    // The tab strip's height grows with the vertical scale and is cut to whole pixels: a scale of
    // 1.5 gives 37, from 37.5.
    const int top = client.top + static_cast<int>(25 * g_verticalScale);
    const RECT place{client.left, top, client.right, client.bottom - top};
    // Both pages need their place before Create, having been constructed with an empty rectangle.
    m_zoom.Place(place);
    m_scroll.Place(place);
    m_zoom.Create(202, this);
    m_scroll.Create(203, this);
    m_scroll.ShowWindow(SW_HIDE);
    // Comes last, because ApplyPersistent returns at once while the zoom page has no window.
    ApplyPersistent(m_ctrl.GetPersistentLong1());
}

void CFaldimerDlg::OnTabChange(LONG tab)
{
    if (!WidgetsBound()) return;
    m_tab = tab;
    // The cast gives both branches the common base type; without it the two page classes would not
    // fit one conditional expression. Any tab but 0 means the scroll page.
    CPanelDlg& shown = tab == 0 ? static_cast<CPanelDlg&>(m_zoom) : m_scroll;
    CPanelDlg& hidden = tab == 0 ? static_cast<CPanelDlg&>(m_scroll) : m_zoom;
    if (shown.m_hWnd) {
        shown.ShowWindow(SW_SHOW);
        shown.SetFocus();
    }
    // Coming back to the Zoom tab assigns the knobs again for the zoom and axis shown there.
    if (tab == 0 && m_zoom.m_hWnd) m_zoom.AssignKnobs();
    // The old page is hidden last, when the focus has already moved to the new one.
    if (hidden.m_hWnd) hidden.ShowWindow(SW_HIDE);
}

// The set-up panel opens on the same zoom, or on its lock-and-scroll page.
void CFaldimerDlg::OnSetup()
{
    // On Zoom 3 this stores 2, on the Scroll tab 4. It is stored before the event is fired, so a
    // host that reads PersistentLong1 while handling the event gets the current choice. Storing
    // instead of setting avoids moving the focus and changing tabs in a panel about to close.
    m_ctrl.StorePersistentLong1(m_tab == 0 ? m_zoom.Zoom() : kScrollPage);
    m_ctrl.FireCloseAndLink(kSetUpPanel, 2);
}

void CFaldimerDlg::OnClose() { m_ctrl.FireCloseControl(); }

bool CFaldimerDlg::TakeTab(MSG* pMsg)
{
    // The persistent choice is applied again before the key is passed on, so the page that gets
    // the key is the one that choice names: 0 to 3 the zoom page, above that the scroll page.
    const long p = m_ctrl.GetPersistentLong1();
    ApplyPersistent(p);
    CPanelDlg& page = p > 3 ? static_cast<CPanelDlg&>(m_scroll) : m_zoom;
    return page.m_hWnd && page.TakeTab(pMsg);
}

// ---- the zoom page's parts ---------------------------------------------------------

BEGIN_MESSAGE_MAP(CFaldimerZoomPage, CPanelDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CFaldimerZoomPage, CPanelDlg)
ON_EVENT(CFaldimerZoomPage, kArea, 1, OnArea, VTS_I4)
ON_EVENT(CFaldimerZoomPage, kZoomType, 1, OnZoomType, VTS_VARIANT)
ON_EVENT(CFaldimerZoomPage, kChannel, 1, OnChannel, VTS_I4)
END_EVENTSINK_MAP()

void CFaldimerZoomPage::InitPanel()
{
    GetBoldCFont(&m_bold);
    for (UINT id : kZoomLabels) setFont(m_hWnd, id, m_bold);
    // The binding must exist before the first read below, and this page is its target, so later
    // activations arrive in ParamChanged.
    m_activated = std::make_unique<CParamBinding>("zoomMgr_lastActivatedZoom", CString());
    m_activated->SetUpdateTarget(this);
    COleControlSite* area = win32::activex::siteOfItem(m_hWnd, kArea);
    // Looked up once for all four entries. Without a site, a dispatch interface or the method, the
    // id is DISPID_UNKNOWN and the loop stops before its first call.
    const DISPID add = area && area->m_pDispatch ? area->GetDispID("AddString") : DISPID_UNKNOWN;
    for (const char* entry : {"Zoom 1", "Zoom 2", "Zoom 3", "Zoom 4"}) {
        if (add == DISPID_UNKNOWN) break;
        VARIANT arg, result;
        VariantInit(&arg);
        VariantInit(&result);
        arg.vt = VT_BSTR;
        // The variant owns this string, and VariantClear frees it after the call.
        arg.bstrVal = win32::bstrFromAnsi(entry);
        DISPPARAMS dp{&arg, nullptr, 1, 0};
        area->m_pDispatch->Invoke(add, IID_NULL, 0, DISPATCH_METHOD, &dp, &result, nullptr, nullptr);
        VariantClear(&arg);
        VariantClear(&result);
    }
    long value = 0;
    // Selected after the entries are added, so that the index has an entry to point at. If the
    // instrument gives no value, Zoom 1 is chosen.
    SelectArea(ReadServedLong(m_activated.get(), value) ? areaOf(value) : 0);
    ShowChannel();
}

void CFaldimerZoomPage::OnArea(LONG index)
{
    // An index outside 0 to 3 is dropped before it can become a parameter index.
    if (!WidgetsBound() || index < 0 || index >= kZooms) return;
    // Set before AssignKnobs, which reads it. The display and source widgets get the same index,
    // so everything on the page refers to one zoom.
    m_zoom = index;
    PutWidgetLong(kDisplay, "SetParamIndex", index);
    PutWidgetLong(kZoomSource, "SetParamIndex", index);
    AssignKnobs();
}

void CFaldimerZoomPage::AssignKnobs()
{
    if (ZoomType() == ENUM_ZOOMvertical) {
        // The vertical parameters hold twelve elements for each zoom, one zoom after another: zoom
        // index 2 with channel index 3 gives 12 * 2 + 3 = 27.
        const long element = 12 * m_zoom + WidgetLong(kChannel, "EnumIndex", 0);
        SetMPKTop(PARAM_zoomMgr_vertPos, element, PARAM_zoomMgr_vertPos, element, "");
        SetMPKBottom(PARAM_zoomMgr_vertScale, element, PARAM_zoomMgr_vertScale, element, "");
    } else {
        // Horizontal values have one element per zoom, so the zoom index is used as it is. The top
        // knob takes two different parameters here, unlike the other three assignments, which name
        // the same one twice.
        SetMPKTop(PARAM_zoomMgr_UIhorzPos, m_zoom, PARAM_zoomMgr_horzPos, m_zoom, "");
        SetMPKBottom(PARAM_zoomMgr_horzScale, m_zoom, PARAM_zoomMgr_horzScale, m_zoom, "");
    }
}

void CFaldimerZoomPage::ParamChanged(long, long id, long, CComPtr<IChgNotifyData> data, CParamBase*)
{
    // The notification only signals that something changed. Its data is let go and the value is
    // read through the binding; if that read fails, the Area selection stays as it was.
    data.Release();
    if (id != PARAM_zoomMgr_lastActivatedZoom) return;
    long value = 0;
    if (ReadServedLong(m_activated.get(), value)) SelectArea(areaOf(value));
}

void CFaldimerZoomPage::OnPaint()
{
    // Constructing the paint DC validates the window's update region; without it Windows would
    // keep sending WM_PAINT.
    CPaintDC dc(this);
    FrameHiddenItem(dc, m_hWnd, kFramed, kFrameColor);
}

// ---- the scroll page's parts -------------------------------------------------------

BEGIN_MESSAGE_MAP(CFaldimerScrollPage, CPanelDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

class CFaldimerModule : public COleControlModule {};
// The one module object MFC expects in the library.
CFaldimerModule theModule;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_FALDIMERLib, {&CFaldimerCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    // Mirrors the registration call with FALSE as its last argument; library, factory and category
    // flag must stay the same in both.
    return PanelUpdateServerRegistry(LIBID_FALDIMERLib, {&CFaldimerCtrl::factory}, true, FALSE);
}
