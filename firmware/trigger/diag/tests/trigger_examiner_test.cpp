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

#include "demux_acq_sim.h"
#include "diag_board_fixture.h"
#include "platform/hw/rax_access.h"
#include "trigger/trig_source.h"
#include "trigger/trig_supervisor.h"
#include "serial_ports.h"
#include "ti_interp_sim.h"
#include "trigger_comparator_sim.h"
#include "trigger_sim.h"
#include "trigger_status_sim.h"
#include "trigger_test_mode_sim.h"
#include "vxsim.h"

namespace {

using diagtest::DiagTest;
using diagtest::entry;

class TriggerExaminer : public diagtest::DiagBoardTest {
protected:
    void SetUp() override
    {
        demuxAcqSimReset();
        triggerSimReset();
        trigCompSimReset();
        triggerTestModeSimReset();
        triggerStatusSimReset();
        tiInterpSimReset();
        for (UINT32 w : {200u, 202u, 203u, 204u, 205u})
            acqboardSerialSetChainCells(w, 0);
    }
    void TearDown() override
    {
        // The log task formats later: the texts it prints live in this fixture.
        vxsimLogFlush();
        SetUp();
    }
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

// Every trigger path test but the delay by events (its own test below) passes on the
// healthy board and fails under its fault with its own text.
TEST_F(TriggerExaminer, TriggerPathTestsPassAndFailUnderTheirFaults)
{
    for (int32_t index : {40, 41, 42, 43, 44, 45, 47, 48, 56, 58, 59}) {
        SetUp();
        EXPECT_EQ('P', run(entry(index))) << "entry " << index << ": " << result;
        EXPECT_STREQ("", result) << index;
    }
    struct Row {
        int32_t entry;
        const char* fault;
        std::function<void()> inject;
        const char* text;
    };
    const auto channelAbove = [](int channel) { return [channel] { trigCompSimSetInput(channel, 100.0); }; };
    // A comparator chip whose output never leaves high, whatever it compares.
    const auto chipStuckHigh = [](int chip) {
        return [chip] {
            for (int input = 0; input < 2; ++input)
                for (int filter = 0; filter < 3; ++filter)
                    trigCompSimSetOffset(chip, input, filter, 10.0);
        };
    };
    const Row rows[] = {
        {40, "comparator 1 stuck high", chipStuckHigh(0), "MTOUT must be HI when triggered"},
        {41, "comparator 2 stuck high", chipStuckHigh(1), "MTOUT must be HI when triggered"},
        {42, "comparator 3 stuck high", chipStuckHigh(2), "MTOUT must be HI when triggered"},
        {43, "comparator 4 stuck high", chipStuckHigh(3), "MTOUT must be HI when triggered"},
        {40, "channel 1 far above every level", channelAbove(0), "MTOUT must be HI when triggered"},
        {44, "channel 1 far above every level", channelAbove(0), "MTOUT must be HI when triggered"},
        {45, "no line signal", [] { triggerSimSetInput(TRIGGER_SIM_LINE, 0.02, 0.0, 0.0); },
         "MTOUT must be HI when triggered @ mid"},
        {45, "line sample shifted to the bottom", [] { triggerSimSetInput(TRIGGER_SIM_LINE, 0.02, 0.05, -0.09); },
         "MTOUT must be LO when not triggered @ min"},
        {47, "channel 1 far above every level", channelAbove(0), "MTOUT must be HI when triggered"},
        {48, "channel 1 far above every level", channelAbove(0), "whenInsideLimits triggered: MTOUT must be HI"},
        {56, "main interpolator stuck at its top", [] { tiInterpSimSetStuck(0, 8191); }, "main TI >  TICLK*2.0"},
        {56, "delayed interpolator stuck at its top", [] { tiInterpSimSetStuck(1, 8191); },
         "delay TI > TICLK*2.0"},
        {58, "fast edge at twice its rate", [] { triggerSimSetFastEdgePeriod(40e-9); },
         "MTOUT must be LO when not triggered in glitch accept"},
        {59, "fast edge at twice its rate", [] { triggerSimSetFastEdgePeriod(40e-9); },
         "MTOUT must be HI when triggered in width within limits"},
    };
    for (const Row& r : rows) {
        SetUp();
        r.inject();
        EXPECT_EQ('F', run(entry(r.entry))) << r.entry << ", " << r.fault;
        EXPECT_STREQ(r.text, result) << r.entry << ", " << r.fault;
    }
    // The logic test of a channel takes its own comparator's event line only.
    SetUp();
    chipStuckHigh(0)();
    for (int32_t index : {41, 42, 43})
        EXPECT_EQ('P', run(entry(index))) << "entry " << index << " with comparator 1 stuck: " << result;
}

TEST_F(TriggerExaminer, QuietRunLeavesTheLogAloneOnAPass)
{
    // The board announces its first PLL load itself: that comes before the capture.
    run(entry(53));
    vxsimLogFlush();
    std::vector<std::string> lines;
    vxsimLogSetCapture([&](const std::string& s) { lines.push_back(s); });
    for (int32_t index : {40, 44, 45, 53, 54, 60})
        EXPECT_EQ('P', run(entry(index))) << index << ": " << result;
    vxsimLogFlush();
    EXPECT_TRUE(lines.empty()) << lines.front();
    // The delay by events logs its stage text whatever the flag says: here channel 1
    // never lets the main event come.
    trigCompSimSetInput(0, 100.0);
    EXPECT_EQ('F', run(entry(46)));
    EXPECT_STREQ("MTOUT must be HI when triggered", result);
    vxsimLogFlush();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("set trigger CH1 to enable the DBE counter\n", lines[0]);
    lines.clear();
    trigCompSimReset();
    // With the flag the failure goes to the log too.
    EXPECT_EQ('F', run(entry(57), 1));
    vxsimLogFlush();
    vxsimLogSetCapture(nullptr);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("trigGtlCompRamDiag replaced by RegisterDiag(3) and regWalkTest(3)\n", lines[0]);
}

// The service period measurement polls the holdoff's end (EPTHO) and the
// metastability flags (PMS); hardware that never ends the holdoff or never settles
// makes it give up after its polls with a log line and answer 0, where the healthy
// board lets it measure.
TEST_F(TriggerExaminer, AveragePeriodMeasurementIsBoundedWhenTheHardwareStaysSilent)
{
    setupTrigSupervisor();
    for (int ch = 0; ch < 4; ++ch)   // the channels' own signals, not the reference
        raxWrite(attenuatorRegister(ATTENUATOR_Coupling), 0, ch, 2, nullptr);   // DC
    std::vector<std::string> lines;
    vxsimLogSetCapture([&](const std::string& s) { lines.push_back(s); });
    const int32_t savedPolls = diagPeriodMeasMostPolls;
    const struct {
        int eptho, pms;     // held at, -1: working
        int32_t polls;      // generous where the board answers: its pulses go through the co-processor
        const char* line;   // null: it measures
    } rows[] = {{-1, -1, 100000, nullptr},
                {0, -1, 20, "diagDoAveragePeriodMeas: EPTHO never ended\n"},
                {1, 2, 20, "diagDoAveragePeriodMeas: PMS never cleared\n"}};
    for (const auto& r : rows) {
        lines.clear();
        diagPeriodMeasMostPolls = r.polls;
        triggerStatusSimStick(r.eptho, r.pms);
        const double period = CvxTriggerExaminer::diagDoAveragePeriodMeas(trigcode::WFMch1, 10);
        vxsimLogFlush();
        if (r.line == nullptr) {
            EXPECT_GT(period, 0.0);
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        EXPECT_EQ(0.0, period) << r.line;
        ASSERT_EQ(1u, lines.size()) << r.line;
        EXPECT_EQ(r.line, lines[0]);
    }
    diagPeriodMeasMostPolls = savedPolls;
    vxsimLogSetCapture(nullptr);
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
