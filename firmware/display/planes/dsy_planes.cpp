// Display planes and live frames. semWfm orders every plane operation with the
// other display engines: a swap keeps it from dsyWPApplyNextPlane until the
// vertical interval that performs the swap gives it back.
#include "display/dsy_planes.h"

#include "digitizer/zvh_raster.h"
#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_plane_ops.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_wait_hw.h"
#include "display/dsy_acq_reset.h"
#include "display/dsy_cursor_ticks.h"
#include "display/dsy_draw.h"
#include "display/dsy_trace_sup.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_overlay_jobs.h"
#include "display/dsy_prellux.h"
#include "display/dsy_trace_pipeline.h"
#include "display/dsy_vlimit_markers.h"
#include "display/dsy_zvh.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/dsy_zoom_box.h"
#include "display/records/dsy_zoom_records.h"
#include "masks/mask_display.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "taskLib.h"

int32_t dsyWithinLiveFrame = 0;
int32_t dsyRefRedrawInProcess = 0;
int32_t DsyWfmFlipFlag = 1;
int32_t DsyEnableTraceDrawOptimize = 1;
int32_t DsyMGratOptimized = 0;
int32_t dsyForceWfmFlush = 0;
int32_t dsyFrameInZVH = 0;
int32_t dsyNeedTemplHitReset = 0;
// dsyVAInStatic has three states. 1 means static waveforms still need the reference plane copied
// in at the frame's end; dsyPrepWfmPlane turns 1 into 2 because its own copy has done that, so for
// 2 the end hook just swaps; 0 means no static set.
int16_t dsyVAInLive = 0, dsyVAInStatic = 0, dsyVAInTemplate = 0;
float fAccumTime = 0.0f;
int32_t iDsySkipDecayThisCycle = 0;
volatile int32_t dsyAcqResetOccurred = 0;
volatile int32_t dsySkidIsOver = 1;
volatile int32_t ldsyResetPendingCount = 0;
int32_t iSkidCounter = 0;
int32_t dsyLastDecayAmount = -1;
int32_t dsyPrepCount = 0;

namespace {

// DSCpySel values.
enum : uint16_t {
    CPY_REF = 0,
    CPY_REFTMPLS01 = 1,
    CPY_TMPLS01 = 2,
    CPY_TMPL0 = 3,
    CPY_TMPL1 = 4,
    CPY_NONE = 5,
    CPY_REFTMPL0 = 6,
    CPY_REFTMPL1 = 7,
};
// Indexed by bits: template 0 adds 1, template 1 adds 2, the reference plane adds 4. Template 0
// with the reference plane gives 5, so CPY_REFTMPL0. The order must match the index built in
// dsySelectCopyPlanes.
constexpr uint16_t kCopyByPlanes[8] = {CPY_NONE, CPY_TMPL0,    CPY_TMPL1,    CPY_TMPLS01,
                                       CPY_REF,  CPY_REFTMPL0, CPY_REFTMPL1, CPY_REFTMPLS01};
constexpr uint32_t kSelectUpdate = 3;
constexpr uint16_t kMaxWfmTextRow = 79;
constexpr uint16_t kMaxWfmTextCol = 139;
constexpr uint16_t kMaxPixId = (13 << 4) + 15;
constexpr float kVtiPerSecond = 60.0f;
// hardcopyMgr_toggle enumerators.
constexpr uint32_t kHardcopyReady = 0x00C2C004;
constexpr uint32_t kHardcopyMaskReady = 0x01560004;
constexpr uint32_t kHardcopyExportStart = 0x01714004;
constexpr uint32_t kHardcopyMaskStart = 0x01564004;
constexpr uint32_t kHardcopyStart = 0x002B4004;

// With no plane to copy from, the update plane is cleared instead, so the previous traces go
// either way. The operation is just started; a caller that needs the result must wait for the
// hardware.
void startCopyOrClear(uint16_t selection)
{
    if (selection == CPY_NONE)
        dsyDisStartClear(DSYCP_ST_CLEAR, DSYCL_UPDATE);
    else
        dsyDisStartCopy(DSYCP_ST_COPY, selection);
}

void startDecayCopy(uint16_t selection, uint16_t amount)
{
    dsyDisDecayAmount(amount);
    dsyLastDecayAmount = amount;
    dsyDisStartCopy(DSYCP_ST_DECAY_COPY, selection);
}

// The fast raster mode decays and copies at its next raster.
void rasterDecayAndCopy(uint16_t selection, uint16_t rule, uint16_t amount)
{
    dsyRegWrite(DSY_DSCpySel, selection);
    dsyPrelluxSetCustomPixCombRule(rule);
    dsyPrelluxSetupDecayCopyAtRaster(1);
    dsyDisDecayAmount(amount);
    dsyLastDecayAmount = amount;
}

bool templateShown() { return sDisplayTempl0 != 0 || sDisplayTempl1 != 0; }

void refillFromSelection(uint16_t s)
{
    startCopyOrClear(s);
    dsyWaitForHW();
}

}  // namespace

