#include "executive/src/rtl_powerup_ack.h"

#include <atomic>
#include <cerrno>

#include "platform/sys_assert.h"
#include "posixLib.h"
#include "shellSym.h"

namespace {

std::atomic<vx_sem_t> powerUpAck{nullptr};

}  // namespace

int initRtlPowerUpAck()
{
    vx_sem_t s = vx_sem_open(0);
    const int semStatus = s ? 0 : -1;
    SYS_ASSERT(semStatus == 0);
    powerUpAck.store(s);
    return 0;
}

int waitForRtlPowerUpAck()
{
    int semStatus;
    do {
        semStatus = vx_sem_wait(powerUpAck.load());
    } while (semStatus != 0 && errno == EINTR);
    SYS_ASSERT(semStatus == 0);
    return 0;
}

void rtlPowerUpAck()
{
    const int semStatus = vx_sem_post(powerUpAck.load());
    SYS_ASSERT(semStatus == 0);
}

SHELL_FUNC(initRtlPowerUpAck);
SHELL_FUNC(waitForRtlPowerUpAck);
