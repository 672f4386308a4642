// The co-processor's serial programming interface (see acqproc_flash_sim.h). The SPI
// line device calls the slave and the watcher under its own lock; the back door
// calls take only this chip's lock, so the order is always line device, then chip.
#include "acqproc_flash_sim.h"

#include <algorithm>
#include <mutex>

#include "acqboard.h"

namespace {

// Models a serially programmed flash chip: bytes from the SPI line collect into four-byte
// instructions that read or change flash, EEPROM and fuses held in one shared state. The byte
// handler answers only while the chip is in reset, and instructions take effect only after the
// enabling one. A read's answer is formed at the third byte, while changes are made at the fourth.
// The back door calls load, inspect and reset the same state under its lock.
constexpr size_t kInstructionLimit = size_t{1} << 20;

struct Chip {
    std::mutex m;
    // Both memory sizes and a non-zero page size must be powers of two, because addresses are
    // wrapped with size - 1; page size 0 means bytes are programmed singly.
    AcqprocFlashChip kind{{0x1E, 0x93, 0x08}, 8192, 512, 64};
    std::vector<UINT8> flash = std::vector<UINT8>(8192, 0xFF);
    std::vector<UINT8> eeprom = std::vector<UINT8>(512, 0xFF);
    std::vector<UINT8> pageBuffer = std::vector<UINT8>(64, 0xFF);
    UINT8 fuseHigh = 0xFF;
    UINT8 fuseLow = 0xFF;
    bool inReset = false;
    bool enabled = false;
    std::array<UINT8, 4> instruction{};
    int received = 0;   // bytes of the instruction so far
    int erases = 0;
    int busyReads = 0;
    // Counts down from busyReads after each flash write; it measures flash reads, not time.
    int busyLeft = 0;
    std::vector<std::array<UINT8, 4>> obeyed;
};

Chip& chip()
{
    static Chip* c = new Chip;   // the line device may still call it at exit
    return *c;
}

UINT32 flashAddress(const Chip& c, UINT8 op, UINT8 high, UINT8 low)
{
    UINT32 word = (UINT32{high} << 8) | low;
    // Flash is addressed in 16-bit words and opcode bit 3 picks the high byte: 0x28 with 0x01,
    // 0x02 is word 0x102, byte 0x205. Addresses past the end wrap.
    return ((word << 1) | ((op & 0x08) ? 1u : 0u)) & (c.kind.flashBytes - 1);
}

UINT32 eepromAddress(const Chip& c, UINT8 high, UINT8 low)
{
    return ((UINT32{high} << 8) | low) & (c.kind.eepromBytes - 1);
}

UINT8 readFlash(Chip& c, UINT32 address)
{
    if (c.busyLeft > 0) {
        --c.busyLeft;
        return 0xFF;
    }
    return c.flash[address];
}

// The data of a read, due during the instruction's 4th byte.
UINT8 readData(Chip& c)
{
    const auto& in = c.instruction;
    switch (in[0]) {
    case 0x30:
        return (in[2] & 3) < 3 ? c.kind.signature[in[2] & 3] : 0xFF;
    case 0x20:
    case 0x28:
        return readFlash(c, flashAddress(c, in[0], in[1], in[2]));
    case 0xA0:
        return c.eeprom[eepromAddress(c, in[1], in[2])];
    default:
        return in[2];
    }
}

void execute(Chip& c)
{
    const auto& in = c.instruction;
    if (in[0] == 0xAC && in[1] == 0x53)
        c.enabled = true;
    // The enabling instruction has already set the flag here, so it is logged too; anything sent
    // earlier is dropped.
    if (!c.enabled)
        return;
    // Past the limit instructions still run, they just go unrecorded.
    if (c.obeyed.size() < kInstructionLimit)
        c.obeyed.push_back(in);
    switch (in[0]) {
    case 0xAC:
        if (in[1] == 0x80) {
            std::fill(c.flash.begin(), c.flash.end(), 0xFF);
            std::fill(c.eeprom.begin(), c.eeprom.end(), 0xFF);
            ++c.erases;
        } else if (in[1] == 0xA8) {
            c.fuseHigh = in[3];
        } else if (in[1] == 0xA0) {
            c.fuseLow = in[3];
        }
        break;
    case 0x40:
    case 0x48: {
        UINT32 address = flashAddress(c, in[0], in[1], in[2]);
        if (c.kind.pageBytes == 0) {
            // Programming can only clear bits: 0x3C written over 0xF0 leaves 0x30, so setting bits
            // again takes a chip erase.
            c.flash[address] &= in[3];
            c.busyLeft = c.busyReads;
        } else {
            c.pageBuffer[address & (c.kind.pageBytes - 1)] = in[3];
        }
        break;
    }
    case 0x4C:
        if (c.kind.pageBytes != 0) {
            // Rounds down to the page start: with 64-byte pages, word 0x25 is byte 0x4A and the
            // page begins at 0x40.
            UINT32 base = flashAddress(c, in[0], in[1], in[2]) & ~(c.kind.pageBytes - 1);
            for (UINT32 k = 0; k < c.kind.pageBytes; ++k)
                c.flash[base + k] &= c.pageBuffer[k];
            // Slots not loaded before the next page write then stay 0xFF and leave their flash
            // bytes unchanged.
            std::fill(c.pageBuffer.begin(), c.pageBuffer.end(), 0xFF);
            c.busyLeft = c.busyReads;
        }
        break;
    case 0xC0:
        // Unlike flash, EEPROM is overwritten without an erase and causes no busy reads.
        c.eeprom[eepromAddress(c, in[1], in[2])] = in[3];
        break;
    default:
        break;
    }
}

UINT8 onByte(UINT8 byte)
{
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    if (!c.inReset)
        return 0xFF;   // running its program: the programming interface is off
    c.instruction[c.received++] = byte;
    // The returned byte goes out during the next transfer, so read data must be ready now;
    // otherwise the byte received is echoed.
    if (c.received == 3 && c.enabled)
        return readData(c);
    if (c.received < 4)
        return byte;
    execute(c);
    c.received = 0;
    return 0xFF;
}

void onLines(bool, bool inReset)
{
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    // Only a change of level ends programming mode and drops a half-received instruction; repeated
    // reports of the same level do nothing.
    if (inReset != c.inReset) {
        c.inReset = inReset;
        c.enabled = false;
        c.received = 0;
    }
}

}  // namespace

