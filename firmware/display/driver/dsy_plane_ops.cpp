#include "display/driver/dsy_plane_ops.h"

#include "display/driver/dsy_access.h"
#include "display/driver/dsy_dma.h"
#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_wait_hw.h"
#include "display/driver/dsy_wp_regs.h"
#include "platform/hw/pai.h"
#include "platform/sys_assert.h"
#include "platform/time_tag.h"
#include "shellSym.h"

int32_t DsyWUStatus = -1;
int32_t DsyHSCBufSize = DSY_DMA_BUFFER_WORDS;
int32_t DsyHSCPause = 20;

namespace {

constexpr uint32_t kStartCopy = 1, kStartClear = 2, kStartDecay = 4, kAbort = 0;
constexpr uint32_t kRasterBusy = 0x02, kCcdBusy = 0x38;
constexpr uint16_t kMaxSelection = 7;
constexpr uint16_t kDecayMaskMax = 0x7FF;
constexpr uint16_t kStaticMin = 192, kStaticMax = 463;
constexpr int kWindowCols = 500;
constexpr UINT32 kPollMicroseconds = 500;

// Leaves semWfm free whether or not it was taken.
void freeSemWfm()
{
    vx_sem_trywait(semWfm);
    vx_sem_post(semWfm);
}

void waitOnNextRegs()
{
    while (dsyWPWaitingOnNext())
        wasteMicroseconds(kPollMicroseconds);
}

}  // namespace

void dsyDisStartClear(uint16_t operation, uint16_t selection)
{
    SYS_ASSERT(DSYCP_ST_CLEAR == operation);
    SYS_ASSERT(kMaxSelection >= selection);
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_DSClrSel, selection);
    dsyRegWrite(DSY_DSStrtCCD, kStartClear);
    DsyWUStatus = 0;
}

void dsyDisStartCopy(uint16_t operation, uint16_t selection)
{
    SYS_ASSERT(DSYCP_ST_COPY == operation || DSYCP_ST_DECAY_COPY == operation);
    SYS_ASSERT(kMaxSelection >= selection);
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_DSCpySel, selection);
    const bool decay = operation == DSYCP_ST_DECAY_COPY;
    dsyRegWrite(DSY_DSStrtCCD, decay ? kStartDecay : kStartCopy);
    DsyWUStatus = decay ? 2 : 0;
}

void dsyDisDecayAmount(uint16_t amount)
{
    SYS_ASSERT(DSY_MAX_PIX_VAL >= amount);
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_DSDcyVal, amount);
    vx_sem_post(semWfm);
}

void dsyDisDecayAffect(uint16_t mask)
{
    SYS_ASSERT(kDecayMaskMax >= mask);
    dsyRegWrite(DSY_DSDcySel, mask);
}

void dsyDisSetClearPixValue(uint16_t value)
{
    SYS_ASSERT(DSY_MAX_ID_PIX_VAL >= value);
    dsyRegWrite(DSY_DSClrPix, value);
}

void dsyDisSetIntensePixValue(uint16_t value)
{
    SYS_ASSERT(DSY_MAX_ID_PIX_VAL >= value);
    dsyRegWrite(DSY_DSIntenPix, value);
}

void dsyDisSetStaticPixValue(uint16_t value, uint16_t space)
{
    SYS_ASSERT(kStaticMin <= value && value <= kStaticMax);
    SYS_ASSERT(DSY_REF1 <= space && space <= DSY_TMPL1);
    static const DsyRegisterIndex kStaticRegs[] = {DSY_DSRef0Pix, DSY_DSRef1Pix, DSY_DSRef2Pix,
                                                   DSY_DSRef3Pix, DSY_DSTmpl0Pix, DSY_DSTmpl1Pix};
    dsyRegWrite(kStaticRegs[space - DSY_REF1], value & 0xFF);
}

