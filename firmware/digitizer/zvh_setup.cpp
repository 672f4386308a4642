/*
 * Turns one raster configuration into register writes, a DSP program and DSP parameters for the
 * demuxes. setupDemuxForZvh runs the sequence: it fixes the channel and Brusk counts, kills the
 * rasters, loads and starts the program, selects the buffer and timing rows, then runs the steps
 * that depend on them. The steps share usedBufs, usedTimes, tSetup and zvhState rather than
 * passing results along, so a step run alone works from what the last set-up left there. Order
 * matters: zvhSetupRastMode, for one, reads back the channel enables that zvhSetupGssAndDmaMode
 * wrote.
 */
#include "digitizer/zvh_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "acquisition/horizontal/acq_setup_records.h"
#include "digitizer/acq_strobes.h"
#include "digitizer/demux_numbering.h"
#include "digitizer/demux_reg_io.h"
#include "digitizer/dsp_port.h"
#include "digitizer/raster_ops.h"
#include "digitizer/zvh_state.h"
#include "display/dsy_prellux.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/inventory/hw_account.h"
#include "platform/sys_log.h"
#include "shellSym.h"

namespace {

// Mask of the four demuxes, ids 1, 2, 4 and 8, as the DSP port calls take it. The register calls
// take an instance number instead: 1 to 4, or 0 for the settings the demuxes have in common.
constexpr int32_t kAll = 15;
constexpr int32_t kYt = 0x000E0004;
constexpr int32_t kOn = 0x00268004;

using demuxio::rd;
using demuxio::wr;

bool etIndex(int32_t index) { return index >= 0 && index <= ZVH_LAST_ET_INDEX; }
// Peak detect has its own programs and rows from ZVH_PKDET_FIRST on; below that index a
// peak-detect request runs as a sample raster.
bool pkDetRaster(int32_t index, int32_t mode) { return mode == ZVH_PKDET_RASTER && index >= ZVH_PKDET_FIRST; }

int demuxOf(int32_t id) { return demuxInstanceOf(id); }

// Falls back to 1 before the first row lookup, so steps run alone from the shell do not follow a
// null usedBufs.
int32_t usedDecimation() { return usedBufs ? usedBufs->decimation : 1; }
int32_t usedCompress() { return usedBufs ? usedBufs->compress : 0; }

// R1 values are 24-bit DSP words.
uint32_t r1(int64_t v) { return static_cast<uint32_t>(v) & 0xFFFFFF; }

// Map start in 16-byte units, 3257 units below the end of memory. With 4194304 bytes: 262144 -
// 3257 = 258887.
int32_t mapBaseOf(int32_t memBytes) { return (memBytes >> 4) - 3257; }
// Start of buffer 1 in 16-byte units, halfway between buffer 0 at 0x41B0 (8408 is half of that)
// and the map base, so both buffers get equal room. With 4194304 bytes: 258887 / 2 + 8408 =
// 137851.
int32_t buf1Of(int32_t memBytes) { return mapBaseOf(memBytes) / 2 + 8408; }

}  // namespace

int32_t zvhAcqMemBytes()
{
    // The probe runs while the account still holds NOTINIT; after that the recorded size is
    // reused.
    if (hwAccount.Acq_memActual == NOTINIT)
        probeAcq_memActual();
    return hwAccount.Acq_memActual;
}

void zvhInitializeDemuxes()
{
    for (int k = 1; k <= 4; ++k)
        wr(DEMUX_FBINARY, k, 1);
    wr(DEMUX_XYNIBBER, 0, 0);
    wr(DEMUX_FORMATCTRL, 0, 0);
    wr(DEMUX_ACQADDRDECODE, 0, 0);
    wr(DEMUX_INT_REG, 0, 0);
}

// XY is tested first and takes the RT_MAX_PIX family's XY program whatever autoBright says.
// Otherwise autoBright picks between the MAX_PIX and TIME_SCALE programs, and the index and mode
// pick ET, peak detect or RT within them. The TIME_SCALE programs are the ones loadR1sForTimeScale
// feeds, so its call condition in setupDemuxForZvh has to match this choice.
int32_t zvhRasterProgram(int16_t index, int16_t mode)
{
    if (autoBright || mode == ZVH_XY_RASTER) {
        if (mode == ZVH_XY_RASTER)
            return XY_MAX_PIX_DSP_PROG;
        if (etIndex(index))
            return ET_MAX_PIX_DSP_PROG;
        return pkDetRaster(index, mode) ? PK_DET_MAX_PIX_DSP_PROG : RT_MAX_PIX_DSP_PROG;
    }
    if (etIndex(index))
        return ET_TIME_SCALE_DSP_PROG;
    return pkDetRaster(index, mode) ? PK_DET_TIME_SCALE_DSP_PROG : RT_TIME_SCALE_DSP_PROG;
}

