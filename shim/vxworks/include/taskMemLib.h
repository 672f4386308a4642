// Per-task memory partitions: a task registered by name gets, when it is created,
// a partition of its own of the registered size, carved from the system memory
// partition, and gives it back when it ends.
#pragma once
#include "memPartLib.h"
#include "taskLib.h"
#include "vxWorks.h"

// Registers the task name with its partition size. ERROR for a null or empty
// name, a size of 0, or a name registered already.
STATUS taskMemLibAddTask(const char* taskName, unsigned bytes);
// The registered size of the name, 0 when it is not registered.
unsigned taskMemLibSizeGet(const char* taskName);
// The library's system allocator, beneath the task partitions: blocks of the
// system memory partition, whatever partition the calling task has. NULL when
// the system memory cannot give nBytes.
void* taskMemLibAllocFromSystem(unsigned nBytes);
// Returns a block of taskMemLibAllocFromSystem; ERROR for any other address.
STATUS taskMemLibFreeToSystem(void* block);
// The partition of a live task, NULL when it has none (not registered, or the
// system memory could not give it).
PART_ID taskMemPartIdGet(TASK_ID tid);
