// Test support for the hardware diagnostics: the simulated board brought up once per
// test program (the register layer with the co-processor link, the DAC chains, every
// device the diagnostics touch, the acquisition trigger and a small database) and a
// fixture that runs one diagnostic with a cleared result text, its console captured.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "acq_trigger_sim.h"
#include "acqboard_registers.h"
#include "acqproc_sim.h"
#include "diagnostics/diag_func_table.h"
#include "hw_db_fixture.h"
#include "platform/hw/acq_proc_link.h"
#include "platform/hw/daculator_chain.h"
#include "platform/hw/device_table_atod.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "platform/time/time_tag.h"
#include "tickLib.h"
#include "vxsim.h"

namespace diagtest {

using DiagTest = std::function<int32_t(TestParams_s*, char*)>;

// Once per program: a second database start would find the first one's.
inline void bringUpBoard()
{
    static bool up = false;
    if (up)
        return;
    up = true;
    ppcTixPerSec = TIME_BASE_HZ;
    raxInit();
    initSysWaiter();
    acqprocSimInstall();
    acqprocSimReset();
    raxRequireInitOf(&GTL);   // installs the co-processor link
    initDaculator(theChains, 1);
    acqboardRegistersInstall();
    for (const RaxDevice* d : {&GTL, &BTL, &DTC, &Preamp, &Attenuator, &DAC, &DEMUX, &ATOD})
        raxRequireInitOf(d);
    acqTriggerSimInstall();
    hwtest::startDatabase(8 << 20);
    controlAcqProcReports(2, 1);   // control voltages report when settled
}

// A diagnostic through its function-table entry.
inline DiagTest entry(int32_t index)
{
    return [index](TestParams_s* p, char* t) { return calDiagRun(index, p, t, kCalDiagResultBytes); };
}

class DiagBoardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bringUpBoard(); }

    // Runs the test with the verbose byte given; its console lines land in `console`.
    int32_t run(const DiagTest& test, char verbose = 0)
    {
        std::memset(result, 0, sizeof result);
        params.verbose = verbose;
        // The log task prints later: what earlier steps queued goes out first, and
        // what this test queued lands in its own console.
        vxsimLogFlush();
        testing::internal::CaptureStdout();
        const int32_t r = test(&params, result);
        vxsimLogFlush();
        console = testing::internal::GetCapturedStdout();
        return r;
    }

    TestParams_s params{'d', 'i', 'g', 0, 0};
    char result[kCalDiagResultBytes] = {};
    std::string console;
};

}  // namespace diagtest