void setupAndStartDsp(int16_t index, int16_t mode)
{
    dspInitForProgLoad(kAll);
    dspLoadNamedProgToAcqMem(kAll, zvhRasterProgram(index, mode));
    // The program is loaded into all four demuxes, but with startAll at 0 the start command goes
    // just to those that take part in the acquisition.
    dspCommand(startAll ? kAll : onDMUXS(), 0x500);
}

// Splits the 16-byte-unit addresses over a register pair each. Buffer 1 is halved and doubled
// again, which clears its lowest bit and aligns it to 32 bytes: 137851 becomes 137850, written as
// 2 in the MSBs and 6778 in the low word. zvhSetupBufs gives the DSPs the same addresses in bytes,
// so the two must change together.
void zvhSetupRasterBufs(int32_t index)
{
    const int32_t memBytes = zvhAcqMemBytes();
    const int32_t mapBase = mapBaseOf(memBytes);
    const int32_t buf1 = buf1Of(memBytes);
    wr(DEMUX_RASTBASE, 0, 0);
    wr(DEMUX_MAPBASEMSB, 0, (mapBase >> 16) & 3);
    wr(DEMUX_MAPBASEREG, 0, mapBase & 0xFFFF);
    wr(DEMUX_BUFFER0MSBS, 0, 0);
    wr(DEMUX_BUFFER0, 0, etIndex(index) ? 0x4300 : 0x41B0);
    wr(DEMUX_BUFBASE1MSBS, 0, ((buf1 / 2) >> 15) & 3);
    wr(DEMUX_BUFBASE1REG, 0, ((buf1 / 2) << 1) & 0xFFFE);
}

// Tells each demux which channels it carries and which DMA position it has. With Brusk above 1 a
// channel spreads over several demuxes; with 1 it has one demux; with 0 two channels can share
// one. n is the tick exponent, so the usual 6 puts 256 into the control word before the flags.
void zvhSetupGssAndDmaMode(int32_t n, int32_t mode, int32_t index, int32_t chansOn)
{
    int32_t ctrl = ((n - 4) * 128) & 0xFFFF;
    if (scaling == 0)
        ctrl += 0x1000;
    const int32_t decimation = usedDecimation();
    if (etIndex(index) || (mode == ZVH_SAMPLE_RASTER && decimation <= 3) ||
        (mode == ZVH_PKDET_RASTER && index > 9 && decimation <= 7))
        ctrl += 0x40;

    // This branch follows the demux lists in tSetup rather than chansOn, and leaves
    // zvhChanChanIdMap as it was.
    if (zvhState.bruskBy > 1) {
        // Log2 of the Brusk ratio: 2, 4 and 8 give 1, 2 and 3.
        const int32_t l = zvhState.bruskBy == 2 ? 1 : zvhState.bruskBy == 4 ? 2 : 3;
        int32_t o = 0;
        // These steps are not the 16 * (count - 1) of the branch below: they agree for 2 and 4
        // demuxes but not for 6 and 8.
        switch (zvhState.demuxCount) {
        case 8: o = 0x60; break;
        case 6: o = 0x40; break;
        case 4: o = 0x30; break;
        case 2: o = 0x10; break;
        default: break;
        }
        // r counts demuxes across the channels and t is the channel's enable bit. Two channels on
        // two demuxes each give DMA modes 0x3030, 0x3034, 0x3038, 0x303C and enables 1, 1, 2, 2.
        int32_t r = 0;
        int32_t t = 1;
        for (int ch = 0; ch < TSETUP_CHANNELS; ++ch) {
            if (tSetup.chanDemuxIds[ch][0] == 0)
                continue;
            for (int j = 0; j < TSETUP_DEMUX_IDS && tSetup.chanDemuxIds[ch][j] != 0; ++j) {
                const int k = demuxOf(tSetup.chanDemuxIds[ch][j]);
                // Instance 0 carries the common settings, so an id without an instance must be
                // skipped before the per-demux writes.
                if (k == 0)
                    continue;
                wr(DEMUX_GSSCTRL, k, ctrl + l + 4 * j);
                wr(DEMUX_DMAMODE, k, 0x3000 + o + 4 * r);
                wr(DEMUX_CHANEN, k, t);
                ++r;
            }
            t *= 2;
        }
    } else {
        wr(DEMUX_GSSCTRL, 0, ctrl);
        // The enables have to be cleared first: with Brusk 0 the loop below reads them back, and a
        // value from the previous set-up would look like a channel already placed on that demux.
        for (int k = 1; k <= 4; ++k) {
            wr(DEMUX_CHANEN, k, 0);
            wr(DEMUX_CHANPRIORITY, k, 0);
        }
        // x is the enable bit of the next channel that is on, m the DMA position of the next new
        // demux. They part company when channels share a demux, because then x advances and m does
        // not.
        int32_t x = 1;
        int32_t m = 0;
        for (int j = 0; j < TSETUP_CHANNELS; ++j) {
            if (!(chansOn & (1 << j))) {
                zvhChanChanIdMap[j] = 0;
                continue;
            }
            const int k = demuxOf(tSetup.chanDemuxIds[j][0]);
            if (k == 0) {
                zvhChanChanIdMap[j] = 0;
                continue;
            }
            int32_t enabled = 0;
            bool fresh = true;
            if (zvhState.bruskBy == 0) {
                // A non-zero enable means an earlier channel of this pass claimed the demux. The
                // new bit is then added and the DMA mode left alone: channels with bits 1 and 2 on
                // one demux end with an enable of 3.
                enabled = rd(DEMUX_CHANEN, k);
                fresh = enabled == 0;
                if (zvhChanPriMap[j] == 1) {
                    int32_t position = 0;
                    // Finds the bit number of x, since each channel has two priority bits. For x =
                    // 4 the position is 2 and the word is 1 << 4 = 16.
                    while ((1 << position) < x)
                        ++position;
                    wr(DEMUX_CHANPRIORITY, k, 1 << (2 * position));
                }
            }
            if (fresh) {
                wr(DEMUX_DMAMODE, k, 0x3000 + 16 * (zvhState.demuxCount - 1) + 4 * m);
                ++m;
                wr(DEMUX_CHANEN, k, x);
            } else {
                wr(DEMUX_CHANEN, k, enabled | x);
            }
            zvhChanChanIdMap[j] = static_cast<int16_t>(x);
            x *= 2;
        }
    }
    wr(DEMUX_DOTINT, 0, 1);
}

