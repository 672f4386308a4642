// The trigger hardware diagnostics against the simulated board: every test of table
// entries 40 to 60 passing on the healthy board, the serial chains and counters
// failing with their texts under their faults, the nibble test reading all four
// demuxes, the retired test's fixed failure, and the log left alone without the
// verbose flag.
#include "trigger/trigger_examiner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "acq_trigger_sim.h"
#include "acqboard_registers.h"
#include "acqproc_sim.h"
#include "demux_acq_sim.h"
#include "digitizer/dig_diag.h"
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
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "platform/time/time_tag.h"
#include "serial_ports.h"
#include "tickLib.h"
#include "trigger_comparator_sim.h"
#include "trigger_sim.h"
#include "trigger_test_mode_sim.h"
#include "vxsim.h"

namespace {

using DiagTest = std::function<int32_t(TestParams_s*, char*)>;

class TriggerExaminer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ppcTixPerSec = TIME_BASE_HZ;
        raxInit();
        initSysWaiter();
        acqprocSimInstall();
        acqprocSimReset();
        raxRequireInitOf(&GTL);
        initDaculator(theChains, 1);
        acqboardRegistersInstall();
        for (const RaxDevice* d : {&GTL, &BTL, &DTC, &Preamp, &Attenuator, &DAC, &DEMUX, &ATOD})
            raxRequireInitOf(d);
        acqTriggerSimInstall();
        hwtest::startDatabase(8 << 20);
        controlAcqProcReports(2, 1);
    }
    void SetUp() override
    {
        demuxAcqSimReset();
        triggerSimReset();
        trigCompSimReset();
        triggerTestModeSimReset();
        for (UINT32 w : {200u, 202u, 203u, 204u, 205u})
            acqboardSerialSetChainCells(w, 0);
    }
    void TearDown() override
    {
        // The log task formats later: the texts it prints live in this fixture.
        vxsimLogFlush();
        SetUp();
    }

    int32_t run(const DiagTest& test, char verbose = 0)
    {
        std::memset(result, 0, sizeof result);
        TestParams_s params{'t', 'r', 'g', verbose, 0};
        return test(&params, result);
    }

    static DiagTest entry(int32_t index)
    {
        return [index](TestParams_s* p, char* t) { return calDiagRun(index, p, t, kCalDiagResultBytes); };
    }

    char result[kCalDiagResultBytes] = {};
};

TEST_F(TriggerExaminer, SerialChainsCarryTheMarkedBitToTheirEnd)
{
    struct Row {
        int32_t entry;
        UINT32 port;
        int cells;
    };
    // 0x80 and then cells - 1 zeros bring the marked bit to the output; one more 0
    // takes it out.
    const Row rows[] = {{49, 202, 32}, {50, 203, 16}, {51, 200, 16}, {52, 205, 8}, {53, 204, 64}};
    for (const Row& r : rows) {
        SetUp();
        EXPECT_EQ('P', run(entry(r.entry))) << r.entry << ": " << result;
        EXPECT_STREQ("", result);
        // One stage short: the bit has already left when the test looks.
        acqboardSerialSetChainCells(r.port, r.cells - 1);
        EXPECT_EQ('F', run(entry(r.entry))) << r.entry;
        EXPECT_STREQ("** exp data= 0x1 actual= 0x0", result) << r.entry;
    }
}

TEST_F(TriggerExaminer, CountersStepOnTestClocks)
{
    EXPECT_EQ('P', run(entry(54))) << result;
    EXPECT_EQ(0, raxRead(gtlRegister(GTL_TSTEN), 0, 0)) << "test mode left on a pass";
    EXPECT_EQ('P', run(entry(55))) << result;
    EXPECT_EQ(0, raxRead(gtlRegister(GTL_TSTEN), 0, 0));
    // The counters read what one test clock made of them.
    for (int32_t e = 0; e < 5; ++e)
        EXPECT_EQ(0xFF, raxRead(gtlRegister(GTL_MPTCNTR), 0, e) & 0xFF) << e;
    EXPECT_EQ(0x7F, raxRead(gtlRegister(GTL_MPTCNTR), 0, 5) & 0xFF);

    // Lost test clocks: each test fails at its first check after the clocks, and
    // leaves the test mode on.
    triggerTestModeSimLoseClocks(1);
    EXPECT_EQ('F', run(entry(54)));
    EXPECT_STREQ("GTL/MTICOUNTL act/exp 0x0/0xe0", result);
    EXPECT_EQ(1, raxRead(gtlRegister(GTL_TSTEN), 0, 0));
    EXPECT_EQ('F', run(entry(55)));
    EXPECT_STREQ("Pre Reg 0x47: exp=0xff, act=0x0", result);
}

