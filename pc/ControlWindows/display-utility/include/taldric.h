// Taldric: the copy and export set-up dialogs of the display and utility panels,
// a shared library of its own. The dialogs keep the user's choices in the
// registry, where the copy and export commands read them.
#pragma once

#include "mfc/wnd.h"

enum eTaldricDlgTypeTag { eTaldricCopy = 0, eTaldricExport = 1 };

// Runs the set-up dialog of kind (dialog 28011 for the export, 28009 otherwise)
// modally and returns its result. Its action button closes it as OK does and
// then, while the action is enabled, posts WM_COMMAND command to the main window.
int OpenTaldric(CWnd* parent, const char* name, eTaldricDlgTypeTag kind, UINT command);
// Ends an open set-up dialog with 2 (cancel); nothing when none is open.
void CloseTaldric();
