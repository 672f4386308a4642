#include "digitizer/dsp_port.h"

#include <cstdio>

#include "digitizer/demux_words.h"
#include "platform/hw/bus_access.h"
#include "platform/sys_assert.h"
#include "platform/time_tag.h"
#include "shellSym.h"

int pdWait = 5;
SHELL_VAR(pdWait);

namespace {

constexpr int kAllDemuxes = 15;
constexpr int kRegAddress = 0x1800;
constexpr int kRegCount = 0x1900;
constexpr int kCmdMemWrite = 0x0900;
constexpr int kCmdMemRead = 0x0B00;

void portWait() { wasteMicroseconds(static_cast<UINT32>(pdWait)); }

// Index 0 to 3 of a single digitizer identifier.
int demuxIndex(int id)
{
    SYS_ASSERT(id == 1 || id == 2 || id == 4 || id == 8);
    return id == 1 ? 0 : id == 2 ? 1 : id == 4 ? 2 : 3;
}

// Stores the value to word `word` of each selected demux (once, broadcast, for 15).
void storeSelected(int mask, uint32_t word, uint32_t value)
{
    if ((mask & kAllDemuxes) == kAllDemuxes) {
        storeToPCI(demuxWord(DEMUX_ALL_BASE, word), value);
        return;
    }
    for (int k = 0; k < 4; ++k)
        if (mask & (1 << k))
            storeToPCI(demuxWord(DEMUX_BASE[k], word), value);
}

}  // namespace

void dspInit(int mask)
{
    storeSelected(mask, DEMUX_DSPCTRL, 1);
    portWait();
    storeSelected(mask, DEMUX_DSPCTRL, 0);
}

void toPd(int mask, int word)
{
    storeSelected(mask, DEMUX_DSPPD, static_cast<uint32_t>(word) & 0xFFFF);
    portWait();
}

void dspRegSet(int mask, int regWord, UINT32 value)
{
    toPd(mask, regWord | static_cast<int>((value >> 16) & 0xFF));
    toPd(mask, static_cast<int>(value & 0xFFFF));
}

void dspInitForProgLoad(int mask)
{
    auto prepare = [](int m) {
        dspInit(m);
        dspRegSet(m, 0x1A00, 0x500);
        dspRegSet(m, 0x1600, 1);
        dspRegSet(m, 0x5800, 0);
    };
    if ((mask & kAllDemuxes) == kAllDemuxes) {
        prepare(kAllDemuxes);
        return;
    }
    for (int k = 0; k < 4; ++k)
        if (mask & (1 << k))
            prepare(1 << k);
}

void dspWriteShort(int mask, UINT32 address, int value)
{
    if (mask == 0) {
        std::printf("which dmux?\n");
        return;
    }
    dspRegSet(mask, kRegAddress, address & ~1u);
    dspRegSet(mask, kRegCount, 1);
    toPd(mask, kCmdMemWrite);
    toPd(mask, value);
}

int dspReadShort(int id, UINT32 address)
{
    if (id == 0) {
        std::printf("which dmux?\n");
        return -1;
    }
    int index = demuxIndex(id);
    dspRegSet(id, kRegAddress, address & ~1u);
    dspRegSet(id, kRegCount, 1);
    toPd(id, kCmdMemRead);
    uint32_t word = readFromPCI(demuxWord(DEMUX_BASE[index], DEMUX_DSPPD));
    return static_cast<int16_t>(word & 0xFFFF);
}

SHELL_FUNC(dspInit);
SHELL_FUNC(toPd);
SHELL_FUNC(dspRegSet);
SHELL_FUNC(dspInitForProgLoad);
SHELL_FUNC(dspWriteShort);
SHELL_FUNC(dspReadShort);