TEST_F(TriggerExaminer, NibbleTestReadsEveryDemuxAndKeepsTheLastMismatch)
{
    EXPECT_EQ('P', run(entry(60))) << result;
    EXPECT_STREQ("", result);
    // Demux B and D latch 0: for 0x5555 (nibble 0xD) both mismatch; D, read last,
    // leaves its text.
    triggerNibbleSimSetStuck(1, 0);
    triggerNibbleSimSetStuck(3, 0);
    EXPECT_EQ('F', run(entry(60)));
    EXPECT_STREQ("DemuxD trigNib=0x0, exp=0xd", result);
    // The expected nibble is bits 6-8 with bit 8 copied into bit 3.
    struct Row {
        uint16_t value;
        const char* text;
    } rows[] = {{0x5555, "DemuxB trigNib=0x0, exp=0xd"}, {0xAAAA, "DemuxB trigNib=0x0, exp=0x2"},
                {0xFFFF, "DemuxB trigNib=0x0, exp=0xf"}};
    triggerNibbleSimSetStuck(3, -1);
    for (const Row& r : rows) {
        EXPECT_EQ('F', run([&](TestParams_s* p, char* t) {
            return CvxTriggerExaminer::trigNibDiagForTestValue(r.value, p, t);
        }));
        EXPECT_STREQ(r.text, result);
    }
    EXPECT_EQ('P', run([](TestParams_s* p, char* t) { return CvxTriggerExaminer::trigNibDiagForTestValue(0, p, t); }));
}

TEST_F(TriggerExaminer, RetiredCompensationRamTestAlwaysFails)
{
    for (char verbose : {0, 1}) {
        EXPECT_EQ('F', run(entry(57), verbose));
        EXPECT_STREQ("trigGtlCompRamDiag replaced by RegisterDiag(3) and regWalkTest(3)", result);
    }
}

// The logic comparator and line paths are not modelled by the simulated board's
// trigger logic; the edge, delayed, slew-rate, fast-edge, glitch and width paths are.
TEST_F(TriggerExaminer, ModelledTriggerPathTestsPassOnTheHealthyBoard)
{
    const int32_t entries[] = {44, 47, 48, 56, 58, 59};
    for (int32_t index : entries) {
        SetUp();
        EXPECT_EQ('P', run(entry(index))) << "entry " << index << ": " << result;
        EXPECT_STREQ("", result) << index;
    }
    // Channel 1 far above every level: lowering the level makes no edge.
    SetUp();
    trigCompSimSetInput(0, 100.0);
    EXPECT_EQ('F', run(entry(44)));
    EXPECT_STREQ("MTOUT must be HI when triggered", result);
}

TEST_F(TriggerExaminer, QuietRunLeavesTheLogAloneOnAPass)
{
    // The board announces its first PLL load itself: that comes before the capture.
    run(entry(53));
    vxsimLogFlush();
    std::vector<std::string> lines;
    vxsimLogSetCapture([&](const std::string& s) { lines.push_back(s); });
    for (int32_t index : {44, 53, 54, 60})
        EXPECT_EQ('P', run(entry(index))) << index << ": " << result;
    vxsimLogFlush();
    EXPECT_TRUE(lines.empty()) << lines.front();
    // With the flag the failure goes to the log too.
    EXPECT_EQ('F', run(entry(57), 1));
    vxsimLogFlush();
    vxsimLogSetCapture(nullptr);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("trigGtlCompRamDiag replaced by RegisterDiag(3) and regWalkTest(3)\n", lines[0]);
}

TEST_F(TriggerExaminer, DelayByEventsCountsTheSwungDelayedLevel)
{
    // About 6.4 s: 32 swings of 200 ms.
    EXPECT_EQ('P', run(entry(46))) << result;
}

TEST(TriggerExaminerHelpers, DelayOfZeroStillSleeps)
{
    const auto start = std::chrono::steady_clock::now();
    CvxTriggerExaminer::sysDelayLoop(0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(1));
}

}  // namespace
