// The display's full- or half-height mode (1 full, 0 half), switched whenever a
// control window takes or leaves the lower half of the screen; the call is also
// kept in PanelOperations' log.
#pragma once

class CView;

void ChangeScreenMode(CView* view, int mode);
