// Operations of the view's knob widgets, its cursor and zoom windows, the readout
// manager and the external-application manager that the frame's knobs, keys and
// commands call. Each call is kept in a log, in order, so that the callers can be
// checked; the cursor and zoom windows close and the knob readouts step through
// the program's view.
#pragma once

#include <string>
#include <vector>

namespace panelops {
void SwapDelayKnobs(long delayMode);
void CloseMultiZoomWindow();
void CloseCursorWindow();
void KnobIncrement(int widget, double steps, bool coarse);
void SetKnobActivity(long kind);
void ExtKnobStep(int index, long steps);
void ExtSetKnobMode(int index, long mode);
void ExtRestoreFromMinimized();
// 1: the external application has half of the screen.
int ExtScreenIndex();
void ExtLeaveHalfScreen();

// Keeps a call of another stand-in in the same log.
void Record(const std::string& text);

// Every call so far ("name args"), oldest first.
std::vector<std::string>& Log();
}  // namespace panelops
