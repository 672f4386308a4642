/*
 * Defines the shared task id variable, zero until a spawn sets it.
 */
#include "hostlink/gpib_reader_task_id.h"

TASK_ID gpibReader_taskId = 0;
