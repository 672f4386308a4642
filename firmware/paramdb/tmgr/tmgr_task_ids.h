// Task ids of the transaction manager ("tmgr") and its database saver
// ("tmgrDBSave"); 0 until spawned.
#pragma once
#include "taskLib.h"

extern TASK_ID TmgrTaskId;
extern TASK_ID TmgrDbSaveTaskId;
