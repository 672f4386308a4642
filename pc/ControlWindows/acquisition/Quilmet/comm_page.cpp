// The communication trigger page: source, source type, clock polarity, line
// code, standard, bit rate, pulse form and the threshold levels. What it binds,
// shows and draws follows the coding, the pulse form and the source type.
#include "entry_points.h"
#include "ostrivel.h"
#include "quilmet_pages.h"
#include "ulvastra.h"

namespace {

// Binds the coding, pulse form, source type and clock polarity, and lays the page out again
// whenever one of them changes. UpdateLayout reads all four, decides between one and two threshold
// displays, points the widgets at the matching parameters and swaps the picture. The line flags it
// leaves behind tell OnPaint which leaders to draw from the picture to the displays. The bindings
// live from InitPanel to OnDestroy, and Read covers the time when one is absent.
constexpr COLORREF kCommLeader = RGB(85, 255, 24);
const char* const kCommLevel = "trigMgr_UImainTriggerLevel";
const char* const kAmiUpper = "trigMgr_UIcommAmiUpperThreshold";
const char* const kAmiLower = "trigMgr_UIcommAmiLowerThreshold";

// AMI and its zero-substitution variants share one set of pictures and are the only codings that
// can show two thresholds.
bool AmiFamily(long c)
{
    return c == ENUM_MASKcodeAMI || c == ENUM_MASKcodeB3ZS || c == ENUM_MASKcodeB8ZS || c == ENUM_MASKcodeHDB3 ||
           c == ENUM_MASKcodeB6ZS;
}

class CCommTriggerDlg : public CTriggerPageDlg, public CParamUpdateTarget {
public:
    static constexpr UINT kSource = 321, kType = 457, kPolarity = 462, kCoding = 463, kStandard = 464, kBitRate = 311,
                          kForm = 307, kPicture = 460, kUpper = 308, kLower = 508, kClock = 507;

    CCommTriggerDlg(CQuilmetDlg& frame, const RECT& place) : CTriggerPageDlg(frame, 334, place) {}

    std::vector<UINT> ParameterWidgets() const override
    {
        return {kUpper, kLower, kClock, kPolarity, kSource, kCoding, kType, kForm, kStandard};
    }

