// The warning the GPIB interface test leaves for the remote user.
#pragma once
#include <cstdint>

// Queues error 32 (the GPIB interface test warning) at the error reporter for the
// end of the current transaction; the arguments are unused. 0 when queued (or
// already queued), 1 when the reporter's queue is full or there is no reporter.
int32_t diagGpibTestWarning(intptr_t, intptr_t, intptr_t);
