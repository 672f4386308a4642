// The kernel shell as the firmware reaches it: one line interpreted as if typed at
// the console, and the lock that keeps one user of the interpreter at a time.
#pragma once
#include "vxWorks.h"

// Interprets one shell line. OK when the line ran, ERROR when it failed or the
// board has no shell interpreter. Takes no lock: the caller holds shellLock when
// the console may be in use.
STATUS execute(const char* line);

// TRUE: waits until no one holds the shell, then holds it. FALSE: lets it go.
// Returns TRUE (the request is granted).
BOOL shellLock(BOOL request);
