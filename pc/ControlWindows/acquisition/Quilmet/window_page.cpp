// The window trigger page: source, the band's two thresholds, the violation
// and its condition (wider than a width, or qualified by the logic states of
// the two channels that are not the source), with a picture and leader lines.
// The instrument defines the source; the page binds the rest only where the
// instrument has the parameters.
#include "logic_qualifier.h"
#include "ostrivel.h"
#include "ui_style.h"

namespace {

// Arranges the window trigger page around two cached values, the violation and its condition.
// InitPanel first detaches the widgets whose parameters the instrument lacks, then reads the two
// values where they exist and sets visibility from the condition's text. Later events read a value
// again through its binding, and the picture and the painted lines follow from the pair. Painting
// uses only the cached values and item positions, so a handler must update the values before the
// repaint happens.
class CWindowTriggerDlg : public CTypePage {
public:
    static constexpr UINT kSource = 321, kUpper = 310, kLower = 311, kViolation = 437, kAnd = 438, kFirstInput = 439,
                          kSecondInput = 440, kFirstThreshold = 308, kSecondThreshold = 309, kWidth = 312,
                          kFirstLabel = 456, kSecondLabel = 457, kTitle = 446, kPicture = 448, kClose = 441;
    // Ties each logic label to its input and threshold, so that the relabelling at creation and on
    // a source change works on the same items.
    static constexpr LogicQualifier kLogic{kFirstLabel, kSecondLabel, kFirstInput, kSecondInput,
                                           kFirstThreshold, kSecondThreshold, true};

    CWindowTriggerDlg(CQuilmetDlg& frame, const RECT& place) : CTypePage(frame, 315, place, kClose) {}

    std::vector<UINT> ParameterWidgets() const override
    {
        return {kWidth, kViolation, kSource, kLower, kUpper, kFirstThreshold, kSecondThreshold, kAnd, kFirstInput,
                kSecondInput};
    }

protected:
    std::vector<UINT> ValueDisplays() const override { return {kLower, kUpper, kFirstThreshold, kSecondThreshold}; }

    void InitPanel() override
    {
        // Comes first, so that the steps below find the widgets without parameters already
        // detached and disabled.
        UnbindUndefined();
        // Without its parameters the page shows the selection it stands for.
        if (Defined("trigMgr_windowTriggerType")) {
            m_typeBinding = Bind("trigMgr_windowTriggerType");
            // A defined parameter that cannot be read gives -1, which the tests against 0 below
            // treat like any other nonzero value.
            m_violation = m_typeBinding->GetLongValue(-1);
        }
        if (Defined("trigMgr_windowTriggerWhen")) {
            m_whenBinding = Bind("trigMgr_windowTriggerWhen");
            m_condition = m_whenBinding->GetLongValue(-1);
        }
        ApplyTextRule(WidgetString(kAnd, "StringValue"));
        RelabelLogicChannels(*this, kLogic, WidgetString(kSource, "StringValue"));
        for (UINT id : {kFirstLabel, kSecondLabel, kTitle}) Bold(id);
        UpdatePicture();
        m_frame.Control().FireUnassignMPK(0);
    }

    void UnbindUndefined()
    {
        struct Widget {
            UINT id;
            const char* param;
        };
        // The two logic inputs share one parameter, as do their thresholds, so each pair is kept
        // or detached together. The source is not listed and stays bound in any case.
        static const Widget kWidgets[] = {
            {kUpper, "trigMgr_UIwindowHighThreshold"},        {kLower, "trigMgr_UIwindowLowThreshold"},
            {kViolation, "trigMgr_windowTriggerType"},         {kAnd, "trigMgr_windowTriggerWhen"},
            {kFirstInput, "trigMgr_windowLogicInput"},         {kSecondInput, "trigMgr_windowLogicInput"},
            {kFirstThreshold, "trigMgr_UIwindowLogicThreshold"}, {kSecondThreshold, "trigMgr_UIwindowLogicThreshold"},
            {kWidth, "trigMgr_windowWidth"},
        };
        // Static, so that the message appears once per process even if all nine widgets are
        // detached, or the page is opened again.
        static bool said = false;
        for (const Widget& w : kWidgets)
            if (!Defined(w.param)) Unbind({w.id}, "the window trigger", said);
    }

    void ShowLogic(bool logic)
    {
        for (UINT id : {kFirstLabel, kSecondLabel, kFirstInput, kSecondInput, kFirstThreshold, kSecondThreshold})
            Show(id, logic);
    }

    // At creation, by the condition's text.
    void ApplyTextRule(const CString& text)
    {
        // A text that matches none of the three leaves the widgets as the dialog template has
        // them.
        if (text == "Occurs") {
            ShowLogic(false);
            Show(kWidth, false);
        } else if (text == "Wider Than") {
            ShowLogic(false);
            Show(kWidth, true);
            CallWidget(kWidth, "AssignMPK");
            m_frame.Control().FireUnassignMPK(2);
        } else if (text == "Logic") {
            ShowLogic(true);
            Show(kWidth, false);
            CallWidget(kFirstThreshold, "AssignMPK");
            CallWidget(kSecondThreshold, "AssignMPK");
        }
    }

