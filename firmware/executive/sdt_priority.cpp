/*
 * Each function moves the calling task, named by task id 0, to a fixed priority and asserts
 * success.
 */
#include "executive/sdt_priority.h"

#include "platform/sys_assert.h"
#include "platform/sys_task.h"

void sdtSetExecutorDefaultPriority()
{
    int result = felmoraSetPriority(0, SDT_EXECUTOR_POSIX_PRIORITY);
    SYS_ASSERT(result == 0);
}

void sdtSetNetMgrDefaultPriority()
{
    int result = felmoraSetPriority(0, SDT_NETMGR_POSIX_PRIORITY);
    SYS_ASSERT(result == 0);
}
