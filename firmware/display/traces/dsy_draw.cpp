/*
 * Keeps two bounded histories under one lock, the waveform sets handed to the pipeline and the
 * calls made into the display, and turns static-redraw requests into a signal to the executor.
 * dsyProcessWfmSet passes its set to dsyRecordDrawnSet before it draws, and that adds to both
 * histories in one step; the query functions copy or scan what is still kept. The redraw flags lie
 * outside the lock: requests and reference switches pile up until the next
 * dsyCommitStaticWfmRedraw consumes them together.
 */
#include "display/dsy_draw.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <tuple>

#include "display/dsy_net_mgr.h"
#include "display/dsy_sync.h"
#include "display/dsy_trace_sup.h"
#include "display/records/dsy_items.h"
#include "executive/src/rtl_signal_bridge.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "waveform/wfm_facade.h"

volatile int32_t dsyWfmSetsDrawn = 0;
volatile int32_t dsyFrameEndCount = 0;
volatile int32_t dsyStaticWfmsReqd = 0;
volatile int32_t dsyStaticRedrawsSent = 0;

namespace {

constexpr int32_t kHistogramSlot = 22;

std::atomic<int32_t> refOnOffChanged{0};

std::mutex recordLock;
std::deque<DsyDrawnSet> drawn;
std::deque<DsyCall> calls;

}  // namespace

// Only the name's pointer is stored, so it must stay valid as long as the log does, as a string
// literal does.
void dsyRecordCall(const char* entry, int32_t identifier)
{
    std::lock_guard<std::mutex> hold(recordLock);
    calls.push_back({entry, identifier});
    if (calls.size() > DSY_CALLS_KEPT)
        calls.pop_front();
}

std::vector<DsyDrawnSet> dsyDrawnSets()
{
    std::lock_guard<std::mutex> hold(recordLock);
    return {drawn.begin(), drawn.end()};
}

std::vector<DsyCall> dsyCalls()
{
    std::lock_guard<std::mutex> hold(recordLock);
    return {calls.begin(), calls.end()};
}

int32_t dsyCallCount(const char* entry)
{
    std::lock_guard<std::mutex> hold(recordLock);
    int32_t n = 0;
    for (const DsyCall& c : calls)
        if (std::strcmp(c.entry, entry) == 0)
            ++n;
    return n;
}

int32_t dsyShowRepeatedDraws()
{
    std::lock_guard<std::mutex> hold(recordLock);
    // The set holds each slot and stamp combination once, so a waveform drawn three times with the
    // same stamps counts as two repeats.
    std::set<std::tuple<int32_t, uint64_t, uint64_t>> seen;
    int32_t repeated = 0;
    for (const DsyDrawnSet& set : drawn)
        for (const DsyDrawnWaveform& w : set.waveforms)
            if (!seen.insert({w.slotId, w.transactionId, w.acquisitionCounter}).second)
                ++repeated;
    return repeated;
}

void dsyClearRecords()
{
    std::lock_guard<std::mutex> hold(recordLock);
    drawn.clear();
    calls.clear();
}

// ---- Traces ----
void dsyReqStaticWfmRedraw() { dsyStaticWfmsReqd = 1; }

void dsyCommitStaticWfmRedraw()
{
    // Both flags are consumed even when nothing is sent, so a request made while no reference is
    // on is dropped. A switch sends regardless of refOn, because turning off the last reference
    // must also redraw the static set.
    const bool refOn = dsyRefPlaneActive();
    const bool requested = dsyStaticWfmsReqd != 0;
    const bool switched = refOnOffChanged.exchange(0) != 0;
    dsyStaticWfmsReqd = 0;
    if ((requested && refOn) || switched) {
        sendSdlSignalReqStaticWfms();
        dsyStaticRedrawsSent = dsyStaticRedrawsSent + 1;
    }
}

void dsyRefTraceSwitched() { refOnOffChanged = 1; }

int32_t dsyGroupOfGrant(const WfmFacade* waveform)
{
    if (waveform == nullptr)
        return -1;
    const int32_t slot = waveform->slotId();
    if (1 <= slot && slot <= 4)
        return 0;
    if (5 <= slot && slot <= 8)
        return 1;
    if (9 <= slot && slot <= 12)
        return 2;
    return slot == kHistogramSlot ? 3 : -1;
}

// ---- Drawing ----
// Records the set the pipeline draws (dsy_trace_pipeline.cpp).
void dsyRecordDrawnSet(int32_t count, WfmFacade* const* waveforms)
{
    DsyDrawnSet set;
    for (int32_t k = 0; k < count; ++k) {
        const WfmFacade* w = waveforms[k];
        DsyDrawnWaveform d{w->slotId(), w->transactionId(), w->acquisitionCounter(), 0, 0};
        // Only the first record is looked at, and an odd last byte is ignored: 1001 bytes count as
        // 500 samples.
        if (w->waveformCount() > 0) {
            const WfmFacade::WaveformRecord& r = w->waveformRecord(0);
            if (r.holdsData && r.curveBuffer != nullptr && r.curveBytes >= sizeof(int16_t)) {
                d.samples = static_cast<int32_t>(r.curveBytes / sizeof(int16_t));
                std::memcpy(&d.firstSample, r.curveBuffer, sizeof d.firstSample);
            }
        }
        set.waveforms.push_back(d);
    }
    {
        // The set is built before the lock is taken, to hold it briefly. The call is pushed
        // directly because dsyRecordCall would lock the same non-recursive mutex again and hang.
        std::lock_guard<std::mutex> hold(recordLock);
        drawn.push_back(std::move(set));
        if (drawn.size() > DSY_DRAWN_SETS_KEPT)
            drawn.pop_front();
        calls.push_back({"dsyProcessWfmSet", count});
        if (calls.size() > DSY_CALLS_KEPT)
            calls.pop_front();
    }
    dsyWfmSetsDrawn = dsyWfmSetsDrawn + 1;
}

int32_t dsyDrawnSamplesOfSlot(int32_t slotId)
{
    std::lock_guard<std::mutex> hold(recordLock);
    // Searching from the back finds the newest set first. A result of 0 means the waveform was
    // drawn without samples, unlike -1.
    for (auto set = drawn.rbegin(); set != drawn.rend(); ++set)
        for (const DsyDrawnWaveform& w : set->waveforms)
            if (w.slotId == slotId)
                return w.samples;
    return -1;
}

int32_t dsyDrawnAcqCounterOfSlot(int32_t slotId)
{
    std::lock_guard<std::mutex> hold(recordLock);
    for (auto set = drawn.rbegin(); set != drawn.rend(); ++set)
        for (const DsyDrawnWaveform& w : set->waveforms)
            if (w.slotId == slotId)
                return static_cast<int32_t>(w.acquisitionCounter & 0x7FFFFFFF);
    // Dropping the top bit keeps the result from going negative, so it can't be taken for the -1
    // below.
    return -1;
}

SHELL_VAR(dsyWfmSetsDrawn);
SHELL_VAR(dsyFrameEndCount);
SHELL_VAR(dsyStaticWfmsReqd);
SHELL_VAR(dsyStaticRedrawsSent);
SHELL_FUNC(dsyDrawnSamplesOfSlot);
SHELL_FUNC(dsyDrawnAcqCounterOfSlot);
SHELL_FUNC(dsyShowRepeatedDraws);
