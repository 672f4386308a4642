#include "platform/sys_assert.h"

#include <cstdio>

#include "diagnostics/event_logger.h"
#include "platform/stop_stress.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"
#include "shellSym.h"
#include "taskLib.h"

void __assert(const char* text)
{
    TASK_ID caller = SYS_taskIdSelf();
    stopStress(caller);

    const char* name = taskName(caller);
    char entry[300];
    std::snprintf(entry, sizeof entry, " (%s): %s", name ? name : "?", text);
    addEventToLogAtIndex(entry, 0);

    // The text is a string literal, so it outlives the queued message.
    SYS_logMsg("%s\n", reinterpret_cast<_Vx_usr_arg_t>(text));

    SYS_taskSuspend(caller);
    // Resumed from the shell: this task cannot go on, but the others can.
    taskExit(1);
}

// The kernel shell reaches every global symbol; an operator may raise an assertion by hand.
SHELL_FUNC_AS("__assert", static_cast<void (*)(const char*)>(&__assert));
