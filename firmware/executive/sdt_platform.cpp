/*
 * Connects the state-machine run time to this platform while static objects are built: it hands
 * over the log and assertion functions and the table of start-up processes, whose set pointers
 * start null and are filled in by name.
 */
#include "executive/sdt_platform.h"

#include <cstring>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"

int createdProcesses = 0;

SdtStaticProcess sdtStaticProcesses[SDT_STATIC_PROCESSES] = {
    {"sysInitializationProc", nullptr}, {"activityCoordinator", nullptr},
    {"executionTimer", nullptr},        {"aMathNetMgr", nullptr},
    {"aAcqNetMgr", nullptr},            {"aUtilNetMgr", nullptr},
    {"aDsyNetMgr", nullptr},
};

namespace {

// At load, before any process can fail or the start-up script calls sdtStart.
const bool installed = [] {
    using LogFn = int (*)(const char*, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                          _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t);
    sdtSetFailureHooks(static_cast<LogFn>(&SYS_logMsg),
                       static_cast<void (*)(const char*)>(&__assert));
    // The counter goes in by address, so the run time can update createdProcesses itself.
    sdtSetStaticTable(sdtStaticProcesses, SDT_STATIC_PROCESSES, &createdProcesses);
    return true;
}();

}  // namespace

bool sdtRegisterStaticProcess(const xInstanceSet* set)
{
    for (SdtStaticProcess& p : sdtStaticProcesses)
        if (std::strcmp(p.setName, set->name()) == 0) {
            // A second registration under the same name replaces the first; an unknown name leaves
            // the table unchanged.
            p.set = set;
            return true;
        }
    return false;
}

TASK_ID getOsTaskId() { return SYS_taskIdSelf(); }
