// The trigger control window (strip): the control, the frame dialog with its
// four tabs, the one-line header of the trigger sequence and the page slots,
// and the base of every page.
#include "quilmet_pages.h"


#include "entry_points.h"
#include "ostrivel.h"
#include "quilmet.h"
#include "server_list.h"
#include "ui_style.h"

namespace {

// Dialog 201's items.
constexpr UINT kTabs = 330, kLeftAnchor = 263, kRightAnchor = 210, kHeaderA = 378, kHeaderB = 379,
               kHeaderBLabel = 380, kHeaderAcq = 381, kSep1 = 420, kSep2 = 421, kSep3 = 422, kPageLine = 331,
               kEdgeLine = 423;
// These match the CTLCOLOR_STATIC and CTLCOLOR_DLG codes that arrive with the colour message in
// OnCtlColor.
constexpr UINT kColorStatic = 6, kColorDialog = 4;
constexpr COLORREF kHeaderGround = RGB(17, 34, 51), kHeaderText = RGB(54, 108, 161), kLight = RGB(125, 162, 197);
// The base's event sink and its focus handling both look for the Close button under this id, so a
// page's template has to use it for the button to work.
constexpr UINT kClose = 324;

// The position is the tab number: InitPanel gives label i to tab i, and SelectTab's switch makes
// the page for that number. The two must change together.
const char* const kTabLabels[] = {"A Event", "A->B Seq", "B Event", "Mode"};

}  // namespace

// ---- the page base -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTriggerPageDlg, CPanelDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CTriggerPageDlg, CPanelDlg)
ON_EVENT(CTriggerPageDlg, kClose, DISPID_CLICK, OnCloseButton, VTS_NONE)
END_EVENTSINK_MAP()

CTriggerPageDlg::CTriggerPageDlg(CQuilmetDlg& frame, UINT templateId, const RECT& place)
    : CPanelDlg(templateId, place), m_frame(frame)
{
    GetBoldCFont(&m_bold);
}

// The bitmap may already be gone through OnDestroy. Deleting an empty object does nothing, so the
// second call does no harm, and a page that never had a window is covered too.
CTriggerPageDlg::~CTriggerPageDlg()
{
    m_bold.DeleteObject();
    m_bitmap.DeleteObject();
}

// Hands the value to each display that the derived page lists in ValueDisplays. The frame's
// SuppressActivation calls this for the right page only.
void CTriggerPageDlg::DiscardActivation(short discard)
{
    for (UINT id : ValueDisplays()) CallWidgetShort(id, "DiscardActivation", discard);
}

// Enter raises the same event as the Close button. The base's OnOK is not called, so the page is
// not ended from here; closing is left to the host.
void CTriggerPageDlg::OnOK() { m_frame.Control().FireCloseControl(); }
void CTriggerPageDlg::OnCloseButton() { m_frame.Control().FireCloseControl(); }

// Called from the frame's TakeTab when the focus is inside this page; true means the message is
// used up. Two moves leave the page, from its last control to the right page and from the Close
// button to the frame, and the rest is left to the ordinary dialog handling.
bool CTriggerPageDlg::PreTranslatePage(MSG* pMsg)
{
    HWND focus = ::GetFocus();
    if (const UINT last = LastControl()) {
        HWND lastItem = ::GetDlgItem(m_hWnd, static_cast<int>(last));
        // The focus may sit in a window inside the widget rather than on the widget itself, so
        // children count as well.
        if (focus && lastItem && (focus == lastItem || ::IsChild(lastItem, focus))) {
            // On to the control after the right page's Close button.
            if (CTriggerPageDlg* right = m_frame.RightPage(); right && right->m_hWnd) {
                // If the right page has no Close button, close is null and the search gives that
                // page's first tab stop.
                HWND close = ::GetDlgItem(right->m_hWnd, kClose);
                HWND next = ::GetNextDlgTabItem(right->m_hWnd, close, FALSE);
                if (next) {
                    ::SetFocus(next);
                    return true;
                }
            }
        }
    }
    // Reached also when the right page offered no target above, so a last control never swallows
    // the key.
    HWND close = ::GetDlgItem(m_hWnd, kClose);
    if (focus && close && (focus == close || ::IsChild(close, focus))) {
        ::SetFocus(m_frame.m_hWnd);
        return true;
    }
    return ::IsDialogMessageA(m_hWnd, pMsg) != FALSE;
}

