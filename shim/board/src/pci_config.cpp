// PCI configuration of the fixed simulated board: the host bridge's configuration
// ports (address latch and data port, both little-endian), the configuration space
// of each device on bus 0, and the routing of PCI interrupt pins.
#include "sysLib.h"
#include "boardsim.h"
#include "board_regions.h"
#include "shellSym.h"
#include "vxsim.h"

#include <atomic>
#include <cstring>

namespace {

struct PciDevice {
    uint32_t configAddress;   // bus, device, function with the enable bit, register 0
    uint16_t vendorId;
    uint16_t deviceId;
    uint8_t revisionId;
    uint8_t interruptPin;
    uint32_t memWindowSize;   // BAR0 size; 0 when the device has no memory window
};

// The PAI chip of the acquisition interface, the GPIB chip and the system I/O chip.
constexpr PciDevice kDevices[] = {
    {0x80006000, SYS_PAI_PCI_VENDOR_ID, 0x0203, 0x02, 1, 0x00100000},
    {0x80006800, 0x1093, 0x0000, 0x01, 1, 0x00001000},
    {0x8000A000, 0x100B, 0x0002, 0x01, 0, 0},
};
constexpr int kDeviceCount = sizeof kDevices / sizeof kDevices[0];

// Configuration space as 64 little-endian words per device.
std::atomic<uint32_t> space[kDeviceCount][64];
std::atomic<uint32_t> addressLatch{0};

// Back door: identifier words that replace a slot's register 0 (0xFFFFFFFF: nobody
// answers there, a device removed; anything else: a device of that id answers).
constexpr int kFaultSlots = 8;
struct IdFault {
    std::atomic<uint32_t> configAddress{0};   // 0: slot free
    std::atomic<uint32_t> idWord{0};
};
IdFault idFaults[kFaultSlots];

bool faultedId(uint32_t configAddress, uint32_t* idWord)
{
    for (IdFault& f : idFaults)
        if (f.configAddress.load() != 0 && f.configAddress.load() == (configAddress & 0xFFFFFF00u)) {
            *idWord = f.idWord.load();
            return true;
        }
    return false;
}
constexpr int kPins = 32;
std::atomic<int> pinRoute[kPins];

int deviceIndex(uint32_t configAddress)
{
    for (int k = 0; k < kDeviceCount; ++k)
        if ((configAddress & 0xFFFFFF00u) == kDevices[k].configAddress)
            return k;
    return -1;
}

void resetSpace()
{
    for (int k = 0; k < kDeviceCount; ++k) {
        const PciDevice& d = kDevices[k];
        for (auto& w : space[k])
            w = 0;
        space[k][0] = static_cast<uint32_t>(d.deviceId) << 16 | d.vendorId;
        space[k][2] = d.revisionId;
        space[k][15] = static_cast<uint32_t>(d.interruptPin) << 8;
    }
    for (auto& r : pinRoute)
        r = -1;
}

// Bits of each configuration word that software may write.
uint32_t writableBits(int device, int word)
{
    switch (word) {
    case 1: return 0x0000FFFF;    // command (status is read-only here)
    case 3: return 0x0000FFFF;    // cache line size, latency timer
    case 4: return kDevices[device].memWindowSize ? ~(kDevices[device].memWindowSize - 1) : 0;
    case 15: return 0x000000FF;   // interrupt line
    default: return 0;
    }
}

void ensureReset()
{
    static bool done = (resetSpace(), true);
    (void)done;
}

uint32_t configRead(uint32_t configAddress)
{
    ensureReset();
    uint32_t idWord = 0;
    if ((configAddress & 0xFC) == 0 && faultedId(configAddress, &idWord))
        return idWord;
    int d = deviceIndex(configAddress);
    if (!(configAddress & 0x80000000u) || d < 0)
        return 0xFFFFFFFFu;   // nobody answers
    return space[d][(configAddress & 0xFC) / 4];
}

void configWrite(uint32_t configAddress, uint32_t value, uint32_t byteMask)
{
    ensureReset();
    int d = deviceIndex(configAddress);
    if (!(configAddress & 0x80000000u) || d < 0)
        return;
    int word = (configAddress & 0xFC) / 4;
    uint32_t mask = writableBits(d, word) & byteMask;
    uint32_t old = space[d][word];
    space[d][word] = (old & ~mask) | (value & mask);
}

uint32_t laneMask(int lane, int size)
{
    uint32_t bits = size == 4 ? 0xFFFFFFFFu : size == 2 ? 0xFFFFu : 0xFFu;
    return bits << (8 * lane);
}

// A 32-bit access reaches the whole word whatever the low address bits; narrower
// ones reach the byte lanes that the address selects.
int laneOf(uint32_t offset, int size)
{
    return size == 4 ? 0 : size == 2 ? static_cast<int>(offset & 2) : static_cast<int>(offset & 3);
}

}  // namespace

BoardsimDevice boardsim::pciConfigAddressPort()
{
    return {[](uint32_t, int size) { return addressLatch.load() & (0xFFFFFFFFu >> (32 - 8 * size)); },
            [](uint32_t, int size, uint32_t value) {
                if (size == 4)
                    addressLatch = value;
            }};
}

BoardsimDevice boardsim::pciConfigDataPort()
{
    return {[](uint32_t offset, int size) {
                int lane = laneOf(offset, size);
                return (configRead(addressLatch) >> (8 * lane)) & (laneMask(0, size));
            },
            [](uint32_t offset, int size, uint32_t value) {
                int lane = laneOf(offset, size);
                configWrite(addressLatch, value << (8 * lane), laneMask(lane, size));
            }};
}

STATUS sysPciDevConfig(UINT32 configAddress, UINT32 ioBase, UINT32 memBase, UINT32 command)
{
    (void)ioBase;   // none of the board's devices decodes I/O space
    if (deviceIndex(configAddress) < 0 || !(configAddress & 0x80000000u))
        return ERROR;
    uint32_t device = configAddress & 0xFFFFFF00u;
    configWrite(device + 0x10, memBase, 0xFFFFFFFFu);
    configWrite(device + 0x04, command, 0x0000FFFFu);
    return OK;
}

STATUS sysPciIntRoute(int pin, int irq)
{
    ensureReset();
    if (pin < 0 || pin >= kPins || irq < 0)
        return ERROR;
    pinRoute[pin] = irq;
    return OK;
}

int boardsimPciSetIdWord(uint32_t configAddress, uint32_t idWord)
{
    const uint32_t slot = configAddress & 0xFFFFFF00u;
    if (!(slot & 0x80000000u))
        return -1;
    for (IdFault& f : idFaults)
        if (f.configAddress.load() == slot) {
            f.idWord = idWord;
            return 0;
        }
    for (IdFault& f : idFaults)
        if (f.configAddress.load() == 0) {
            f.idWord = idWord;
            f.configAddress = slot;
            return 0;
        }
    return -1;
}

void boardsimPciClearIdWords()
{
    for (IdFault& f : idFaults)
        f.configAddress = 0;
}

bool boardsimRaisePciInterrupt(int pin)
{
    ensureReset();
    if (pin < 0 || pin >= kPins || pinRoute[pin] < 0)
        return false;
    vxsimRaiseInterrupt(pinRoute[pin]);
    return true;
}

SHELL_FUNC(boardsimPciSetIdWord);
SHELL_FUNC(boardsimPciClearIdWords);
