// The whole interleave calibration against a small board of the test's own behind
// the calibration services: each pipe samples a sine late by its slot's hidden
// error less (phase constant - 2048) / 4.5 ps. Every mode converges onto its pipe
// corrections; buffers held by another analysis, or that waveform memory cannot
// supply, fail the run without touching a constant.
#include "digitizer/dig_self_cal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../../vertical/tests/vert_up_record.h"
#include "acqboard_registers.h"
#include "acqproc_sim.h"
#include "acquisition/acq_setup_records.h"
#include "diagnostics/vert_cal_tables.h"
#include "digitizer/dig_cal_services.h"
#include "digitizer/ebits.h"
#include "digitizer/track_hold.h"
#include "hw_db_fixture.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/rtl_mapper_helper.h"
#include "platform/hw/daculator_chain.h"
#include "platform/hw/device_table_atod.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "platform/tests/run_in_task.h"
#include "platform/time_tag.h"
#include "platform/wfm_mem.h"
#include "tickLib.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Each slot keeps the same hidden error in every mode, so the constants a mode needs depend on
// which slots its channels take. Only differences between pipes of one channel matter to the
// convergence check, which measures against their mean.
constexpr double kHidden[8] = {9.0, -6.0, 4.5, -8.0, 7.0, -3.5, 11.0, -7.5};   // ps, by slot
constexpr double kSignalHz = 97.3e6;

// Bumped by the hooks that SetUp installs. They sit at namespace scope because those lambdas
// capture nothing.
int setups = 0, lastSource = -1, forces = 0, ends = 0;

// How late pipe j of the mode's channel index i samples now.
double delayPs(int32_t mode, int32_t cls, int32_t i, int32_t j)
{
    // In class 0, pipe 0 of channel index 2 is entry 2 * 2 + 0 = 4 of the order table, which is
    // slot 3. With its constant at 2048 it samples -8.0 ps late; at 2057 the extra 9 counts take
    // off 2 ps, giving -10.0.
    const int32_t slot = dacOrderPerMode[cls][dacsPerChan[cls] * i + j];
    return kHidden[slot] - (cc_acqIlvCons[mode][slot] - 2048) / 4.5;
}

// The constants are read afresh for each record, so a correction stored after one attempt shows in
// the next and closes the calibration loop.
int16_t* fakeRecord(int32_t chan, int32_t connection, int32_t, int32_t, int16_t* buffer)
{
    const int32_t cls = ilvClassOf(connection);
    int32_t index = -1;
    for (int32_t i = 0; i < numChanPerMode[cls]; ++i)
        if (getChanNum(connection, i) == chan)
            index = i;
    // A channel the mode does not calibrate gets no record.
    if (index < 0)
        return nullptr;
    const int32_t p = dacsPerChan[cls];
    // Pipes share the 800 ps period evenly: two pipes give 400 ps between samples, eight give 100
    // ps. Sample n comes from pipe n % p.
    const double samplePs = 800.0 / p;
    for (int32_t n = 0; n < tSetup.acqRecordPoints; ++n) {
        const double ps = n * samplePs + delayPs(connection, cls, index, n % p);
        // Signed levels around 0, as records hold them.
        const double level = 25000 * std::sin(2 * kPi * kSignalHz * ps * 1e-12) + 40 * std::sin(0.7 * n * n);
        // The peak of 25040 fits 16 bits. Near a zero crossing 1 ps of delay is worth about 15
        // levels, and the ripple depends on n alone, so records repeat exactly.
        buffer[n] = static_cast<int16_t>(std::lround(level));
    }
    return buffer;
}

class InterleaveRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ppcTixPerSec = TIME_BASE_HZ;
        raxInit();
        initSysWaiter();
        initDaculator(theChains, 1);
        acqboardRegistersInstall();
        acqprocSimInstall();
        acqprocSimReset();
        for (const RaxDevice* d : {&DAC, &DEMUX, &ATOD})
            raxRequireInitOf(d);
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
        rtlHandshakeHookup();
        verttest::installRecordingUpQueues();
        TheAcqConsFuncDataDispatcher.optimize();
        hwtest::startDatabase(8 << 20);
        if (!wfmMemInitialized)   // once per program, with its database
            wfmMemInit(0);
    }
    void SetUp() override
    {
        // A fatal failure here skips the test body, as SetUpTestSuite does not check that waveform
        // memory came up.
        ASSERT_TRUE(wfmMemInitialized);
        // Puts the constants back to 2048; a table left converged by an earlier test would hide
        // the errors this one must remove.
        vertCalTablesReset();
        digCalServices.forceTrigger = [] { ++forces; return 0; };
        digCalServices.channelRecord = &fakeRecord;
        digCalServices.interleaveSetup = [](int32_t source) { ++setups, lastSource = source; };
        digCalServices.interleaveEnd = [] { ++ends; };
        tSetup.acqRecordPoints = 25000;
        setups = forces = ends = 0;
        interleaveDebug = 0;
        // Baseline for the comparison in TearDown, so a test must free whatever it allocated
        // before it ends.
        freeBefore = wfmMemPartFindMax();
    }
    void TearDown() override
    {
        EXPECT_EQ(freeBefore, wfmMemPartFindMax()) << "buffers left allocated";
        vertCalTablesReset();
        verttest::upTaken();
    }
    static int32_t run()
    {
        // Neither 0 nor 1, so a task that does not finish cannot pass for a result.
        int32_t result = -1;
        EXPECT_TRUE(fwtest::runInTask([&] { result = interleaveCal(1); }, 300000));
        return result;
    }
    int freeBefore = 0;
};

TEST_F(InterleaveRun, EveryModeConvergesOntoItsPipeCorrections)
{
    EXPECT_EQ(0, run());
    EXPECT_EQ(1, setups);
    EXPECT_EQ(1, lastSource);
    EXPECT_GE(forces, 2 * ILV_MODES) << "the hidden errors need a second attempt in every mode";
    for (int32_t mode = 0; mode < ILV_MODES; ++mode) {
        const int32_t cls = ilvClassOf(mode);
        EXPECT_EQ(0, ilvModeFailed[mode]) << "mode " << mode;
        for (int32_t i = 0; i < numChanPerMode[cls]; ++i) {
            const int32_t p = dacsPerChan[cls];
            // A delay common to all pipes of a channel is no interleave error, hence the mean as
            // reference. In mode 23, with corrections of 50 and -50 ps, pipe 0 must settle 50 ps
            // later than the mean and pipe 1 50 ps earlier.
            double mean = 0;
            for (int32_t j = 0; j < p; ++j)
                mean += delayPs(mode, cls, i, j) / p;
            // Converged: each pipe's error (mean - delay) cancels its correction.
            for (int32_t j = 0; j < p; ++j)
                EXPECT_NEAR(-decimateCorrection[cls][p * i + j], mean - delayPs(mode, cls, i, j), 3.2)
                    << "mode " << mode << ", channel index " << i << ", pipe " << j;
        }
    }
    // A pointer left set would make the next run take the buffers for held.
    EXPECT_EQ(nullptr, input_data);
}

// A measurement from the shell gives the channels back, whatever its outcome.
TEST_F(InterleaveRun, TestInterleaveEndsTheCalibrationSetUpItMade)
{
    struct Case {
        int32_t mode, result;
    };
    for (const Case c : {Case{7, 0}, Case{25, 1}}) {
        SCOPED_TRACE(c.mode);
        // SetUp runs once for both cases, so the counts restart here.
        setups = ends = 0;
        int32_t result = -1;
        ASSERT_TRUE(fwtest::runInTask([&] { result = testInterleave(c.mode, 1); }, 300000));
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(1, setups);
        EXPECT_EQ(1, ends);
        EXPECT_EQ(0, interleaveDebug);
    }
}

TEST_F(InterleaveRun, HeldOrMissingBuffersFailTheRunUntouched)
{
    std::vector<float> held(10);
    input_data = held.data();
    EXPECT_EQ(1, run());
    EXPECT_EQ(held.data(), input_data) << "another analysis's buffers were taken";
    // Otherwise the second run would fail for the held buffers again and not reach the allocation.
    input_data = nullptr;
    for (int32_t mode = 0; mode < ILV_MODES; ++mode)
        EXPECT_EQ(1, ilvModeFailed[mode]);
    EXPECT_EQ(0, forces) << "nothing was acquired";

    // Waveform memory spent: no buffer is kept, no constant moves.
    std::vector<void*> blocks;
    void* b = nullptr;
    // Less than 64 KiB may remain free when the loop stops.
    while (wfmMemAlloc(64 * 1024, &b) == 0)
        blocks.push_back(b);
    EXPECT_EQ(1, run());
    // Not cleared since the first run, so this covers both.
    EXPECT_EQ(0, forces);
    for (void* block : blocks)
        wfmMemFree(block);
    EXPECT_EQ(nullptr, input_data);
    EXPECT_EQ(2048, cc_acqIlvCons[7][0]);
}

}  // namespace
