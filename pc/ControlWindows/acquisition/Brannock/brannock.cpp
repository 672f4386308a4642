// The multi-zoom set-up panel: four zooms on a tab strip sharing one zoom page
// (switching zooms only re-addresses its widgets to the zoom's elements) and a
// lock-and-scroll page. The tab follows the zoom last activated on the
// instrument; Controls hands over to the multi-zoom lower-right panel.
#include <cstdio>
#include <memory>

#include "brannock.h"
#include "entry_points.h"
#include "panel_frame.h"
#include "ui_style.h"
#include "zoom_panels.h"

namespace {

// Builds a frame dialog with a tab strip and two child pages, and keeps strip, pages and stored
// page number in step. Whatever asks for a page, be it PersistentLong1, the instrument's
// notification or the Tab key, sets CurrentTab on the strip; the strip's event then reaches
// OnTabChange, which records the page, swaps the windows and addresses the zoom page. The zoom
// page reads the zoom back from the frame to work out its elements, so the frame's number has to
// be set before it is addressed. Close and Controls reach the host as the control's events.
constexpr UINT kTab = 223;
// Zoom page (dialog 202).
constexpr UINT kDisplay = 226, kZoomSource = 248, kHorzPosition = 211, kHorzFactor = 213, kVertPosition = 212,
               kVertFactor = 214, kSource = 224, kReset = 221, kZoom = 227, kGraticule = 241, kControls = 220,
               kClose = 219, kTitle = 243, kFramed = 247;
// Lock-and-scroll page (dialog 203): its bold labels.
constexpr UINT kLockLabels[] = {254, 255, 256, 257, 258, 259};
// Tabs 0 to 3 are zooms and tab 4 is the lock page, so a test against kZoomPages tells the two
// kinds apart.
constexpr long kZoomPages = 4, kLockPage = 4;
constexpr long kHelp = 393311;
constexpr COLORREF kFrameColor = RGB(54, 108, 161);
const char* const kLowerRightPanel = "FALDIMER.FaldimerCtrl";
// Where Reset puts each zoom across the record (percent); the factor is 5.
constexpr double kResetPosition[kZoomPages] = {50, 30, 70, 90};
// The type matters: Reset's write hands SetValue the type it is given, a long here and a double
// for the other three.
constexpr long kResetFactor = 5;

// WM_SETFONT hands over only the handle, so the font has to live as long as the item uses it.
void setFont(HWND dlg, UINT id, CFont& font)
{
    ::SendMessageA(::GetDlgItem(dlg, static_cast<int>(id)), WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject),
                   TRUE);
}

void showItem(HWND dlg, UINT id, bool shown)
{
    if (HWND w = ::GetDlgItem(dlg, static_cast<int>(id))) ::ShowWindow(w, shown ? SW_SHOW : SW_HIDE);
}

class CBrannockCtrl;
class CBrannockDlg;

// ---- the zoom page -----------------------------------------------------------------

