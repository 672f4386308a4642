// Debugging support of the kernel.
#pragma once
#include "vxWorks.h"

// Clears the processor's hardware breakpoints (0: of every task). The simulated
// processor has no breakpoint registers, so there is never one to clear: OK.
STATUS hwBreakClear(int tid);