    // The new value is read again through the bindings, so the notification data can be released
    // at once. Clock polarity only selects another picture, so that case skips UpdatePolarity; the
    // other three go through both updates.
    void ParamChanged(long, long id, long, CComPtr<IChgNotifyData> data, CParamBase*) override
    {
        data.Release();
        if (id == PARAM_trigMgr_commClockPolarity) {
            UpdateLayout();
        } else {
            UpdateLayout();
            UpdatePolarity();
        }
        ::RedrawWindow(m_frame.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }

protected:
    std::vector<UINT> ValueDisplays() const override { return {kUpper, kLower, kClock, kBitRate}; }

    void InitPanel() override
    {
        const CString host = m_frame.HostName();
        for (auto [binding, name] : {std::pair{&m_form, "trigMgr_UIcommPulseForm"}, std::pair{&m_code, "trigMgr_commCode"},
                                     std::pair{&m_type, "trigMgr_commSourceType"},
                                     std::pair{&m_polarity, "trigMgr_commClockPolarity"}}) {
            *binding = std::make_unique<CParamBinding>(name, host);
            (*binding)->SetUpdateTarget(this);
        }
        // Both updates run once by hand, so the page matches the current values without waiting
        // for a first notification.
        UpdateLayout();
        UpdatePolarity();
    }

    // A binding that is null or has no parameter reads as -1, so the callers need no null checks
    // of their own.
    static long Read(const std::unique_ptr<CParamBinding>& b) { return b && b->m_param ? b->GetLongValue(-1) : -1; }

    void UpdatePolarity()
    {
        // The polarity belongs to a clock source, so its widget is hidden for every other source
        // type.
        Show(kPolarity, Read(m_type) == ENUM_TRIGclock);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }

    // Returns the bitmap id for coding c, pulse form f, source type s and polarity p, or 0 where
    // there is no picture, which makes ReplacePicture leave the static empty. With a clock source
    // the pulse form does not count: CMI, clock and positive give 353 for every form.
    UINT Picture(long c, long f, long s, long p) const
    {
        const bool clock = s == ENUM_TRIGclock, positive = p == ENUM_TRIGsyncPositive;
        if (AmiFamily(c)) {
            if (clock) return positive ? 359 : 358;
            return f == ENUM_TRIGeyeDiagram ? 361 : f == ENUM_TRIGminusOne ? 362 : f == ENUM_TRIGplusOne ? 360 : 0;
        }
        if (c == ENUM_MASKcodeCMI) {
            if (clock) return positive ? 353 : 352;
            return f == ENUM_TRIGeyeDiagram ? 356 : f == ENUM_TRIGminusOne ? 357 : f == ENUM_TRIGplusOne ? 355
                   : f == ENUM_TRIGzero ? 354 : 0;
        }
        if (c == ENUM_MASKcodeMLT3) return clock ? (positive ? 364 : 363) : 365;
        // The pulse form plays no part for NRZ: a data source gives 349 and any other source that
        // is not a clock gives 350.
        if (c == ENUM_MASKcodeNRZ) return clock ? (positive ? 348 : 347) : s == ENUM_TRIGdata ? 349 : 350;
        if (c == ENUM_MASKcodeManch) return 337;
        return 0;
    }

    void UpdateLayout()
    {
        const long c = Read(m_code), f = Read(m_form), s = Read(m_type), p = Read(m_polarity);
        m_upperLine = m_lowerLine = m_clockLine = false;
        // A coding outside the known ones leaves the page as it was.
        const bool known = AmiFamily(c) || c == ENUM_MASKcodeCMI || c == ENUM_MASKcodeMLT3 || c == ENUM_MASKcodeManch ||
                           c == ENUM_MASKcodeNRZ;
        if (!known) return;
        // Two thresholds need an AMI coding, a form other than the eye diagram and a source other
        // than the clock. HDB3 with plus one on data shows both displays; the same coding with the
        // eye diagram shows one.
        const bool two = AmiFamily(c) && f != ENUM_TRIGeyeDiagram && s != ENUM_TRIGclock;
        // MLT3 and NRZ offer no choice of pulse form, and Picture ignores the form for them as
        // well.
        const bool form = c != ENUM_MASKcodeMLT3 && c != ENUM_MASKcodeNRZ;
        Show(kUpper, true);
        Show(kLower, two);
        Show(kForm, form);
        Show(kClock, false);
        // Old buddy links are cleared first. Without this, going from two thresholds to one would
        // leave the single level tied to the lower AMI threshold.
        for (UINT id : {kUpper, kLower}) {
            PutWidgetLong(id, "SetBuddyParamIndex", -1);
            PutWidgetString(id, "SetBuddyParamID", "");
        }
        // Each display gets the other's parameter as its buddy, so the two links must be changed
        // together.
        if (two) {
            PutWidgetString(kUpper, "SetParamID", kAmiUpper);
            PutWidgetLong(kUpper, "SetParamIndex", -1);
            PutWidgetString(kLower, "SetParamID", kAmiLower);
            PutWidgetLong(kLower, "SetParamIndex", -1);
            PutWidgetString(kUpper, "SetBuddyParamID", kAmiLower);
            PutWidgetLong(kUpper, "SetBuddyParamIndex", -1);
            PutWidgetString(kLower, "SetBuddyParamID", kAmiUpper);
            PutWidgetLong(kLower, "SetBuddyParamIndex", -1);
            PutWidgetString(kUpper, "Caption", "Upper Level");
            m_upperLine = m_lowerLine = true;
        } else {
            // The upper display doubles as the single level. The hidden lower one keeps its last
            // parameter until two thresholds are needed again.
            PutWidgetString(kUpper, "SetParamID", kCommLevel);
            PutWidgetLong(kUpper, "SetParamIndex", -1);
            m_upperLine = true;
            PutWidgetString(kUpper, "Caption", "Level");
        }
        ReplacePicture(kPicture, Picture(c, f, s, p));
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }

    // The upper line's anchor: the static the picture's level mark sits beside.
    POINT UpperAnchor(long c, long f, long s) const
    {
        // A clock source decides the anchor before the coding is looked at. The offset dy moves
        // the line's start to the level mark within the picture: HDB3 with plus one on data keeps
        // static 465 and starts 12 pixels below its top.
        UINT id = 465;
        int dy = 0;
        if (s == ENUM_TRIGclock) {
            id = 471;
            dy = 1;
        } else if (c == ENUM_MASKcodeCMI) {
            if (f == ENUM_TRIGeyeDiagram) id = 468, dy = -1;
            else if (f == ENUM_TRIGminusOne || f == ENUM_TRIGplusOne || f == ENUM_TRIGzero) id = 469;
        } else if (c == ENUM_MASKcodeMLT3) {
            id = 467;
        } else if (c == ENUM_MASKcodeNRZ) {
            id = 468, dy = -1;
        } else {
            dy = f == ENUM_TRIGeyeDiagram ? 2 : f == ENUM_TRIGminusOne ? 13 : f == ENUM_TRIGplusOne ? 12 : 0;
        }
        const RECT r = ItemRect(id);
        return {r.left, r.top + dy};
    }

    // Draws a stepped line: across from a, vertically at the fraction k of the gap, then across to
    // the display's left edge at about 65 percent of its height. With a.x 100, the display's left
    // edge at 200 and k 0.75, the vertical part stands at x 175.
    void Leader(CDC& dc, POINT a, UINT display, float k)
    {
        const RECT d = ItemRect(display);
        const int m = a.x + static_cast<int>(static_cast<float>(d.left - a.x) * k);
        const int t = d.top + static_cast<int>(static_cast<float>(d.bottom - d.top) * 0.65f);
        dc.MoveTo(a.x, a.y);
        dc.LineTo(m, a.y);
        dc.LineTo(m, t);
        dc.LineTo(d.left, t);
    }

    void OnPaint()
    {
        CPaintDC dc(this);
        CPen pen(PS_SOLID, 1, kCommLeader);
        CPen* old = dc.SelectObject(&pen);
        const long c = Read(m_code), f = Read(m_form), s = Read(m_type);
        if (m_upperLine) Leader(dc, UpperAnchor(c, f, s), kUpper, 0.75f);
        if (m_lowerLine) {
            const RECT r = ItemRect(466);
            Leader(dc, {r.left, r.top + 20}, kLower, 0.55f);
        }
        if (m_clockLine) {
            const RECT r = ItemRect(470);
            Leader(dc, {r.left, r.top}, kClock, 0.25f);
        }
        // Locals are destroyed in reverse order, so the pen goes before the DC and has to be
        // deselected first; GDI does not delete an object that is still selected.
        dc.SelectObject(old);
    }

    // Another coding leaves both knobs without a parameter.
    void OnCodingChange(LONG)
    {
        SetMPKTop(0, -1, 0, -1, CString());
        SetMPKBottom(0, -1, 0, -1, CString());
    }

    void OnDestroy()
    {
        // Each binding holds this dialog as its update target, so they are released before the
        // base tears the page down.
        m_form.reset();
        m_code.reset();
        m_type.reset();
        m_polarity.reset();
        CTriggerPageDlg::OnDestroy();
    }

private:
    std::unique_ptr<CParamBinding> m_form, m_code, m_type, m_polarity;
    // UpdateLayout clears these on entry, and OnPaint reads them instead of working out the layout
    // a second time.
    bool m_upperLine = false, m_lowerLine = false, m_clockLine = false;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

BEGIN_MESSAGE_MAP(CCommTriggerDlg, CTriggerPageDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CCommTriggerDlg, CTriggerPageDlg)
ON_EVENT(CCommTriggerDlg, CCommTriggerDlg::kCoding, 1, OnCodingChange, VTS_I4)
END_EVENTSINK_MAP()

}  // namespace

CTriggerPageDlg* MakeCommPage(CQuilmetDlg& frame, const RECT& place) { return new CCommTriggerDlg(frame, place); }
