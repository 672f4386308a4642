/*
 * Turns the display controller's interrupts into semaphore posts, counters and flags for the tasks
 * that draw. dsyIntrHdlr reads and acknowledges the status once, works through its bits and
 * removes each as it is dealt with. dsyInitISRs has to run before the interrupt is enabled,
 * because the handler posts to the semaphores created there. A palette change passes from a flag
 * through the handler to the palette task, and two counters tell whether the load it asked for has
 * finished. The remaining functions print statistics and give the shell access to this state.
 */
#include "display/driver/dsy_intr.h"

#include <atomic>

#include "display/driver/dsy_crc.h"
#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_zvh_raster.h"
#include "display/dsy_pai_hooks.h"
#include "display/dsy_zvh.h"
#include "platform/dl_lib.h"
#include "platform/hw/pai.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"

// Indexed like dsyIntCounts, so the order must follow DsyIntrStat.
const char* const dsyIntrStrings[DSY_INTR_STATS] = {
    "TraceCmp0", "TraceCmp1", "  PrelluxDone", "  SornelDone", "  CCDDone", " BlitDone", "SBlitDone",
    "  WfmDone", "      VTI", "VTI-Frame",     " Spurious",    "ZvhStarts", " Bare CCD"};
uint32_t dsyIntCounts[DSY_INTR_STATS];
uint32_t dsyIntCountsPrev[DSY_INTR_STATS];

// At 0 the handler acknowledges and masks everything and posts nothing.
int32_t dsyIntrHldrActive = 1;
volatile uint16_t usDsyFrameReady = 0;
// Chooses which semaphore a finished blit posts: semSubBlit when set, otherwise semBlit.
volatile uint16_t usGiveSubBlit = 0;
volatile int32_t iDsyNeedPalupdate = 0;
uint32_t dsyPaletteLoadsAsked = 1;   // semPalUpdt starts full: the task's first load
uint32_t dsyPaletteLoadsDone = 0;
volatile int32_t dsyPrelluxStarted = 0;
// Set when a raster transfer ends during the vertical interval; the next handler run with a
// non-zero status then does the completion.
volatile int32_t dsyZvhDroppedIntPending = 0;
volatile int32_t dsyZvhDroppedIntCount = 0;
int32_t dsyZvhDroppedDebug = 0;
volatile int32_t dsyZVHRastersAreBlank = 0;
volatile int32_t dsyVAInUpdate = 0;
volatile uint16_t usTmpl0HitDetected = 0, usTmpl0LimitRow = 0, usTmpl0LimitCol = 0;
volatile uint16_t usTmpl1HitDetected = 0, usTmpl1LimitRow = 0, usTmpl1LimitCol = 0;
volatile uint32_t vtiCycles = 0;
volatile int32_t dsyUnhIntCount = 0;
int32_t dsySendVTIEventEnable = 0;
int32_t dsyTimeInterval = 120;

vx_sem_t semWfm = nullptr;
vx_sem_t semCRC = nullptr;
vx_sem_t semBlit = nullptr;
vx_sem_t semSubBlit = nullptr;
vx_sem_t semGlyphMgr = nullptr;
vx_sem_t semPalUpdt = nullptr;

