// Commit functions of the serially loaded parts, checked against the words the
// simulated board's shift-register ports captured: the PLL and A/D converter chain,
// the trigger comparators, the preamplifiers, the I/O expanders and the extended
// trigger logic.
#include <gtest/gtest.h>

#include "acqboard.h"
#include "platform/hw/acquisition_type.h"
#include "platform/hw/device_table_atod.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_extl.h"
#include "platform/hw/device_table_iic.h"
#include "platform/hw/device_table_pll.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "platform/hw/rax_mnemonic.h"
#include "platform/hw/trigger_comparators.h"
#include "platform/tests/run_in_task.h"
#include "serial_trace.h"

namespace {

constexpr UINT32 kComparatorPort = 200;
// Ports are word numbers, as the trace records them; the commit code reaches them at GTL_BUS_BASE
// plus four times the number, so 201 is byte offset 804.
constexpr UINT32 kChainPort = 201;
constexpr UINT32 kPreampPort = 203;
constexpr UINT32 kExtlPort = 205;

struct ChainLoad {
    // The order is that of transmission, which chainLoads relies on when it fills a load from the
    // three words in sequence.
    uint32_t pll, converter1, converter0;
};

// Loads of the PLL and A/D chain: 63 bits each, followed by strobe bit 3 high then low.
std::vector<ChainLoad> chainLoads(const std::vector<AcqboardSerialEvent>& trace)
{
    std::vector<ChainLoad> loads;
    for (size_t k = 0; k < trace.size(); ++k) {
        if (trace[k].word != kChainPort)
            continue;
        EXPECT_EQ(63u, trace[k].bits.size());
        // A load needs two more events after it; the check turns a trace that ends early into a
        // test failure instead of a read past its end.
        if (k + 2 < trace.size()) {
            EXPECT_EQ(8u, trace[k + 1].value & 8) << "strobe bit 3 rises after the words";
            EXPECT_EQ(0u, trace[k + 2].value & 8) << "then falls";
        } else {
            ADD_FAILURE() << "no strobe after a chain load";
        }
        auto w = hwtest::words(trace[k].bits, 21);
        loads.push_back({w[0], w[1], w[2]});
    }
    return loads;
}

// Tests of an initialisation clear the device's state word and call raxInitializeDevice, so the
// set-up does not depend on what earlier tests did; the others ask for it with raxRequireInitOf.
class SerialDevices : public ::testing::Test {
protected:
    void SetUp() override { hwtest::prepareBoard(); }
};

// Whichever of the PLL and the converters is initialised first pulls the other in;
// no chain word is shifted until the first one's finalize programs the PLL.
TEST_F(SerialDevices, ChainDevicesInitialiseEachOtherAndLoadOnlyAtTheEnd)
{
    // Both starting orders have to give the same four loads, as the finalize of either owner
    // writes the same SampleClockTweak value.
    for (const RaxDevice* first : {&PLL, &ATOD}) {
        fwtest::LogCapture log;
        acqboardSerialReset();
        *PLL.state = 0;
        *ATOD.state = 0;
        raxInitializeDevice(first);
        EXPECT_EQ(1u, *PLL.state & 1) << first->name;
        EXPECT_EQ(1u, *ATOD.state & 1) << first->name;

        auto loads = chainLoads(acqboardSerialTrace());
        // Function latch (RESET on), N latch for 625, R latch with lock detect, RESET off.
        constexpr uint32_t function = 0x80 | 0x20 | (1 << 2);   // FASTLOCK_ENABLE, PHSDET_POL, Fo_LD
        // 19 x 32 + 17 = 625, which times the 2 MHz step (10 MHz divided by R = 5) is 1.25 GHz.
        // With address 1 below it the latch goes out as 0x1009C5.
        constexpr uint32_t nLatch = 1u << 18 | 19u << 5 | 17u;  // GO, B 19, A 17
        const std::vector<uint32_t> expected = {(function | 1) << 2 | 2, nLatch << 2 | 1,
                                                (1u << 18 | 5u) << 2 | 0, function << 2 | 2};
        // Exactly four loads also proves the hold-back: a commit of an initial value that got
        // through while chainInitOwner was set would add a load.
        ASSERT_EQ(expected.size(), loads.size()) << first->name;
        for (size_t k = 0; k < loads.size(); ++k) {
            EXPECT_EQ(expected[k], loads[k].pll) << first->name << " load " << k;
            EXPECT_EQ(0x100000u, loads[k].converter0) << "the converters' initial word";
            EXPECT_EQ(0x100000u, loads[k].converter1);
        }
        EXPECT_EQ(625, raxRead(pllRegister(PLL_N_CNTR), 0, 0)) << "B x 32 + A";
        auto lines = log.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(">> Setting PLL to 1.25e+09 Hz.\n", lines.back()) << "logged synchronously";
    }
}

TEST_F(SerialDevices, SampleClockTweakProgramsTheNearestDivider)
{
    raxRequireInitOf(&PLL);
    // Tweak 127, the largest signed byte, asks for 1329.375 MHz; divided by 2 MHz that is
    // 664.6875, rounded up to 665, while tweak -2 gives 624.375 and rounds down. The last case
    // returns the PLL to tweak 0.
    struct Case {
        int tweak;
        uint32_t n;
        const char* line;
    } cases[] = {
        {-2, 624, ">> Setting PLL to 1.248e+09 Hz.\n"},
        {127, 665, ">> Setting PLL to 1.33e+09 Hz.\n"},
        {0, 625, ">> Setting PLL to 1.25e+09 Hz.\n"},
    };
    for (const Case& c : cases) {
        fwtest::LogCapture log;
        acqboardSerialReset();
        raxWrite(pllRegister(PLL_SampleClockTweak), 0, 0, c.tweak, nullptr);
        EXPECT_EQ(c.tweak, raxRead(pllRegister(PLL_SampleClockTweak), 0, 0)) << "signed read-back";
        auto loads = chainLoads(acqboardSerialTrace());
        ASSERT_EQ(4u, loads.size()) << c.tweak;
        // Load 0 only switches RESET on, so the divider is in load 1. Dropping the two address
        // bits leaves A in the low five bits and B above: 665 is B 20 and A 25.
        uint32_t nLatch = loads[1].pll >> 2;
        EXPECT_EQ(1u, loads[1].pll & 3) << "serial address of the N latch";
        EXPECT_EQ(c.n % 32, nLatch & 0x1F) << c.tweak;
        EXPECT_EQ(c.n / 32, (nLatch >> 5) & 0x1FFF) << c.tweak;
        EXPECT_EQ(static_cast<int32_t>(c.n), raxRead(pllRegister(PLL_N_CNTR), 0, 0));
        auto lines = log.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(c.line, lines.back());
    }
}

TEST_F(SerialDevices, ConverterWritesResendTheFunctionLatchWithBothWords)
{
    raxRequireInitOf(&PLL);
    RaxDeferredList list = nullptr;
    raxWrite(atodRegister(ATOD_MUXB), 0, 1, 2, &list);
    raxWrite(atodRegister(ATOD_DELAY), 0, 0, 0x5A, &list);
    // Resetting after the set-up and the queued writes leaves the trace with just what consuming
    // the list sends.
    acqboardSerialReset();
    raxConsumeDeferredList(&list);
    auto loads = chainLoads(acqboardSerialTrace());
    ASSERT_EQ(1u, loads.size()) << "one commit unit for both converters";
    // No PLL register was written here; commitVandro passes the register of Fo_LD to commitPll,
    // which is why address 2 leads the load.
    EXPECT_EQ(2u, loads[0].pll & 3) << "the function latch";
    // The fields are added to the initial word: 0x5A shifted by 2 gives 0x100168 for converter 0,
    // and 2 shifted by 15 gives 0x110000 for converter 1. A swap of the two words would show here.
    EXPECT_EQ(0x100000u | 0x5A << 2, loads[0].converter0);
    EXPECT_EQ(0x100000u | 2u << 15, loads[0].converter1);
}

TEST_F(SerialDevices, ComparatorInitialisationOnlyRaisesTheStrobe)
{
    *DTC.state = 0;
    raxInitializeDevice(&DTC);
    auto trace = acqboardSerialTrace();
    // One event means that nothing was shifted. The strobe is left high, ready for the
    // low-then-high pulse that ends a pair load.
    ASSERT_EQ(1u, trace.size()) << "no setting is initialised";
    EXPECT_EQ(1u, trace[0].value & 1);
}

TEST_F(SerialDevices, ComparatorsLoadInPairsWithTheOddPairsPatternTransformed)
{
    raxRequireInitOf(&DTC);
    RaxDeferredList list = nullptr;
    // Channel 1 input 1 with the low-frequency reject, channel 4 input 2 and Schmitt.
    raxWrite(dtcRegister(DTC_OutputSource), 0, 0, 1, &list);
    raxWrite(dtcRegister(DTC_Filter), 0, 0, 1, &list);
    raxWrite(dtcRegister(DTC_OutputSource), 0, 3, 2, &list);
    raxWrite(dtcRegister(DTC_Schmitt), 0, 3, 1, &list);
    // Channels 2 and 3 are given source 0 explicitly, because their bytes travel in the same loads
    // as those of channels 4 and 1.
    raxWrite(dtcRegister(DTC_OutputSource), 0, 1, 0, &list);
    raxWrite(dtcRegister(DTC_OutputSource), 0, 2, 0, &list);
    acqboardSerialReset();
    raxConsumeDeferredList(&list);

    auto trace = acqboardSerialTrace();
    auto runs = hwtest::runsOf(trace, kComparatorPort);
    ASSERT_EQ(2u, runs.size());
    // Pair 0: channel 3 then channel 1; pair 1: channel 4 then channel 2, odd-transformed.
    auto odd = [](uint32_t p) { return (p | 0x02) ^ 0x04; };
    // Index 8 + 2 is source 1 with filter 1, and 16 + 1 is source 2 with Schmitt 1. For the second
    // pair a table byte of 0x00 would be sent as 0x06, and 0x04 as 0x02.
    EXPECT_EQ((std::vector<uint32_t>{dtcPatternTable[0], dtcPatternTable[8 + 2]}),
              hwtest::words(runs[0].bits, 8));
    EXPECT_EQ((std::vector<uint32_t>{odd(dtcPatternTable[16 + 1]), odd(dtcPatternTable[0])}),
              hwtest::words(runs[1].bits, 8));
    // Each pair ends with strobe bit 0 pulsed low then high.
    std::vector<uint32_t> strobes;
    for (const AcqboardSerialEvent& e : trace)
        if (e.word == ACQBOARD_STROBE_WORD)
            strobes.push_back(e.value & 1);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 0, 1}), strobes);
}

