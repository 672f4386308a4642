#include "display/dsy_zvh.h"

#include <atomic>
#include <chrono>

#include "digitizer/zvh_bitmap.h"
#include "digitizer/zvh_state.h"
#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_trace_setup.h"
#include "display/driver/dsy_wait_hw.h"
#include "display/driver/dsy_zvh_raster.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_histogram.h"
#include "display/dsy_pai_hooks.h"
#include "display/dsy_planes.h"
#include "display/dsy_trace_sup.h"
#include "display/records/dsy_acq_mode_record.h"
#include "executive/src/rtl_signal_bridge.h"
#include "platform/hw/pai.h"
#include "platform/hw/zvh_hw.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "waveform/wfm_slot_interface.h"

int32_t dsyProcessZVHPad = 100;
int32_t zvhMulti = 1;
int32_t zvhMultiDebug = 0;
int32_t zvhMultiEmptyPrint = 0;
int16_t dsyPrelluxInited = 0;
int32_t dsyMaxSem = 0;

namespace {

constexpr uint32_t kYt = 0x000E0004;
constexpr uint32_t kXy = 0x000DC004;
constexpr uint32_t kXyz = 0x0058C004;
constexpr int32_t kTaggedRasterWords = 50200;
constexpr int32_t kHeaderWords = 126;
constexpr int32_t kFirstStepWords = 62;
constexpr int32_t kBlankRasterWords = 200;
constexpr int32_t kDataRasterWords = 25000;
constexpr int kChannels = 4;
constexpr int kTracePointRun = 0x130, kTracePointKill = 0x131;

std::atomic<bool> transferRunning{false};
std::atomic<int32_t> setups{0};
std::atomic<int32_t> starts{0};
std::atomic<int32_t> ends{0};
std::atomic<int32_t> aborts{0};
std::atomic<int32_t> lastAbortReason{-1};
std::atomic<int32_t> lastProbe{0};
std::atomic<int32_t> positionsShown{0};
std::atomic<int32_t> lastWords{0};

// Whether the display format shows channel (0-3).
bool formatShows(uint32_t format, int channel)
{
    if (format == kXy)
        return channel == 0 || channel == 2;
    if (format == kXyz)
        return channel == 0;
    return true;
}

// Words of a step that still fit the image buffer: a set larger than the buffer
// (tagged rasters of three or more demultiplexers) is cut at its end.
int32_t clampToBuffer(int32_t words)
{
    const int32_t room = ZVH_BITMAP_WORDS - lastWords.load();
    if (words <= room)
        return words;
    static bool told = false;
    if (!told)
        SYS_logMsg("dsyZVHRunDIM: a raster set of more than %d words is cut to the image buffer\n", ZVH_BITMAP_WORDS);
    told = true;
    return room > 0 ? room : 0;
}

// Where the next words of the set go in the image buffer: after those moved so far.
uint16_t* nextInBuffer() { return static_cast<uint16_t*>(zvhGetBitMapBufPtr()) + lastWords.load(); }

// A transfer of the set's next words with the copy to the display.
int teeDma(int32_t words, int wait)
{
    uint16_t* at = nextInBuffer();
    words = clampToBuffer(words);
    lastWords += words;
    return paiDmaFromDemuxLinearWithTee(at, words, wait);
}

}  // namespace

void dsyPrelluxSetChanColor(uint16_t slotIndex, uint16_t position)
{
    // The colour number first: it may assert on a slot without a waveform, which
    // must not happen while the lock is held.
    const int32_t colour = dsyGetCursorColor(slotIdToDbWfmEnum(static_cast<WfmSlotIdType>(slotIndex + 1))) - 1;
    static const DsyRegisterIndex ids[] = {DSY_PRELLUXCh1ID, DSY_PRELLUXCh2ID, DSY_PRELLUXCh3ID, DSY_PRELLUXCh4ID};
    if (position > DSY_CHAN4) {
        __assert("Assertion failed: usChanID < MAXACQWFM, file dsyDrPrellux\n");
    }
    vx_sem_wait(semWfm);
    dsyRegWrite(ids[position], static_cast<uint32_t>(colour));
    vx_sem_post(semWfm);
}

int32_t dsyZVHActive() { return zvhHwRastersRunning() ? 1 : 0; }

int32_t dsyIsZVHChan(const DsyTraceSetup* setup)
{
    return dsyZVHActive() != 0 && setup != nullptr && setup->usTraceID < kChannels ? 1 : 0;
}

void dsySetupForZVH()
{
    dsyZVHSetupChanEnable();
    ++setups;
    dsyNeedTemplHitReset = 1;
}

