/*
 * Programs the raster engine through register writes, from per-position settings up to starting
 * and stopping a transfer. The small setters each hold semWfm around their write, so they wait for
 * a running plane operation and must not be called by a task that already holds it. The transfer
 * functions take no lock. A single transfer goes through dsyPrelluxRunDimTx, which loads the DMA
 * and lets dsyZVHStartNextRaster arm the start clear of the vertical interval's first line;
 * dsyPrelluxKillDimTx undoes it. dsyPrelluxStarted and dsyZvhDroppedIntPending carry the
 * transfer's state between them.
 */
#include "display/driver/dsy_zvh_raster.h"

#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_sems.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/hw/zvh_hw.h"
#include "platform/time/time_tag.h"
#include "shellSym.h"

int32_t dsyZVHInVTIStartRegionCnt = 0;
int32_t dsyZVHInVTIStartRegionDebug = 0;

namespace {

constexpr uint32_t kDisable = 0, kEnable = 1;   // PRELLUXChanTag, XfrAtVTI, XfrAuto, PTADMAEnable
constexpr uint32_t kShow = 0, kHide = 1;        // PRELLUXChanNDisplay
constexpr uint32_t kDmaNone = 0, kDmaPixAccRead = 2, kDmaPrelluxWrite = 6;
constexpr uint32_t kCountByDmaCounter = 0;
constexpr uint32_t kCopyNone = 5;
constexpr uint32_t kDecayEveryRaster = 0, kDecaySlow = 250;
constexpr uint32_t kScanLineIndex = 0x105;
constexpr int32_t kScanLineSettle = 10000;
constexpr uint32_t kFirstLine = 0, kLastLine = 524;
constexpr uint32_t kVtiStartWaitUs = 64;
constexpr int kPositions = 4;

// The four tables below are indexed by position 0-3 and must keep the same order, since one index
// picks the registers of one position in each.
constexpr DsyRegisterIndex kDisplay[kPositions] = {DSY_PRELLUXChan1Display, DSY_PRELLUXChan2Display,
                                                    DSY_PRELLUXChan3Display, DSY_PRELLUXChan4Display};
constexpr DsyRegisterIndex kColour[kPositions] = {DSY_PRELLUXCh1ID, DSY_PRELLUXCh2ID, DSY_PRELLUXCh3ID,
                                                   DSY_PRELLUXCh4ID};
constexpr DsyRegisterIndex kOffset[kPositions] = {DSY_PRELLUXCh1HOff, DSY_PRELLUXCh2HOff, DSY_PRELLUXCh3HOff,
                                                   DSY_PRELLUXCh4HOff};
constexpr DsyRegisterIndex kTemplate[kPositions] = {DSY_PRELLUXCh1TmplMode, DSY_PRELLUXCh2TmplMode,
                                                     DSY_PRELLUXCh3TmplMode, DSY_PRELLUXCh4TmplMode};

// Field values by count; the index is bounded before use (a count past the table
// writes the first entry, as 0 does).
constexpr uint32_t kActiveByCount[DSY_MAX_ACQ_CHANS + 1] = {0, 0, 1, 2, 3};
// The field holds the count less one: 8 rasters write 7 and 6 write 5. The unsupported counts 5
// and 7 write 0, like a count of 0.
constexpr uint32_t kRastersByCount[DSY_MAX_PRELLUX_RASTERS + 1] = {0, 0, 1, 2, 3, 0, 5, 0, 7};

// One field write under the display hardware lock.
void lockedWrite(DsyRegisterIndex reg, uint32_t value)
{
    // Blocks while another holder, such as a running clear or copy, has the token. A caller that
    // already holds it would wait for itself.
    vx_sem_wait(semWfm);
    dsyRegWrite(reg, value);
    vx_sem_post(semWfm);
}

void writeCount(uint32_t words)
{
    // The count is split over two 16-bit registers: 100800 words give 1 in the high half and 35264
    // in the low.
    dsyRegWrite(DSY_DMAXfrCntHi, words / 65536);
    dsyRegWrite(DSY_DMAXfrCntLo, words % 65536);
}

}  // namespace

void dsyPrelluxChanDisplayEnable(uint16_t position, int32_t flag)
{
    if (position >= kPositions) {
        __assert("Assertion failed: usChanID < MAXACQWFM, file dsyDrPrellux\n");
    }
    // The register has the opposite sense to the flag: 0 shows the position and 1 hides it.
    lockedWrite(kDisplay[position], flag != 0 ? kShow : kHide);
}

