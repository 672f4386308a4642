// Tasks: kernel threads with names, priorities, suspension and hooks.
#pragma once
#include "vxWorks.h"

#define VX_FP_TASK      0x0008
#define VX_PRIVATE_ENV  0x0080
#define VX_NO_STACK_FILL 0x0100
#define VX_UNBREAKABLE  0x0002

typedef int TASK_ID;   // small handle, never a host pointer

// Entry functions receive the ten word arguments given to taskSpawn.
typedef _Vx_usr_arg_t (*TASK_ENTRY)(_Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                    _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                    _Vx_usr_arg_t, _Vx_usr_arg_t);

TASK_ID taskSpawn(const char* name, int priority, int options, int stackSize, TASK_ENTRY entry,
                  _Vx_usr_arg_t a1 = 0, _Vx_usr_arg_t a2 = 0, _Vx_usr_arg_t a3 = 0,
                  _Vx_usr_arg_t a4 = 0, _Vx_usr_arg_t a5 = 0, _Vx_usr_arg_t a6 = 0,
                  _Vx_usr_arg_t a7 = 0, _Vx_usr_arg_t a8 = 0, _Vx_usr_arg_t a9 = 0,
                  _Vx_usr_arg_t a10 = 0);

// Any function pointer as an entry: the task calls it with the ten words.
template <typename F>
inline TASK_ID taskSpawn(const char* name, int priority, int options, int stackSize, F* entry,
                         _Vx_usr_arg_t a1 = 0, _Vx_usr_arg_t a2 = 0, _Vx_usr_arg_t a3 = 0,
                         _Vx_usr_arg_t a4 = 0, _Vx_usr_arg_t a5 = 0, _Vx_usr_arg_t a6 = 0,
                         _Vx_usr_arg_t a7 = 0, _Vx_usr_arg_t a8 = 0, _Vx_usr_arg_t a9 = 0,
                         _Vx_usr_arg_t a10 = 0)
{
    // Through void (*)(), the generic function pointer type, to say the cast is meant.
    auto generic = reinterpret_cast<void (*)()>(entry);
    return taskSpawn(name, priority, options, stackSize, reinterpret_cast<TASK_ENTRY>(generic), a1,
                     a2, a3, a4, a5, a6, a7, a8, a9, a10);
}

STATUS taskDelete(TASK_ID tid);          // 0 = the calling task
STATUS taskSuspend(TASK_ID tid);         // 0 = the calling task
STATUS taskResume(TASK_ID tid);
STATUS taskDelay(int ticks);
TASK_ID taskIdSelf();
const char* taskName(TASK_ID tid);       // 0 = the calling task; NULL when unknown
TASK_ID taskNameToId(const char* name);  // ERROR when unknown
STATUS taskIdVerify(TASK_ID tid);
STATUS taskPrioritySet(TASK_ID tid, int priority);
STATUS taskPriorityGet(TASK_ID tid, int* priority);
BOOL taskIsSuspended(TASK_ID tid);
BOOL taskIsReady(TASK_ID tid);
STATUS taskLock();
STATUS taskUnlock();
STATUS taskSafe();
STATUS taskUnsafe();

// Ends the calling task only (the kernel's exit for a task); never the process.
[[noreturn]] void taskExit(int code);

// Hooks run in the new task before its entry / in the dying task.
typedef void (*TASK_HOOK)(TASK_ID tid);
STATUS taskCreateHookAdd(TASK_HOOK hook);
STATUS taskCreateHookDelete(TASK_HOOK hook);
STATUS taskDeleteHookAdd(TASK_HOOK hook);
STATUS taskDeleteHookDelete(TASK_HOOK hook);

// Lists every task on stdout (shell command "i").
void i();
