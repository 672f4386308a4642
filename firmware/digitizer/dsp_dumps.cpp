/*
 * Prints the state of the four demuxes and of the trigger chips as text tables on the console.
 * Values arrive by two routes: register reads through raxRead and raxReadDirect, and the DSP port
 * calls, which take demux masks. Small helpers in the unnamed namespace fetch, mask and lay out
 * the fields, and the public functions combine them into one table each. Most dumps just read, but
 * readAllR1s overwrites and then restores a pointer register, and two of the RAM dumps freeze
 * acquisition first.
 */
#include "digitizer/dsp_dumps.h"

#include <cmath>
#include <cstdio>

#include "digitizer/acq_strobes.h"
#include "digitizer/demux_numbering.h"
#include "digitizer/dsp_port.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_readers.h"
#include "shellSym.h"

namespace {

using ul = unsigned long;
using sl = long;

// Masks for the DSP port, in column order A to D. The register reads in the loops below take 1 to
// 4 instead, so loop index k means kIds[k] on the port but k + 1 for raxRead.
constexpr int kIds[4] = {1, 2, 4, 8};
constexpr const char* kTags[4] = {"   ", "(+)", "(-)", "(*)"};
// Indexed by active x 2 + busy, so the order must stay idle, busy, active, active busy to match
// the three state helpers.
constexpr const char* kStates[4] = {"idle", "busy", "active", "active busy"};
// The same four names in the same order, each padded to 11 characters so that the columns of
// allDspStat line up.
constexpr const char* kPaddedStates[4] = {"   idle    ", "   busy    ", "  active   ", "active busy"};

// Takes one demux's mask and translates it to an index for the direct read. The mask to 16 bits
// drops whatever the wider signed result carries above the register, so the bit tests see clean
// data.
uint32_t controlOf(int id)
{
    return static_cast<uint32_t>(raxReadDirect(demuxRegister(DEMUX_DSPCTRL), xlateDigIdToIndex(id), 0)) & 0xFFFF;
}

int bit(uint32_t v, int n) { return (v >> n) & 1; }

// Active bit x 2 + busy bit of the acquisition, cache and transfer.
int acqState(uint32_t c) { return bit(c, 12) * 2 + bit(c, 7); }
// Example for the cache: 0x0800 has bit 11 set and bit 6 clear, giving 2, "active"; 0x0840 gives
// 3, "active busy".
int cacheState(uint32_t c) { return bit(c, 11) * 2 + bit(c, 6); }
// The transfer's busy bit is 8, not 5, so the three pairs are not evenly spaced: bit 9 between
// them is the uP busy bit.
int transferState(uint32_t c) { return bit(c, 10) * 2 + bit(c, 8); }

// Prints nothing when neither flag is set and never ends the line; the caller adds the newline.
void printFlags(uint32_t c)
{
    if (bit(c, 5))
        std::printf("  Move Wait");
    if (bit(c, 3))
        std::printf("  One Step Stopped");
}

// Each 16-bit value holds two pointers, P1 in the high byte and P2 in the low one: 0x1234 prints
// as P1 12 and P2 34.
void printPointers(const char* heading, const UINT32 (&p)[4])
{
    std::printf("%s", heading);
    std::printf("         P1   %02lx     %02lx     %02lx     %02lx\n", ul{(p[0] >> 8) & 0xFF}, ul{(p[1] >> 8) & 0xFF},
                ul{(p[2] >> 8) & 0xFF}, ul{(p[3] >> 8) & 0xFF});
    std::printf("         P2   %02lx     %02lx     %02lx     %02lx\n", ul{p[0] & 0xFF}, ul{p[1] & 0xFF}, ul{p[2] & 0xFF},
                ul{p[3] & 0xFF});
}

// Reads one demux at a time, because the four may hold different values.
void readPointers(UINT32 (&p)[4])
{
    for (int k = 0; k < 4; ++k)
        p[k] = dspRegGet(kIds[k], 0x1F00);
}

// One line of four DSP registers.
void registerLine(const char* format, int index, int reg)
{
    // The format must take five unsigned longs, the index and then four values. The register
    // number goes in the high byte of the port argument, so reg 0x20 is read as 0x2000.
    UINT32 v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = dspRegGet(kIds[k], reg << 8);
    std::printf(format, ul(index), ul{v[0]}, ul{v[1]}, ul{v[2]}, ul{v[3]});
}

// Member selects the element of a register array; plain registers use 0.
int32_t gtl(GtlRegisterIndex r, int member = 0) { return raxRead(gtlRegister(r), 0, member); }

// A 16-bit value in two byte elements, low first.
uint32_t twoBytes(GtlRegisterIndex r, int entry)
{
    // Entry 3, for example, combines element 7 as the high byte and element 6 as the low byte.
    return static_cast<uint32_t>((gtl(r, 2 * entry + 1) & 0xFF) << 8 | (gtl(r, 2 * entry) & 0xFF));
}

void ramDump(GtlRegisterIndex r, int entries)
{
    for (int i = 0; i < entries; ++i)
        std::printf(" %2ld: %04lx\n", sl(i), ul{twoBytes(r, i)});
}

}  // namespace

