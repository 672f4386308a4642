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
