// The runt trigger page: source, polarity, the two thresholds, the runt
// condition with its width, and the logic qualification by the two channels
// that are not the source, with a picture of the condition and leader lines.
#include "logic_qualifier.h"
#include "ostrivel.h"
#include "ui_style.h"

namespace {

class CRuntTriggerDlg : public CTypePage {
public:
    static constexpr UINT kSource = 297, kPolarity = 294, kUpper = 287, kLower = 274, kRunt = 296, kWidth = 288,
                          kFirstInput = 451, kSecondInput = 442, kFirstThreshold = 452, kSecondThreshold = 310,
                          kFirstLabel = 456, kSecondLabel = 457, kTitle = 404, kPicture = 346;
    static constexpr LogicQualifier kLogic{kFirstLabel, kSecondLabel, kFirstInput, kSecondInput,
                                           kFirstThreshold, kSecondThreshold, false};

    CRuntTriggerDlg(CQuilmetDlg& frame, const RECT& place) : CTypePage(frame, 221, place) {}

    std::vector<UINT> ParameterWidgets() const override { return {kLower, kPolarity, kRunt, kSource, kUpper, kWidth}; }

protected:
    std::vector<UINT> ValueDisplays() const override
    {
        return {kLower, kUpper, kWidth, kFirstThreshold, kSecondThreshold};
    }

    void InitPanel() override
    {
        static bool said = false;
        if (!Defined("trigMgr_runtLogicInput") || !Defined("trigMgr_UIruntLogicThreshold"))
            Unbind({kFirstInput, kSecondInput, kFirstThreshold, kSecondThreshold}, "the runt trigger's logic qualifier",
                   said);
        m_polarityBinding = Bind("trigMgr_runtPolarity");
        m_polarity = m_polarityBinding->GetLongValue(-1);
        m_whenBinding = Bind("trigMgr_runtWhen");
        m_condition = m_whenBinding->GetLongValue(-1);
        RelabelLogicChannels(*this, kLogic, WidgetString(kSource, "StringValue"));
        ApplyVisibility();
        UpdatePicture();
        for (UINT id : {kTitle, kFirstLabel, kSecondLabel}) Bold(id);
    }

    void ApplyVisibility()
    {
        const bool logic = m_condition == 0;
        for (UINT id : {kFirstLabel, kSecondLabel, kFirstInput, kSecondInput, kFirstThreshold, kSecondThreshold})
            Show(id, logic);
        Show(kWidth, !logic && m_condition != ENUM_TRIGruntOccurs);
    }

    void UpdatePicture()
    {
        const int c = m_condition == ENUM_TRIGruntOccurs ? 0 : m_condition == 0 ? 2 : 1;
        static const UINT kPositive[] = {290, 289, 332}, kNegative[] = {291, 292, 333}, kOther[] = {294, 293, 332};
        const UINT* row = m_polarity == ENUM_TRIGslopePositive ? kPositive
                          : m_polarity == ENUM_TRIGslopeNegative ? kNegative : kOther;
        ReplacePicture(kPicture, row[c]);
        InvalidateSpan({398, 399, 400, 401, 403, kUpper, kLower, kWidth});
    }

    void OnPolarity(LONG)
    {
        if (m_polarityBinding && m_polarityBinding->m_param) m_polarity = m_polarityBinding->SyncGetLongValue(-1);
        UpdatePicture();
    }
    void OnRunt(LONG)
    {
        if (m_whenBinding && m_whenBinding->m_param) m_condition = m_whenBinding->SyncGetLongValue(-1);
        ApplyVisibility();
        UpdatePicture();
    }
    void OnSource(LPCSTR text) { RelabelLogicChannels(*this, kLogic, CString(text)); }

    void OnPaint()
    {
        CPaintDC dc(this);
        CPen pen(PS_SOLID, 1, kLeaderColor);
        CPen* old = dc.SelectObject(&pen);
        const bool first = m_polarity != ENUM_TRIGeither && m_condition != 0;
        Leader(dc, first ? 398 : 401, kUpper);
        Leader(dc, first ? 403 : 399, kLower);
        const bool hidden = m_condition == ENUM_TRIGruntOccurs || m_condition == 0;
        CPen ground(PS_SOLID, 1, static_cast<COLORREF>(GetCvxBackgroundColor()));
        dc.SelectObject(hidden ? &ground : &pen);
        const RECT a = ItemRect(400), w = ItemRect(kWidth);
        const int half = a.top + (w.top - a.top) / 2, middle = w.left + (w.right - w.left) / 2;
        dc.MoveTo(a.left, a.top);
        dc.LineTo(a.left, half);
        dc.LineTo(middle, half);
        dc.LineTo(middle, w.top);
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

BEGIN_MESSAGE_MAP(CRuntTriggerDlg, CTypePage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CRuntTriggerDlg, CTypePage)
ON_EVENT(CRuntTriggerDlg, CRuntTriggerDlg::kPolarity, 1, OnPolarity, VTS_I4)
ON_EVENT(CRuntTriggerDlg, CRuntTriggerDlg::kRunt, 1, OnRunt, VTS_I4)
ON_EVENT(CRuntTriggerDlg, CRuntTriggerDlg::kSource, 2, OnSource, VTS_BSTR)
END_EVENTSINK_MAP()

}  // namespace

CTriggerPageDlg* MakeRuntPage(CQuilmetDlg& frame, const RECT& place) { return new CRuntTriggerDlg(frame, place); }
