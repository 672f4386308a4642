/*
 * Talks to the DSPs of the four demultiplexers one 16-bit port word at a time. Transfers are built
 * in layers: writeSelected and toPd send a word and wait, dspRegSet and fromPd split or join
 * register values, and setWindow followed by a read or write command opens a memory transfer. The
 * meaning of a port word depends on the words before it, so the steps of a sequence must not be
 * reordered or interleaved with another. State kept between calls is pdWait here and the address,
 * count and pointer registers inside each DSP.
 */
#include "digitizer/dsp_port.h"

#include <cstdio>

#include "digitizer/acq_strobes.h"
#include "digitizer/demux_numbering.h"
#include "digitizer/dsp_debugger.h"
#include "digitizer/dsp_dumps.h"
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
constexpr int kRegPointer = 0x1F00;
constexpr int kRegR1Data = 0x2400;
constexpr int kRegRead = 0x8000;
constexpr int kCmdMemWrite = 0x0900;
constexpr int kCmdMemRead = 0x0B00;
constexpr int kR1Qty = 64;
constexpr int kFinishRounds = 3;

// The cast makes a negative pdWait a huge unsigned delay, so values typed at the shell must be
// zero or more.
void portWait() { wasteMicroseconds(static_cast<UINT32>(pdWait)); }

// Writes the register of each selected demux: once, to the all-demux instance 0,
// for 15; else to instances 1 to 4 ("DIGA" to "DIGD").
void writeSelected(int mask, DemuxRegisterIndex reg, uint32_t value)
{
    if ((mask & kAllDemuxes) == kAllDemuxes) {
        raxWrite(demuxRegister(reg), 0, 0, static_cast<int32_t>(value), nullptr);
        return;
    }
    // Bit k selects instance k + 1, so mask 6 writes instances 2 and 3; mask 0 writes nothing.
    for (int k = 0; k < 4; ++k)
        if (mask & (1 << k))
            raxWrite(demuxRegister(reg), k + 1, 0, static_cast<int32_t>(value), nullptr);
}

// One read of the port of the demux the identifier names (the all-demux instance
// for anything but a single identifier).
uint32_t readPort(int id)
{
    // Cutting the value to 16 bits lets fromPd join two halves without stray upper bits.
    return static_cast<uint32_t>(raxRead(demuxRegister(DEMUX_DSPPD), xlateDigIdToIndex(id), 0)) & 0xFFFF;
}

bool refused(int id)
{
    if (id != 0)
        return false;
    std::printf("which dmux?\n");
    return true;
}

void setWindow(int mask, UINT32 address, UINT32 count)
{
    // Both registers must be set before the memory command that follows, because that command
    // carries neither address nor count.
    dspRegSet(mask, kRegAddress, address);
    dspRegSet(mask, kRegCount, count);
}

uint16_t readWord(int id, UINT32 address)
{
    setWindow(id, address & ~1u, 1);
    toPd(id, kCmdMemRead);
    return static_cast<uint16_t>(readPort(id));
}

void writeWords(int mask, UINT32 address, const uint16_t* words, int count)
{
    // The count announced here must equal the number of data words sent below, or later port words
    // would be out of step with the transfer.
    setWindow(mask, address, static_cast<UINT32>(count));
    toPd(mask, kCmdMemWrite);
    for (int k = 0; k < count; ++k)
        toPd(mask, words[k]);
}

}  // namespace

