// The GPIB interface chip's registers. Offsets with separate read and write
// registers (the chip's usual pairing):
//   0x00 data in / command-data out   0x02 interrupt status 1   0x04 interrupt status 2
//   0x06 serial poll status / mode    0x08 address status / mode 0x0A command pass-through / auxiliary
//   0x0C address 0 / address (bit 7 of a write picks address 1)  0x0E address 1 / end-of-string
//   0x11 data lines (read)  0x1B data control (write)  0x1F bus status / bus control
//   0x14, 0x16 count 0 and 1  0x15 miscellaneous (0x04: wrap)
// In wrap mode the bus lines are what the chip drives: the bus status reads the bus
// control register, the data lines the data control register, and a byte written
// for output while the chip is talk- and listen-only arrives in its data-in register.
#include "gpib_chip_sim.h"
#include "run_once.h"
#include "boardsim.h"
#include "shellSym.h"

#include <array>
#include <mutex>

namespace {

constexpr uint32_t kWindow = 0x20;
constexpr uint8_t kWrap = 0x04;
constexpr uint8_t kTalkOnly = 0x80;
constexpr uint8_t kListenOnly = 0x40;
constexpr uint32_t kSetupWords[] = {0x80068000, 0x80000000, 0x80200314, 0x802000C0};

struct Chip {
    std::mutex m;
    uint8_t dataIn = 0;
    bool dataInFull = false;
    uint8_t spmr = 0;
    uint8_t admr = 0;
    uint8_t adr0 = 0;
    uint8_t adr1 = 0;
    uint8_t eos = 0;
    uint8_t bcr = 0;
    uint8_t dcr = 0;
    uint8_t count0 = 0;
    uint8_t count1 = 0;
    uint8_t misc = 0;
    uint8_t aux = 0;
    std::array<int, kWindow> stuck;
    std::array<uint32_t, 4> setup{};

    Chip() { stuck.fill(-1); }

    void powerOn()
    {
        dataIn = 0;
        dataInFull = false;
        spmr = admr = adr0 = adr1 = eos = bcr = dcr = count0 = count1 = aux = 0;
    }

    bool wrap() const { return (misc & kWrap) != 0; }
    bool talkListenOnly() const { return (admr & (kTalkOnly | kListenOnly)) == (kTalkOnly | kListenOnly); }

    uint8_t read(uint32_t offset)
    {
        if (stuck[offset] >= 0)
            return static_cast<uint8_t>(stuck[offset]);
        switch (offset) {
        case 0x00:
            dataInFull = false;
            return dataIn;
        case 0x02:   // data in (0x01) waiting, ready for data out (0x02) while talker
            return static_cast<uint8_t>((dataInFull ? 0x01 : 0) | ((admr & kTalkOnly) ? 0x02 : 0));
        case 0x04: return 0x00;
        case 0x06: return spmr;
        case 0x08:   // ATN not asserted (0x40), talker active (0x02), listener active (0x04)
            return static_cast<uint8_t>(0x40 | ((admr & kTalkOnly) ? 0x02 : 0) | ((admr & kListenOnly) ? 0x04 : 0));
        case 0x0A: return 0x00;
        case 0x0C: return adr0;
        case 0x0E: return adr1;
        case 0x10: return 0x8B;   // interface status: the chip's fixed identification bits
        case 0x11: return wrap() ? dcr : 0x00;
        case 0x14: return count0;
        case 0x15: return misc;
        case 0x16: return count1;
        case 0x1A: return 0x19;
        case 0x1C: return 0x9A;
        case 0x1D: return 0x01;
        case 0x1F: return wrap() ? bcr : 0x00;
        default: return 0x00;
        }
    }

    void write(uint32_t offset, uint8_t value)
    {
        switch (offset) {
        case 0x00:   // looped back to data in when the chip talks to itself
            if (wrap() && talkListenOnly()) {
                dataIn = value;
                dataInFull = true;
            }
            break;
        case 0x06: spmr = value; break;
        case 0x08: admr = value; break;
        case 0x0A:
            aux = value;
            if (value == 0x02)   // chip reset (the miscellaneous register is not the core's)
                powerOn();
            break;
        case 0x0C:
            if (value & 0x80)
                adr1 = value & 0x7F;
            else
                adr0 = value & 0x7F;
            break;
        case 0x0E: eos = value; break;
        case 0x14: count0 = value; break;
        case 0x15: misc = value; break;
        case 0x16: count1 = value; break;
        case 0x1B: dcr = value; break;
        case 0x1F: bcr = value; break;
        default: break;
        }
    }
};

Chip& chip()
{
    static Chip* const c = new Chip;   // lives as long as the board
    return *c;
}

BoardsimDevice registers()
{
    return {[](uint32_t offset, int size) -> uint32_t {
                Chip& c = chip();
                std::lock_guard<std::mutex> hold(c.m);
                uint32_t value = 0;
                for (int k = 0; k < size; ++k)   // wider loads see consecutive bytes
                    value |= static_cast<uint32_t>(c.read((offset + k) % kWindow)) << (8 * k);
                return value;
            },
            [](uint32_t offset, int size, uint32_t value) {
                Chip& c = chip();
                std::lock_guard<std::mutex> hold(c.m);
                for (int k = 0; k < size; ++k)
                    c.write((offset + k) % kWindow, static_cast<uint8_t>(value >> (8 * k)));
            }};
}

BoardsimDevice setupWord(int index)
{
    return {[index](uint32_t, int size) -> uint32_t {
                Chip& c = chip();
                std::lock_guard<std::mutex> hold(c.m);
                return size == 4 ? __builtin_bswap32(c.setup[index]) : 0xFFFFFFFFu >> (32 - 8 * size);
            },
            [index](uint32_t, int size, uint32_t value) {
                if (size != 4)
                    return;
                Chip& c = chip();
                std::lock_guard<std::mutex> hold(c.m);
                c.setup[index] = __builtin_bswap32(value);   // as the big-endian processor stored it
            }};
}

}  // namespace

void gpibChipSimInstall()
{
    static boardsim::RunOnce once;
    once([] {
        boardsimAttachDevice(kGpibChipRegisterBase, kWindow, registers());
        for (int k = 0; k < 4; ++k)
            boardsimAttachDevice(kSetupWords[k], 4, setupWord(k));
    });
}

void gpibChipSimPowerOn()
{
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    c.powerOn();
    c.misc = 0;
    c.stuck.fill(-1);
    c.setup.fill(0);
}

void gpibChipSimStuckRead(int offset, int value)
{
    if (offset < 0 || offset >= static_cast<int>(kWindow))
        return;
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    c.stuck[offset] = value < 0 ? -1 : (value & 0xFF);
}

UINT32 gpibChipSimSetupWord(UINT32 address)
{
    Chip& c = chip();
    std::lock_guard<std::mutex> hold(c.m);
    for (int k = 0; k < 4; ++k)
        if (kSetupWords[k] == address)
            return c.setup[k];
    return 0;
}

SHELL_FUNC(gpibChipSimStuckRead);
SHELL_FUNC(gpibChipSimSetupWord);
