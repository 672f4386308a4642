// The demux DSP debugger: breakpoints are halt words written over instructions; a
// DSP that executed one stops with AMPC two bytes past it.
#include "digitizer/dsp_debugger.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "digitizer/demux_numbering.h"
#include "digitizer/dsp_port.h"
#include "fioLib.h"
#include "platform/hw/bus_access.h"
#include "shellSym.h"
#include "taskLib.h"
#include "vxfs.h"

// Gives shell users a debugger for the four demux DSPs: listing, patching, dumping, breakpoints,
// single steps and profiles, plus register block, map buffer and XY capture tools. The dsp
// commands turn a one-demux argument into an instance's Debugger record through debuggerOf, then
// reach the chip through the DSP port calls; the dx forms repeat them for the demux chosen with
// dx(). Run control depends on that record matching the halt words in DSP memory, so notice()
// brings it up to date before a command acts on a stop. The table below is indexed by an
// instruction's high byte, and the same numbers, shifted left by eight, serve as command and
// register words: 0x0F00 is oneStepStop, 0x5800 is goto.
const DspOpcode opcodeTable[96] = {
    {"halt", 2}, {"start_cache", 2}, {"opcode_02", 2}, {"wait_acqdone", 2}, {"nop", 2}, {"start_acq_exec", 2},
    {"opcode_06", 2}, {"opcode_07", 2}, {"opcode_08", 2}, {"up2acqXfer", 2}, {"nib2acqXfer", 2},
    {"acq2upXfer", 2}, {"acq2nibXfer", 2}, {"opcode_0d", 2}, {"oneStepContinue", 2}, {"oneStepStop", 2},
    {"opcode_10", 2}, {"opcode_11", 2}, {"opcode_12", 2}, {"opcode_13", 2}, {"opcode_14", 2},
    {"minControl <-", 4}, {"branch <-", 4}, {"memProtect <-", 4}, {"mtaddress <-", 4}, {"mtCount <-", 4},
    {"speed <-", 4}, {"opcode_1b", 2}, {"Q <-", 4}, {"is <-", 4}, {"os <-", 4}, {"P <-", 4},
    {"IC[0] <-", 4}, {"IC[1] <-", 4}, {"IC[2] <-", 4}, {"IC[3] <-", 4}, {"R1 <-", 4}, {"R1 <-", 4},
    {"R1 <-", 4}, {"R1 <-", 4}, {"R2 <-", 4}, {"R2 <-", 4}, {"R2 <-", 4}, {"R2 <-", 4}, {"R3 <-", 4},
    {"R3 <-", 4}, {"R3 <-", 4}, {"R3 <-", 4}, {"opcode_30", 2}, {"opcode_31", 2}, {"opcode_32", 2},
    {"opcode_33", 2}, {"AR4[0] <-", 4}, {"AR4[1] <-", 4}, {"AR4[2] <-", 4}, {"AR4[3] <-", 4},
    {"AR2[0] <-", 4}, {"AR2[1] <-", 4}, {"AR2[2] <-", 4}, {"AR2[3] <-", 4}, {"AR3[0] <-", 4},
    {"AR3[1] <-", 4}, {"AR3[2] <-", 4}, {"AR3[3] <-", 4}, {"AR1[0] <-", 4}, {"AR1b[0] <-", 4},
    {"AR1[1] <-", 4}, {"AR1b[1] <-", 4}, {"AR1[2] <-", 4}, {"AR1b[2] <-", 4}, {"AR1[3] <-", 4},
    {"AR1b[3] <-", 4}, {"AR1[4] <-", 4}, {"AR1b[4] <-", 4}, {"AR1[5] <-", 4}, {"AR1b[5] <-", 4},
    {"AR1[6] <-", 4}, {"AR1b[6] <-", 4}, {"AR1[7] <-", 4}, {"AR1b[7] <-", 4}, {"!goto ", 4},
    {"positive ", 4}, {"undefined ", 4}, {"condition ", 4}, {"loop0 ", 4}, {"loop1 ", 4}, {"loop2 ", 4},
    {"loop3 ", 4}, {"goto ", 4}, {"!positive ", 4}, {"!undefined ", 4}, {"!condition ", 4}, {"!loop0 ", 4},
    {"!loop1 ", 4}, {"!loop2 ", 4}, {"!loop3 ", 4},
};

// The demux argument used by the dx short forms. It stays 0 until dx() sets it, and debuggerOf
// refuses 0, so dxl or dxgo before dx() prints "which dmux?".
int dxDemux = 0;
// Holds clusters of four consecutive words; mapIndex does the index arithmetic and the bounds
// check.
UINT16 mapBuffer[kMapBufferWords] = {};
// A nonzero first element makes the cluster read and write routines print the value they handle.
int mapDebug[1] = {0};
// Parallel capture arrays: entry i of yuk2 holds the request bits that go with the point word in
// entry i of yuk. Both stay null until a command that needs them calls allocateCapture.
UINT16* yuk = nullptr;
UINT8* yuk2 = nullptr;
// Allocation goes through a pointer so that it can be replaced; a substitute must return zeroed
// memory, as calloc does, or null on failure.
void* (*captureCalloc)(size_t, size_t) = std::calloc;

namespace {

constexpr UINT32 kAcqMemEnd = 0x20000;     // dspl
constexpr UINT32 kModifyEnd = 0x400000;    // dspm
// Exclusive limit: after rounding to an even address, 0x7FFE is the last one that accepts a
// breakpoint. The profiler adds 1 to get 0x8000 bytes, hence 16384 word counters.
constexpr UINT32 kCodeEnd = 0x7FFF;        // breakpoints
constexpr UINT32 kCacheLines = 256;
constexpr int kDemuxBlockWords = 1024;     // 4 KB of 32-bit bus words
constexpr UINT32 kDigaBase = 0x80104000u;

// One halt word placed in DSP memory. Only the first 16-bit word of the instruction is replaced,
// so its operand words are still in memory and just that one word has to be saved.
struct Breakpoint {
    UINT16 number;
    UINT32 address;
    UINT16 saved;
};

// What the host remembers about one DSP. Points are kept in the order they were set, which dspba
// relies on for numbering.
struct Debugger {
    std::vector<Breakpoint> points;
    // Status 1 means the replaced instruction has still to run; status 2 means it has run, or that
    // a plain step was made. Continuing, stepping and deleting all branch on this difference.
    int breakStatus = 0;   // 0 none, 1 stopped at a breakpoint, 2 stopped by a step
    UINT32 next = 0;       // next dspl address
    bool used = false;     // the debugger started or stopped this DSP
};

// Slot 0 is unused, so that the 1-4 instance number can index the array directly.
Debugger debuggers[5];   // by instance 1-4
bool debInitDone = false;

}  // namespace

