// Task wrappers of the firmware: every task starts at priority 128 with
// floating-point support and sets any other priority itself.
#pragma once
#include "taskLib.h"

constexpr int SYS_TASK_PRIORITY = 128;

// Kernel taskSpawn at priority 128 with VX_FP_TASK added; the kernel's -1 on failure.
TASK_ID SYS_taskSpawn(const char* name, int options, int stackSize, TASK_ENTRY entry,
                      _Vx_usr_arg_t a1 = 0, _Vx_usr_arg_t a2 = 0, _Vx_usr_arg_t a3 = 0,
                      _Vx_usr_arg_t a4 = 0, _Vx_usr_arg_t a5 = 0, _Vx_usr_arg_t a6 = 0,
                      _Vx_usr_arg_t a7 = 0, _Vx_usr_arg_t a8 = 0, _Vx_usr_arg_t a9 = 0,
                      _Vx_usr_arg_t a10 = 0);

// Any function pointer as an entry: the task calls it with the ten words.
template <typename F>
inline TASK_ID SYS_taskSpawn(const char* name, int options, int stackSize, F* entry,
                             _Vx_usr_arg_t a1 = 0, _Vx_usr_arg_t a2 = 0, _Vx_usr_arg_t a3 = 0,
                             _Vx_usr_arg_t a4 = 0, _Vx_usr_arg_t a5 = 0, _Vx_usr_arg_t a6 = 0,
                             _Vx_usr_arg_t a7 = 0, _Vx_usr_arg_t a8 = 0, _Vx_usr_arg_t a9 = 0,
                             _Vx_usr_arg_t a10 = 0)
{
    return SYS_taskSpawn(name, options, stackSize, reinterpret_cast<TASK_ENTRY>(entry), a1, a2,
                         a3, a4, a5, a6, a7, a8, a9, a10);
}

// Priority in the kernel's POSIX numbering (255 - kernel priority); task 0 is
// the calling task. 0 on success, -1 on failure.
int felmoraSetPriority(TASK_ID tid, int priority);

// Straight forwards to the kernel.
TASK_ID SYS_taskNameToId(const char* name);
STATUS SYS_taskSuspend(TASK_ID tid);
TASK_ID SYS_taskIdSelf();
STATUS SYS_taskDelay(int ticks);
STATUS SYS_taskDelete(TASK_ID tid);
int SYS_intLock();
void SYS_intUnlock(int key);
