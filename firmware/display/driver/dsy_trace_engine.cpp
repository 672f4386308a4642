/*
 * Programs the trace registers from a set-up record and picks the loader that feeds the engine. A
 * draw runs through dsyTRProcess: the intensity map for a Sornel record, the mode set-up, then a
 * loader, which calls dsyTRActivate to start the engine. The mode set-up must come first, because
 * the activation reads its word count back from the size registers and the loaders take their
 * repeat count from writeCounts. The mode set-up holds semWfm while it writes, and the activation
 * takes it again.
 */
#include "display/driver/dsy_trace_engine.h"

#include <cmath>
#include <cstdio>

#include "acquisition/interp/interp_lib.h"
#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_sornel_tables.h"
#include "display/driver/dsy_trace_load.h"
#include "display/dsy_zvh.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

// The engine's checks name the limit and the field, as the driver's other checks do.
#define DSY_TR_ASSERT(expr, text) \
    ((expr) ? static_cast<void>(0) : __assert("Assertion failed: " text ", file dsyDrTraceCtrl\n"))

const DsyIntenZone DsyIntenOff = {0, 0, 0};
const DsyTracePosition DsyNominalOffset = {0, 0};

const DsyTraceSetup NominalSampleTrace = {
    0, 0, 500, 500, 0, 1.0, 500.0, 0.0,           // type, format, lengths, first, compression, points, skipped
    0x8000, 1, 1, 0.0, 0.0,                       // vertical mantissa, exponent, offset word, scale, offset
    401, 0, 0, 2, 4, 1, 0, 3, 8, 1, 15, 60,       // clips, types, draw enable, data format .. intensity
    1, 0, 1, 1,                                   // automatic brightness, counts valid, counts
    &DsyIntenOff, &DsyIntenOff, &DsyNominalOffset,
    0, 0, 0, 0, 1,                                // clips, frame, selected channel, accumulated
    0, 0, 0, 0, 0, 0,                             // words per point, XY repeat, X scale
};

// Overwritten by each mode set-up and read by the loaders, so it belongs to the latest set-up.
uint16_t writeCounts = 1;
int32_t dsyCompressDbg = 0;

