#include "sysLib.h"
#include "boardsim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// What the firmware checks at start-up: an acquisition board it accepts, a kernel
// whose board-support revision agrees with the boot ROM, and not the retired 1.0.3.0.
TEST(BoardSupport, DefaultsAreABoardTheFirmwareAccepts)
{
    int acq = boardsimAcqBoardId();
    EXPECT_TRUE(acq == 7 || acq == 8) << acq;
    EXPECT_NE(0x55, sysBoardIdGet() & 0xFF);
    const char* rom = static_cast<const char*>(boardsimMapAddress(BOOT_ROM_VERSION_ADDR, 8));
    ASSERT_NE(nullptr, rom);
    EXPECT_EQ(0, std::strncmp(sysBspRev(), rom, 7));
    EXPECT_NE(0, std::strncmp(sysBspRev(), "1.0.3.0", 7));
    EXPECT_EQ(0, sysCtrlDipSwitchGet() & 0xC0) << "power-up test switches must be off";
}

TEST(BoardSupport, HostControlsReachTheBoardCalls)
{
    boardsimSetBoardId(0x55);
    boardsimSetBoardOptionId(3);
    boardsimSetDipSwitches(0x80);
    boardsimSetAmbientTemp(41);
    boardsimSetBspRev("1.0.4.0");
    EXPECT_EQ(0x55, sysBoardIdGet());
    EXPECT_EQ(3, sysBoardOptionIdGet());
    EXPECT_EQ(0x80, sysCtrlDipSwitchGet());
    EXPECT_EQ(41, sysAmbientTempGet());
    EXPECT_STREQ("1.0.4.0", sysBspRev());
    boardsimSetBspRev("1.0.7.0");
    boardsimSetBoardId(7);
    boardsimSetDipSwitches(0);
}

// The switches also answer as the processor board's 16-bit register, in the
// processor's byte order, and ignore writes.
TEST(BoardSupport, DipSwitchRegisterReadsTheSwitches)
{
    constexpr UINT32 kRegister = 0xFFFEFFC0;
    boardsimSetDipSwitches(0x18001);   // only the low 16 bits are switches
    EXPECT_EQ(0x8001, sysBusRead16(kRegister));
    EXPECT_EQ(0x80, sysBusRead8(kRegister));
    EXPECT_EQ(0x01, sysBusRead8(kRegister + 1));
    sysBusWrite16(kRegister, 0x1234);
    EXPECT_EQ(0x8001, sysBusRead16(kRegister));
    char bytes[2] = {};
    ASSERT_EQ(OK, vxMemProbe(reinterpret_cast<char*>(static_cast<uintptr_t>(kRegister)), VX_READ, 2, bytes));
    EXPECT_EQ(0x80, static_cast<unsigned char>(bytes[0]));
    EXPECT_EQ(0x01, static_cast<unsigned char>(bytes[1]));
    boardsimSetDipSwitches(0);
    EXPECT_EQ(0, sysBusRead16(kRegister));
    sysBusWrite8(kRegister - 1, 0x5A);   // the board registers around it stay memory
    EXPECT_EQ(0x5A, sysBusRead8(kRegister - 1));
}

TEST(BoardSupport, LedsKeepWhatWasWritten)
{
    setLED(0x05);
    setLED(getLED() ^ 0x40);   // the heartbeat toggle
    EXPECT_EQ(0x45, getLED());
}

TEST(BoardSupport, EthernetAddressOfUnitZeroOnly)
{
    UINT8 mac[6] = {};
    ASSERT_EQ(OK, sysEnetAddrGet(0, mac));
    EXPECT_EQ(0x02, mac[0] & 0x03) << "locally administered, not multicast";
    EXPECT_EQ(ERROR, sysEnetAddrGet(1, mac));
    EXPECT_EQ(ERROR, sysEnetAddrGet(0, nullptr));
}

TEST(BoardSupport, MonitorHandlerReceivesStartType)
{
    int seen = -1;
    boardsimSetMonitorHandler([&](int startType) { seen = startType; });
    sysToMonitor(2);
    EXPECT_EQ(2, seen);
    boardsimSetMonitorHandler(nullptr);
}

}  // namespace