namespace {

constexpr uint32_t kAckAllMaskNone = 0xFF00;
constexpr uint32_t kMaskAll = 0x00FF;
constexpr uint32_t kAckAllMaskAll = 0xFFFF;
constexpr uint32_t kDisable = 0, kEnable = 1;
constexpr uint32_t kDmaPixAccRead = 2, kDmaPrelluxWrite = 6;
constexpr int32_t kUnhandledLogEvery = 200;

bool dsyPalSemInitialized = false;
int32_t dsyBarePrelluxLogged = 0;   // handler only

void count(DsyIntrStat entry) { ++dsyIntCounts[entry]; }

vx_sem_t makeSem(unsigned initial)
{
    vx_sem_t s = vx_sem_open(initial);
    const int semInitResult = s != nullptr ? OK : ERROR;
    SYS_ASSERT(OK == semInitResult);
    return s;
}

// Step a of the vertical interval while a fast-raster transfer runs; returns the
// status with a rescheduled completion removed.
uint32_t vtiDuringRaster(uint32_t status)
{
    // The count comes in two 16-bit halves: high 1 and low 2 make 65538.
    const uint32_t dmaCount = dsyRegRead(DSY_DMAXfrCntHi) * 65536 + dsyRegRead(DSY_DMAXfrCntLo);
    const uint32_t atVti = dsyRegRead(DSY_PRELLUXXfrAtVTI);
    // The transfer is as good as over, so no new raster is started and its completion is left to
    // the next interrupt.
    if (dmaCount <= 1) {
        dsyZvhDroppedIntPending = 1;
        dsyZvhDroppedIntCount = dsyZvhDroppedIntCount + 1;
        if (dsyZvhDroppedDebug)
            SYS_logMsg(atVti ? "Scheduling Prellux int w/frAtVTI # %ld dma count = %ld\n"
                             : "Scheduling Prellux int w/!frAtVTI # %ld dma count = %ld\n",
                       dsyZvhDroppedIntCount, dmaCount);
        return status;
    }
    if (atVti)
        return status;
    // Picks up what arrived since the handler's first read. This read acknowledges those bits too,
    // so they are merged into the status for the caller to handle.
    status |= dsySTIntrClear();
    if (status & DSY_INT_PRELLUX_DONE) {
        dsyZvhDroppedIntPending = 1;
        // The handler is already past its completion steps at this point. The bits are taken out
        // here and the pending flag makes the next run do both steps.
        status &= ~(DSY_INT_PRELLUX_DONE | DSY_INT_CCD_DONE);
        if (dsyZvhDroppedDebug)
            SYS_logMsg("Got a Prellux int during VTI, reschedule\n");
        return status;
    }
    dsyRegWrite(DSY_PRELLUXXfrAtVTI, 1);
    (void)dsyRegRead(DSY_PRELLUXXfrAtVTI);
    dsyRegWrite(DSY_PRELLUXXfrAtVTI, 0);
    dsyZVHStartNextRaster();
    dsyRegWrite(DSY_PTADMAEnable, kEnable);
    return status;
}

}  // namespace

int sem_count(vx_sem_t semaphore)
{
    int value = 0;
    return vx_sem_getvalue(semaphore, &value) == 0 ? value : -1;
}

void dsyInitISRs()
{
    // Those starting at 0 block their first waiter until something is posted; those starting at 1
    // are free for the first taker.
    semCRC = makeSem(0);
    semWfm = makeSem(1);
    semBlit = makeSem(1);
    semSubBlit = makeSem(0);
    semGlyphMgr = makeSem(1);
    // dsyInit can run again while the palette task still waits on semPalUpdt, so this one is
    // created only once.
    if (!dsyPalSemInitialized) {
        semPalUpdt = makeSem(1);
        dsyPalSemInitialized = true;
    }
    for (int k = 0; k < DSY_INTR_STATS; ++k)
        dsyIntCounts[k] = dsyIntCountsPrev[k] = 0;
    (void)dsyRegRead(DSY_PTAIMIntrMask_R);
    // Discards events from before the start and enables all sources.
    dsyRegWrite(DSY_PTAIMIntrMask_W, kAckAllMaskNone);
}

// The former mask is not returned, so locks do not nest: the first dsyIntUnlock enables all
// sources again.
int32_t dsyIntLock()
{
    dsyRegWrite(DSY_PTAIMIntrMask_W, kMaskAll);
    return 0;
}

void dsyIntUnlock() { dsyRegWrite(DSY_PTAIMIntrMask_W, 0); }

// Status is in the high byte, the mask in the low one. Writing back the word just read
// acknowledges exactly the events seen and keeps the mask: 0x0300 is written back as it is and
// returned as 0x03.
uint32_t dsySTIntrClear()
{
    const uint32_t word = dsyRegRead(DSY_PTAIMIntrMask_R) & 0xFFFF;
    dsyRegWrite(DSY_PTAIMIntrMask_W, word);
    return word >> 8;
}