void readAllIcs()
{
    std::printf("duh  dmuxA  dmuxB  dmuxC  dmuxD\n");
    for (int i = 0; i < 4; ++i)
        registerLine("%2ld  %06lx %06lx %06lx %06lx\n", i, 0x20 + i);
}

void readAllR1s()
{
    // Mask 15 addresses all four demuxes at once. This command precedes the pointer accesses, and
    // its counterpart 0x0E00 is issued after the last of them.
    dspCommand(15, 0x0F00);
    UINT32 p[4];
    // The loop below overwrites this register on every demux, so the values must be saved before
    // it starts.
    readPointers(p);
    printPointers("P's were:    dmuxA  dmuxB  dmuxC  dmuxD\n", p);
    std::printf("R1[] dmuxA     dmuxB     dmuxC     dmuxD\n");
    for (int n = 0; n < 64; ++n) {
        // Writing n leaves P1 at 0 and sets P2 to n on all four demuxes. The 0xA400 command must
        // follow this write, and one result is then fetched from each demux.
        dspRegSet(15, 0x1F00, static_cast<UINT32>(n));
        dspCommand(15, 0xA400);
        UINT32 v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = fromPd(kIds[k]);
        // Bits 24 and 25 choose the tag and the low 24 bits are the value: 0x01000123 prints as
        // (+)000123.
        std::printf("%2ld%s%06lx %s%06lx %s%06lx %s%06lx\n", sl(n), kTags[(v[0] >> 24) & 3], ul{v[0] & 0xFFFFFF},
                    kTags[(v[1] >> 24) & 3], ul{v[1] & 0xFFFFFF}, kTags[(v[2] >> 24) & 3], ul{v[2] & 0xFFFFFF},
                    kTags[(v[3] >> 24) & 3], ul{v[3] & 0xFFFFFF});
    }
    // Restored one demux at a time, since a single write with mask 15 would give all four the same
    // pointers.
    for (int k = 0; k < 4; ++k)
        dspRegSet(kIds[k], 0x1F00, p[k]);
    // Reads the registers again, so the closing table shows what the demuxes now hold and not just
    // the saved copy.
    readPointers(p);
    dspCommand(15, 0x0E00);
    printPointers("P's are now: dmuxA  dmuxB  dmuxC  dmuxD\n", p);
}

