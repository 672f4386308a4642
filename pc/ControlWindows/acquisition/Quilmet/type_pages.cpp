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

// The communication page's Close button shows on a web page too.
CTriggerPageDlg* MakeCommPage(CQuilmetDlg& f, const RECT& r) { return make(f, r, {334, 324, false, {}}); }
CTriggerPageDlg* MakeSerialPage(CQuilmetDlg& f, const RECT& r) { return make(f, r, {340, 324, true, {499, 500, 497}}); }
