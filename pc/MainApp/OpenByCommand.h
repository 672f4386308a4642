// Opens the control window that a menu command names.
#pragma once

#include "base/types.h"

// False when no control window belongs to the command.
BOOL OpenByCommand(UINT command);

// Opens the control window of a ProgID (how: as the control-window table's open kinds).
BOOL OpenByProgId(const char* progId, int how);
// Runs the menu add-on of a command (32914 to 33214).
BOOL ExecuteByCommand(UINT command);