void acqprocFlashSimInstall()
{
    // Asked before taking the chip's lock, which is also released before the registrations below,
    // so the lock order holds.
    bool inReset = acqboardCoprocessorInReset();
    {
        Chip& c = chip();
        std::lock_guard<std::mutex> hold(c.m);
        c.inReset = inReset;
        c.enabled = false;
        c.received = 0;
    }
    acqboardSpiSetLineWatcher(onLines);
    acqboardSpiSetSlave(onByte, 0xFF);
}

// The reset line's state is kept, since the line watcher owns it.
void acqprocFlashSimReset(const AcqprocFlashChip& kind)
{
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    c.kind = kind;
    c.flash.assign(kind.flashBytes, 0xFF);
    c.eeprom.assign(kind.eepromBytes, 0xFF);
    c.pageBuffer.assign(std::max<UINT32>(kind.pageBytes, 1), 0xFF);
    c.fuseHigh = 0xFF;
    c.fuseLow = 0xFF;
    c.enabled = false;
    c.received = 0;
    c.erases = 0;
    c.busyReads = 0;
    c.busyLeft = 0;
    c.obeyed.clear();
}

std::vector<UINT8> acqprocFlashSimFlash()
{
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    return c.flash;
}

void acqprocFlashSimSetFlash(UINT32 offset, const std::vector<UINT8>& bytes)
{
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    // Stores bytes directly, without the clear-only rule, and drops those past the end: four bytes
    // at 8190 of 8192 store two.
    for (size_t k = 0; k < bytes.size() && offset + k < c.flash.size(); ++k)
        c.flash[offset + k] = bytes[k];
}

std::vector<UINT8> acqprocFlashSimEeprom()
{
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    return c.eeprom;
}

void acqprocFlashSimSetEeprom(UINT32 offset, const std::vector<UINT8>& bytes)
{
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    for (size_t k = 0; k < bytes.size() && offset + k < c.eeprom.size(); ++k)
        c.eeprom[offset + k] = bytes[k];
}

UINT8 acqprocFlashSimFuse(bool high)
{
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    return high ? c.fuseHigh : c.fuseLow;
}

int acqprocFlashSimErases()
{
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    return c.erases;
}

std::vector<std::array<UINT8, 4>> acqprocFlashSimInstructions()
{
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    return c.obeyed;
}

void acqprocFlashSimSetBusyReads(int reads)
{
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    // Applies from the next flash write; with 2, the two flash reads after it give 0xFF and the
    // third gives data.
    c.busyReads = std::max(reads, 0);
}
