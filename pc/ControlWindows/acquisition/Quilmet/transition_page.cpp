// The transition time trigger page: source, polarity, the two thresholds and
// the time an edge takes between them, with a picture of the condition and
// leader lines from it.
#include "ostrivel.h"
#include "type_page.h"

namespace {

// Two values decide what the page draws: m_polarity and m_condition. InitPanel loads both through
// bindings, the two widget events change them afterwards, and both handlers end in UpdatePicture.
// OnPaint only reads m_polarity, so a change must reach the member before the area is invalidated.
class CTransitionTriggerDlg : public CTypePage {
public:
    static constexpr UINT kSource = 293, kUpper = 285, kLower = 286, kPolarity = 300, kWhen = 299, kTime = 275,
                          kTitle = 406, kPicture = 351;

    CTransitionTriggerDlg(CQuilmetDlg& frame, const RECT& place) : CTypePage(frame, 225, place) {}

    std::vector<UINT> ParameterWidgets() const override { return {kLower, kPolarity, kWhen, kSource, kUpper, kTime}; }

protected:
    std::vector<UINT> ValueDisplays() const override { return {kLower, kTime, kUpper}; }

    void InitPanel() override
    {
        m_polarityBinding = Bind("trigMgr_transitionPolarity");
        m_whenBinding = Bind("trigMgr_transitionWhen");
        m_polarity = m_polarityBinding->GetLongValue(-1);
        m_condition = m_whenBinding->GetLongValue(-1);
        Bold(kTitle);
        UpdatePicture();
    }

    void UpdatePicture()
    {
        // A condition other than greater-than, including the -1 of a failed read, takes the second
        // picture of each pair. A polarity that is neither positive nor negative keeps the first
        // choice, 302 or 305. For example, a negative slope with greater-than gives 303.
        const bool greater = m_condition == ENUM_TRIGgreaterThan;
        UINT picture = greater ? 302 : 305;
        if (m_polarity == ENUM_TRIGslopePositive) picture = greater ? 304 : 307;
        else if (m_polarity == ENUM_TRIGslopeNegative) picture = greater ? 303 : 306;
        ReplacePicture(kPicture, picture);
        // The leaders move to other anchors when the polarity changes, so both anchor pairs (400
        // and 401, 402 and 403) are invalidated, whichever was in use before.
        InvalidateSpan({399, 400, 401, 402, 403, kUpper, kLower, kTime});
    }

    void OnPolarity(LONG)
    {
        // The event's argument is ignored and the value is read again through the binding. Without
        // a parameter object the last polarity stays.
        if (m_polarityBinding && m_polarityBinding->m_param) m_polarity = m_polarityBinding->SyncGetLongValue(-1);
        UpdatePicture();
    }
    void OnWhen(VARIANT value)
    {
        m_condition = LongOf(value);
        UpdatePicture();
    }

    // From the anchor's top-right corner along its top, down part of the way
    // to the display's top, across to its middle and down onto it.
    void Drop(CDC& dc, UINT anchorId, UINT targetId, int numerator, int denominator)
    {
        const RECT a = ItemRect(anchorId), d = ItemRect(targetId);
        // The multiplication comes first because 3 / 4 alone would be 0 in integers. With tops at
        // 100 and 180 and 3/4, y is 160.
        const int y = a.top + (d.top - a.top) * numerator / denominator, middle = d.left + (d.right - d.left) / 2;
        dc.MoveTo(a.right, a.top);
        dc.LineTo(a.left, a.top);
        dc.LineTo(a.left, y);
        dc.LineTo(middle, y);
        dc.LineTo(middle, d.top);
    }

    void OnPaint()
    {
        CPaintDC dc(this);
        CPen pen(PS_SOLID, 1, kLeaderColor);
        CPen* old = dc.SelectObject(&pen);
        const UINT upper = m_polarity == ENUM_TRIGeither ? 400 : 402;
        Drop(dc, upper, kUpper, 3, 4);
        // The lower leader turns at 5/6 of the way and the upper at 3/4, which keeps their
        // horizontal runs apart: between tops 100 and 160 they lie at 150 and 145.
        Drop(dc, upper + 1, kLower, 5, 6);
        Leader(dc, 399, kTime);
        // The old pen goes back before pen is destroyed, since GDI must not delete an object still
        // selected into a device context.
        dc.SelectObject(old);
    }

    void OnDestroy()
    {
        m_polarityBinding.reset();
        m_whenBinding.reset();
        CTriggerPageDlg::OnDestroy();
    }

private:
    std::unique_ptr<CParamBinding> m_polarityBinding, m_whenBinding;
    long m_polarity = -1, m_condition = -1;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

BEGIN_MESSAGE_MAP(CTransitionTriggerDlg, CTypePage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CTransitionTriggerDlg, CTypePage)
ON_EVENT(CTransitionTriggerDlg, CTransitionTriggerDlg::kPolarity, 1, OnPolarity, VTS_I4)
ON_EVENT(CTransitionTriggerDlg, CTransitionTriggerDlg::kWhen, 1, OnWhen, VTS_VARIANT)
END_EVENTSINK_MAP()

}  // namespace

CTriggerPageDlg* MakeTransitionPage(CQuilmetDlg& frame, const RECT& place)
{
    return new CTransitionTriggerDlg(frame, place);
}
