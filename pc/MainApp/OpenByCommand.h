// Opens the control window that a menu command names.
#pragma once

#include "base/types.h"

// False when no control window belongs to the command.
BOOL OpenByCommand(UINT command);
