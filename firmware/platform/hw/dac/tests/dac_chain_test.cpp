// The DAC chain: chip codes, load words, and chain loads that send one word per chip
// with channels of one chip in loads at least 400 us apart, as the simulated board's
// DAC port captured them.
#include <gtest/gtest.h>

#include "platform/hw/daculator_chain.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/system_stability.h"
#include "platform/time_tag.h"
#include "serial_trace.h"

namespace {

constexpr UINT32 kDacPort = 204;

struct Load {
    std::vector<uint32_t> words;
    UINT64 strobeNanos;   // when the chips loaded (strobe bit 6 rose)
};

// Each load: strobe bit 6 set, 64 bits, strobe bit 6 low then high.
std::vector<Load> chainLoads()
{
    auto trace = acqboardSerialTrace();
    std::vector<Load> loads;
    for (size_t k = 0; k < trace.size(); ++k) {
        if (trace[k].word != kDacPort)
            continue;
        EXPECT_EQ(64u, trace[k].bits.size()) << "one 16-bit word per chip";
        EXPECT_TRUE(k > 0 && (trace[k - 1].value & 0x40)) << "strobe high while shifting";
        if (k + 2 >= trace.size()) {
            ADD_FAILURE() << "no strobe pulse after a load";
            break;
        }
        EXPECT_EQ(0u, trace[k + 1].value & 0x40);
        EXPECT_EQ(0x40u, trace[k + 2].value & 0x40);
        loads.push_back({hwtest::words(trace[k].bits, 16), trace[k + 2].nanos});
    }
    return loads;
}

class DacChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        hwtest::prepareBoard();
        *GTL.state = 0xFFFFFFFF;   // its set-up needs the co-processor, not tested here
        initDaculator(theChains, 1);
        chain = daculatorChains[0];
        ASSERT_NE(nullptr, chain);
        // Start every test from a chain with nothing to send and its hold-off over.
        commitDaculator(nullptr, 0);
        while (timetag() < chain->readyTime) {
        }
        acqboardSerialReset();
    }
    DaculatorChain* chain = nullptr;
};

TEST_F(DacChain, ChipCodesAreSignAndMagnitudeAroundMidScale)
{
    struct Case {
        uint32_t value, code;
    } cases[] = {{0, 0x7FF}, {1, 0x7FF}, {2, 0x7FE}, {0x7FF, 1}, {0x800, 0x800}, {0xFFF, 0xFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(c.code, dacChipCode(c.value)) << c.value;

    chain->enqueueValue(5, 0x900);
    EXPECT_EQ(0x5900, chain->getCommand(5));
    EXPECT_EQ(0x900u, chain->getValue(5));
    chain->enqueueValue(5, 0xF000 | 0x123);
    EXPECT_EQ(0x123u, chain->getValue(5)) << "values read back as 12 bits";
    EXPECT_EQ(0x5000 | (0x800 - 0x123), chain->getCommand(5));
}

TEST_F(DacChain, CommitSendsTheFirstChangeOfEachChipPerLoadAtLeast400usApart)
{
    raxSetDaculatorValue(3, 0x900);
    raxSetDaculatorValue(5, 0xA00);
    raxSetDaculatorValue(9, 0x100);
    raxSetDaculatorValue(37, 0x801);
    raxSetDaculatorValue(16, 0x7F0);   // chip 1's channel 0, already loaded below
    chain->smudges.remove(16);
    raxSetDaculatorValue(48, 0xC00);
    chain->smudges.remove(48);

    UINT64 before = timetag();
    commitDaculator(nullptr, 0);
    EXPECT_GE(stabilityTimeTag(), before + TIME_BASE_HZ / 2000) << "500 us of settling announced";
    EXPECT_EQ(-1, chain->smudges.nextMember(-1)) << "everything sent";

    auto loads = chainLoads();
    ASSERT_EQ(3u, loads.size()) << "three channels of chip 0";
    const uint32_t chip1 = 0x0000 | dacChipCode(0x7F0);   // channel-0 word of chip 1
    const uint32_t chip3 = 0x0000 | dacChipCode(0xC00);
    const uint32_t chip2 = 0x0000 | dacChipCode(0);        // chip 2's channel 0 (value 0)
    EXPECT_EQ((std::vector<uint32_t>{0x3900, chip1, 0x5801, chip3}), loads[0].words);
    EXPECT_EQ((std::vector<uint32_t>{0x5A00, chip1, chip2, chip3}), loads[1].words);
    EXPECT_EQ((std::vector<uint32_t>{0x9000 | 0x700, chip1, chip2, chip3}), loads[2].words);
    for (size_t k = 1; k < loads.size(); ++k)
        EXPECT_GE(loads[k].strobeNanos - loads[k - 1].strobeNanos, 400000u) << "load " << k;
}

TEST_F(DacChain, ChainIsNotLoadedAgainBeforeItsHoldOff)
{
    raxSetDaculatorValue(20, 0x900);
    UINT64 before = timetag();
    EXPECT_EQ(-1, chain->commit());
    UINT64 after = timetag();
    // The hold-off runs 400 us from the load; bounds, because a loaded host can
    // pause the test for longer than that between two calls.
    ASSERT_NE(0u, ppcTixPerSec);
    const UINT64 holdOff = static_cast<UINT64>(0.0004f * static_cast<float>(ppcTixPerSec));
    EXPECT_GE(chain->readyTime, before + holdOff - 1);
    EXPECT_LE(chain->readyTime, after + holdOff + 1);
    chain->readyTime = timetag() + ppcTixPerSec;   // a hold-off that cannot run out here
    raxSetDaculatorValue(21, 0x900);
    EXPECT_EQ(1, chain->commit()) << "within the hold-off of the last load";
    EXPECT_TRUE(chain->smudges.isPresent(21));
    EXPECT_EQ(1u, chainLoads().size());
    EXPECT_EQ(0, DaculatorChain(theChains[0]).commit()) << "nothing to send";
}

}  // namespace
