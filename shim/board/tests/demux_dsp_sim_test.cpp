// The simulated DSPs decoded word by word on the bus: registers, memory windows,
// the R1 bank behind its pointer with tags, cache lines, status bits, pulses, and
// any word sequence at all staying inside the model's arrays.
#include "demux_dsp_sim.h"

#include <gtest/gtest.h>

#include <random>

#include "acqboard.h"
#include "demux_acq_sim.h"

namespace {

constexpr UINT32 kDiga = 0x80104000u;
constexpr UINT32 kBroadcast = 0x80124000u;

UINT32 swap(UINT32 v) { return __builtin_bswap32(v); }
UINT32 ctrl(int k) { return kDiga + 0x1000u * k + 4 * 0x10; }
UINT32 port(int k) { return kDiga + 0x1000u * k + 4 * 0x11; }
void put(UINT32 address, UINT32 v) { acqboardBusStore(address, swap(v)); }
UINT32 get(UINT32 address) { return swap(acqboardBusLoad(address)) & 0xFFFF; }
UINT32 get32(int k) { return get(port(k)) << 16 | get(port(k)); }

class DemuxDspSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        demuxAcqSimReset();
        demuxDspSimRecordStores(true);
    }
    void TearDown() override { demuxDspSimReset(); }
};

TEST_F(DemuxDspSim, PortWordsReachRegistersMemoryR1AndCache)
{
    // Register 0x18 := 0x012345 through the broadcast window, read back on C.
    put(kBroadcast + 4 * 0x11, 0x1801);
    put(kBroadcast + 4 * 0x11, 0x2345);
    put(port(2), 0x9800);
    EXPECT_EQ(0x012345u, get32(2));
    EXPECT_EQ((std::vector<DemuxDspSimStore>{{0, 0x11, 0x1801}, {0, 0x11, 0x2345}, {3, 0x11, 0x9800}}),
              demuxDspSimStores());

    // Memory: two words from byte address 0x40, then read back as a block.
    for (UINT32 w : {0x1800u, 0x0040u, 0x1900u, 0x0002u, 0x0900u, 0xBEEFu, 0x0102u, 0x0B00u})
        put(port(1), w);
    EXPECT_EQ(0xBEEF, demuxDspSimPeek(1, 0x40));
    EXPECT_EQ(0x0102, demuxDspSimPeek(1, 0x42));
    EXPECT_EQ(0xBEEFu, get(port(1)));
    EXPECT_EQ(0x0102u, get(port(1)));
    EXPECT_EQ(0x0102u, get(port(1))) << "an empty port repeats its last word";

    // R1: the pointer's P1 selects what register 0x24 writes, P2 what it reads.
    demuxDspSimSetR1(0, 9, 0xABCDEF, 3);
    for (UINT32 w : {0x1F00u, 0x0C09u, 0x2412u, 0x3456u, 0xA400u})
        put(port(0), w);
    EXPECT_EQ(0x123456u, demuxDspSimR1(0, 12)) << "written at P1 without a tag";
    EXPECT_EQ(0x3ABCDEFu, get32(0)) << "read at P2 with its tag";

    // Cache line 0x21: the word, then the 32-bit value.
    demuxDspSimSetCacheLine(3, 0x21, 0x00C5, 0x89ABCDEF);
    put(port(3), 0xE000 | (0x21 << 5));
    EXPECT_EQ(0x00C5u, get(port(3)));
    EXPECT_EQ(0x89ABCDEFu, get32(3));

    // A new transaction drops an answer nobody read.
    put(port(3), 0x9800);
    put(port(3), 0x9900);
    demuxDspSimSetRegister(3, 0x19, 0x0000AA);
    EXPECT_EQ(0u, get(port(3)));
}

TEST_F(DemuxDspSim, ControlPulsesAndStatusBits)
{
    demuxDspSimSetStatus(2, 0x1000 | 0x80 | 0x8 | 0x1);   // bit 0 is no status bit
    EXPECT_EQ(0x1088u, get(ctrl(2)));
    put(ctrl(2), 2);
    put(ctrl(2), 0);
    put(ctrl(2), 1);
    put(ctrl(2), 0);
    EXPECT_EQ(1, demuxDspSimSyncCount(2));
    EXPECT_EQ(1, demuxDspSimResetCount(2));
    EXPECT_EQ(0, demuxDspSimResetCount(1));
    EXPECT_EQ(0x1088u, get(ctrl(2)));
}

// Whatever the processor writes, the model stays in its arrays (the sanitizer build
// checks every access) and keeps answering.
TEST_F(DemuxDspSim, AnyWordSequenceStaysInsideTheModel)
{
    demuxDspSimRecordStores(false);
    demuxDspSimSetMemSize(1, 0x1000);
    std::mt19937 rng(20261215);
    std::uniform_int_distribution<UINT32> word(0, 0xFFFF);
    for (int n = 0; n < 20000; ++n) {
        const int k = static_cast<int>(rng() % 4);
        switch (rng() % 8) {
        case 0:
            put(ctrl(k), word(rng) & 3);
            break;
        case 1:
            get(port(k));
            break;
        case 2:
            get(ctrl(k));
            break;
        default:
            put(rng() % 5 == 0 ? kBroadcast + 4 * 0x11 : port(k), word(rng));
            break;
        }
    }
    put(ctrl(1), 1);
    put(ctrl(1), 0);
    for (UINT32 w : {0x1800u, 0x0FFEu, 0x1900u, 0x0001u, 0x0900u, 0x5A5Au})
        put(port(1), w);
    EXPECT_EQ(0x5A5A, demuxDspSimPeek(1, 0xFFE));
    EXPECT_EQ(0x5A5A, demuxDspSimPeek(1, 0x1FFE)) << "a small memory mirrors";
}

}  // namespace
