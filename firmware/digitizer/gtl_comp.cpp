/*
 * Turns a time/div index and a timebase mode into register writes for the GTL II engine.
 * setGtlIIcompNew picks one of six programs, has loadGtlIIcomp load and start it, then fills adder
 * and multiplier entries. loadETcalDataIntoGtl comes after those, because it writes some of the
 * same entries again from the stored interpolator constants. The mode argument selects the program
 * while the constants set follows zvhState.timebaseMode, so the two have to agree for both to
 * belong to the same interpolator.
 */
#include "digitizer/gtl_comp.h"

#include <cmath>
#include <cstdio>

#include "diagnostics/cal_ti_consts.h"
#include "digitizer/zvh_state.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

int32_t configdGtlII = 0;

namespace {

constexpr int kAdderEntries = 8;
constexpr int kMultiplierEntries = 16;
constexpr int kControlLines = 32;

void writeGtl(GtlRegisterIndex reg, int member, int32_t value)
{
    raxWrite(gtlRegister(reg), 0, member, value, nullptr);
}

// Splits a 16-bit entry over two neighbouring members: index 3 with 0x8001 puts 0x01 in member 6
// and 0x80 in member 7. Bits above 15 are dropped, so a negative value lands as its two's
// complement.
void writeEntry(GtlRegisterIndex ram, int32_t index, int32_t value)
{
    writeGtl(ram, 2 * index, value & 0xFF);
    writeGtl(ram, 2 * index + 1, (value >> 8) & 0xFF);
}

// Writes the basic adder constants, in the order the hardware expects them.
void loadBasicAdder()
{
    // Each of the three entries is written twice and the second value stays: entry 0 ends at 2,
    // entry 1 at 0 and entry 2 at 32.
    static constexpr int32_t kAdderWrites[][2] = {{0, 0}, {1, 1}, {2, 16}, {0, 2}, {1, 0}, {2, 32}};
    for (const auto& w : kAdderWrites)
        setGtlIIadderRam(w[0], w[1]);
}

// Lines from count on keep what they held, so a caller that wants no remains of an earlier program
// passes all 32.
void loadLines(const uint32_t* words, int32_t count)
{
    SYS_ASSERT(count >= 0 && count <= kControlLines);
    configdGtlII = 1;
    writeGtl(GTL_CLKSEL, 0, 0);   // REFOSC
    for (int32_t line = 0; line < count; ++line)
        cramLineII(line, words[line]);
}

constexpr int32_t kMainMode = 1;
constexpr int32_t kDelayMode = 2;
constexpr int32_t kLast1000Index = 5;   // the "1000" programs and point step
constexpr int32_t kLastStepIndex = 10;  // above: no point step
constexpr int32_t kMaxScale = 32767;

}  // namespace

// Only the leading words are spelled out; the language fills the rest of the 32 with zeros, so
// loading the whole array also overwrites the tail of a longer program.
const uint32_t gtlProgMain[GTL_PROG_LINES] = {0x00000006, 0x213B053B, 0x65286208, 0x2244B41B,
                                              0x00103C0B, 0x24000033, 0x00000007};
const uint32_t gtlProgDelayTrig[GTL_PROG_LINES] = {0x00000004, 0x2A97053B, 0x45286108, 0x2244B42B,
                                                   0x00103C0B, 0x2C000033, 0x00000007};
const uint32_t gtl200EtMain[GTL_PROG_LINES] = {0x00000006, 0x213B053B, 0x6537A208, 0x65286803, 0x0D423C18,
                                               0x201E0418, 0x2244B418, 0x00103C0B, 0x24000033, 0x00000007};
const uint32_t gtl200EtDelayTrig[GTL_PROG_LINES] = {0x00000004, 0x2A97053B, 0x4537A108, 0x45286803, 0x0D423C28,
                                                    0x201E0428, 0x2244B428, 0x00103C0B, 0x2C000033, 0x00000007};
const uint32_t gtl1000EtMain[GTL_PROG_LINES] = {0x00000006, 0x213B053B, 0x6533A208, 0x65246803, 0x0D423C18,
                                                0x201E0418, 0x2244B418, 0x00103C0B, 0x24000033, 0x00000007};
