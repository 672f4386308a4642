// Test support: the simulated board's registers, demultiplexer DSPs and
// co-processor, with the GTL, BTL and DAC chains initialised, as the
// time-interpolator compensation loads need them.
#pragma once

#include "acqboard_registers.h"
#include "acqproc_sim.h"
#include "demux_dsp_sim.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"

namespace digtest {

inline void prepareGtlChains()
{
    raxInit();
    initSysWaiter();
    acqboardRegistersInstall();
    demuxDspSimInstall();
    acqprocSimInstall();
    acqprocSimReset();
    raxRequireInitOf(&GTL);
    raxRequireInitOf(&BTL);
    raxRequireInitOf(&DAC);
}

}  // namespace digtest