// Writes a curve that falls from 31 with the entry number. With a weight of 8.5, entry 0 is 31,
// entry 17 is 10 and entry 255 is exactly 1; a smaller weight would truncate the tail to 0. The
// address is set once, and the 256 data writes then follow in entry order.
void setAllDemuxWeightRam(float weight)
{
    wr(DEMUX_WTRAMADDR, 0, 0);
    for (int i = 0; i < 256; ++i) {
        const float v = 31.0f * 1.0f / (1.0f + static_cast<float>(i) / weight);
        wr(DEMUX_WTRAMDATA, 0, static_cast<int32_t>(v));
    }
}

void flatWeightRam()
{
    wr(DEMUX_WTRAMADDR, 0, 0);
    for (int i = 0; i < 256; ++i)
        wr(DEMUX_WTRAMDATA, 0, 1);
}

// The factor is split at 16 bits: 1000000 goes out as 15 and 16960. The mode register gets an
// extra 0x400 when Brusk is 0, the case where channels share a demux.
void zvhSetupDecimation(int32_t, int32_t mode)
{
    const int32_t decimation = usedDecimation();
    wr(DEMUX_DFACTMSBS, 0, decimation >> 16);
    wr(DEMUX_DFACTLSBS, 0, decimation & 0xFFFF);
    wr(DEMUX_DECIREG, 0, mode + (zvhState.bruskBy == 0 ? 0x400 : 0));
}

void zvhSetupRastCompress(int32_t index)
{
    const int32_t compress = usedCompress();
    // The compress value has two meanings: for an ET index it is a bin count, which goes here
    // capped at 1023, and RASTCOMPRESS is zero; for other indexes it is the code that
    // compressFactorOf decodes.
    wr(DEMUX_RASTETSPACE, 0, std::min(compress, 1023));
    wr(DEMUX_RASTCOMPRESS, 0, etIndex(index) ? 0 : compress);
}

