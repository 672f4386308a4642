// Test helper: the simulated board with the register devices the trigger programs
// (GTL, BTL, DTC, preamplifier, DACs) initialised, once per test program.
#pragma once
#include "acqproc_sim.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_init.h"
#include "serial_trace.h"

namespace trigtest {

inline void prepareTriggerDevices()
{
    static bool once = [] {
        hwtest::prepareBoard();
        acqprocSimInstall();
        acqprocSimReset();
        for (const RaxDevice* device : {&GTL, &BTL, &DTC, &Preamp, &DAC})
            raxRequireInitOf(device);
        return true;
    }();
    (void)once;
}

}  // namespace trigtest
