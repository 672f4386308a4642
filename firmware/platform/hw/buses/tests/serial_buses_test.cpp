// The SPI channel and the IIC bus over the GTL lines, against the simulated devices
// behind those lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "acqboard.h"
#include "platform/hw/iic_bus.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/spi_channel.h"
#include "platform/tests/run_in_task.h"
#include "taskLib.h"

namespace {

// Sets up the registers and resets both simulated buses before each test, so the traces and counts
// below start from nothing.
class SerialBuses : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        acqboardSpiReset();
        acqboardIicReset();
    }
};

TEST_F(SerialBuses, SpiExchangeDrivesMsbFirstAndSamplesBeforeTheRisingEdge)
{
    std::vector<UINT8> replies = {0x3C};
    // The slave answers one exchange late: 0x96 is loaded for the first byte, and the 0x3C
    // returned by the function goes out with the second.
    acqboardSpiSetSlave([&](UINT8) { return replies.front(); }, 0x96);
    spiStartTransactionWith(0);
    EXPECT_TRUE(acqboardSpiSelected());
    spiPutClock(0);
    EXPECT_EQ(0x96, spiShiftExchange(0xAC));
    EXPECT_EQ(0x3C, spiShiftExchange(0x00));
    spiEndTransaction();
    EXPECT_FALSE(acqboardSpiSelected());
    EXPECT_FALSE(acqboardSpiClockHigh());
    EXPECT_EQ((std::vector<UINT8>{0xAC, 0x00}), acqboardSpiReceived());

    // Each bit: one read of the data-in line, then the rising and the falling edge;
    // the data-out levels at the rising edges are the byte, most significant bit first.
    std::vector<AcqboardSpiEvent> trace = acqboardSpiTrace();
    auto firstRead = std::find_if(trace.begin(), trace.end(),
                                  [](const AcqboardSpiEvent& e) { return e.kind == 'R'; });
    trace.erase(trace.begin(), firstRead);   // the clock put low before the exchange
    // Two bytes of 8 bits with 3 events each.
    ASSERT_EQ(48u, trace.size());
    std::vector<int> mosi;
    // Events 0 to 23 belong to the first byte, 0xAC, which is 10101100 in binary.
    for (size_t k = 0; k < 24; k += 3) {
        EXPECT_EQ('R', trace[k].kind) << k;
        EXPECT_EQ('U', trace[k + 1].kind) << k;
        EXPECT_EQ('D', trace[k + 2].kind) << k;
        mosi.push_back(trace[k + 1].mosi);
    }
    EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 1, 1, 0, 0}), mosi);
}

// The failing assertion suspends the calling task, so the start runs in a task of its own.
TEST_F(SerialBuses, SpiChannelOtherThanZeroFailsItsAssertion)
{
    EXPECT_EQ(&AcqProcSlave, spiGetChannelspec(0));
    EXPECT_EQ(nullptr, spiGetChannelspec(1));
    fwtest::LogCapture log;
    std::function<void()> start = [] { spiStartTransactionWith(1); };
    TASK_ID tid = fwtest::spawnFunction("tSpi", &start);
    EXPECT_EQ(1, vxsimTaskWait(tid, 5000)) << "suspended by the assertion";
    auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Assertion failed: ourChannel") != std::string::npos;
    }));
    taskDelete(tid);
    // The assertion stands before the mutex and the select line are touched.
    EXPECT_FALSE(acqboardSpiSelected());
}

TEST_F(SerialBuses, CoprocessorResetLine)
{
    putAVRReset(1);
    EXPECT_TRUE(acqboardCoprocessorInReset());
    putAVRReset(0);
    EXPECT_FALSE(acqboardCoprocessorInReset());
}

TEST_F(SerialBuses, ExpanderWriteAndReadBack)
{
    EXPECT_TRUE(iicSlaveWrite(0x3A, 0x78));
    EXPECT_EQ(0x78, acqboardIicExpanderPort(0x3A));
    EXPECT_EQ((std::vector<UINT8>{0x78}), acqboardIicReceived(0x3A));
    EXPECT_EQ(0x78, iicSlaveRead(0x3A));
    EXPECT_EQ((std::vector<bool>{false}), acqboardIicMasterAcks()) << "the only byte is the last";
    EXPECT_TRUE(acqboardIicBusReleased());
}