// Up to 36 the words come from fixed bands. Above that, the factor is rounded to the nearest ten
// and its tenth is packed as a nine-bit mantissa with a shift count. For 25000 the tenth is 2500,
// twelve bits long, so it is shifted by 3 to 312 and the word is 0x9C0D.
ZvhDither zvhDitherWords(int32_t d)
{
    if (d <= 3)
        return {7, 0x81};
    if (d == 4)
        return {11, 0x80};
    if (d <= 6)
        return {15, 0x80};
    if (d <= 8)
        return {11, 0x81};
    if (d <= 12)
        return {15, 0x81};
    if (d <= 18)
        return {11, 0x82};
    if (d <= 24)
        return {15, 0x82};
    if (d <= 36)
        return {11, 0x83};
    d = (d + 5) / 10 * 10;
    const int32_t tenths = d / 10;
    // Dividing by 0.30103 turns log10 into log2, so this is the bit length minus nine. The extra
    // 0.00001 keeps exact powers of two, such as 512, from rounding down to one bit too few.
    const auto shift = static_cast<int32_t>(std::log10(tenths) / 0.30103 + 1.00001 - 9);
    const int32_t h = std::max(0, shift);
    return {15, (((tenths >> h) << 7) & 0xFF80) | (h << 2) | 1};
}

void ditherActivate(int32_t decimation)
{
    const ZvhDither words = zvhDitherWords(decimation);
    wr(DEMUX_DITHERCONTROL, 0, words.control);
    wr(DEMUX_DITHERNUMBERS, 0, words.numbers);
}

// Switching off takes two writes with a wait between them; the 2 has to go out before the final 0.
void ditherDeactivate()
{
    wr(DEMUX_DITHERCONTROL, 0, 2);
    zvhWait();
    wr(DEMUX_DITHERCONTROL, 0, 0);
}

// The times are in nanoseconds and shifting by n turns them into ticks: with n = 6 a hold-off of
// 8000 becomes 125. Without a timing row nothing is written.
void zvhSetupTimers(int32_t index, int32_t n)
{
    if (!usedTimes)
        return;
    int32_t h = extraGssStandardHoldoff;
    // The time-scale programs get a longer hold-off on ET indexes. With the default 1120 added,
    // 8000 ns becomes 9120 >> 6 = 142 ticks.
    if (!autoBright && etIndex(index)) {
        h += NORTholdOffInNsForAutoBrightOFF;
        if (trigPosDebug == 1)
            std::printf("++++++ holdOffForAutoBrightOFF in Ns= %ld\n", static_cast<long>(NORTholdOffInNsForAutoBrightOFF));
    }
    const int32_t standard = (usedTimes->stdHoldOffTimeNs + h) >> n;
    // A hold-off shorter than a tick would shift down to 0, so 1 is the floor.
    wr(DEMUX_GSSSTANDARDHOLDOFF, 0, standard > 1 ? standard : 1);
    // The map hold-off is shared out over the channels; a count of 0 is taken as 1 to avoid
    // dividing by zero.
    const int32_t channels = zvhState.chanCount > 0 ? zvhState.chanCount : 1;
    wr(DEMUX_GSSMAPTIMEHOLDOFF, 0, (usedTimes->mapTimeHoldOffNs / channels) >> n);
    wr(DEMUX_GSSMAPTIMEACQABORT, 0, usedTimes->mapTimeAcqAbortNs >> n);
    wr(DEMUX_RASTCTRL2, 0, (usedTimes->rastCtrl2 << 3) | 0x580);
    setupStopAfter(static_cast<uint32_t>(zvhState.stopAfterMode), zvhState.stopAfterCount);
    wr(DEMUX_GSSDMATOMAP, 0, 150);
}

// Gives the buffer layout to the registers and, in bytes, to the DSPs. The stop register takes the
// number of the last 16-byte block, so a size of 1000 gives 61, while R1 25 gets the last whole
// 32-byte step, 960.
void zvhSetupBufs(int32_t index)
{
    if (!usedBufs)
        return;
    const bool et = etIndex(index);
    wr(DEMUX_BUFSPERBANK, 0, usedBufs->count & (et ? 254 : 127));
    wr(DEMUX_BUFFSTOP, 0, usedBufs->size / 16 - 1);
    // These are the 16-byte-unit values of zvhSetupRasterBufs times 16; a change to one needs the
    // same change in the other.
    const int32_t base = et ? 0x43000 : 0x41B00;
    const int32_t buf1 = buf1Of(zvhAcqMemBytes());
    dspR1Set(kAll, 20, r1(base));
    dspR1Set(kAll, 21, r1(static_cast<int64_t>(buf1 / 2) * 32));
    dspR1Set(kAll, 25, r1((usedBufs->size - 32) & 0xFFFFE0));
    dspR1Set(kAll, 26, r1(base));
    dspR1Set(kAll, 28, r1(usedBufs->size));
    if (et) {
        dspR1Set(kAll, 44, r1(usedBufs->compress));
        dspRegSet(kAll, 0x2100, static_cast<UINT32>(usedBufs->count & 0xFE));
    }
}

