#include "paramdb/tmgr_task_ids.h"

TASK_ID TmgrTaskId = 0;
TASK_ID TmgrDbSaveTaskId = 0;