void CTriggerPageDlg::OnDestroy()
{
    m_bitmap.DeleteObject();
    CPanelDlg::OnDestroy();
}

// An id that the template does not hold is passed over without effect.
void CTriggerPageDlg::Show(UINT id, bool shown)
{
    if (HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(id))) ::ShowWindow(w, shown ? SW_SHOW : SW_HIDE);
}

void CTriggerPageDlg::Bold(UINT id)
{
    if (HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(id)))
        ::SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(m_bold.m_hObject), TRUE);
}

// Gives the item's place in the page's client coordinates, which the leader lines are drawn in. A
// missing item gives an empty rectangle at 0, 0.
RECT CTriggerPageDlg::ItemRect(UINT id) const
{
    RECT r{0, 0, 0, 0};
    HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(id));
    if (!w) return r;
    ::GetWindowRect(w, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(m_hWnd, &tl);
    ::ScreenToClient(m_hWnd, &br);
    return {tl.x, tl.y, br.x, br.y};
}

// Puts another bitmap into the static without changing the static's size; picture 0 leaves it
// empty. The page owns a single m_bitmap, so only one static at a time can be served this way.
void CTriggerPageDlg::ReplacePicture(UINT staticId, UINT picture)
{
    HWND pic = ::GetDlgItem(m_hWnd, static_cast<int>(staticId));
    if (!pic) return;
    // The size is taken before the change because a bitmap static may resize itself to its new
    // image; it is put back at the end.
    RECT r;
    ::GetWindowRect(pic, &r);
    // The static lets go of the old picture before it is deleted.
    HGDIOBJ old = reinterpret_cast<HGDIOBJ>(::SendMessageA(pic, STM_SETIMAGE, IMAGE_BITMAP, 0));
    // The first time, the static can hold a bitmap that did not come from m_bitmap, and that one
    // is deleted here. The comparison keeps the page's own bitmap from being deleted twice.
    if (old && old != m_bitmap.m_hObject) ::DeleteObject(old);
    m_bitmap.DeleteObject();
    if (picture) {
        const ModuleResources resources;
        m_bitmap.LoadBitmap(picture);
    }
    // If the load failed there is no handle to set, and the static simply stays empty.
    if (m_bitmap.m_hObject)
        ::SendMessageA(pic, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_bitmap.m_hObject));
    ::SetWindowPos(pic, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(pic, nullptr, TRUE);
}

// ---- the frame dialog ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQuilmetDlg, CPanelDlg)
ON_WM_CTLCOLOR()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CQuilmetDlg, CPanelDlg)
ON_EVENT(CQuilmetDlg, kTabs, 1, OnTabChange, VTS_I4)
END_EVENTSINK_MAP()

CQuilmetDlg::CQuilmetDlg(CPanelCtrl& ctrl, const RECT& client) : CPanelDlg(201, client), m_ctrl(ctrl)
{
    m_headerBrush = ::CreateSolidBrush(kHeaderGround);
}

// Matters for a frame whose OnDestroy never ran. That handler sets the brush and both pages to
// null, so after it nothing is freed a second time here.
CQuilmetDlg::~CQuilmetDlg()
{
    if (m_headerBrush) ::DeleteObject(m_headerBrush);
    delete m_left;
    delete m_right;
}