TEST_F(SerialDevices, HighSpeedPatternPrecedesEachPairOnlyWithTheFastAcquisition)
{
    raxRequireInitOf(&DTC);
    acquisitionType = 2;
    raxWrite(dtcRegister(DTC_highspeed), 0, 0, 2, nullptr);   // EVT3
    // The type is global, so it is set to 1 before the first assertion: an early return from a
    // failed one cannot leave the fast type to later tests.
    acquisitionType = 1;
    auto runs = hwtest::runsOf(acqboardSerialTrace(), kComparatorPort);
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ(hstPatterns[2], hwtest::words(runs[0].bits, 8).at(0));
    // Three bytes are the high-speed pattern and two channel bytes; without the fast type the
    // pattern is dropped and 16 bits remain.
    EXPECT_EQ(24u, runs[1].bits.size());
    acqboardSerialReset();
    raxWrite(dtcRegister(DTC_highspeed), 0, 0, 2, nullptr);
    EXPECT_EQ(16u, hwtest::runsOf(acqboardSerialTrace(), kComparatorPort).at(0).bits.size());
}

TEST_F(SerialDevices, ComparatorReadSelectsOnlyWhenTheMemberChanges)
{
    raxRequireInitOf(&DTC);
    raxWrite(dtcRegister(DTC_Schmitt), 0, 0, 0, nullptr);   // a load forgets the selection
    acqboardSerialSetComparatorOutput(1);
    // One read shifts a 0 bit and the selection byte twice.
    struct Read {
        // One pass is 17 bits, a 0 bit and two bytes. The first read of member 0 and the change to
        // member 1 take two passes, 34 bits; repeating member 0 takes one.
        int member;
        size_t bits;
    } reads[] = {{0, 34}, {0, 17}, {1, 34}};
    for (const Read& r : reads) {
        acqboardSerialReset();
        EXPECT_EQ(1, raxRead(dtcRegister(DTC_ComparatorOutput), 0, r.member));
        EXPECT_EQ(r.bits, acqboardSerialPortBits(kComparatorPort).size()) << "member " << r.member;
    }
    acqboardSerialSetComparatorOutput(0);
    EXPECT_EQ(0, raxRead(dtcRegister(DTC_ComparatorOutput), 0, 1));
    // The selection byte: (selection AND 2) OR 1, after the single 0 bit.
    acqboardSerialReset();
    raxRead(dtcRegister(DTC_ComparatorOutput), 0, 3);
    auto bits = acqboardSerialPortBits(kComparatorPort);
    ASSERT_EQ(34u, bits.size());
    // Skips the first pass of 17 bits and checks the second, where member 3 gives (3 AND 2) OR 1 =
    // 3, sent twice.
    std::vector<UINT8> second(bits.begin() + 17, bits.end());
    EXPECT_EQ(0u, second[0]);
    EXPECT_EQ((std::vector<uint32_t>{3, 3}), hwtest::words({second.begin() + 1, second.end()}, 8));
}

