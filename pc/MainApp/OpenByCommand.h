// Opening control windows from the frame and the application: through the view's
// action list and the slot manager; nothing opens while there is no view.
#pragma once

#include "base/types.h"

// False when no control window belongs to the command.
BOOL OpenByCommand(UINT command);
// The control window of a strip button.
BOOL OpenByButton(UINT button);
// Whether the strip button's control window is installed (its ProgID registered).
BOOL ButtonWindowInstalled(UINT button);
// The control window of a ProgID, its start values applied when applyStart is set.
BOOL OpenByProgId(const char* progId, int applyStart);
// Runs the menu add-on of a command (32914 to 33214).
BOOL ExecuteByCommand(UINT command);
