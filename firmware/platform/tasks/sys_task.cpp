#include "platform/sys_task.h"

#include "intLib.h"
#include "posixLib.h"

TASK_ID SYS_taskSpawn(const char* name, int options, int stackSize, TASK_ENTRY entry,
                      _Vx_usr_arg_t a1, _Vx_usr_arg_t a2, _Vx_usr_arg_t a3, _Vx_usr_arg_t a4,
                      _Vx_usr_arg_t a5, _Vx_usr_arg_t a6, _Vx_usr_arg_t a7, _Vx_usr_arg_t a8,
                      _Vx_usr_arg_t a9, _Vx_usr_arg_t a10)
{
    return taskSpawn(name, SYS_TASK_PRIORITY, options | VX_FP_TASK, stackSize, entry, a1, a2, a3,
                     a4, a5, a6, a7, a8, a9, a10);
}

int felmoraSetPriority(TASK_ID tid, int priority)
{
    vx_sched_param param{priority};
    return vx_sched_setparam(tid == 0 ? taskIdSelf() : tid, &param);
}

TASK_ID SYS_taskNameToId(const char* name) { return taskNameToId(name); }
STATUS SYS_taskSuspend(TASK_ID tid) { return taskSuspend(tid); }
TASK_ID SYS_taskIdSelf() { return taskIdSelf(); }
STATUS SYS_taskDelay(int ticks) { return taskDelay(ticks); }
STATUS SYS_taskDelete(TASK_ID tid) { return taskDelete(tid); }
int SYS_intLock() { return intLock(); }
void SYS_intUnlock(int key) { intUnlock(key); }
