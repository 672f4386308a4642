#include "sysLib.h"
#include "boardsim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(BoardMemoryMap, ProbeAnswersOnlyInsideSimulatedRegions)
{
    boardsimSetCpuMemSize(0x08000000);
    struct Case {
        uintptr_t address;
        int mode, length;
        STATUS expected;
    } cases[] = {
        {0x07FFFFFE, VX_READ, 2, OK},      // last two bytes of 128 MiB
        {0x07FFFFFF, VX_READ, 2, ERROR},   // crosses the end of memory
        {0x0FFFFFFE, VX_READ, 2, ERROR},   // a 256 MiB board's probe
        {0x80100000, VX_WRITE, 4, OK},     // acquisition-board bus window
        {0x801FFFFC, VX_READ, 4, OK},
        {0x80200000, VX_READ, 4, ERROR},
        {0xFF800030, VX_READ, 1, OK},      // boot ROM
        {0xFEC00CF8, VX_READ, 4, OK},      // PCI configuration address port
        {0x90000000, VX_READ, 4, ERROR},
        {0x07FFFFF0, VX_READ, 3, ERROR},   // no such access width
        {0x07FFFFF0, 7, 2, ERROR},
        {uintptr_t{0x100000000}, VX_READ, 1, ERROR},   // beyond the board's address space
    };
    for (const Case& c : cases) {
        // For the VX_WRITE row this buffer is the source, so that probe stores four zero bytes
        // into the window; for reads it is the destination.
        char value[8] = {};
        EXPECT_EQ(c.expected, vxMemProbe(reinterpret_cast<char*>(c.address), c.mode, c.length, value))
            << std::hex << c.address;
    }
    // A new size must take effect on the next probe, both growing and shrinking: 0x0FFFFFFE holds
    // the last two bytes of 256 MiB and lies outside 128 MiB.
    boardsimSetCpuMemSize(0x10000000);
    char value[2];
    EXPECT_EQ(OK, vxMemProbe(reinterpret_cast<char*>(0x0FFFFFFE), VX_READ, 2, value));
    boardsimSetCpuMemSize(0x08000000);
    EXPECT_EQ(ERROR, vxMemProbe(reinterpret_cast<char*>(0x0FFFFFFE), VX_READ, 2, value));
}

TEST(BoardMemoryMap, LoadsAndStoresAreBigEndianOverBusBytes)
{
    const UINT32 a = 0x80100100;
    sysBusWrite32(a, 0x11223344);
    auto* bytes = static_cast<unsigned char*>(boardsimMapAddress(a, 4));
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ((std::vector<unsigned char>{0x11, 0x22, 0x33, 0x44}), std::vector<unsigned char>(bytes, bytes + 4));
    EXPECT_EQ(0x3344, sysBusRead16(a + 2));
    EXPECT_EQ(0x44, sysBusRead8(a + 3));
    // Replaces only the upper half: bytes 11 22 33 44 become AB CD 33 44.
    sysBusWrite16(a, 0xABCD);
    EXPECT_EQ(0xABCD3344u, sysBusRead32(a));

    char probe[4];
    // The probe delivers raw bus bytes, so they are compared as bytes; an integer comparison would
    // depend on the host's byte order.
    ASSERT_EQ(OK, vxMemProbe(reinterpret_cast<char*>(uintptr_t{a}), VX_READ, 4, probe));
    EXPECT_EQ(0, std::memcmp(probe, bytes, 4));
}

TEST(BoardMemoryMap, UnansweredAddressesReadAllOnesAndHaveNoHostMemory)
{
    EXPECT_EQ(0xFFFFFFFFu, sysBusRead32(0x90000000));
    EXPECT_EQ(0xFFFFu, sysBusRead16(0x90000000));
    EXPECT_EQ(0xFFu, sysBusRead8(0x90000000));
    sysBusWrite32(0x90000000, 0);   // ignored, like a bus cycle nobody answers
    EXPECT_EQ(nullptr, boardsimMapAddress(0x90000000));
    // The whole range must fit: four bytes from 0x801FFFFE would end two bytes beyond the window's
    // last address, 0x801FFFFF.
    EXPECT_EQ(nullptr, boardsimMapAddress(0x801FFFFE, 4)) << "runs past the bus window";
    EXPECT_EQ(nullptr, boardsimMapAddress(0xFEC00CF8)) << "a device, not memory";
}

TEST(BoardMemoryMap, BootRomHoldsVersionAndIgnoresWrites)
{
    auto* text = static_cast<const char*>(boardsimMapAddress(BOOT_ROM_VERSION_ADDR, 8));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(0, std::strncmp(text, sysBspRev(), 7)) << text << " vs " << sysBspRev();
    sysBusWrite8(BOOT_ROM_VERSION_ADDR, 'X');
    EXPECT_EQ('1', text[0]);
    boardsimSetBootRomVersion("1.0.4.0");
    // The pointer obtained earlier must show the new text, so the setter has to rewrite the ROM
    // bytes in place.
    EXPECT_STREQ("1.0.4.0", text);
    boardsimSetBootRomVersion("1.0.7.0");
}

TEST(BoardMemoryMap, AttachedDeviceSeesLittleEndianValuesAndTakesPrecedence)
{
    struct Access {
        uint32_t offset;
        int size;
        uint32_t value;
    };
    std::vector<Access> writes;
    uint32_t reg = 0x000000A5;
    // Window memory answers first; once the device is attached, the same address
    // (and width) is the device's, however recently the memory answered it.
    sysBusWrite32(0x801013E0, 0xCAFEF00D);
    ASSERT_EQ(0xCAFEF00Du, sysBusRead32(0x801013E0));
    boardsimAttachDevice(0x80101000, 0x400,
                         {[&](uint32_t, int) { return reg; },
                          [&](uint32_t offset, int size, uint32_t value) {
                              writes.push_back({offset, size, value});
                              reg = value;
                          }});
    sysBusWrite32(0x801013E0, 0x11223344);
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(0x3E0u, writes[0].offset);
    EXPECT_EQ(4, writes[0].size);
    // The store puts 11 22 33 44 on the bus, and the device takes the lowest address as its least
    // significant byte, giving 0x44332211. The load reverses this, so the processor reads its own
    // value back.
    EXPECT_EQ(0x44332211u, writes[0].value);
    EXPECT_EQ(0x11223344u, sysBusRead32(0x801013E0));
    EXPECT_EQ(0x11u, sysBusRead8(0x801013E0));
    EXPECT_EQ(nullptr, boardsimMapAddress(0x80101000)) << "the device hides the window memory there";
    EXPECT_NE(nullptr, boardsimMapAddress(0x80100000));

    char probe[4];
    ASSERT_EQ(OK, vxMemProbe(reinterpret_cast<char*>(uintptr_t{0x801013E0}), VX_READ, 4, probe));
    EXPECT_EQ(0x11, probe[0]) << "bus bytes, lowest address first";
}

}  // namespace
