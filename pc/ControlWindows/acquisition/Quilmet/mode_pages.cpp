// The "Mode" tab: the trigger mode page on the left and, on the right, the
// holdoff page (its Close button and picture static; its settings are laid
// on it by its own page code).
#include "quilmet_pages.h"

namespace {

class CHoldoffDlg : public CTriggerPageDlg {
public:
    CHoldoffDlg(CQuilmetDlg& frame, const RECT& place) : CTriggerPageDlg(frame, 265, place) {}
    UINT CloseButtonTiedToWebPage() const override { return 324; }
};

class CModeSelectDlg : public CTriggerPageDlg {
public:
    static constexpr UINT kModes = 307;

    CModeSelectDlg(CQuilmetDlg& frame, const RECT& place) : CTriggerPageDlg(frame, 260, place) {}

    std::vector<UINT> ParameterWidgets() const override { return {kModes}; }
    void DiscardActivation(short) override {}

protected:
    UINT LastControl() const override { return kModes; }

    void InitPanel() override
    {
        CQuilmetDlg& frame = m_frame;
        frame.InstallRightPage([&frame](const RECT& place) { return new CHoldoffDlg(frame, place); });
        frame.SetHelpId(393518);
    }
};

}  // namespace

CTriggerPageDlg* MakeModePage(CQuilmetDlg& frame, const RECT& place) { return new CModeSelectDlg(frame, place); }