// Resets only the host's records. Halt words already written into DSP memory stay there and their
// saved words are forgotten, so calling this with breakpoints set loses the means to restore them.
// debuggerOf calls it once, on first use.
void dspDebInit()
{
    for (Debugger& d : debuggers)
        d = Debugger{};
    debInitDone = true;
}

namespace {

// Defaults for a count or end of 0: the last value given is used again. They are shared by all
// demuxes, unlike the next listing address, which each Debugger keeps for itself.
int lastCount = 16, lastCacheEnd = 16, lastDumpCount = 32;
UINT32 lastDumpAddress = 0;
int lastDemuxDumpCount = 32;

// The debugger of a one-demux argument, or null with the refusal printed.
Debugger* debuggerOf(int id)
{
    if (id == 0) {
        std::printf("which dmux?\n");
        return nullptr;
    }
    // The translated index must be 1 to 4. An argument that translates to anything else is refused
    // here, before it can index the debuggers array.
    const int k = xlateDigIdToIndex(id);
    if (k < 1 || k > 4) {
        std::printf("which dmux?\n");
        return nullptr;
    }
    if (!debInitDone)
        dspDebInit();
    return &debuggers[k];
}

// Linear search by exact address. The pointer refers into the vector, so it must not be kept
// across a push_back, erase or clear.
Breakpoint* pointAt(Debugger& d, UINT32 address)
{
    for (Breakpoint& b : d.points)
        if (b.address == address)
            return &b;
    return nullptr;
}

UINT16 readWord(int id, UINT32 address) { return static_cast<UINT16>(dspReadShort(id, address)); }
void writeWord(int id, UINT32 address, UINT16 value) { dspWriteShort(id, address, value); }
// Bit 3 of the control register is read as "held by single stepping". It comes from the chip,
// whereas breakStatus is the host's own view; several commands need both.
bool oneStepStopped(int id) { return (dspReadControlReg(id) & 0x8) != 0; }

// Bytes of the instruction a breakpoint replaced: a cache load (and anything above
// the table) takes six.
int instructionBytes(UINT16 w)
{
    const UINT32 op = w >> 8;
    return op <= 0x5F ? opcodeTable[op].length : 6;
}

void printAmpc(int id)
{
    std::printf("AMPC=");
    dspPrintSymAddr(dspReadAMPC(id));
}

// Stopped by a breakpoint: not stepping and the word before AMPC is one of ours.
void notice(int id, Debugger& d)
{
    // A stepped DSP must be left out: after the saved two-byte instruction at 0x100 has been run,
    // AMPC is 0x102 as well, and without this test the same breakpoint would be reported again and
    // its instruction run twice.
    if (d.breakStatus == 2 || oneStepStopped(id))
        return;
    const UINT32 ampc = dspReadAMPC(id);
    if (ampc >= 2 && pointAt(d, ampc - 2) != nullptr)
        d.breakStatus = 1;
}

// A DSP already held by stepping needs just one oneStepStop command (0x0F00) to advance. Otherwise
// that command comes first, to select stepping, and start_acq_exec (0x0500) then sets the DSP
// going for the one instruction.
void stepOne(int id)
{
    if (oneStepStopped(id)) {
        dspCommand(id, 0x0F00);
    } else {
        dspCommand(id, 0x0F00);
        dspCommand(id, 0x0500);
    }
}

// Executes the instruction a breakpoint replaced, leaving the breakpoint in place.
void runSavedInstr(int id, Debugger& d)
{
    // Status 2 means the replaced instruction has already been executed; running it again would
    // repeat its effects.
    if (d.breakStatus == 2)
        return;
    const UINT32 ampc = dspReadAMPC(id);
    Breakpoint* b = ampc >= 2 ? pointAt(d, ampc - 2) : nullptr;
    if (b == nullptr) {
        std::printf(ampc == d.next + 2 ? "Error: nested breakpoints.  Code trashed.  (Sorry)\n"
                                       : "Error: Spurious DSP debugger break\n");
        return;
    }
    // The order matters. AMPC is first moved back to the breakpoint address (0x5800 is goto), then
    // the original word is put back, one instruction is stepped, and only then is the halt word
    // written again. Restoring the halt before the step would execute the halt once more.
    dspRegSet(id, 0x5800, b->address);
    writeWord(id, b->address, b->saved);
    stepOne(id);
    writeWord(id, b->address, 0);
    // Tells the caller that the breakpoint is behind us; dspc and dsps would otherwise treat the
    // DSP as still waiting on it.
    d.breakStatus = 2;
}

// These name tables are indexed directly by bit fields of a cache instruction, so position is
// meaning and each length must cover its field: 16 entries for four bits, 8 for three, 4 for two.
const char* const arithname[16] = {"R3", "R1", "R2", "neg", "msub", "add", "sub", "and",
                                   "madd", "max", "imax", "maxi", "mul", "opcode_0d", "opcode_0e", ""};
const char* const osname2[4] = {"clr", "opcode_01", "xchgos", "norm"};
const char* const osname[4] = {"", "os1", "os2", "os3"};
const char* const destname[4] = {"R3", "R1", "R23", "R2"};
const char* const r1name[4] = {"", "push", "step", "reset"};
const char* const memname[4] = {"", "load1", "load2", "load3"};
const char* const isname[4] = {"", "is1", "is2", "xis3"};
const char* const isname2[4] = {"", "ldAR3", "stAR3", "store"};
const char* const addrname[8] = {"", "step4", "Ar1toAr3", "step3", "Ar3toAr1", "xstep4", "limit", "lstep4"};
const char* const axname[4] = {"", "", "R3toIs2", "R3toAr1"};
const char* const progname[16] = {"!goto,", "positive,", "undefined,", "condition,", "loop0,", "loop1,",
                                  "loop2,", "loop3,", "goto,", "!positive,", "!undefined,", "!condition,",
                                  "!loop0,", "!loop1,", "!loop2,", "!loop3,"};
// Replaces progname when bit 17 of the cache word is set; the same four condition bits then select
// from this table.
const char* const prognameX[16] = {"sem0,", "sem1,", "sem2,", "r3z,", "???,", "???,", "???,", "???,",
                                   "!sem0,", "!sem1,", "!sem2,", "!r3z,", "???,", "???,", "???,", "???,"};

// Allocates on first use and hands back the same array afterwards, so captured data survives
// between commands. On failure the calling task ends, which is why callers use the result without
// a null test.
template <typename T>
T* allocateCapture(T*& array, const char* name)
{
    if (array == nullptr) {
        array = static_cast<T*>(captureCalloc(kCaptureEntries, sizeof(T)));
        if (array == nullptr) {
            std::printf("Failure to allocate 100K short array `%s'\n", name);
            std::fflush(stdout);
            taskExit(99);   // ends the calling shell task only
        }
    }
    return array;
}

// A count typed at the shell, kept inside the capture arrays.
int captureCount(int count, int start = 0)
{
    if (count <= 0)
        count = 10;
    if (start < 0 || start >= kCaptureEntries)
        return 0;
    return count > kCaptureEntries - start ? kCaptureEntries - start : count;
}

}  // namespace

