// The digitizer diagnostics against the simulated board's diagnostic sources
// (demux_diag_sim.h): the expected patterns, every test passing on the healthy
// board and failing with its own text under its injected fault, the runners and
// the clock boost.
#include "digitizer/dig_diag.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>

#include "acq_trigger_sim.h"
#include "acqboard_registers.h"
#include "acqproc_sim.h"
#include "demux_acq_sim.h"
#include "demux_diag_sim.h"
#include "diag_board_fixture.h"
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
#include "platform/hw/device_table_pll.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "platform/time_tag.h"
#include "register_faults_sim.h"
#include "serial_ports.h"
#include "vxsim.h"

namespace {

// Each row lets one generator fill the shared dataPattern and compares words from index `first`
// on, so the rows must run one after the other. It is a plain TEST, without the fixture or the
// simulated board.
TEST(DigDiagPatterns, GeneratorsGiveTheSourcesData)
{
    struct Row {
        const char* what;
        std::function<void()> fill;
        int first;
        std::vector<uint16_t> words;
    };
    // The ramp sits in the high byte and starts at 0x80. Sub-sampling by n keeps the last sample
    // of each n: by 10, word 0 is 0x80 + 9 = 0x89 and word 1 is 0x80 + 19 = 0x93. Peak detection
    // stores two words per group, so group 25 starts at word 50. By 10, that group covers ramp
    // bytes 0x7A to 0x83; as signed bytes their minimum is 0x80 and their maximum 0x7F, hence
    // 0x8000 before 0x7F00.
    const Row rows[] = {
        {"sub-sample by 10", [] { expectedRampValueForSS(10); }, 0, {0x8900, 0x9300, 0x9D00}},
        {"sub-sample by 1", [] { expectedRampValueForSS(1); }, 0, {0x8000, 0x8100}},
        {"hi-res by 2", [] { expectedRampValueForHiRes(2, 0); }, 0, {1, 5, 9}},
        {"peak ramp by 2", [] { expectedRampValueForPeakDetect(2); }, 0, {0x8000, 0x8100, 0x8200, 0x8300}},
        {"peak ramp by 2, group 64", [] { expectedRampValueForPeakDetect(2); }, 128, {0x0000, 0x0100}},
        {"peak ramp by 10, group 25", [] { expectedRampValueForPeakDetect(10); }, 50, {0x8000, 0x7F00}},
    };
    for (const Row& r : rows) {
        r.fill();
        // The cast compares the bare 16 bits, so words with bit 15 set match whatever the
        // signedness of the pattern's element type.
        for (size_t i = 0; i < r.words.size(); ++i)
            EXPECT_EQ(r.words[i], static_cast<uint16_t>(dataPattern[r.first + i])) << r.what << ", word " << i;
    }
    const int16_t random[] = {0x62, 0x71, 0xF8, 0x3C, 0xDE, 0xAF, 0x17, 0x4B};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(random[i], pkDataRandom[i]) << "pkDataRandom " << i;
    // The result reads as a chip label when printed in hex: 0x214 is the U214 of the failure texts
    // below. The first argument is the one-hot demux id, so id 2 (demux B) gives the leading digit
    // 2.
    EXPECT_EQ(0x214, xlateAcqAddr2ICnumber(2, 0x18, 0));
    EXPECT_EQ(0x212, xlateAcqAddr2ICnumber(2, 0x1C, 0));
    EXPECT_EQ(0x101, xlateAcqAddr2ICnumber(1, 0, 0));
    // A one-hot id gives its demux letter and the mask of all four gives "s"; 3 names two demuxes
    // and gives "*".
    EXPECT_STREQ("s", digToString(15));
    EXPECT_STREQ("*", digToString(3));
    EXPECT_STREQ("D", digToString(8));
}

// The board stays up for the whole program, so whatever a test changes outlives it. SetUp and
// TearDown reset only the demux simulation; a test that touches PLL, attenuator or register faults
// has to put them back itself.
class DigDiag : public ::testing::Test {
protected:
    static void SetUpTestSuite() { diagtest::bringUpBoard(); }
    void SetUp() override
    {
        demuxAcqSimReset();
        digDiagDbgPrt = 0;
        std::memset(result, 0, sizeof result);
    }
    void TearDown() override { demuxAcqSimReset(); }

