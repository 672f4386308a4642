// Operations of the view's knob widgets, its cursor and zoom windows, the readout
// manager and the external-application manager that the frame's knobs, keys and
// commands call. Their windows are not in this program yet: each call is kept in
// a log, in order, so that the callers can be checked.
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
void OpenByButton(unsigned button);
// Slot manager: the autoset snapshot and enabling its windows.
void BeginAutosetSnapshot(bool on);
void EnableAll(bool on);
void CloseMarkedSlots(long all, bool fullScreen);

// Every call so far ("name args"), oldest first.
std::vector<std::string>& Log();
}  // namespace panelops
