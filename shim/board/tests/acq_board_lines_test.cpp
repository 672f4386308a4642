// The acquisition-board window and the devices behind the GTL lines, driven here at
// line level by a minimal master so that the devices are checked on their own.
#include "acqboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr UINT32 kIic = ACQBOARD_GTL_BASE + 4 * 249;
constexpr UINT32 kSpi = ACQBOARD_GTL_BASE + 4 * 252;
constexpr UINT32 kSpiIn = ACQBOARD_GTL_BASE + 4 * 200;

// Window words are byte-reversed, so setReg(kSpi, 0x0D) stores 0x0D000000 and the tests can use
// plain register bit numbers.
UINT32 swap(UINT32 v) { return __builtin_bswap32(v); }
UINT32 reg(UINT32 a) { return swap(acqboardBusLoad(a)); }
void setReg(UINT32 a, UINT32 v) { acqboardBusStore(a, swap(v)); }

// A bare IIC master on word 249.
struct Master {
    // Bit 0 drives the clock and bit 1 the data line; bit 2 reads the data line back. Driving data
    // high releases it, so that a device can pull it low.
    void lines(bool scl, bool sda) { setReg(kIic, (scl ? 1 : 0) | (sda ? 2 : 0)); }
    bool sdaIn() { return reg(kIic) & 4; }
    // Data falls while the clock is high, which marks a start; stop() is the opposite edge. The
    // clock is left low so that the first bit can be set up.
    void start() { lines(true, true), lines(true, false), lines(false, false); }
    void stop() { lines(false, false), lines(true, false), lines(true, true); }
    // Data changes only while the clock is low; a change while it is high would be taken as a
    // start or a stop.
    void bit(bool b) { lines(false, b), lines(true, b), lines(false, b); }
    bool send(UINT8 byte)
    {
        for (int k = 7; k >= 0; --k)
            bit((byte >> k) & 1);
        // The master lets go of data for the ninth clock, and a device acknowledges by holding it
        // low.
        lines(false, true);
        lines(true, true);
        bool ack = !sdaIn();
        lines(false, true);
        return ack;
    }
    // Acknowledge polling: addresses the device until it answers again after its
    // write cycle (bounded); leaves it addressed for writing.
    void waitWriteCycle(UINT8 address7)
    {
        for (int k = 0; k < 100000; ++k) {
            start();
            if (send(static_cast<UINT8>(address7 << 1)))
                return;
            stop();
        }
        // FAIL() returns from this helper only, so the calling test carries on after the failure
        // is recorded.
        FAIL() << "the EEPROM never answered again";
    }
    UINT8 receive(bool ack)
    {
        UINT8 v = 0;
        lines(false, true);
        for (int k = 0; k < 8; ++k) {
            // The device puts each bit out while the clock is low, so it is sampled before the
            // clock pulse that moves on to the next one.
            v = static_cast<UINT8>((v << 1) | (sdaIn() ? 1 : 0));
            lines(true, true);
            lines(false, true);
        }
        // An acknowledge is a low bit and asks for another byte. The last byte of a read is
        // refused, so that the device leaves data free for the stop.
        bit(!ack);
        return v;
    }
};

class AcqBoardLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both lines go high before the reset, so each test begins from an idle bus.
        setReg(kIic, 3);
        acqboardIicReset();
        acqboardSpiReset();
        setReg(kSpi, 4);   // deselected, clock low
    }
    Master m;
};

TEST_F(AcqBoardLines, WindowWordsAreByteReversedAndSwapOnlyWhenUnchanged)
{
    const UINT32 a = ACQBOARD_BUS_BASE + 0x100;
    acqboardBusStore(a, 0x11223344);
    EXPECT_EQ(0x11223344u, acqboardBusLoad(a));
    EXPECT_FALSE(acqboardBusCompareAndSwap(a, 0x11223345, 0));
    EXPECT_EQ(0x11223344u, acqboardBusLoad(a));
    EXPECT_TRUE(acqboardBusCompareAndSwap(a, 0x11223344, 0xA5));
    EXPECT_EQ(0xA5u, acqboardBusLoad(a));

    // Bit 0 selects the SPI device, bit 2 set means clock low, and bit 3 holds the co-processor in
    // reset.
    acqboardBusStore(kSpi, 0x0D000000);   // register bits 0, 2, 3
    EXPECT_TRUE(acqboardSpiSelected());
    EXPECT_FALSE(acqboardSpiClockHigh());
    EXPECT_TRUE(acqboardCoprocessorInReset());
}

TEST_F(AcqBoardLines, AbsentAddressIsNotAcknowledgedAndBusIsReleasedByStop)
{
    m.start();
    EXPECT_FALSE(m.send(0x38 << 1 | 1));
    m.stop();
    EXPECT_TRUE(acqboardIicBusReleased());
    EXPECT_EQ(1, acqboardIicStartCount());
    EXPECT_EQ(1, acqboardIicStopCount());
}