TEST_F(SerialBuses, AbsentDeviceFailsWithAStopAndNeverHangs)
{
    EXPECT_EQ(-1, iicSlaveRead(0x38));
    EXPECT_EQ(1, acqboardIicStopCount());
    EXPECT_FALSE(iicSlaveWrite(0x38, 0x12));
    EXPECT_EQ(2, acqboardIicStopCount());
    uint8_t data[2] = {1, 2}, back[2] = {};
    // The write half fails at its address byte, so the read half with its restart is skipped; the
    // call adds one start and one stop.
    EXPECT_FALSE(iicTransceive(0x21, data, 2, back, 2));
    EXPECT_EQ(3, acqboardIicStopCount());
    EXPECT_EQ(3, acqboardIicStartCount()) << "no restart after a failed write";
    EXPECT_TRUE(acqboardIicBusReleased());
}

TEST_F(SerialBuses, EepromWriteThenReadReturnsTheBytesWritten)
{
    const uint8_t write[] = {0x40, 0x11, 0x22, 0x33, 0x44};   // word address, then data
    EXPECT_TRUE(iicTransceive(0x51, write, 5, nullptr, 0));
    uint8_t stored[4];
    // Device address 0x51 with word address 0x40 lands at 0x140: the low bit of the device address
    // picks the second block of 256 bytes.
    acqboardIicEepromPeek(0x140, stored, 4);
    EXPECT_EQ((std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}), std::vector<uint8_t>(stored, stored + 4));

    // The device answers again once its write cycle is over (acknowledge polling).
    uint8_t back[4] = {};
    bool answered = false;
    // The device does not acknowledge during its write cycle, so calls fail until it ends; the
    // limit of 1000 keeps a silent device from hanging the test. Each call writes just the word
    // address 0x40, then restarts and reads from there.
    for (int k = 0; k < 1000 && !answered; ++k)
        answered = iicTransceive(0x51, write, 1, back, 4);
    EXPECT_TRUE(answered);
    EXPECT_EQ((std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}), std::vector<uint8_t>(back, back + 4));
    // Failed polls read nothing and so add no answers to this list.
    EXPECT_EQ((std::vector<bool>{true, true, true, false}), acqboardIicMasterAcks())
        << "every byte acknowledged but the last";
    EXPECT_TRUE(acqboardIicBusReleased());
}

TEST_F(SerialBuses, ReadOnlyTransceiveStartsWithTheRestartAndEmptyOneTouchesNothing)
{
    const uint8_t image[] = {0xA0, 0xA1, 0xA2};
    acqboardIicEepromPoke(0, image, 3);
    uint8_t back[2] = {};
    // With no bytes to write, the restart is the first condition on the bus and counts as a start.
    EXPECT_TRUE(iicTransceive(0x50, nullptr, 0, back, 2));   // current address: 0
    EXPECT_EQ(0xA0, back[0]);
    EXPECT_EQ(0xA1, back[1]);
    EXPECT_EQ(1, acqboardIicStartCount());
    EXPECT_EQ((std::vector<bool>{true, false}), acqboardIicMasterAcks());

    // Neither half runs, so no condition is sent and the call succeeds; both counts stay at 1.
    EXPECT_TRUE(iicTransceive(0x50, nullptr, 0, nullptr, 0));
    EXPECT_EQ(1, acqboardIicStartCount());
    EXPECT_EQ(1, acqboardIicStopCount());
}

// Two tasks share the bus, one writing to 0x3B and the other reading from 0x3A; transfers mixed
// bit by bit would lose acknowledges or garble the bytes.
TEST_F(SerialBuses, BusLockSerialisesWholeOperationsBetweenTasks)
{
    std::function<void()> writer = [] {
        for (int k = 0; k < 20; ++k)
            iicSlaveWrite(0x3B, static_cast<uint8_t>(k));
    };
    TASK_ID tid = fwtest::spawnFunction("tIic", &writer);
    for (int k = 0; k < 20; ++k)
        EXPECT_NE(-1, iicSlaveRead(0x3A));
    // The task was given the address of writer, so it has to end before this function does.
    EXPECT_EQ(0, vxsimTaskWait(tid, 10000));
    std::vector<UINT8> expected;
    for (int k = 0; k < 20; ++k)
        expected.push_back(static_cast<UINT8>(k));
    // The values 0 to 19 in order, each once, show that no write was lost or split.
    EXPECT_EQ(expected, acqboardIicReceived(0x3B));
    EXPECT_TRUE(acqboardIicBusReleased());
}

}  // namespace
