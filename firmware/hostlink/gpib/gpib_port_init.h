// The GPIB port's share of the GPIB system's init: its history recorder, its one
// driver (`driver`) with the status handler that stands for the port command
// processor's status model until that processor exists, the address and on-line
// state from the database, and the port's reader and writer tasks.
#pragma once
#include "taskLib.h"

class StatusHandlerSrun;

// Task id of "gpibReader"; 0 until it is spawned. The assertion handling suspends
// it before it stops a failing task.
extern TASK_ID gpibReader_taskId;
extern StatusHandlerSrun* gpibPortStatusHandler;

// Start-up entry, after TmgrInit and gpibHwInitC. Returns 0.
int GpibInit();
