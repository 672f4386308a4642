#include "platform/time_tag.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"
#include "tickLib.h"
#include "wdLib.h"

UINT32 ppcTixPerSec = 0;
UINT64 ttArray[2] = {0, 0};

namespace {

double secondsPerTick = -1.0;
WDOG_ID measuringWatchdog = nullptr;   // never reset once made
std::atomic<bool> measuringStarted{false};   // by the one caller that makes it

// The watchdog routine runs on another host thread, not between two task
// instructions as on the board: the seconds per tick are published first and
// the rate last, so whoever sees the rate also sees the seconds.
UINT32 rate()
{
    return std::atomic_ref<UINT32>(ppcTixPerSec).load(std::memory_order_acquire);
}

// Float to unsigned as the processor's compiler does it: values of 2^31 and
// above through the upper half; each half saturates like fctiwz.
int32_t truncateToInt32(float f)
{
    if (f != f)
        return INT32_MIN;
    if (f >= 2147483648.0f)
        return INT32_MAX;
    if (f <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(f);
}

UINT32 truncateToUint32(float f)
{
    if (f >= 2147483648.0f)
        return 0x80000000u + static_cast<UINT32>(truncateToInt32(f - 2147483648.0f));
    return static_cast<UINT32>(truncateToInt32(f));
}

}  // namespace

UINT64 timetag()
{
    return vxTimeBase64();
}

UINT32 cpuTime32()
{
    return static_cast<UINT32>(timetag());
}

UINT32 ppcTixPerSecFromCount(UINT32 count)
{
    return ((count + 25000u) / 100000u) * 100000u;
}

void wdtagtimer(_Vx_usr_arg_t step)
{
    if (static_cast<uintptr_t>(step) > 1)
        return;
    // Published for readers in other tasks (the tags are taken on the clock's thread).
    std::atomic_ref<UINT64>(ttArray[step]).store(timetag(), std::memory_order_release);
    if (step == 1) {
        wdStart(measuringWatchdog, sysClkRateGet(), wdtagtimer, 0);
        return;
    }
    UINT32 count = static_cast<UINT32>(ttArray[0]) - static_cast<UINT32>(ttArray[1]);
    UINT32 measured = ppcTixPerSecFromCount(count);
    secondsPerTick = 1.0 / measured;
    std::atomic_ref<UINT32>(ppcTixPerSec).store(measured, std::memory_order_release);
}

void measurePPCtimebase()
{
    WDOG_ID wid = nullptr;
    // Two first callers at once: one measures, the other waits for its result.
    if (!measuringStarted.exchange(true)) {
        wid = wdCreate();
        SYS_ASSERT(wid);
        measuringWatchdog = wid;
        // The first tick's wait lines the measured second up with the clock.
        wdStart(wid, 1, wdtagtimer, 1);
    }
    do {
        taskDelay(sysClkRateGet() + 2);
    } while (rate() == 0);
    if (wid != nullptr) {
        STATUS deleteResult = wdDelete(wid);
        SYS_ASSERT(OK == deleteResult);
    }
}

double tagdelta(UINT64 start, UINT64 end)
{
    if (rate() == 0)
        measurePPCtimebase();
    UINT32 ticks = static_cast<UINT32>(end) - static_cast<UINT32>(start);
    return ticks * secondsPerTick;
}

void getNprint_tagdelta(const char* label, UINT64 start)
{
    char seconds[40];
    std::snprintf(seconds, sizeof seconds, "%.10g", tagdelta(start, timetag()));
    SYS_syncLogMsg("%s elapsed time = %s\n", reinterpret_cast<_Vx_usr_arg_t>(label),
                   reinterpret_cast<_Vx_usr_arg_t>(seconds));
}

UINT64 futureTag(float seconds)
{
    UINT64 now = timetag();
    float ticks = seconds * static_cast<float>(rate());
    return now + truncateToUint32(ticks);
}

void wasteMicroseconds(UINT32 microseconds)
{
    // The time base runs at 16.5 ticks per microsecond.
    UINT64 target = (UINT64{33} * microseconds) >> 1;
    vxTimeBaseWaitUntil(timetag() + target);
}

SHELL_FUNC(measurePPCtimebase);
SHELL_FUNC(getNprint_tagdelta);
SHELL_VAR(ppcTixPerSec);

UINT32 realTimeSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<UINT32>(now.tv_sec);
}
