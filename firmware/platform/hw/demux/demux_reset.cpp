#include "platform/hw/demux_reset.h"

#include "platform/hw/bus_access.h"

void pulseDemuxReset()
{
    constexpr uint32_t kBroadcastResetWord = 0x80124000 + 4 * 31;
    storeToPCI(kBroadcastResetWord, 4);
    storeToPCI(kBroadcastResetWord, 0);
}
