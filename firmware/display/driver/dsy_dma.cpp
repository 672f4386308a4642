/*
 * Arms the display's DMA input for a trace load and takes it down again afterwards. dsyDMATeardown
 * sleeps on semWfm while a watchdog stands by to run dsyDmaForceTeardown, which looks at
 * TRTraceCtrl twice, with a pause between, before it acts.
 */
#include "display/driver/dsy_dma.h"

#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_sems.h"
#include "platform/time/time_tag.h"
#include "shellSym.h"
#include "wdLib.h"

uint16_t dsyDMABuffer[DSY_DMA_BUFFER_WORDS];

int32_t dsyTeardownTimePad = 500;
int32_t DsyTDEnable = 0;
int32_t DsyUnwedgeEnable = 1;
uint32_t dsyTeardownLate = 0;
uint32_t dsyTeardownForced = 0;

namespace {

constexpr uint32_t kDmaSelNone = 0, kDmaSelPixelRead = 2, kDmaSelTrace = 5;
constexpr int kTeardownTicks = 2;
constexpr UINT32 kSettleMicroseconds = 200;

WDOG_ID dsySornelWatchDog = nullptr;

bool traceActive() { return dsyRegRead(DSY_TRTraceCtrl) == 1; }

}  // namespace

void dsyDMASetup(uint32_t count)
{
    dsyRegWrite(DSY_PTADMAEnable, 0);
    dsyRegWrite(DSY_DMASel, kDmaSelNone);
    // The count is split over two 16-bit halves: 70000 (0x11170) gives 1 and 0x1170.
    dsyRegWrite(DSY_DMAXfrCntHi, count >> 16);
    dsyRegWrite(DSY_DMAXfrCntLo, count & 0xFFFF);
    dsyRegWrite(DSY_DMASel, kDmaSelPixelRead);
    dsyRegWrite(DSY_DMASel, kDmaSelTrace);
    dsyRegWrite(DSY_PTASelCnt, 0);
    dsyRegWrite(DSY_PTADMAEnable, 1);
}

// Watchdog level: reads and writes only TRTraceCtrl and the two counters.
void dsyDmaForceTeardown()
{
    wasteMicroseconds(kSettleMicroseconds);
    if (!traceActive())
        return;
    ++dsyTeardownLate;
    // A negative pad counts as 0, because the cast would turn it into a huge wait.
    wasteMicroseconds(static_cast<UINT32>(dsyTeardownTimePad < 0 ? 0 : dsyTeardownTimePad));
    if (!traceActive())
        return;
    if (!DsyTDEnable)
        dsyRegWrite(DSY_TRTraceCtrl, 0);
    ++dsyTeardownForced;
}

void dsyDMATeardown()
{
    if (!dsySornelWatchDog)
        dsySornelWatchDog = wdCreate();
    wdStart(dsySornelWatchDog, kTeardownTicks, dsyDmaForceTeardown, 0);
    // Taken and given straight back: this just waits for the trace to end and leaves semWfm free
    // for the next user.
    vx_sem_wait(semWfm);   // given by the trace-done interrupt
    vx_sem_post(semWfm);
    wdCancel(dsySornelWatchDog);
    dsyRegWrite(DSY_PTADMAEnable, 0);
    dsyRegWrite(DSY_DMASel, kDmaSelNone);
}

SHELL_FUNC(dsyDmaForceTeardown);
SHELL_VAR(dsyTeardownTimePad);
SHELL_VAR(DsyTDEnable);
SHELL_VAR(DsyUnwedgeEnable);
SHELL_VAR(dsyTeardownLate);
SHELL_VAR(dsyTeardownForced);