// Splits each channel's trigger offset into whole samples (R1 27) and, for ET, the remainder in
// bins (R1 43). With a 2 ns interval, an offset of 5.01 ns and compress 80, the sample count is
// trunc(2.505 + 1) = 3, the remainder -0.99 ns, and at 20 ps a bin that is -49.
void zvhSetupOffsetsForTrigPos(int32_t index, int32_t mode)
{
    const double si = tSetup.siVal;
    if (si == 0.0)
        return;   // no sample interval yet: nothing to place the trigger with
    const int32_t compress = usedCompress();
    for (int ch = 0; ch < TSETUP_CHANNELS; ++ch) {
        if (tSetup.chanDemuxIds[ch][0] == 0)
            continue;
        const double t = zvhGetOffsetInTime(ch);
        auto offsetVal = static_cast<int32_t>(std::trunc(t / si + 1.0));
        // Peak detect needs an even sample count; the bin offset below is worked out from the
        // count after this step.
        if (mode == ZVH_PKDET_RASTER)
            offsetVal &= ~1;
        const double binStep = compress > 0 ? 400.0 / compress : 0.0;
        const int32_t binOffset =
            binStep > 0.0 ? static_cast<int32_t>(std::trunc((t - offsetVal * si) / 4e-12 / binStep)) : 0;
        if (zvhTrigPosDebug) {
            std::printf("acqModeArg: %ld\n", static_cast<long>(mode));
            std::printf("timeOffset: %e\n", t);
            std::printf("siVal: %e\n", si);
            std::printf("offsetVal: %ld\n", static_cast<long>(offsetVal));
            std::printf("postTTime: %e\n", tSetup.postTTime);
            std::printf("preTTime: %e\n", tSetup.preTTime);
            std::printf("chanSkew: %e\n", tSetup.chanSkew[ch]);
            std::printf("skewTab: %ld\n", static_cast<long>(zvhSkewTable[index >= 0 && index < TIME_DIV_ROWS ? index : 0]));
            std::printf("usedBufs: %ld\n", static_cast<long>(usedBufs ? usedBufs->size : 0));
            if (etIndex(index)) {
                std::printf("binOffsetVal: %ld\n", static_cast<long>(binOffset));
                std::printf("offsetResId: %e\n", t - offsetVal * si);
                std::printf("tSetup.etRatio: %d\n\n", tSetup.etRatio);
            }
        }
        // The id list ends at the first zero, and each demux of the channel gets the same offsets.
        for (int j = 0; j < TSETUP_DEMUX_IDS && tSetup.chanDemuxIds[ch][j] != 0; ++j) {
            const int32_t id = tSetup.chanDemuxIds[ch][j] & kAll;
            dspR1Set(id, 27, r1(offsetVal));
            if (etIndex(index))
                dspR1Set(id, 43, r1(binOffset));
        }
    }
}

// Break points are stored negated and kept within 24 bits. Zero becomes -1 (0xFFFFFF), so the word
// is never 0, and 0x800000 is held at -8388607 (0x800001). Negating in 64 bits avoids overflow for
// the lowest 32-bit value.
uint32_t zvhBreakPointWord(int32_t breakPoint)
{
    int64_t v = -static_cast<int64_t>(breakPoint);
    if (v < -8388607)
        v = -8388607;
    if (v == 0)
        v = -1;
    return r1(v);
}

void setAllDemuxBkPtFracs(float percent)
{
    static const int32_t ids[4] = {1, 2, 4, 8};
    UINT32 pointer[4];
    // Each demux's pointer word is read before the R1 writes and put back at the end, so a later
    // brightness change keeps what zvhSetBufferPointer set.
    toPd(kAll, 0x9F00);
    for (int k = 0; k < 4; ++k)
        pointer[k] = fromPd(ids[k]);
    int32_t breakPoints[DSY_BREAK_POINTS];
    calculateBreakPoints(breakPoints, static_cast<int32_t>(percent), 1, 0x800000);
    // The break points fill R1 from 0 upward. The time-scale parameters start at 15, so more than
    // 15 break points would be overwritten by them.
    for (int i = 0; i < DSY_BREAK_POINTS; ++i)
        dspR1Set(kAll, i, zvhBreakPointWord(breakPoints[i]));
    for (int k = 0; k < 4; ++k)
        dspRegSet(ids[k], 0x1F00, pointer[k] & 0xFFFFFF);
}