// The hand-shake: a start (export or mask), the display's ready, the copy, DONE
// (also the idle state). Only a ready that follows a start seen here holds the
// screen, so that a stray ready never freezes the frames.
bool dsyHardcopyInProgress()
{
    // Kept between calls. A ready value leaves it as it was, so a start followed by ready still
    // reads true until DONE or an unknown value arrives.
    static bool started = false;
    const uint32_t toggle = dsyExecGM()->hardcopyToggle;
    if (toggle == kHardcopyExportStart || toggle == kHardcopyMaskStart || toggle == kHardcopyStart)
        started = true;
    else if (toggle == dsyenum::DONE)
        started = false;
    else if (toggle != kHardcopyReady && toggle != kHardcopyMaskReady)
        started = false;   // no hand-shake value: none in progress
    return started;
}

uint16_t dsySelectCopyPlanes()
{
    const int index = (sDisplayTempl0 != 0 ? 1 : 0) + (sDisplayTempl1 != 0 ? 2 : 0) + (dsyRefPlaneActive() ? 4 : 0);
    return kCopyByPlanes[index];
}

// Waits for the hardware, settles the reset state, refills both planes after a fresh reset, then
// starts the copy, decay or clear that the persistence mode asks for. That last operation may
// still be running on return.
void dsyPrepWfmPlane(const int16_t* redrawFlags)
{
    const bool redrawAll = redrawFlags[0] != 0;
    DsyMGratOptimized = 0;
    dsyWaitForHW();
    // No vertical interval has passed since the last preparation, so the plane stays as it is: no
    // decay, no copy, and the reset state does not advance.
    if (vtiCycles == 0)
        return;
    const bool zvh = dsyZVHActive() != 0;
    if (!zvh)
        dsyPrelluxKillDimTx();
    const DsyGlobalModesRecord* gm = dsyExecGM();
    uint32_t mode = gm->persistence;
    // The acquisition tasks write the reset state too: take it and move it on under
    // the reset lock, then refill the planes outside it.
    bool refill = false;
    dsyResetStateLock();
    // With mask autofit on, a reset costs one wiped frame: the state goes straight to 0 and the
    // skid is over, so the skid steps below are passed by.
    if (dsyMaskAutofitMode(ptrMask) == static_cast<int32_t>(dsyenum::ON) && dsyAcqResetOccurred != 0) {
        mode = dsyenum::OFF;
        dsyAcqResetOccurred = 0;
        dsySkidIsOver = 1;
    }
    // A reference redraw ends the skid but leaves the reset state set. The next preparation
    // outside a redraw then does any refill still due and clears the state.
    if (dsyRefRedrawInProcess != 0 && dsyAcqResetOccurred != 0)
        dsySkidIsOver = 1;
    // Example with no early end of the skid: the first preparation turns 4 into 3 and counts 1,
    // the 31st counts 31, which exceeds 30 and ends the skid, and the 32nd clears the state.
    if (dsyAcqResetOccurred != 0 && dsyRefRedrawInProcess == 0) {
        if (dsyAcqResetOccurred == 4) {
            refill = true;
            dsyAcqResetOccurred = 3;
            iSkidCounter = 0;
        }
        if (zvh)
            dsySkidIsOver = 1;
        if (dsySkidIsOver != 0) {
            dsyAcqResetOccurred = 0;
        } else if (++iSkidCounter > DSY_SKID_LIMIT) {
            dsySkidIsOver = 1;
            iSkidCounter = 0;
        }
        // While the reset state is set, persistence is overridden to off, so traces from before
        // the reset are not carried into the new frames. Once the state is 0 the recorded mode
        // applies again.
        if (dsyAcqResetOccurred > 0)
            mode = dsyenum::OFF;
    }
    dsyResetStateUnlock();
    if (refill) {
        const uint16_t s = dsySelectCopyPlanes();
        // Two rounds because two planes take turns on the screen: fill, swap, fill, swap. One
        // round would leave old traces in the other plane. During a hard copy the swap is skipped
        // and the same plane is filled twice.
        for (int k = 0; k < 2; ++k) {
            refillFromSelection(s);
            dsyWPApplyNextPlane();
        }
    }
    // Read after the refill, so intervals spent there still count towards the decay.
    const uint32_t cycles = vtiCycles;
    vtiCycles = 0;
    const uint16_t s = dsySelectCopyPlanes();
    ++dsyPrepCount;
    if (mode == dsyenum::INFINITE_PERSISTENCE) {
        if (zvh)
            rasterDecayAndCopy(s, 2, 0);
        else
            startDecayCopy(s, 0);
    } else if (mode == dsyenum::VARIABLE_PERSISTENCE) {
        fAccumTime += static_cast<float>(cycles) / kVtiPerSecond;
        // The persistence time is split into 15 decay steps. With 3 s a step is 0.2 s; 30 cycles
        // add 0.5 s, so n is 2 and 0.1 s is carried to the next frame. A time of zero or less
        // gives 16, which ends as the full decay of 15 with nothing carried.
        const float step = gm->persistenceTime / 15.0f;
        auto n = static_cast<uint16_t>(step > 0.0f ? fAccumTime / step : 16.0f);
        if (n < 16) {
            fAccumTime -= static_cast<float>(n) * step;
        } else {
            n = 15;
            fAccumTime = 0.0f;
        }
        // A skipped decay is not made up later, because its steps have already been taken off
        // fAccumTime.
        const uint16_t amount = iDsySkipDecayThisCycle != 0 ? 0 : n;
        if (zvh) {
            rasterDecayAndCopy(s, 2, amount);
            dsyVAInUpdate = 1;
        } else {
            startDecayCopy(s, amount);
        }
    } else if (mode == dsyenum::OFF) {
        if (zvh) {
            rasterDecayAndCopy(s, 3, 15);
        } else {
            dsyDisDecayAmount(0);
            dsyLastDecayAmount = 0;
            if (DsyEnableTraceDrawOptimize == 0 || redrawAll) {
                startCopyOrClear(s);
            } else if (s == CPY_NONE && dsyZoomOn()) {
                const int32_t size = dsyZoomGratSize();
                uint16_t rows = 0;
                // The row count is 4 times the graticule size plus 2, as in 4 x 50 + 2 = 202. Any
                // other size asserts.
                if (size == 50)
                    rows = 202;
                else if (size == 80)
                    rows = 322;
                else if (size == 100)
                    rows = 402;
                else
                    __assert("Assertion failed: FALSE, file sdtDsyTrace\n");
                dsyDisStartLwrHalfClear(1, 5, rows);
                DsyMGratOptimized = 1;
            } else {
                dsyDisStartCopy(DSYCP_ST_COPY, s);
            }
        }
    } else {
        __assert("Assertion failed: 0, file sdtDsyTrace\n");
    }
    // Without a static set the update flag is dropped, so something must be drawn and set it again
    // before dsyApplyNextPlane will swap.
    if (dsyVAInStatic == 1)
        dsyVAInStatic = 2;
    else if (dsyVAInStatic == 0)
        dsyVAInUpdate = 0;
}