void dspInit(int mask)
{
    writeSelected(mask, DEMUX_DSPCTRL, 1);
    // The wait gives the pulse its width; without it the 0 would follow the 1 at once.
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

void allPd(int word) { toPd(kAllDemuxes, word); }

void dspCommand(int mask, int word) { toPd(mask, word); }

UINT32 fromPd(int id)
{
    // The halves must be read in this order: 0x0012 and then 0x3456 give 0x00123456.
    const uint32_t high = readPort(id);
    portWait();
    return high << 16 | readPort(id);
}

UINT32 shortFromPd(int id)
{
    portWait();
    return readPort(id);
}

void dspRegSet(int mask, int regWord, UINT32 value)
{
    // Example: register word 0x1800 with value 0x012345 is sent as 0x1801 and 0x2345. Bits 24 to
    // 31 of the value are dropped.
    toPd(mask, regWord | static_cast<int>((value >> 16) & 0xFF));
    toPd(mask, static_cast<int>(value & 0xFFFF));
}

UINT32 dspRegGet(int id, int regWord)
{
    toPd(id, regWord | kRegRead);
    return fromPd(id);
}

UINT32 dspReadAMPC(int id) { return dspRegGet(id, 0x5800); }

int dspReadControlReg(int id)
{
    if (refused(id))
        return -1;
    // DSPCTRL's shadow holds what was written; the status is on the bus word.
    return raxReadDirect(demuxRegister(DEMUX_DSPCTRL), xlateDigIdToIndex(id), 0) & 0xFFFF;
}

void dspR1Set(int mask, int n, UINT32 value)
{
    SYS_ASSERT(n >= 0 && n < kR1Qty);
    // Every selected DSP gets the pointer back as the first of them had it.
    toPd(mask, kRegPointer | kRegRead);
    // mask & -mask keeps the lowest set bit, so mask 6 reads back from identifier 2 only, as
    // fromPd needs a single DSP.
    const UINT32 saved = fromPd(mask & -mask & kAllDemuxes);
    // n goes into both pointer halves: entry 5 gives 0x0505.
    dspRegSet(mask, kRegPointer, static_cast<UINT32>(n << 8 | n));
    dspRegSet(mask, kRegR1Data, value);
    dspRegSet(mask, kRegPointer, saved);
}

UINT32 dspR1Get(int id, int n)
{
    SYS_ASSERT(n >= 0 && n < kR1Qty);
    toPd(id, kRegPointer | kRegRead);
    // The pointer is saved before it is moved and written back last, so the program's own pointer
    // survives the read.
    const UINT32 saved = fromPd(id);
    dspRegSet(id, kRegPointer, static_cast<UINT32>(n));
    toPd(id, kRegR1Data | kRegRead);
    // The 32-bit read brings the entry's tag along in bits 24 and 25 above the 24-bit value.
    const UINT32 value = fromPd(id);
    dspRegSet(id, kRegPointer, saved);
    return value;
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
        // An empty mask finds nothing busy and gives OK in the first round.
        if (!busy)
            return OK;
        // There is no delay after the last round, so a failing call sleeps for two ticks.
        if (round + 1 < kFinishRounds)
            taskDelay(1);
    }
    return ERROR;
}