TEST_F(SerialDevices, PreampInitialisationSendsOutputsThenBothPairsThenOutputsAgain)
{
    *Preamp.state = 0;
    raxInitializeDevice(&Preamp);
    // Gain 6 (bits 0-2) and bandwidth 2 (bits 3-4): 0x16 per channel; outputs 5 per nibble.
    auto words = hwtest::words(acqboardSerialPortBits(kPreampPort), 16);
    // 6 in bits 0-2 and 2 in bits 3-4 make 0x16, and two channels fill a 16-bit word. The final
    // 0x5555 is the output word upd8GBW sends after its pairs.
    EXPECT_EQ((std::vector<uint32_t>{0x5555, 0x1616, 0x1616, 0x5555}), words);
    std::vector<uint32_t> strobes;
    for (const AcqboardSerialEvent& e : acqboardSerialTrace())
        if (e.word == ACQBOARD_STROBE_WORD)
            strobes.push_back(e.value);
    // Two pulses of two writes each: the output words bring no strobe of their own.
    ASSERT_EQ(4u, strobes.size());
    EXPECT_EQ(0u, strobes[0] & 2);
    EXPECT_EQ(2u, strobes[1] & 2) << "bit 1 pulsed low then high";
    EXPECT_EQ(0u, strobes[2] & 4);
    EXPECT_EQ(4u, strobes[3] & 4) << "then bit 2";
    EXPECT_STREQ("50mV", raxMnemonicOfRegister(preampRegister(PREAMP_Gain), 6));
    EXPECT_EQ(nullptr, raxMnemonicOfRegister(preampRegister(PREAMP_Gain), 5));
}

