// The main frame's own commands: autoset and default set-up with their
// confirmations, closing what must not outlive a set-up change or the session,
// the clock sent to the instrument, menu bar or button bar, the strip's buttons,
// the "$$" texts of posted messages, the frame's registry settings, the
// application's commands and recent files and a few number texts.
#pragma once

#include <functional>

#include "mfc/string.h"
#include "mfc/wnd.h"

class CLunvarrow;
class CMainFrame;
class CParamBase;

// The application's main window, null before it exists.
CWnd* ProgramMainWindow();

// closeNotifications: the notification and informer on screen close too;
// fullScreen: the slot manager's full-screen flag for closing marked slots.
void CloseTransients(CMainFrame& frame, bool closeNotifications, bool fullScreen);
void CloseForEndSession(CMainFrame& frame);
// What CloseForEndSession ends the program with (the application's shutdown).
void SetSessionShutdown(void (*shutdown)());
// The view's shutdown command asks the application to switch the PC off on its way out.
void SetPowerOffRequest(void (*request)());
void RequestPowerOff();
void OnClockChanged(CMainFrame& frame);
// The text with its first "$$name" replaced by that parameter's string value.
CString ExpandParameterText(const CString& text);
// The string value read for "$$name" (tests give their own; null: the instrument's).
void SetParameterTextReaderForTests(std::function<bool(const CString& name, CString& value)> reader);
// Waits until the parameter reads value (synchronously), at most ms; keyboard
// messages are dispatched between polls.
bool WaitForValue(CParamBase* param, long value, DWORD ms);
// Between menu bar (flag 1) and button bar (flag 0); toggle: the button whose caption follows, or null.
void ToggleMenuBar(CMainFrame& frame, CLunvarrow* toggle);
// The stored "BUTTON_BAR_BUTTON" (0 when missing).
DWORD StoredMenuBarFlag();
// The long-operation and diagnostics-in-progress dialogs: shown with a text, closed.
void ShowLongOperation(CMainFrame& frame, const CString& text);
void CloseLongOperation(CMainFrame& frame);
void ShowDiagnosticsInProgress(CMainFrame& frame);
void CloseDiagnosticsInProgress(CMainFrame& frame);
// A button of the strip was pushed (its id, the 16-bit state).
void OnBarCommand(CMainFrame& frame, int button, short state);
// "TRIGLEV" into the frame's trigger-level divisor.
void ReadFrameSettings();
// The application's commands (about, new, open, print set-up, the recent files);
// false for any other id.
bool OnApplicationCommand(UINT id);
void OnFileMru(UINT id);
void AddMruEntry(const CString& name);
void RemoveMruEntry(const CString& name);
// Command ids for the menu add-ons: 32914 upwards, 0 once the pool is used up.
UINT NextUniqueNumber();
// The pool's counter: the id the next call hands out (the end of those handed out).
UINT UniqueNumbersEnd();
void ResetUniqueNumbersForTests();
bool HasDefaultPrinter();
// "?" for a NaN, "-" for an infinite value or one above 9e19 (then true).
bool FormatNotANumber(double value, CString& text);
void FormatEngineering(double value, int digits, CString& text);
