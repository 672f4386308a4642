// The simulated PAI chip driven through its registers as the processor sees them:
// both DMA channels really move bytes, linked transfers follow their descriptor
// table, requests can be held, bad addresses abort, and interrupts rise.
#include "pai_sim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "acqboard.h"
#include "intLib.h"
#include "serial_ports.h"
#include "sysLib.h"
#include "vMemLib.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<UINT8>;

// Not zeroed between tests, so a test reads it first and then waits for a larger value. Atomic
// because the routine may run on another thread than the test.
std::atomic<int> interrupts{0};
void countInterrupt(_Vx_usr_arg_t) { ++interrupts; }

// Register `word` lies 4 x word bytes above the base, so reg(240) reads offset 0x3C0. The swap
// undoes the big-endian view of a little-endian register, so shifts in the tests are the
// register's own bit numbers.
UINT32 reg(int word) { return __builtin_bswap32(sysBusRead32(PAI_SIM_BASE + 4 * word)); }
void setReg(int word, UINT32 v) { sysBusWrite32(PAI_SIM_BASE + 4 * word, __builtin_bswap32(v)); }

UINT32 phys(const void* p, UINT32 n)
{
    UINT32 a = 0;
    EXPECT_EQ(OK, vMemVirtToPhys(p, n, &a));
    return a;
}

// Bytes step by 13 modulo 256 and, 13 being odd, repeat only after 256, so data shifted by a few
// places does not compare equal. Different seeds keep one transfer's bytes from passing for
// another's.
Bytes pattern(size_t n, int seed)
{
    Bytes b(n);
    for (size_t k = 0; k < n; ++k)
        b[k] = static_cast<UINT8>(k * 13 + seed);
    return b;
}

// Polls about once a millisecond, at most 2000 times, and returns early once cond holds. The call
// after the loop still catches a change during the last sleep. cond runs repeatedly, so it must
// not disturb what it tests.
template <typename F>
bool eventually(F cond)
{
    for (int k = 0; k < 2000 && !cond(); ++k)
        std::this_thread::sleep_for(1ms);
    return cond();
}

class PaiSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        paiSimReset();
        ASSERT_EQ(OK, sysPciIntRoute(PAI_SIM_PCI_PIN, 7));
        ASSERT_EQ(OK, intConnect(7, countInterrupt, 0));
        setReg(6, 0x400);
    }
};

TEST_F(PaiSim, ChannelAMovesExactlyTheBytesAskedAndRaisesItsDoneInterrupt)
{
    Bytes data = pattern(3000, 1);
    paiSimSetAcqData(data);
    // The 0xEE filling shows stray writes: 8 bytes before the 2000 transferred and 1992 after them
    // must keep it.
    Bytes dest(4000, 0xEE);
    // Bit 1 is the global enable; bit 27 enables the done interrupt and has the same position as
    // the done bit in status register 240.
    setReg(0, 1u << 1 | 1u << 27);
    setReg(16, 1000);   // points
    setReg(17, phys(dest.data() + 8, 2000));
    int before = interrupts.load();
    setReg(4, 1);
    ASSERT_TRUE(eventually([] { return (reg(240) >> 27) & 1; }));
    ASSERT_TRUE(eventually([&] { return interrupts.load() > before; }));
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 2000), Bytes(dest.begin() + 8, dest.begin() + 2008));
    EXPECT_EQ(Bytes(8, 0xEE), Bytes(dest.begin(), dest.begin() + 8));
    EXPECT_EQ(Bytes(1992, 0xEE), Bytes(dest.begin() + 2008, dest.end()));
    // The count register runs down to zero and the start bit drops by itself. Of 3000 bytes
    // offered, 1000 points took 2000, which leaves 1000.
    EXPECT_EQ(0u, reg(16));
    EXPECT_EQ(0u, reg(4) & 1);
    EXPECT_EQ(1000u, paiSimAcqDataLeft());
    EXPECT_TRUE(paiSimDisplayData().empty());
    EXPECT_EQ(1u, (reg(1) >> 26) & 3);   // demultiplexer request latched
    // The request latches clear where a one is written to them.
    setReg(1, reg(1) | 0x0C000000);
    EXPECT_EQ(0u, (reg(1) >> 26) & 3);
    setReg(4, 2);   // reset clears the done status
    EXPECT_EQ(0u, (reg(240) >> 27) & 1);
}