TEST_F(AcqBoardLines, ExpanderLatchesEveryByteAndReadsItBack)
{
    m.start();
    ASSERT_TRUE(m.send(0x3B << 1));
    EXPECT_TRUE(m.send(0x12));
    EXPECT_TRUE(m.send(0xE2));
    m.stop();
    // The port holds the last of the two bytes, while the receive log keeps both. The neighbour at
    // 0x3A was not addressed and still reads 0xFF.
    EXPECT_EQ(0xE2, acqboardIicExpanderPort(0x3B));
    EXPECT_EQ(0xFF, acqboardIicExpanderPort(0x3A));
    EXPECT_EQ((std::vector<UINT8>{0x12, 0xE2}), acqboardIicReceived(0x3B));
    m.start();
    ASSERT_TRUE(m.send(0x3B << 1 | 1));
    EXPECT_EQ(0xE2, m.receive(false));
    m.stop();
}

TEST_F(AcqBoardLines, EepromPageWriteWrapsInPageAndCommitsAtStop)
{
    // Block 5 (address 0x55), word address 0x3E: the third byte wraps to 0x520.
    m.start();
    // The low three address bits are the block: 5 * 0x100 + 0x3E = 0x53E. Two bytes reach the page
    // end at 0x53F, and the third goes back to the page start at 0x520.
    ASSERT_TRUE(m.send(0x55 << 1));
    ASSERT_TRUE(m.send(0x3E));
    for (UINT8 b : {0xA1, 0xA2, 0xA3})
        ASSERT_TRUE(m.send(b));
    UINT8 before[3];
    acqboardIicEepromPeek(0x53E, before, 2);
    EXPECT_EQ(0xFF, before[0]) << "nothing written before the stop";
    m.stop();
    UINT8 got[3];
    acqboardIicEepromPeek(0x53E, got, 2);
    acqboardIicEepromPeek(0x520, got + 2, 1);
    EXPECT_EQ((std::vector<UINT8>{0xA1, 0xA2, 0xA3}), std::vector<UINT8>(got, got + 3));

    // Random read: set the pointer, repeated start, read with acknowledges.
    m.waitWriteCycle(0x55);
    ASSERT_TRUE(m.send(0x3E));
    // Data is high before the clock rises, so no stop is seen and start() makes a repeated start,
    // which keeps the word address just sent.
    m.lines(false, true);
    m.lines(true, true);
    m.start();
    ASSERT_TRUE(m.send(0x55 << 1 | 1));
    EXPECT_EQ(0xA1, m.receive(true));
    EXPECT_EQ(0xA2, m.receive(false));
    m.stop();
    EXPECT_TRUE(acqboardIicBusReleased());
}

TEST_F(AcqBoardLines, SpiDeviceSamplesOnRisingEdgeAndShiftsReplyOut)
{
    std::vector<UINT8> seen;
    // The slave's return value is the reply for the following exchange, and 0x5A is the reply to
    // the first. The second exchange therefore reads 0xAC ^ 0xFF = 0x53.
    acqboardSpiSetSlave([&](UINT8 b) { seen.push_back(b); return static_cast<UINT8>(b ^ 0xFF); }, 0x5A);
    setReg(kSpi, 4 | 1);   // select, clock low
    // Swaps one byte, most significant bit first. The reply bit is read before the clock rises;
    // the outgoing bit is set up with the clock low and held through the rising edge, where the
    // device samples it.
    auto exchange = [&](UINT8 out) {
        UINT8 in = 0;
        for (int k = 7; k >= 0; --k) {
            in = static_cast<UINT8>((in << 1) | ((reg(kSpiIn) >> 3) & 1));
            UINT32 data = ((out >> k) & 1) ? 0 : 2;   // inverted line
            setReg(kSpi, 1 | data | 4);
            setReg(kSpi, 1 | data);       // clock high
            setReg(kSpi, 1 | data | 4);   // clock low
        }
        return in;
    };
    EXPECT_EQ(0x5A, exchange(0xAC));
    EXPECT_EQ(0x53, exchange(0x00));
    EXPECT_EQ((std::vector<UINT8>{0xAC, 0x00}), acqboardSpiReceived());
    EXPECT_EQ((std::vector<UINT8>{0xAC, 0x00}), seen);
}

}  // namespace

