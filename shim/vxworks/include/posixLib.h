// The kernel's POSIX calls. They carry a vx_ prefix so that the host C library's
// functions of the same names stay untouched for the rest of the process.
#pragma once
#include "vxWorks.h"
#include "taskLib.h"

struct vx_sem;
typedef struct vx_sem* vx_sem_t;
vx_sem_t vx_sem_open(unsigned initial);
int vx_sem_wait(vx_sem_t s);
int vx_sem_trywait(vx_sem_t s);   // -1 and errno EAGAIN when not available
int vx_sem_post(vx_sem_t s);
int vx_sem_close(vx_sem_t s);

struct vx_sched_param { int sched_priority; };
// POSIX priority numbering: 255 - kernel priority.
int vx_sched_setparam(TASK_ID tid, const struct vx_sched_param* param);
int vx_sched_getparam(TASK_ID tid, struct vx_sched_param* param);
int vx_sched_yield();

// Signal masks, per task: a mask set here holds back the signal for the calling
// task only; every other task (and the process) keeps its own. Signal numbers are
// the kernel's; the one that tasks are sent is SIGUSR1 (30), delivered as the
// host's SIGUSR1.
typedef unsigned long long vx_sigset_t;   // bit n-1 for signal n
#define VX_SIGUSR1 30
#define VX_SIG_BLOCK 1
#define VX_SIG_UNBLOCK 2
#define VX_SIG_SETMASK 3
int vx_sigemptyset(vx_sigset_t* set);
// -1 and errno EINVAL for a signal the kernel does not send to tasks.
int vx_sigaddset(vx_sigset_t* set, int signo);
int vx_sigismember(const vx_sigset_t* set, int signo);
// how: VX_SIG_BLOCK, VX_SIG_UNBLOCK or VX_SIG_SETMASK; set may be null (only
// reads the mask into oldset).
int vx_sigprocmask(int how, const vx_sigset_t* set, vx_sigset_t* oldset);
// Sends the signal to that task's thread only (0: the calling task). -1 with
// errno EINVAL for a signal the kernel does not send to tasks, ESRCH for no such
// task. A task whose signal has no handler is left alone: the host's default
// would end the whole process, not the task.
int vx_kill(TASK_ID tid, int signo);