void dsyZVHSetupChanEnable()
{
    const uint32_t format = zvhGetDsyMode();
    const uint32_t selected = dsyExecAM()->lastSelectedWfm;
    const int32_t rasters = zvhGetNumberOfRasters();
    // The one-time engine set-up zeroes every offset: it goes first so that it
    // cannot bring parked positions back on screen.
    if (rasters != 0 && !dsyPrelluxInited) {
        dsyPrelluxSetupInit();
        dsyPrelluxInited = 1;
    }
    uint16_t k = 0;
    int32_t shown = 0;
    for (int channel = 0; channel < kChannels; ++channel) {
        if (ExecTD.activation[channel] == 0 || !formatShows(format, channel))
            continue;
        if (ExecTD.traceOn[channel] != 0) {
            dsyPrelluxChanDisplayEnable(k, 1);
            dsyPrelluxSetChanColor(static_cast<uint16_t>(channel), k);
            if (slotIdToDbWfmEnum(static_cast<WfmSlotIdType>(channel + 1)) == selected)
                dsyPrelluxSetChanPriority(k);
            dsyPrelluxSetChanHPosOffset(k, 0);
            ++shown;
        } else {
            dsyPrelluxChanDisplayEnable(k, 0);
            dsyPrelluxSetChanHPosOffset(k, DSY_PRELLUX_OFFSCREEN);
        }
        ++k;
    }
    positionsShown = shown;
    for (uint16_t p = k; p < kChannels; ++p) {
        dsyPrelluxChanDisplayEnable(p, 0);
        dsyPrelluxSetChanHPosOffset(p, DSY_PRELLUX_OFFSCREEN);
    }
    if (k < 1)
        k = 1;
    if (rasters == 0)
        return;
    dsyPrelluxNumActive(k);
    dsyPrelluxNumRasters(static_cast<uint16_t>(rasters));
    dsyPrelluxEnabChanTags(rasters < k ? 1 : 0);
}

void dsyStartDIM()
{
    ++starts;
    transferRunning = true;
    dsyZVHRunDIM();
}

void dsyZVHRunDIM()
{
    dsyDbgFcn2(kTracePointRun, 0);
    const int held = sem_count(semWfm);
    if (held > dsyMaxSem)
        dsyMaxSem = held;
    int32_t n = zvhGetNumberOfRasters();
    if (n < 1)
        n = 1;
    const int32_t tags = zvhTagsActive();
    const int32_t count = n * (tags ? kTaggedRasterWords : static_cast<int32_t>(DSY_PRELLUX_RASTER_WORDS));
    dsyWaitForHW();
    vx_sem_wait(semWfm);
    lastWords = 0;
    if (zvhMulti && zvhGetDsyMode() == kYt) {
        multiStageZVHDMA(kHeaderWords, 25195, 504, onDMUXS(), n, count, tags);
        return;
    }
    dsyZVHRastersAreBlank = 0;
    if (teeDma(count, 0) != 0)
        SYS_logMsg("dsyZVHRunDIM: the raster DMA did not start\n");
    dsyIntLock();
    dsyPrelluxRunDimTx(static_cast<uint32_t>(count));
    dsyIntUnlock();
}

