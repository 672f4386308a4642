/*
 * Starts, stops and aborts the fast raster, hands its frames to the display and keeps the
 * acquisition counts. sendReadyForDIMStartToDisplay offers a frame; in YT it first waits for a
 * demux to request. Counts grow by whole batches during the run, and sdtStopZVH adds the remainder
 * from the demux counters. Through zvhSpinLock another task can hold the sender at a frame, using
 * armZvhRast, then getZvhRast or exitZvhRast.
 */
#include "digitizer/zvh_raster.h"

#include <cstdio>

#include "acquisition/engine/acq_engine_core.h"
#include "acquisition/engine/move_acq.h"
#include "acquisition/horizontal/acq_setup_records.h"
#include "acquisition/horizontal/ti_limits.h"
#include "digitizer/acq_strobes.h"
#include "digitizer/dsp_port.h"
#include "digitizer/raster_ops.h"
#include "digitizer/zvh_state.h"
#include "display/dsy_prellux.h"
#include "executive/src/rtl_signal_bridge.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/zvh_hw.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"
#include "waveform/wfm_facade.h"

WfmFacade* zvhLocalWfmHeader[ZVH_CHANNELS] = {};
// Non-zero hands frames over by signals to the display. With 0, start and stop switch paiDIMEnable
// instead, and the ready and abort signals to the display are skipped.
int32_t zvhManualXfer = 1;
int32_t zvhSendModeChange = 0;
int32_t zvhEnableDmaFlush = 1;
int32_t zvhDeadmanTimeoutDebug = 0;
std::atomic<int32_t> enableZvh{0};
// 0 is unarmed or just released, 1 armed, 2 a sender held at a frame, 3 no more catches until
// armed again.
std::atomic<int32_t> zvhSpinLock{0};

namespace {

// Pixmap waveforms.
constexpr int32_t kPixmapDataType = 3;
constexpr int32_t kYt = 0x000E0004;
// Polls of the display hand-shake in YT, one clock tick apart.
constexpr int kRequestPolls = 4;
constexpr int32_t kCountSemaphore = 1 << 6;
constexpr uint32_t kCounterBits = 0xFFFFFF;

std::atomic<int32_t> readiesSent{0};
std::atomic<int32_t> abortsToDisplay{0};
std::atomic<int32_t> abortsHere{0};

int instanceOf(int32_t id)
{
    // Only a single-bit id matches: 4 gives instance 3, while a mask such as 3 gives 0.
    for (int k = 1; k <= 4; ++k)
        if (id == (1 << (k - 1)))
            return k;
    return 0;
}

// The first channel (in channel order) with a digitizer; -1 for none.
int firstChannel()
{
    for (int ch = 0; ch < TSETUP_CHANNELS; ++ch)
        if (tSetup.chanDemuxIds[ch][0] != 0)
            return ch;
    return -1;
}

void addToAcqCount(int64_t n)
{
    // Zero and negative counts are dropped; cast to unsigned, a negative one would wrap the total.
    if (n > 0)
        acqStats.acqCount += static_cast<uint64_t>(n);
}

uint32_t counterOf(int32_t id)
{
    // The command must precede the read that fetches its answer, of which the low 24 bits are
    // kept.
    dspCommand(id, 0xA200);
    return fromPd(id) & kCounterBits;
}

}  // namespace

void zvhCreateWfmHeaderTemplates()
{
    for (int ch = 0; ch < ZVH_CHANNELS; ++ch) {
        // Existing headers are kept, so a second call allocates nothing. A new one has room for
        // 100,000 entries of 8 bytes, 800,000 bytes.
        if (zvhLocalWfmHeader[ch])
            continue;
        auto* header = new WfmFacade();
        header->addWaveform(kPixmapDataType, ZVH_PIXEL_ENTRIES * sizeof(ZvhPixel));
        header->setSlotId(ch + 1);
        zvhLocalWfmHeader[ch] = header;
    }
}

void acqZvhEnable() { enableZvh = 1; }
void acqZvhDisable() { enableZvh = 0; }
int32_t acqZvhActive() { return enableZvh.load() == 1 ? 1 : 0; }
void sdtEnableZvh() { acqZvhEnable(); }
void sdtDisableZvh() { acqZvhDisable(); }
int32_t sdtAcqZvhActive() { return acqZvhActive(); }