void dsyIntrHdlr()
{
    if (dsyIntrHldrActive == 0) {
        dsyRegWrite(DSY_PTAIMIntrMask_W, kAckAllMaskAll);
        return;
    }
    uint32_t status = dsySTIntrClear();
    if (status == 0) {
        SYS_logMsg("dsyIntrHdlr: spurious interrupt.\n");
        count(DSY_STAT_SPURIOUS);
        return;
    }
    if ((status & DSY_INT_VTI) && iDsyNeedPalupdate > 0) {
        // Counted before the update is taken back, so that a reader who sees no
        // update waiting also sees its load asked for.
        std::atomic_ref<uint32_t>(dsyPaletteLoadsAsked).fetch_add(1);
        // One flag stands for any number of changes, so several requests between two vertical
        // intervals lead to a single load.
        iDsyNeedPalupdate = 0;
        vx_sem_post(semPalUpdt);
    }
    if ((status & DSY_INT_PRELLUX_DONE) || dsyZvhDroppedIntPending) {
        dsyRegWrite(DSY_PTADMAEnable, kDisable);
        dsyRegWrite(DSY_DMASel, kDmaPixAccRead);
        dsyRegWrite(DSY_DMASel, kDmaPrelluxWrite);
        // Has to be cleared before the CCD test below, which would otherwise count a paired
        // completion as bare and leave semWfm unposted.
        dsyPrelluxStarted = 0;
        dsyVAInUpdate = dsyZVHRastersAreBlank == 0 ? 1 : 0;
        paiAbortEither();
        dsyDIMTransferEnded();
        count(DSY_STAT_PRELLUX_DONE);
        if (status == DSY_INT_PRELLUX_DONE) {
            // A controller that ends its transfers bare does so every raster:
            // logged when it starts, again only after a transfer ended paired.
            if (!dsyBarePrelluxLogged)
                SYS_logMsg("Bare Prellux int, no CCD pair!\n");
            dsyBarePrelluxLogged = 1;
            // Without a pending completion semWfm is not posted here; that is left to the CCD
            // interrupt still to come.
            if (!dsyZvhDroppedIntPending)
                return;
        } else if (status & DSY_INT_CCD_DONE) {
            dsyBarePrelluxLogged = 0;
        }
    }
    if ((status & DSY_INT_CCD_DONE) || dsyZvhDroppedIntPending) {
        // While a raster transfer is still running, a CCD interrupt is only counted, so no waiter
        // on semWfm is released too early.
        if (dsyPrelluxStarted) {
            count(DSY_STAT_BARE_CCD);
        } else {
            vx_sem_post(semWfm);
            dsyZvhDroppedIntPending = 0;
            count(DSY_STAT_CCD_DONE);
        }
    }
    status &= ~(DSY_INT_PRELLUX_DONE | DSY_INT_CCD_DONE);
    if (status == 0)
        return;
    if (status & DSY_INT_VTI) {
        if (dsyPrelluxStarted)
            status = vtiDuringRaster(status);
        dsyCRCReleaseWaiter();
        // A frame waiting to be shown releases semWfm once, at the first vertical interval after
        // the flag is set.
        if (usDsyFrameReady) {
            usDsyFrameReady = 0;
            vx_sem_post(semWfm);
            count(DSY_STAT_VTI_FRAME);
        }
        vtiCycles = vtiCycles + 1;
        count(DSY_STAT_VTI);
        status &= ~DSY_INT_VTI;
        if (status == 0)
            return;
    }
    // Waveform, sornel, CCD and frame completions all post the same semWfm, so a waiter cannot
    // tell from it which one ended.
    if (status & DSY_INT_WFM_DONE) {
        vx_sem_post(semWfm);
        count(DSY_STAT_WFM_DONE);
        status &= ~DSY_INT_WFM_DONE;
    }
    if (status & DSY_INT_BLIT_DONE) {
        if (usGiveSubBlit) {
            vx_sem_post(semSubBlit);
            count(DSY_STAT_SBLIT_DONE);
        } else {
            vx_sem_post(semBlit);
            count(DSY_STAT_BLIT_DONE);
        }
        status &= ~DSY_INT_BLIT_DONE;
    }
    if (status & DSY_INT_SORNEL_DONE) {
        vx_sem_post(semWfm);
        count(DSY_STAT_SORNEL_DONE);
        status &= ~DSY_INT_SORNEL_DONE;
    }
    if (status & DSY_INT_TMPL1_HIT) {
        usTmpl1HitDetected = 1;
        usTmpl1LimitRow = static_cast<uint16_t>(dsyRegRead(DSY_DSTmpl1LimitRow));
        usTmpl1LimitCol = static_cast<uint16_t>(dsyRegRead(DSY_DSTmpl1LimitCol));
        count(DSY_STAT_TRACE_CMP1);
        status &= ~DSY_INT_TMPL1_HIT;
    }
    if (status & DSY_INT_TMPL0_HIT) {
        usTmpl0HitDetected = 1;
        usTmpl0LimitRow = static_cast<uint16_t>(dsyRegRead(DSY_DSTmpl0LimitRow));
        usTmpl0LimitCol = static_cast<uint16_t>(dsyRegRead(DSY_DSPmpl0LimitCol));
        count(DSY_STAT_TRACE_CMP0);
        status &= ~DSY_INT_TMPL0_HIT;
    }
    if (status != 0) {
        dsyUnhIntCount = dsyUnhIntCount + 1;
        // Logs the 1st, 201st, 401st and so on, so that a stuck source does not flood the log.
        if (dsyUnhIntCount % kUnhandledLogEvery == 1)
            SYS_logMsg("Unhandled dsy ints: %d.\n", dsyUnhIntCount);
    }
}

