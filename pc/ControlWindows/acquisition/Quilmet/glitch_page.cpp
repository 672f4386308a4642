// The glitch trigger page: source, polarity, the width filter, level and
// width, with a picture of the chosen condition and leader lines from it to
// the two value displays.
#include "ostrivel.h"
#include "type_page.h"

namespace {

// Keeps the polarity and the width filter last reported by their widgets and derives the picture
// and the leader lines from them. InitPanel reads both once, and the two change events keep them
// current afterwards. Each path ends in UpdatePicture, which swaps the bitmap and invalidates the
// area of the leaders, so that OnPaint draws them to match.
class CGlitchTriggerDlg : public CTypePage {
public:
    static constexpr UINT kSource = 338, kPolarity = 336, kFilter = 294, kLevel = 337, kWidth = 273, kTitle = 402,
                          kPicture = 339, kEitherLevel = 401, kEitherWidth = 397, kLevelAnchor = 399,
                          kWidthAnchor = 405;

    CGlitchTriggerDlg(CQuilmetDlg& frame, const RECT& place) : CTypePage(frame, 219, place) {}

    std::vector<UINT> ParameterWidgets() const override { return {kLevel, kPolarity, kSource, kFilter, kWidth}; }

protected:
    std::vector<UINT> ValueDisplays() const override { return {kLevel, kWidth}; }

    void InitPanel() override
    {
        m_polarity = WidgetLong(kPolarity, "Value", -1);
        m_filter = WidgetLong(kFilter, "Value", -1);
        UpdatePicture();
        Bold(kTitle);
    }

    void UpdatePicture()
    {
        const bool accept = m_filter == ENUM_TRIGglitchAccept;
        // The picture for either slope is preset and a named slope replaces it, so an unread
        // polarity of -1 also starts from 275 or 272. Accept with a positive slope gives 277;
        // without accept a negative slope gives 273.
        UINT picture = accept ? 275 : 272;
        if (m_polarity == ENUM_TRIGslopePositive) picture = accept ? 277 : 274;
        else if (m_polarity == ENUM_TRIGslopeNegative) picture = accept ? 276 : 273;
        ReplacePicture(kPicture, picture);
        // The span takes in both pairs of anchors, because a change of polarity can move the
        // leaders from one pair to the other and the old lines must be erased too.
        InvalidateSpan({kEitherLevel, kEitherWidth, kLevelAnchor, kWidthAnchor, kLevel, kWidth});
    }

    void OnPolarity(VARIANT value)
    {
        m_polarity = LongOf(value);
        UpdatePicture();
    }
    void OnFilter(VARIANT value)
    {
        m_filter = LongOf(value);
        UpdatePicture();
    }

    void OnPaint()
    {
        CPaintDC dc(this);
        CPen pen(PS_SOLID, 1, kLeaderColor);
        CPen* old = dc.SelectObject(&pen);
        const bool either = m_polarity == ENUM_TRIGeither;
        Leader(dc, either ? kEitherLevel : kLevelAnchor, kLevel);
        Leader(dc, either ? kEitherWidth : kWidthAnchor, kWidth);
        dc.SelectObject(old);
    }

private:
    long m_polarity = -1, m_filter = -1;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

BEGIN_MESSAGE_MAP(CGlitchTriggerDlg, CTypePage)
ON_WM_PAINT()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CGlitchTriggerDlg, CTypePage)
ON_EVENT(CGlitchTriggerDlg, CGlitchTriggerDlg::kPolarity, 1, OnPolarity, VTS_VARIANT)
ON_EVENT(CGlitchTriggerDlg, CGlitchTriggerDlg::kFilter, 1, OnFilter, VTS_VARIANT)
END_EVENTSINK_MAP()

}  // namespace

CTriggerPageDlg* MakeGlitchPage(CQuilmetDlg& frame, const RECT& place) { return new CGlitchTriggerDlg(frame, place); }