namespace {

constexpr uint16_t DSYMO_TY_SORNEL = 1;
constexpr uint16_t DSYMO_FO_XYDOT = 2;
constexpr uint32_t DSY_RV_COMP_MAX = 65536;
constexpr uint16_t DSYMO_DA_HIR_AVG = 2;
constexpr uint16_t DSYMO_PR_OVER = 3;
constexpr uint16_t DSY_MAX_SPACE = 12;
constexpr uint16_t DSYDI_CS1 = 13;
constexpr uint16_t DSY_MAX_PIX_VAL = 15;
constexpr uint16_t DSYIN_MO_ZONE = 2;
constexpr uint16_t DSY_MAX_GRAT_COLUMN = 500;
constexpr uint16_t DSY_MAX_GRAT_ROW = 405;
constexpr double kCompressionMax = 65536.0, kCompressionReplaced = 50000.0;
constexpr double kOneWrite = 0.95;
constexpr int32_t kDivisorLimit = 64;
constexpr uint32_t kRatioMax = 65535;
constexpr uint32_t kVectorYT = 1, kDotYT = 0, kDotXY = 2;

// A record may leave its position null; the all-zero default stands in, so callers need no check.
const DsyTracePosition* positionOf(const DsyTraceSetup* setup)
{
    return setup->position ? setup->position : &DsyNominalOffset;
}

void zoneSetup(const DsyIntenZone* zone, DsyRegisterIndex mode, DsyRegisterIndex start, DsyRegisterIndex length,
               bool first)
{
    // A missing zone writes mode 0 and leaves the start and length registers as an earlier trace
    // set them.
    if (!zone) {
        dsyRegWrite(mode, 0);
        return;
    }
    if (first) {
        DSY_TR_ASSERT(DSYIN_MO_ZONE >= zone->usMode, "DSYIN_MO_ZONE >= setup->intense0->usMode");
        DSY_TR_ASSERT(DSY_MAX_GRAT_COLUMN >= zone->usStart, "DSY_MAX_GRAT_COLUMN >= setup->intense0->usStart");
        DSY_TR_ASSERT(DSY_MAX_GRAT_COLUMN >= (zone->usStart + zone->usLength),
                      "DSY_MAX_GRAT_COLUMN >= (setup->intense0->usStart + setup->intense0->usLength)");
    } else {
        DSY_TR_ASSERT(DSYIN_MO_ZONE >= zone->usMode, "DSYIN_MO_ZONE >= setup->intense1->usMode");
        DSY_TR_ASSERT(DSY_MAX_GRAT_COLUMN >= zone->usStart, "DSY_MAX_GRAT_COLUMN >= setup->intense1->usStart");
        DSY_TR_ASSERT(DSY_MAX_GRAT_COLUMN >= (zone->usStart + zone->usLength),
                      "DSY_MAX_GRAT_COLUMN >= (setup->intense1->usStart + setup->intense1->usLength)");
    }
    dsyRegWrite(mode, zone->usMode);
    dsyRegWrite(start, zone->usStart);
    dsyRegWrite(length, zone->usLength);
}

// A negative row offset cannot go to TRRowOff: it moves the offset word instead.
void offsetFixup(int16_t rowOffset, int32_t offsetWord, uint16_t mantissa, int16_t exponent, DsyRegisterIndex mant,
                 DsyRegisterIndex exp, DsyRegisterIndex upper, DsyRegisterIndex lower)
{
    int32_t word = offsetWord;
    if (rowOffset < 0) {
        dsyRegWrite(DSY_TRRowOff, 0);
        // The exponent comes from the record, and shifting a 32-bit value by a negative count or
        // by more than 31 is undefined.
        const int shift = exponent < 0 ? 0 : exponent > 31 ? 31 : exponent;
        // The register's 32-bit arithmetic: products and sums wrap as on the board.
        const auto scaled = static_cast<int32_t>(static_cast<uint32_t>(int64_t{rowOffset} * (int64_t{1} << 23)));
        // Example: row offset -2 with exponent 1 scales to -16777216, shifts to -8388608 and,
        // added to an offset word of 0, gives 0xFF800000, written below as 0xFF80 and 0x0000.
        word = static_cast<int32_t>(static_cast<uint32_t>(scaled >> shift) + static_cast<uint32_t>(offsetWord));
    } else {
        dsyRegWrite(DSY_TRRowOff, static_cast<uint32_t>(rowOffset));
    }
    dsyRegWrite(mant, mantissa);
    dsyRegWrite(exp, static_cast<uint32_t>(exponent));
    dsyRegWrite(upper, static_cast<uint32_t>(word) >> 16);
    dsyRegWrite(lower, static_cast<uint32_t>(word) & 0xFFFF);
}

}  // namespace

void dsyTRWindowSetup(uint16_t usTopClipRow, uint16_t usBottomClipRow)
{
    DSY_TR_ASSERT((DSY_MAX_GRAT_ROW >= usTopClipRow) && (DSY_MAX_GRAT_ROW >= usBottomClipRow) &&
                      (usTopClipRow >= usBottomClipRow),
                  "( DSY_MAX_GRAT_ROW >= usTopClipRow ) && ( DSY_MAX_GRAT_ROW >= usBottomClipRow ) && "
                  "( usTopClipRow >= usBottomClipRow )");
    dsyRegWrite(DSY_TRTopClip, usTopClipRow);
    dsyRegWrite(DSY_TRBtmClip, usBottomClipRow);
}

void dsyTRVOffsetFixup(const DsyTraceSetup* setup)
{
    offsetFixup(positionOf(setup)->rowOffset, setup->vertOffsetWord, setup->vertMantissa, setup->vertExponent,
                DSY_TRYVertScaMant, DSY_TRYVertScaExp, DSY_TRYVertOffUpr, DSY_TRYVertOffLwr);
}

