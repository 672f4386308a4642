// The system clock: ticks and the 16.5 MHz time base, both from CLOCK_MONOTONIC
// counted from kernel start.
#include "tickLib.h"

#include "kernel_internal.h"

namespace {

int64_t nanosSinceStart()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(vxk::Clock::now() -
                                                                vxk::kernel().start)
        .count();
}

// Kernel start is when the library is loaded.
[[maybe_unused]] const bool kernelStarted = (vxk::kernel(), true);

}  // namespace

ULONG tickGet()
{
    vxk::checkpoint();
    return static_cast<ULONG>(nanosSinceStart() * SYS_CLK_RATE / 1000000000);
}

int sysClkRateGet() { return SYS_CLK_RATE; }

UINT64 vxTimeBase64()
{
    vxk::checkpoint();   // tasks spin on it: a suspension or deletion takes effect here
    unsigned __int128 ns = static_cast<unsigned __int128>(nanosSinceStart());
    return static_cast<UINT64>(ns * TIME_BASE_HZ / 1000000000u);
}

void vxTimeBaseGet(UINT32* upper, UINT32* lower)
{
    UINT64 tb = vxTimeBase64();
    if (upper) *upper = static_cast<UINT32>(tb >> 32);
    if (lower) *lower = static_cast<UINT32>(tb);
}
