// The serial shift-register ports: which bit of a processor store is clocked in, how
// runs are split by strobes, and the overload and comparator lines.
#include <gtest/gtest.h>

#include "acqboard.h"
#include "serial_ports.h"

namespace {

UINT32 gtl(UINT32 word) { return ACQBOARD_GTL_BASE + 4 * word; }

class SerialPorts : public ::testing::Test {
protected:
    void SetUp() override { acqboardSerialReset(); }
};

TEST_F(SerialPorts, APlainStoreClocksInTheMostSignificantBitOfTheWord)
{
    // Processor stores as the firmware's loaders make them: bit 31 is the data.
    for (UINT32 v : {0x80000000u, 0x7FFFFFFFu, 0xC0000000u, 0x00000080u})
        acqboardBusStore(gtl(204), v);
    auto trace = acqboardSerialTrace();
    ASSERT_EQ(1u, trace.size());
    EXPECT_EQ(204u, trace[0].word);
    // A byte-reversed store (0x00000080 reversed is 0x80000000) clocks in a 0.
    EXPECT_EQ((std::vector<UINT8>{1, 0, 1, 0}), trace[0].bits);
    EXPECT_EQ(0xAu, trace[0].number(0, 4));
}

TEST_F(SerialPorts, StrobesAndOtherPortsEndARun)
{
    acqboardBusStore(gtl(201), 0x80000000u);
    acqboardBusStore(gtl(201), 0x00000000u);
    acqboardBusStore(gtl(ACQBOARD_STROBE_WORD), 0x08000000u);   // register bit 3
    acqboardBusStore(gtl(201), 0x80000000u);
    acqboardBusStore(gtl(203), 0x80000000u);
    auto trace = acqboardSerialTrace();
    ASSERT_EQ(4u, trace.size());
    EXPECT_EQ((std::vector<UINT8>{1, 0}), trace[0].bits);
    EXPECT_EQ(192u, trace[1].word);
    EXPECT_EQ(8u, trace[1].value);
    EXPECT_FALSE(trace[1].isPort());
    EXPECT_EQ(201u, trace[2].word);
    EXPECT_EQ(203u, trace[3].word);
    EXPECT_LE(trace[0].nanos, trace[3].nanos);
    EXPECT_EQ((std::vector<UINT8>{1, 0, 1}), acqboardSerialPortBits(201));
    EXPECT_EQ(8u, acqboardSerialLatch(ACQBOARD_STROBE_WORD));
}

TEST_F(SerialPorts, OverloadsLatchUntilTheResetStore)
{
    acqboardSerialSetOverload(0x2);
    acqboardSerialSetOverload(0x8);
    EXPECT_EQ(0xA0u, __builtin_bswap32(acqboardBusLoad(gtl(ACQBOARD_OVERLOAD_LINES_WORD))));
    acqboardBusStore(gtl(ACQBOARD_OVERLOAD_RESET_WORD), 0x88);   // processor order
    EXPECT_EQ(0u, acqboardBusLoad(gtl(ACQBOARD_OVERLOAD_LINES_WORD)));
    auto trace = acqboardSerialTrace();
    ASSERT_EQ(1u, trace.size());
    EXPECT_EQ(0x88000000u, trace[0].value) << "the register sees the processor word reversed";
}

TEST_F(SerialPorts, ComparatorOutputReadsOnBitZeroOfWord200)
{
    acqboardSerialSetComparatorOutput(1);
    EXPECT_EQ(1u, __builtin_bswap32(acqboardBusLoad(gtl(200))) & 1);
    acqboardSerialSetComparatorOutput(0);
    EXPECT_EQ(0u, __builtin_bswap32(acqboardBusLoad(gtl(200))) & 1);
}

}  // namespace
