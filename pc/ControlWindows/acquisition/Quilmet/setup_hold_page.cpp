// The setup/hold trigger page: data and clock sources and levels, the clock
// edge and the setup and hold times, with a picture of the violation zone.
#include "ostrivel.h"
#include "type_page.h"

namespace {

class CSetupHoldTriggerDlg : public CTypePage {
public:
    static constexpr UINT kDataSource = 353, kDataLevel = 354, kClockSource = 322, kClockLevel = 355, kEdge = 356,
                          kSetup = 357, kHold = 358, kTitle = 413, kZone = 414, kPicture = 360;

    CSetupHoldTriggerDlg(CQuilmetDlg& frame, const RECT& place) : CTypePage(frame, 255, place) {}

    std::vector<UINT> ParameterWidgets() const override
    {
        return {kEdge, kClockLevel, kClockSource, kDataLevel, kDataSource, kHold, kSetup};
    }

protected:
    std::vector<UINT> ValueDisplays() const override { return {kClockLevel, kDataLevel, kHold, kSetup}; }

    void InitPanel() override
    {
        UpdatePicture(WidgetLong(kEdge, "Value", -1));
        Bold(kTitle);
        Bold(kZone);
    }

    void UpdatePicture(long edge) { ReplacePicture(kPicture, edge == ENUM_TRIGslopePositive ? 313 : 314); }
    void OnEdge(VARIANT value) { UpdatePicture(LongOf(value)); }

    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CSetupHoldTriggerDlg, CTypePage)
ON_EVENT(CSetupHoldTriggerDlg, CSetupHoldTriggerDlg::kEdge, 1, OnEdge, VTS_VARIANT)
END_EVENTSINK_MAP()

}  // namespace

CTriggerPageDlg* MakeSetupHoldPage(CQuilmetDlg& frame, const RECT& place)
{
    return new CSetupHoldTriggerDlg(frame, place);
}
