// Roll mode's kernel-shell diagnostics: address-generator readings, acquisition
// memory into files (relative names: under the I/O system's default path on the
// data root), the demultiplexers' raster set-ups and the trigger source saved around
// roll. Nothing in the system calls them.
#include <cstdint>
#include <cstdio>

#include "acquisition/acq_roll_records.h"
#include "digitizer/demux_numbering.h"
#include "digitizer/raster_ops.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"
#include "taskLib.h"
#include "vxfs.h"

// Register values read before roll. Zeros are also the start values, so trigMode is used only
// while rollSavedHWValid is set.
struct RollSavedHW {
    int32_t trigSrc;
    int32_t trigMode;
};

RollSavedHW rollSavedHW{};
// Set while rollSavedHW holds a saved auto-trigger mode that exitRoll has to put back.
int32_t rollSavedHWValid = 0;
// BTL_MISC3 as enterRoll found it. exitRoll writes it back without a check, so enterRoll has to
// run first.
int32_t triggerInput = 0;
// Looked at when dmaHwSetup runs, so set it from the shell before that call; a later change has no
// effect until the next one.
int32_t rastFullSpeed = 0;

namespace {

int32_t rd(DemuxRegisterIndex r, int32_t didx) { return raxRead(demuxRegister(r), didx, 0); }
void wr(DemuxRegisterIndex r, int32_t didx, int32_t value) { raxWrite(demuxRegister(r), didx, 0, value, nullptr); }

// Programs a read of `count` + 1 words from `start` on didx, as the DMA path does.
void programRead(int32_t didx, uint32_t start, uint32_t count)
{
    // Cleared on all four first, so that didx alone is selected afterwards, whichever one an
    // earlier read left set.
    for (int32_t k = 1; k <= 4; ++k)
        wr(DEMUX_DMAACQDATA, k, 0);
    wr(DEMUX_DMAACQDATA, didx, 1);
    // Count and start go out as 16-bit halves: a start of 0x12345 is written as 1 and 0x2345.
    wr(DEMUX_DMACOUNTMSBS, didx, static_cast<int32_t>(count >> 16));
    wr(DEMUX_DMACOUNT, didx, static_cast<int32_t>(count & 0xFFFF));
    wr(DEMUX_DMASTARTMSBS, didx, static_cast<int32_t>(start >> 16));
    wr(DEMUX_DMASTART, didx, static_cast<int32_t>(start & 0xFFFF));
    // The event is written last, when the selection, count and start are in place.
    wr(DEMUX_RASTEVENTW, didx, 0x80);
}

// The read of readAcqMemToFile and readFile into `name`; perLine 0 is the former's form.
void readToFile(const char* name, int32_t didx, uint32_t start, uint32_t count, int32_t perLine)
{
    // Zero asks for a default from the hardware: the generator's present reading as the count, its
    // start address as the start.
    if (count == 0)
        count = readAg(didx);
    if (start == 0)
        start = readAgStart(didx);
    count -= 1;
    FILE* out = vxfsFopen(name, "w");
    // The file is opened before a register is written, so a failed open leaves the demultiplexers
    // as they were.
    if (out == nullptr) {
        std::printf("cannot open %s\n", name);
        return;
    }
    // With perLine 1 the file holds nothing but one decimal number per line; the hexadecimal forms
    // begin with the read's parameters.
    const bool header = perLine == 0 || perLine > 1;
    if (header)
        std::fprintf(out, "didx=%ld, startAddr= 0x%lx, counts = 0x%lx\n", static_cast<long>(didx),
                     static_cast<unsigned long>(start), static_cast<unsigned long>(count));
    std::printf("didx=%ld, startAddr= 0x%lx, counts = 0x%lx\n", static_cast<long>(didx),
                static_cast<unsigned long>(start), static_cast<unsigned long>(count));
    programRead(didx, start, count);
    // The line break follows an index divisible by this value: with 8, word 0 stands alone, then
    // come words 1 to 8 and 9 to 16.
    const uint32_t every = perLine == 0 ? 8u : static_cast<uint32_t>(perLine);
    for (uint32_t i = 0; i < count; ++i) {
        // A sample is the low 16 bits of the register, taken as unsigned, so 0xFFFF prints as
        // 65535 in the decimal form.
        const unsigned w = static_cast<uint16_t>(rd(DEMUX_DMADATA, didx));
        if (perLine != 0 && perLine < 2)
            std::fprintf(out, "  %d\n", static_cast<int>(w));
        else
            std::fprintf(out, i % every == 0 ? "  0x%x\n" : "  0x%x", w);
    }
    std::fclose(out);
    // Comes after the last data word has been read. The failed open returns without it, as nothing
    // was programmed by then.
    rastKill(15);
}

}  // namespace