void multiStageZVHDMA(int32_t headerWords, int32_t, int32_t, int32_t demuxesOn, int32_t images, int32_t transferCount,
                      int32_t tags)
{
    const int32_t n = images;
    const int32_t h = headerWords * n;
    if (zvhMultiDebug) {
        SYS_logMsg("demuxesOn = %ld\n", demuxesOn);
        SYS_logMsg("demuxCount = %ld\n", n);
        SYS_logMsg("dsyTransferCount = %ld\n", transferCount);
        SYS_logMsg("localStep0Count = %ld\n", kFirstStepWords);
        SYS_logMsg("localStep1Count = %ld\n", h - kFirstStepWords);
    }
    teeDma(kFirstStepWords, 0);
    dsyIntLock();
    dsyPrelluxRunDimTx(static_cast<uint32_t>(transferCount));
    dsyIntUnlock();
    if (zvhMultiDebug)
        SYS_logMsg("Step0 dma started\n");
    teeDma(h - kFirstStepWords, 1);
    if (zvhMultiDebug)
        SYS_logMsg("Step1 dma done\n");

    const int32_t b = zvhNumberOfBlankMapsProbeBuffers(zvhGetBitMapBufPtr(), n);
    lastProbe = b;
    if (zvhMultiEmptyPrint && b != 0)
        SYS_logMsg("blankMaps = %ld\n", b);
    if (b == -1) {
        if (zvhMultiDebug)
            SYS_logMsg("Blank info bad\n");
        teeDma(n * static_cast<int32_t>(DSY_PRELLUX_RASTER_WORDS) - h, 0);
        return;
    }
    if (b == n) {
        dsyZVHRastersAreBlank = 1;
        teeDma(n * kBlankRasterWords - h, 1);
        if (zvhMultiDebug)
            SYS_logMsg("Step2 dma w/all blank done\n");
        return;
    }
    dsyZVHRastersAreBlank = 0;
    int32_t s3 = n * 504 - b * 500 + 190;
    // Steps 0 and 1 moved h words: step 2 is what the set holds beyond them and the
    // tail, so that no word of the set stays behind.
    int32_t s2 = n * static_cast<int32_t>(DSY_PRELLUX_RASTER_WORDS) - b * kDataRasterWords - h - s3;
    if (tags)
        s2 += (n - b) * kDataRasterWords;
    if (zvhMultiDebug) {
        SYS_logMsg("localStep2Count = %ld\n", s2);
        SYS_logMsg("localStep3Count = %ld\n", s3);
    }
    teeDma(s2, 1);
    if (zvhMultiDebug)
        SYS_logMsg("Step2 dma done\n");
    // The tail goes through memory: its words reach the display on channel B.
    uint16_t* buffer = nextInBuffer();
    s3 = clampToBuffer(s3);
    paiDmaFromDemuxLinear(buffer, s3, 1);
    if (zvhMultiDebug)
        SYS_logMsg("Step3 dma to mem done\n");
    lastWords += s3;
    paiDmaToDsyLinear(buffer, s3, 1);
    if (zvhMultiDebug)
        SYS_logMsg("Step3 dma from mem to disp done\n");
}

void dsyAbortDIM(int16_t reason)
{
    lastAbortReason = reason;
    ++aborts;
    dsyZVHKillDIM(reason);
}

void dsyZVHKillDIM(int16_t reason)
{
    dsyDbgFcn2(kTracePointKill, reason);
    transferRunning = false;
    const bool wasStarted = dsyPrelluxStarted != 0;
    dsyIntLock();
    dsyPrelluxKillDimTx();
    dsyIntUnlock();
    paiAbortEither();
    if (reason == 2 || reason == 3) {
        if (wasStarted) {
            vx_sem_post(semWfm);
            SYS_logMsg("ZVH abort - ext call w/ PrelluxStarted.\n");
        }
        return;
    }
    dsyVAInUpdate = 0;
    if (wasStarted && sem_count(semWfm) < 1)
        vx_sem_post(semWfm);
}

void dsyWasteMicroseconds()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(dsyProcessZVHPad);
    while (std::chrono::steady_clock::now() < until) {
    }
}

void dsySendAcqInputAvailable() { sendSdlSignal_inputAvailable(); }

void dsySendAcqZVHDsyAborted() { sendSdlSignal_zvhDsyAborted(); }

bool dsyDIMTransferEnded()
{
    if (!transferRunning.exchange(false))
        return false;
    ++ends;
    if (dsyExecInitialized())
        sendSdlSignal_dsyDIMDone();
    return true;
}

int32_t dsyZvhSetups() { return setups.load(); }
int32_t dsyDIMStarts() { return starts.load(); }
int32_t dsyDIMEnds() { return ends.load(); }
int32_t dsyDIMAborts() { return aborts.load(); }
int32_t dsyDIMLastAbortReason() { return lastAbortReason.load(); }
int32_t dsyDIMLastProbe() { return lastProbe.load(); }
int32_t dsyZVHPositionsShown() { return positionsShown.load(); }
int32_t dsyDIMLastWords() { return lastWords.load(); }

SHELL_VAR(dsyProcessZVHPad);
SHELL_VAR(zvhMulti);
SHELL_VAR(zvhMultiDebug);
SHELL_VAR(zvhMultiEmptyPrint);
SHELL_VAR(dsyMaxSem);
SHELL_FUNC(dsyPrelluxSetChanColor);
SHELL_FUNC(dsyZVHActive);
SHELL_FUNC(dsySetupForZVH);
SHELL_FUNC(dsyZVHSetupChanEnable);
SHELL_FUNC(dsyStartDIM);
SHELL_FUNC(dsyAbortDIM);
SHELL_FUNC(dsyDIMStarts);
SHELL_FUNC(dsyDIMEnds);
SHELL_FUNC(dsyDIMAborts);
SHELL_FUNC(dsyDIMLastAbortReason);
SHELL_FUNC(dsyDIMLastProbe);
SHELL_FUNC(dsyZVHPositionsShown);
SHELL_FUNC(dsyDIMLastWords);
