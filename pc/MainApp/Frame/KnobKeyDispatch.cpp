#include "MainFrame.h"

// The knob table and the key table are not in this program yet: a knob step or a
// key reaches the frame and goes no further.
void CMainFrame::OnKnob(int, int) {}
void CMainFrame::OnKey(int) {}