// The four generators are read one after another, so during an acquisition the readings of a line
// are slightly apart in time. The right half shows the same readings shifted down by 5, which
// leaves the block: 0x47 is block 2, sample 7.
void readAllAgs(int32_t lines, int32_t ticks)
{
    std::printf("readAllAgs \n");
    std::printf("Ch3       Ch1        Ch4        Ch2\n");
    std::printf("ag(1)     ag(2)      ag(3)      ag(4) I ag(1)     ag(2)     ag(3)    ag(4)\n");
    for (int32_t l = 0; l < lines; ++l) {
        unsigned long a[4];
        for (int32_t k = 0; k < 4; ++k)
            a[k] = readAg(k + 1);
        std::printf("0x%-6lx 0x%-6lx 0x%-6lx 0x%-6lx | 0x%-6lx 0x%-6lx 0x%-6lx 0x%-6lx\n", a[0], a[1], a[2], a[3],
                    a[0] >> 5, a[1] >> 5, a[2] >> 5, a[3] >> 5);
        taskDelay(ticks);
    }
}

void readAcqMemToFile(int32_t didx, uint32_t start, uint32_t count) { readToFile("acqMemData", didx, start, count, 0); }

void readFile(int32_t didx, uint32_t start, uint32_t count, int32_t perLine)
{
    static const char* const names[] = {"acqMemDataFromDemuxA", "acqMemDataFromDemuxB", "acqMemDataFromDemuxC",
                                        "acqMemDataFromDemuxD"};
    // Checked before didx - 1 indexes the four names.
    if (didx < 1 || didx > 4) {
        std::printf("didx %ld is not 1 to 4\n", static_cast<long>(didx));
        return;
    }
    // Raising perLine to at least 1 keeps 0 from selecting the eight-column form, which belongs to
    // readAcqMemToFile.
    readToFile(names[didx - 1], didx, start, count, perLine < 1 ? 1 : perLine);
}

void rastAtHalfRoll(int32_t didx)
{
    wr(DEMUX_RAMCONFIG, didx, 0x4200);
    wr(DEMUX_PIPECONTROL, didx, 0);
    wr(DEMUX_DIAGREG, didx, 0x1200);
    wr(DEMUX_RASTCTRL, didx, 0x80E8);
}

void rastAtFullRoll(int32_t didx)
{
    wr(DEMUX_DIAGREG, didx, 0x200);
    wr(DEMUX_PIPECONTROL, didx, 0);
    wr(DEMUX_RAMCONFIG, didx, 0x7000);
    wr(DEMUX_RASTCTRL, didx, 0x8080);
}

// Sets up all four demultiplexers for one raster speed. The DMA mode and the per-demultiplexer
// set-up both follow rastFullSpeed and have to agree.
void dmaHwSetup()
{
    for (int32_t didx = 1; didx <= 4; ++didx)
        wr(DEMUX_FBINARY, didx, 1);
    wr(DEMUX_FORMATCTRL, 0, 0);
    wr(DEMUX_ACQADDRDECODE, 0, 0);
    // The low seven bits of the register are kept and the rest replaced: 0x1234 becomes 0x2D34.
    for (int32_t didx = 1; didx <= 4; ++didx)
        wr(DEMUX_PHASEREG, didx, (rd(DEMUX_PHASEREG, didx) & 0x7F) | 0x2D00);
    wr(DEMUX_DMAMODE, 0, rastFullSpeed != 0 ? 0x1001 : 0x1801);
    for (int32_t didx = 1; didx <= 4; ++didx) {
        if (rastFullSpeed != 0)
            rastAtFullRoll(didx);
        else
            rastAtHalfRoll(didx);
    }
}

// Reads and saves, but writes no register; enterRoll is a separate call. It has to come before
// enterRoll if trigSrc is to hold the source from before roll.
void saveHwSettingsThenEnterRoll()
{
    rollSavedHW.trigSrc = raxRead(btlRegister(BTL_MISC3), 0, 0);
    rollSavedHW.trigMode = raxRead(gtlRegister(GTL_AUTOTRIGEN), 0, 0);
    rollSavedHWValid = 1;
}

void enterRoll()
{
    // Read before the write below, or exitRoll would put back the roll setting itself.
    triggerInput = raxRead(btlRegister(BTL_MISC3), 0, 0);
    raxWrite(btlRegister(BTL_MISC3), 0, 0, 1, nullptr);   // FEDGE
}

void exitRoll()
{
    raxWrite(btlRegister(BTL_MISC3), 0, 0, triggerInput, nullptr);
    // The auto trigger goes back to what it was when its state was saved.
    if (rollSavedHWValid != 0) {
        raxWrite(gtlRegister(GTL_AUTOTRIGEN), 0, 0, rollSavedHW.trigMode, nullptr);
        // Cleared so that a second exitRoll does not write the old mode over a later change.
        rollSavedHWValid = 0;
    }
}

void exitLastState()
{
    // rastKill is given the digitizer id, so the demultiplexer index is translated first.
    for (int32_t didx = 1; didx <= 4; ++didx)
        rastKill(xlateIndexToDigId(didx));
}

SHELL_FUNC(readAllAgs);
SHELL_FUNC(readAcqMemToFile);
SHELL_FUNC(readFile);
SHELL_FUNC(rastAtHalfRoll);
SHELL_FUNC(rastAtFullRoll);
SHELL_FUNC(dmaHwSetup);
SHELL_FUNC(saveHwSettingsThenEnterRoll);
SHELL_FUNC(enterRoll);
SHELL_FUNC(exitRoll);
SHELL_FUNC(exitLastState);
SHELL_VAR(rastFullSpeed);
SHELL_VAR(triggerInput);