// ---- listing and memory ------------------------------------------------------------------

void printCacheInstr(UINT32 op, UINT32 w)
{
    op &= 0x1F;
    if (op == 15)
        std::printf("%-9s;", osname2[(w >> 30) & 3]);
    else
        std::printf("%-9s;", op < 16 ? arithname[op] : "???");
    std::printf("%-4s;%-3s;%-4s;%-5s;%ld;", osname[(w >> 30) & 3], destname[(w >> 28) & 3],
                (w & (1u << 27)) ? "!Sat" : "", r1name[(w >> 25) & 3], static_cast<long>((w >> 22) & 7));
    // The two memory bits decide how the next two are read: with a load they name an is register,
    // without one they name an AR3 or store action.
    const UINT32 mem = (w >> 20) & 3;
    std::printf("%-5s;%-5s;", memname[mem], mem ? isname[(w >> 18) & 3] : isname2[(w >> 18) & 3]);
    // Bits 13-12 have two uses: a number printed after the address operation if there is one,
    // otherwise an index into axname.
    const UINT32 addr = (w >> 14) & 7;
    if (addr != 0)
        std::printf("%s,%ld;", addrname[addr], static_cast<long>((w >> 12) & 3));
    else
        std::printf("%-8s;", axname[(w >> 12) & 3]);
    const UINT32 cond = (w >> 8) & 0xF;
    const UINT32 target = w & 0xFF;
    std::printf("%s", (w & (1u << 17)) ? prognameX[cond] : progname[cond]);
    if (target == 255)
        std::printf("stop\n");
    else
        std::printf("0x%02lx\n", static_cast<unsigned long>(target));
}

int dspPrintSymAddr(UINT32 address)
{
    std::printf("0x%06lx ", static_cast<unsigned long>(address));
    return 0;
}

int dspl(int id, UINT32 address, int count)
{
    Debugger* d = debuggerOf(id);
    if (d == nullptr)
        return -1;
    // Address 0 means "go on where the last listing of this demux ended"; next is stored only when
    // a listing completes, so one that runs out of range leaves the old position in place.
    if (address == 0)
        address = d->next;
    if (count == 0)
        count = lastCount;
    lastCount = count;
    // Instructions are made of 16-bit words, so an odd address is rounded down.
    address &= ~1u;
    for (int n = 0; n < count; ++n) {
        if (address >= kAcqMemEnd) {
            std::printf("Address out of range\n");
            return -1;
        }
        const UINT16 w = readWord(id, address);
        const UINT32 op = w >> 8;
        if (op > 0x5F) {
            if ((op & 0xE0) == 0x60) {
                std::printf("%06lx: %02x: ", static_cast<unsigned long>(address), (w >> 5) & 0xFF);
                printCacheInstr(w & 0x1F, static_cast<UINT32>(dspReadLong(id, address + 2)));
                address += 6;
            } else {
                std::printf("%06lx: 0x%04x\n", static_cast<unsigned long>(address), w);
                address += 2;
            }
            continue;
        }
        std::printf("%06lx: %s ", static_cast<unsigned long>(address), opcodeTable[op].name);
        int length = opcodeTable[op].length;
        // The jump group carries a 24-bit target: the low byte of the first word is bits 23-16 and
        // the following word the rest, so 0x5801 followed by 0x2345 is a goto to 0x012345.
        if (op >= 0x50) {
            dspPrintSymAddr((w & 0xFF) << 16 | readWord(id, address + 2));
        } else if (w == 0 && pointAt(*d, address) != nullptr) {
            const Breakpoint* b = pointAt(*d, address);
            std::printf("<- breakpoint %d has replaced opcode", b->number);
            // Advance by the size of the hidden instruction. With a breakpoint at 0x100 over a
            // four-byte instruction the listing goes on at 0x104; the halt's own two bytes would
            // make it decode the operand as an instruction.
            length = instructionBytes(b->saved);
        } else if (op != 0 && length == 4) {
            std::printf("0x%02x", w & 0xFF);
            std::printf("%04x", readWord(id, address + 2));
        }
        std::printf("\n");
        address += static_cast<UINT32>(length);
    }
    d->next = address;
    return 0;
}

// Lists lines from first up to but not including end; an end of 0 takes the end of the previous
// call. Each line is fetched through the Pd port.
int dsplc(int id, UINT32 first, UINT32 end)
{
    if (debuggerOf(id) == nullptr)
        return -1;
    if (first >= kCacheLines) {
        std::printf("address exceeds cache size\n");
        return -1;
    }
    if (end == 0)
        end = static_cast<UINT32>(lastCacheEnd);
    if (end >= kCacheLines)
        end = kCacheLines - 1;
    lastCacheEnd = static_cast<int>(end);
    for (UINT32 a = first; a < end; ++a) {
        toPd(id, static_cast<int>(0xE000 | a << 5));
        const UINT32 w = shortFromPd(id);
        const UINT32 value = fromPd(id);
        std::printf("%02lx: ", static_cast<unsigned long>(a));
        printCacheInstr(w & 0x1F, value);
    }
    return 0;
}

// Shows each word and waits for input: an empty line keeps the word and moves on, a hex number
// replaces it, and end of input or anything else ends the command with 0.
int dspm(int id, UINT32 address)
{
    if (debuggerOf(id) == nullptr)
        return -1;
    address &= ~1u;
    char line[80];
    for (;;) {
        if (address >= kModifyEnd) {
            std::printf("Address out of range\n");
            return -1;
        }
        std::printf("%06lx:  %04x-", static_cast<unsigned long>(address), readWord(id, address));
        std::fflush(stdout);
        if (fioRdString(STD_IN, line, sizeof line) == EOF)
            break;
        std::printf("\n");
        if (line[0] == '\0') {
            address += 2;
            continue;
        }
        char* end = nullptr;
        const unsigned long v = std::strtoul(line, &end, 16);
        // Trailing blanks are accepted, but any other character after the number makes the whole
        // line invalid, so "12x" ends the command instead of storing 0x12.
        while (end != nullptr && std::isspace(static_cast<unsigned char>(*end)))
            ++end;
        if (end == line || (end != nullptr && *end != '\0'))
            break;
        // Only the low 16 bits of the typed number are stored.
        writeWord(id, address, static_cast<UINT16>(v));
        address += 2;
    }
    return 0;
}