void readAllCache(int n)
{
    // A count outside 1 to 255, including 0, falls back to 64 lines.
    const int lines = n >= 1 && n <= 255 ? n : 64;
    std::printf("duh     dmuxA        dmuxB        dmuxC        dmuxD\n");
    for (int line = 0; line < lines; ++line) {
        UINT32 word[4];
        UINT32 value[4];
        for (int k = 0; k < 4; ++k) {
            toPd(kIds[k], 0xE000 | ((line << 5) & 0x1FE0));
            // Both reads answer the one command above, the short first and then the long. The
            // printout joins them as leading digits and eight-digit word, so their order must be
            // kept.
            word[k] = shortFromPd(kIds[k]);
            value[k] = fromPd(kIds[k]);
        }
        std::printf("%2ld  %2x%08lx   %2x%08lx   %2x%08lx   %2x%08lx\n", sl(line), word[0], ul{value[0]}, word[1],
                    ul{value[1]}, word[2], ul{value[2]}, word[3], ul{value[3]});
    }
}

void dumpAllAddressRegisters()
{
    std::printf("duh  dmuxA  dmuxB  dmuxC  dmuxD\n");
    // The ar1 registers are two apart, 0x40, 0x42 and on to 0x4E, while the other three groups
    // below are consecutive.
    for (int i = 0; i < 8; ++i)
        registerLine("ar1[%1lx]= %6lx  %6lx  %6lx  %6lx\n", i, 0x40 + 2 * i);
    for (int i = 0; i < 4; ++i)
        registerLine("ar2[%1lx]= %6lx  %6lx  %6lx  %6lx\n", i, 0x38 + i);
    for (int i = 0; i < 4; ++i)
        registerLine("ar3[%1lx]= %6lx  %6lx  %6lx  %6lx\n", i, 0x3C + i);
    for (int i = 0; i < 4; ++i)
        registerLine("ar4[%1lx]= %6lx  %6lx  %6lx  %6lx\n", i, 0x34 + i);
}

void dspStat(int id)
{
    // One read supplies every state and flag on the line, so they all describe the same moment.
    const uint32_t c = controlOf(id);
    std::printf("acq: %s", kStates[acqState(c)]);
    std::printf("  cache: %s", kStates[cacheState(c)]);
    std::printf("  transfer: %s", kStates[transferState(c)]);
    std::printf("  uP: %s", bit(c, 9) ? "busy" : "idle");
    printFlags(c);
    std::printf("\n");
    // The program counters come through the DSP port and are read only when the transfer is
    // neither busy nor active; otherwise that line is left out.
    if (!bit(c, 8) && !bit(c, 10)) {
        const UINT32 acqPc = dspRegGet(id, 0x5800);
        const UINT32 cachePc = dspRegGet(id, 0x1B00);
        std::printf("Acq PC=%06lx    Cache PC=%02lx\n", ul{acqPc}, ul{cachePc});
    }
}

void allDspStat()
{
    std::printf("       Acq PC Cache PC    acq         cache     transfer    uP      other\n");
    for (int k = 0; k < 4; ++k) {
        // Read before the two program counters, so the states shown are those from before the port
        // accesses for this demux.
        const uint32_t c = controlOf(kIds[k]);
        const UINT32 acqPc = dspRegGet(kIds[k], 0x5800);
        const UINT32 cachePc = dspRegGet(kIds[k], 0x1B00);
        std::printf("dmux%c: %06lx    %02lx    ", 'A' + k, ul{acqPc}, ul{cachePc});
        std::printf("%s ", kPaddedStates[acqState(c)]);
        std::printf("%s ", kPaddedStates[cacheState(c)]);
        std::printf("%s ", kPaddedStates[transferState(c)]);
        std::printf("%s", bit(c, 9) ? "busy" : "idle");
        printFlags(c);
        std::printf("\n");
    }
}

