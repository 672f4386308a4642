// Probe codes as the co-processor reports them reach the monitor: identify button,
// service request and stored code.
#include "vertical/probe_monitor.h"

#include <gtest/gtest.h>

#include "platform/hw/acq_proc_link.h"
#include "platform/tests/run_in_task.h"

namespace {

TEST(ProbeMonitor, CodesButtonsAndServiceRequests)
{
    fwtest::LogCapture logs;
    theProbeMonitor = new ProbeMonitor;
    EXPECT_EQ(receiveNewProbecode, installAcqMsgHandler(9, receiveNewProbecode));
    EXPECT_EQ(PROBECODE_NONE, theProbeMonitor->probecodeAt(0));

    struct Step {
        int port, code;
        UINT8 stored;
        bool button, request, woken;
    } steps[] = {
        {1, 12, 12, false, false, true},
        {1, 11, 11, false, true, true},    // 11 after 12: service request
        {1, 11, 11, false, false, true},
        {1, 1, 11, true, false, false},    // identify button: code kept, nobody woken
        {1, 40, 40, false, false, true},
        {3, 11, 11, false, false, true},   // 11 without 12 before it
    };
    for (const Step& s : steps) {
        UINT8 message[2] = {static_cast<UINT8>(s.port), static_cast<UINT8>(s.code)};
        receiveNewProbecode(message);
        EXPECT_EQ(s.stored, theProbeMonitor->probecodeAt(s.port)) << s.code;
        EXPECT_EQ(s.button, theProbeMonitor->idButtonAt(s.port)) << s.code;
        EXPECT_EQ(s.request, theProbeMonitor->serviceRequestAt(s.port)) << s.code;
        EXPECT_EQ(s.woken ? OK : ERROR, semTake(theProbeMonitor->changeSemaphore(), NO_WAIT)) << s.code;
    }
    std::vector<std::string> expected = {"Ch2 Probe SRQ asserted.\n", "Ch2 Probe SRQ de-asserted.\n",
                                         "Ch2 Probe ID button asserted.\n", "Ch2 Probe ID button released.\n"};
    EXPECT_EQ(expected, logs.lines());
}

}  // namespace