// Rows start on 16-byte boundaries, while only the requested words are read. For address 0x106 and
// count 4 the row starts at 0x100, the words at 0x106 to 0x10c are read, and the others in the row
// print as 0000 without an access to the DSP.
int dspd(int id, UINT32 address, int count)
{
    if (debuggerOf(id) == nullptr)
        return -1;
    if (address == 0)
        address = lastDumpAddress;
    if (count == 0)
        count = lastDumpCount;
    lastDumpCount = count;
    UINT32 a = address & ~0xFu;
    const UINT32 end = (address & ~1u) + 2u * static_cast<UINT32>(count);
    while (a < end) {
        std::printf("%06lx:  ", static_cast<unsigned long>(a));
        char text[17] = {};
        for (int i = 0; i < 8; ++i, a += 2) {
            const UINT16 w = a >= (address & ~1u) && a < end ? readWord(id, a) : 0;
            std::printf("%04x ", w);
            const char hi = static_cast<char>(w >> 8), lo = static_cast<char>(w);
            // The high byte comes first, matching the order of the hex digits; unprintable bytes
            // become dots, so the text contains no null before its end.
            text[2 * i] = std::isprint(static_cast<unsigned char>(hi)) ? hi : '.';
            text[2 * i + 1] = std::isprint(static_cast<unsigned char>(lo)) ? lo : '.';
        }
        std::printf("  *%16s*\n", text);
    }
    // The next call with address 0 goes on from here. The position is shared, so it also carries
    // over to a dump of another demux.
    lastDumpAddress = end;
    return 0;
}

// ---- registers -------------------------------------------------------------------------------

int dspReadCachePC(int id)
{
    if (debuggerOf(id) == nullptr)
        return -1;
    return static_cast<int>(dspRegGet(id, 0x1B00) & 0xFF);
}

int dspPC(int id)
{
    if (debuggerOf(id) == nullptr)
        return -1;
    printAmpc(id);
    std::printf(", Cache PC=0x%02lx\n", static_cast<unsigned long>(dspReadCachePC(id)));
    return 0;
}

int dspRegs(int id)
{
    if (debuggerOf(id) == nullptr)
        return -1;
    dspPC(id);
    // Register numbers are the opcode table's indexes, shifted into the high byte: 0x24 is R1, as
    // in "R1 <-". Values are cut to 24 bits.
    auto g = [&](int reg) { return static_cast<unsigned long>(dspRegGet(id, reg << 8) & 0xFFFFFF); };
    std::printf("DSPCTL = 0x%04lx, ", static_cast<unsigned long>(dspReadControlReg(id)));
    std::printf("R1=%06lx, ", g(0x24));
    std::printf("R2=%06lx, ", g(0x28));
    std::printf("R3=%06lx, ", g(0x2C));
    // P is read before the R1 loop and written back after it, so that whatever the 64 dspR1Get
    // calls leave in it does not remain in the DSP.
    const unsigned long p = g(0x1F);
    std::printf("P1=%02lx, P2=%02lx\n", (p >> 8) & 0x1F, p & 0x1F);
    for (int n = 0; n < 64; ++n)
        std::printf("R1[%ld]=%06lx, %s", static_cast<long>(n), static_cast<unsigned long>(dspR1Get(id, n) & 0xFFFFFF),
                    (n % 4) == 3 ? "\n" : "");
    dspRegSet(id, 0x1F00, static_cast<UINT32>(p));
    for (int n = 0; n < 4; ++n)
        std::printf("ic%ld=%06lx, ", static_cast<long>(n), g(0x20 + n));
    // The is and os pointers are packed, four bits each in 0x1D and eight bits each in 0x1E. A
    // value of 0x321 in 0x1D prints IS1=1, IS2=2, IS3=3.
    std::printf("\nIS1=%01lx, IS2=%01lx, IS3=%01lx, ", g(0x1D) & 0xF, (g(0x1D) >> 4) & 0xF, (g(0x1D) >> 8) & 0xF);
    std::printf("OS1=%02lx, OS2=%02lx, OS3=%02lx, ", g(0x1E) & 0xFF, (g(0x1E) >> 8) & 0xFF, (g(0x1E) >> 16) & 0xFF);
    std::printf("Q=%02lx\n", g(0x1C) & 0xFF);
    // AR1 registers have even numbers from 0x40, because the odd ones between them are the AR1b
    // forms.
    for (int n = 0; n < 8; ++n)
        std::printf("AR1[%ld]=%06lx, ", static_cast<long>(n), g(0x40 + 2 * n));
    std::printf("\n");
    for (int n = 0; n < 4; ++n)
        std::printf("AR2[%ld]=%06lx, ", static_cast<long>(n), g(0x38 + n));
    for (int n = 0; n < 4; ++n)
        std::printf("AR3[%ld]=%06lx, ", static_cast<long>(n), g(0x3C + n));
    std::printf("\n");
    for (int n = 0; n < 4; ++n)
        std::printf("AR4[%ld]=%02lx, ", static_cast<long>(n), g(0x34 + n) & 0xFF);
    std::printf("mtAddr=%06lx, ", g(0x18));
    std::printf("mtCount=%06lx, ", g(0x19));
    std::printf("branch=%01lx, ", g(0x16) & 0xF);
    std::printf("minControl=%02lx, \n", g(0x15) & 0xFF);
    return 0;
}

// ---- breakpoints and run control -------------------------------------------------------------

int dspba(int id, UINT32 address)
{
    Debugger* d = debuggerOf(id);
    if (d == nullptr)
        return -1;
    address &= ~1u;
    if (address >= kCodeEnd) {
        std::printf("No code at that address\n");
        return -1;
    }
    // A second breakpoint at the same address would save the halt word as if it were the original
    // instruction, and the real one could not be restored from that record.
    if (pointAt(*d, address) != nullptr) {
        std::printf("Break point already exists at address 0x%lx\n", static_cast<unsigned long>(address));
        return -1;
    }
    // One more than the last in the list, so numbers rise along the list: with 1, 2 and 3 set,
    // deleting 2 makes the next one 4, while deleting 3 makes the next one 3 again.
    const UINT16 number = d->points.empty() ? 1 : static_cast<UINT16>(d->points.back().number + 1);
    // The original word is read and recorded before the halt is written over it.
    d->points.push_back({number, address, readWord(id, address)});
    writeWord(id, address, 0);
    d->used = true;
    return 0;
}