void zvhSetDefaultBkPtFracs() { setAllDemuxBkPtFracs(brightness); }

// Works out three integer scale factors for the time-scale programs. If there is no timing row the
// outputs are left untouched, so the caller must set them beforehand.
void computeParametersForTimeScale(int32_t index, int32_t mode, int32_t bruskBy, int32_t* invertDrateVal,
                                   int32_t* fRatio, int32_t* compressFactorMul256, double timePerDiv)
{
    const ZvhTimes* times = findUsedTimes(index, mode);
    if (!times)
        return;
    int32_t decimationRate = 1;
    int32_t compressFactor = 1;
    int32_t c = 1;
    if (!etIndex(index)) {
        // findDrate selects the buffer row again, with the queue length and offset held in
        // zvhState, and findCompressFactor then reads that row; keep them in this order.
        decimationRate = findDrate(index, mode, zvhState.style);
        compressFactor = findCompressFactor();
    } else if (mode != ZVH_PKDET_RASTER && index == 8 && bruskBy == 1) {
        c = 2;
    }
    if (decimationRate <= 0)
        decimationRate = 1;
    const int32_t tickSizePer64 = times->tickSize / 64;
    *compressFactorMul256 = compressFactor << 8;
    *invertDrateVal = (0x7FFFFF / (c * decimationRate)) * tickSizePer64;
    const float acqTimeInNs = static_cast<float>(timePerDiv * 10 * 1e9);
    *fRatio = static_cast<int32_t>(acqTimeInNs * 8388607.0f / (acqTimeInNs + static_cast<float>(times->stdHoldOffTimeNs)));
    if (timeScaleDebug == 1) {
        std::printf("  timePerDivIndex= %ld acqMode= %ld bruskBy=%ld \n", static_cast<long>(index),
                    static_cast<long>(mode), static_cast<long>(bruskBy));
        std::printf("--- In computeParametersForTimeScale--- \n");
        std::printf("  compressFactor= %ld decimationRate= %ld  tickSizePer64=%ld \n", static_cast<long>(compressFactor),
                    static_cast<long>(decimationRate), static_cast<long>(tickSizePer64));
        std::printf(" stdHoldOffTimeNs= %ld  = 0x%04lx \n", static_cast<long>(times->stdHoldOffTimeNs),
                    static_cast<unsigned long>(times->stdHoldOffTimeNs));
        std::printf("acqTimeInNs = %f stdHoldOffTimeNs= %ld invertDrateVal=0x%04lx fRatio=0x%04lx "
                    "compressFactorM256= 0x%04lx\n",
                    static_cast<double>(acqTimeInNs), static_cast<long>(times->stdHoldOffTimeNs),
                    static_cast<unsigned long>(*invertDrateVal), static_cast<unsigned long>(*fRatio),
                    static_cast<unsigned long>(*compressFactorMul256));
    } else if (timeScaleDebug == 2) {
        std::printf("** after computeParametersForTimeScale \n");
        std::printf("  invertDrateVal=0x%04lx\n", static_cast<unsigned long>(*invertDrateVal));
        std::printf("  fRatio=0x%04lx\n", static_cast<unsigned long>(*fRatio));
        std::printf("  compressFactorMul256=0x%04lx\n", static_cast<unsigned long>(*compressFactorMul256));
    }
}

void loadR1sForTimeScale(int32_t index, int32_t mode, int32_t b, double timePerDiv)
{
    dspR1Set(kAll, 15, 0);
    dspR1Set(kAll, 40, 512);
    dspR1Set(kAll, 17, 412);
    dspR1Set(kAll, 18, 256);
    dspR1Set(kAll, 31, 256);
    if (etIndex(index)) {
        // 254 less log2 of the Brusk ratio, so each doubling lowers the word by one.
        const int32_t add = b == 1 ? 254 : b == 2 ? 253 : b == 4 ? 252 : b == 8 ? 251 : 0;
        dspRegSet(kAll, 0x1E00, static_cast<UINT32>(0xFF0100 + add));
    } else {
        dspR1Set(kAll, 16, 0);
        dspR1Set(kAll, 41, 0);
        static const uint32_t slow[8] = {0x100, 0x200, 0x500, 0xA00, 0x1700, 0x3000, 0x6000, 0x8000};
        static const uint32_t four[8] = {0x80, 0x100, 0x280, 0x500, 0xB80, 0x1800, 0x3000, 0x4000};
        static const uint32_t eight[8] = {0x40, 0x80, 0x140, 0x280, 0x5C0, 0xC00, 0x1800, 0x2000};
        // Thresholds for R1 31 to 38. The rows for 4 and 8 hold a half and a quarter of the slow
        // row. With Brusk 0 there is no row, so R1 31 keeps the 256 set above.
        const uint32_t* row = b == 1 || b == 2 ? slow : b == 4 ? four : b == 8 ? eight : nullptr;
        for (int i = 0; row && i < 8; ++i)
            dspR1Set(kAll, 31 + i, row[i]);
    }
    wr(DEMUX_INT_REG, 0, 32);
    dspR1Set(kAll, 23, 0x10624C);
    int32_t invertDrateVal = 0;
    int32_t fRatio = 0;
    int32_t compressFactorMul256 = 0;
    computeParametersForTimeScale(index, mode, b, &invertDrateVal, &fRatio, &compressFactorMul256, timePerDiv);
    dspR1Set(kAll, 24, r1(invertDrateVal));
    dspR1Set(kAll, 29, r1(fRatio));
    dspR1Set(kAll, 30, r1(compressFactorMul256));
}