const uint32_t gtl1000EtDelayTrig[GTL_PROG_LINES] = {0x00000004, 0x2A97053B, 0x45246108, 0x4533A803, 0x0D423C28,
                                                     0x201E0428, 0x2244B428, 0x00103C0B, 0x2C000033, 0x00000007};

void gtlIIcompOn() { writeGtl(GTL_CC_ON, 0, 1); }

void gtlIIcompOff() { writeGtl(GTL_CC_ON, 0, 0); }

void setGtlIIadderRam(int32_t index, int32_t value)
{
    SYS_ASSERT(index >= 0 && index < kAdderEntries);
    writeEntry(GTL_ADDRAM, index, value);
}

void setGtlIImultiplierRam(int32_t index, int32_t value)
{
    SYS_ASSERT(index >= 0 && index < kMultiplierEntries);
    writeEntry(GTL_MULTRAM, index, value);
}

void cramLineII(int32_t line, uint32_t word)
{
    SYS_ASSERT(line >= 0 && line < kControlLines);
    for (int b = 0; b < 4; ++b)
        writeGtl(GTL_CTRLSTR, 4 * line + b, static_cast<int32_t>((word >> (8 * b)) & 0xFF));
}

void loadGtlIIcompOnly(const uint32_t* words, int32_t count)
{
    loadLines(words, count);
    loadBasicAdder();
}

// Any mode other than 1 gets the delayed register values. The engine is switched on last, once its
// program, control registers and fetch addresses are in place.
void loadGtlIIcomp(const uint32_t* words, int32_t count, int32_t mode)
{
    const bool main = mode == kMainMode;
    configdGtlII = 1;
    writeGtl(GTL_CLKSEL, 0, 0);
    writeGtl(GTL_BRATCTRL, 0, main ? 0x3D : 0x3E);
    writeGtl(GTL_DRAVOCREG, 0, 9);
    writeGtl(GTL_DRAVOCCTRLREG, 0, main ? 0x82 : 0x41);
    loadLines(words, count);
    loadBasicAdder();
    // BTL words the engine fetches: main and delayed BTL bits, PMS, trigger control.
    writeGtl(GTL_MBTLBITSREG, 0, 0x1C);
    writeGtl(GTL_DBTLBITSREG, 0, 0x1D);
    writeGtl(GTL_BTLPMSAD, 0, 0x1B);
    writeGtl(GTL_BTLFORCETRIGADDR, 0, 8);
    raxWrite(btlRegister(BTL_FORCETRIG), 0, 0, 0, nullptr);   // NORMAL
    writeGtl(GTL_FORCETRIGSHADOW, 0, raxRead(btlRegister(BTL_MTRIGCTRL), 0, 0));
    gtlIIcompOn();
}

void setGtlIIcompNew(int32_t index, int32_t kind, int32_t mode)
{
    if (index < 0 || index >= TIME_DIV_ROWS) {
        SYS_logMsg("setGtlIIcompNew: time/div index %d outside 0..36; nothing loaded\n", index);
        return;
    }
    const bool delay = mode == kDelayMode;
    const uint32_t* program = index > ZVH_LAST_ET_INDEX ? (delay ? gtlProgDelayTrig : gtlProgMain)
                              : index > kLast1000Index   ? (delay ? gtl200EtDelayTrig : gtl200EtMain)
                                                         : (delay ? gtl1000EtDelayTrig : gtl1000EtMain);
    loadGtlIIcomp(program, GTL_PROG_LINES, delay ? kDelayMode : mode);
    setGtlIIadderRam(0, 0);
    setGtlIIadderRam(3, 0x8001);
    setGtlIIadderRam(4, 0);
    setGtlIImultiplierRam(0, 1);
    setGtlIImultiplierRam(11, 0x6666);
    setGtlIImultiplierRam(12, 0x29);
    setGtlIImultiplierRam(13, 0x800);
    // A decimation of 4 gives the entry 32. For zero or less the entry keeps its old content,
    // which also avoids a division by zero.
    const int32_t decimation = findDrate(index, kind, zvhState.style);
    if (decimation > 0)
        setGtlIImultiplierRam(2, 128 / decimation);
    // Both entries hold these values only until loadETcalDataIntoGtl, called below, writes them
    // again from the calibration.
    if (index <= kLast1000Index) {
        setGtlIIadderRam(1, 0xFE10);        // -496
        setGtlIImultiplierRam(9, 0xBFC0);   // -16448
    } else {
        setGtlIIadderRam(1, 0xFFC2);        // -62
        setGtlIImultiplierRam(9, 0xAFAF);   // -20561
    }
    setGtlIImultiplierRam(10, -sampleBufs[index].compress / 2);
    loadETcalDataIntoGtl(index, timeDivs[index]);
    writeGtl(GTL_DRAVOCREG, 0, 9);
}