int dspbl(int id)
{
    Debugger* d = debuggerOf(id);
    if (d == nullptr)
        return -1;
    if (d->points.empty()) {
        std::printf("No breakpoints set\n");
        return 0;
    }
    for (const Breakpoint& b : d->points) {
        std::printf("%2d:\t", b.number);
        dspPrintSymAddr(b.address);
        std::printf("\n");
    }
    return 0;
}

// Number 0 deletes all breakpoints, any other number just that one. Deletion writes the saved word
// back to DSP memory and then drops the record.
int dspbd(int id, int number)
{
    Debugger* d = debuggerOf(id);
    if (d == nullptr)
        return -1;
    notice(id, *d);
    const UINT32 ampc = dspReadAMPC(id);
    // A DSP stopped here is already two bytes past the halt and has not run the replaced
    // instruction. Dropping the record now would lose that instruction, because a later continue
    // finds it through the record.
    auto stoppedAt = [&](const Breakpoint& b) { return d->breakStatus == 1 && ampc == b.address + 2; };
    if (number == 0) {
        // Checked for the whole list before anything is restored, so a refusal leaves each
        // breakpoint in place.
        for (const Breakpoint& b : d->points)
            if (stoppedAt(b)) {
                std::printf("Please step past breakpoint before deleting it\n");
                return -1;
            }
        for (const Breakpoint& b : d->points)
            writeWord(id, b.address, b.saved);
        d->points.clear();
        return 0;
    }
    for (size_t i = 0; i < d->points.size(); ++i) {
        if (d->points[i].number != number)
            continue;
        if (stoppedAt(d->points[i])) {
            std::printf("Please step past breakpoint before deleting it\n");
            return -1;
        }
        writeWord(id, d->points[i].address, d->points[i].saved);
        d->points.erase(d->points.begin() + static_cast<long>(i));
        return 0;
    }
    std::printf("Error: breakpoint number %d doesn't exist\n", number);
    return -1;
}

// Reports the state without changing the DSP, though notice() may record a break it has just
// found. A break is shown at the breakpoint's own address, two below AMPC; a step is shown at AMPC
// itself, the next instruction.
int dspi(int id)
{
    Debugger* d = debuggerOf(id);
    if (d == nullptr)
        return -1;
    notice(id, *d);
    const UINT32 ampc = dspReadAMPC(id);
    const unsigned long cachePc = static_cast<unsigned long>(dspReadCachePC(id));
    if (d->breakStatus == 1) {
        std::printf("DSP broke at AMPC=");
        dspPrintSymAddr(ampc - 2);
        std::printf("Cache PC=0x%02lx\n", cachePc);
    } else if (oneStepStopped(id)) {
        std::printf("DSP stepped to AMPC=");
        dspPrintSymAddr(ampc);
        std::printf("Cache PC=0x%02lx\n", cachePc);
    } else {
        // A zero word just before AMPC looks like a halt in the program itself. That is only an
        // inference, hence the question mark; "running" gets one too unless the debugger has been
        // used on this DSP.
        const bool halted = ampc >= 2 && readWord(id, ampc - 2) == 0;
        std::printf(halted ? "DSP halted? at AMPC=" : (d->used ? "DSP running at AMPC=" : "DSP running? at AMPC="));
        dspPrintSymAddr(ampc);
        std::printf("Cache PC=0x%0lx\n", cachePc);
    }
    return 0;
}

int dspgo(int id, UINT32 address)
{
    Debugger* d = debuggerOf(id);
    if (d == nullptr)
        return -1;
    if (address & 1) {
        std::printf("Sorry, can't start on an odd address\n");
        return -1;
    }
    dspSync(id);
    // Read before AMPC is changed, because it decides whether the stepping command is still needed
    // below.
    const bool stopped = oneStepStopped(id);
    dspRegSet(id, 0x5800, address);
    if (!stopped)
        dspCommand(id, 0x0F00);
    // Start, then release from stepping with oneStepContinue (0x0E00). Clearing breakStatus
    // afterwards drops any earlier stop, whose position no longer applies.
    dspCommand(id, 0x0500);
    dspCommand(id, 0x0E00);
    d->breakStatus = 0;
    d->used = true;
    return 0;
}

// Resumes a DSP that is stopped at a breakpoint or held by stepping. A breakpoint needs its hidden
// instruction run first, otherwise execution would go on two bytes past the halt without it.
int dspc(int id)
{
    Debugger* d = debuggerOf(id);
    if (d == nullptr)
        return -1;
    if (!d->used) {
        std::printf("you haven't done anything to continue from\n");
        return -1;
    }
    notice(id, *d);
    if (d->breakStatus == 0 && !oneStepStopped(id)) {
        std::printf("DSP not paused?  Try dspgo() instead\n");
        return -1;
    }
    if (d->breakStatus == 1)
        runSavedInstr(id, *d);
    // The control register is read again here, since running the saved instruction may have left
    // the DSP in step mode: a held DSP is released with 0x0E00, any other is started with 0x0500.
    dspCommand(id, oneStepStopped(id) ? 0x0E00 : 0x0500);
    d->breakStatus = 0;
    return 0;
}

// Does one of three things: runs the instruction under a breakpoint, stops a running DSP without
// stepping it, or steps one instruction. The resulting position is printed in each case.
int dsps(int id)
{
    Debugger* d = debuggerOf(id);
    if (d == nullptr)
        return -1;
    d->used = true;
    notice(id, *d);
    if (d->breakStatus == 1) {
        runSavedInstr(id, *d);
    } else if (!oneStepStopped(id) && d->breakStatus == 0) {
        dspCommand(id, 0x0F00);
    } else {
        stepOne(id);
        d->breakStatus = 2;
        const UINT32 at = dspReadAMPC(id);
        // If the step ended in front of one of our halts, the halt is stepped too. AMPC then lies
        // two bytes past it with status 1, as after a normal break, and the next dsps or dspc runs
        // the hidden instruction.
        if (readWord(id, at) == 0 && pointAt(*d, at) != nullptr) {
            stepOne(id);   // the breakpoint itself
            d->breakStatus = 1;
        }
    }
    printAmpc(id);
    std::printf("Cache PC=0x%02lx\n", static_cast<unsigned long>(dspReadCachePC(id)));
    return 0;
}

// ---- profiles ----------------------------------------------------------------------------------