void trigStuff()
{
    std::printf("       Btl Bits    Ti     Btl pms: ");
    // Three independent bits; more than one name can be printed.
    const int32_t pms = raxRead(btlRegister(BTL_PMS), 0, 0) & 7;
    if (pms == 0) {
        std::printf("none\n");
    } else {
        if (pms & 4)
            std::printf("pms2 ");
        if (pms & 2)
            std::printf("pms1 ");
        std::printf(pms & 1 ? "pms0\n" : "\n");
    }
    // A 13-bit count, five bits from the high register and eight from the low: 0x12 and 0x34 give
    // 0x1234.
    const unsigned mainTi = static_cast<unsigned>((gtl(GTL_MTICOUNTH) & 0x1F) << 8 | (gtl(GTL_MTICOUNTL) & 0xFF));
    const unsigned delayTi = static_cast<unsigned>((gtl(GTL_DTICOUNTH) & 0x1F) << 8 | (gtl(GTL_DTICOUNTL) & 0xFF));
    std::printf(" Main:    %02x      %04x  %s\n", static_cast<unsigned>(raxRead(btlRegister(BTL_MAINBTLBITS), 0, 0)),
                mainTi, gtl(GTL_MMETADET) ? "Metastable" : "");
    std::printf("Delay:    %02x      %04x  %s\n", static_cast<unsigned>(raxRead(btlRegister(BTL_DELAYBTLBITS), 0, 0)),
                delayTi, gtl(GTL_DMETADET) ? "Metastable" : "");
}

// An index outside 0 to 3 prints a message and returns 7 without touching the register; otherwise
// the low byte is returned.
int gtlIIcompResult(int i)
{
    if (i < 0 || i > 3) {
        std::printf("Gtl comp result registers are 0 to 3\n");
        return 7;
    }
    return gtl(GTL_GTLCOMPRESULT, i) & 0xFF;
}

void gtlIIcompRes()
{
    std::printf(gtl(GTL_CC_ON) ? " (Gtl Comp is On)\n" : " (Gtl Comp is Off)\n");
    std::printf("Gtl Results:  res3=%02lx  res2=%02lx  res1=%02lx  res0=%02lx\n", ul(gtlIIcompResult(3)),
                ul(gtlIIcompResult(2)), ul(gtlIIcompResult(1)), ul(gtlIIcompResult(0)));
    // Each limit is a byte pair, so entry 0 uses elements 0 and 1.
    std::printf("Main ti min=%04x max=%04x  Delay ti min=%04x max=%04x\n", twoBytes(GTL_TIMMIN, 0),
                twoBytes(GTL_TIMMAX, 0), twoBytes(GTL_TIDMIN, 0), twoBytes(GTL_TIDMAX, 0));
}

void dumpAllTimeStamps()
{
    std::printf("     weeks days hours minutes seconds milli micro nano\n");
    for (int k = 1; k <= 4; ++k) {
        uint64_t e[3];
        for (int m = 0; m < 3; ++m)
            e[m] = static_cast<uint64_t>(raxRead(demuxRegister(DEMUX_TIMESTAMP), k, m)) & 0xFFFF;
        // Three 16-bit elements, lowest first, form a 48-bit count. Times 80 that stays near
        // 2.3e16, well within 64 bits. With only e[1] = 1 the count is 65536, or 5242880 ns,
        // printed as 5 milli, 242 micro, 880 nano.
        const uint64_t ns = (((e[2] << 16) + e[1]) << 16 | e[0]) * 80;   // ticks of 80 ns
        const uint64_t whole = ns / 1000000000u;
        const uint64_t fraction = ns % 1000000000u;
        // Weeks are not reduced further; the full 48-bit range reaches only 37.
        std::printf("DMUX%c: %2ld   %1ld    %2ld     %2ld      %2ld     %3ld    %3ld  %3ld\n", 'A' + k - 1,
                    sl(whole / 604800), sl(whole / 86400 % 7), sl(whole / 3600 % 24), sl(whole / 60 % 60), sl(whole % 60),
                    sl(fraction / 1000000 % 1000), sl(fraction / 1000 % 1000), sl(fraction % 1000));
    }
}