void dsyPrelluxSetChanHPosOffset(uint16_t position, uint16_t offset)
{
    if (position >= kPositions) {
        __assert("Assertion failed: usChanID < MAXACQWFM, file dsyDrPrellux\n");
    }
    lockedWrite(kOffset[position], offset);
}

void dsyPrelluxAssignColorIDs()
{
    // One hold of the lock covers the four writes, so no other holder of semWfm runs between them.
    vx_sem_wait(semWfm);
    for (int p = 0; p < kPositions; ++p)
        dsyRegWrite(kColour[p], static_cast<uint32_t>(p));
    vx_sem_post(semWfm);
}

void dsyPrelluxEnabChanTags(int32_t flag) { lockedWrite(DSY_PRELLUXChanTag, flag != 0 ? kEnable : kDisable); }

void dsyPrelluxNumActive(uint16_t count)
{
    const bool valid = 1 <= count && count <= DSY_MAX_ACQ_CHANS;
    lockedWrite(DSY_PRELLUXActiveChans, kActiveByCount[valid ? count : 0]);
    // Checked after the write so that the lock is given back first.
    if (!valid)
        __assert("Assertion failed: ( 1 <= usCount ) && ( DSY_MAX_ACQ_CHANS >= usCount ), file dsyDrPrellux\n");
}

void dsyPrelluxNumRasters(uint16_t count)
{
    const bool valid = count != 0 && count <= DSY_MAX_PRELLUX_RASTERS && count != 5 && count != 7;
    // The index is limited to the table before the lookup, so a count of 9 reads entry 0. Counts 5
    // and 7 stay inside the table and are refused only by the assertion below.
    lockedWrite(DSY_PRELLUXNumRasters, kRastersByCount[count <= DSY_MAX_PRELLUX_RASTERS ? count : 0]);
    if (!valid)
        __assert("Assertion failed: (DSY_MAX_PRELLUX_RASTERS >= usCount) && (0 != usCount) && (5 != usCount) && "
                 "(7 != usCount), file dsyDrPrellux\n");
}

void dsyPrelluxSetChanPriority(uint16_t position)
{
    // A position above 3 falls back to 0 without an assertion.
    lockedWrite(DSY_PRELLUXChanPriority, position <= DSY_CHAN4 ? position : 0);
}

void dsyPrelluxSetCustomPixCombRule(uint16_t mode)
{
    if (mode > DSYPC_SUM)
        __assert("Assertion failed: DSYPC_SUM >= usComboMode, file dsyDrPrellux\n");
    // The table index runs against the mode numbers: DSYPC_SUM (3) writes 0 and DSYPC_NEW (0)
    // writes 3. The 0 written by both set-up functions below therefore selects the sum.
    lockedWrite(DSY_PRELLUXPixCombTblIndex, static_cast<uint32_t>(DSYPC_SUM - mode));
}

void dsyPrelluxSetPixCombRule() { dsyPrelluxSetCustomPixCombRule(DSYPC_SUM); }

void dsyPrelluxTmplTest(uint16_t position, uint16_t selection)
{
    uint32_t mode = 0;
    bool known = true;
    switch (selection) {
    case DSY_NONE: mode = 0; break;
    case DSY_TMPL0: mode = 1; break;
    case DSY_TMPL1: mode = 2; break;
    case DSY_TMPL01: mode = 3; break;
    default: known = false; break;
    }
    if (position > DSY_CHAN4 || !known)
        __assert("Assertion failed: (DSY_CHAN4 >= usChan) && ((DSY_NONE == usTemplate) || (DSY_TMPL0 == usTemplate) "
                 "|| (DSY_TMPL1 == usTemplate) || (DSY_TMPL01 == usTemplate)), file dsyDrPrellux\n");
    lockedWrite(kTemplate[position], mode);
}

void dsyPrelluxTmplTestClear()
{
    // Takes and gives back the lock once per position, so another holder can get in between.
    // dsyPrelluxSetupInit writes the template registers itself because it already holds semWfm.
    for (uint16_t p = 0; p < kPositions; ++p)
        dsyPrelluxTmplTest(p, DSY_NONE);
}

void dsyPrelluxSetupDecayCopyAtRaster(int32_t flag)
{
    lockedWrite(DSY_PRELLUXDcyIntvl, flag != 0 ? kDecayEveryRaster : kDecaySlow);
}