namespace {

// Samples the program counter once per clock tick, then writes the histogram and a gnuplot script.
// Cache profiles count by cache line (256 entries), memory profiles by 16-bit word (16384
// entries), so AMPC 0x100 is counted in entry 0x80.
int profile(int id, int ticks, bool cache)
{
    if (debuggerOf(id) == nullptr)
        return -1;
    if (ticks <= 0)
        return -1;
    const int demux = xlateDigIdToIndex(id);
    const int entries = cache ? static_cast<int>(kCacheLines) : static_cast<int>(kCodeEnd + 1) / 2;
    std::printf("# Profiling for %ld ticks (%f seconds)\n", static_cast<long>(ticks), ticks / 60.0);
    UINT32* counts = static_cast<UINT32*>(std::calloc(static_cast<size_t>(entries), sizeof(UINT32)));
    if (counts == nullptr) {
        std::printf("malloc failed!\n");
        return -1;
    }
    for (int t = 0; t < ticks; ++t) {
        // Scheduling is locked so that another task can't run between the stop and the continue,
        // which would hold the DSP stopped for longer and distort the profile.
        taskLock();
        UINT32 pc;
        if (cache) {
            pc = dspRegGet(id, 0x1B00) & 0xFF;
        } else {
            dspCommand(id, 0x0F00);
            pc = dspReadAMPC(id) / 2;
            dspCommand(id, 0x0E00);
        }
        taskUnlock();
        // A counter value beyond the table is reported and not counted; it would otherwise write
        // past the allocated array.
        if (pc >= static_cast<UINT32>(entries))
            std::printf("#invalid PC!  0x%lx\n", static_cast<unsigned long>(pc));
        else
            ++counts[pc];
        taskDelay(1);
    }
    const char* dataName = "profile.data";
    const char* scriptName = "profile";
    FILE* data = vxfsFopen(dataName, "w");
    if (data == nullptr) {
        std::printf("Can't open %s for writing\n", dataName);
        std::free(counts);
        return -1;
    }
    UINT32 peak = 0, peakAt = 0, total = 0;
    for (int a = 0; a < entries; ++a) {
        const UINT32 address = cache ? static_cast<UINT32>(a) : static_cast<UINT32>(2 * a);
        // Plotted counts stop at 0xFFFF; the real value is put in the remark after the #, which
        // gnuplot ignores.
        if (counts[a] > 0xFFFF)
            std::fprintf(data, "%d\t#0x%lx (real value is 0x%x)\n", 0xFFFF, static_cast<unsigned long>(address),
                         counts[a]);
        else
            std::fprintf(data, "%d\t#0x%lx\n", static_cast<int>(counts[a]), static_cast<unsigned long>(address));
        total += counts[a];
        // The strict comparison keeps the lowest address when several share the peak.
        if (counts[a] > peak) {
            peak = counts[a];
            peakAt = address;
        }
    }
    std::fclose(data);
    FILE* script = vxfsFopen(scriptName, "w");
    if (script == nullptr) {
        std::printf("Can't open %s for writing\n", scriptName);
        std::free(counts);
        return -1;
    }
    std::fprintf(script, "set title \" %s Execution Profile for demux %ld for %ld ticks\"\n", cache ? "Cache" : "AcqMem",
                 static_cast<long>(demux - 1), static_cast<long>(ticks));
    std::fprintf(script, "set xlabel \"Address\"\n");
    std::fprintf(script, "set ylabel \"Ticks @16.7 ms\"\n");
    std::fprintf(script, "set samples %ld\n", static_cast<long>(entries));
    std::fprintf(script, "set tics out\n");
    std::fprintf(script, "set xtics(");
    // Eight labels across the axis, one every 32 lines for the cache or every 2048 words (0x1000
    // bytes) for memory. The position is the entry number and the label the address, because the
    // data file has one row per entry.
    for (int a = 0, n = 0; a < entries; a += entries / 8, ++n)
        std::fprintf(script, "%s\"0%lx\"%ld", n ? "," : "", static_cast<unsigned long>(cache ? a : 2 * a),
                     static_cast<long>(a));
    std::fprintf(script, ")\n");
    std::fprintf(script, "set nokey\n");
    std::fprintf(script, "set xrange [0:%ld]\n", static_cast<long>(entries));
    // Skipped when nothing was counted, as total would then be zero and the percentage a division
    // by zero. A peak of 30 in 120 samples is labelled 25.0%.
    if (peak > 0)
        std::fprintf(script, "set label \"%.1f%% @ 0x%lx\" at %ld,%f center\n", 100.0 * peak / total,
                     static_cast<unsigned long>(peakAt), static_cast<long>(cache ? peakAt : peakAt / 2),
                     static_cast<double>(peak));
    std::fprintf(script, "plot \"%s\" with lines\n", dataName);
    std::fclose(script);
    std::printf("# Run gnuplot with 'load \"%s\"' to plot data\n", scriptName);
    std::printf("# or run 'lasergnu -f %s' to print\n", scriptName);
    std::free(counts);
    return 0;
}

}  // namespace

int dspProfile(int id, int ticks) { return profile(id, ticks, false); }
int dspProfileCache(int id, int ticks) { return profile(id, ticks, true); }

// ---- short forms -------------------------------------------------------------------------------

int dx(int id)
{
    if (id < 1 || id > 256) {
        std::printf("demux value is out of range\n");
        return -1;
    }
    dxDemux = id;
    return 0;
}

// The register and memory short forms go straight to the port routines and skip debuggerOf, so the
// "which dmux?" refusal does not come from here.
int dxRegGet(int reg) { return static_cast<int>(dspRegGet(dxDemux, reg)); }
void dxRegSet(int reg, UINT32 value) { dspRegSet(dxDemux, reg, value); }
int dxReadLong(UINT32 a) { return dspReadLong(dxDemux, a); }
int dxReadShort(UINT32 a) { return dspReadShort(dxDemux, a); }
int dxReadByte(UINT32 a) { return dspReadByte(dxDemux, a); }
void dxWriteLong(UINT32 a, UINT32 v) { dspWriteLong(dxDemux, a, v); }
void dxWriteShort(UINT32 a, int v) { dspWriteShort(dxDemux, a, v); }
void dxWriteByte(UINT32 a, int v) { dspWriteByte(dxDemux, a, v); }
void dxWFill(UINT32 a, int count, int v) { dspWFill(dxDemux, a, count, v); }
int dxl(UINT32 a, int count) { return dspl(dxDemux, a, count); }
int dxlc(UINT32 first, UINT32 end) { return dsplc(dxDemux, first, end); }
int dxm(UINT32 a) { return dspm(dxDemux, a); }
int dxd(UINT32 a, int count) { return dspd(dxDemux, a, count); }
int dxRegs() { return dspRegs(dxDemux); }
int dxba(UINT32 a) { return dspba(dxDemux, a); }
int dxbl() { return dspbl(dxDemux); }
int dxbd(int n) { return dspbd(dxDemux, n); }
int dxi() { return dspi(dxDemux); }
int dxgo(UINT32 a) { return dspgo(dxDemux, a); }
int dxc() { return dspc(dxDemux); }
int dxs() { return dsps(dxDemux); }
int dxProfile(int ticks) { return dspProfile(dxDemux, ticks); }
int dxProfileCache(int ticks) { return dspProfileCache(dxDemux, ticks); }

