// The per-type pages of the A event that carry, so far, what every such page
// has: its dialog, its bold title, its picture static and its Close button.
// Each page's own widgets, bindings, pictures and leader lines are laid on
// this by the page's maker below; the type page's table only names the makers.
#include "quilmet_pages.h"

namespace {

struct PageFrame {
    UINT dialog;
    UINT close;  // the Close button: 324 but on the window and video pages
    bool closeFollowsWebPage;
    UINT bold[3];  // title and named labels (0: none)
};

constexpr UINT kWindowClose = 441, kVideoClose = 433;

class CTypePageDlg : public CTriggerPageDlg {
public:
    CTypePageDlg(CQuilmetDlg& frame, const RECT& place, const PageFrame& f)
        : CTriggerPageDlg(frame, f.dialog, place), m_f(f)
    {
    }

    UINT CloseButtonTiedToWebPage() const override { return m_f.closeFollowsWebPage ? m_f.close : 0; }

protected:
    void InitPanel() override
    {
        for (UINT id : m_f.bold)
            if (id) Bold(id);
    }
    // The window and video pages' Close buttons have numbers of their own.
    void OnOwnClose() { OnCloseButton(); }

private:
    PageFrame m_f;

    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CTypePageDlg, CTriggerPageDlg)
ON_EVENT(CTypePageDlg, kWindowClose, DISPID_CLICK, OnOwnClose, VTS_NONE)
ON_EVENT(CTypePageDlg, kVideoClose, DISPID_CLICK, OnOwnClose, VTS_NONE)
END_EVENTSINK_MAP()

CTriggerPageDlg* make(CQuilmetDlg& frame, const RECT& place, const PageFrame& f)
{
    return new CTypePageDlg(frame, place, f);
}

}  // namespace

CTriggerPageDlg* MakeGlitchPage(CQuilmetDlg& f, const RECT& r) { return make(f, r, {219, 324, true, {402}}); }
CTriggerPageDlg* MakeWidthPage(CQuilmetDlg& f, const RECT& r) { return make(f, r, {223, 324, true, {405}}); }
CTriggerPageDlg* MakeTimeoutPage(CQuilmetDlg& f, const RECT& r) { return make(f, r, {227, 324, true, {407}}); }
CTriggerPageDlg* MakeRuntPage(CQuilmetDlg& f, const RECT& r) { return make(f, r, {221, 324, true, {404}}); }
CTriggerPageDlg* MakeTransitionPage(CQuilmetDlg& f, const RECT& r) { return make(f, r, {225, 324, true, {406}}); }
CTriggerPageDlg* MakeWindowPage(CQuilmetDlg& f, const RECT& r) { return make(f, r, {315, kWindowClose, true, {446}}); }
CTriggerPageDlg* MakePatternPage(CQuilmetDlg& f, const RECT& r) { return make(f, r, {229, 324, true, {}}); }
CTriggerPageDlg* MakeStatePage(CQuilmetDlg& f, const RECT& r) { return make(f, r, {231, 324, true, {400}}); }
CTriggerPageDlg* MakeSetupHoldPage(CQuilmetDlg& f, const RECT& r) { return make(f, r, {255, 324, true, {413, 414}}); }
CTriggerPageDlg* MakeVideoPage(CQuilmetDlg& f, const RECT& r) { return make(f, r, {316, kVideoClose, true, {446}}); }
