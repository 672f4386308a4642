#include "digitizer/zvh_raster.h"

#include <atomic>
#include <algorithm>
#include <cstring>

#include "digitizer/acq_strobes.h"
#include "executive/src/rtl_signal_bridge.h"
#include "platform/hw/pai.h"
#include "platform/hw/zvh_hw.h"
#include "shellSym.h"
#include "taskLib.h"
#include "waveform/wfm_facade.h"

WfmFacade* zvhLocalWfmHeader[ZVH_CHANNELS] = {};
int32_t zvhManualXfer = 1;
int32_t zvhSlotUpdatesEnabled = 1;
int32_t zvhModeChangeSwitch = 0;

namespace {

// Pixmap waveforms: 16-bit hit counts.
constexpr int32_t kPixmapDataType = 3;
// Checks of the ready poll, one clock tick apart.
constexpr int kReadyChecks = 3;

std::atomic<bool> enabled{false};
// The executor's task alone cycles and moves; the counters are read by tests and
// the shell.
int32_t bufferIndex = 0;
bool lastReadyTimedOut = false;
bool moveLocked = false;
bool resetPending = false;
int64_t acqCount = 0;
std::atomic<int32_t> readiesSent{0};
std::atomic<int32_t> abortsToDisplay{0};
std::atomic<int32_t> abortsHere{0};
std::atomic<int32_t> bitmapMoves{0};
std::atomic<int32_t> dueBuffers{0};
uint16_t bitmaps[ZVH_BITMAP_BUFFERS][ZVH_CHANNELS][ZVH_BITMAP_PIXELS];

// The rasters fill the buffer: the test signal's hits at one column per point.
void rasteriseInto(int32_t buffer)
{
    if (moveLocked)
        return;   // the bitmap being moved stays as it is
    for (int ch = 0; ch < ZVH_CHANNELS; ++ch)
        for (int px = 0; px < ZVH_BITMAP_PIXELS; ++px)
            bitmaps[buffer][ch][px] = static_cast<uint16_t>((px * 7 + ch * 13 + buffer) & 0xFF);
}

void killAndFreeze()
{
    zvhHwKillRasters();
    freezeAcq();
}

}  // namespace

void zvhCreateWfmHeaderTemplates()
{
    for (int ch = 0; ch < ZVH_CHANNELS; ++ch) {
        if (zvhLocalWfmHeader[ch])
            continue;
        auto* header = new WfmFacade();
        header->addWaveform(kPixmapDataType, ZVH_BITMAP_PIXELS * sizeof(uint16_t));
        header->setSlotId(ch + 1);
        zvhLocalWfmHeader[ch] = header;
    }
}

void sdtEnableZvh() { enabled = true; }
void sdtDisableZvh() { enabled = false; }

void sdtStartZVH()
{
    freezeAcq();
    if (!zvhManualXfer)
        paiDIMEnable(0);   // the transfer path, set up for the rasters' own transfers
    bufferIndex = 0;
    lastReadyTimedOut = false;
    rasteriseInto(bufferIndex);
    zvhHwStartRasters();
    if (!zvhManualXfer)
        paiDIMEnable(1);
    if (zvhModeChangeSwitch)
        sendSdlSignal_dsy_modeChange();
}

void sdtStopZVH()
{
    killAndFreeze();
    if (!zvhManualXfer)
        paiDIMEnable(0);
    updateZvhAcqInfo();
    sendSdlSignal_acqHwShutDown();
}

void sdtAbortZvh()
{
    killAndFreeze();
    if (!zvhManualXfer)
        paiDIMEnable(0);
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
    bool requested = zvhHwServiceRequested();
    for (int check = 1; check < kReadyChecks && !requested; ++check) {
        taskDelay(1);
        requested = zvhHwServiceRequested();
    }
    lastReadyTimedOut = !requested;
    if (!requested) {
        sendSdlSignal_inputAvailable();
        return 0;
    }
    rasteriseInto(bufferIndex);
    ++readiesSent;
    // Without a display executor nobody would report the buffer: report it here.
    if (!sendSdlSignal_dsyReadyForDIMStartIfDsy())
        sendSdlSignal_inputAvailable();
    return 1;
}

int32_t zvhTimeToUnpackBitMap()
{
    if (!lastReadyTimedOut && zvhSlotUpdatesEnabled && bufferIndex == ZVH_BITMAP_BUFFERS - 1)
        return 1;
    return 0;
}

void zvhCycleBitMapBuffers()
{
    if (lastReadyTimedOut)
        return;
    bufferIndex = (bufferIndex + 1) % ZVH_BITMAP_BUFFERS;
}

void zvhLockMoveBitMap()
{
    moveLocked = true;
    ++dueBuffers;
}
void zvhUnlockMoveBitMap() { moveLocked = false; }

void moveZvhAcq(int32_t channel, WfmFacade* waveform)
{
    auto* start = static_cast<uint16_t*>(waveform->getCurveBufferStartPtr());
    auto* end = static_cast<uint16_t*>(waveform->getCurveBufferEndPtr());
    if (start == nullptr || end <= start || channel < 0 || channel >= ZVH_CHANNELS)
        return;
    const size_t pixels = std::min<size_t>(static_cast<size_t>(end - start), ZVH_BITMAP_PIXELS);
    std::memcpy(start, bitmaps[bufferIndex][channel], pixels * sizeof(uint16_t));
    if (waveform->waveformCount() > 0)
        waveform->setHoldsData(0, true);
    waveform->setAccumulatedCount(waveform->accumulatedCount() + 1);
    ++bitmapMoves;
}

void zvhClearFlagsIfReset()
{
    if (!resetPending)
        return;
    resetPending = false;
    acqCount = 0;
}

void updateZvhAcqInfo() { ++acqCount; }

bool zvhEnabled() { return enabled.load(); }
int32_t zvhBufferIndex() { return bufferIndex; }
int32_t zvhReadiesSent() { return readiesSent.load(); }
int32_t zvhAbortsSentToDisplay() { return abortsToDisplay.load(); }
int32_t zvhAbortsAnsweredHere() { return abortsHere.load(); }
int32_t zvhBitmapMoves() { return bitmapMoves.load(); }
int32_t zvhDueBuffers() { return dueBuffers.load(); }

SHELL_VAR(zvhManualXfer);
SHELL_VAR(zvhSlotUpdatesEnabled);
SHELL_FUNC(zvhReadiesSent);
SHELL_FUNC(zvhBitmapMoves);
SHELL_FUNC(zvhDueBuffers);
SHELL_FUNC(zvhAbortsSentToDisplay);
SHELL_FUNC(zvhAbortsAnsweredHere);