void dsyPrelluxSetupInit()
{
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_DSUprRollClrColStrt, 0);
    dsyRegWrite(DSY_DSUprRollClrColEnd, 0);
    dsyRegWrite(DSY_DSSelPixID, 0);
    dsyRegWrite(DSY_DSClrPix, 0);
    dsyRegWrite(DSY_DSIntenPix, 0);
    dsyRegWrite(DSY_DSCpySel, kCopyNone);
    dsyRegWrite(DSY_PRELLUXPixCombTblIndex, 0);
    for (int p = 0; p < kPositions; ++p)
        dsyRegWrite(kOffset[p], 0);
    for (int p = 0; p < kPositions; ++p)
        dsyRegWrite(kTemplate[p], 0);
    vx_sem_post(semWfm);
}

void dsyPrelluxSetupEnableTx()
{
    // These writes go out without semWfm, unlike those of dsyPrelluxSetupInit.
    for (DsyRegisterIndex r : {DSY_DSUprRollClrColStrt, DSY_DSUprRollClrColEnd, DSY_DSSelPixID, DSY_DSClrPix,
                               DSY_DSIntenPix, DSY_DSTmpl0Pix, DSY_DSTmpl1Pix, DSY_DSRef0Pix, DSY_DSRef1Pix,
                               DSY_DSRef2Pix, DSY_DSRef3Pix})
        dsyRegWrite(r, 0);
    dsyRegWrite(DSY_DSDcyVal, 1);
    dsyRegWrite(DSY_DSDcySel, 1);
    dsyRegWrite(DSY_DSCpySel, kCopyNone);
    dsyRegWrite(DSY_PRELLUXPixCombTblIndex, 0);
    for (int p = 0; p < kPositions; ++p)
        dsyRegWrite(kOffset[p], 0);
    for (int p = 0; p < kPositions; ++p)
        dsyRegWrite(kTemplate[p], 0);
    for (int p = 0; p < kPositions; ++p)
        dsyRegWrite(kDisplay[p], kShow);
    // The fast raster reports 1 to 4 channels and 1 to 8 rasters; anything else
    // is held to the fields' range instead of wrapping into another value.
    const int32_t channels = zvhHwChanCount();
    const int32_t rasters = zvhHwRasterCount();
    // The field holds the count less one, so 3 channels write 2, while 0 or 5 channels write 0.
    dsyRegWrite(DSY_PRELLUXActiveChans, static_cast<uint32_t>(channels >= 1 && channels <= 4 ? channels - 1 : 0));
    dsyRegWrite(DSY_PRELLUXChanTag, kDisable);
    dsyRegWrite(DSY_PRELLUXNumRasters, static_cast<uint32_t>(rasters >= 1 && rasters <= 8 ? rasters - 1 : 0));
    dsyRegWrite(DSY_PRELLUXChanPriority, 0);
    dsyRegWrite(DSY_PTASelCnt, kCountByDmaCounter);
    // The DMA is off while its selection and count change, and is enabled again only by the last
    // write.
    dsyRegWrite(DSY_PTADMAEnable, kDisable);
    dsyRegWrite(DSY_DMASel, kDmaPixAccRead);
    dsyRegWrite(DSY_DMASel, kDmaPrelluxWrite);
    // A negative raster count becomes 0 before the conversion to unsigned, which would otherwise
    // make it huge. Four rasters give 4 x 25200 = 100800 words.
    writeCount(static_cast<uint32_t>(rasters > 0 ? rasters : 0) * DSY_PRELLUX_RASTER_WORDS);
    dsyRegWrite(DSY_PRELLUXXfrAuto, kDisable);
    dsyRegWrite(DSY_PRELLUXXfrAtVTI, kDisable);
    dsyRegWrite(DSY_PRELLUXDcyIntvl, kDecayEveryRaster);
    // Arms the start directly, without the scan line check of dsyZVHStartNextRaster, and before
    // the DMA is enabled.
    dsyRegWrite(DSY_PRELLUXXfrAtVTI, kEnable);
    dsyRegWrite(DSY_PTADMAEnable, kEnable);
}