class CBrannockZoomPage : public CPanelDlg {
public:
    // The rectangle is empty here because the frame gives the real one through Place before it
    // creates the page.
    CBrannockZoomPage(CBrannockDlg& frame) : CPanelDlg(202, RECT{}), m_frame(frame) {}
    void Place(const RECT& place) { m_client = place; }
    std::vector<UINT> ParameterWidgets() const override
    {
        return {kSource, kHorzPosition, kHorzFactor, kVertPosition, kVertFactor, kZoom};
    }
    void ApplyOnWebPage(BOOL onWebPage) override
    {
        CPanelDlg::ApplyOnWebPage(onWebPage);
        // After the base call, so this loop has the last word on the two buttons; a web page shows
        // neither.
        for (UINT id : {kClose, kControls}) showItem(m_hWnd, id, !onWebPage);
    }
    void Address(long zoom);
    void AddressVertical(long position);
    void SuppressActivation(short s)
    {
        for (UINT id : {kHorzPosition, kHorzFactor, kVertPosition, kVertFactor})
            CallWidgetShort(id, "DiscardActivation", s);
    }

protected:
    void InitPanel() override;
    void OnSource(LONG position)
    {
        if (WidgetsBound()) AddressVertical(position);
    }
    void OnReset();
    void OnControls();
    void OnClose();
    void OnPaint();
    void OnDestroy()
    {
        // InitPanel makes the bindings and the font again if the window is recreated, so both go
        // with the window. The check on the font covers a window for which none was made.
        for (auto& b : m_reset) b.reset();
        if (m_bold.m_hObject) m_bold.DeleteObject();
        CPanelDlg::OnDestroy();
    }

private:
    CBrannockDlg& m_frame;
    // Reset's writes: vertical position and factor, horizontal position and factor.
    std::unique_ptr<CParamBinding> m_reset[4];
    CFont m_bold;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// ---- the lock-and-scroll page ------------------------------------------------------

class CBrannockLockPage : public CPanelDlg {
public:
    CBrannockLockPage(CBrannockDlg& frame) : CPanelDlg(203, RECT{}), m_frame(frame) {}
    void Place(const RECT& place) { m_client = place; }
    // Its widgets keep their template's host and web-page settings.
    void ApplyHostName(const CString&) override {}
    void ApplyOnWebPage(BOOL) override {}

protected:
    void InitPanel() override
    {
        GetBoldCFont(&m_bold);
        for (UINT id : kLockLabels) setFont(m_hWnd, id, m_bold);
    }
    void OnControls();
    void OnClose();
    void OnDestroy()
    {
        if (m_bold.m_hObject) m_bold.DeleteObject();
        CPanelDlg::OnDestroy();
    }

private:
    CBrannockDlg& m_frame;
    CFont m_bold;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// ---- the frame dialog --------------------------------------------------------------

class CBrannockDlg : public CPanelDlg, public CParamUpdateTarget {
public:
    CBrannockDlg(CBrannockCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl) {}
    void ApplyHostName(const CString& host) override
    {
        // Until InitPanel has created the page there is no window to pass this to. The lock page
        // is not told, as its own overrides do nothing.
        if (m_zoom.m_hWnd) m_zoom.ApplyHostName(host);
    }
    void ApplyOnWebPage(BOOL onWebPage) override
    {
        if (m_zoom.m_hWnd) m_zoom.ApplyOnWebPage(onWebPage);
    }
    bool TakeTab(MSG* pMsg) override;
    // Only asks the strip; m_shown and the pages change when its event comes to OnTabChange.
    void SelectTab(long tab) { PutWidgetLong(kTab, "CurrentTab", tab); }
    long Shown() const { return m_shown; }
    CBrannockCtrl& Ctrl() { return m_ctrl; }
    void SuppressActivation(short s)
    {
        // Acts only while a zoom is on show; a call made on the lock page is not remembered for
        // the zoom page.
        if (m_shown < kZoomPages) m_zoom.SuppressActivation(s);
    }
    void ParamChanged(long, long id, long, CComPtr<IChgNotifyData> data, CParamBase*) override;

protected:
    void InitPanel() override;
    void OnTabChange(LONG tab);
    void OnDestroy()
    {
        // First, because ParamChanged returns early once this is null, so no notification can
        // select a tab while the pages are being destroyed.
        m_activated.reset();
        if (m_zoom.m_hWnd) m_zoom.DestroyWindow();
        if (m_lock.m_hWnd) m_lock.DestroyWindow();
        CPanelDlg::OnDestroy();
    }

private:
    CBrannockCtrl& m_ctrl;
    // Both pages get a frame that is still under construction; their constructors only store the
    // reference. As members they never outlive it.
    CBrannockZoomPage m_zoom{*this};
    CBrannockLockPage m_lock{*this};
    std::unique_ptr<CParamBinding> m_activated;
    // The tab on show, 0 to 4. After this start value only OnTabChange writes it, past its range
    // check.
    long m_shown = 0;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// ---- the control -------------------------------------------------------------------

class CBrannockCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CBrannockCtrl)
    DECLARE_OLECREATE_EX(CBrannockCtrl)
public:
    CBrannockCtrl() : CPanelCtrl(PanelKind::Strip, "CBrannockCtrl")
    {
        InitializeIIDs(&IID__DBrannock, &DIID__DBrannockEvents);
    }
    void DoPropExchange(CPropExchange* pPX) override
    {
        ExchangeHostProperties(pPX, FALSE, TRUE);
        // With the dialog closed nothing needs doing here: InitPanel selects the number held when
        // it opens.
        if (pPX->IsLoading() && DialogOpen()) Panel()->SelectTab(m_persistentLong1);
    }
    LONG GetPersistentLong1() { return m_persistentLong1; }
    void SetPersistentLong1(LONG v)
    {
        // Stored before the strip is touched, as its event writes the page back through
        // RecordPage. That one does not select, or the two would call each other in a circle.
        m_persistentLong1 = v;
        if (DialogOpen()) Panel()->SelectTab(v);
        SetModifiedFlag();
    }
    // The page on show, mirrored without selecting it again.
    void RecordPage(long page) { m_persistentLong1 = page; }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CBrannockDlg(*this, client); }
    CBrannockDlg* Panel() const { return static_cast<CBrannockDlg*>(m_dlg); }
    // An empty name is handed on as well.
    bool AppliesEmptyHostName() const override { return true; }
    LONG GetGeneralHelpID() { return kHelp; }
    // Stays callable for the host but does nothing; the tab follows the instrument through
    // m_activated instead.
    void WindowStatusNotify(LONG) {}
    void SuppressDisplayCtrlsActivation(short suppress)
    {
        if (DialogOpen()) Panel()->SuppressActivation(suppress);
    }

