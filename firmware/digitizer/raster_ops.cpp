#include "digitizer/raster_ops.h"

#include "digitizer/dsp_port.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/time_tag.h"
#include "shellSym.h"

namespace {

constexpr int32_t kAllDemuxes = 15;

// The broadcast instance 0 for all four, else each selected demultiplexer.
template <typename F>
void forMask(int32_t mask, F f)
{
    if ((mask & kAllDemuxes) == kAllDemuxes) {
        f(0);
        return;
    }
    for (int k = 0; k < 4; ++k)
        if (mask & (1 << k))
            f(k + 1);
}

void setRasterOp(int32_t mask, int32_t op)
{
    forMask(mask, [op](int instance) {
        const int32_t now = raxRead(demuxRegister(DEMUX_RASTCTRL), instance, 0);
        raxWrite(demuxRegister(DEMUX_RASTCTRL), instance, 0, (now | op) & 0xFFFF, nullptr);
    });
}

}  // namespace

void zvhWait() { wasteMicroseconds(static_cast<UINT32>(pdWait)); }

void startDma(int32_t mask) { setRasterOp(mask, RAST_OP_DMA); }

void callTpos(int32_t mask) { setRasterOp(mask, RAST_OP_TPOS); }

void rastKill(int32_t mask)
{
    zvhWait();
    forMask(mask, [](int instance) {
        const int32_t now = raxRead(demuxRegister(DEMUX_RASTCTRL), instance, 0);
        raxWrite(demuxRegister(DEMUX_RASTCTRL), instance, 0, now & ~(RAST_OP_DMA | RAST_OP_TPOS) & 0xFFFF, nullptr);
    });
}

SHELL_FUNC(zvhWait);
SHELL_FUNC(startDma);
SHELL_FUNC(callTpos);
SHELL_FUNC(rastKill);