void dsyLiveFrameBeginHook()
{
    dsyWithinLiveFrame = 1;
    dsyCheckWLAdds();
    dsyFrameInZVH = acqZvhActive() != 0 ? 1 : 0;
    dsyVLimitExtMarkers();
}

// Swaps if the update plane has new content, the flip flag is set (not needed in ZVH mode) and the
// skid is over. A skid value of 2 holds back this one swap and becomes 1, so the next call can
// show its frame; 0 holds back every swap.
void dsyApplyNextPlane()
{
    if (dsyVAInUpdate == 0)
        return;
    if (DsyWfmFlipFlag == 0 && dsyZVHActive() == 0)
        return;
    if (dsySkidIsOver == 1) {
        dsyWPApplyNextPlane();
        DsyWfmFlipFlag = 0;
        if (dsyZoomOn() && !dsyZoomScrollStopped()) {
            const bool bothOn = dsyVAInLive != 0 && dsyAnyNonZVHRefsON() != 0;
            if (!(bothOn && dsyLiveHpos != dsyStaticHpos))
                zoomCheckAutoScroll();
        }
    } else if (dsySkidIsOver == 2) {
        dsySkidIsOver = 1;
    }
}

void dsyLiveFrameEndHook()
{
    dsyFrameEndCount = dsyFrameEndCount + 1;
    taskDelay(1);
    const uint16_t s = dsySelectCopyPlanes();
    // One-shot flush of both planes: fill, swap, fill, swap. The update and flip flags are forced
    // to 1 so that dsyApplyNextPlane does not turn the second swap down; a running skid still can.
    if (dsyForceWfmFlush != 0) {
        dsyForceWfmFlush = 0;
        dsyWaitForHW();
        dsyPrelluxKillDimTx();
        if (dsyVAInTemplate != 0) {
            refillFromSelection(s);
            dsyVAInTemplate = 0;
        }
        dsyVAInUpdate = 1;
        startCopyOrClear(s);
        dsyWPApplyNextPlane();
        startCopyOrClear(s);
        DsyWfmFlipFlag = 1;
        dsyApplyNextPlane();
        dsyClearFrameCRC();
        return;
    }
    // Live traces come first. The static and template flags are dropped with the live one, so
    // neither starts another copy over the finished frame.
    if (dsyVAInLive != 0) {
        dsyVAInLive = 0;
        dsyVAInStatic = 0;
        dsyVAInTemplate = 0;
        dsyApplyNextPlane();
    } else if (dsyVAInStatic == 1) {
        dsyDisDecayAmount(0);
        // The reference plane is part of every choice here, whereas dsySelectCopyPlanes includes
        // it only when it is active. The decay amount of 0 set above keeps the copy from fading
        // what is already drawn.
        const uint16_t sel = sDisplayTempl0 != 0 && sDisplayTempl1 != 0 ? CPY_REFTMPLS01
                             : sDisplayTempl0 != 0                      ? CPY_REFTMPL0
                             : sDisplayTempl1 != 0                      ? CPY_REFTMPL1
                                                                        : CPY_REF;
        dsyDisStartCopy(DSYCP_ST_DECAY_COPY, sel);
        // The copy must be finished before the swap is requested, or a half-copied plane could be
        // shown.
        dsyWaitForHW();
        dsyVAInStatic = 0;
        dsyVAInTemplate = 0;
        if (templateShown())
            dsyVAInUpdate = 1;
        dsyApplyNextPlane();
    } else if (dsyVAInStatic == 2) {
        dsyVAInStatic = 0;
        dsyApplyNextPlane();
    } else if (dsyVAInStatic == 0) {
        // Only the templates changed: rebuild the plane from the selection, and ask for a swap if
        // a template is still shown.
        if (dsyVAInTemplate != 0) {
            refillFromSelection(s);
            if (templateShown())
                dsyVAInUpdate = 1;
            dsyVAInTemplate = 0;
        }
        dsyApplyNextPlane();
    } else {
        dsyVAInStatic = 0;
    }
    dsyWithinLiveFrame = 0;
}

