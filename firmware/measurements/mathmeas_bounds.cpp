// Index checks of the measurement library: a histogram index relative to the
// middle bin and a record index, each a fatal measurement error outside.
#include <cstdint>

#include "measurements/meas_library.h"
#include "platform/log/sys_assert.h"

#define BOUNDS_ASSERT(expr)                                                                    \
    ((expr) ? static_cast<void>(0)                                                             \
            : __assert("Assertion failed: " #expr ", file measurements/mathmeas_bounds, line " \
                       SYS_ASSERT_STR(__LINE__) "\n"))

int32_t histbound(int32_t i)
{
    if (i >= -129 && i <= 130)
        return i + 129;
    BOUNDS_ASSERT(Measurements::measurementFatalError("histogram index out of bounds", 0));
    return 0;
}

int32_t wfmbound(int32_t i, int32_t last)
{
    if (i >= 0 && i <= last)
        return i;
    BOUNDS_ASSERT(Measurements::measurementFatalError("waveform index out of bounds", 0));
    return 0;
}