// Prints a count of ticks as a time in a fitting unit, without a newline so that showRast can
// build sentences around it.
void spitTickedTime(UINT32 count, UINT32 prescale)
{
    // Bit 15 selects a fixed 1 us tick; otherwise the tick is 16 ns doubled prescale times.
    // Prescale 3 gives 128 ns, so a count of 100 is 12.8 us and prints as 12.8uSec.
    const double tick = (prescale & 0x8000) ? 1e-6 : std::ldexp(16e-9, static_cast<int>(prescale & 0x7FFF));
    const double t = count * tick;
    // The branches run from the smallest limit up and each relies on the earlier ones having
    // failed. Limits are compared before rounding, so 999.6 ns still prints as 1000nSec.
    if (t < 1e-6)
        std::printf("%4ldnSec", std::lround(t * 1e9));
    else if (t < 10e-6)
        std::printf("%4.2fuSec", t * 1e6);
    else if (t < 100e-6)
        std::printf("%4.1fuSec", t * 1e6);
    else if (t < 1e-3)
        std::printf("%4lduSec", std::lround(t * 1e6));
    else if (t < 10e-3)
        std::printf("%4.2fmSec", t * 1e3);
    else if (t < 100e-3)
        std::printf("%4.1fmSec", t * 1e3);
    else if (t < 1.0)
        std::printf("%4ldmSec", std::lround(t * 1e3));
    else if (t < 10.0)
        std::printf("%5.3fSec", t);
    else if (t < 100.0)
        std::printf("%5.2fSec", t);
    else if (t < 1000.0)
        std::printf("%5.1fSec", t);
    else
        std::printf("%gSec", t);
}

void showPhaseRegs()
{
    uint32_t p[4];
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<uint32_t>(raxRead(demuxRegister(DEMUX_PHASEREG), k + 1, 0));
    static constexpr const char* kRun[4] = {"runM@80nSec", "runM@32nSec", "runD@80nSec", "runD@32nSec"};
    // Bit 6 picks runD over runM and bit 5 picks 32 over 80 ns. For 0x0254 the whole table reads
    // delay 2, runD@80nSec, chop phase 2, phase 4.
    auto run = [&](int k) { return kRun[bit(p[k], 6) * 2 + bit(p[k], 5)]; };
    std::printf("               DMUXA        DMUXB        DMUXC        DMUXD\n");
    std::printf("     Delay:      %1x            %1x            %1x            %1x\n", (p[0] >> 8) & 7, (p[1] >> 8) & 7,
                (p[2] >> 8) & 7, (p[3] >> 8) & 7);
    std::printf("       Run: %s  %s  %s  %s\n", run(0), run(1), run(2), run(3));
    std::printf("Chop Phase:      %1x            %1x            %1x            %1x\n", (p[0] >> 3) & 3, (p[1] >> 3) & 3,
                (p[2] >> 3) & 3, (p[3] >> 3) & 3);
    std::printf("     Phase:      %1x            %1x            %1x            %1x\n", p[0] & 7, p[1] & 7, p[2] & 7,
                p[3] & 7);
}