void loadETcalDataIntoGtl(int32_t index, double secondsPerDiv)
{
    int32_t step = 0;   // point step in 4 ps units
    // Indexes up to 5 use a fixed step of 100, that is 400 ps. From 6 to 10 it is a fiftieth of a
    // division, rounded: 50 ns per division gives 1 ns, so 250. Above 10 it stays 0.
    if (index <= kLast1000Index)
        step = 100;
    else if (index <= kLastStepIndex)
        step = static_cast<int32_t>(std::trunc(secondsPerDiv / 50.0 / 4e-12 + 0.5));

    int32_t mainSet = CC_TI_MAIN_ET, delaySet = CC_TI_DLY_ET;
    if (step != 0 && index > kLast1000Index) {
        mainSet = CC_TI_MAIN_ZVH;
        delaySet = CC_TI_DLY_ZVH;
    }
    // Without a point step the main set is used even when the timebase is in delayed mode.
    const int32_t workSet = step == 0 || zvhState.timebaseMode == kMainMode ? mainSet : delaySet;
    const TiCalEntry& work = cc_acqTICons[workSet / 2][workSet % 2];

    int32_t k;
    // Clipping keeps a large gain from turning negative when it is cut to 16 bits below.
    if (work.gain > kMaxScale) {
        std::printf("zvhAcqSys:  tiScale overflowed: %ld clipped to %d\n", static_cast<long>(work.gain), kMaxScale);
        k = kMaxScale;
    } else {
        k = static_cast<int16_t>(work.gain & 0xFFFF);
    }

    // Both ramps are written whichever set the entries come from: member 0 for the main
    // interpolator, member 1 for the delayed one.
    raxWrite(dacRegister(DAC_TISlowRamp), 0, 0, cc_acqTICons[mainSet / 2][mainSet % 2].slowRamp, nullptr);
    raxWrite(dacRegister(DAC_TISlowRamp), 0, 1, cc_acqTICons[delaySet / 2][delaySet % 2].slowRamp, nullptr);

    setGtlIIadderRam(4, 0);
    setGtlIImultiplierRam(11, 0x6666);
    setGtlIImultiplierRam(12, 0x29);
    setGtlIImultiplierRam(13, 0x800);
    // Without a point step (above index 10) the entry has no defined value: it is
    // left as it is rather than divided by zero.
    if (step > 0)
        setGtlIImultiplierRam(1, (-k / step) & 0xFFFF);
    // The minus binds before the mask, so an offset of 176 is stored as 0xFF50.
    setGtlIIadderRam(1, -work.zeroOffset & 0xFFFF);
    setGtlIImultiplierRam(6, k & 0xFFFF);
    int32_t entry9 = 0;
    if (step != 0) {
        // The quotient amounts to full x k / 32767. At k = 32767 it is 20971.5 or 26214.4, which
        // is cut and negated to -20971 or -26214 and stored as 0xAE15 or 0x999A.
        const float full = index <= kLast1000Index ? 20971.5f : 26214.4f;
        const float quotient = full / (32767.0f / static_cast<float>(k));
        entry9 = -static_cast<int32_t>(std::trunc(quotient));
    }
    setGtlIImultiplierRam(9, entry9 & 0xFFFF);
}

int32_t sysDelayLoop(int32_t n) { return n; }

SHELL_FUNC(gtlIIcompOn);
SHELL_FUNC(gtlIIcompOff);
SHELL_FUNC(setGtlIIadderRam);
SHELL_FUNC(setGtlIImultiplierRam);
SHELL_FUNC(setGtlIIcompNew);
SHELL_FUNC(loadETcalDataIntoGtl);
SHELL_FUNC(sysDelayLoop);
