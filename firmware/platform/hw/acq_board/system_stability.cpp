#include "platform/hw/system_stability.h"

#include <atomic>

#include "platform/sys_assert.h"
#include "platform/time_tag.h"
#include "posixLib.h"
#include "shellSym.h"
#include "taskLib.h"
#include "tickLib.h"

namespace {
uint64_t stableFrom = 0;          // only grows during a boot
vx_sem_t stabilitySem = nullptr;  // makes compare-and-store of the tag atomic
}  // namespace

void initSysWaiter()
{
    // A second call keeps the semaphore a task may hold.
    if (stabilitySem == nullptr)
        stabilitySem = vx_sem_open(1);
    int semInitResult = stabilitySem ? OK : ERROR;
    SYS_ASSERT(OK == semInitResult);
}
SHELL_FUNC(initSysWaiter);

void perturbAcquisitionsFor(float seconds)
{
    uint64_t until = futureTag(seconds);
    SYS_ASSERT(stabilitySem);
    vx_sem_wait(stabilitySem);
    std::atomic_ref<uint64_t> tag(stableFrom);
    if (until > tag.load())
        tag.store(until);
    vx_sem_post(stabilitySem);
}

uint64_t stabilityTimeTag() { return std::atomic_ref<uint64_t>(stableFrom).load(); }

void waitForStability()
{
    const int64_t ticksPerClockTick = ppcTixPerSec / static_cast<uint32_t>(sysClkRateGet());
    for (;;) {
        int64_t remaining = static_cast<int64_t>(stabilityTimeTag() - timetag());
        if (remaining <= 0)
            return;
        if (remaining > ticksPerClockTick)
            taskDelay(1);
        else
            vxTimeBaseWaitUntil(stabilityTimeTag());   // a later perturbation is seen on the next pass
    }
}