// After the stop that ends a page write the device answers nothing until its write
// cycle is over; a stop without data starts no cycle.
TEST_F(AcqBoardLines, EepromIgnoresItsAddressDuringTheWriteCycle)
{
    m.start();
    ASSERT_TRUE(m.send(0x50 << 1));
    ASSERT_TRUE(m.send(0x10));
    ASSERT_TRUE(m.send(0x77));
    // Taken before the stop, so the time measured from here cannot come out shorter than the write
    // cycle itself.
    const auto stopped = std::chrono::steady_clock::now();
    m.stop();
    m.start();
    const bool answered = m.send(0x50 << 1);
    const auto asked = std::chrono::steady_clock::now();
    m.stop();
    // On a loaded host the cycle may be over before the address goes out, so silence is expected
    // only well inside the 5 ms.
    if (asked - stopped < std::chrono::milliseconds(4)) {
        EXPECT_FALSE(answered) << "busy with the write cycle";
    }
    m.waitWriteCycle(0x50);
    m.stop();
    EXPECT_GE(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(5));

    // Addressing and a stop with no data: answered again at once.
    m.start();
    ASSERT_TRUE(m.send(0x50 << 1));
    m.stop();
    m.start();
    EXPECT_TRUE(m.send(0x50 << 1));
    m.stop();
}

TEST_F(AcqBoardLines, EepromProtectRegisterSilenceAndCorruptCell)
{
    m.start();
    // Block 7 and word 0xFF give 0x700 + 0xFF = 2047. A write there reaches the protect register,
    // and the cell keeps its 0xFF.
    ASSERT_TRUE(m.send(0x57 << 1));   // address 2047: block 7, word 0xFF
    ASSERT_TRUE(m.send(0xFF));
    ASSERT_TRUE(m.send(0x06));
    m.stop();
    EXPECT_EQ(0x06, acqboardIicEepromProtectRegister());
    UINT8 cell = 0;
    acqboardIicEepromPeek(2047, &cell, 1);
    EXPECT_EQ(0xFF, cell) << "the register is not a cell";

    // Writing the register is followed by a wait like that of a page write; the device is then
    // already addressed, so the word address comes next.
    m.waitWriteCycle(0x57);
    ASSERT_TRUE(m.send(0xFF));
    m.lines(false, true);
    m.lines(true, true);
    m.start();
    ASSERT_TRUE(m.send(0x57 << 1 | 1));
    EXPECT_EQ(0x06, m.receive(false));
    m.stop();

    const UINT8 image[] = {0x12, 0x34};
    acqboardIicEepromPoke(0, image, 2);
    // Only the cell at address 1 is made corrupt: 0x34 reads as 0x34 ^ 0xFF = 0xCB, while 0x12
    // before it reads true.
    acqboardIicEepromCorruptByte(1);
    m.start();
    ASSERT_TRUE(m.send(0x50 << 1));
    ASSERT_TRUE(m.send(0x00));
    m.lines(false, true);
    m.lines(true, true);
    m.start();
    ASSERT_TRUE(m.send(0x50 << 1 | 1));
    EXPECT_EQ(0x12, m.receive(true));
    EXPECT_EQ(0xCB, m.receive(false)) << "the corrupt cell reads inverted";
    m.stop();

    acqboardIicEepromSetSilent(true);
    m.start();
    EXPECT_FALSE(m.send(0x50 << 1));
    m.stop();
    EXPECT_TRUE(acqboardIicBusReleased());
    acqboardIicReset();
    m.start();
    EXPECT_TRUE(m.send(0x50 << 1)) << "a reset ends the silence";
    m.stop();
}

// With an image file the cells outlive the process: a new file starts all 0xFF,
// every completed write rewrites it, and a later start loads it.
TEST_F(AcqBoardLines, EepromImageFileKeepsTheCells)
{
    const char* tmp = std::getenv("MVL_TEST_TMP");
    const auto dir = std::filesystem::path(tmp ? tmp : "/tmp") / ("boardsim_eeprom_" + std::to_string(getpid()));
    // A failed ASSERT leaves the test before its own clean-up, so a directory left under the same
    // process number is removed first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "eeprom.img").string();

    acqboardIicEepromSetImageFile(file);
    UINT8 first = 0;
    acqboardIicEepromPeek(0x100, &first, 1);
    EXPECT_EQ(0xFF, first);
    m.start();
    ASSERT_TRUE(m.send(0x51 << 1));
    ASSERT_TRUE(m.send(0x00));
    ASSERT_TRUE(m.send(0x9C));
    m.stop();
    // Eight blocks of 256 cells. The size is checked right after the stop, so the file must be
    // written by then and not at the end of the write cycle.
    EXPECT_EQ(2048u, std::filesystem::file_size(file));

    acqboardIicEepromSetImageFile("");
    acqboardIicReset();
    acqboardIicEepromPeek(0x100, &first, 1);
    // The cells are back to 0xFF here, so the 0x9C read below can only have come from the file.
    EXPECT_EQ(0xFF, first);
    acqboardIicEepromSetImageFile(file);
    acqboardIicEepromPeek(0x100, &first, 1);
    EXPECT_EQ(0x9C, first) << "loaded from the file";
    acqboardIicEepromSetImageFile("");
    acqboardIicReset();
    std::filesystem::remove_all(dir);
}
