// Reads and writes of one demultiplexer's registers (instance 1 to 4, 0 for all),
// as the digitizer's modules reach them.
#pragma once
#include <cstdint>

#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"

namespace demuxio {

inline int32_t rd(DemuxRegisterIndex r, int32_t instance, int32_t member = 0)
{
    return raxRead(demuxRegister(r), instance, member);
}

inline void wr(DemuxRegisterIndex r, int32_t instance, int32_t value)
{
    raxWrite(demuxRegister(r), instance, 0, value, nullptr);
}

}  // namespace demuxio
