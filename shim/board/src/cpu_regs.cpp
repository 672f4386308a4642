// The processor's machine state register (MSR) and floating-point status and
// control register (FPSCR), kept per task: each kernel task is one host thread,
// so they are thread-local values.
//
// The FPSCR's rounding field is the host thread's rounding mode (fesetround), so
// a task that sets it really rounds that way, and reading it reports what the
// thread does. Exception enables and the MSR's exception mode are recorded only:
// the processor traps per task and only under a non-zero mode, while enabling
// host traps (feenableexcept) would raise SIGFPE against the whole process.
#include <cfenv>

#include "sysLib.h"

namespace {

constexpr UINT32 kMsrFloatingPointAvailable = 0x2000;
constexpr UINT32 kFpscrRoundingMask = 0x3;

thread_local UINT32 msr = kMsrFloatingPointAvailable;
thread_local UINT32 fpscr = 0;

int hostRounding(UINT32 rn)
{
    switch (rn & kFpscrRoundingMask) {
    case 1: return FE_TOWARDZERO;
    case 2: return FE_UPWARD;
    case 3: return FE_DOWNWARD;
    default: return FE_TONEAREST;
    }
}

UINT32 roundingOfHost()
{
    switch (std::fegetround()) {
    case FE_TOWARDZERO: return 1;
    case FE_UPWARD: return 2;
    case FE_DOWNWARD: return 3;
    default: return 0;
    }
}

}  // namespace

UINT32 vxMsrGet()
{
    return msr;
}

void vxMsrSet(UINT32 value)
{
    msr = value;
}

UINT32 vxFpscrGet()
{
    return (fpscr & ~kFpscrRoundingMask) | roundingOfHost();
}

void vxFpscrSet(UINT32 value)
{
    fpscr = value;
    std::fesetround(hostRounding(value));
}
