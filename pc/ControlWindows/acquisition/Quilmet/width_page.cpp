// The pulse width trigger page: source, polarity, level, the width condition
// and its two limits, with a picture of the condition and the limits' figure
// drawn beneath it.
#include "ostrivel.h"
#include "type_page.h"

namespace {

// Shows the picture that matches the pulse polarity and the width condition, and paints the
// limits' figure from ten segment statics. The page caches both values, and each change event
// refreshes one of them before UpdatePicture chooses again from the pair. The condition comes
// through a binding the page owns, the polarity from its widget.
class CWidthTriggerDlg : public CTypePage {
public:
    static constexpr UINT kSource = 341, kPolarity = 292, kLevel = 284, kWhen = 342, kUpper = 282, kLower = 283,
                          kTitle = 405, kPicture = 344, kFirstSegment = 380;

    CWidthTriggerDlg(CQuilmetDlg& frame, const RECT& place) : CTypePage(frame, 223, place) {}

    std::vector<UINT> ParameterWidgets() const override { return {kWhen, kLevel, kLower, kPolarity, kSource, kUpper}; }

protected:
    std::vector<UINT> ValueDisplays() const override { return {kLevel, kLower, kUpper}; }

    void InitPanel() override
    {
        m_when = Bind("trigMgr_widthWhen");
        m_condition = m_when->GetLongValue(-1);
        m_polarity = WidgetLong(kPolarity, "Value", -1);
        // Needs both values read above; -1 stands for one that could not be read.
        UpdatePicture();
        Bold(kTitle);
    }

    void UpdatePicture()
    {
        // Any condition but inside, -1 included, takes the outside picture. Likewise any polarity
        // but positive takes the other pair, so an unread polarity with inside gives 279.
        const bool inside = m_condition == ENUM_TRIGwhenInside;
        if (m_polarity == ENUM_TRIGslopePositive) ReplacePicture(kPicture, inside ? 280 : 282);
        else ReplacePicture(kPicture, inside ? 279 : 281);
    }

    void OnPolarity(VARIANT value)
    {
        m_polarity = LongOf(value);
        UpdatePicture();
    }
    void OnWhen(LONG)
    {
        // The event's own number is ignored and the binding asked instead; without a live
        // parameter the last condition stays.
        if (m_when && m_when->m_param) m_condition = m_when->SyncGetLongValue(-1);
        UpdatePicture();
    }

    void OnPaint()
    {
        CPaintDC dc(this);
        CPen pen(PS_SOLID, 1, kLeaderColor);
        CPen* old = dc.SelectObject(&pen);
        // Covers the items 380 to 389, which must keep consecutive numbers.
        for (UINT id = kFirstSegment; id < kFirstSegment + 10; ++id) Segment(dc, id);
        // The pen is destroyed before the device context, so it must be deselected first.
        dc.SelectObject(old);
    }

    void OnDestroy()
    {
        // The binding is released while the window still exists, before the base class tears down.
        m_when.reset();
        CTriggerPageDlg::OnDestroy();
    }

private:
    std::unique_ptr<CParamBinding> m_when;
    long m_polarity = -1, m_condition = -1;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

BEGIN_MESSAGE_MAP(CWidthTriggerDlg, CTypePage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CWidthTriggerDlg, CTypePage)
ON_EVENT(CWidthTriggerDlg, CWidthTriggerDlg::kPolarity, 1, OnPolarity, VTS_VARIANT)
ON_EVENT(CWidthTriggerDlg, CWidthTriggerDlg::kWhen, 1, OnWhen, VTS_I4)
END_EVENTSINK_MAP()

}  // namespace

CTriggerPageDlg* MakeWidthPage(CQuilmetDlg& frame, const RECT& place) { return new CWidthTriggerDlg(frame, place); }
