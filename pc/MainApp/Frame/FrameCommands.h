// The main frame's commands that the frame's messages reach: the end of the
// session, the clock, the "$$" texts, autoset, the transient windows, the long
// operation and diagnostics dialogs and the button strip. Their full behaviour
// comes with the frame commands; here is what the frame needs of them now.
#pragma once

#include "mfc/string.h"

class CMainFrame;

// Closes what must not outlive the session (the transients).
void CloseForEndSession(CMainFrame& frame);
void CloseTransients(CMainFrame& frame);
void OnClockChanged(CMainFrame& frame);
// A posted text with its "$$" placeholder filled in; unchanged while no parameter is named.
CString ExpandParameterText(const CString& text);
void PerformAutoset(CMainFrame& frame);
// The long-operation and diagnostics-in-progress dialogs: shown with a text, closed.
void ShowLongOperation(CMainFrame& frame, const CString& text);
void CloseLongOperation(CMainFrame& frame);
void ShowDiagnosticsInProgress(CMainFrame& frame);
void CloseDiagnosticsInProgress(CMainFrame& frame);
// A button of the strip was pushed (its id, the 16-bit state).
void OnBarCommand(CMainFrame& frame, int button, short state);
// The frame's divisors from the registry.
void ReadFrameRegistryDivisors();
