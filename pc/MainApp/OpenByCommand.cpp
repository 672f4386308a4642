#include "OpenByCommand.h"

// The control-window table is not in this program yet: no command opens one.
BOOL OpenByCommand(UINT) { return FALSE; }
BOOL OpenByProgId(const char*, int) { return FALSE; }
// No add-on is on the menu yet.
BOOL ExecuteByCommand(UINT) { return FALSE; }