void zvhSetupTrigCalc(int32_t) {}

// Builds each demux's mode word from its channel enables and flag bits, so it must follow
// zvhSetupGssAndDmaMode. For a non-ET sample raster, a demux with enables 3, style 1, Brusk 0 and
// tags on gets 0x30 + 4 + 8 = 0x3C.
void zvhSetupRastMode(int32_t index, int32_t mode)
{
    const int32_t compress = usedCompress();
    // On ET indexes the column value follows the bin count, 1000 / 400 = 2 for instance, with 0
    // standing in when compress is 0.
    wr(DEMUX_RASTCOLS, 0, etIndex(index) ? (compress > 0 ? 1000 / compress : 0) : 499);
    for (int k = 1; k <= 4; ++k) {
        int32_t v = rd(DEMUX_CHANEN, k) << 4;
        if (zvhState.style == 1 || (index == 9 && zvhState.bruskBy == 8))
            v += 4;
        if (etIndex(index))
            v |= 2;
        else if (mode != ZVH_SAMPLE_RASTER && !(mode == ZVH_PKDET_RASTER && zvhState.style == 1))
            v |= 1;
        if (zvhState.bruskBy == 0 && zvhDebugEnableTags)
            v |= 8;
        wr(DEMUX_RASTMODE, k, v);
    }
    wr(DEMUX_RASTCTRL, 0, 128);
}

// Fills the last 224 bytes of acquisition memory with a fixed pattern. The 112 announced through
// 0x1900 is the number of 16-bit words sent afterwards, so the two have to stay equal.
void zvhCorrectBadRasterPixels()
{
    dspRegSet(kAll, 0x1800, static_cast<UINT32>(zvhAcqMemBytes() - 224));
    dspRegSet(kAll, 0x1900, 112);
    dspCommand(kAll, 0x900);
    for (int i = 0; i < 112; ++i)
        toPd(kAll, i < 8 ? 0x1032 : i == 8 ? 0x000F : 0x593E);
}

// Uses the same address, count, command and data sequence as zvhCorrectBadRasterPixels, here for
// eight zero words from address 0 and for ET indexes alone.
void zvhClearBadEtPixels(int32_t index)
{
    if (!etIndex(index))
        return;
    dspRegSet(kAll, 0x1800, 0);
    dspRegSet(kAll, 0x1900, 8);
    dspCommand(kAll, 0x900);
    for (int i = 0; i < 8; ++i)
        toPd(kAll, 0);
}

void zvhDitherEtOffset(int32_t index)
{
    if (!etIndex(index))
        return;
    dspRegSet(kAll, 0x2000, index == 0 ? 2 : index <= 2 ? 1 : 0);
}

void zvhSetBufferPointer() { dspRegSet(kAll, 0x1F00, 0x1919); }

