/*
 * Checks the board's PCI configuration space and interrupt routing through the bus calls the
 * firmware uses. A configuration access takes two steps, the address stored in one port and the
 * data moved through another, so the helpers always do both in that order. The device settings
 * belong to the simulated board and outlast a single access, which is why later checks read back
 * what earlier stores left.
 */
#include "sysLib.h"
#include "boardsim.h"
#include "intLib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr UINT32 kAddressPort = 0xFEC00CF8;
constexpr UINT32 kDataPort = 0xFEE00CFC;
// Bit 31 enables the access and bits 11-15 give the device: 0x6000 >> 11 is device 12 on bus 0.
constexpr UINT32 kPai = 0x80006000;

// Configuration access the way the firmware does it on the big-endian board.
UINT32 configRead32(UINT32 configAddress)
{
    sysBusWrite32(kAddressPort, __builtin_bswap32(configAddress));
    return __builtin_bswap32(sysBusRead32(kDataPort + 2));
}

void configWrite32(UINT32 configAddress, UINT32 value)
{
    sysBusWrite32(kAddressPort, __builtin_bswap32(configAddress));
    sysBusWrite32(kDataPort, __builtin_bswap32(value));
}

void configWrite16(UINT32 configAddress, UINT16 value)
{
    sysBusWrite32(kAddressPort, __builtin_bswap32(configAddress));
    // Address bit 1 picks the half of the data port; the command at offset 4 goes to the lower
    // one.
    sysBusWrite16(kDataPort + (configAddress & 2), __builtin_bswap16(value));
}

TEST(PciConfig, BusZeroHoldsTheBoardsDevices)
{
    struct Case {
        UINT32 address;
        UINT32 idWord;   // device id << 16 | vendor id
    } cases[] = {
        {kPai, 0x0203u << 16 | SYS_PAI_PCI_VENDOR_ID},
        {0x80006800, 0x00001093},
        {0x8000A000, 0x0002100B},
        {0x80007000, 0xFFFFFFFF},   // empty slot
        {0x00006000, 0xFFFFFFFF},   // enable bit clear
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.idWord, configRead32(c.address)) << std::hex << c.address;
}

TEST(PciConfig, DevConfigSetsWindowAndCommandAndIdsStayReadOnly)
{
    ASSERT_EQ(OK, sysPciDevConfig(kPai, 0, 0x80100000, 0x82));
    EXPECT_EQ(0x80100000u, configRead32(kPai + 0x10));
    EXPECT_EQ(0x82u, configRead32(kPai + 0x04) & 0xFFFF);

    configWrite32(kPai + 0x00, 0x12345678);
    EXPECT_EQ(0x0203u << 16 | SYS_PAI_PCI_VENDOR_ID, configRead32(kPai));
    configWrite32(kPai + 0x0C, 0x2008);
    EXPECT_EQ(0x2008u, configRead32(kPai + 0x0C));
    configWrite16(kPai + 0x04, 0x86);
    EXPECT_EQ(0x86u, configRead32(kPai + 0x04) & 0xFFFF);
    // The low 20 bits are dropped: 0x801FFFFF reads back as 0x80100000.
    configWrite32(kPai + 0x10, 0x801FFFFF);
    EXPECT_EQ(0x80100000u, configRead32(kPai + 0x10)) << "the 1 MiB window keeps its low bits clear";

    EXPECT_EQ(ERROR, sysPciDevConfig(0x80007000, 0, 0x80100000, 0x82));
}

std::atomic<int> interrupts{0};
std::atomic<bool> atInterruptLevel{false};
void countInterrupt(_Vx_usr_arg_t step)
{
    // Stored before the count, so once the test sees the count change the flag is valid too.
    atInterruptLevel = intContext();
    interrupts += static_cast<int>(step);
}

TEST(PciConfig, RoutedPinRaisesItsInterrupt)
{
    EXPECT_FALSE(boardsimRaisePciInterrupt(11));
    EXPECT_EQ(ERROR, sysPciIntRoute(99, 7));
    ASSERT_EQ(OK, intConnect(7, countInterrupt, 2));
    ASSERT_EQ(OK, sysPciIntRoute(10, 7));
    ASSERT_EQ(OK, intEnable(7));
    EXPECT_TRUE(boardsimRaisePciInterrupt(10));
    // The interrupt-level thread runs the routine soon after.
    for (int k = 0; k < 200 && interrupts.load() == 0; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The routine adds its connect argument, so 2 means it ran once and was handed that argument.
    EXPECT_EQ(2, interrupts.load());
    EXPECT_TRUE(atInterruptLevel.load());
}

}  // namespace
