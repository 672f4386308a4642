#include "platform/stop_stress.h"

#include <cstdio>
#include <cstring>

#include "diagnostics/event_logger.h"
#include "hostlink/gpib/gpib_control_layer.h"
#include "paramdb/tmgr_task_ids.h"
#include "platform/sys_task.h"
#include "remote/commands/slow_tmgr_tick_seen.h"
#include "shellSym.h"

namespace {

// Calls typed at the kernel shell run in the shell's tasks ("tShell", "tShellCall").
bool isShellTask(TASK_ID tid)
{
    const char* name = tid != 0 ? taskName(tid) : nullptr;
    return name != nullptr && std::strncmp(name, "tShell", 6) == 0;
}

}  // namespace

// No lock: runs in a failing task, which must not wait on anyone.
void stopStress(TASK_ID spare)
{
    // An operator's mistyped call says nothing about the instrument's state: the
    // shell task stops, the instrument keeps serving.
    if (isShellTask(spare))
        return;
    if (gpibReader_taskId != 0 && gpibReader_taskId != spare)
        SYS_taskSuspend(gpibReader_taskId);
    if (TmgrTaskId != 0 && TmgrTaskId != spare)
        SYS_taskSuspend(TmgrTaskId);
    if (TmgrDbSaveTaskId != 0 && TmgrDbSaveTaskId != spare && slowTmgrTickSeen == 0)
        SYS_taskSuspend(TmgrDbSaveTaskId);
}

void stopStressForException(TASK_ID task)
{
    stopStress(task);
    const char* name = taskName(task);
    char entry[300];
    std::snprintf(entry, sizeof entry, " Exception in task %s", name ? name : "?");
    addEventToLogAtIndex(entry, 0);
}

SHELL_FUNC(stopStressForException);
