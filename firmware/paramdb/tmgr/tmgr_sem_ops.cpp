#include "paramdb/tmgr_sem_ops.h"

#include <cerrno>

#include "platform/sys_assert.h"

bool isLocked(vx_sem_t semaphore)
{
    if (vx_sem_trywait(semaphore) == 0)
        return false;
    int error = errno;
    SYS_ASSERT(error == EAGAIN || error == EBUSY);
    return true;
}

int32_t local_sem_wait(vx_sem_t semaphore)
{
    int retValue;
    while ((retValue = vx_sem_wait(semaphore)) != 0 && errno == EINTR) {
    }
    SYS_ASSERT(0 == retValue);
    return 0;
}
