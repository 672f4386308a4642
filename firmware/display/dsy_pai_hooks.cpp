#include "display/dsy_pai_hooks.h"

#include <cstdint>

#include "display/dsy_zvh.h"
#include "platform/hw/bus_access.h"

namespace {

constexpr UINT32 kAcknowledgeAndMaskAll = 0xFFFF;
constexpr UINT32 kImageDoneSource = 0x40;

UINT32 dsyWord(UINT32 word) { return DSY_BUS_BASE + 4 * word; }

}  // namespace

void dsyIntrHdlr()
{
    const UINT32 pending = (readFromPCI(dsyWord(DSY_INTR_MASK_WORD)) >> 8) & 0xFF;
    storeToPCI(dsyWord(DSY_INTR_MASK_WORD), kAcknowledgeAndMaskAll);
    if (pending & kImageDoneSource)
        dsyDIMTransferEnded();
}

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