    // On a change, by the condition's value.
    void ApplyChangeRule()
    {
        // Condition 0 is the logic qualification; every other value shows the width. The knobs of
        // the widgets being hidden are released, so that none keeps driving a value the user
        // cannot see.
        if (m_condition == 0) {
            ShowLogic(true);
            Show(kWidth, false);
            CallWidget(kWidth, "UnassignMPK");
        } else {
            ShowLogic(false);
            Show(kWidth, true);
            CallWidget(kFirstThreshold, "UnassignMPK");
            CallWidget(kSecondThreshold, "UnassignMPK");
        }
    }

    void UpdatePicture()
    {
        // Picture 326 belongs to the single case where both values are 0; the other combinations
        // pass 0.
        ReplacePicture(kPicture, m_violation == 0 && m_condition == 0 ? 326 : 0);
        // Names the anchors of every state, not just the current one, so that the lines of the
        // previous state are erased too.
        InvalidateSpan({405, 406, 449, 450, 451, 452, 453, 454, 455, kUpper, kLower, kWidth});
    }

    void InvalidateFigure()
    {
        // A fixed area in client pixels, independent of where the items lie.
        RECT r{120, 50, 240, 150};
        ::InvalidateRect(m_hWnd, &r, TRUE);
    }

    void OnViolation(LONG)
    {
        // The event's number is not used. Without a live binding the previous value stays, and the
        // redraw below still happens.
        if (m_typeBinding && m_typeBinding->m_param) m_violation = m_typeBinding->SyncGetLongValue(-1);
        InvalidateFigure();
        UpdatePicture();
    }
    void OnAnd(LONG)
    {
        if (m_whenBinding && m_whenBinding->m_param) m_condition = m_whenBinding->SyncGetLongValue(-1);
        // Must follow the reading above, since the rule goes by m_condition.
        ApplyChangeRule();
        UpdatePicture();
        InvalidateFigure();
    }
    void OnSource(LPCSTR text) { RelabelLogicChannels(*this, kLogic, CString(text)); }
    void OnOwnClose() { OnCloseButton(); }

    void OnPaint()
    {
        CPaintDC dc(this);
        CPen pen(PS_SOLID, 1, kLeaderColor);
        CPen* old = dc.SelectObject(&pen);
        const bool v = m_violation != 0, c = m_condition != 0;
        // The pair of values picks which item each threshold's line starts from: with violation 0
        // and a nonzero condition, 449 leads to the upper and 450 to the lower threshold.
        Leader(dc, v ? (c ? 451 : 454) : (c ? 449 : 453), kUpper);
        Leader(dc, v ? (c ? 452 : 451) : (c ? 450 : 455), kLower);
        CPen ground(PS_SOLID, 1, static_cast<COLORREF>(GetCvxBackgroundColor()));
        // The width's line is drawn in both cases; for condition 0, where the width does not
        // apply, it takes the background colour and so does not show.
        dc.SelectObject(c ? &pen : &ground);
        const RECT a = ItemRect(v ? 406 : 405), w = ItemRect(kWidth);
        // An anchor top of 100 and a width top of 140 put the crossbar at 120; a width widget from
        // 200 to 260 is entered at 230.
        const int half = a.top + (w.top - a.top) / 2, middle = w.left + (w.right - w.left) / 2;
        dc.MoveTo(a.left, a.top);
        dc.LineTo(a.left, half);
        dc.LineTo(middle, half);
        dc.LineTo(middle, w.top);
        // Takes out whichever of the two pens is selected before both are destroyed.
        dc.SelectObject(old);
    }

    void OnDestroy()
    {
        // Both bindings go before the base class's own teardown.
        m_typeBinding.reset();
        m_whenBinding.reset();
        CTriggerPageDlg::OnDestroy();
    }

private:
    std::unique_ptr<CParamBinding> m_typeBinding, m_whenBinding;
    // These zeros stay in force when the instrument lacks the parameters, giving the logic
    // condition and picture 326.
    long m_violation = 0, m_condition = 0;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

BEGIN_MESSAGE_MAP(CWindowTriggerDlg, CTypePage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CWindowTriggerDlg, CTypePage)
ON_EVENT(CWindowTriggerDlg, CWindowTriggerDlg::kViolation, 1, OnViolation, VTS_I4)
ON_EVENT(CWindowTriggerDlg, CWindowTriggerDlg::kAnd, 1, OnAnd, VTS_I4)
ON_EVENT(CWindowTriggerDlg, CWindowTriggerDlg::kSource, 2, OnSource, VTS_BSTR)
ON_EVENT(CWindowTriggerDlg, CWindowTriggerDlg::kClose, DISPID_CLICK, OnOwnClose, VTS_NONE)
END_EVENTSINK_MAP()

}  // namespace

CTriggerPageDlg* MakeWindowPage(CQuilmetDlg& frame, const RECT& place) { return new CWindowTriggerDlg(frame, place); }
