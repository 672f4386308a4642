// The "Mode" tab: the trigger mode page on the left and, on the right, the
// holdoff page: how the holdoff is chosen, the holdoff time and the A level,
// with a picture of the holdoff.
#include "ostrivel.h"
#include "quilmet_pages.h"
#include "ulvastra.h"

namespace {

// Fills one tab with two pages: the mode page, when set up, has the frame install the holdoff page
// beside it and sets the help id. The holdoff page applies its mode once at the start and again on
// each change event. ApplyHoldoffMode is the one place that decides whether the time can be
// edited, what the level's buddy becomes and which picture shows.
const char* const kHoldoffSmallSeries = "Qrs5";

class CHoldoffDlg : public CTriggerPageDlg {
public:
    static constexpr UINT kBy = 367, kTime = 366, kLevel = 272, kPicture = 511;

    CHoldoffDlg(CQuilmetDlg& frame, const RECT& place) : CTriggerPageDlg(frame, 265, place) {}
    UINT CloseButtonTiedToWebPage() const override { return 324; }
    std::vector<UINT> ParameterWidgets() const override { return {kBy, kTime, kLevel}; }

protected:
    std::vector<UINT> ValueDisplays() const override { return {kTime, kLevel}; }

    void InitPanel() override
    {
        // The list stays hidden while it may be restyled and resized, and is shown again once that
        // is done.
        Show(kBy, false);
        CUIFeatures features;
        features.InitializeFromISDB(CString());
        // The small series shows the written holdoff mode, smaller and without the caption style.
        if (features.GetModelID().Left(4).CompareNoCase(kHoldoffSmallSeries) == 0) {
            PutWidgetString(kBy, "GetParamID", "");
            PutWidgetLong(kBy, "CaptionStyle", 0);
            if (HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(kBy))) {
                // The list goes to 10, 10 and loses 10 pixels in width and 30 in height: a client
                // area of 200 by 100 gives a window of 190 by 70.
                RECT c;
                ::GetClientRect(list, &c);
                ::MoveWindow(list, 10, 10, (c.right - c.left) - 10, (c.bottom - c.top) - 30, TRUE);
            }
        }
        Show(kBy, true);
        ApplyHoldoffMode(WidgetLong(kBy, "Value", -1));
        if (HWND pic = ::GetDlgItem(m_hWnd, static_cast<int>(kPicture)))
            ::SetWindowPos(pic, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    void ApplyHoldoffMode(long mode)
    {
        // This picture stays for every mode except holdoff by time, which replaces it with 312.
        UINT picture = 351;
        if (mode == ENUM_TRIGholdoffByDefault) {
            PutWidgetBool(kTime, "ReadOnly", TRUE);
            m_frame.Control().FireUnassignMPK(2);
            CallWidget(kTime, "UnassignMPK");
            PutWidgetString(kLevel, "SetBuddyParamID", " ");
            PutWidgetLong(kLevel, "SetBuddyParamIndex", -1);
        } else if (mode == ENUM_TRIGholdoffByTime) {
            // Only in this mode can the time be edited, so it takes the knobs and becomes the
            // level's buddy.
            CallWidget(kTime, "AssignMPK");
            PutWidgetBool(kTime, "ReadOnly", FALSE);
            PutWidgetString(kLevel, "SetBuddyParamID", "trigMgr_holdoffRequestedTime");
            PutWidgetLong(kLevel, "SetBuddyParamIndex", -1);
            picture = 312;
        } else {
            // Auto, and whatever no enumerator names.
            PutWidgetBool(kTime, "ReadOnly", TRUE);
            m_frame.Control().FireUnassignMPK(2);
        }
        ReplacePicture(kPicture, picture);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }

    void OnByChange(VARIANT value)
    {
        // The event's value can be of another type, so it is converted to a long first; a failed
        // conversion passes -1 on. A VT_I4 result owns no memory, so v needs no clearing.
        VARIANT v;
        VariantInit(&v);
        ApplyHoldoffMode(SUCCEEDED(VariantChangeType(&v, &value, 0, VT_I4)) ? v.lVal : -1);
    }

    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CHoldoffDlg, CTriggerPageDlg)
ON_EVENT(CHoldoffDlg, CHoldoffDlg::kBy, 1, OnByChange, VTS_VARIANT)
END_EVENTSINK_MAP()

class CModeSelectDlg : public CTriggerPageDlg {
public:
    static constexpr UINT kModes = 307;

    CModeSelectDlg(CQuilmetDlg& frame, const RECT& place) : CTriggerPageDlg(frame, 260, place) {}

    std::vector<UINT> ParameterWidgets() const override { return {kModes}; }
    void DiscardActivation(short) override {}

protected:
    // Tab from this list moves on to the right page, through the base's PreTranslatePage.
    UINT LastControl() const override { return kModes; }

    void InitPanel() override
    {
        CQuilmetDlg& frame = m_frame;
        // The page is made in a callback because the frame works out its place only after the old
        // right page is gone.
        frame.InstallRightPage([&frame](const RECT& place) { return new CHoldoffDlg(frame, place); });
        frame.SetHelpId(393518);
    }
};

}  // namespace

CTriggerPageDlg* MakeModePage(CQuilmetDlg& frame, const RECT& place) { return new CModeSelectDlg(frame, place); }
