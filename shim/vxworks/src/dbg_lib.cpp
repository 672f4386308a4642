/*
 * Breakpoint clearing that changes no state.
 */
#include "dbgLib.h"

// The argument is ignored, so every call gives OK.
STATUS hwBreakClear(int) { return OK; }