    int32_t run(const std::function<int32_t(TestParams_s*, char*)>& test)
    {
        // A passing test is expected to leave the text empty, so text from an earlier run would
        // look like a failure.
        std::memset(result, 0, sizeof result);
        // The log task prints later: what earlier steps queued goes out first, and
        // what this test queued lands in its own console.
        vxsimLogFlush();
        testing::internal::CaptureStdout();
        const int32_t r = test(&params, result);
        vxsimLogFlush();
        console = testing::internal::GetCapturedStdout();
        return r;
    }

    // The fourth value is the verbose byte; at 0 a pass gives no text, which the empty-string
    // checks rely on.
    TestParams_s params{'d', 'g', 't', 0, 0};
    char result[kCalDiagResultBytes] = {};
    std::string console;
};

TEST_F(DigDiag, EveryTestPassesOnTheHealthyBoard)
{
    struct Row {
        const char* what;
        std::function<int32_t(TestParams_s*, char*)> test;
    };
    // The first argument of each diagnostic is a one-hot demux mask, not an index: 1, 2, 4 and 8
    // are demuxes A to D.
    const Row rows[] = {
        {"sub-sample", [](TestParams_s* p, char* t) { return digAcqSubSampleDiag(2, p, t); }},
        {"hi-res", [](TestParams_s* p, char* t) { return digAcqHiResDiag(4, p, t); }},
        {"peak detect", [](TestParams_s* p, char* t) { return digAcqPeakDetectDiag(1, p, t); }},
        {"data format", [](TestParams_s* p, char* t) { return digDataFormatDiag(8, p, t); }},
        {"interrupts", [](TestParams_s* p, char* t) { return digInterruptDiag(2, p, t); }},
        {"A/D interconnects", [](TestParams_s* p, char* t) { return digA2DConnectsDiag(1, p, t); }},
    };
    for (const Row& r : rows) {
        EXPECT_EQ('P', run(r.test)) << r.what << ": " << result;
        EXPECT_STREQ("", result) << r.what;
    }
}

TEST_F(DigDiag, EachTestFailsUnderItsFaultWithItsOwnText)
{
    struct Row {
        const char* what;
        std::function<void()> fault;
        std::function<int32_t(TestParams_s*, char*)> test;
        // Compared in full with the result, so spacing counts, including the leading space of the
        // stuck-pin text.
        const char* text;
    };
    // The fault setters take a demux index from 0, the diagnostics a one-hot mask: index 1 goes
    // with mask 2, demux B. In the first row, address 0x18 should hold 0x80 + 0x18 = 0x98, and
    // without bit 15 it reads 0x18. In the peak ramp row the bad chip also holds address 4, but
    // 0x84 has bit 8 clear already, so the first difference shows at address 5. The last three
    // rows inject nothing: their masks do not select exactly one demux and must be refused.
    const Row rows[] = {
        {"sub-sample, chip U214 drops bit 15", [] { demuxDiagSimSetDroppedBit(1, 6, 15); },
         [](TestParams_s* p, char* t) { return digAcqSubSampleDiag(2, p, t); },
         "SubSmplBy 1, demuxB, U214, addr 0x018, act/exp=0x18/0x98"},
        {"hi-res, chip U101 drops bit 0", [] { demuxDiagSimSetDroppedBit(0, 0, 0); },
         [](TestParams_s* p, char* t) { return digAcqHiResDiag(1, p, t); },
         "demuxA, U101, addr 0x000, act/exp=0x000/0x001"},
        {"peak ramp, chip U303 drops bit 8", [] { demuxDiagSimSetDroppedBit(2, 1, 8); },
         [](TestParams_s* p, char* t) { return digAcqPeakDetectDiag(4, p, t); },
         "ramp, decBy 2, demuxC, U303, addr 0x005, act/exp=0x84/0x85"},
        {"sub-sample, data bits 8 and 9 shorted", [] { demuxDiagSimSetShortedDataBits(0, 8, 9); },
         [](TestParams_s* p, char* t) { return digAcqSubSampleDiag(1, p, t); },
         "SubSmplBy 1, demuxA, U101, addr 0x001, act/exp=0x80/0x81"},
        {"peak random, too few polls", [] { demuxDiagSimSetClocksPerPoll(64); },
         [](TestParams_s* p, char* t) { return digAcqPeakDetectRandom(1, 4, 2, p, t); },
         "waitTime 2 too small. 64 of required 512 samples for d=4"},
        {"data format, chip U401 drops bit 15", [] { demuxDiagSimSetDroppedBit(3, 0, 15); },
         [](TestParams_s* p, char* t) { return digDataFormatDiag(8, p, t); },
         "BYTE mode, demuxD, U401, addr 0x001, act/exp = 0x0001/0x8001"},
        {"data format, data bit 3 stuck high", [] { demuxDiagSimSetStuckDataBit(3, 3, 1); },
         [](TestParams_s* p, char* t) { return digDataFormatDiag(8, p, t); },
         "BYTE mode, demuxD, U401, addr 0x000, act/exp = 0x0008/0x0000"},
        {"interrupts, PTAVAIL never rises", [] { demuxDiagSimSetDeadInterrupt(1, 0); },
         [](TestParams_s* p, char* t) { return digInterruptDiag(2, p, t); },
         "DemuxB, PtAvail interrupt failed. Should be hi after acquisition"},
        {"interrupts, ACQOFF never rises", [] { demuxDiagSimSetDeadInterrupt(1, 1); },
         [](TestParams_s* p, char* t) { return digInterruptDiag(2, p, t); },
         "demuxB, ACQDONE interrupt failed. Should be hi after acquisition"},
        {"A/D, A pipe pin stuck high", [] { demuxDiagSimSetStuckPin(0, 0, 7, 1); },
         [](TestParams_s* p, char* t) { return digA2DConnectsDiag(1, p, t); }, " A(C)DataH stuck hi - demuxA"},
        {"A/D, both pipes stuck both ways",
         [] {
             // One pin high and another low on both pipes raises four faults at once, which the
             // text reports as the combined number 15 instead of naming a pin.
             for (int pipe = 0; pipe < 2; ++pipe) {
                 demuxDiagSimSetStuckPin(2, pipe, 0, 1);
                 demuxDiagSimSetStuckPin(2, pipe, 1, 0);
             }
         },
         [](TestParams_s* p, char* t) { return digA2DConnectsDiag(4, p, t); }, "ERROR 15 in A2D - demuxC interconnects"},
        {"interrupts, not one demux", [] {}, [](TestParams_s* p, char* t) { return digInterruptDiag(3, p, t); }, ""},
        {"A/D, not one demux", [] {}, [](TestParams_s* p, char* t) { return digA2DConnectsDiag(15, p, t); },
         "invalid digId"},
        {"data format, not one demux", [] {}, [](TestParams_s* p, char* t) { return digDataFormatDiag(0, p, t); },
         "invalid digId"},
    };
    for (const Row& r : rows) {
        // The reset must come before the fault: it drops the previous row's fault and would drop
        // this one too.
        demuxAcqSimReset();
        r.fault();
        EXPECT_EQ('F', run(r.test)) << r.what;
        EXPECT_STREQ(r.text, result) << r.what;
    }
}

TEST_F(DigDiag, DataPathFailuresAlsoGoToTheConsole)
{
    demuxDiagSimSetDroppedBit(1, 6, 15);
    EXPECT_EQ('F', run([](TestParams_s* p, char* t) { return digAcqSubSampleDiag(2, p, t); }));
    // The console line carries the function's name and a newline that the result text lacks. A
    // search is used because other lines may surround it.
    EXPECT_NE(std::string::npos,
              console.find("digAcqSubSample: SubSmplBy 1, demuxB, U214, addr 0x018, act/exp=0x18/0x98\n"))
        << console;
}

TEST_F(DigDiag, TableEntriesRunEveryDemuxAndStopAtTheFirstFailure)
{
    for (int32_t index : {62, 64, 66, 67, 68, 71})
        EXPECT_EQ('P', run([&](TestParams_s* p, char* t) { return calDiagRun(index, p, t, kCalDiagResultBytes); }))
            << "entry " << index << ": " << result;
    // The interrupt of demux C never rises: the runner ends there with C's text.
    demuxAcqSimReset();
    demuxDiagSimSetDeadInterrupt(2, 1);
    EXPECT_EQ('F', run([](TestParams_s* p, char* t) { return calDiagRun(71, p, t, kCalDiagResultBytes); }));
    EXPECT_STREQ("demuxC, ACQDONE interrupt failed. Should be hi after acquisition", result);
    // The exact count holds only because of the reset above: the loop at the top has already run
    // this entry on demux C.
    EXPECT_EQ(1, demuxDiagSimRuns(2)) << "demux C ran once";
    EXPECT_EQ(0, demuxDiagSimRuns(3)) << "demux D never ran";
    // The clock-boost runner stops at the failing demux and puts the boost back.
    demuxAcqSimReset();
    demuxDiagSimSetDroppedBit(1, 6, 15);
    EXPECT_EQ('F', run([](TestParams_s* p, char* t) { return calDiagRun(66, p, t, kCalDiagResultBytes); }));
    EXPECT_STREQ("SubSmplBy 1, demuxB, U214, addr 0x018, act/exp=0x18/0x98", result);
    // The boost must be back at 0 on the failure path too, or later tests would run with a changed
    // sample clock.
    EXPECT_EQ(0, raxRead(pllRegister(PLL_SampleClockTweak), 0, 0));
    EXPECT_EQ(0, demuxDiagSimRuns(2)) << "demux C never ran";
    // The stub passes with its text.
    EXPECT_EQ('P', run([](TestParams_s* p, char* t) { return calDiagRun(65, p, t, kCalDiagResultBytes); }));
    EXPECT_STREQ("digAtoDPropDelayDiag will not be implemented - stubbed out", result);
    EXPECT_EQ("digAtoDPropDelayDiag will not be implemented - stubbed out\n", console) << "and says so";
}

TEST_F(DigDiag, FiftyOhmOverloadTestSeesEveryDetectionOffAndRestoresTheCouplings)
{
    const RaxRegister* coupling = attenuatorRegister(ATTENUATOR_Coupling);
    const RaxRegister* termination = attenuatorRegister(ATTENUATOR_Termination);
    const RaxRegister* ovldis = gtlRegister(GTL_OVLDIS);
    // Both writes share one deferred list. It is consumed before returning because OVLDIS is read
    // right afterwards and must already reflect the new settings.
    auto setChannel = [&](int ch, int32_t couple, int32_t term) {
        RaxDeferredList list = nullptr;
        raxWrite(coupling, 0, ch, couple, &list);
        raxWrite(termination, 0, ch, term, &list);
        raxConsumeDeferredList(&list);
    };
    // Channel 2 DC at 50 ohm watches for overloads; the others, at 1 MOhm, do not.
    for (int ch = 0; ch < 4; ++ch)
        setChannel(ch, 2, ch == 1 ? 1 : 0);
    // A set bit means detection off, with channel 1 in bit 0: 0xD is 1101, so only channel 2 is
    // watched. During the test all four should be off, giving the 0xf of the verbose text.
    ASSERT_EQ(0xD, raxRead(ovldis, 0, 0));
    EXPECT_EQ('P', run([](TestParams_s* p, char* t) { return calDiagRun(39, p, t, kCalDiagResultBytes); }));
    EXPECT_STREQ("", result);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(2, raxRead(coupling, 0, ch)) << "channel " << ch + 1 << " coupling back";
    EXPECT_EQ(0xD, raxRead(ovldis, 0, 0)) << "channel 2 watched again";
    // The debug flag gives the text of a pass as well.
    params.verbose = 1;
    EXPECT_EQ('P', run([](TestParams_s* p, char* t) { return calDiagRun(39, p, t, kCalDiagResultBytes); }));
    EXPECT_STREQ("50 ohm Overload OK; status = 0xf", result);
    params.verbose = 0;
    // A detection that cannot be switched off.
    ASSERT_EQ(0, boardRegisterSetStuckBit("GTL", "OVLDIS", 0, 0, 2, 0));
    // With bit 2 held at 0, the expected 0xF reads back as 0xB. The verbose byte is 0 again here,
    // so this text comes from the failure alone.
    EXPECT_EQ('F', run([](TestParams_s* p, char* t) { return calDiagRun(39, p, t, kCalDiagResultBytes); }));
    EXPECT_STREQ("50 ohm Overload stuck; status = 0xb", result);
    // TearDown does not clear register faults, so the stuck bit would reach later tests.
    boardRegisterFaultsReset();
    for (int ch = 0; ch < 4; ++ch)
        setChannel(ch, 2, 0);
}

TEST_F(DigDiag, ClockBoostWritesOnlyAChange)
{
    // The trace may already hold events from earlier work, so the test compares counts taken
    // before and after instead of absolute numbers.
    auto pllLoads = [] {
        int n = 0;
        for (const AcqboardSerialEvent& e : acqboardSerialTrace())
            n += e.word == 201;
        return n;
    };
    // Starting from a known 0 makes the 5 below a real change, whatever ran before.
    setSampleClockBoost(0);
    const int before = pllLoads();
    setSampleClockBoost(5);
    EXPECT_EQ(100, raxRead(pllRegister(PLL_SampleClockTweak), 0, 0));
    const int afterFirst = pllLoads();
    EXPECT_GT(afterFirst, before);
    // On the stopped test clock a wait of two ticks never ends by itself.
    vxsimClockManual(true);
    // The repeated call runs on its own thread, so if it does wait for ticks the test records a
    // failure instead of hanging.
    auto again = std::async(std::launch::async, [] { setSampleClockBoost(5); });
    const bool returned = again.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    vxsimClockAdvance(2);   // releases such a wait
    again.wait();
    // The clock has to run again before the boost goes back to 0: that is a real change, and its
    // settling wait needs ticks.
    vxsimClockManual(false);
    EXPECT_TRUE(returned) << "the same boost again does not wait for the clock to settle";
    EXPECT_EQ(afterFirst, pllLoads()) << "and writes nothing";
    setSampleClockBoost(0);
}

TEST_F(DigDiag, RegisterTestsPassAndServiceRoutinesKeepToTheirCounters)
{
    EXPECT_EQ('P', run(digRegisterConf)) << result;
    for (uint16_t& c : D0DxBin)
        c = 1;
    // The argument is a number of counters, not a last index: 7 checks bins 0 to 6 and passes,
    // while 8 reaches the empty bin 7 and fails.
    D0DxBin[7] = 0;
    EXPECT_EQ('P', checkMissingCodes(7));
    EXPECT_EQ('F', checkMissingCodes(8));
    // A count beyond the 256 counters stops at the last one.
    EXPECT_EQ('F', checkMissingCodes(1 << 30));
    // With no empty bin left, a pass for the huge count shows that the scan ends at the last
    // counter; the failure before it could have come from bin 7 alone.
    D0DxBin[7] = 1;
    EXPECT_EQ('P', checkMissingCodes(1 << 30));
}

}  // namespace