void CQuilmetDlg::InitPanel()
{
    // The tabs' labels: the strip raises its change for each, ignored here.
    m_widgetsBound = false;
    for (long i = 0; i < 4; ++i) {
        PutWidgetLong(kTabs, "CurrentTab", i);
        PutWidgetString(kTabs, "CurrentTabLabel", kTabLabels[i]);
    }
    m_widgetsBound = true;
    // Subclassing ties each separator window to its member object. OnCtlColor relies on that when
    // it recognises separators by comparing addresses.
    const UINT separators[] = {kSep1, kSep2, kSep3};
    for (int i = 0; i < 3; ++i)
        if (HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(separators[i]))) m_separators[i].SubclassWindow(w);

    // Holds references, so the loop below fills the members themselves and keeps each binding
    // beside its cache and parameter name.
    struct Binding {
        std::unique_ptr<CParamBinding>& binding;
        long& cache;
        const char* name;
    };
    // A user of the library of its own: its bindings may be the only ones.
    ScopeServerInit();
    // Remembered so that OnDestroy closes the library only if it was opened here, and only once.
    m_libraryUser = true;
    Binding bindings[] = {{m_type, m_typeValue, "trigMgr_uiMainType"},
                          {m_delayMode, m_delayValue, "tposMgr_mainDelayMode"},
                          {m_bTrigger, m_bValue, "trigMgr_UIBTrigger"}};
    for (Binding& b : bindings) {
        b.binding = std::make_unique<CParamBinding>(b.name, m_host);
        b.binding->SetUpdateTarget(this);
        // The fallback is -1 and not 0, because 0 is a real trigger type in this header:
        // UpdateHeader shows it as A:Window.
        b.cache = b.binding->m_param ? b.binding->GetLongValue(-1) : -1;
    }
    // A window keeps only the handle it gets with WM_SETFONT, so the font is a member that lasts
    // until OnDestroy.
    GetNarrowCFont(&m_narrow);
    for (UINT id : {kHeaderA, kHeaderB, kHeaderBLabel, kHeaderAcq})
        if (HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(id)))
            ::SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(m_narrow.m_hObject), TRUE);
    UpdateHeader();
}

// Reads again only the value whose id was announced; the other two keep their cached values. The
// header is then rebuilt from the caches, even for an id that is not listed.
void CQuilmetDlg::ParamChanged(long, long id, long, CComPtr<IChgNotifyData> data, CParamBase*)
{
    data.Release();
    struct Cached {
        long id;
        CParamBinding* binding;
        long& cache;
    };
    Cached cached[] = {{PARAM_trigMgr_uiMainType, m_type.get(), m_typeValue},
                       {PARAM_tposMgr_mainDelayMode, m_delayMode.get(), m_delayValue},
                       {PARAM_trigMgr_UIBTrigger, m_bTrigger.get(), m_bValue}};
    for (Cached& c : cached)
        if (c.id == id && c.binding && c.binding->m_param) c.cache = c.binding->GetLongValue(-1);
    UpdateHeader();
}