// The demuxes that take part come from zvhState.chansOn through onDMUXS, not from the chansOn
// argument, so the caller must have recorded the same channels there first.
void setupDemuxForZvh(int32_t index, int32_t mode, int32_t chansOn, int32_t queueLength, int32_t offset)
{
    if (index < 0 || index >= TIME_DIV_ROWS) {
        std::printf("setupDemuxForZvh: time/div index %ld refused: 0 to %d\n", static_cast<long>(index),
                    TIME_DIV_ROWS - 1);
        return;
    }
    // The Brusk and demux counts have to be known first: the timing lookup and several steps below
    // depend on them.
    determineChanAndBruskGlobals(index, chansOn);
    rastKill(kAll);
    freezeAcq();
    zvhInitializeDemuxes();
    setupAndStartDsp(static_cast<int16_t>(index), static_cast<int16_t>(mode));
    zvhSetupRasterBufs(index);
    // The Brusk timing tables end early: a set-up they do not cover stops here with
    // the rasters killed rather than reading past a table.
    if (!findUsedBufsUsedTimes(index, mode, queueLength, offset, zvhState.style)) {
        SYS_logMsg("setupDemuxForZvh: no timing row for index %d, Brusk %d; rasters left killed\n", index,
                   zvhState.bruskBy);
        return;
    }
    if (trigPosDebug == 1) {
        // The debug offsets change the working copy, which is filled afresh from the table at each
        // lookup, so repeated set-ups do not add them up.
        usedBufs->size += offsetBufsize;
        usedBufs->count += offsetBufCount;
        if (resetBufsize == 1) {
            usedBufs->size = oldBufsize;
            usedBufs->count = oldBufCounts;
        }
        std::printf("+++oldBufsize = %ld  offsetBufsize = %ld usedBuf1 = %ld \n", static_cast<long>(oldBufsize),
                    static_cast<long>(offsetBufsize), static_cast<long>(usedBufs->size));
        std::printf("   oldBufCounts = %ld  offsetBufCount = %ld usedBuf0 = %ld \n", static_cast<long>(oldBufCounts),
                    static_cast<long>(offsetBufCount), static_cast<long>(usedBufs->count));
    }
    // The exponent comes from the timing row just selected and converts nanoseconds to ticks in
    // zvhSetupTimers.
    const int32_t n = zvhCalcTickExponent();
    zvhSetupGssAndDmaMode(n, mode, index, chansOn);
    if (flatWeight)
        flatWeightRam();
    else
        setAllDemuxWeightRam(8.5f);
    zvhSetupDecimation(index, mode);
    zvhSetupRastCompress(index);
    zvhSetAgStartStop(index);
    // Dithering is limited to sample rasters from index 9 on that really decimate; other cases
    // switch it off explicitly, as the previous set-up may have left it on.
    if (index < 9 || usedDecimation() < 2 || mode != ZVH_SAMPLE_RASTER)
        ditherDeactivate();
    else
        ditherActivate(usedDecimation());
    zvhSetupTimers(index, n);
    // The DSPs were started above; the R1 parameters that follow are loaded once they have
    // finished.
    wait4DSPsToFinish(onDMUXS());
    zvhSetupBufs(index);
    zvhSetupOffsetsForTrigPos(index, mode);
    setAllDemuxBkPtFracs(brightness);
    if (!autoBright && mode != ZVH_XY_RASTER) {
        loadR1sForTimeScale(index, mode, zvhState.bruskBy, timeDivs[index]);
        if (timeScaleDebug == 1)
            std::printf("loadR1sForTimeScale \n");
    }
    zvhSetupTrigCalc(index);
    zvhSetupRastMode(index, mode);
    zvhCorrectBadRasterPixels();
    zvhClearBadEtPixels(index);
    zvhDitherEtOffset(index);
    // Comes last, after the steps that load DSP parameters and memory.
    zvhSetBufferPointer();
}

SHELL_FUNC(setupDemuxForZvh);
SHELL_FUNC(zvhInitializeDemuxes);
SHELL_FUNC(setupAndStartDsp);
SHELL_FUNC(zvhSetupRasterBufs);
SHELL_FUNC(zvhSetupGssAndDmaMode);
SHELL_FUNC(setAllDemuxWeightRam);
SHELL_FUNC(flatWeightRam);
SHELL_FUNC(zvhSetupDecimation);
SHELL_FUNC(zvhSetupRastCompress);
SHELL_FUNC(ditherActivate);
SHELL_FUNC(ditherDeactivate);
SHELL_FUNC(zvhSetupTimers);
SHELL_FUNC(zvhSetupBufs);
SHELL_FUNC(zvhSetupOffsetsForTrigPos);
SHELL_FUNC(setAllDemuxBkPtFracs);
SHELL_FUNC(zvhSetDefaultBkPtFracs);
SHELL_FUNC(loadR1sForTimeScale);
SHELL_FUNC(computeParametersForTimeScale);
SHELL_FUNC(zvhSetupTrigCalc);
SHELL_FUNC(zvhSetupRastMode);
SHELL_FUNC(zvhCorrectBadRasterPixels);
SHELL_FUNC(zvhClearBadEtPixels);
SHELL_FUNC(zvhDitherEtOffset);
SHELL_FUNC(zvhSetBufferPointer);