void sdtStartZVH()
{
    runningStopGss();
    freezeAcq();
    // Without the display hand-shake, DIM is disabled during the set-up and enabled again only
    // after the rasters have started.
    if (!zvhManualXfer) {
        paiDIMEnable(0);
        dsyPrelluxSetupEnableTx();
    }
    rastAtHalf(0);
    startZvhUsingMode();
    zvhHwStartRasters();
    if (!zvhManualXfer)
        paiDIMEnable(1);
    if (zvhSendModeChange)
        sendSdlSignal_dsy_modeChange();
}

void sdtStopZVH()
{
    runningStopGss();
    rastKill(onDMUXS());
    freezeAcq();
    disableAcqInitDravoc();
    if (!zvhManualXfer)
        paiDIMEnable(0);
    zvhHwKillRasters();
    // The remainder is read after the rasters are killed and before the shut-down is reported.
    updateZvhAcqCountsAtStop();
    sendSdlSignal_acqHwShutDown();
}

void sdtAbortZvh()
{
    // Unlike sdtStopZVH, an abort adds no final counts, so an unfinished batch is left out.
    rastKill(onDMUXS());
    freezeAcq();
    disableAcqInitDravoc();
    if (!zvhManualXfer)
        paiDIMEnable(0);
    zvhHwKillRasters();
    sendSdlSignal_acqHwShutDown();
}

void sendZvhDsyAbort()
{
    // A display that takes no part is never waited for: the answer comes from here.
    if (zvhManualXfer && sendSdlSignal_zvhDsyAbortIfDsy()) {
        ++abortsToDisplay;
        return;
    }
    ++abortsHere;
    sendSdlSignal_zvhDsyAborted();
}

void sendZvhAcqAborted()
{
    if (zvhManualXfer && dsyExecInitialized())
        sendSdlSignal_zvhAcqAborted();
}

int32_t sendReadyForDIMStartToDisplay()
{
    if (!zvhManualXfer)
        return 1;
    if (zvhEnableDmaFlush)
        zvhFlushDmaBuffer();
    if (zvhState.dsyMode == kYt) {
        const int32_t participants = onDMUXS();
        bool requesting = checkForADemuxRequesting(participants) != 0;
        // The check above is the first poll, so at most three more follow, three ticks in all.
        for (int poll = 1; poll < kRequestPolls && !requesting; ++poll) {
            taskDelay(1);
            requesting = checkForADemuxRequesting(participants) != 0;
        }
        if (!requesting) {
            // Pending input keeps zvhCycleBitMapBuffers from advancing, and the 0 returned tells
            // the caller that no ready was sent.
            zvhState.inputPending = 1;
            sendSdlSignal_inputAvailable();
            if (zvhDeadmanTimeoutDebug)
                SYS_logMsg("sendReadyForDIMStartToDisplay deadman timed out\n");
            return 0;
        }
    }
    zvhState.inputPending = 0;
    ++readiesSent;
    // Without a display executor nobody would end the frame: the executor is told
    // of its input here instead, so that it keeps cycling.
    if (!sendSdlSignal_dsyReadyForDIMStartIfDsy())
        sendSdlSignal_inputAvailable();
    int32_t armed = 1;
    // Only an armed lock is caught. The sender then stays here at 2 until getZvhRast sets 0 or
    // exitZvhRast sets 3.
    if (zvhSpinLock.compare_exchange_strong(armed, 2)) {
        while (zvhSpinLock.load() == 2)
            taskDelay(1);
        int32_t released = 0;
        // After getZvhRast the lock goes from 0 back to 1 and the next frame is caught too; after
        // exitZvhRast it stays 3 and later frames pass.
        zvhSpinLock.compare_exchange_strong(released, 1);
    }
    return 1;
}

void updateZvhAcqInfo()
{
    updateZvhAcqCounts();
    setTIautoTrigFlag(static_cast<int16_t>(readAutoTrigFlag()));
}

void zvhClearFlagsIfReset()
{
    if (acqSetup.accumResetRequest != 1)
        return;
    // Taking the request down makes it act once; all of AcqStats returns to its defaults, not just
    // acqCount.
    acqSetup.accumResetRequest = 0;
    acqStats = AcqStats{};
}

int32_t checkSemaphoreThenReturnAcqCountForDmux(int32_t id, int32_t maxCount)
{
    const int k = instanceOf(id);
    if (k == 0)
        return 0;
    if (!(raxRead(demuxRegister(DEMUX_STATUS), k, 0) & kCountSemaphore))
        return 0;
    // Clears the flag just seen, so that the same full batch is not counted again at the next
    // call.
    raxWrite(demuxRegister(DEMUX_INT_REG), k, 0, kCountSemaphore, nullptr);
    if (timeScaleDebug == 1)
        std::printf(" clear sem3 , maxCount is= %f \n", static_cast<double>(maxCount));
    return maxCount;
}