// Builds the header from the three cached values alone. Edge with A only and the delay off gives
// "A:Edge" and "Acquire"; with B by events it gives "A:Edge", "Trigger on nth event", "B:Event"
// and "Acquire".
void CQuilmetDlg::UpdateHeader()
{
    // All fields are emptied first, since the A-only case writes just two of them and the others
    // would keep their old text.
    for (UINT id : {kHeaderA, kHeaderB, kHeaderBLabel, kHeaderAcq}) SetDlgItemTextA(m_hWnd, id, "");
    struct Name {
        long value;
        const char* text;
    };
    static const Name kTypes[] = {
        {ENUM_TRIGedge, "A:Edge"},        {ENUM_TRIGglitch, "A:Glitch"},     {ENUM_TRIGrunt, "A:Runt"},
        {ENUM_TRIGwidth, "A:Width"},      {ENUM_TRIGtransition, "A:Transition"}, {ENUM_TRIGtimeout, "A:Timeout"},
        {ENUM_TRIGpattern, "A:Pattern"},  {ENUM_TRIGstate, "A:State"},     {ENUM_TRIGsetupHold, "A:Setup/Hold"},
        {ENUM_TRIGvideoType, "A:Video"},  {ENUM_TRIGcomm, "A:Comm"},       {ENUM_TRIGserial, "A:Serial"},
        {0, "A:Window"}};
    // A type outside the table leaves the A field empty.
    const char* aText = "";
    for (const Name& n : kTypes)
        if (n.value == m_typeValue) aText = n.text;
    const char* acq = m_delayValue == ENUM_OFF ? "Acquire" : m_delayValue == ENUM_ON ? "Acq After Delay" : "";
    const char* bCondition = m_bValue == ENUM_TRIGbByEvents ? "Trigger on nth event"
                             : m_bValue == ENUM_TRIGbByTime ? " Trigger After Time "
                                                            : "";
    const char* bLabel = (m_bValue == ENUM_TRIGbByEvents || m_bValue == ENUM_TRIGbByTime) ? "B:Event" : "";
    auto show = [this](UINT id, bool shown) {
        if (HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(id))) ::ShowWindow(w, shown ? SW_SHOW : SW_HIDE);
    };
    const bool aOnly = m_bValue == ENUM_TRIGaOnly;
    show(kHeaderA, true);
    show(kHeaderB, true);
    // The last two separators are shown and hidden together with the two fields that only a B
    // trigger uses.
    for (UINT id : {kHeaderBLabel, kHeaderAcq, kSep2, kSep3}) show(id, !aOnly);
    show(kSep1, true);
    SetDlgItemTextA(m_hWnd, kHeaderA, aText);
    if (aOnly) {
        // Without a B trigger the acquisition text moves forward into the B field, as its own
        // field is hidden.
        SetDlgItemTextA(m_hWnd, kHeaderB, acq);
    } else {
        SetDlgItemTextA(m_hWnd, kHeaderB, bCondition);
        SetDlgItemTextA(m_hWnd, kHeaderBLabel, bLabel);
        SetDlgItemTextA(m_hWnd, kHeaderAcq, acq);
    }
}