TEST_F(PaiSim, TeeCopiesChannelAIntoDisplayMemoryAndChannelBFeedsIt)
{
    Bytes data = pattern(400, 2);
    paiSimSetAcqData(data);
    Bytes dest(400);
    setReg(16, 200);
    setReg(17, phys(dest.data(), 400));
    // Bit 7 turns the tee on, bit 0 starts the channel.
    setReg(4, 1u << 7 | 1);
    ASSERT_TRUE(eventually([] { return (reg(240) >> 27) & 1; }));
    EXPECT_EQ(data, dest);
    EXPECT_EQ(data, paiSimDisplayData());

    EXPECT_EQ(3u, (reg(1) >> 26) & 3);   // both requests latched
    // Both latches are cleared here so that the value 2 at the end can only come from the channel
    // B transfer.
    setReg(1, 0x0C000000);
    paiSimClearDisplayData();
    Bytes source = pattern(1000, 3);
    // Channel B counts four-byte words, 250 x 4 = 1000 bytes, while channel A counts two-byte
    // points, 200 x 2 = 400.
    setReg(20, 250);   // 32-bit words
    setReg(21, phys(source.data(), 1000));
    setReg(5, 1);
    ASSERT_TRUE(eventually([] { return (reg(240) >> 28) & 1; }));
    EXPECT_EQ(source, paiSimDisplayData());
    EXPECT_EQ(2u, (reg(1) >> 26) & 3);   // display request latched
}

TEST_F(PaiSim, LinkedTransferFollowsItsDescriptorTable)
{
    auto* pages = static_cast<UINT8*>(std::aligned_alloc(VMEM_PAGE_SIZE, 4 * VMEM_PAGE_SIZE));
    std::memset(pages, 0, 4 * VMEM_PAGE_SIZE);
    // With 4096-byte pages the first part ends at 0xF00 + 0x100, the page's end. The three parts
    // then lie end to end, and one comparison covers them all.
    const UINT32 start = 0xF00, bytes = 0x100 + VMEM_PAGE_SIZE + 100;
    Bytes data = pattern(bytes, 4);
    paiSimSetAcqData(data);
    // Pages 2 and 3 as the table lists them, little-endian; page 1 by the pointer.
    UINT8 table[8];
    for (int k = 0; k < 2; ++k) {
        // Each page is translated by itself, since neighbouring virtual pages need not be
        // neighbours physically.
        UINT32 a = phys(pages + (k + 1) * VMEM_PAGE_SIZE, VMEM_PAGE_SIZE);
        for (int b = 0; b < 4; ++b)
            table[4 * k + b] = static_cast<UINT8>(a >> (8 * b));
    }
    setReg(16, bytes / 2);
    setReg(17, phys(pages + start, 0x100));
    setReg(18, phys(table, sizeof table));
    // The length of the first part in 32-bit words, 64 here; after it the transfer goes on at the
    // table's first page.
    setReg(19, 0x100 / 4);
    setReg(4, 1u << 2 | 1);
    ASSERT_TRUE(eventually([] { return (reg(240) >> 27) & 1; }));
    EXPECT_EQ(data, Bytes(pages + start, pages + start + bytes));
    // The memory was zeroed beforehand, so a write past the odd 100 bytes in the last page would
    // show.
    EXPECT_EQ(0, pages[start + bytes]);
    std::free(pages);
}

TEST_F(PaiSim, HeldRequestsStallAndResetStops)
{
    paiSimSetAcqData(pattern(100, 5));
    Bytes dest(100, 0);
    paiSimHoldRequests(0, true);
    setReg(16, 50);
    setReg(17, phys(dest.data(), 100));
    setReg(4, 1);
    // That nothing happens cannot be polled for, so the test gives the channel time and then finds
    // the count untouched.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(50u, reg(16));
    EXPECT_EQ(1u, reg(4) & 1);
    setReg(4, 2);   // reset
    EXPECT_EQ(0u, reg(4) & 1);
    setReg(4, 0);
    // Released only after the reset: the stopped transfer must not come back to life and fill
    // dest.
    paiSimHoldRequests(0, false);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(Bytes(100, 0), dest);
    EXPECT_EQ(0u, (reg(240) >> 27) & 1);

    // No acquisition data left: the transfer waits for it.
    paiSimSetAcqData({});
    // Only the count is written again; the destination in register 17 still stands from before the
    // reset.
    setReg(16, 50);
    setReg(4, 1);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(50u, reg(16));
    paiSimSetAcqData(pattern(100, 6));
    ASSERT_TRUE(eventually([] { return (reg(240) >> 27) & 1; }));
    EXPECT_EQ(pattern(100, 6), dest);
}