void gtlIIcRamDump()
{
    static constexpr const char* kSources[4] = {"Rc", "Btl", "Tid", "Tim"};
    static constexpr const char* kRuns[16] = {"WaitOnPtD", "WaitOnPtMandD", "WaitOnPtM", "Run",   "WaitOnTiD", "WaitOnTiMandD",
                                              "WaitOnTiM", "Stop",          "Wait2",     "Wait3", "Wait4",     "Wait5",
                                              "Wait6",     "Wait7",         "Wait8",     "Wait9"};
    static constexpr const char* kRequests[4] = {"", " + GetBtlM", " + GetBtlD", " + GetBtlPms"};
    static constexpr const char* kNibbles[8] = {"", " + Nibpmsd", " + Nibpmsm", " + Nibpms", " + Nib01", " + Nib1", " + N11b1", " + N1b1"};
    std::printf("Freezing acquisition\n");
    // Freezing comes first so that the 64 byte reads below see settled contents. Nothing in this
    // function starts acquisition again.
    freezeAcq();
    for (int line = 0; line < 16; ++line) {
        uint32_t word = 0;
        // Goes from element 3 of the line down to 0, so the lowest element ends up as the least
        // significant byte.
        for (int b = 3; b >= 0; --b)
            word = word << 8 | (static_cast<uint32_t>(gtl(GTL_CTRLSTR, 4 * line + b)) & 0xFF);
        // Clears bits 31, 7 and 6, which none of the decoded fields use. For example 0x40000213
        // prints as (Tid + Run + GetBtlM + Nibpmsm).
        word &= 0x7FFFFF3F;
        std::printf(" %2ld: %08lx (%s + %s%s%s)\n", sl(line), ul{word}, kSources[(word >> 29) & 3], kRuns[word & 0xF],
                    kRequests[(word >> 4) & 3], kNibbles[(word >> 8) & 7]);
    }
}

void gtlIImRamDump()
{
    std::printf("Freezing acquisition\n");
    // As in gtlIIcRamDump, acquisition is frozen before reading and stays so on return.
    freezeAcq();
    ramDump(GTL_MULTRAM, 16);
}

// Unlike the other two RAM dumps, this one does not freeze acquisition.
void gtlIIaRamDump() { ramDump(GTL_ADDRAM, 8); }

