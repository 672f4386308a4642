#include "digitizer/dsp_port.h"

#include <cstdio>

#include "digitizer/dsp_programs.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_readers.h"
#include "platform/sys_assert.h"
#include "platform/time_tag.h"
#include "shellSym.h"
#include "taskLib.h"

int pdWait = 5;
SHELL_VAR(pdWait);

namespace {

constexpr int kAllDemuxes = 15;
constexpr int kRegAddress = 0x1800;
constexpr int kRegCount = 0x1900;
constexpr int kCmdMemWrite = 0x0900;
constexpr int kCmdMemRead = 0x0B00;
constexpr int kCmdR1Write = 0x0D00;
constexpr int kCmdR1Read = 0x0E00;
constexpr int kR1Qty = 64;
constexpr int kFinishRounds = 3;

void portWait() { wasteMicroseconds(static_cast<UINT32>(pdWait)); }

// Index 0 to 3 of a single digitizer identifier.
int demuxIndex(int id)
{
    SYS_ASSERT(id == 1 || id == 2 || id == 4 || id == 8);
    return id == 1 ? 0 : id == 2 ? 1 : id == 4 ? 2 : 3;
}

// Writes the register of each selected demux: once, to the all-demux instance 0,
// for 15; else to instances 1 to 4 ("DIGA" to "DIGD").
void writeSelected(int mask, DemuxRegisterIndex reg, uint32_t value)
{
    if ((mask & kAllDemuxes) == kAllDemuxes) {
        raxWrite(demuxRegister(reg), 0, 0, static_cast<int32_t>(value), nullptr);
        return;
    }
    for (int k = 0; k < 4; ++k)
        if (mask & (1 << k))
            raxWrite(demuxRegister(reg), k + 1, 0, static_cast<int32_t>(value), nullptr);
}

}  // namespace

void dspInit(int mask)
{
    writeSelected(mask, DEMUX_DSPCTRL, 1);
    portWait();
    writeSelected(mask, DEMUX_DSPCTRL, 0);
}

void dspSync(int mask)
{
    writeSelected(mask, DEMUX_DSPCTRL, 2);
    portWait();
    writeSelected(mask, DEMUX_DSPCTRL, 0);
}

void toPd(int mask, int word)
{
    writeSelected(mask, DEMUX_DSPPD, static_cast<uint32_t>(word) & 0xFFFF);
    portWait();
}

void dspRegSet(int mask, int regWord, UINT32 value)
{
    toPd(mask, regWord | static_cast<int>((value >> 16) & 0xFF));
    toPd(mask, static_cast<int>(value & 0xFFFF));
}

void dspCommand(int mask, int word)
{
    toPd(mask, word & 0xFF00);
}

void dspR1Set(int mask, int r, UINT32 value)
{
    SYS_ASSERT(r >= 0 && r < kR1Qty);
    toPd(mask, kCmdR1Write);
    toPd(mask, r);
    toPd(mask, static_cast<int>((value >> 16) & 0xFF));
    toPd(mask, static_cast<int>(value & 0xFFFF));
}

UINT32 dspR1Get(int id, int r)
{
    SYS_ASSERT(r >= 0 && r < kR1Qty);
    int index = demuxIndex(id);
    toPd(id, kCmdR1Read);
    toPd(id, r);
    uint32_t high = static_cast<uint32_t>(raxRead(demuxRegister(DEMUX_DSPPD), index + 1, 0)) & 0xFF;
    portWait();
    uint32_t low = static_cast<uint32_t>(raxRead(demuxRegister(DEMUX_DSPPD), index + 1, 0)) & 0xFFFF;
    return high << 16 | low;
}

void dspLoadNamedProgToAcqMem(int mask, int prog)
{
    SYS_ASSERT(prog >= 0 && prog < DSP_PROG_QTY);
    DspProgImage image = dspProgImage(prog);
    dspRegSet(mask, kRegAddress, 0);
    dspRegSet(mask, kRegCount, static_cast<UINT32>(image.count));
    toPd(mask, kCmdMemWrite);
    for (int k = 0; k < image.count; ++k)
        toPd(mask, image.words[k]);
}

STATUS wait4DSPsToFinish(int mask)
{
    for (int round = 0; round < kFinishRounds; ++round) {
        bool busy = false;
        // DSPCTRL's shadow holds what was written; the status is on the bus word.
        for (int k = 0; k < 4; ++k)
            if ((mask & (1 << k)) &&
                (raxReadDirect(demuxRegister(DEMUX_DSPCTRL), k + 1, 0) & 0xFFFF) != 0)
                busy = true;
        if (!busy)
            return OK;
        if (round + 1 < kFinishRounds)
            taskDelay(1);
    }
    return ERROR;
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
    int32_t word = raxRead(demuxRegister(DEMUX_DSPPD), index + 1, 0);
    return static_cast<int16_t>(word & 0xFFFF);
}

SHELL_FUNC(dspInit);
SHELL_FUNC(toPd);
SHELL_FUNC(dspSync);
SHELL_FUNC(dspCommand);
SHELL_FUNC(dspR1Set);
SHELL_FUNC(dspR1Get);
SHELL_FUNC(dspLoadNamedProgToAcqMem);
SHELL_FUNC(wait4DSPsToFinish);
SHELL_FUNC(dspRegSet);
SHELL_FUNC(dspInitForProgLoad);
SHELL_FUNC(dspWriteShort);
SHELL_FUNC(dspReadShort);