void updateZvhAcqCounts()
{
    // Only the first channel's demuxes are summed, so the total does not grow with the number of
    // channels. Its id list ends at the first 0.
    const int ch = firstChannel();
    if (ch < 0)
        return;
    for (int j = 0; j < TSETUP_DEMUX_IDS && tSetup.chanDemuxIds[ch][j] != 0; ++j)
        addToAcqCount(checkSemaphoreThenReturnAcqCountForDmux(tSetup.chanDemuxIds[ch][j], zvhState.maxAcqCount));
}

int32_t readAcqCount(int32_t id, int32_t maxCount)
{
    if (instanceOf(id) == 0)
        return 0;
    // The counter runs down from maxCount: with 1000 and a reading of 400, 600 are done. Three
    // batches counted earlier bring that demux to 3600.
    return maxCount - static_cast<int32_t>(counterOf(id));
}

void updateZvhAcqCountsAtStop()
{
    const int ch = firstChannel();
    if (ch < 0)
        return;
    for (int j = 0; j < TSETUP_DEMUX_IDS && tSetup.chanDemuxIds[ch][j] != 0; ++j)
        addToAcqCount(readAcqCount(tSetup.chanDemuxIds[ch][j], zvhState.maxAcqCount));
}

int32_t readAcqCountForDmux(int32_t mask, int32_t lsbs)
{
    if (instanceOf(mask) == 0) {
        std::printf("which dmux?\n");
        return -1;
    }
    const uint32_t counter = counterOf(mask);
    if (timeScaleDebug == 1)
        std::printf("dmux: 0x%lx  LSBs= 0x%lx  acqCount= %f", static_cast<unsigned long>(mask),
                    static_cast<unsigned long>(lsbs), static_cast<double>(lsbs) - static_cast<double>(counter));
    // This is the raw counter, not the difference; lsbs serves only the debug print. A reading is
    // never negative, so -1 stays distinct.
    return static_cast<int32_t>(counter);
}

void armZvhRast() { zvhSpinLock = 1; }

void getZvhRast()
{
    int32_t caught = 2;
    while (!zvhSpinLock.compare_exchange_strong(caught, 0)) {
        // A failed exchange overwrites caught with the value it found. Without this reset the next
        // try could turn an armed 1 into 0 with no frame held.
        caught = 2;
        taskDelay(1);
    }
}

void exitZvhRast()
{
    int32_t caught = 2;
    while (!zvhSpinLock.compare_exchange_strong(caught, 3)) {
        caught = 2;
        taskDelay(1);
    }
}

bool zvhEnabled() { return acqZvhActive() == 1; }
int32_t zvhReadiesSent() { return readiesSent.load(); }
int32_t zvhAbortsSentToDisplay() { return abortsToDisplay.load(); }
int32_t zvhAbortsAnsweredHere() { return abortsHere.load(); }

SHELL_VAR(zvhManualXfer);
SHELL_VAR(zvhSendModeChange);
SHELL_VAR(zvhEnableDmaFlush);
SHELL_VAR(zvhDeadmanTimeoutDebug);
SHELL_FUNC(acqZvhEnable);
SHELL_FUNC(acqZvhDisable);
SHELL_FUNC(acqZvhActive);
SHELL_FUNC(sdtEnableZvh);
SHELL_FUNC(sdtDisableZvh);
SHELL_FUNC(sdtAcqZvhActive);
SHELL_FUNC(sdtStartZVH);
SHELL_FUNC(sdtStopZVH);
SHELL_FUNC(sdtAbortZvh);
SHELL_FUNC(sendZvhDsyAbort);
SHELL_FUNC(sendZvhAcqAborted);
SHELL_FUNC(sendReadyForDIMStartToDisplay);
SHELL_FUNC(updateZvhAcqInfo);
SHELL_FUNC(zvhClearFlagsIfReset);
SHELL_FUNC(checkSemaphoreThenReturnAcqCountForDmux);
SHELL_FUNC(updateZvhAcqCounts);
SHELL_FUNC(readAcqCount);
SHELL_FUNC(updateZvhAcqCountsAtStop);
SHELL_FUNC(readAcqCountForDmux);
SHELL_FUNC(armZvhRast);
SHELL_FUNC(getZvhRast);
SHELL_FUNC(exitZvhRast);
SHELL_FUNC(zvhReadiesSent);
SHELL_FUNC(zvhAbortsSentToDisplay);
SHELL_FUNC(zvhAbortsAnsweredHere);
SHELL_VAR(enableZvh);
SHELL_VAR(zvhSpinLock);