void showRast(int id)
{
    // Only a single demux is accepted; a combined mask such as 3 or 15 is refused before any
    // register is read.
    if (id != 1 && id != 2 && id != 4 && id != 8) {
        std::printf("Improper demux pointer %ld\n", static_cast<long>(id));
        return;
    }
    const int k = xlateDigIdToIndex(id);
    auto field = [k](DemuxRegisterIndex r) {
        return static_cast<UINT32>(raxRead(demuxRegister(r), k, 0)) & 0xFFFFu;
    };
    // Read once and captured by the lambdas, so all the flags printed below come from one
    // snapshot.
    const UINT32 ev = field(DEMUX_RASTEVENTR);
    auto state = [ev](int bit) { return (ev >> bit) & 1 ? "Active" : "Idle  "; };
    auto is = [ev](int bit) { return (ev >> bit) & 1 ? " " : " not "; };
    // For bit 11 the sense is reversed: a set bit prints "has not the mem".
    auto isNot = [ev](int bit) { return (ev >> bit) & 1 ? " not " : " "; };
    std::printf("Rast: %s  Steward: %s  Dma: %s  map: %s\n", state(9), state(8), state(7), state(3));
    std::printf("Nibs are%savailable   Big pix%slimited  Max pix%sdirty  Rast has%sthe mem\n", is(14), is(13), is(12),
                isNot(11));
    std::printf("%sstopping   Dma is%srequesting  Dma is%sfull  Dma is%sempty\n", is(10), is(6), is(5), is(4));
    std::printf("ET is%sup to date   Rag is%ssatisfied  Rast is%sincomplete\n", is(2), is(1), is(0));
    std::printf("Current Rast Bank is %ld\n", static_cast<long>((ev >> 15) & 1));
    const UINT32 mode = field(DEMUX_RASTMODE);
    char chans[64] = "";
    size_t used = 0;
    for (int ch = 3; ch >= 0; --ch) {
        if (!((mode >> (4 + ch)) & 1))
            continue;
        // Bits 4 to 7 enable the channels and each has a two-bit priority from bit 8 up.
        // Priorities are shown only when the top two bits, channel 3's own field, are nonzero.
        // Mode 0xE490 gives "ch3(3) ch0(0) ".
        if (mode & 0xC000)
            used += static_cast<size_t>(std::snprintf(chans + used, sizeof chans - used, "ch%d(%u) ", ch,
                                                      static_cast<unsigned>((mode >> (8 + 2 * ch)) & 3)));
        else
            used += static_cast<size_t>(std::snprintf(chans + used, sizeof chans - used, "ch%d ", ch));
        // snprintf returns the length it wanted, not what it stored; the clamp keeps the remaining
        // size from wrapping. Four entries need at most 28 characters, the width of the printed
        // column.
        if (used >= sizeof chans)
            used = sizeof chans - 1;
    }
    static const char* const modes[8] = {"yt vector", "pkDet vector", "et dot", "xy dot",
                                         "yt dot",    "pkDet dot",    "et dot", "xy dot"};
    std::printf("    Rast Base:  %5lx    Chans and priorities:  %-28s\n",
                static_cast<unsigned long>(field(DEMUX_RASTBASEMSB) << 16 | field(DEMUX_RASTBASE)), chans);
    // Three bits from the MSB register go above the 16-bit low part: 5 and 0x1234 print as 51234.
    // The low three mode bits select the drawing mode.
    std::printf("     Map Base:  %5lx    %s\n",
                static_cast<unsigned long>((field(DEMUX_MAPBASEMSB) & 7) << 16 | field(DEMUX_MAPBASEREG)), modes[mode & 7]);
    std::printf("Buffers Base0:  %5lx\n",
                static_cast<unsigned long>((field(DEMUX_BUFFER0MSBS) & 7) << 16 | field(DEMUX_BUFFER0)));
    std::printf("Buffers Base1:  %5lx\n",
                static_cast<unsigned long>((field(DEMUX_BUFBASE1MSBS) & 7) << 16 | field(DEMUX_BUFBASE1REG)));
    std::printf("bufStop:  %5lx\n", static_cast<unsigned long>(field(DEMUX_BUFFSTOP)));
    std::printf("bufCount:  %4x\n", static_cast<unsigned>(field(DEMUX_BUFSPERBANK)));
    // One prescale value sets the tick for all the times that follow.
    const UINT32 prescale = field(DEMUX_PRESCALEVAL);
    std::printf("Acquisition Holdoff Time:  ");
    spitTickedTime(field(DEMUX_GSSSTANDARDHOLDOFF), prescale);
    std::printf("   (When map pending ");
    spitTickedTime(field(DEMUX_GSSMAPTIMEHOLDOFF), prescale);
    std::printf(")\n  Map pending abort time:  ");
    spitTickedTime(field(DEMUX_GSSMAPTIMEACQABORT), prescale);
    const UINT32 random = (field(DEMUX_RASTCTRL2) >> 3) & 0xF;
    if (random > 0) {
        std::printf("  plus random time from 0 to ");
        // A field value r from 1 to 15 gives an upper end of 2^(r-1) - 1 ticks: 5 means 15 ticks
        // and 1 means 0. Zero skips the phrase, which also avoids a negative shift.
        spitTickedTime((1u << (random - 1)) - 1, prescale);
    }
    std::printf("\n");
}

// Each function outside the unnamed namespace has an entry here, so a new shell command needs its
// own line.
SHELL_FUNC(readAllIcs);
SHELL_FUNC(readAllR1s);
SHELL_FUNC(readAllCache);
SHELL_FUNC(dumpAllAddressRegisters);
SHELL_FUNC(dspStat);
SHELL_FUNC(allDspStat);
SHELL_FUNC(trigStuff);
SHELL_FUNC(gtlIIcompResult);
SHELL_FUNC(gtlIIcompRes);
SHELL_FUNC(dumpAllTimeStamps);
SHELL_FUNC(spitTickedTime);
SHELL_FUNC(showPhaseRegs);
SHELL_FUNC(showRast);
SHELL_FUNC(gtlIIcRamDump);
SHELL_FUNC(gtlIImRamDump);
SHELL_FUNC(gtlIIaRamDump);