// ---- help ----------------------------------------------------------------------------------------

void prelluxHelp()
{
    static const char* const kLines[][2] = {
        {"allDspStat()", "Show the current state of each one-splat"},
        {"dsplc(dmxA, addr, cnt)", "Disassemble dsp cache memory"},
        {"dspRegs(dmxA)", "Display all the dsp registers"},
        {"dsyDumpIntrStats()", "Display interrupt handler stats"},
        {"dsyPrelluxSetupEnableTx()", "Init/re-init display chip for ZVH"},
        {"dumpDemux(dmxA,offset,count)", "Dump demux regs, unswizzling bytes."},
        {"dumpAcqMemRaw(DIGaIndex,offset,cnt)", "Dump demux memory."},
        {"dumpPrelluxGlobals()", "Dump prellux global variables"},
        {"vrskDspQuants()", "Print out vrsk dsp reg info"},
        {"gtlIIaRamDump()", "Dump the gtl2 Adder Ram"},
        {"gtlIIcRamDump()", "Dump the gtl2 C Ram"},
        {"gtlIImRamDump()", "Dump the gtl2 Mult Ram"},
        {"loadPatIntoMapBuf(dmxA)", "Load a known pattern into the map buf"},
        {"printAllBtl()", "Dump all BTL Trig registers"},
        {"rastKill(dmxA)", "Kill the zvh process or any dma"},
        {"rdDemuxReg(dmxA, offset)", "Read a demux register"},
        {"readAline(dmxA, count)", "Read count words from the dma port"},
        {"readAllR1s()", "Display all the dsp R1 registers"},
        {"readRasLine(dmxA, n)", "Read <n> lines of the raster from dma port"},
        {"readRaster(dmxA)", "Read a full raster from the dma port"},
        {"readWeightRam(dmxA)", "Display slew rate weight ram"},
        {"showAlot()", "Print out a lot of prellux info"},
        {"showDmaAll()", "Print out DMA info"},
        {"showGssStates(dmxA)", "Print out gray scale steward info"},
        {"showRast(dmxA)", "Print out rasterizer info for dmxA"},
        {"singleStepPix(dmxA)", "Single step pix Clock"},
        {"startDma(dmxB)", "Start the dma operation"},
        {"stepPixRead(dmxA)", "Single step pix Clock, read acq mach reg"},
        {"syncToLine(dmxA)", "Reads dma data up to just before 2 headers"},
        {"unSingleStepPix(dmxA)", "Un Single step pix Clock"},
        {"wrDemuxReg(dmxA, offset, val)", "Write a demux register"},
    };
    for (const auto& l : kLines)
        std::printf("%35s %s\n", l[0], l[1]);
}

// ---- register block ------------------------------------------------------------------------------

namespace {

// The demux's register block, or 0 with the refusal printed.
UINT32 blockOf(int id)
{
    const int k = xlateDigIdToIndex(id);
    if (id == 0 || k < 1 || k > 4) {
        std::printf("which dmux?\n");
        return 0;
    }
    // Each demux has a 4 KB block, so instance 3 is at 0x80106000. A result of 0 can serve as the
    // refusal because no block starts there.
    return kDigaBase + 0x1000u * static_cast<UINT32>(k - 1);
}

// Offsets count 32-bit bus words, not bytes, so 0 to 1023 covers the block.
bool insideBlock(int wordOffset)
{
    if (wordOffset < 0 || wordOffset >= kDemuxBlockWords) {
        std::printf("offset out of range\n");
        return false;
    }
    return true;
}

}  // namespace

int dumpDemux(int id, int wordOffset, int count)
{
    const UINT32 base = blockOf(id);
    if (base == 0 || !insideBlock(wordOffset))
        return -1;
    if (count <= 0)
        count = lastDemuxDumpCount;
    // Remembered before it is cut to the block, so a dump near the end doesn't shorten the default
    // for the next one.
    lastDemuxDumpCount = count;
    // The block holds 1024 words: a longer count stops at its end.
    if (count > kDemuxBlockWords - wordOffset)
        count = kDemuxBlockWords - wordOffset;
    for (int n = 0; n < count; ++n) {
        const UINT32 address = base + 4u * static_cast<UINT32>(wordOffset + n);
        if ((n % 8) == 0)
            std::printf("%s%8lx  ", n ? "\n" : "", static_cast<unsigned long>(address));
        const UINT32 v = readFromPCI(address) & 0xFFFF;
        // Each 32-bit word carries a 16-bit register with its bytes swapped: 0x3412 read from the
        // bus prints as 1234.
        std::printf("%04x ", static_cast<unsigned>(((v & 0xFF) << 8) | (v >> 8)));
    }
    std::printf("\n");
    return 0;
}

// Prints the register through dumpDemux and returns its status, not the value. It also leaves 1 as
// the count that a later dumpDemux uses when given none.
int rdDemuxReg(int id, int wordOffset) { return dumpDemux(id, wordOffset, 1); }

int wrDemuxReg(int id, int wordOffset, int value)
{
    const UINT32 base = blockOf(id);
    if (base == 0 || !insideBlock(wordOffset))
        return -1;
    // The whole 16-bit value, in the dump's byte order: rdDemuxReg shows what was written.
    const UINT32 v = static_cast<UINT32>(value) & 0xFFFF;
    // Swapping is its own inverse, so the same expression serves reading and writing: 0x1234 goes
    // out as 0x3412.
    storeToPCI(base + 4u * static_cast<UINT32>(wordOffset), ((v & 0xFF) << 8) | (v >> 8));
    return 0;
}

// ---- map buffer ----------------------------------------------------------------------------------

namespace {

// Turns cluster and word into an index, for example cluster 62, word 3 into 251, or prints the
// refusal and returns -1. Both cluster routines use it, so neither touches the buffer for a bad
// position.
int mapIndex(int cluster, int word)
{
    if (cluster < 0 || word < 0 || word > 3 || 4 * cluster + word >= kMapBufferWords) {
        std::printf("cluster/word out of range\n");
        return -1;
    }
    return 4 * cluster + word;
}

}  // namespace

