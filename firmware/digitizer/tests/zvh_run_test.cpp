// Fast raster run control against the simulated demuxes: the display hand-shake with
// and without manual transfers, the acquisition counts the DSPs keep, the debugger
// hand-shake of the shell.
#include "digitizer/zvh_raster.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "acqboard_registers.h"
#include "acquisition/engine/move_acq.h"
#include "acquisition/horizontal/acq_setup_records.h"
#include "demux_dsp_sim.h"
#include "demux_raster_sim.h"
#include "digitizer/raster_ops.h"
#include "digitizer/zvh_setup.h"
#include "digitizer/zvh_state.h"
#include "executive/src/rtl_signal_bridge.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "platform/inventory/hw_account.h"
#include "tickLib.h"

namespace {

// Runs the display hand-shake, the abort path and the acquisition counting while the test plays
// the demuxes, the display and the debugger shell. Simulated DSP registers and demux requests are
// the input; return values, zvhState, acqStats, RDT_inputAvailAck and zvhSpinLock show the
// outcome. The counters of messages sent are not reset by the fixture, so tests compare them with
// a value read just before the call. Only the debugger test needs a second thread, because there
// the hand-shake blocks until it is released.
constexpr int32_t kYt = 0x000E0004;
constexpr int32_t kXy = 0x000DC004;

// Waits for a condition another thread brings about (generous: 10 s).
template <typename F>
bool eventually(F f)
{
    // The steady clock keeps the deadline independent of changes to the system time. The condition
    // is evaluated on the calling thread, so whatever it reads must be safe to share with the
    // thread that changes it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!f()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ZvhRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        initSysWaiter();
        acqboardRegistersInstall();
        demuxDspSimInstall();
        rastKill(15);
        demuxRasterSimReset();
        // At rate 0 the simulator adds no acquisitions by itself, so the exact counts expected
        // below depend only on what a test adds. TearDown sets the rate to 100000 again.
        demuxRasterSimSetAcqRate(0);
        hwAccount.Acq_memActual = 0x800000;
        // Static, so that the address given to initAcqExecPid stays valid after SetUp returns.
        static uint32_t acqCell = 77;
        initAcqExecPid(&acqCell);
        dsyExecExit();
        RDT_inputAvailAck = 0;
        for (int ch = 0; ch < 4; ++ch)
            for (int j = 0; j < TSETUP_DEMUX_IDS; ++j)
                tSetup.chanDemuxIds[ch][j] = j == 0 ? 1 << ch : 0;
        tSetup.chop = 1;
        tSetup.ilvRatio = 1;
        zvhState.dsyMode = kYt;
        zvhState.chansOn = 1;
        zvhState.inputPending = 0;
        zvhState.maxAcqCount = 80000;
        zvhManualXfer = 1;
        zvhSpinLock = 0;
        acqStats = AcqStats{};
    }
    void TearDown() override
    {
        zvhManualXfer = 1;
        zvhSpinLock = 0;
        RDT_inputAvailAck = 0;
        demuxRasterSimKeepRequesting(0, false);
        demuxRasterSimSetAcqRate(100000);
        zvhState.dsyMode = kYt;
    }
};

TEST_F(ZvhRun, WithoutManualTransfersTheHandShakeIsSkippedAndAbortsAreAnsweredHere)
{
    zvhManualXfer = 0;
    // Baseline for the check that the call returns success without sending a ready message.
    const int32_t readies = zvhReadiesSent();
    EXPECT_EQ(1, sendReadyForDIMStartToDisplay());
    EXPECT_EQ(readies, zvhReadiesSent());
    EXPECT_EQ(0, RDT_inputAvailAck.load()) << "nothing signalled";
    const int32_t here = zvhAbortsAnsweredHere();
    const int32_t there = zvhAbortsSentToDisplay();
    sendZvhDsyAbort();
    EXPECT_EQ(here + 1, zvhAbortsAnsweredHere());
    EXPECT_EQ(there, zvhAbortsSentToDisplay());
}

TEST_F(ZvhRun, YtWithoutARequestingDemuxPollsFourTimesThenSignalsInput)
{
    // Four polls have three waits between them, so at least three ticks must pass; a slow host may
    // take more, hence no upper limit. The unsigned difference also holds when the tick counter
    // wraps.
    const ULONG before = tickGet();
    EXPECT_EQ(0, sendReadyForDIMStartToDisplay());
    EXPECT_GE(tickGet() - before, 3u) << "three tick waits between four polls";
    EXPECT_EQ(1, zvhState.inputPending);
    EXPECT_EQ(1, RDT_inputAvailAck.load());

    // A requesting demux: the display is told at once.
    RDT_inputAvailAck = 0;
    // Simulator index 0 is demux 1, the one that belongs to the enabled channel 1. The pending
    // flag left at 1 by the first call must also be cleared.
    demuxRasterSimKeepRequesting(0, true);
    const int32_t readies = zvhReadiesSent();
    EXPECT_EQ(1, sendReadyForDIMStartToDisplay());
    EXPECT_EQ(0, zvhState.inputPending);
    EXPECT_EQ(readies + 1, zvhReadiesSent());
}

