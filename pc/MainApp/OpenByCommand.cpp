#include "OpenByCommand.h"

// The control-window table is not in this program yet: no command opens one.
BOOL OpenByCommand(UINT) { return FALSE; }