void dsyPrelluxRunDimTx(uint32_t count)
{
    dsyRegWrite(DSY_PTASelCnt, kCountByDmaCounter);
    // Stops the DMA before its selection and count are reloaded, so a transfer cannot run on
    // half-changed settings.
    dsyRegWrite(DSY_PTADMAEnable, kDisable);
    dsyRegWrite(DSY_DMASel, kDmaPixAccRead);
    (void)dsyRegRead(DSY_DMASel);
    dsyRegWrite(DSY_DMASel, kDmaPrelluxWrite);
    writeCount(count);
    dsyRegWrite(DSY_PRELLUXXfrAuto, kDisable);
    dsyRegWrite(DSY_PRELLUXXfrAtVTI, kDisable);
    dsyRegWrite(DSY_PRELLUXDcyIntvl, kDecayEveryRaster);
    // The mark of an interrupt the last transfer dropped goes first: an interrupt
    // between the two would otherwise end this transfer as soon as it started.
    dsyZvhDroppedIntPending = 0;
    // Set before the start is armed, so that the transfer is already marked as running when its
    // interrupt comes.
    dsyPrelluxStarted = 1;
    dsyZVHStartNextRaster();
    dsyRegWrite(DSY_PTADMAEnable, kEnable);
    ++dsyIntCounts[DSY_STAT_ZVH_STARTS];
}

void dsyPrelluxKillDimTx()
{
    // The hardware is switched off first and the flags are cleared last, so they do not report
    // idle while the DMA is still enabled.
    dsyRegWrite(DSY_PTADMAEnable, kDisable);
    dsyRegWrite(DSY_PRELLUXXfrAtVTI, kDisable);
    dsyRegWrite(DSY_DMASel, kDmaNone);
    dsyPrelluxStarted = 0;
    dsyZvhDroppedIntPending = 0;
}

void dsyZVHStartNextRaster()
{
    dsyRegWrite(DSY_DGIndx, kScanLineIndex);
    // The line counter can change during a read, so a value counts only when two reads in a row
    // agree. Reads of 523, 524, 524 pass through the loop once and settle on 524. After 10000
    // further reads the last value is used as it is, which bounds the loop.
    uint32_t previous = dsyRegRead(DSY_DGData);
    uint32_t line = dsyRegRead(DSY_DGData);
    for (int32_t left = kScanLineSettle; line != previous && left > 0; --left) {
        previous = line;
        line = dsyRegRead(DSY_DGData);
        if (dsyZVHInVTIStartRegionDebug && left < kScanLineSettle)
            SYS_logMsg("val1 != val2 # %d\n", left);
    }
    if (line == kFirstLine || line == kLastLine) {
        // The interval starts now: an enable this close to it would be missed.
        wasteMicroseconds(kVtiStartWaitUs);
        ++dsyZVHInVTIStartRegionCnt;
        if (dsyZVHInVTIStartRegionDebug)
            SYS_logMsg("In dsyZVHInVTIStartRegion # %d\n", dsyZVHInVTIStartRegionCnt);
    }
    // Reached on every path, so the transfer is armed even when the line never settled.
    dsyRegWrite(DSY_PRELLUXXfrAtVTI, kEnable);
}

SHELL_FUNC(dsyPrelluxChanDisplayEnable);
SHELL_FUNC(dsyPrelluxSetChanHPosOffset);
SHELL_FUNC(dsyPrelluxAssignColorIDs);
SHELL_FUNC(dsyPrelluxEnabChanTags);
SHELL_FUNC(dsyPrelluxNumActive);
SHELL_FUNC(dsyPrelluxNumRasters);
SHELL_FUNC(dsyPrelluxSetChanPriority);
SHELL_FUNC(dsyPrelluxSetCustomPixCombRule);
SHELL_FUNC(dsyPrelluxSetPixCombRule);
SHELL_FUNC(dsyPrelluxTmplTest);
SHELL_FUNC(dsyPrelluxTmplTestClear);
SHELL_FUNC(dsyPrelluxSetupDecayCopyAtRaster);
SHELL_FUNC(dsyPrelluxSetupInit);
SHELL_FUNC(dsyPrelluxSetupEnableTx);
SHELL_FUNC(dsyPrelluxRunDimTx);
SHELL_FUNC(dsyPrelluxKillDimTx);
SHELL_FUNC(dsyZVHStartNextRaster);
SHELL_VAR(dsyZVHInVTIStartRegionCnt);
// Setting this from the shell turns on the logs of unstable reads and delayed starts at run time.
SHELL_VAR(dsyZVHInVTIStartRegionDebug);
