#include "display/dsy_pai_hooks.h"

#include <cstdint>

#include "platform/hw/bus_access.h"

namespace {

UINT32 dsyWord(UINT32 word) { return DSY_BUS_BASE + 4 * word; }

}  // namespace

int dsyTRHandleShortPage(void* samples, int count)
{
    int points = (reinterpret_cast<uintptr_t>(samples) & 3) ? 2 : 4;
    if (count < points)
        points = count < 0 ? 0 : count;
    const auto* sample = static_cast<const UINT16*>(samples);
    for (int k = 0; k < points; ++k)
        storeToPCI(dsyWord(DSY_TRACE_DATA_WORD), sample[k]);
    return points;
}

int dsyDbgFcn2(int code, int value)
{
    (void)value;
    return code;
}
