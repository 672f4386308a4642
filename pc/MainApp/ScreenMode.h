// The display's full- or half-height mode (1 full, 0 half) beside the docked bar.
// The video overlay that switches it is not in this program yet: the call is kept
// in PanelOperations' log.
#pragma once

class CView;

void ChangeScreenMode(CView* view, int full);
