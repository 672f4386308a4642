#include "digitizer/dig_queue.h"

#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"

namespace {

constexpr int32_t kAllDemuxes = 15;

void writeQueue(int32_t instance, uint32_t start, uint32_t stop)
{
    raxWrite(demuxRegister(DEMUX_AGSTARTLSB), instance, 0, static_cast<int32_t>(start & 0xFFFF), nullptr);
    raxWrite(demuxRegister(DEMUX_AGSTARTMSB), instance, 0, static_cast<int32_t>((start >> 16) & 7), nullptr);
    raxWrite(demuxRegister(DEMUX_AGSTOPLSB), instance, 0, static_cast<int32_t>(stop & 0xFFFF), nullptr);
    raxWrite(demuxRegister(DEMUX_AGSTOPMSB), instance, 0, static_cast<int32_t>((stop >> 16) & 7), nullptr);
}

}  // namespace

void digQueueStartStopRegisters(int32_t mask, uint32_t start, uint32_t stop)
{
    if ((mask & kAllDemuxes) == kAllDemuxes) {
        writeQueue(0, start, stop);
        return;
    }
    for (int k = 0; k < 4; ++k)
        if (mask & (1 << k))
            writeQueue(k + 1, start, stop);
}

SHELL_FUNC(digQueueStartStopRegisters);