int32_t dsyAnyNonZVHRefsON()
{
    const DsyGlobalModesRecord* gm = dsyExecGM();
    // References are traces 8 to 11, and refImpDimCnt is indexed from 0, so trace 9 reads entry 1.
    for (int ref = 0; ref < 4; ++ref)
        if (dsyTraceIsOn(8 + ref, 0) != 0 && gm->refImpDimCnt[ref] == 1)
            return 1;
    return 0;
}

void dsyPrepRefPlane()
{
    dsyRecordCall("dsyPrepRefPlane");
    dsyDisStartClear(DSYCP_ST_CLEAR, DSYCL_REF);
}

// ---- Window-plane registers ----
void dsyWPApplyNextPlane()
{
    if (dsyHardcopyInProgress())
        return;
    // Taken here and not given back, so a second swap request blocks until the first has been
    // performed. A caller must not already hold semWfm.
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_DSSwAtVTI, 1);
    usDsyFrameReady = 1;
}

void dsyWPSetSelectedPlane(uint32_t plane)
{
    if (!(kSelectUpdate >= plane))
        __assert("Assertion failed: DSYPI_WU >= ulSelected, file dsyDrTraceCtrl\n");
    dsyRegWrite(DSY_DSSelAtVTI, plane);
}

void dsyWPSetUpdatePlane()
{
    dsyWPSetSelectedPlane(kSelectUpdate);
    dsyWPApplyNextPlane();
}