    // Counted from 0 like the tabs, so the start value 1 opens the panel on Zoom 2.
    LONG m_persistentLong1 = 1;

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CBrannockCtrl)
};

const GUID kPageClass = {0x7E7A5B21, 0x2194, 0x4C04, {0x9E, 0x40, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "BRANNOCK.BrannockPropPage", 2);

BEGIN_DISPATCH_MAP(CBrannockCtrl, COleControl)
DISP_PROPERTY_EX_ID(CBrannockCtrl, "OnWebPage", 1, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CBrannockCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CBrannockCtrl, "AutoConnection", 3, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CBrannockCtrl, "PersistentLong1", 4, GetPersistentLong1, SetPersistentLong1, VT_I4)
DISP_FUNCTION_ID(CBrannockCtrl, "GetGeneralHelpID", 5, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CBrannockCtrl, "WindowStatusNotify", 6, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CBrannockCtrl, "SuppressDisplayCtrlsActivation", 7, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CBrannockCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CBrannockCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CBrannockCtrl)

BEGIN_EVENT_MAP(CBrannockCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
EVENT_CUSTOM_ID("CloseAndLink", 2, FireCloseAndLink, VTS_BSTR VTS_I4)
EVENT_CUSTOM_ID("UnassignMPK", 3, FireUnassignMPK, VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CBrannockCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CBrannockCtrl, "BRANNOCK.BrannockCtrl", 0x7E7A5B21, 0x2194, 0x4C04, 0x9E, 0x40, 0x5C, 0x00,
                       0x00, 0x00, 0x00, 0x05)

BOOL CBrannockCtrl::CBrannockCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_BRANNOCKLib, bRegister);
}

// ---- the frame dialog's parts ------------------------------------------------------

BEGIN_MESSAGE_MAP(CBrannockDlg, CPanelDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CBrannockDlg, CPanelDlg)
ON_EVENT(CBrannockDlg, kTab, 1, OnTabChange, VTS_I4)
END_EVENTSINK_MAP()

void CBrannockDlg::InitPanel()
{
    // Labelling steps the strip through all five tabs. With the flag down OnTabChange ignores
    // those events; otherwise the last one would record page 4 and the page to open on would be
    // lost.
    m_widgetsBound = false;
    const char* labels[] = {"Zoom 1", "Zoom 2", "Zoom 3", "Zoom 4", "Lock and Scroll"};
    for (long i = 0; i <= kLockPage; ++i) {
        // The label goes to whichever tab is current, so each tab is selected before it is named.
        PutWidgetLong(kTab, "CurrentTab", i);
        PutWidgetString(kTab, "CurrentTabLabel", labels[i]);
    }
    m_widgetsBound = true;

    RECT place{};
    ::GetClientRect(m_hWnd, &place);
    place.left += 1;
    // Room for the strip: 26 at scale 1, and 39 at scale 1.5.
    place.top += static_cast<int>(26 * g_verticalScale);
    m_zoom.Place(place);
    m_lock.Place(place);
    m_zoom.Create(202, this);
    m_lock.Create(203, this);
    m_lock.ShowWindow(SW_HIDE);

    // No initial read: the tab comes from PersistentLong1.
    m_activated = std::make_unique<CParamBinding>("zoomMgr_lastActivatedZoom", CString());
    m_activated->SetUpdateTarget(this);
    // Last, because the event it raises shows and addresses the pages, which must exist by now.
    SelectTab(m_ctrl.GetPersistentLong1());
}

