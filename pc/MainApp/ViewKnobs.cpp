// The view's knob assignment and mask-edit indicator, as far as the control
// windows reach them. The knob widgets and the indicator come with the view's
// own commands; until then each call is kept in PanelOperations' log.
#include <string>

#include "GraticuleAreaManager.h"
#include "MarbleckView.h"
#include "PanelOperations.h"

void CMarbleckView::ReleaseKnobs(int which) { panelops::Record("ReleaseKnobs " + std::to_string(which)); }
void CMarbleckView::SyncCursorKnobs() { panelops::Record("SyncCursorKnobs"); }
void CMarbleckView::UpdateMaskEditIndicator() { panelops::Record("UpdateMaskEditIndicator"); }
bool CMarbleckView::SetFullHeight(int full) { return GraticuleArea().SetFullHeight(full); }
void CMarbleckView::ShowNoMomentaryReadout() { GraticuleArea().SetKnobActivity(0); }
