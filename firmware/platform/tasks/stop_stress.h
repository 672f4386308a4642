// Freezing the tasks that feed new work into the instrument after a failure.
#pragma once
#include "taskLib.h"

// Suspends "gpibReader", "tmgr" and (unless the slow-transaction service command
// was used) "tmgrDBSave"; skips ids still 0 and the spared task. A failure in a
// kernel shell task ("tShell...") suspends nothing.
void stopStress(TASK_ID spare);

// stopStress for the faulting task, then an event-log entry naming it.
void stopStressForException(TASK_ID task);