void dsyTRVOffsetFixupXY(const DsyTraceSetup* setup)
{
    offsetFixup(setup->xRowOffset, setup->xOffsetWord, setup->xMantissa, setup->xExponent, DSY_TRXVertScaMant,
                DSY_TRXVertScaExp, DSY_TRXVertOffUpr, DSY_TRXVertOffLwr);
}

// Changes the caller's record too: drawEnable is set on each call, and dsyTRProcess reads it
// afterwards to decide whether to load.
void dsyTRModeSetup(DsyTraceSetup* setup)
{
    DSY_TR_ASSERT(DSYMO_TY_SORNEL >= setup->usType, "DSYMO_TY_SORNEL >= setup->usType");
    DSY_TR_ASSERT(DSYMO_FO_XYDOT >= setup->usFormat, "DSYMO_FO_XYDOT >= setup->usFormat");
    const DsyTracePosition* position = positionOf(setup);
    if (position->columnStart <= DSY_MAX_GRAT_COLUMN) {
        setup->drawEnable = 1;
    } else {
        setup->drawEnable = 0;
        // The size less one then wraps to 0xFFFF in both size registers, which stands for 0 words.
        // The zero stays in the record, so the length must be set again before the record is
        // reused.
        setup->ulRecordLength = 0;
    }
    DSY_TR_ASSERT(DSY_RV_COMP_MAX * 500 >= setup->ulRecordLength, "DSY_RV_COMP_MAX * 500 >= setup->ulRecordLength");
    DSY_TR_ASSERT(DSYMO_DA_HIR_AVG >= setup->usDataFormat, "DSYMO_DA_HIR_AVG >= setup->usDataFormat");
    DSY_TR_ASSERT(DSYMO_PR_OVER >= setup->usPriority, "DSYMO_PR_OVER >= setup->usPriority");
    DSY_TR_ASSERT(DSY_MAX_SPACE >= setup->usDestSpace, "12 >= setup->usDestSpace");
    DSY_TR_ASSERT(DSYDI_CS1 >= setup->usTraceID, "DSYDI_CS1 >= setup->usTraceID");
    DSY_TR_ASSERT(DSY_MAX_PIX_VAL >= setup->usCSTraceVal, "DSY_MAX_PIX_VAL >= setup->usCSTraceVal");

    // The register writes from here to the post at the end are made under semWfm; a return added
    // in between would leave it taken.
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_PTADMAEnable, 0);
    dsyRegWrite(DSY_DMASel, 0);

    double compression = setup->dCompRatio;
    if (compression > kCompressionMax)
        compression = kCompressionReplaced;
    DSY_TR_ASSERT(!((DSYMO_FO_XYDOT == setup->usFormat) && dsyZVHActive() && (DSYMO_TY_SORNEL == setup->usType)),
                  "! ((DSYMO_FO_XYDOT == setup->usFormat) && dsyZVHActive() && (DSYMO_TY_SORNEL == setup->usType) )");
    dsyRegWrite(DSY_TRTraceType, setup->usType);
    // The register numbers formats differently from the record: 0 becomes 1, 1 becomes 0, 2 stays
    // 2. The format check above bounds the index.
    static const uint32_t kFormats[] = {kVectorYT, kDotYT, kDotXY};
    dsyRegWrite(DSY_TRFormat, kFormats[setup->usFormat]);

    int32_t product = 1;
    int32_t divisor = 1;
    // A fractional ratio is handled as product over divisor: each sample is sent divisor times and
    // the engine compresses by product. For 2.5 that could be 5 over 2.
    if (compression > kOneWrite)
        divisor = findIntDivisorFromFloat(&product, kDivisorLimit, static_cast<float>(compression));
    writeCounts = static_cast<uint16_t>(divisor);
    uint32_t ratio;
    uint32_t size = setup->ulRecordLength;
    if (divisor < 2) {
        // The 0.05 lifts a ratio just under a whole number before truncation: 2.96 gives 3, while
        // 2.5 gives 2. Results below 1 become 1.
        const double r = compression + 0.05;
        ratio = r >= kRatioMax ? kRatioMax : static_cast<uint32_t>(r);
        if (ratio < 1)
            ratio = 1;
    } else {
        ratio = static_cast<uint32_t>(product);
        // The length is rounded up to whole columns before the repeats are applied. With 1001
        // samples, ratio 2.5 and divisor 2: 1001 / 2.5 = 400.4, raised to 401, times 2.5 times 2
        // gives 2005 words. The final 0.5 rounds to nearest.
        size = static_cast<uint32_t>(std::ceil(setup->ulRecordLength / compression) * compression * divisor + 0.5);
        if (dsyCompressDbg == 1)
            std::printf("recLen= %ld, setup->dCompRatio= %f,newCompRatio= %ld, usClampedCR= %d, decimateBy=%d, "
                        "setup->ulWfmLen=%ld \n",
                        static_cast<long>(setup->ulRecordLength), setup->dCompRatio, static_cast<long>(product),
                        static_cast<int>(ratio), static_cast<int>(divisor), static_cast<long>(setup->ulWfmLen));
    }
    dsySornelCompRatio(static_cast<int32_t>(size < ratio ? size : ratio));

    // The size must match what the loader sends. Pseudo one-times mode doubles it, since
    // writePairs sends two words per sample; an XY record of 500 points, 2 words each and a repeat
    // of 4 gives 4000.
    if (setup->wordsPerPoint == 1) {
        if (pseudo1XSornelActive)
            size *= 2;
    } else {
        size *= setup->wordsPerPoint * setup->xyRepeat;
    }
    // The registers hold the size less one: 4000 is stored as 0 and 3999.
    dsyRegWrite(DSY_TRRecSizeUpr, (size - 1) >> 16);
    dsyRegWrite(DSY_TRRecSizeLwr, (size - 1) & 0xFFFF);

    dsyTRWindowSetup(setup->topClipRow, setup->bottomClipRow);
    dsyRegWrite(DSY_TRDataType, setup->usDataFormat == 1 ? 1 : 0);
    dsyRegWrite(DSY_TRPriority, setup->usPriority);
    dsyRegWrite(DSY_TRTraceID, static_cast<uint32_t>(setup->usTraceID) << 4);
    dsyRegWrite(DSY_DSSelPixID, static_cast<uint32_t>(setup->selectedChannel) << 4);
    dsyRegWrite(DSY_TRWfmSel, setup->usDestSpace);
    // The value fills the four bits below the trace ID, so it is held to 15: ID 13 with value 15
    // gives 0xDF.
    const uint16_t value = setup->usCSTraceVal < DSY_MAX_PIX_VAL ? setup->usCSTraceVal : DSY_MAX_PIX_VAL;
    dsyRegWrite(DSY_TRTraceID, static_cast<uint32_t>(setup->usTraceID) << 4 | value);
    dsyRegWrite(DSY_DSIntenPix, setup->usCSTraceVal);

    zoneSetup(setup->intense0, DSY_TRIntInt0, DSY_TRIntStrt0, DSY_TRIntLenSkip0, true);
    zoneSetup(setup->intense1, DSY_TRIntInt1, DSY_TRIntStrt1, DSY_TRIntLenSkip1, false);
    dsyRegWrite(DSY_TRColStrt, position->columnStart);

    dsyTRVOffsetFixup(setup);
    if (setup->wordsPerPoint != 1)
        dsyTRVOffsetFixupXY(setup);
    vx_sem_post(semWfm);
}