void dspInitForProgLoad(int mask)
{
    // The reset comes first and the three register writes follow it. dspTest sends the same values
    // to all DSPs.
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

void dspWCopyWrite(int mask, const UINT16* words, UINT32 address, int count)
{
    // The address goes out as given; unlike the single-word writes, bit 0 is not cleared here.
    writeWords(mask, address, words, count);
}

void dspLoadAcqMem(int mask, const UINT16* words, int count) { dspWCopyWrite(mask, words, 0, count); }

void dspLoadAcqMemMultisegment(int mask, DspProgram program)
{
    // Each segment opens its own memory window, so gaps between segments are left untouched.
    for (int k = 0; program[k] != nullptr; ++k)
        dspWCopyWrite(mask, program[k]->words, program[k]->address, static_cast<int>(program[k]->length));
}

void dspLoadNamedProgToAcqMem(int mask, int progName)
{
    SYS_ASSERT(((0 <= progName) && (progName < INVALID_DSP_PROG)));
    // Repeats the asserted range so that a bad name cannot index dspProgList even if the assert
    // returns.
    if (progName < 0 || progName >= INVALID_DSP_PROG)
        return;
    dspLoadAcqMemMultisegment(mask, dspProgList[progName]);
}

int dspReadLong(int id, UINT32 address)
{
    if (refused(id))
        return -1;
    setWindow(id, address & ~1u, 2);
    toPd(id, kCmdMemRead);
    return static_cast<int>(fromPd(id));
}

int dspReadShort(int id, UINT32 address)
{
    if (refused(id))
        return -1;
    // The cast extends the sign: 0xFFFE gives -2. A stored 0xFFFF gives -1, the same value as a
    // refusal.
    return static_cast<int16_t>(readWord(id, address));
}

int dspReadByte(int id, UINT32 address)
{
    if (refused(id))
        return 255;
    const uint16_t word = readWord(id, address);
    // Address 0x101 reads the word at 0x100 and takes its high byte; address 0x100 takes the low
    // byte.
    return (address & 1) ? word >> 8 : word & 0xFF;
}

void dspWriteLong(int mask, UINT32 address, UINT32 value)
{
    if (refused(mask))
        return;
    const uint16_t words[2] = {static_cast<uint16_t>(value >> 16), static_cast<uint16_t>(value)};
    writeWords(mask, address & ~1u, words, 2);
}

void dspWriteShort(int mask, UINT32 address, int value)
{
    if (refused(mask))
        return;
    const uint16_t word = static_cast<uint16_t>(value);
    writeWords(mask, address & ~1u, &word, 1);
}

void dspWriteByte(int mask, UINT32 address, int byte)
{
    if (refused(mask))
        return;
    // Each DSP keeps its own other byte: a mask of several is written one by one.
    for (int k = 0; k < 4; ++k) {
        const int id = 1 << k;
        if (!(mask & id))
            continue;
        const uint16_t old = readWord(id, address);
        // With byte 0xAB and old word 0x1234, an odd address gives 0xAB34 and an even one 0x12AB.
        const uint16_t word = (address & 1) ? static_cast<uint16_t>((byte & 0xFF) << 8 | (old & 0xFF))
                                            : static_cast<uint16_t>((old & 0xFF00) | (byte & 0xFF));
        writeWords(id, address & ~1u, &word, 1);
    }
}

void dspWFill(int mask, UINT32 address, int count, int value)
{
    if (refused(mask))
        return;
    setWindow(mask, address, static_cast<UINT32>(count));
    toPd(mask, kCmdMemWrite);
    for (int k = 0; k < count; ++k)
        toPd(mask, value);
}

void dspWCopyRead(int id, UINT8* buffer, UINT32 address, int count)
{
    if (refused(id))
        return;
    setWindow(id, address, static_cast<UINT32>(count));
    toPd(id, kCmdMemRead);
    for (int k = 0; k < count; ++k) {
        // Each port read takes one word and keeps its low byte, so the buffer needs count bytes,
        // not twice that.
        buffer[k] = static_cast<UINT8>(readPort(id) & 0xFF);
        portWait();
    }
}

void dspTest(int id)
{
    if (refused(id))
        return;
    // All four DSPs are reset and prepared, though only the selected one gets the program.
    dspInit(kAllDemuxes);
    freezeAcq();
    dspRegSet(kAllDemuxes, 0x1A00, 0x500);
    dspRegSet(kAllDemuxes, 0x1600, 1);
    dspRegSet(kAllDemuxes, 0x5800, 0);
    dspLoadAcqMemMultisegment(id, dspTestCodeAllSegs);
    // Must follow the load: the last segment covers 0x558 to 0x17E9, which includes the action
    // word at 0x159A, so an earlier write would be overwritten.
    dspWriteShort(id, DSP_actionWord, 1);
    dspgo(id, 0);
}

void xferCommands(int mask, const DspCommandList* list)
{
    for (int k = 0; k < list->count; ++k)
        toPd(mask, list->words[k]);
    dspStat(mask);
}

void xferMem(int mask, const DspMemBlock* block)
{
    // The mask should name one demux, because the register reads at the end take a single
    // identifier.
    writeWords(mask, block->address, block->words, static_cast<int>(block->count));
    dspStat(mask);
    dspSync(mask);
    const UINT32 address = dspRegGet(mask, kRegAddress);
    const UINT32 count = dspRegGet(mask, kRegCount);
    std::printf("Finish Address=%05lx Count=%05lx\n", static_cast<unsigned long>(address),
                static_cast<unsigned long>(count));
}

void ePatR1s()
{
    for (int n = 0; n < kR1Qty; ++n) {
        dspRegSet(kAllDemuxes, kRegPointer, static_cast<UINT32>(n));
        for (int k = 0; k < 4; ++k)
            dspRegSet(1 << k, kRegR1Data, static_cast<UINT32>(n + 256 * k));
    }
    dspRegSet(kAllDemuxes, kRegPointer, 0x150A);
}

SHELL_FUNC(dspInit);
SHELL_FUNC(toPd);
SHELL_FUNC(allPd);
SHELL_FUNC(fromPd);
SHELL_FUNC(shortFromPd);
SHELL_FUNC(dspSync);
SHELL_FUNC(dspCommand);
SHELL_FUNC(dspRegSet);
SHELL_FUNC(dspRegGet);
SHELL_FUNC(dspReadAMPC);
SHELL_FUNC(dspReadControlReg);
SHELL_FUNC(dspR1Set);
SHELL_FUNC(dspR1Get);
SHELL_FUNC(wait4DSPsToFinish);
SHELL_FUNC(dspInitForProgLoad);
SHELL_FUNC(dspWCopyWrite);
SHELL_FUNC(dspLoadAcqMem);
SHELL_FUNC(dspLoadAcqMemMultisegment);
SHELL_FUNC(dspLoadNamedProgToAcqMem);
SHELL_FUNC(dspReadLong);
SHELL_FUNC(dspReadShort);
SHELL_FUNC(dspReadByte);
SHELL_FUNC(dspWriteLong);
SHELL_FUNC(dspWriteShort);
SHELL_FUNC(dspWriteByte);
SHELL_FUNC(dspWFill);
SHELL_FUNC(dspWCopyRead);
SHELL_FUNC(dspTest);
SHELL_FUNC(xferCommands);
SHELL_FUNC(xferMem);
SHELL_FUNC(ePatR1s);
