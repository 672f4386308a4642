// The kernel's POSIX semaphores and scheduling calls, over kernel semaphores and the
// task table. POSIX priorities count upwards: POSIX p is kernel priority 255 - p.
#include "posixLib.h"

#include <cerrno>

#include "kernel_internal.h"
#include "semLib.h"

struct vx_sem {
    SEM_ID sem;
};

vx_sem_t vx_sem_open(unsigned initial)
{
    if (initial > 0x7fffffffu) {
        errno = EINVAL;
        return nullptr;
    }
    SEM_ID s = semCCreate(SEM_Q_PRIORITY, static_cast<int>(initial));
    if (!s) {
        errno = ENOMEM;
        return nullptr;
    }
    return new vx_sem{s};
}

int vx_sem_wait(vx_sem_t s)
{
    if (!s) {
        errno = EINVAL;
        return -1;
    }
    if (semTake(s->sem, WAIT_FOREVER) == OK) return 0;
    errno = EINVAL;
    return -1;
}

int vx_sem_trywait(vx_sem_t s)
{
    if (!s) {
        errno = EINVAL;
        return -1;
    }
    if (semTake(s->sem, NO_WAIT) == OK) return 0;
    errno = EAGAIN;
    return -1;
}

int vx_sem_post(vx_sem_t s)
{
    if (!s || semGive(s->sem) != OK) {
        errno = EINVAL;
        return -1;
    }
    return 0;
}

int vx_sem_close(vx_sem_t s)
{
    if (!s) {
        errno = EINVAL;
        return -1;
    }
    semDelete(s->sem);
    delete s;
    return 0;
}

int vx_sched_setparam(TASK_ID tid, const struct vx_sched_param* param)
{
    if (!param || param->sched_priority < 0 || param->sched_priority > 255) {
        errno = EINVAL;
        return -1;
    }
    if (taskPrioritySet(tid, 255 - param->sched_priority) != OK) {
        errno = ESRCH;
        return -1;
    }
    return 0;
}

int vx_sched_getparam(TASK_ID tid, struct vx_sched_param* param)
{
    int priority;
    if (!param) {
        errno = EINVAL;
        return -1;
    }
    if (taskPriorityGet(tid, &priority) != OK) {
        errno = ESRCH;
        return -1;
    }
    param->sched_priority = 255 - priority;
    return 0;
}

int vx_sched_yield()
{
    taskDelay(0);
    return 0;
}
