// The pages of the trigger window: the type selection page with the table of
// per-type pages, the edge page (A or B event), the A-to-B sequence pages and
// the B event page.
#include <cstdio>

#include "entry_points.h"
#include "ostrivel.h"
#include "quilmet_pages.h"
#include "ulvastra.h"

namespace {

constexpr UINT kPageClose = 324;
constexpr COLORREF kLeader = RGB(85, 255, 24), kBracket = RGB(125, 162, 197);
const char* const kSmallSeries = "Qrs5";

// ---- the edge page -----------------------------------------------------------------

class CEdgeTriggerDlg : public CTriggerPageDlg {
public:
    static constexpr UINT kSource = 333, kCoupling = 294, kSlope = 334, kForce = 307, kLevel = 272, kHalf = 335,
                          kTitle = 394, kPicture = 207, kAnchor = 396;

    // One class serves both events. bEvent is stored before the panel is set up, and InitPanel
    // uses it to choose the parameter names.
    CEdgeTriggerDlg(CQuilmetDlg& frame, const RECT& place, bool bEvent)
        : CTriggerPageDlg(frame, 202, place), m_bEvent(bEvent)
    {
    }

    std::vector<UINT> ParameterWidgets() const override { return {kCoupling, kForce, kLevel, kHalf, kSlope, kSource}; }
    UINT CloseButtonTiedToWebPage() const override { return kPageClose; }

protected:
    std::vector<UINT> ValueDisplays() const override { return {kLevel}; }

    void InitPanel() override
    {
        struct Binding {
            UINT id;
            const char* a;
            const char* b;
        };
        // Each row gives a widget its A parameter and its B parameter. A widget added to this page
        // needs both names here, as the loop below picks one column for the whole page.
        static const Binding kBindings[] = {
            {kCoupling, "trigMgr_mainActualCoupling", "trigMgr_delayActualCoupling"},
            {kForce, "trigMgr_mainTriggerForced", "trigMgr_delayedTriggerForced"},
            {kLevel, "trigMgr_UImainTriggerLevel", "trigMgr_UIdelayedTriggerLevel"},
            {kHalf, "trigMgr_mainTriggerInit50", "trigMgr_delayedTriggerInit50"},
            {kSlope, "trigMgr_mainSlope", "trigMgr_delaySlope"},
            {kSource, "trigMgr_mainEdgeSource", "trigMgr_delayEdgeSource"}};
        for (const Binding& b : kBindings) PutWidgetString(b.id, "SetParamID", m_bEvent ? b.b : b.a);
        // The slope is read after the loop, when the slope widget has been given its A or B
        // parameter. Read earlier, it would not belong to the event this page shows.
        UpdatePicture(WidgetLong(kSlope, "Value", -1));
        Bold(kTitle);
    }

    void OnSlopeChange(VARIANT value)
    {
        VARIANT v;
        VariantInit(&v);
        // If the event's value cannot be converted to a long, slope stays -1 and UpdatePicture
        // falls back to picture 217, as it does for anything but a positive slope.
        long slope = -1;
        if (SUCCEEDED(VariantChangeType(&v, &value, 0, VT_I4))) slope = v.lVal;
        UpdatePicture(slope);
    }

    void UpdatePicture(long slope)
    {
        ReplacePicture(kPicture, slope == ENUM_TRIGslopePositive ? 218 : 217);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }

    // A line from the anchor to the left edge of a target, 65 % down it.
    void Leader(CDC& dc, const RECT& anchor, const RECT& target, int mid)
    {
        // The cast drops the fraction: a target from 100 to 130 gives 30 * 0.65 = 19.5, so the
        // line meets it at 119.
        const int t = target.top + static_cast<int>(static_cast<float>(target.bottom - target.top) * 0.65f);
        dc.MoveTo(anchor.left, anchor.top);
        dc.LineTo(mid, anchor.top);
        dc.LineTo(mid, t);
        dc.LineTo(target.left, t);
    }

    void OnPaint()
    {
        CPaintDC dc(this);
        CPen pen(PS_SOLID, 1, kLeader);
        CPen* old = dc.SelectObject(&pen);
        const RECT anchor = ItemRect(kAnchor), level = ItemRect(kLevel), half = ItemRect(kHalf);
        // Both leaders share this x, so their vertical parts overlap and look like one line that
        // branches. With the anchor at 40 and the level display at 100, it is 70. The position of
        // the half button plays no part in it.
        const int mid = anchor.left + (level.left - anchor.left) / 2;
        Leader(dc, anchor, level, mid);
        Leader(dc, anchor, half, mid);
        dc.SelectObject(old);
    }