void dsyDumpIntrStats()
{
    SYS_logMsg("\n");
    for (int k = 0; k < DSY_INTR_STATS; ++k) {
        // Prints the total and, in brackets, the rise since the previous dump: 600 after 480 gives
        // 600 (120). The baseline then moves up to the total.
        SYS_logMsg("\t  %d %s: %lu\t(%lu)\n", k, reinterpret_cast<_Vx_usr_arg_t>(dsyIntrStrings[k]),
                   dsyIntCounts[k], dsyIntCounts[k] - dsyIntCountsPrev[k]);
        dsyIntCountsPrev[k] = dsyIntCounts[k];
    }
    taskDelay(2);
}

void dsyTimedStats(int32_t seconds)
{
    if (seconds == 0) {
        seconds = dsyTimeInterval;
        SYS_logMsg(" ...using %d s.\n", seconds);
    }
    for (int k = 0; k < DSY_INTR_STATS; ++k)
        dsyIntCountsPrev[k] = dsyIntCounts[k];
    taskDelay(seconds * 60);
    // Both differences must be taken before dsyDumpIntrStats, which moves the baseline.
    const uint32_t v = dsyIntCounts[DSY_STAT_VTI] - dsyIntCountsPrev[DSY_STAT_VTI];
    const uint32_t f = dsyIntCounts[DSY_STAT_VTI_FRAME] - dsyIntCountsPrev[DSY_STAT_VTI_FRAME];
    dsyDumpIntrStats();
    if (f == 0) {
        SYS_logMsg("Zero frames.\n");
        return;
    }
    // Counts 60 vertical intervals to the second: 7200 intervals with 3600 frames make 2 / 60 =
    // 0.033 s a frame, or 30 frames a second. The return above keeps f from being 0 here.
    const double updTime = static_cast<double>(v) / f / 60;
    const LOG_ARG args[2] = {sysLogArg(updTime), sysLogArg(1 / updTime)};
    SYS_logMsgTyped("updTime: %f\tfps: %f\n", args, 2);
}

void dsySendVTIEvent()
{
    if (!dsySendVTIEventEnable)
        return;
    using Signal = void (*)();
    static Signal send = nullptr;
    // The function is looked up on the first enabled call and kept for the later ones.
    if (send == nullptr) {
        send = reinterpret_cast<Signal>(dlsym(dlopen("Rtl_Dll", 0), "sendSdlSignal_dsyVTI"));
        SYS_ASSERT(send != nullptr);
    }
    send();
}

int32_t dsySTRunStatus(int32_t x) { return x; }

void dsyPaletteLoaded() { std::atomic_ref<uint32_t>(dsyPaletteLoadsDone).fetch_add(1); }

// The handler raises the asked count before it clears the flag, so testing the flag first leaves
// no gap in which a request goes unseen. The counts start at 1 and 0, which makes the start-up
// load pending until the task has done it.
int32_t dsyPaletteLoadPending()
{
    if (iDsyNeedPalupdate > 0)
        return 1;
    // Asked first: a load finished after that read still counts as done.
    const uint32_t asked = std::atomic_ref<uint32_t>(dsyPaletteLoadsAsked).load();
    // Testing for inequality still works when the counters wrap.
    return std::atomic_ref<uint32_t>(dsyPaletteLoadsDone).load() != asked ? 1 : 0;
}

SHELL_FUNC(dsyDumpIntrStats);
SHELL_FUNC(dsyTimedStats);
SHELL_FUNC(dsyIntLock);
SHELL_FUNC(dsyIntUnlock);
SHELL_FUNC(dsySTIntrClear);
SHELL_VAR(dsyIntrHldrActive);
SHELL_VAR(iDsyNeedPalupdate);
SHELL_VAR(dsyPaletteLoadsAsked);
SHELL_VAR(dsyPaletteLoadsDone);
SHELL_FUNC(dsyPaletteLoadPending);
SHELL_VAR(vtiCycles);
SHELL_VAR(dsyUnhIntCount);
SHELL_VAR(dsyZvhDroppedDebug);
SHELL_VAR(dsySendVTIEventEnable);
SHELL_VAR(dsyTimeInterval);
SHELL_VAR(usDsyFrameReady);
SHELL_FUNC(sem_count);
SHELL_VAR(semWfm);
SHELL_VAR(semCRC);
SHELL_VAR(semPalUpdt);