void CBrannockDlg::OnTabChange(LONG tab)
{
    if (!WidgetsBound() || tab < 0 || tab > kLockPage) return;
    // Set before Address below, which ends in AddressVertical reading it through Shown. Set later,
    // a move from zoom 0 to 2 would leave the vertical widgets on zoom 0's block.
    m_shown = tab;
    m_ctrl.RecordPage(tab);
    CPanelDlg& shown = tab < kZoomPages ? static_cast<CPanelDlg&>(m_zoom) : m_lock;
    CPanelDlg& hidden = tab < kZoomPages ? static_cast<CPanelDlg&>(m_lock) : m_zoom;
    if (shown.m_hWnd) {
        shown.ShowWindow(SW_SHOW);
        shown.SetFocus();
    }
    if (hidden.m_hWnd) hidden.ShowWindow(SW_HIDE);
    // Between two zooms the same page stays up, and this call is what changes it.
    if (tab < kZoomPages && m_zoom.m_hWnd) m_zoom.Address(tab);
}

void CBrannockDlg::ParamChanged(long, long id, long, CComPtr<IChgNotifyData> data, CParamBase*)
{
    data.Release();
    if (id != PARAM_zoomMgr_lastActivatedZoom || !m_activated || !m_activated->m_param) return;
    long value = 0;
    if (!ReadServedLong(m_activated.get(), value)) return;
    const long zoom = ZoomOfEnumerator(value);
    // A negative result leaves the tab alone; a zoom is selected even while the lock page is on
    // show.
    if (zoom >= 0) SelectTab(zoom);
}

// The page is chosen again (so re-addressed and on the knobs) before the key moves on.
bool CBrannockDlg::TakeTab(MSG* pMsg)
{
    SelectTab(m_ctrl.GetPersistentLong1());
    // m_shown is read after the select, so the key goes to the page now on show.
    CPanelDlg& page = m_shown < kZoomPages ? static_cast<CPanelDlg&>(m_zoom) : m_lock;
    return page.m_hWnd && page.TakeTab(pMsg);
}

// ---- the zoom page's parts ---------------------------------------------------------