// Does for the frame what ItemRect does for a page, with id 0 standing for the frame's own window.
// InstallRightPage uses that to reach the frame's right and bottom edges.
RECT CQuilmetDlg::FrameRect(UINT id) const
{
    RECT r{0, 0, 0, 0};
    HWND w = id ? ::GetDlgItem(m_hWnd, static_cast<int>(id)) : m_hWnd;
    if (!w) return r;
    ::GetWindowRect(w, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(m_hWnd, &tl);
    ::ScreenToClient(m_hWnd, &br);
    return {tl.x, tl.y, br.x, br.y};
}

void CQuilmetDlg::OnTabChange(LONG tab)
{
    if (!WidgetsBound()) return;
    SelectTab(tab);
}

// Replaces the left page only. The right page is not touched here: a left page brings its own
// through InstallRightPage, as the mode page does. Asking for the tab that is already selected
// does nothing.
void CQuilmetDlg::SelectTab(long tab)
{
    if (tab == m_tab) return;
    // Only four tabs exist: anything else keeps the pages as they are.
    if (tab < 0 || tab > 3) return;
    // The window is destroyed before the object is deleted, so that the page's own OnDestroy still
    // runs on a complete object.
    if (m_left && m_left->m_hWnd) {
        m_left->DestroyWindow();
        delete m_left;
        m_left = nullptr;
    }
    const RECT anchor = FrameRect(kLeftAnchor), strip = FrameRect(kTabs);
    const RECT place{strip.left, anchor.top, strip.right - anchor.left, strip.bottom - anchor.top};
    CTriggerPageDlg* page = nullptr;
    switch (tab) {
    case 0: page = MakeTypeSelectionPage(*this, place); break;
    case 1: page = MakeABSequencePage(*this, place); break;
    case 2: page = MakeBEventPage(*this, place); break;
    default: page = MakeModePage(*this, place); break;
    }
    m_tab = tab;
    if (!page) return;
    m_left = page;
    const ModuleResources resources;
    if (!page->Create(page->m_nIDTemplate, this)) {
        delete page;
        m_left = nullptr;
        return;
    }
    // A new page gets the frame's present host name and web-page state once its window exists;
    // InstallRightPage does the same.
    page->SetHostName(m_host);
    page->SetOnWebPage(m_onWebPage);
}

// Returns true only if a page with a window was taken down, and only then is the host asked to
// release the knobs.
bool CQuilmetDlg::RemoveRightPage()
{
    if (!m_right) return false;
    const bool hadWindow = m_right->m_hWnd != nullptr;
    if (hadWindow) m_right->DestroyWindow();
    delete m_right;
    m_right = nullptr;
    // The editor belongs to the serial page and went with it.
    m_patternEditor = nullptr;
    if (hadWindow) m_ctrl.FireUnassignMPK(0);
    return hadWindow;
}

// The order is fixed: the old page goes, the place is worked out, before runs, then make. So
// before runs with no right page present, and it runs even if make is empty or yields no page. The
// result is null if nothing was created.
CTriggerPageDlg* CQuilmetDlg::InstallRightPage(const PageMaker& make, const std::function<void()>& before)
{
    RemoveRightPage();
    const RECT anchor = FrameRect(kRightAnchor), frame = FrameRect(0);
    const RECT place{anchor.left, anchor.top, frame.right, frame.bottom};
    if (before) before();
    CTriggerPageDlg* page = make ? make(place) : nullptr;
    if (!page) return nullptr;
    const ModuleResources resources;
    if (!page->Create(page->m_nIDTemplate, this)) {
        delete page;
        return nullptr;
    }
    page->SetHostName(m_host);
    page->SetOnWebPage(m_onWebPage);
    // Set only after a successful Create, so a failure leaves no right page, the old one having
    // been removed above.
    m_right = page;
    return page;
}

void CQuilmetDlg::SuppressActivation(short suppress)
{
    if (m_right && m_right->m_hWnd) m_right->DiscardActivation(suppress);
}

// Acts only on status 0; a later non-zero status does not bring the editor back.
void CQuilmetDlg::WindowStatus(long shown)
{
    if (shown == 0 && m_patternEditor && m_patternEditor->m_hWnd) ::ShowWindow(m_patternEditor->m_hWnd, SW_HIDE);
}

// Chooses by where the focus is: from the tab strip it goes into the left page, inside a page that
// page decides, and everything else falls to the frame's own dialog handling.
bool CQuilmetDlg::TakeTab(MSG* pMsg)
{
    HWND focus = ::GetFocus();
    HWND tabs = ::GetDlgItem(m_hWnd, kTabs);
    if (tabs && focus && (focus == tabs || ::IsChild(tabs, focus))) {
        // Starting the search from null gives the left page's first tab stop.
        if (m_left && m_left->m_hWnd) {
            ::SetFocus(::GetNextDlgTabItem(m_left->m_hWnd, nullptr, FALSE));
            return true;
        }
    } else if (focus) {
        CTriggerPageDlg* page = nullptr;
        if (m_left && m_left->m_hWnd && ::IsChild(m_left->m_hWnd, focus)) page = m_left;
        else if (m_right && m_right->m_hWnd && ::IsChild(m_right->m_hWnd, focus)) page = m_right;
        if (page && page->PreTranslatePage(pMsg)) return true;
    }
    return ::IsDialogMessageA(m_hWnd, pMsg) != FALSE;
}

HBRUSH CQuilmetDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == kColorStatic) {
        const bool separator = pWnd && (pWnd == &m_separators[0] || pWnd == &m_separators[1] || pWnd == &m_separators[2]);
        pDC->SetTextColor(LabelColor());
        pDC->SetBkColor(separator ? kHeaderGround : kHeaderText);
        // The system uses the returned brush after this call, so the frame keeps it as a member
        // and does not make a new one for each message.
        return m_headerBrush;
    }
    if (nCtlColor == kColorDialog) return m_brush;
    return CPanelDlg::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CQuilmetDlg::OnPaint()
{
    CPaintDC dc(this);
    // Two strips of one pixel stand side by side, black and then light, the light one set a pixel
    // lower, which gives the divider an engraved look.
    const RECT line = FrameRect(kPageLine);
    { const CRect r(line.left, line.top, line.left + 1, line.bottom); dc.FillSolidRect(&r, RGB(0, 0, 0)); }
    { const CRect r(line.left + 1, line.top + 1, line.left + 2, line.bottom + 1); dc.FillSolidRect(&r, kLight); }
    const RECT edge = FrameRect(kEdgeLine);
    { const CRect r(edge.left, edge.top, edge.left + 1, edge.bottom); dc.FillSolidRect(&r, kHeaderText); }
}