    void OnIgnored(VARIANT) {}

private:
    bool m_bEvent;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

BEGIN_MESSAGE_MAP(CEdgeTriggerDlg, CTriggerPageDlg)
ON_WM_PAINT()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEdgeTriggerDlg, CTriggerPageDlg)
ON_EVENT(CEdgeTriggerDlg, CEdgeTriggerDlg::kSlope, 1, OnSlopeChange, VTS_VARIANT)
END_EVENTSINK_MAP()

// ---- the type selection page -------------------------------------------------------------

// The per-type pages: one row per value of the type parameter.
struct TypePage {
    long value;
    UINT dialog;
    // Handed to the frame's SetHelpId by the second callback of ShowTypePage.
    long help;
    // A plain function pointer, so a factory that takes more than the frame and the place needs an
    // adapter such as makeEdgeA.
    CTriggerPageDlg* (*make)(CQuilmetDlg&, const RECT&);
};
// Fixes bEvent to false, which gives MakeEdgePage the signature the table wants. The B event
// variant is opened by CBEventDlg instead.
CTriggerPageDlg* makeEdgeA(CQuilmetDlg& f, const RECT& r) { return MakeEdgePage(f, r, false); }
// OnTypeChangeMessage searches the rows in order and stops at the first match, so values must stay
// unique. A value without a row leaves the current right page in place.
const TypePage kTypePages[] = {
    {ENUM_TRIGedge, 202, 393500, &makeEdgeA},
    {ENUM_TRIGglitch, 219, 393501, &MakeGlitchPage},
    {ENUM_TRIGwidth, 223, 393502, &MakeWidthPage},
    {ENUM_TRIGrunt, 221, 393503, &MakeRuntPage},
    {ENUM_TRIGtimeout, 227, 393504, &MakeTimeoutPage},
    {ENUM_TRIGtransition, 225, 393505, &MakeTransitionPage},
    {ENUM_TRIGsetupHold, 255, 393506, &MakeSetupHoldPage},
    {ENUM_TRIGpattern, 229, 393507, &MakePatternPage},
    {ENUM_TRIGstate, 231, 393508, &MakeStatePage},
    {ENUM_TRIGcomm, 334, 394215, &MakeCommPage},
    {ENUM_TRIGserial, 340, 394216, &MakeSerialPage},
    {ENUM_TRIGvideoType, 316, 0, &MakeVideoPage},
    {0, 315, 0, &MakeWindowPage},
};

// The small series' Comm place carries a value no enumerator of the instrument
// names: the button shows, disabled and unbound, and never writes it.
constexpr long kUndefinedCommValue = 0xF7C004;

// Stays 0 until InitPanel registers the message. The message map keeps the address of this
// variable, not its value, so the number assigned later is the one it matches. It must therefore
// remain a variable with static lifetime.
UINT g_typeChangeMessage = 0;

class CTriggerTypeDlg : public CTriggerPageDlg {
public:
    static constexpr UINT kEdge = 310, kSetupHold = 318, kSmallComm = 320, kComm = 459, kSmallVideo = 319,
                          kSerial = 377, kVideo = 458, kEnum = 291;

    CTriggerTypeDlg(CQuilmetDlg& frame, const RECT& place) : CTriggerPageDlg(frame, 244, place) {}

    std::vector<UINT> ParameterWidgets() const override
    {
        return {310, 311, 312, 320, 459, 313, 317, 314, 319, 377, 315, 316, 318, 458, kEnum};
    }
    void SetHostName(const CString& host) override
    {
        // Kept because InitPanel passes the host to the feature lookup and to the type binding, so
        // it has to be set before the panel is initialised.
        m_host = host;
        ApplyHostName(host);
    }

protected:
    UINT LastControl() const override { return kSetupHold; }

