#include "display/dsy_zvh.h"

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "display/dsy_pai_hooks.h"
#include "display/dsy_prellux.h"
#include "executive/src/rtl_signal_bridge.h"
#include "platform/hw/bus_access.h"
#include "platform/hw/pai.h"
#include "platform/hw/zvh_hw.h"
#include "platform/sys_log.h"
#include "shellSym.h"

int32_t dsyProcessZVHPad = 100;

namespace {

// The display image a transfer carries (the frame's composed bitmap), page aligned
// as the linked transfer's pages are.
constexpr int kImagePoints = 64;
constexpr size_t kImageAlign = 4096;
// Clears the image-done source and leaves every source unmasked.
constexpr UINT32 kAckImageDoneUnmask = 0x0400;

std::atomic<bool> transferRunning{false};
std::atomic<int32_t> setups{0};
std::atomic<int32_t> starts{0};
std::atomic<int32_t> ends{0};
std::atomic<int32_t> aborts{0};
std::atomic<int32_t> lastAbortReason{-1};
std::atomic<bool> hitsResetRequested{false};
// The bitmap buffer of the map in transfer (null: an image); its header probe.
std::atomic<void*> mapBuffer{nullptr};
std::atomic<int32_t> lastProbe{0};

UINT16* image()
{
    static UINT16* buffer = [] {
        auto* b = static_cast<UINT16*>(std::aligned_alloc(kImageAlign, kImageAlign));
        for (int k = 0; k < kImagePoints; ++k)
            b[k] = static_cast<UINT16>(k);
        return b;
    }();
    return buffer;
}

}  // namespace

int32_t dsyZVHActive() { return zvhHwRastersRunning() ? 1 : 0; }

void dsySetupForZVH()
{
    dsyPrelluxSetupEnableTx();
    ++setups;
    hitsResetRequested = true;
}

void dsyStartDIM()
{
    // The last transfer's channel is given back before a new one starts.
    if (paiBActive)
        paiAbortDmaToDsy();
    if (paiAActive)
        paiAbortDmaFromDemux();
    paiDIMEnable(1);
    paiEnableInterrupt(PAI_INT_DISPLAY);
    storeToPCI(DSY_BUS_BASE + 4 * DSY_INTR_MASK_WORD, kAckImageDoneUnmask);
    transferRunning = true;
    ++starts;
    // A fast raster map goes from the demuxes into the current bitmap buffer; without
    // the fast raster module the frame's composed image is sent.
    void* buffer = zvhHwBitmapBuffer();
    const int32_t words = dsyPrelluxMapWords();
    mapBuffer = buffer;
    const int started = buffer && words > 0 ? paiDmaFromDemuxLinked(buffer, words, 0)
                                            : paiDmaToDsyLinked(image(), kImagePoints, 0);
    if (started != 0) {
        transferRunning = false;
        SYS_logMsg("dsyStartDIM: the display-image transfer did not start\n");
        return;
    }
    // A transfer start leaves the mode; the display reports the end in it.
    localDIMEnable(1);
}

void dsyAbortDIM(int16_t reason)
{
    transferRunning = false;
    if (paiBActive)
        paiAbortDmaToDsy();
    paiDIMEnable(0);
    lastAbortReason = reason;
    ++aborts;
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
    if (void* map = mapBuffer.load())
        lastProbe = zvhHwProbe(map, dsyPrelluxRasters());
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

SHELL_VAR(dsyProcessZVHPad);
SHELL_FUNC(dsyZVHActive);
SHELL_FUNC(dsyDIMStarts);
SHELL_FUNC(dsyDIMEnds);
SHELL_FUNC(dsyDIMAborts);
SHELL_FUNC(dsyDIMLastAbortReason);
SHELL_FUNC(dsyDIMLastProbe);