// The map is made from the record as the caller gave it, before the mode set-up can zero its
// length.
void dsyTRProcessCommonSetup(DsyTraceSetup* setup)
{
    if (setup->usType == DSYMO_TY_SORNEL)
        dsySornelIntensityToMap(setup);
    dsyTRModeSetup(setup);
}

uint32_t dsyTRActivate()
{
    // Undoes the size-less-one form of the mode set-up; 0xFFFF in both halves wraps to 0 words.
    const uint32_t size = dsyRegRead(DSY_TRRecSizeUpr) << 16 | dsyRegRead(DSY_TRRecSizeLwr);
    // Taken before the start bit is written and still held on return, so the next mode set-up
    // waits until it is posted.
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_TRTraceCtrl, 1);
    return size + 1;
}

// An XY record without X samples returns with the registers untouched; null samples return only
// after the registers have been programmed.
void dsyTRProcess(const void* samples, DsyTraceSetup* setup, const void* xSamples)
{
    if (setup->usFormat == DSYMO_FO_XYDOT && !xSamples)
        return;
    dsyTRProcessCommonSetup(setup);
    // Nothing visible (a column start beyond the graticule): the engine was set up
    // for no words, so no load is started that could never end.
    if (!setup->drawEnable || !samples)
        return;
    // Counted in samples, so it is added after the cast to the sample type; the loaders then index
    // from 0.
    const uint32_t first = setup->firstPoint;
    if (setup->usFormat == DSYMO_FO_XYDOT)
        dsyTRLoadDataXY(static_cast<const int16_t*>(samples) + first, setup,
                        static_cast<const int16_t*>(xSamples) + first);
    else if (setup->curveDataType == 0)
        dsyTRLoadData(static_cast<const int16_t*>(samples) + first, setup);
    else
        dsyTRLoadDataFloat(static_cast<const float*>(samples) + first, setup);
}