    void InitPanel() override
    {
        CUIFeatures features;
        // The feature tests and the model name below rely on this call, so it comes first.
        features.InitializeFromISDB(m_host);
        Show(kComm, CUIFeatures::TestFeature(0x1000) != FALSE);
        Show(kSerial, CUIFeatures::TestFeature(0x40) != FALSE);
        Show(kVideo, CUIFeatures::TestFeature(0x200) != FALSE);
        // Only the first four characters count: a model named Qrs5810 gives Qrs5 and is treated as
        // small.
        const bool small = features.GetModelID().Left(4) == CString(kSmallSeries);
        Show(kSmallComm, small);
        Show(kSmallVideo, small);
        // Has to follow the feature test above, which may just have shown this button. On the
        // small series kSmallVideo takes its place.
        if (small) Show(kVideo, false);
        UnbindUndefinedComm();

        m_binding = std::make_unique<CParamBinding>("trigMgr_uiMainType", m_host);
        // Registration must come before the post below, which uses the number. Posting lets
        // InitPanel return before the first right page is installed, and sends that first page
        // down the same path as every later type change.
        g_typeChangeMessage = ::RegisterWindowMessageA("MVLSCOPE_TRIGHSCW_TRIG_CHANGE");
        ::PostMessageA(m_hWnd, g_typeChangeMessage, 0, 0);
    }

    void UnbindUndefinedComm()
    {
        PutWidgetString(kSmallComm, "SetParamID", "");
        ::EnableWindow(::GetDlgItem(m_hWnd, kSmallComm), FALSE);
        // Static, so the message is printed once per process however often the page is opened.
        static bool said = false;
        if (!said) {
            said = true;
            std::fprintf(stderr, "Quilmet: trigger type 0x%lX is no enumerator of the instrument; its button stays disabled\n",
                         kUndefinedCommValue);
        }
    }

    // The event's string is not used. The post moves the page change out of the widget's event
    // call, and the handler reads whatever type is current when the message arrives.
    void OnTypeChanged(BSTR*) { ::PostMessageA(m_hWnd, g_typeChangeMessage, 0, 0); }

    LRESULT OnTypeChangeMessage(WPARAM, LPARAM)
    {
        // Without a parameter object there is nothing to read: the page stays.
        if (!m_binding || !m_binding->m_param) return 0;
        const long value = m_binding->GetLongValue(-1);
        for (const TypePage& p : kTypePages)
            if (p.value == value) {
                ShowTypePage(p);
                break;
            }
        return 0;
    }

    void ShowTypePage(const TypePage& p)
    {
        // The callbacks capture the frame and the table row but not this page, so they do not
        // depend on its lifetime. The row is held by reference, so p must come from the static
        // table and not be a temporary.
        CQuilmetDlg& frame = m_frame;
        frame.InstallRightPage(
            [&frame, &p](const RECT& place) { return p.make(frame, place); },
            [&frame, &p] { frame.SetHelpId(p.help); });
    }

private:
    CString m_host;
    std::unique_ptr<CParamBinding> m_binding;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

BEGIN_MESSAGE_MAP(CTriggerTypeDlg, CTriggerPageDlg)
ON_REGISTERED_MESSAGE(g_typeChangeMessage, OnTypeChangeMessage)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CTriggerTypeDlg, CTriggerPageDlg)
ON_EVENT(CTriggerTypeDlg, CTriggerTypeDlg::kEdge, 2, OnTypeChanged, VTS_PBSTR)
END_EVENTSINK_MAP()

// ---- the A-to-B sequence settings page --------------------------------------------------

class CABSequenceSetupDlg : public CTriggerPageDlg {
public:
    static constexpr UINT kPicture = 384, kDelay = 308, kEvents = 309, kHorizDelay = 372, kRefPoint = 375,
                          kBLevel = 374, kPosition = 373;

    CABSequenceSetupDlg(CQuilmetDlg& frame, const RECT& place) : CTriggerPageDlg(frame, 248, place) {}

    std::vector<UINT> ParameterWidgets() const override
    {
        return {kBLevel, kHorizDelay, kPosition, kRefPoint, kDelay, kEvents};
    }
    UINT CloseButtonTiedToWebPage() const override { return kPageClose; }