void CQuilmetDlg::OnDestroy()
{
    // The pages go first, because they can hold bindings of their own that must be released while
    // the library is still open.
    for (CTriggerPageDlg** page : {&m_left, &m_right}) {
        if (*page && (*page)->m_hWnd) (*page)->DestroyWindow();
        delete *page;
        *page = nullptr;
    }
    m_patternEditor = nullptr;
    m_type.reset();
    m_delayMode.reset();
    m_bTrigger.reset();
    // Closing comes after the frame's own three bindings are released, as these use the library
    // that InitPanel opened.
    if (m_libraryUser) ScopeServerClose();
    m_libraryUser = false;
    if (m_headerBrush) ::DeleteObject(m_headerBrush);
    m_headerBrush = nullptr;
    m_narrow.DeleteObject();
    CPanelDlg::OnDestroy();
}

// ---- the control ---------------------------------------------------------------------

namespace {

// The control as its host sees it. Properties and methods arrive through the dispatch map and are
// passed to the frame dialog only while it is open; without a dialog a property is just stored and
// a method does nothing or returns 0.
class CQuilmetCtrl : public CPanelCtrl {
    DECLARE_DYNCREATE(CQuilmetCtrl)
    DECLARE_OLECREATE_EX(CQuilmetCtrl)
public:
    CQuilmetCtrl() : CPanelCtrl(PanelKind::Strip, "CQuilmetCtrl")
    {
        InitializeIIDs(&IID__DQuilmet, &DIID__DQuilmetEvents);
    }

    void DoPropExchange(CPropExchange* pPX) override
    {
        // A binary stream holds the values without their names, so the order of these calls is
        // part of the saved format.
        ExchangeVersion(pPX, 0x00010000);
        COleControl::DoPropExchange(pPX);
        // The host sees a long, but only a BOOL is saved: 5 is written as TRUE and loads back as
        // 1.
        BOOL connection = m_hostConnection != 0;
        PX_Bool(pPX, "HostConnection", connection, FALSE);
        if (pPX->IsLoading()) m_hostConnection = connection ? 1 : 0;
        PX_String(pPX, "HostName", m_hostName, "");
        PX_Bool(pPX, "OnWebPage", m_onWebPage, TRUE);
        // Loading can happen while the dialog is already open, which then has to be told of the
        // new value.
        if (pPX->IsLoading() && DialogOpen()) m_dlg->ApplyOnWebPage(m_onWebPage);
    }

protected:
    CPanelDlg* MakeDialog(const RECT& client) override { return new CQuilmetDlg(*this, client); }
    // The frame keeps the host name of its creation; pages get later ones.
    bool AppliesHostNameAtCreation() const override { return false; }
    // The cast holds because MakeDialog creates nothing but a CQuilmetDlg. The pointer is usable
    // only while DialogOpen is true, which the callers check first.
    CQuilmetDlg* Frame() const { return static_cast<CQuilmetDlg*>(m_dlg); }

