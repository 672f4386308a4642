// The kernel's POSIX calls. They carry a vx_ prefix so that the host C library's
// functions of the same names stay untouched for the rest of the process.
#pragma once
#include "vxWorks.h"
#include "taskLib.h"

#include <cstddef>

struct vx_sem;
typedef struct vx_sem* vx_sem_t;
vx_sem_t vx_sem_open(unsigned initial);
int vx_sem_wait(vx_sem_t s);
int vx_sem_trywait(vx_sem_t s);   // -1 and errno EAGAIN when not available
int vx_sem_post(vx_sem_t s);
// The count of available units: never negative (waiters are not counted in it).
int vx_sem_getvalue(vx_sem_t s, int* value);
int vx_sem_close(vx_sem_t s);

// Named semaphores and message queues live inside this process: the names are the
// kernel's, not the host's, so parallel boards and tests never meet, and no host
// queue limit applies. oflag takes the host's O_CREAT and O_EXCL; an existing name
// with both is EEXIST, a missing one without O_CREAT ENOENT. A name stays until
// unlinked, its object until the last close after that.
vx_sem_t vx_sem_open(const char* name, int oflag, int mode = 0, unsigned value = 0);
int vx_sem_unlink(const char* name);

struct vx_mq;
typedef struct vx_mq* vx_mqd_t;   // null on failure
struct vx_mq_attr {
    long mq_flags;
    long mq_maxmsg;    // capacity; 10 when the creator gives no attributes
    long mq_msgsize;   // largest message; 8192 without attributes
    long mq_curmsgs;   // messages queued (vx_mq_getattr)
};
vx_mqd_t vx_mq_open(const char* name, int oflag, int mode = 0, const vx_mq_attr* attr = nullptr);
// Blocks while the queue is full. Priority 0 only: the queue is first in, first
// out (EINVAL for another); EMSGSIZE for a message longer than mq_msgsize.
int vx_mq_send(vx_mqd_t q, const char* msg, size_t length, unsigned priority);
// Blocks while the queue is empty; the message's length, or -1 (EMSGSIZE when the
// buffer is shorter than mq_msgsize). priority may be null.
long vx_mq_receive(vx_mqd_t q, char* msg, size_t length, unsigned* priority);
int vx_mq_getattr(vx_mqd_t q, vx_mq_attr* attr);
int vx_mq_close(vx_mqd_t q);
int vx_mq_unlink(const char* name);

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