TEST_F(PaiSim, UnreachableAddressesAbortTheMaster)
{
    paiSimSetAcqData(pattern(64, 7));
    setReg(16, 32);
    setReg(17, 0x7FF00000);   // no memory behind it
    setReg(4, 1);
    // Bit 13 reports an abort on a data address, bit 12 one on the descriptor table. Either way
    // the test must poll, as the transfer runs on its own.
    ASSERT_TRUE(eventually([] { return (reg(4) >> 13) & 1; }));
    EXPECT_EQ(1u, reg(240) >> 31);
    EXPECT_EQ(0u, (reg(240) >> 27) & 1);
    setReg(4, reg(4) & ~(1u << 13));   // status bits are read-only
    EXPECT_EQ(1u, (reg(4) >> 13) & 1);
    setReg(4, 2);
    EXPECT_EQ(0u, (reg(4) >> 13) & 1);

    Bytes dest(64);
    // The little-endian entry 0x7FF00000, the same unreachable address as above.
    UINT8 table[4] = {0x00, 0x00, 0xF0, 0x7F};
    setReg(4, 0);
    setReg(17, phys(dest.data(), 64));
    setReg(18, phys(table, 4));
    setReg(19, 1);   // one word, then the table's page, which is unreachable
    setReg(4, 1u << 2 | 1);
    ASSERT_TRUE(eventually([] { return (reg(4) >> 13) & 1; }));
    // The table itself could be read, so only the data abort is reported.
    EXPECT_EQ(0u, (reg(4) >> 12) & 1);
    setReg(4, 2);
    setReg(4, 0);
    setReg(16, 32);
    setReg(17, phys(dest.data(), 64));
    setReg(18, 0x7FF00000);   // the table itself unreachable
    setReg(19, 1);
    setReg(4, 1u << 2 | 1);
    ASSERT_TRUE(eventually([] { return (reg(4) >> 12) & 1; }));
}

TEST_F(PaiSim, AnOverheatHoldsTheOverloadLineUntilTheLatchedLinesAreRead)
{
    constexpr UINT32 kLines = ACQBOARD_GTL_BASE + 4 * ACQBOARD_OVERLOAD_LINES_WORD;
    constexpr UINT32 kReset = ACQBOARD_GTL_BASE + 4 * ACQBOARD_OVERLOAD_RESET_WORD;
    acqboardSerialReset();
    // Bit 22 enables the acquisition board's line, bit 1 interrupts as a whole.
    setReg(0, 1u << 22 | 1u << 1);
    const int before = paiSimInterruptsRaised();
    const int seen = interrupts.load();
    boardsimOverheat(0x4);   // channel 3
    EXPECT_EQ(0u, reg(240) & 1) << "status bit 0 is active low";
    EXPECT_EQ(1u, (reg(240) >> 22) & 1);
    EXPECT_EQ(before + 1, paiSimInterruptsRaised());
    ASSERT_TRUE(eventually([&] { return interrupts.load() > seen; }));

    // A read-modify-write of the status meanwhile (the done line's) does not keep it.
    paiSimSetAcqBoardStatus(static_cast<UINT8>(reg(240) & 0xFF));
    // The unswapped load has register bits 0-7 in its top byte, hence the shift: channel 3 is mask
    // 0x4, moved up by four to 0x40. This load is also the acknowledgment, so the checks of the
    // active line have to come before it.
    EXPECT_EQ(0x4u << 4, acqboardBusLoad(kLines) >> 24) << "OVCHLAT, bits 4-7";
    EXPECT_EQ(1u, reg(240) & 1) << "reading the latched lines acknowledges";
    EXPECT_EQ(0u, (reg(240) >> 22) & 1);
    // Looked at through the back door: the read released the line but left the latch.
    EXPECT_EQ(0x4u << 4, acqboardSerialLatch(ACQBOARD_OVERLOAD_LINES_WORD)) << "latched until reset";
    acqboardBusStore(kReset, 0);
    EXPECT_EQ(0u, acqboardSerialLatch(ACQBOARD_OVERLOAD_LINES_WORD));
    setReg(0, 0);
}