int writeWordInCluster(int cluster, int word, int value)
{
    const int i = mapIndex(cluster, word);
    if (i < 0)
        return -1;
    mapBuffer[i] = static_cast<UINT16>(value);
    if (mapDebug[0])
        std::printf("%8lx\n", static_cast<unsigned long>(value & 0xFFFF));
    return 0;
}

// Returns the word as 0 to 0xFFFF, so -1 stands clearly for a refused position.
int readWordInCluster(int cluster, int word)
{
    const int i = mapIndex(cluster, word);
    if (i < 0)
        return -1;
    if (mapDebug[0])
        std::printf("%4lx\n", static_cast<unsigned long>(mapBuffer[i]));
    return mapBuffer[i];
}

void laDebugPat()
{
    for (int i = 0; i < 200; ++i) {
        const int b = i / 2;
        const int h = (i << 8) & 0xFFFF;
        for (int j = 0; j <= 30; ++j) {
            const int c = 4 * j;
            for (int w = 0; w < 4; ++w)
                writeWordInCluster(62 * b + i + 2 * j, w, (c + w) | h);
        }
        // The last cluster of a line gets only its word 3, with position 124; its words 0 to 2
        // keep what they held.
        writeWordInCluster(62 * b + i + 62, 3, 124 | h);
    }
}

// ---- XY captures ---------------------------------------------------------------------------------

int xyDisassembleYuk(int count)
{
    UINT16* points = allocateCapture(yuk, "yuk");
    const int n = captureCount(count);
    for (int i = 0; i < n; ++i) {
        const UINT16 w = points[i];
        if (w & 1)
            std::printf("X=%03x Mark=%x\n", (w >> 7) & 0x1FF, (w >> 1) & 3);
        else
            std::printf("Y=%03x I=%x Att=%x\n", (w >> 7) & 0x1FF, (w >> 3) & 0xF, (w >> 1) & 3);
        // The listing ends after the first word with bit 1 set, the low bit of the Mark or Att
        // field just printed, even if the count is not reached.
        if (w & 2)
            break;
    }
    return 0;
}

int xyDisassembleYuk2(int count, int start)
{
    UINT16* points = allocateCapture(yuk, "yuk");
    UINT8* requests = allocateCapture(yuk2, "yuk2");
    static const char* const kNames[16] = {"",    "A",   "B",   "AB",  "C",   "AC",  "BC",  "ABC",
                                           "D",   "AD",  "BD",  "ABD", "CD",  "ACD", "BCD", "ABCD"};
    const int n = captureCount(count, start);
    for (int i = start; i < start + n; ++i) {
        const UINT16 w = points[i];
        // The upper four bits of the request byte name the demuxes, bit 4 for A up to bit 7 for D,
        // so 0x50 prints AC.
        const char* who = kNames[(requests[i] >> 4) & 0xF];
        if (w & 1)
            std::printf("X=%03x Mark=%x     %s\n", (w >> 7) & 0x1FF, (w >> 1) & 3, who);
        else
            std::printf("Y=%03x I=%x Att=%x  %s\n", (w >> 7) & 0x1FF, (w >> 3) & 0xF, (w >> 1) & 3, who);
        if (w & 2)
            break;
    }
    return 0;
}

// Searches the whole capture; the count limits the matches printed, not the entries examined. A
// match is an X word (bit 0) with both mark bits set.
int yukMark3find(int count)
{
    UINT16* points = allocateCapture(yuk, "yuk");
    const int most = captureCount(count);
    for (int i = 0, found = 0; i < kCaptureEntries && found < most; ++i)
        if ((points[i] & 7) == 7) {
            std::printf("Mark 3 at %ld\n", static_cast<long>(i));
            ++found;
        }
    return 0;
}

// Tests the whole byte for zero, not just the four demux bits. A newly allocated array is all
// zero, so before any capture the first entries are all reported, ten by default.
int yukNilDmaReq(int count)
{
    UINT8* requests = allocateCapture(yuk2, "yuk2");
    const int most = captureCount(count);
    for (int i = 0, found = 0; i < kCaptureEntries && found < most; ++i)
        if (requests[i] == 0) {
            std::printf("No dma request at %ld\n", static_cast<long>(i));
            ++found;
        }
    return 0;
}

// Shell entries for the commands above. Helpers in the unnamed namespaces have none, and dxDemux
// is the one variable in the list.
SHELL_FUNC(dspl);
SHELL_FUNC(dsplc);
SHELL_FUNC(dspm);
SHELL_FUNC(dspd);
SHELL_FUNC(dspPrintSymAddr);
SHELL_FUNC(dspReadCachePC);
SHELL_FUNC(dspPC);
SHELL_FUNC(dspRegs);
SHELL_FUNC(dspba);
SHELL_FUNC(dspbl);
SHELL_FUNC(dspbd);
SHELL_FUNC(dspi);
SHELL_FUNC(dspgo);
SHELL_FUNC(dspc);
SHELL_FUNC(dsps);
SHELL_FUNC(dspProfile);
SHELL_FUNC(dspProfileCache);
SHELL_FUNC(printCacheInstr);
SHELL_FUNC(dspDebInit);
SHELL_FUNC(dx);
SHELL_VAR(dxDemux);
SHELL_FUNC(dxRegGet);
SHELL_FUNC(dxRegSet);
SHELL_FUNC(dxReadLong);
SHELL_FUNC(dxReadShort);
SHELL_FUNC(dxReadByte);
SHELL_FUNC(dxWriteLong);
SHELL_FUNC(dxWriteShort);
SHELL_FUNC(dxWriteByte);
SHELL_FUNC(dxWFill);
SHELL_FUNC(dxl);
SHELL_FUNC(dxlc);
SHELL_FUNC(dxm);
SHELL_FUNC(dxd);
SHELL_FUNC(dxRegs);
SHELL_FUNC(dxba);
SHELL_FUNC(dxbl);
SHELL_FUNC(dxbd);
SHELL_FUNC(dxi);
SHELL_FUNC(dxgo);
SHELL_FUNC(dxc);
SHELL_FUNC(dxs);
SHELL_FUNC(dxProfile);
SHELL_FUNC(dxProfileCache);
SHELL_FUNC(prelluxHelp);
SHELL_FUNC(dumpDemux);
SHELL_FUNC(rdDemuxReg);
SHELL_FUNC(wrDemuxReg);
SHELL_FUNC(writeWordInCluster);
SHELL_FUNC(readWordInCluster);
SHELL_FUNC(laDebugPat);
SHELL_FUNC(xyDisassembleYuk);
SHELL_FUNC(xyDisassembleYuk2);
SHELL_FUNC(yukMark3find);
SHELL_FUNC(yukNilDmaReq);
