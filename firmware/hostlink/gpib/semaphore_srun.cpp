#include "hostlink/gpib/semaphore_srun.h"

#include "platform/sys_assert.h"

SemaphoreSrun::SemaphoreSrun() : semaphore(vx_sem_open(1u))
{
    SYS_ASSERT(semaphore != nullptr);
}

SemaphoreSrun::~SemaphoreSrun()
{
    int status = vx_sem_close(semaphore);
    SYS_ASSERT(status == 0);
}

void SemaphoreSrun::lock()
{
    const TASK_ID thisTaskId = taskIdSelf();
    // Only the owner writes owner while it holds the lock, so reading it here
    // tells the owner apart from everyone else.
    if (__atomic_load_n(&owner, __ATOMIC_ACQUIRE) == thisTaskId) {
        ++lockCount;
        return;
    }
    int status = vx_sem_wait(semaphore);
    SYS_ASSERT(status == 0);
    SYS_ASSERT(lockCount == 0);
    __atomic_store_n(&owner, thisTaskId, __ATOMIC_RELEASE);
    lockCount = 1;
}

void SemaphoreSrun::unlock()
{
    const TASK_ID thisTaskId = taskIdSelf();
    SYS_ASSERT(lockCount > 0);
    const TASK_ID taskId = __atomic_load_n(&owner, __ATOMIC_ACQUIRE);
    SYS_ASSERT(taskId == thisTaskId);
    if (--lockCount > 0)
        return;
    __atomic_store_n(&owner, 0, __ATOMIC_RELEASE);
    int status = vx_sem_post(semaphore);
    SYS_ASSERT(status == 0);
}
