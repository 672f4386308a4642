// The serial EEPROM driver against the simulated device on the IIC bus: page
// splitting, the write cycle waited out, the write-protect register, a device that
// never answers, and the area check.
#include "diagnostics/cal_eeprom.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "acqboard.h"
#include "platform/hw/rax_init.h"
#include "run_in_task.h"

namespace {

class CalEeprom : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        acqboardIicReset();
    }
    void TearDown() override { acqboardIicReset(); }

    static std::vector<uint8_t> cells(uint32_t from, uint32_t count)
    {
        std::vector<uint8_t> v(count);
        acqboardIicEepromPeek(from, v.data(), count);
        return v;
    }
};

}  // namespace

// A write that ignored the page boundary would wrap bytes 32..59 onto 0..27; the
// second page is addressed while the device still runs the first one's write cycle.
TEST_F(CalEeprom, WriteAcrossAPageBoundaryGoesOutPageByPage)
{
    std::vector<uint8_t> data(40);
    std::iota(data.begin(), data.end(), uint8_t{1});
    ASSERT_EQ(1, nvMem_write(20, data.data(), 40));
    EXPECT_EQ(data, cells(20, 40));
    EXPECT_EQ(std::vector<uint8_t>(20, 0xFF), cells(0, 20));
    EXPECT_EQ(std::vector<uint8_t>(4, 0xFF), cells(60, 4));
    // Addresses 20..31 in one transfer, 32..59 in the next, each after its word address.
    const std::vector<uint8_t> received = acqboardIicReceived(0x50);
    ASSERT_EQ(size_t(1 + 12 + 1 + 28), received.size());
    EXPECT_EQ(20, received[0]);
    EXPECT_EQ(32, received[1 + 12]);

    std::vector<uint8_t> back(40);
    ASSERT_EQ(1, nvMem_read(20, back.data(), 40));
    EXPECT_EQ(data, back);
}

// Bits 8..10 of the address go into the device select byte.
TEST_F(CalEeprom, HighAddressBitsSelectTheBlock)
{
    const uint8_t data[] = {0x5A, 0xA5};
    ASSERT_EQ(1, nvMem_write(0x5F0, data, 2));
    EXPECT_EQ((std::vector<uint8_t>{0x5A, 0xA5}), cells(0x5F0, 2));
    uint8_t back[2] = {};
    ASSERT_EQ(1, nvMem_read(0x5F0, back, 2));
    EXPECT_EQ(0x5A, back[0]);
    EXPECT_EQ(0xA5, back[1]);
}

TEST_F(CalEeprom, WriteEnableGoesToTheProtectRegisterNotTheCells)
{
    ASSERT_EQ(1, nvMem_writeEnable());
    EXPECT_EQ(0x02, acqboardIicEepromProtectRegister());
    EXPECT_EQ(std::vector<uint8_t>{0xFF}, cells(2047, 1));

    testing::internal::CaptureStdout();
    EXPECT_EQ(1, x24165_NVwriteEnable());
    EXPECT_EQ("EEPROM write-enabled!\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0x02, acqboardIicEepromProtectRegister());
}

TEST_F(CalEeprom, SilentDeviceFailsEveryTransferAfterElevenAttempts)
{
    acqboardIicEepromSetSilent(true);
    uint8_t buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(0, nvMem_read(0, buffer, 4));
    EXPECT_EQ(11, acqboardIicStartCount());
    EXPECT_TRUE(acqboardIicBusReleased());
    EXPECT_EQ(0, nvMem_write(0, buffer, 4));
    EXPECT_EQ(std::vector<uint8_t>(4, 0xFF), cells(0, 4));

    testing::internal::CaptureStdout();
    EXPECT_EQ(0, x24165_NVwriteEnable());
    EXPECT_EQ("EEPROM WP step #1 failed!\n", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(acqboardIicBusReleased());
}

TEST_F(CalEeprom, CorruptCellReadsWrong)
{
    const uint8_t data[] = {0x10, 0x20, 0x30};
    ASSERT_EQ(1, nvMem_write(300, data, 3));
    acqboardIicEepromCorruptByte(301);
    uint8_t back[3] = {};
    ASSERT_EQ(1, nvMem_read(300, back, 3));
    EXPECT_EQ(0x10, back[0]);
    EXPECT_EQ(0xDF, back[1]);
    EXPECT_EQ(0x30, back[2]);
}

TEST_F(CalEeprom, AreaBeyondTheDeviceIsAnAssertion)
{
    const struct {
        bool write;
        uint32_t address;
        uint32_t length;
        const char* text;
    } rows[] = {
        {true, 2040, 9, "Assertion failed: (romAddress + dataLen) <= X24165_CAPACITY"},
        {false, 2048, 1, "Assertion failed: (romAddress + size) <= X24165_CAPACITY"},
    };
    for (const auto& r : rows) {
        fwtest::LogCapture log;
        uint8_t buffer[16] = {};
        EXPECT_EQ(1, fwtest::runInTaskState([&] {
                      if (r.write)
                          nvMem_write(r.address, buffer, r.length);
                      else
                          nvMem_read(r.address, buffer, r.length);
                  }))
            << r.text;
        bool found = false;
        for (const std::string& line : log.lines())
            found = found || line.find(r.text) != std::string::npos;
        EXPECT_TRUE(found) << r.text;
    }
    EXPECT_EQ(std::vector<uint8_t>(8, 0xFF), cells(2040, 8)) << "nothing written";
}