TEST_F(SerialDevices, PreampMemberChangeLoadsOnlyItsPairThenTheOutputWord)
{
    raxRequireInitOf(&Preamp);
    // Written before the reset, so the inversion shows up only as nibble 0xD in the output word
    // sent after the gain change.
    raxWrite(preampRegister(PREAMP_Invert), 0, 2, 1, nullptr);
    acqboardSerialReset();
    raxWrite(preampRegister(PREAMP_Gain), 0, 1, 2, nullptr);   // 5mV on channel 2
    auto trace = acqboardSerialTrace();
    // The four events are the pair's bits, strobe low, strobe high and the output word; a load of
    // the other pair would add three more.
    ASSERT_EQ(4u, trace.size());
    EXPECT_EQ((std::vector<uint32_t>{0x16, 0x12}), hwtest::words(trace[0].bits, 8))
        << "channel 4, then channel 2";
    EXPECT_EQ(0u, trace[1].value & 4);
    EXPECT_EQ(4u, trace[2].value & 4) << "strobe bit 2 low then high";
    EXPECT_EQ((std::vector<uint32_t>{0x5D55}), hwtest::words(trace[3].bits, 16))
        << "channel 3 inverted, channel 1 in the low nibble";
}

TEST_F(SerialDevices, ExpanderInitialisationMergesInitialValuesIntoHighPorts)
{
    acqboardIicReset();
    *IIC.state = 0;
    raxInitializeDevice(&IIC);
    EXPECT_EQ(0x78, acqboardIicExpanderPort(0x3A));
    EXPECT_EQ(0xE2, acqboardIicExpanderPort(0x3B));
    raxWrite(iicRegister(IIC_TvSrc), 0, 0, 3, nullptr);
    // The value 3 lands in bits 2 and 3, turning 0xE2 into 0xEE, while the rest of the port keeps
    // its initial bits.
    EXPECT_EQ(0xEE, acqboardIicExpanderPort(0x3B));
    // The scratch register stays a shadow.
    size_t writes = acqboardIicReceived(0x3A).size() + acqboardIicReceived(0x3B).size();
    raxWrite(iicRegister(IIC_DIAGTESTREG), 0, 0, 0x12, nullptr);
    EXPECT_EQ(writes, acqboardIicReceived(0x3A).size() + acqboardIicReceived(0x3B).size());
    EXPECT_EQ(0x12, raxRead(iicRegister(IIC_DIAGTESTREG), 0, 0));
}

TEST_F(SerialDevices, ExtendedTriggerLogicShiftsItsFirstByteWithoutStrobe)
{
    raxRequireInitOf(&EXTL);
    acqboardSerialReset();
    // Writing member 3 still sends a byte, but it is slot 0's, still 0x00; 0x77 stays in the
    // shadow, where the read at the end finds it.
    raxWrite(extlRegister(EXTL_ExtendedTriggerLogic), 0, 3, 0x77, nullptr);
    raxWrite(extlRegister(EXTL_ExtendedTriggerLogic), 0, 0, 0xA5, nullptr);
    auto trace = acqboardSerialTrace();
    // With no strobe between them the two one-byte loads show up as a single event of 16 bits.
    ASSERT_EQ(1u, trace.size());
    EXPECT_EQ((std::vector<uint32_t>{0x00, 0xA5}), hwtest::words(trace[0].bits, 8));
    EXPECT_EQ(0x77, raxRead(extlRegister(EXTL_ExtendedTriggerLogic), 0, 3));
}

}  // namespace