// The firmware's relay commit resets the latch; an overheat that came just before,
// not yet read, is still there after it: the termination is still hot.
TEST_F(PaiSim, AnOverheatNotYetReadSurvivesAnOverloadReset)
{
    constexpr UINT32 kLines = ACQBOARD_GTL_BASE + 4 * ACQBOARD_OVERLOAD_LINES_WORD;
    constexpr UINT32 kReset = ACQBOARD_GTL_BASE + 4 * ACQBOARD_OVERLOAD_RESET_WORD;
    acqboardSerialReset();
    boardsimOverheat(0x4);   // channel 3
    // This reset comes before any read and must lose nothing; the same store after the read does
    // clear the latch.
    acqboardBusStore(kReset, 0);
    EXPECT_EQ(0u, reg(240) & 1) << "the line stays active";
    EXPECT_EQ(0x4u << 4, acqboardBusLoad(kLines) >> 24) << "still latched when the firmware reads";
    acqboardBusStore(kReset, 0);
    EXPECT_EQ(0u, acqboardSerialLatch(ACQBOARD_OVERLOAD_LINES_WORD)) << "read, a reset clears it";
}

TEST_F(PaiSim, AcquisitionBoardStatusAndInterruptLines)
{
    EXPECT_EQ(0xF5u, reg(240) & 0xFF);
    paiSimSetAcqBoardStatus(0xF4);
    EXPECT_EQ(0xF4u, reg(240) & 0xFF);
    int before = paiSimInterruptsRaised();
    paiSimSetAcqBoardInterrupt(true);
    EXPECT_EQ(1u, (reg(240) >> 22) & 1);
    EXPECT_EQ(before, paiSimInterruptsRaised());   // not enabled
    setReg(0, 1u << 22);
    EXPECT_EQ(before, paiSimInterruptsRaised());   // global enable off
    int seen = interrupts.load();
    // The line has been pending all along, so completing the enables raises the interrupt without
    // a new edge.
    setReg(0, 1u << 22 | 1u << 1);
    EXPECT_EQ(before + 1, paiSimInterruptsRaised());
    ASSERT_TRUE(eventually([&] { return interrupts.load() > seen; }));
    paiSimSetDisplayInterrupt(true);   // pending but not enabled: nothing new
    EXPECT_EQ(before + 1, paiSimInterruptsRaised());
    // Enabling the second pending source raises one more, although the first is still active.
    setReg(0, 1u << 22 | 1u << 24 | 1u << 1);
    EXPECT_EQ(before + 2, paiSimInterruptsRaised());
    paiSimSetAcqBoardInterrupt(false);
    EXPECT_EQ(0u, reg(240) & 0x00400000);

    // The display acknowledges through its own status word, and masks there.
    constexpr UINT32 kDsyStatus = PAI_SIM_DSY_BASE + 4 * 0x03;
    EXPECT_EQ(0x8000u, __builtin_bswap32(sysBusRead32(kDsyStatus)));
    // One store does two things: bit 15 acknowledges the pending interrupt, and the low byte,
    // which reads back as 0x00FF, masks further ones.
    sysBusWrite32(kDsyStatus, __builtin_bswap32(0xFFFF));
    EXPECT_EQ(0u, reg(240) & 0x01000000);
    EXPECT_EQ(0x00FFu, __builtin_bswap32(sysBusRead32(kDsyStatus)));
    paiSimSetDisplayInterrupt(true);
    EXPECT_EQ(0u, reg(240) & 0x01000000);   // masked
    // Bit 15 is zero here, so the store unmasks without acknowledging and the interrupt held back
    // until now appears in bit 24.
    sysBusWrite32(kDsyStatus, __builtin_bswap32(0x0000));
    EXPECT_EQ(0x01000000u, reg(240) & 0x01000000);
    paiSimSetDisplayInterrupt(false);
    EXPECT_EQ(0u, reg(240) & 0x01000000);
}

TEST_F(PaiSim, TraceDataPortFeedsDisplayMemory)
{
    constexpr UINT32 kTraceData = PAI_SIM_DSY_BASE + 4 * 0x76;
    // Each store adds one point of two bytes, low byte first: 0x1234 arrives as 0x34, 0x12.
    for (UINT32 point : {0x1234u, 0xBEEFu})
        sysBusWrite32(kTraceData, __builtin_bswap32(point));
    EXPECT_EQ((Bytes{0x34, 0x12, 0xEF, 0xBE}), paiSimDisplayData());
}

}  // namespace