    // Runs once from InitPanel and again from CABSequenceDlg::Relayout when the mode or the delay
    // changes. It takes no arguments: both values are read afresh through this page's own
    // bindings.
    void UpdateLayout()
    {
        const long mode = m_bTrigger && m_bTrigger->m_param ? m_bTrigger->SyncGetLongValue(-1) : -1;
        const long delayMode = m_delay && m_delay->m_param ? m_delay->SyncGetLongValue(-1) : -1;
        // Everything except ENUM_OFF counts as delay on.
        const bool delay = delayMode != ENUM_OFF;
        struct Row {
            long mode;
            bool delay;
            bool bLevel, horizDelay, position, refPoint, delayTime, events;
            UINT picture;
        };
        // The delay flag swaps the position control for the horizontal delay and the reference
        // point. The B level appears in both B modes, the delay time only by time and the event
        // count only by events. For example, by time with the delay off shows B level, position
        // and delay time with picture 308. Each pair of mode and delay may occur once, because the
        // loop does not stop at a match.
        static const Row kRows[] = {
            {ENUM_TRIGaOnly, true, false, true, false, true, false, false, 301},
            {ENUM_TRIGaOnly, false, false, false, true, false, false, false, 311},
            {ENUM_TRIGbByEvents, true, true, true, false, true, false, true, 300},
            {ENUM_TRIGbByEvents, false, true, false, true, false, false, true, 310},
            {ENUM_TRIGbByTime, true, true, true, false, true, true, false, 309},
            {ENUM_TRIGbByTime, false, true, false, true, false, true, false, 308},
        };
        // Stays 0 when no row matches; the controls then keep the visibility they had.
        UINT picture = 0;
        for (const Row& r : kRows)
            if (r.mode == mode && r.delay == delay) {
                Show(kBLevel, r.bLevel);
                Show(kHorizDelay, r.horizDelay);
                Show(kPosition, r.position);
                Show(kRefPoint, r.refPoint);
                Show(kDelay, r.delayTime);
                Show(kEvents, r.events);
                picture = r.picture;
            }
        // The B level's buddy is whichever control goes with the mode, the event count or the
        // delay time, and its parameter name is taken from that widget. In A-only mode the B level
        // is hidden and its buddy is left alone.
        if (mode == ENUM_TRIGbByEvents || mode == ENUM_TRIGbByTime)
            PutWidgetString(kBLevel, "SetBuddyParamID",
                            WidgetString(mode == ENUM_TRIGbByEvents ? kEvents : kDelay, "SetParamID"));
        ReplacePicture(kPicture, picture);
        m_frame.Control().FireUnassignMPK(0);
    }

protected:
    std::vector<UINT> ValueDisplays() const override { return ParameterWidgets(); }

    void InitPanel() override
    {
        // Both bindings must exist before UpdateLayout, which would otherwise read -1 for the mode
        // and match no row.
        m_bTrigger = std::make_unique<CParamBinding>("trigMgr_UIBTrigger", m_frame.HostName());
        m_delay = std::make_unique<CParamBinding>("tposMgr_mainDelayMode", m_frame.HostName());
        UpdateLayout();
    }
    void OnDestroy()
    {
        // The bindings are released while the window is being destroyed, ahead of the base class's
        // own handling, and not later with the C++ object.
        m_bTrigger.reset();
        m_delay.reset();
        CTriggerPageDlg::OnDestroy();
    }

private:
    std::unique_ptr<CParamBinding> m_bTrigger, m_delay;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CABSequenceSetupDlg, CTriggerPageDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

// ---- the A-to-B sequence page ---------------------------------------------------------

class CABSequenceDlg : public CTriggerPageDlg {
public:
    static constexpr UINT kAOnly = 364, kByTime = 365, kByEvents = 366, kDelayMode = 306, kModes = 307,
                          kHorizontal = 419, kAOnlyLabel = 415, kThen = 418, kAfter = 416, kOn = 417, kBracket1 = 424,
                          kBracket2 = 425;

    CABSequenceDlg(CQuilmetDlg& frame, const RECT& place) : CTriggerPageDlg(frame, 257, place) {}
    ~CABSequenceDlg() override { m_narrow.DeleteObject(); }

    std::vector<UINT> ParameterWidgets() const override { return {kAOnly, kByTime, kByEvents, kDelayMode, kModes}; }
    void DiscardActivation(short) override {}

protected:
    UINT LastControl() const override { return kDelayMode; }

    void InitPanel() override
    {
        for (UINT id : {kHorizontal, kAOnlyLabel, kThen}) Bold(id);
        GetNarrowCFont(&m_narrow);
        for (UINT id : {kAfter, kOn})
            if (HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(id)))
                ::SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(m_narrow.m_hObject), TRUE);
        ShowSetupPage();
        m_mode = WidgetLong(kModes, "Value", -1);
        // The first reading compares text, and anything but "On" counts as off. Later changes
        // arrive through OnDelayChange as numbers.
        m_delay = WidgetString(kDelayMode, "StringValue") == "On" ? ENUM_ON : ENUM_OFF;
        UpdateHelpId();
    }

    // The settings page lays itself out once as it opens.
    void ShowSetupPage()
    {
        CQuilmetDlg& frame = m_frame;
        frame.InstallRightPage([&frame](const RECT& place) { return new CABSequenceSetupDlg(frame, place); });
    }

