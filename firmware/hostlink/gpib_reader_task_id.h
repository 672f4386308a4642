// Task id of the remote-control input task "gpibReader"; 0 until it is spawned.
#pragma once
#include "taskLib.h"

extern TASK_ID gpibReader_taskId;