TEST_F(ZvhRun, AStopAddsTheCountsOfBothDigitizersOfTheFirstChannel)
{
    // Channel 1 now owns demuxes 1 and 2. Channel 2 gives up its entry so that demux 2 is not
    // claimed twice.
    tSetup.chanDemuxIds[0][1] = 2;
    tSetup.chanDemuxIds[1][0] = 0;
    // The counters the DSPs hold: 100 and 250 acquisitions since the load.
    demuxDspSimSetRegister(0, 0x22, 80000 - 100);
    demuxDspSimSetRegister(1, 0x22, 80000 - 250);
    // A demux that channel 1 does not own: its 999 must stay out of the sum, 1000 + 100 + 250 =
    // 1350.
    demuxDspSimSetRegister(2, 0x22, 80000 - 999);
    acqStats.acqCount = 1000;
    updateZvhAcqCountsAtStop();
    EXPECT_EQ(1350u, acqStats.acqCount);
    // The raw register value comes back here, not the number of acquisitions. Id 2 is simulator
    // index 1.
    EXPECT_EQ(80000 - 250, readAcqCountForDmux(2, 0));

    acqSetup.accumResetRequest = 1;
    // Serving the request zeroes the total and also takes the request back, so it acts once.
    zvhClearFlagsIfReset();
    EXPECT_EQ(0u, acqStats.acqCount);
    EXPECT_EQ(0, acqSetup.accumResetRequest);
}

TEST_F(ZvhRun, TheCountSemaphoreAddsTheMaximumOnceEachTimeTheCounterPassesZero)
{
    setupDemuxForZvh(18, 0, 1, 6336, 5000);
    // Must be set before startGss, which loads the DSP counter from it.
    zvhState.maxAcqCount = 1000;
    startGss(1);
    EXPECT_EQ(1000, readAcqCountForDmux(1, 0)) << "loaded when the sequencer started";
    // The counter runs down from 1000 and reloads at zero: 2500 acquisitions pass zero twice and
    // leave 500. The semaphore records only that zero was passed, not how often, so the next check
    // yields 1000 once and then 0.
    demuxRasterSimAddAcquisitions(0, 2500);
    EXPECT_EQ(500, readAcqCountForDmux(1, 0));
    EXPECT_EQ(1000, checkSemaphoreThenReturnAcqCountForDmux(1, 1000));
    EXPECT_EQ(0, checkSemaphoreThenReturnAcqCountForDmux(1, 1000)) << "taken back";
    updateZvhAcqCounts();
    EXPECT_EQ(0u, acqStats.acqCount);
    // From 500 left, 600 more pass zero once and leave 900. That adds 1000 to the total, and
    // readAcqCount gives 1000 - 900 = 100.
    demuxRasterSimAddAcquisitions(0, 600);
    updateZvhAcqCounts();
    EXPECT_EQ(1000u, acqStats.acqCount);
    EXPECT_EQ(100, readAcqCount(1, 1000)) << "3100 since the load: 100 into the fourth round";
}

TEST_F(ZvhRun, TheDebuggerHandShakeHoldsTheExecutorUntilTheShellReleasesIt)
{
    zvhState.dsyMode = kXy;   // straight to the display
    // after is the lock value each release leaves: 1 from getZvhRast, 3 from exitZvhRast. With 3 a
    // later hand-shake no longer stops, as the end of the test shows.
    struct Case {
        void (*release)();
        int32_t after;
    };
    for (const Case& c : {Case{getZvhRast, 1}, Case{exitZvhRast, 3}}) {
        armZvhRast();
        std::atomic<bool> done{false};
        std::thread executor([&] {
            sendReadyForDIMStartToDisplay();
            done = true;
        });
        // The value 2 is set from the executor's side once it has reached the hand-shake;
        // releasing earlier would not test the hold.
        ASSERT_TRUE(eventually([] { return zvhSpinLock.load() == 2; }));
        // Gives the executor time to run on, so that a lock that does not hold would show up as
        // done.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(done.load()) << "held in the hand-shake";
        c.release();
        executor.join();
        EXPECT_EQ(c.after, zvhSpinLock.load());
    }
    // Released for good: the next hand-shake passes.
    EXPECT_EQ(1, sendReadyForDIMStartToDisplay());
    EXPECT_EQ(3, zvhSpinLock.load());
}

}  // namespace