void dsyDisAbortWfm()
{
    const uint32_t busy = dsyRegRead(DSY_PTASTWfmActive);
    if (busy & kRasterBusy) {
        dsyRegWrite(DSY_PRELLUXXfrAtVTI, 0);
        paiAbortEither();
        dsyPrelluxStarted = 0;
        freeSemWfm();
    }
    if (busy & kCcdBusy) {
        dsyRegWrite(DSY_DSStrtCCD, kAbort);
        freeSemWfm();
    }
}

void dsyDisStartLwrHalfClear(uint16_t, uint16_t, uint16_t rowCount)
{
    dsyDisStartCopy(DSYCP_ST_DECAY_COPY, DSYCP_NONE);
    const DsyArea area = {{0, 0}, {DSY_WFM_COLS, rowCount + 2}, DSYPI_WU};
    if (DsyHSCBufSize > DSY_DMA_BUFFER_WORDS)
        DsyHSCBufSize = DSY_DMA_BUFFER_WORDS;
    for (int32_t k = 0; k < DsyHSCBufSize; ++k)
        dsyDMABuffer[k] = 0;
    waitOnNextRegs();
    dsyWaitForHW();
    uint32_t left = dsyPASetCustomAccess(&area, DSY_SCAN_NORMAL);
    const uint32_t burst = static_cast<uint32_t>(DsyHSCBufSize);
    while (left > 0) {
        const uint32_t n = left < burst ? left : burst;
        dsyPAWriteDMA(dsyDMABuffer, n, nullptr);
        wasteMicroseconds(static_cast<UINT32>(DsyHSCPause));
        left -= n;
    }
    dsyDMATeardown();
    DsyWUStatus = 1;
}

void dsyULRoll(uint16_t upperColumn, uint16_t lowerColumn, uint16_t splitControl)
{
    dsyRegWrite(DSY_DSUprLwrSplitCtrl, splitControl);
    dsyRegWrite(DSY_DSUprRollClrColStrt, kWindowCols);
    dsyRegWrite(DSY_DSUprRollClrColEnd, upperColumn % kWindowCols);
    dsyRegWrite(DSY_DSUprWinStrtCol, upperColumn % kWindowCols);
    dsyRegWrite(DSY_DSLwrRollClrColStrt, kWindowCols);
    dsyRegWrite(DSY_DSLwrRollClrColEnd, lowerColumn % kWindowCols);
    dsyRegWrite(DSY_DSLwrWinStrtCol, lowerColumn % kWindowCols);

    const uint32_t rowExtent = dsyRegRead(DSY_DSWfmRowExt);
    dsyRegWrite(DSY_DSWfmRowExt, 0);
    dsyWPApplyNextRegs();
    waitOnNextRegs();

    dsyDisStartCopy(DSYCP_ST_DECAY_COPY, DSYCP_NONE);
    dsyWaitForHW();

    dsyRegWrite(DSY_DSUprRollClrColStrt, 0);
    dsyRegWrite(DSY_DSUprRollClrColEnd, 0);
    dsyRegWrite(DSY_DSLwrRollClrColStrt, 0);
    dsyRegWrite(DSY_DSLwrRollClrColEnd, 0);
    dsyRegWrite(DSY_DSUprLwrSplitCtrl, 0);
    dsyRegWrite(DSY_DSWfmRowExt, rowExtent);
    dsyWPApplyNextRegs();
}

SHELL_FUNC(dsyDisAbortWfm);
SHELL_FUNC(dsyULRoll);
SHELL_VAR(DsyWUStatus);
SHELL_VAR(DsyHSCBufSize);
SHELL_VAR(DsyHSCPause);
SHELL_FUNC(dsyDisStartClear);
SHELL_FUNC(dsyDisStartCopy);
SHELL_FUNC(dsyDisDecayAmount);
SHELL_FUNC(dsyDisDecayAffect);
SHELL_FUNC(dsyDisSetClearPixValue);
SHELL_FUNC(dsyDisStartLwrHalfClear);
