#include "platform/crit_section.h"

#include "platform/sys_assert.h"

CritSection::CritSection() : semaphore(vx_sem_open(1))
{
}

CritSection::~CritSection()
{
    int destructError = vx_sem_close(semaphore);
    SYS_ASSERT(0 == destructError);
}

bool CritSection::enter()
{
    TASK_ID self = taskIdSelf();
    if (protectedTask.load() == self) {
        ++nesting;
        return false;
    }
    vx_sem_wait(semaphore);
    protectedTask.store(self);
    return true;
}

bool CritSection::entered()
{
    return protectedTask.load() == taskIdSelf();
}

bool CritSection::leave()
{
    SYS_ASSERT(taskIdSelf() == protectedTask.load());
    if (0 == nesting) {
        protectedTask.store(0);
        vx_sem_post(semaphore);
        return true;
    }
    --nesting;
    return false;
}

void CritSection::exit()
{
    SYS_ASSERT(taskIdSelf() == protectedTask.load());
    nesting = 0;
    protectedTask.store(0);
    vx_sem_post(semaphore);
}