BEGIN_MESSAGE_MAP(CBrannockZoomPage, CPanelDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CBrannockZoomPage, CPanelDlg)
ON_EVENT(CBrannockZoomPage, kSource, 1, OnSource, VTS_I4)
ON_EVENT(CBrannockZoomPage, kReset, DISPID_CLICK, OnReset, VTS_NONE)
ON_EVENT(CBrannockZoomPage, kControls, DISPID_CLICK, OnControls, VTS_NONE)
ON_EVENT(CBrannockZoomPage, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

void CBrannockZoomPage::InitPanel()
{
    GetBoldCFont(&m_bold);
    for (UINT id : {243u, 244u, 245u, 246u}) setFont(m_hWnd, id, m_bold);
    SetDlgItemTextA(m_hWnd, 246, "Position\nFactor");
    const char* names[] = {"zoomMgr_vertPos", "zoomMgr_vertScale", "zoomMgr_UIhorzPos", "zoomMgr_horzScale"};
    // OnReset picks these by position, so the order of the names must match its four pointers.
    for (int i = 0; i < 4; ++i) m_reset[i] = std::make_unique<CParamBinding>(names[i], CString());
}

void CBrannockZoomPage::Address(long zoom)
{
    if (zoom < 0 || zoom >= kZoomPages) return;
    CString title;
    title.Format("Zoom %d", static_cast<int>(zoom + 1));
    SetDlgItemTextA(m_hWnd, kTitle, title);
    PutWidgetLong(kDisplay, "SetParamIndex", zoom);
    PutWidgetLong(kZoomSource, "SetParamIndex", zoom);
    // The zoom changes but the selected waveform does not, so the selector's current place is read
    // again, with 0 as the fallback.
    AddressVertical(WidgetLong(kSource, "EnumIndex", 0));
    AddressZoomPair(*this, kHorzPosition, kHorzFactor, zoom);
    // After the indexes, so that the knobs are assigned with this zoom's elements.
    CallWidget(kHorzPosition, "AssignMPK");
    CallWidget(kHorzFactor, "AssignMPK");
}

// Twelve waveforms a zoom: the zoom's block, the waveform's place in it.
void CBrannockZoomPage::AddressVertical(long position)
{
    const long zoom = m_frame.Shown();
    if (zoom >= kZoomPages) return;
    // Zoom 3 is 2 here, so with place 5 the element is 12 * 2 + 5 = 29.
    const long element = 12 * zoom + position;
    for (UINT id : {kVertPosition, kVertFactor}) {
        PutWidgetLong(id, "SetParamIndex", element);
        PutWidgetLong(id, "SetBuddyParamIndex", element);
    }
}

// In order, each write checked: the first binding without its parameter or
// refused write stops Reset, said on the log, so that a half reset is known.
void CBrannockZoomPage::OnReset()
{
    const long zoom = m_frame.Shown();
    if (zoom >= kZoomPages) return;
    CParamBinding* vertPos = m_reset[0].get();
    CParamBinding* vertScale = m_reset[1].get();
    CParamBinding* horzPos = m_reset[2].get();
    CParamBinding* horzScale = m_reset[3].get();
    auto stop = [zoom](const char* name, long element, const char* why) {
        std::fprintf(stderr, "Brannock: Reset of zoom %ld stopped at %s element %ld: %s\n", zoom + 1, name, element,
                     why);
    };
    auto write = [&](CParamBinding* b, const char* name, long element, auto value) {
        if (!b || !b->m_param) {
            stop(name, element, "the parameter is not connected");
            return false;
        }
        if (b->m_param->SetValue(value, element) != 0) {
            stop(name, element, "the write was refused");
            return false;
        }
        return true;
    };
    // For Zoom 2, zoom is 1: position 30 and factor 5 go to element 1, then 0.0 and 1.0 to each of
    // elements 12 to 23, which makes 26 writes when none fails.
    if (!write(horzPos, "zoomMgr_UIhorzPos", zoom, kResetPosition[zoom])) return;
    if (!write(horzScale, "zoomMgr_horzScale", zoom, kResetFactor)) return;
    for (long i = 12 * zoom; i < 12 * zoom + 12; ++i) {
        if (!write(vertPos, "zoomMgr_vertPos", i, 0.0)) return;
        if (!write(vertScale, "zoomMgr_vertScale", i, 1.0)) return;
    }
}

// The page closes nothing itself; it only tells the host, naming the next panel.
void CBrannockZoomPage::OnControls() { m_frame.Ctrl().FireCloseAndLink(kLowerRightPanel, 2); }
void CBrannockZoomPage::OnClose() { m_frame.Ctrl().FireCloseControl(); }

void CBrannockZoomPage::OnPaint()
{
    // CPaintDC validates the update region; without it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    FrameHiddenItem(dc, m_hWnd, kFramed, kFrameColor);
}

// ---- the lock-and-scroll page's parts ----------------------------------------------

BEGIN_MESSAGE_MAP(CBrannockLockPage, CPanelDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CBrannockLockPage, CPanelDlg)
ON_EVENT(CBrannockLockPage, kControls, DISPID_CLICK, OnControls, VTS_NONE)
ON_EVENT(CBrannockLockPage, kClose, DISPID_CLICK, OnClose, VTS_NONE)
END_EVENTSINK_MAP()

void CBrannockLockPage::OnControls() { m_frame.Ctrl().FireCloseAndLink(kLowerRightPanel, 2); }
void CBrannockLockPage::OnClose() { m_frame.Ctrl().FireCloseControl(); }

class CBrannockModule : public COleControlModule {};
CBrannockModule theModule;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_BRANNOCKLib, {&CBrannockCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    // Same arguments as DllRegisterServer but for the last, so that both work on the same entries.
    return PanelUpdateServerRegistry(LIBID_BRANNOCKLib, {&CBrannockCtrl::factory}, true, FALSE);
}
