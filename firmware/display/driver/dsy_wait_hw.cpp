#include "display/driver/dsy_wait_hw.h"

#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_sems.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "wdLib.h"

int32_t DsyUnHangEnable = 1;
int32_t dsyUnHangLogging = 0;
volatile int32_t dsyWaitForHWReduce = 0;
volatile int32_t dsyWaitForHWUnHang = 0;
int32_t dsyUnHangRetries = 4;
volatile int32_t dsyUnHangEnginesStopped = 0;
volatile int32_t dsyWaitForHWEarly = 0;
volatile int32_t dsyWaitForHWEarlyBusy = 0;

namespace {

// PTASTWfmActive: bit 0 trace, 1 fast-raster transfer, 2 intensity pass, 3-5
// copy, clear, decay. 0x22 is the steady state of the fast raster mode.
constexpr uint32_t kTraceBusy = 0x01, kRasterBusy = 0x02, kCcdBusy = 0x38;
constexpr uint32_t kRasterSteady = 0x22;
constexpr uint32_t kCcdAbort = 0;
constexpr uint32_t kCopyOrClearBusy = 0x18, kDecayBusy = 0x20;

WDOG_ID dsyWaitForHWWatchDog = nullptr;
volatile int32_t periodsLeft = 0;

void unHangRoutine(_Vx_usr_arg_t) { dsyUnHang(); }

// An engine that never finishes is stopped, so that the next operation finds
// the controller idle instead of hanging again.
void stopEngines(uint32_t busy)
{
    if (busy & kCcdBusy)
        dsyRegWrite(DSY_DSStrtCCD, kCcdAbort);
    if (busy & kTraceBusy)
        dsyRegWrite(DSY_TRTraceCtrl, 0);
    if (busy & kRasterBusy) {
        dsyRegWrite(DSY_PRELLUXXfrAtVTI, 0);
        dsyRegWrite(DSY_PTADMAEnable, 0);
        dsyPrelluxStarted = 0;
    }
}

void release()
{
    vx_sem_post(semWfm);
    dsyWaitForHWUnHang = dsyWaitForHWUnHang + 1;
}

}  // namespace

void dsyUnHang()
{
    const uint32_t busy = dsyRegRead(DSY_PTASTWfmActive);
    if (busy == 0 || busy == kRasterSteady) {
        if (dsyUnHangLogging)
            SYS_logMsg("dsyUnHang: unhanging.\n");
        release();
        return;
    }
    if (periodsLeft > 0) {
        periodsLeft = periodsLeft - 1;
        if (dsyUnHangLogging)
            SYS_logMsg("dsyUnHang: early exit.\n");
        wdStart(dsyWaitForHWWatchDog, DSY_UNHANG_TICKS, unHangRoutine, 0);
        return;
    }
    SYS_logMsg("dsyUnHang: engine still busy (0x%x) after %d ticks, stopping it.\n", busy,
               DSY_UNHANG_TICKS * (dsyUnHangRetries + 1));
    stopEngines(busy);
    dsyUnHangEnginesStopped = dsyUnHangEnginesStopped + 1;
    release();
}

void dsyWaitForHW()
{
    if (DsyUnHangEnable == 0) {
        vx_sem_wait(semWfm);
        vx_sem_post(semWfm);
        return;
    }
    if (dsyWaitForHWWatchDog == nullptr)
        dsyWaitForHWWatchDog = wdCreate();
    SYS_ASSERT(dsyWaitForHWWatchDog);
    periodsLeft = dsyUnHangRetries;
    wdStart(dsyWaitForHWWatchDog, DSY_UNHANG_TICKS, unHangRoutine, 0);
    vx_sem_wait(semWfm);
    vx_sem_post(semWfm);
    wdCancel(dsyWaitForHWWatchDog);
    // The token is meant to come back with the engine's completion: a copy or
    // clear still running here was released by a post that was not its own.
    const uint32_t busy = dsyRegRead(DSY_PTASTWfmActive);
    // The fast raster mode shows the decay bit all the time.
    if ((busy & kCopyOrClearBusy) || ((busy & kDecayBusy) && !(busy & kRasterBusy))) {
        dsyWaitForHWEarly = dsyWaitForHWEarly + 1;
        dsyWaitForHWEarlyBusy = static_cast<int32_t>(busy);
        SYS_logMsg("dsyWaitForHW: returned with the copy/clear/decay engine busy (0x%x), unhangs %d.\n", busy,
                   dsyWaitForHWUnHang);
    }
    if (sem_count(semWfm) >= 2) {
        vx_sem_wait(semWfm);
        dsyWaitForHWReduce = dsyWaitForHWReduce + 1;
    }
}

bool dsyWaitForHWWatchDogMade() { return dsyWaitForHWWatchDog != nullptr; }

SHELL_FUNC(dsyWaitForHW);
SHELL_VAR(DsyUnHangEnable);
SHELL_VAR(dsyUnHangLogging);
SHELL_VAR(dsyUnHangRetries);
SHELL_VAR(dsyWaitForHWUnHang);
SHELL_VAR(dsyWaitForHWReduce);
SHELL_VAR(dsyUnHangEnginesStopped);
SHELL_VAR(dsyWaitForHWEarly);
SHELL_VAR(dsyWaitForHWEarlyBusy);