void dsyTRSetCustomPixCombTbl(uint16_t usComboMode)
{
    DSY_TR_ASSERT(3 >= usComboMode, "3 >= usComboMode");
    dsyRegWrite(DSY_TRPixComb, usComboMode);
}

void dsyTRSetPixCombTbl() { dsyTRSetCustomPixCombTbl(0); }

// Writes one axis directly, without taking semWfm or touching the row offset. A later mode set-up
// replaces the Y values, and the X values when the record has other than one word per point.
void dsyTRModeSetupScaleOffset(const int32_t* offsetRecord, int axis)
{
    const uint32_t word = static_cast<uint32_t>(offsetRecord[1]);
    switch (axis) {
    case 0:
        dsyRegWrite(DSY_TRXVertScaMant, 0x8000);
        dsyRegWrite(DSY_TRXVertScaExp, 1);
        dsyRegWrite(DSY_TRXVertOffUpr, word >> 16);
        dsyRegWrite(DSY_TRXVertOffLwr, word & 0xFFFF);
        break;
    case 1:
        dsyRegWrite(DSY_TRYVertScaMant, 0x8000);
        dsyRegWrite(DSY_TRYVertScaExp, 1);
        dsyRegWrite(DSY_TRYVertOffUpr, word >> 16);
        dsyRegWrite(DSY_TRYVertOffLwr, word & 0xFFFF);
        break;
    default: DSY_TR_ASSERT(0, "0");
    }
}

// The default record draws 500 samples from the first point, so the buffer must hold that many.
// Null returns -1 before anything is programmed.
int dsyTracePut(const int16_t* samples)
{
    if (!samples)
        return -1;
    DsyTraceSetup setup = NominalSampleTrace;
    // The default record leaves the words per point to the cooker and its clips are
    // equal (every word null): raw samples are one word each, over the full range.
    setup.wordsPerPoint = 1;
    setup.xyRepeat = 1;
    // The low limit stops at -32767 because -32768 is the null sample.
    setup.lowClip = -0x7FFF;
    setup.highClip = 0x7FFF;
    dsyTRProcess(samples, &setup, nullptr);
    return 0;
}

SHELL_FUNC(dsyTRProcess);
SHELL_FUNC(dsyTRModeSetup);
SHELL_FUNC(dsyTRWindowSetup);
SHELL_FUNC(dsyTRActivate);
SHELL_FUNC(dsyTRSetCustomPixCombTbl);
SHELL_FUNC(dsyTRSetPixCombTbl);
SHELL_FUNC(dsyTracePut);
SHELL_VAR(writeCounts);
SHELL_VAR(dsyCompressDbg);
