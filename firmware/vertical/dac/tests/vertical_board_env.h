// The simulated board with the devices the vertical paths drive (relays,
// preamplifiers, DAC chain, the co-processor's control voltages), an event log in a
// scratch folder and a probe monitor; every constant uncalibrated.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "acqproc_sim.h"
#include "diagnostics/event_logger.h"
#include "diagnostics/vert_cal_tables.h"
#include "platform/hw/acq_proc_link.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_init.h"
#include "platform/tests/run_in_task.h"
#include "serial_trace.h"
#include "vertical/probe_monitor.h"

namespace vtest {

template <typename F>
bool eventually(F cond, int patienceMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    while (!cond() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return cond();
}

inline fwtest::LogCapture* logs = nullptr;

class BoardEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        logs = new fwtest::LogCapture;
        hwtest::prepareBoard();
        acqprocSimInstall();
        acqprocSimReset();
        raxRequireInitOf(&GTL);   // installs the co-processor link
        raxRequireInitOf(&DAC);
        raxRequireInitOf(&Attenuator);
        raxRequireInitOf(&Preamp);
        controlAcqProcReports(2, 1);   // control voltages report when settled
        ASSERT_TRUE(eventually([] { return (acqprocSimReportMask() & 4) != 0; }));
        char dir[] = "/tmp/vertical-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        logDir = dir;
        EventLoggerPtr = new EventLogger((std::string(dir) + "/").c_str());
        theProbeMonitor = new ProbeMonitor;
        vertCalTablesReset();
    }
    // The event log's folder goes with the run.
    void TearDown() override { std::filesystem::remove_all(logDir); }

private:
    std::string logDir;
};

}  // namespace vtest
