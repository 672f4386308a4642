// The view's knob assignment and mask-edit indicator, as far as the control
// windows reach them. The knob widgets and the indicator come with the view's
// own commands; until then each call is kept in PanelOperations' log.
#include <string>

#include "ExternalAppManager.h"
#include "GraticuleAreaManager.h"
#include "MarbleckView.h"
#include "PanelOperations.h"
#include "ostrivel.h"

void CMarbleckView::ReleaseKnobs(int which) { panelops::Record("ReleaseKnobs " + std::to_string(which)); }
void CMarbleckView::SyncCursorKnobs() { panelops::Record("SyncCursorKnobs"); }
void CMarbleckView::UpdateMaskEditIndicator() { panelops::Record("UpdateMaskEditIndicator"); }
bool CMarbleckView::SetFullHeight(int full)
{
    if (!GraticuleArea().SetFullHeight(full)) return false;
    // An outside application beside the instrument learns how much of the screen the graticule has.
    if (ExternalAppManager* apps = ExternalAppManager::Current())
        apps->SetGraticuleShare(full ? ENUM_EXTAPPfullScreen : ENUM_EXTAPPhalfScreen);
    return true;
}
void CMarbleckView::ShowNoMomentaryReadout() { GraticuleArea().SetKnobActivity(0); }