    void UpdateHelpId()
    {
        // The by-time base 393513 becomes 393514 when the delay is on. An unknown mode gives 0,
        // and the help id set before stays.
        const long base = m_mode == ENUM_TRIGaOnly ? 393511 : m_mode == ENUM_TRIGbByTime ? 393513
                          : m_mode == ENUM_TRIGbByEvents ? 393515 : 0;
        if (base) m_frame.SetHelpId(base + (m_delay == ENUM_OFF ? 0 : 1));
    }

    void Relayout()
    {
        // The right page may be absent or of another class, and its window may not exist; in those
        // cases only the help id is updated.
        if (auto* setup = dynamic_cast<CABSequenceSetupDlg*>(m_frame.RightPage()); setup && setup->m_hWnd)
            setup->UpdateLayout();
        UpdateHelpId();
    }

    static long LongOf(const VARIANT& value)
    {
        VARIANT v;
        VariantInit(&v);
        // A failed conversion gives -1. A VT_I4 result owns no memory, so v needs no clearing.
        if (FAILED(VariantChangeType(&v, &value, 0, VT_I4))) return -1;
        return v.lVal;
    }
    void OnModeChange(VARIANT value)
    {
        // The stored mode serves only the help id. The settings page does not receive it but reads
        // the parameter itself during Relayout.
        m_mode = LongOf(value);
        Relayout();
    }
    void OnDelayChange(VARIANT value)
    {
        m_delay = LongOf(value);
        Relayout();
    }

    void OnPaint()
    {
        CPaintDC dc(this);
        CPen pen(PS_SOLID, 1, kBracket);
        CPen* old = dc.SelectObject(&pen);
        // Each bracket is two sides of its placeholder's rectangle: the first runs along the top
        // and down the left side, the second along the top and down the right side.
        const RECT a = ItemRect(kBracket1), b = ItemRect(kBracket2);
        dc.MoveTo(a.right, a.top);
        dc.LineTo(a.left, a.top);
        dc.LineTo(a.left, a.bottom);
        dc.MoveTo(b.left, b.top);
        dc.LineTo(b.right, b.top);
        dc.LineTo(b.right, b.bottom);
        dc.SelectObject(old);
    }

private:
    long m_mode = -1;
    long m_delay = -1;
    // WM_SETFONT does not hand the font over to the control, so it lives in a member and lasts as
    // long as the page whose labels use it.
    CFont m_narrow;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

BEGIN_MESSAGE_MAP(CABSequenceDlg, CTriggerPageDlg)
ON_WM_PAINT()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CABSequenceDlg, CTriggerPageDlg)
ON_EVENT(CABSequenceDlg, CABSequenceDlg::kAOnly, 1, OnModeChange, VTS_VARIANT)
ON_EVENT(CABSequenceDlg, CABSequenceDlg::kDelayMode, 1, OnDelayChange, VTS_VARIANT)
END_EVENTSINK_MAP()

// ---- the B event page ---------------------------------------------------------------

class CBEventDlg : public CTriggerPageDlg {
public:
    CBEventDlg(CQuilmetDlg& frame, const RECT& place) : CTriggerPageDlg(frame, 259, place) {}
    void SetHostName(const CString&) override {}
    void SetOnWebPage(BOOL) override {}
    void DiscardActivation(short) override {}

protected:
    UINT LastControl() const override { return 377; }
    void InitPanel() override
    {
        CQuilmetDlg& frame = m_frame;
        // The controls for the B event are on the edge page, opened on the right with bEvent true
        // so that it binds the delayed-trigger parameters. This page itself binds nothing.
        frame.InstallRightPage([&frame](const RECT& place) { return MakeEdgePage(frame, place, true); });
        frame.SetHelpId(393517);
    }
};

}  // namespace

CTriggerPageDlg* MakeTypeSelectionPage(CQuilmetDlg& frame, const RECT& place)
{
    return new CTriggerTypeDlg(frame, place);
}
CTriggerPageDlg* MakeABSequencePage(CQuilmetDlg& frame, const RECT& place) { return new CABSequenceDlg(frame, place); }
CTriggerPageDlg* MakeBEventPage(CQuilmetDlg& frame, const RECT& place) { return new CBEventDlg(frame, place); }
// Used for both events: makeEdgeA passes false for A and CBEventDlg passes true for B. The class
// is local to this file, so other files reach it through this function.
CTriggerPageDlg* MakeEdgePage(CQuilmetDlg& frame, const RECT& place, bool bEvent)
{
    return new CEdgeTriggerDlg(frame, place, bEvent);
}