// The identifier group is in the upper four bits and the level in the lower four, so the largest
// value accepted is 13 x 16 + 15 = 223. Unlike a swap, this gives the semaphore back at once, but
// it first waits out a pending swap.
void dsyWPSetChanPriority(uint16_t pixelId)
{
    if (!(kMaxPixId >= pixelId))
        __assert("Assertion failed: ((DSYDI_CS1 << 4) + 15) >= usPixID, file dsyDrTraceCtrl\n");
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_DSSelPixID, pixelId);
    vx_sem_post(semWfm);
}

// Rows 0 to 79 and columns 0 to 139 are accepted; both are checked before either register is
// written.
void dsyWPSetPosition(uint16_t row, uint16_t column)
{
    if (!(kMaxWfmTextRow >= row))
        __assert("Assertion failed: DSY_MAX_WFM_TXT_ROW_OFFSET >= usRow, file dsyDrTraceCtrl\n");
    if (!(kMaxWfmTextCol >= column))
        __assert("Assertion failed: DSY_MAX_WFM_TXT_COL_OFFSET >= usColumn, file dsyDrTraceCtrl\n");
    dsyRegWrite(DSY_DSWfmPosRow, row);
    dsyRegWrite(DSY_DSWfmPosCol, column);
}

void dsyFlipVisible() { dsyWPApplyNextPlane(); }

void dsyTemplHitEnable()
{
    dsyWaitForHW();
    const uint32_t control = dsyRegRead(DSY_TRTraceCtrl);
    dsyRegWrite(DSY_TRTraceType, 0);
    // Inverts bit 0 and then writes the old value back, which pulses the bit whatever its level
    // was and leaves the other control bits alone. The trace type is 0 during the pulse.
    dsyRegWrite(DSY_TRTraceCtrl, control ^ 1u);
    dsyRegWrite(DSY_TRTraceCtrl, control);
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_TRTraceType, 1);
    dsyNeedTemplHitReset = 0;
}

SHELL_VAR(dsyWithinLiveFrame);
SHELL_VAR(DsyWfmFlipFlag);
SHELL_VAR(DsyEnableTraceDrawOptimize);
SHELL_VAR(DsyMGratOptimized);
SHELL_VAR(dsyForceWfmFlush);
SHELL_VAR(dsySkidIsOver);
SHELL_VAR(dsyAcqResetOccurred);
SHELL_VAR(iSkidCounter);
SHELL_VAR(dsyLastDecayAmount);
SHELL_VAR(dsyPrepCount);
SHELL_FUNC(dsyFlipVisible);
SHELL_FUNC(dsyWPSetSelectedPlane);
SHELL_FUNC(dsyWPSetUpdatePlane);
SHELL_FUNC(dsyWPSetChanPriority);
SHELL_FUNC(dsyWPSetPosition);
SHELL_FUNC(dsyWPApplyNextPlane);
SHELL_FUNC(dsyAnyNonZVHRefsON);
SHELL_FUNC(dsyHardcopyInProgress);
SHELL_FUNC(dsySelectCopyPlanes);