    LONG GetHostConnection() { return m_hostConnection; }
    void SetHostConnection(LONG v)
    {
        m_hostConnection = v;
        SetModifiedFlag();
    }
    LONG GetPersistentLong1() { return m_persistentLong1; }
    void SetPersistentLong1(LONG v)
    {
        m_persistentLong1 = v;
        // 14 selects tab 1, 15 selects tab 2 and every other value tab 0, so the Mode tab is not
        // reachable from here. The strip's change event then leads to SelectTab.
        if (DialogOpen()) Frame()->PutWidgetLong(kTabs, "CurrentTab", v == 14 ? 1 : v == 15 ? 2 : 0);
        SetModifiedFlag();
    }
    LONG GetGeneralHelpID() { return DialogOpen() ? Frame()->HelpId() : 0; }
    void WindowStatusNotify(LONG shown)
    {
        if (DialogOpen()) Frame()->WindowStatus(shown);
    }
    void SuppressDisplayCtrlsActivation(short suppress)
    {
        if (DialogOpen()) Frame()->SuppressActivation(suppress);
    }

    LONG m_hostConnection = 0;
    LONG m_persistentLong1 = 1;

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_PROPPAGEIDS(CQuilmetCtrl)
};

// The same id names the page in the factory below and in the control's list of property pages, so
// the two cannot drift apart.
const GUID kPageClass = {0x7A3C1E50, 0x4D2B, 0x4B81, {0x8C, 0x15, 0x2E, 0x6D, 0x00, 0x00, 0x00, 0x06}};
CPanelPageFactory pageFactory(kPageClass, "QUILMET.QuilmetPropPage", 2);

// The numbers are dispatch ids. Clients built against the type library call by number, so
// renumbering an entry would break them even if its name stayed.
BEGIN_DISPATCH_MAP(CQuilmetCtrl, COleControl)
DISP_PROPERTY_EX_ID(CQuilmetCtrl, "OnWebPage", 1, GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX_ID(CQuilmetCtrl, "Hostname", 2, GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX_ID(CQuilmetCtrl, "HostConnection", 3, GetHostConnection, SetHostConnection, VT_I4)
DISP_PROPERTY_EX_ID(CQuilmetCtrl, "PersistentLong1", 4, GetPersistentLong1, SetPersistentLong1, VT_I4)
DISP_FUNCTION_ID(CQuilmetCtrl, "GetGeneralHelpID", 5, GetGeneralHelpID, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CQuilmetCtrl, "WindowStatusNotify", 6, WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CQuilmetCtrl, "SuppressDisplayCtrlsActivation", 7, SuppressDisplayCtrlsActivation, VT_EMPTY,
                 VTS_I2)
DISP_STOCKPROP_TEXT()
DISP_FUNCTION_ID(CQuilmetCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_PROPPAGEIDS(CQuilmetCtrl, 1)
PROPPAGEID(kPageClass)
END_PROPPAGEIDS(CQuilmetCtrl)

BEGIN_EVENT_MAP(CQuilmetCtrl, COleControl)
EVENT_CUSTOM_ID("CloseControl", 1, FireCloseControl, VTS_NONE)
EVENT_CUSTOM_ID("UnassignMPKs", 3, FireUnassignMPK, VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CQuilmetCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CQuilmetCtrl, "QUILMET.TriggerCntrl", 0x7A3C1E50, 0x4D2B, 0x4B81, 0x8C, 0x15, 0x2E, 0x6D,
                       0x00, 0x00, 0x00, 0x05)

BOOL CQuilmetCtrl::CQuilmetCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    return PanelUpdateControlRegistry(*this, m_lpszProgID, 1, true, LIBID_QUILMETLib, bRegister);
}

class CQuilmetModule : public COleControlModule {};
// MFC expects one module object per library, constructed at load time, which is why it stands at
// namespace scope.
CQuilmetModule theModule;

}  // namespace

// Registration tools look this function up by its plain name, hence the C linkage and default
// visibility. It differs from DllUnregisterServer only in the last argument, TRUE to register and
// FALSE to remove.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return PanelUpdateServerRegistry(LIBID_QUILMETLib, {&CQuilmetCtrl::factory}, true, TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return PanelUpdateServerRegistry(LIBID_QUILMETLib, {&CQuilmetCtrl::factory}, true, FALSE);
}
