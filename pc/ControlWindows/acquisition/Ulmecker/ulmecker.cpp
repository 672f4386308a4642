// The horizontal set-up panel: a strip with two tabs, the time base
// ("Horizontal": record length, scale, the read-only timing values, the delay
// mode with its pictures and connector lines) and the acquisition
// ("Acquisition": mode and count, fast acquisition, roll mode, sampling mode).
// The last tab chosen is kept in the registry from one opening to the next.
#include <memory>

#include "entry_points.h"
#include "ostrivel.h"
#include "panel_frame.h"
#include "param_binding.h"
#include "registry/registry.h"
#include "ui_style.h"
#include "ulmecker.h"
#include "ulvastra.h"

namespace {

// kPagePlace and kTabLine are markers in the tab dialog. The first gives the pages' top-left
// corner, the second the place of the line painted beside the strip. The number 233 is also
// Position on the Horizontal page, so an id means something only together with its dialog.
constexpr UINT kTab = 249, kPagePlace = 233, kTabLine = 268;
constexpr long kHorizontalHelp = 393400, kAcquisitionHelp = 393401;
constexpr COLORREF kTabLineColor = RGB(54, 108, 161);
constexpr COLORREF kLineColor = RGB(85, 255, 24);
constexpr COLORREF kLightLine = RGB(125, 162, 197);
const char* const kPersistenceValue = "Ulmecker.Horizontal";

// Horizontal page (dialog 201).
constexpr UINT kRecLength = 223, kScale = 224, kResolution = 228, kSampleRate = 236, kDuration = 227,
               kDelayMode = 229, kHorizDelay = 230, kPosition = 233, kRefPoint = 231, kRecLenType = 235,
               kZoom = 258, kExtRef = 269, kClose = 209, kDelayPicture = 251, kPositionPicture = 250,
               kDelayAnchor = 252, kHorizDelayAnchor = 253, kSeparator1 = 260, kSeparator2 = 261, kZoomLabel = 262;
// Acquisition page (dialog 202).
constexpr UINT kSample = 237, kPkDetect = 238, kHiRes = 239, kAverage = 240, kEnvelope = 241, kWfmDB = 271,
               kCount = 226, kSamples = 272, kFastAcq = 244, kInhibited = 227, kRollMode = 236, kModeList = 243,
               kTrevanish = 247, kFastAcqGroup = 245, kRealTimeLabel = 279, kInterpolatedLabel = 280,
               kEquivalentLabel = 281, kTrevanishLabel = 267, kAverageArrow = 264, kEnvelopeArrow = 265,
               kWfmDBArrow = 273;

// Model features the pages test.
constexpr unsigned long kExternalRefFeature = 4, kWfmDataBaseFeature = 0x80, kFastAcqFeature = 0x4000,
                        kRollModeFeature = 0x10000, kTrevanishFeature = 0x20000;

// Gives an item's rectangle in the dialog's client coordinates, the ones used for painting and for
// placing the pages. It works for hidden items too. A missing item gives an empty rectangle at 0,
// 0.
RECT itemRect(HWND dlg, UINT id)
{
    RECT r{};
    HWND h = ::GetDlgItem(dlg, static_cast<int>(id));
    if (!h) return r;
    ::GetWindowRect(h, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(dlg, &tl);
    ::ScreenToClient(dlg, &br);
    return {tl.x, tl.y, br.x, br.y};
}

void showItem(HWND dlg, UINT id, bool shown)
{
    // An item that the dialog lacks is skipped, so callers need not know whether it is there.
    if (HWND w = ::GetDlgItem(dlg, static_cast<int>(id))) ::ShowWindow(w, shown ? SW_SHOW : SW_HIDE);
}

bool hasFocus(HWND item)
{
    // The focus may sit in a window inside the control, so children count as well. A null item is
    // never focused, which lets TakeTab pass the result of GetDlgItem directly.
    HWND focus = ::GetFocus();
    return item && focus && (focus == item || ::IsChild(item, focus));
}

// The static goes on using the font handle without owning it, so the CFont has to live as long as
// the page; this is why the fonts are members and not locals.
void setFont(HWND dlg, UINT id, CFont& font)
{
    ::SendMessageA(::GetDlgItem(dlg, static_cast<int>(id)), WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject),
                   TRUE);
}

// The etched separator down a static's left edge.
void separator(CDC& dc, HWND dlg, UINT id)
{
    const RECT r = itemRect(dlg, id);
    // Also covers a missing static, whose rectangle is empty. For a static from (50, 10) down to y
    // 90, the black line fills x 50 from y 10 to 89 and the light one x 51 from y 11 to 90; the
    // offset makes the groove.
    if (r.bottom <= r.top) return;
    { const CRect line(r.left, r.top, r.left + 1, r.bottom); dc.FillSolidRect(&line, RGB(0, 0, 0)); }
    { const CRect line(r.left + 1, r.top + 1, r.left + 2, r.bottom + 1); dc.FillSolidRect(&line, kLightLine); }
}

// The key of the panels' last tabs: the levels above it are the program's
// and are never made here.
HKEY openTabPersistence()
{
    // Walks down one level at a time and gives up at the first that is missing or cannot be opened
    // with full access. The caller must close the key it gets; null means that there is nowhere to
    // keep a tab.
    HKEY level = HKEY_LOCAL_MACHINE;
    for (const char* name : {"SOFTWARE", "Morvantel", "MvlScope"}) {
        HKEY next = nullptr;
        const LONG r = RegOpenKeyExA(level, name, 0, KEY_ALL_ACCESS, &next);
        // The parent is closed before the result is looked at, so a failed step leaves no handle
        // open. The predefined root is not a handle this function opened and is left alone.
        if (level != HKEY_LOCAL_MACHINE) RegCloseKey(level);
        if (r != ERROR_SUCCESS) return nullptr;
        level = next;
    }
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Creates the last level if needed and otherwise opens it. Reading the tab comes through here
    // too, so opening a panel is enough to make the key.
    const LONG r = RegCreateKeyExA(level, "TabPersistence", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition);
    RegCloseKey(level);
    return r == ERROR_SUCCESS ? key : nullptr;
}

long readStoredTab()
{
    HKEY key = openTabPersistence();
    if (!key) return 0;
    DWORD value = 0, type = 0, size = sizeof value;
    const LONG r = RegQueryValueExA(key, kPersistenceValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // Anything other than a four-byte REG_DWORD is ignored and gives the first tab. A string "1"
    // reads without error but has the wrong type, so it gives 0.
    return r == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? static_cast<long>(value) : 0;
}

void storeTab(long tab)
{
    HKEY key = openTabPersistence();
    // Without the program's keys the tab is simply not kept; closing the panel goes on as usual.
    if (!key) return;
    const DWORD value = static_cast<DWORD>(tab);
    RegSetValueExA(key, kPersistenceValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// The pages keep a reference to the control, which is defined after them. Their methods that call
// it therefore have their bodies further down.
class CUlmeckerCtrl;

// ---- the Horizontal page -----------------------------------------------------------

class CUlmeckerHorizontalPage : public CPanelDlg, public CParamUpdateTarget {
public:
    CUlmeckerHorizontalPage(CUlmeckerCtrl& ctrl, const RECT& place) : CPanelDlg(201, place), m_ctrl(ctrl) {}
    // Has to be called before Create. The page is built as a member with an empty rectangle, and
    // its real place is known only once the tab dialog exists.
    void Place(const RECT& place) { m_client = place; }

    std::vector<UINT> ParameterWidgets() const override
    {
        return {kDelayMode, kRecLength, kScale, kResolution, kSampleRate, kDuration, kHorizDelay, kPosition, kRefPoint};
    }
    void ApplyOnWebPage(BOOL onWebPage) override
    {
        // The base class does its part first; then Close, Zoom and Zoom's label are hidden on a
        // web page and shown again off it.
        CPanelDlg::ApplyOnWebPage(onWebPage);
        for (UINT id : {kClose, kZoom, kZoomLabel}) showItem(m_hWnd, id, !onWebPage);
    }
    bool TakeTab(MSG* pMsg) override;
    void ParamChanged(long, long id, long, CComPtr<IChgNotifyData> data, CParamBase*) override
    {
        // The data carried by the notification is not needed. Only the parameter's id is looked
        // at, and ApplyLock reads the state afresh through m_fastAcq.
        data.Release();
        if (id == PARAM_acqMgr_zvhState) ApplyLock();
    }

    // The record-length preference picks the record length that Rec Length
    // edits and Scale has as its buddy.
    void RecordLengthRule()
    {
        long state = 0;
        // The value itself is not used here; the read only tells whether the instrument serves the
        // state. If it does not, Rec Length and Scale keep their template bindings.
        if (!ReadFastAcq(state)) return;
        // Any value but ENUM_PREFsampleRateNoChange, including the 0 used when the preference
        // cannot be read, picks the main record length.
        const char* param = WidgetLong(kRecLenType, "Value", 0) == ENUM_PREFsampleRateNoChange
                                ? "horzCmdr_mainSpectralRecLength"
                                : "horzCmdr_mainRecLength";
        PutWidgetString(kRecLength, "SetParamID", param);
        PutWidgetLong(kRecLength, "SetParamIndex", -1);
        // A new parameter brings its own label; the display keeps its own.
        PutWidgetString(kRecLength, "Caption", "Rec Length");
        // Scale must follow Rec Length to the same parameter, or its buddy would be a record
        // length that the page does not show.
        PutWidgetString(kScale, "SetBuddyParamID", param);
        PutWidgetLong(kScale, "SetBuddyParamIndex", -1);
        // The lock is applied after the rebinding, so the host's 5 leaves Rec Length read-only
        // while fast acquisition is on.
        ApplyLock();
    }
    void SuppressActivation(short s)
    {
        // These are the page's value displays; the delay mode button is left out and keeps
        // reacting.
        for (UINT id : {kRecLength, kScale, kDuration, kResolution, kHorizDelay, kRefPoint, kPosition, kSampleRate})
            CallWidgetShort(id, "DiscardActivation", s);
    }

protected:
    bool AnswersHelp() const override { return false; }
    void InitPanel() override;
    void OnDelayMode(VARIANT v)
    {
        if (!WidgetsBound()) return;
        VARIANT n;
        VariantInit(&n);
        // A value that cannot be turned into a number changes nothing, and the present layout
        // stays.
        if (SUCCEEDED(VariantChangeType(&n, &v, 0, VT_I4))) DelayRule(n.lVal);
    }
    void OnClose();
    void OnZoom();
    void OnExtRef();
    void OnPaint();
    void OnDestroy()
    {
        // The binding has this page as its update target, so it is dropped before the rest of the
        // page is taken down.
        m_fastAcq.reset();
        m_bold.DeleteObject();
        CPanelDlg::OnDestroy();
    }

private:
    // Without the fast-acquisition parameter (not bound, or an instrument
    // that does not serve it) the lock and the rule are left out: Rec Length
    // stays as its template has it. A state that cannot be read locks nothing.
    bool ReadFastAcq(long& state) const { return ReadServedLong(m_fastAcq.get(), state); }
    void ApplyLock()
    {
        long state = 0;
        // Every state that can be read locks Rec Length except ENUM_OFF. If it cannot be read,
        // ReadOnly is not touched at all.
        if (ReadFastAcq(state)) PutWidgetBool(kRecLength, "ReadOnly", state != ENUM_OFF);
    }
    void DelayRule(long mode);
    void ComputeLines();
    // Taking the array by reference fixes its length at four, so an array of another size does not
    // compile.
    static void Line(CDC& dc, const POINT (&pts)[4]) { dc.Polyline(pts, 4); }

    CUlmeckerCtrl& m_ctrl;
    std::unique_ptr<CParamBinding> m_fastAcq;
    // Holds ENUM_ON or ENUM_OFF and nothing else, because DelayRule turns every other mode into
    // ENUM_OFF. OnPaint picks the lines by it.
    long m_delayMode = ENUM_ON;
    // Line A ends at Position, B at the horizontal delay and C at the reference point. They are
    // worked out once, in InitPanel, so the items must not move afterwards.
    POINT m_lineA[4]{}, m_lineB[4]{}, m_lineC[4]{};
    CFont m_bold;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// ---- the Acquisition page ----------------------------------------------------------

class CUlmeckerAcquisitionPage : public CPanelDlg {
public:
    CUlmeckerAcquisitionPage(CUlmeckerCtrl& ctrl, const RECT& place) : CPanelDlg(202, place), m_ctrl(ctrl) {}
    void Place(const RECT& place) { m_client = place; }

    std::vector<UINT> ParameterWidgets() const override
    {
        // These are the items that the test expects to receive the host name. The waveform
        // database button is not among them.
        return {kSample, kPkDetect, kHiRes, kAverage, kEnvelope, kFastAcq, kCount, kSamples, kRollMode};
    }
    UINT CloseButtonTiedToWebPage() const override { return kClose; }
    void ApplyHostName(const CString& host) override
    {
        CPanelDlg::ApplyHostName(host);
        // The features are tested again only for another host. InitPanel stores the name it used,
        // so being handed the same one again costs nothing.
        if (host != m_host) {
            m_host = host;
            FeatureCheck();
        }
    }
    bool TakeTab(MSG* pMsg) override;

protected:
    bool AnswersHelp() const override { return false; }
    void InitPanel() override;
    // The 0 says that the button has no count of its own, so Mode skips the rebinding and only
    // lays the page out.
    void OnModeButton(VARIANT v) { Mode(v, 0); }
    void OnAverage(VARIANT v) { Mode(v, ENUM_DIGaverage); }
    void OnEnvelope(VARIANT v) { Mode(v, ENUM_DIGenvelope); }
    void OnInhibited(VARIANT v)
    {
        if (!WidgetsBound()) return;
        showItem(m_hWnd, kInhibited, asLong(v) == ENUM_INHIBITED);
    }
    void OnClose();
    void OnExtRef();
    void OnTrevanish();
    void OnPaint();
    void OnDestroy()
    {
        m_bold.DeleteObject();
        m_narrow.DeleteObject();
        CPanelDlg::OnDestroy();
    }

private:
    static long asLong(VARIANT v)
    {
        VARIANT n;
        VariantInit(&n);
        // A value that cannot be converted gives 0, unlike OnDelayMode on the other page, which
        // then does nothing.
        return SUCCEEDED(VariantChangeType(&n, &v, 0, VT_I4)) ? n.lVal : 0;
    }
    // A mode reported by a button: Average and Envelope rebind the count when
    // the mode is theirs, every button lays the page out.
    void Mode(VARIANT v, long own)
    {
        if (!WidgetsBound()) return;
        const long mode = asLong(v);
        // A button may report a mode other than its own. When Average reports ENUM_DIGenvelope, it
        // leaves the count alone, and Envelope's own report does the rebinding. This comes before
        // Layout, so the count has its parameter by the time it is shown.
        if (own != 0 && mode == own) RebindCount(own);
        Layout(mode);
    }
    void RebindCount(long mode)
    {
        PutWidgetString(kCount, "SetParamID", mode == ENUM_DIGenvelope ? "horzCmdr_numEnvelopes" : "horzCmdr_numAverages");
        // The caption is put after the parameter for the reason given in RecordLengthRule: a new
        // parameter brings its own label.
        PutWidgetString(kCount, "Caption", "# of Wfms");
    }
    void Layout(long mode);
    void FeatureCheck();
    static void Arrow(CDC& dc, const RECT& m)
    {
        const int x = m.left;
        // One stroke draws the shaft and then the head. For a marker with left 10, top 20 and
        // bottom 40 it runs from (10, 20) to the tip at (10, 40), on to (12, 38) and (8, 38), and
        // back to the tip.
        const POINT pts[] = {{x, m.top}, {x, m.bottom}, {x + 2, m.bottom - 2}, {x - 2, m.bottom - 2}, {x, m.bottom}};
        dc.Polyline(pts, 5);
    }

    CUlmeckerCtrl& m_ctrl;
    CString m_host;
    // The places come from marker items and are stored once in InitPanel; Layout uses them for the
    // area to repaint, OnPaint for the drawing.
    RECT m_averageArrow{}, m_envelopeArrow{}, m_wfmDBArrow{};
    // At most one of these is true. Layout sets the three together and OnPaint reads them.
    bool m_showAverage = false, m_showEnvelope = false, m_showWfmDB = false;
    CFont m_bold, m_narrow;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// ---- the tab dialog ----------------------------------------------------------------

class CUlmeckerDlg : public CPanelDlg {
public:
    CUlmeckerDlg(CUlmeckerCtrl& ctrl, const RECT& client) : CPanelDlg(203, client), m_ctrl(ctrl) {}

    void ApplyHostName(const CString& host) override
    {
        // The pages are members and exist before their windows do, so each is asked for its window
        // first. They get their windows only in InitPanel.
        if (m_horizontal.m_hWnd) m_horizontal.ApplyHostName(host);
        if (m_acquisition.m_hWnd) m_acquisition.ApplyHostName(host);
    }
    void ApplyOnWebPage(BOOL onWebPage) override
    {
        if (m_horizontal.m_hWnd) m_horizontal.ApplyOnWebPage(onWebPage);
        if (m_acquisition.m_hWnd) m_acquisition.ApplyOnWebPage(onWebPage);
    }
    bool TakeTab(MSG* pMsg) override
    {
        // The key goes to the page of the selected tab; with no such page it is reported as not
        // handled.
        if (m_selected == 0 && m_horizontal.m_hWnd) return m_horizontal.TakeTab(pMsg);
        if (m_selected == 1 && m_acquisition.m_hWnd) return m_acquisition.TakeTab(pMsg);
        return false;
    }
    void SelectTab(long tab)
    {
        PutWidgetLong(kTab, "CurrentTab", tab);
        // The strip reports no change to the tab it already shows.
        if (tab != m_selected || !m_shownOnce) OnTabChange(tab);
    }
    long Selected() const { return m_selected; }
    HWND TabStrip() const { return ::GetDlgItem(m_hWnd, kTab); }
    CUlmeckerHorizontalPage& Horizontal() { return m_horizontal; }

protected:
    bool AnswersHelp() const override { return false; }
    void InitPanel() override;
    void OnTabChange(LONG tab)
    {
        // While InitPanel labels the tabs it keeps m_widgetsBound false, so the changes that the
        // strip reports then are dropped here.
        if (!WidgetsBound()) return;
        m_selected = tab;
        if (tab != 0 && tab != 1) return;
        m_shownOnce = true;
        // One cast is enough: it makes both sides of the conditional a CPanelDlg reference, which
        // the two page classes could not agree on by themselves.
        CPanelDlg& shown = tab == 0 ? static_cast<CPanelDlg&>(m_horizontal) : m_acquisition;
        CPanelDlg& hidden = tab == 0 ? static_cast<CPanelDlg&>(m_acquisition) : m_horizontal;
        // The pages share one rectangle, so the old one is hidden before the new one is shown and
        // given the focus.
        if (hidden.m_hWnd) hidden.ShowWindow(SW_HIDE);
        if (shown.m_hWnd) {
            shown.ShowWindow(SW_SHOW);
            shown.SetFocus();
        }
    }
    void OnPaint()
    {
        CPaintDC dc(this);
        const RECT r = itemRect(m_hWnd, kTabLine);
        const CRect line(r.left, r.top, r.left + 1, r.bottom);
        dc.FillSolidRect(&line, kTabLineColor);
    }
    void OnDestroy()
    {
        if (m_horizontal.m_hWnd) m_horizontal.DestroyWindow();
        if (m_acquisition.m_hWnd) m_acquisition.DestroyWindow();
        // The only place where the tab is written. It stores the tab selected last, whether the
        // user chose it or PersistentLong1 did.
        storeTab(m_selected);
        CPanelDlg::OnDestroy();
    }

private:
    RECT PagePlace() const
    {
        const RECT p = itemRect(m_hWnd, kPagePlace);
        // The marker gives the top-left corner and the dialog's own size the other one. With a
        // marker at (60, 0) in a client area of 640 by 241, the pages fill 60, 0 to 640, 241.
        return {p.left, p.top, m_client.right - m_client.left, m_client.bottom - m_client.top};
    }

    CUlmeckerCtrl& m_ctrl;
    // The pages take m_ctrl while they are being constructed, so m_ctrl must stay declared above
    // them.
    CUlmeckerHorizontalPage m_horizontal{m_ctrl, RECT{}};
    CUlmeckerAcquisitionPage m_acquisition{m_ctrl, RECT{}};
    long m_selected = 0;
    // False until a page has been shown; SelectTab needs it because m_selected starts at 0 before
    // anything is on screen.
    bool m_shownOnce = false;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// ---- the control -------------------------------------------------------------------

class CUlmeckerCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CUlmeckerCtrl)
    DECLARE_OLECREATE_EX(CUlmeckerCtrl)
public:
    CUlmeckerCtrl() : CPanelCtrl(PanelKind::Strip, "CUlmeckerCtrl")
    {
        InitializeIIDs(&IID__DUlmecker, &DIID__DUlmeckerEvents);
    }

    LONG GetPersistentLong1() { return m_persistentLong1; }
    void SetPersistentLong1(LONG v)
    {
        m_persistentLong1 = v;
        // With the dialog open, setting the value also switches the tab. Before that it is only
        // kept, and InitPanel takes its tab from the registry. The user's own tab changes are not
        // written back here.
        if (DialogOpen()) Panel()->SelectTab(v);
        SetModifiedFlag();
    }
    LONG GetPersistentLong2() { return m_persistentLong2; }
    void SetPersistentLong2(LONG v)
    {
        // The panel itself makes no use of this value; it holds it for the host.
        m_persistentLong2 = v;
        SetModifiedFlag();
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CUlmeckerDlg(*this, client); }
    // The cast is valid because MakeDialog is where the dialog comes from, and it creates nothing
    // but a CUlmeckerDlg.
    CUlmeckerDlg* Panel() const { return static_cast<CUlmeckerDlg*>(m_dlg); }

    void SetAutoConnection(BOOL v)
    {
        m_autoConnection = v;
        // A new setting takes effect by handing the present host name to the pages once more.
        if (DialogOpen()) m_dlg->ApplyHostName(m_hostName);
        SetModifiedFlag();
    }
    LONG GetGeneralHelpID()
    {
        // With no dialog open the answer is the help for Horizontal.
        return DialogOpen() && Panel()->Selected() != 0 ? kAcquisitionHelp : kHorizontalHelp;
    }
    void WindowStatusNotify(LONG show)
    {
        // Only 5 acts, and it applies the record-length preference. A preference changed while the
        // panel is open therefore waits for the next 5.
        if (show == 5 && DialogOpen() && Panel()->Horizontal().m_hWnd) Panel()->Horizontal().RecordLengthRule();
    }
    void SuppressDisplayCtrlsActivation(short suppress)
    {
        if (!DialogOpen() || !Panel()->Horizontal().m_hWnd) return;
        const long tab = Panel()->Selected();
        // The request goes to the displays on Horizontal whichever of the two tabs is selected, so
        // it holds when the user switches back.
        if (tab == 0 || tab == 1) Panel()->Horizontal().SuppressActivation(suppress);
    }

    LONG m_persistentLong1 = 1;
    LONG m_persistentLong2 = 0;

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CUlmeckerCtrl)
};

// ---- the tab dialog's parts --------------------------------------------------------

BEGIN_MESSAGE_MAP(CUlmeckerDlg, CPanelDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CUlmeckerDlg, CPanelDlg)
ON_EVENT(CUlmeckerDlg, kTab, 1, OnTabChange, VTS_I4)
END_EVENTSINK_MAP()

void CUlmeckerDlg::InitPanel()
{
    // The labels (the strip reports its changes here, before anything follows them).
    m_widgetsBound = false;
    const char* labels[] = {"Horizontal", "Acquisition"};
    for (long i = 0; i < 2; ++i) {
        // The label property belongs to the current tab, so each tab is made current before its
        // label is put.
        PutWidgetLong(kTab, "CurrentTab", i);
        PutWidgetString(kTab, "CurrentTabLabel", labels[i]);
    }
    PutWidgetLong(kTab, "CurrentTab", 0);
    // Must be true again before SelectTab, or OnTabChange would ignore the tab and no page would
    // be shown.
    m_widgetsBound = true;
    const RECT place = PagePlace();
    m_horizontal.Place(place);
    m_acquisition.Place(place);
    m_horizontal.Create(201, this);
    m_acquisition.Create(202, this);
    // Comes last because showing a page needs the windows created just above.
    SelectTab(readStoredTab());
}

// ---- the Horizontal page's parts ---------------------------------------------------

BEGIN_MESSAGE_MAP(CUlmeckerHorizontalPage, CPanelDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CUlmeckerHorizontalPage, CPanelDlg)
ON_EVENT(CUlmeckerHorizontalPage, kDelayMode, 1, OnDelayMode, VTS_VARIANT)
ON_EVENT(CUlmeckerHorizontalPage, kClose, DISPID_CLICK, OnClose, VTS_NONE)
ON_EVENT(CUlmeckerHorizontalPage, kZoom, DISPID_CLICK, OnZoom, VTS_NONE)
ON_EVENT(CUlmeckerHorizontalPage, kExtRef, DISPID_CLICK, OnExtRef, VTS_NONE)
END_EVENTSINK_MAP()

void CUlmeckerHorizontalPage::InitPanel()
{
    for (UINT id : {kDelayPicture, kPositionPicture}) {
        const UINT bitmap = id == kDelayPicture ? 210 : 211;
        // The pictures are resources of the control's own module, not of the program that hosts
        // it. If one cannot be loaded, its static is left as it is.
        HBITMAP picture = ::LoadBitmapA(AfxGetControlModuleInstance(), MAKEINTRESOURCEA(bitmap));
        if (picture)
            ::SendMessageA(::GetDlgItem(m_hWnd, static_cast<int>(id)), STM_SETIMAGE, IMAGE_BITMAP,
                           reinterpret_cast<LPARAM>(picture));
    }
    GetBoldCFont(&m_bold);
    setFont(m_hWnd, kZoomLabel, m_bold);
    SetDlgItemTextA(m_hWnd, kZoomLabel, "Horizontal\n    Zoom");

    m_fastAcq = std::make_unique<CParamBinding>("acqMgr_zvhState", m_ctrl.GetHostname());
    m_fastAcq->SetUpdateTarget(this);
    // The binding reports later changes only to its target, so the state at opening has to be
    // applied here.
    ApplyLock();

    ComputeLines();
    {
        // Needed only for the mode at opening, so it lives in this block; later changes arrive
        // from the delay mode button through OnDelayMode.
        CParamBinding delay("tposMgr_mainDelayMode", m_ctrl.GetHostname());
        // Before the mode is known the page shows the position layout.
        DelayRule(delay.m_param && delay.m_param->IsConnected() ? delay.GetLongValue(-1) : static_cast<long>(ENUM_OFF));
    }

    CUIFeatures features;
    // Has to run before TestFeature, which is static and answers from what was loaded here.
    features.InitializeFromISDB(m_ctrl.GetHostname());
    if (!CUIModelSpecificFeatures::TestFeature(kExternalRefFeature)) showItem(m_hWnd, kExtRef, false);
}

// Each line from an anchor's top-left corner to a display's top centre, in
// three straight runs.
void CUlmeckerHorizontalPage::ComputeLines()
{
    auto line = [this](UINT anchor, UINT display, POINT (&pts)[4]) {
        const RECT a = itemRect(m_hWnd, anchor), d = itemRect(m_hWnd, display);
        const int xa = a.left, ya = a.top, xc = (d.left + d.right) / 2, yt = d.top;
        // With an anchor at (100, 40) and a display from x 150 to 250 with its top at y 100, h is
        // 30 and the points are (100, 40), (100, 70), (200, 70) and (200, 100). If the height is
        // odd, as with a top at y 101, the middle run ends one pixel lower than it starts.
        const int h = (yt - ya) / 2;
        pts[0] = {xa, ya};
        pts[1] = {xa, ya + h};
        pts[2] = {xc, yt - h};
        pts[3] = {xc, yt};
    };
    line(kDelayAnchor, kPosition, m_lineA);
    line(kHorizDelayAnchor, kHorizDelay, m_lineB);
    line(kDelayAnchor, kRefPoint, m_lineC);
}

void CUlmeckerHorizontalPage::DelayRule(long mode)
{
    // Any mode but ENUM_ON, an unknown one included, gives the position layout.
    const bool on = mode == ENUM_ON;
    showItem(m_hWnd, kDelayPicture, on);
    showItem(m_hWnd, kPositionPicture, !on);
    showItem(m_hWnd, kHorizDelay, on);
    showItem(m_hWnd, kRefPoint, on);
    showItem(m_hWnd, kPosition, !on);
    m_delayMode = on ? ENUM_ON : ENUM_OFF;
    const RECT delay = itemRect(m_hWnd, kHorizDelay), ref = itemRect(m_hWnd, kRefPoint),
               anchor = itemRect(m_hWnd, kHorizDelayAnchor);
    // The area spans the connector lines from the anchors down to the displays. The added 1 is
    // there because a rectangle's right edge is not part of it, and the line at the reference
    // point's centre would otherwise not be repainted.
    const RECT area{(delay.left + delay.right) / 2, anchor.top, (ref.left + ref.right) / 2 + 1, delay.top};
    ::InvalidateRect(m_hWnd, &area, TRUE);
}

void CUlmeckerHorizontalPage::OnPaint()
{
    CPaintDC dc(this);
    CPen pen(PS_SOLID, 1, kLineColor);
    CPen* old = dc.SelectObject(&pen);
    if (m_delayMode == ENUM_ON) {
        Line(dc, m_lineB);
        Line(dc, m_lineC);
    } else {
        Line(dc, m_lineA);
    }
    // The pen is destroyed before dc at the end of the function, and GDI does not delete a pen
    // that is still selected, so the old one goes back first.
    dc.SelectObject(old);
    separator(dc, m_hWnd, kSeparator1);
    separator(dc, m_hWnd, kSeparator2);
}

bool CUlmeckerHorizontalPage::TakeTab(MSG* pMsg)
{
    HWND strip = ::GetDlgItem(::GetParent(m_hWnd), kTab);
    // Closes the tabbing circle through the strip, which belongs to the parent dialog: from Close
    // to the strip, and from the strip to Rec Length. The base class handles the steps in between.
    if (hasFocus(::GetDlgItem(m_hWnd, kClose))) {
        ::SetFocus(strip);
        return true;
    }
    if (hasFocus(strip)) {
        ::SetFocus(::GetDlgItem(m_hWnd, kRecLength));
        return true;
    }
    return CPanelDlg::TakeTab(pMsg);
}

// ---- the Acquisition page's parts --------------------------------------------------

BEGIN_MESSAGE_MAP(CUlmeckerAcquisitionPage, CPanelDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CUlmeckerAcquisitionPage, CPanelDlg)
ON_EVENT(CUlmeckerAcquisitionPage, kSample, 1, OnModeButton, VTS_VARIANT)
ON_EVENT(CUlmeckerAcquisitionPage, kPkDetect, 1, OnModeButton, VTS_VARIANT)
ON_EVENT(CUlmeckerAcquisitionPage, kHiRes, 1, OnModeButton, VTS_VARIANT)
ON_EVENT(CUlmeckerAcquisitionPage, kAverage, 1, OnAverage, VTS_VARIANT)
ON_EVENT(CUlmeckerAcquisitionPage, kEnvelope, 1, OnEnvelope, VTS_VARIANT)
ON_EVENT(CUlmeckerAcquisitionPage, kInhibited, 1, OnInhibited, VTS_VARIANT)
ON_EVENT(CUlmeckerAcquisitionPage, kClose, DISPID_CLICK, OnClose, VTS_NONE)
ON_EVENT(CUlmeckerAcquisitionPage, kExtRef, DISPID_CLICK, OnExtRef, VTS_NONE)
ON_EVENT(CUlmeckerAcquisitionPage, kTrevanish, DISPID_CLICK, OnTrevanish, VTS_NONE)
END_EVENTSINK_MAP()

void CUlmeckerAcquisitionPage::InitPanel()
{
    m_averageArrow = itemRect(m_hWnd, kAverageArrow);
    m_envelopeArrow = itemRect(m_hWnd, kEnvelopeArrow);
    m_wfmDBArrow = itemRect(m_hWnd, kWfmDBArrow);
    GetBoldCFont(&m_bold);
    GetNarrowCFont(&m_narrow);
    setFont(m_hWnd, kTrevanishLabel, m_bold);
    SetDlgItemTextA(m_hWnd, kTrevanishLabel, "Trevanish\n    Setup");
    for (UINT id : {kRealTimeLabel, kInterpolatedLabel, kEquivalentLabel}) setFont(m_hWnd, id, m_narrow);
    // Read directly because OnInhibited runs only when the value is reported.
    showItem(m_hWnd, kInhibited, WidgetLong(kInhibited, "Value", 0) == ENUM_INHIBITED);
    const long mode = WidgetLong(kModeList, "Value", 0);
    Layout(mode);
    // Only Envelope needs this at opening; in the other modes the count keeps the binding it has
    // from the template.
    if (mode == ENUM_DIGenvelope) RebindCount(mode);
    Layout(mode);
    // Recorded before FeatureCheck, which asks this host, and compared by ApplyHostName later.
    m_host = m_ctrl.GetHostname();
    FeatureCheck();
}

// Hides the items whose feature the model lacks. A feature that is present changes nothing, so the
// item stays as it was.
void CUlmeckerAcquisitionPage::FeatureCheck()
{
    CUIFeatures features;
    features.InitializeFromISDB(m_host);
    struct Gate {
        unsigned long feature;
        UINT items[2];
    };
    // A 0 marks an unused second place and is skipped below. A model without the fast-acquisition
    // feature loses both the button and the group around it.
    const Gate gates[] = {{kExternalRefFeature, {kExtRef, 0}},         {kWfmDataBaseFeature, {kWfmDB, 0}},
                          {kFastAcqFeature, {kFastAcq, kFastAcqGroup}}, {kRollModeFeature, {kRollMode, 0}},
                          {kTrevanishFeature, {kTrevanishLabel, kTrevanish}}};
    for (const Gate& g : gates)
        if (!CUIModelSpecificFeatures::TestFeature(g.feature))
            for (UINT id : g.items)
                if (id) showItem(m_hWnd, id, false);
}

void CUlmeckerAcquisitionPage::Layout(long mode)
{
    // Runs from the Average arrow to the waveform database arrow, so it relies on the Envelope
    // arrow lying between them. The margin takes in the arrow heads, which reach two pixels to
    // either side of the marker's left edge.
    const RECT area{m_averageArrow.left - 5, m_averageArrow.top - 2, m_wfmDBArrow.right + 5, m_wfmDBArrow.bottom + 2};
    auto counts = [this](bool count, bool samples) {
        showItem(m_hWnd, kCount, count);
        showItem(m_hWnd, kSamples, samples);
    };
    auto arrows = [this](bool average, bool envelope, bool wfmDB) {
        m_showAverage = average;
        m_showEnvelope = envelope;
        m_showWfmDB = wfmDB;
    };
    // Counts and arrows change together in each branch. A mode that matches none of them leaves
    // the page as it was.
    if (mode == ENUM_DIGaverage) {
        counts(true, false);
        arrows(true, false, false);
    } else if (mode == ENUM_DIGenvelope) {
        counts(true, false);
        arrows(false, true, false);
    } else if (mode == ENUM_DIGhiRes || mode == ENUM_DIGpkDetect || mode == ENUM_DIGsample) {
        counts(false, false);
        arrows(false, false, false);
    } else if (mode == ENUM_DIGwfmDB) {
        counts(false, true);
        arrows(false, false, true);
    }
    ::InvalidateRect(m_hWnd, &area, TRUE);
}

void CUlmeckerAcquisitionPage::OnPaint()
{
    CPaintDC dc(this);
    CPen pen(PS_SOLID, 1, kLineColor);
    CPen* old = dc.SelectObject(&pen);
    if (m_showAverage) Arrow(dc, m_averageArrow);
    if (m_showEnvelope) Arrow(dc, m_envelopeArrow);
    if (m_showWfmDB) Arrow(dc, m_wfmDBArrow);
    dc.SelectObject(old);
}

bool CUlmeckerAcquisitionPage::TakeTab(MSG* pMsg)
{
    HWND strip = ::GetDlgItem(::GetParent(m_hWnd), kTab);
    if (hasFocus(::GetDlgItem(m_hWnd, kClose))) {
        ::SetFocus(strip);
        return true;
    }
    // The first stop after the strip is Sample on this page; the rest works as on Horizontal.
    if (hasFocus(strip)) {
        ::SetFocus(::GetDlgItem(m_hWnd, kSample));
        return true;
    }
    return CPanelDlg::TakeTab(pMsg);
}

// ---- buttons -----------------------------------------------------------------------

void CUlmeckerHorizontalPage::OnClose() { m_ctrl.FireCloseControl(); }
void CUlmeckerHorizontalPage::OnExtRef() { m_ctrl.FireCloseAndLink("NANDREVEL.NandrevelCtrl.1", 99); }
// The multi-zoom panel gets the persistent values handed on, the tab reset.
void CUlmeckerHorizontalPage::OnZoom()
{
    // Both values are cleared before the event, so a host that reads them while handling it gets 0
    // and 0. Clearing the first also selects Horizontal, and that is the tab stored when the
    // dialog is destroyed.
    m_ctrl.SetPersistentLong1(0);
    m_ctrl.SetPersistentLong2(0);
    m_ctrl.FireCloseAndLink("FALDIMER.FaldimerCtrl", 2);
}
void CUlmeckerAcquisitionPage::OnClose() { m_ctrl.FireCloseControl(); }
void CUlmeckerAcquisitionPage::OnExtRef() { m_ctrl.FireCloseAndLink("NANDREVEL.NandrevelCtrl.1", 99); }
void CUlmeckerAcquisitionPage::OnTrevanish() { m_ctrl.FireCloseAndLink("RUSKAVEL.RuskavelCtrl.1", 99); }

// ---- maps and registration ---------------------------------------------------------

const GUID kPageClass = {0x7C3D5E20, 0x4B6F, 0x4D83, {0x9C, 0x29, 0x5E, 0x7D, 0x00, 0x00, 0x00, 0x06}};
// The same GUID stands in the property page table below, so the two must be changed together. It
// differs from the control's class id only in the last byte.
CPanelPageFactory pageFactory(kPageClass, "ULMECKER.UlmeckerPropPage", 2);

// The numbers are part of the interface to hosts and are checked by the tests, so a new member
// needs a new number and the existing ones stay.
BEGIN_DISPATCH_MAP(CUlmeckerCtrl, COleControl)
DISP_PROPERTY_EX_ID(CUlmeckerCtrl, "OnWebPage", 1, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CUlmeckerCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CUlmeckerCtrl, "AutoConnection", 3, GetAutoConnection, SetAutoConnection, VT_BOOL)
DISP_PROPERTY_EX_ID(CUlmeckerCtrl, "PersistentLong1", 4, GetPersistentLong1, SetPersistentLong1, VT_I4)
DISP_PROPERTY_EX_ID(CUlmeckerCtrl, "PersistentLong2", 5, GetPersistentLong2, SetPersistentLong2, VT_I4)
DISP_FUNCTION_ID(CUlmeckerCtrl, "GetGeneralHelpID", 6, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CUlmeckerCtrl, "WindowStatusNotify", 7, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CUlmeckerCtrl, "SuppressDisplayCtrlsActivation", 8, SuppressDisplayCtrlsActivation, VT_EMPTY, VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CUlmeckerCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CUlmeckerCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CUlmeckerCtrl)

BEGIN_EVENT_MAP(CUlmeckerCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
EVENT_CUSTOM_ID("CloseAndLink", 2, FireCloseAndLink, VTS_BSTR VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CUlmeckerCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CUlmeckerCtrl, "Ulmecker.Horizontal", 0x7C3D5E20, 0x4B6F, 0x4D83, 0x9C, 0x29, 0x5E, 0x7D, 0x00,
                       0x00, 0x00, 0x05)

BOOL CUlmeckerCtrl::CUlmeckerCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_ULMECKERLib, bRegister);
}

class CUlmeckerModule : public COleControlModule {};
// MFC expects one such module object in a control library; constructing it at load time is all
// that is needed here.
CUlmeckerModule theModule;

}  // namespace

// C linkage and default visibility keep the plain name exported, which is how a registration tool
// finds the function.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_ULMECKERLib, {&CUlmeckerCtrl::factory}, true, TRUE);
}

// Mirrors DllRegisterServer with the last argument FALSE, so the library id and the list of
// factories must stay the same in both.
extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_ULMECKERLib, {&CUlmeckerCtrl::factory}, true, FALSE);
}
