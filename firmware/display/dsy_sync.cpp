// The display's settings syncs: each copies its item's received record into the
// display's working record and records its call; the trace sync works through the
// changed-trace bits of the copy it received and sets the trace-on flags from the
// states it takes. They run in the display executor's task.
#include "display/dsy_sync.h"

#include <cstdlib>
#include <cstring>

#include "display/dsy_draw.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_planes.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_trace_record.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

volatile int32_t dsySyncingDoneCount = 0;

namespace {

void* workingRecords[DSY_ITEMS] = {};

}  // namespace

void* dsyWorkingRecord(int32_t identifier)
{
    const int32_t index = dsyItemIndex(identifier);
    if (index < 0)
        return nullptr;
    void*& record = workingRecords[index];
    if (record == nullptr)
        record = std::calloc(1, static_cast<size_t>(dsyItemSize(identifier)));
    SYS_ASSERT(record != nullptr);
    return record;
}

void dsyCopyToWorking(int32_t identifier, const void* received)
{
    void* working = dsyWorkingRecord(identifier);
    SYS_ASSERT(working != nullptr && received != nullptr);
    std::memcpy(working, received, static_cast<size_t>(dsyItemSize(identifier)));
}

// The mapper's change mask was cleared in the fetch, under the list lock; the
// bits of this copy are the changes since the last delivery.
void dsySyncAcqMode(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncAcqMode", identifier);
    dsyCopyToWorking(identifier, received);
}

void dsySyncTD(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncTD", identifier);
    auto* in = static_cast<DsyTraceRecord*>(received);
    auto* working = static_cast<DsyTraceRecord*>(dsyWorkingRecord(identifier));
    bool wasLiveOn = false;
    for (int wfm = 0; wfm < 8; ++wfm)
        wasLiveOn = wasLiveOn || dsyTraceIsOn(wfm, 0) != 0;
    // The mapper never clears its mask: take each bit of this copy once.
    for (int wfm = 0; wfm < DSY_TRACE_WAVEFORMS; ++wfm) {
        const auto bit = static_cast<uint16_t>(1u << wfm);
        if ((in->changedTraces & bit) == 0)
            continue;
        in->changedTraces = static_cast<uint16_t>(in->changedTraces & ~bit);
        working->traceState[wfm] = in->traceState[wfm];
        dsySetTraceOn(wfm, in->traceState[wfm] == DSY_TRACE_STATE_ON);
    }
    std::memcpy(working->activation, in->activation, sizeof working->activation);
    working->changedTraces = 0;
    // The last channel or math trace went off: no live frame would replace the last
    // one shown, so the next frame end flushes it.
    bool liveOn = false;
    for (int wfm = 0; wfm < 8; ++wfm)
        liveOn = liveOn || dsyTraceIsOn(wfm, 0) != 0;
    if (wasLiveOn && !liveOn)
        dsyForceWfmFlush = 1;
}

void dsySyncGM(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncGM", identifier);
    dsyCopyToWorking(identifier, received);
}
void dsySyncTrigLevel(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncTrigLevel", identifier);
    dsyCopyToWorking(identifier, received);
}
void dsySyncCursorGen(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncCursorGen", identifier);
    dsyCopyToWorking(identifier, received);
}
void dsySyncCursorPos(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncCursorPos", identifier);
    dsyCopyToWorking(identifier, received);
}
void dsySyncSpectralGates(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncSpectralGates", identifier);
    dsyCopyToWorking(identifier, received);
}
void dsySyncHistoMode(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncHistoMode", identifier);
    dsyCopyToWorking(identifier, received);
}
void dsySyncMaskParams(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncMaskParams", identifier);
    dsyCopyToWorking(identifier, received);
}
void dsySyncMaskVertices(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncMaskVertices", identifier);
    dsyCopyToWorking(identifier, received);
}
void dsySyncAutosetStat(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncAutosetStat", identifier);
    dsyCopyToWorking(identifier, received);
}
void dsySyncTraceVLimit(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncTraceVLimit", identifier);
    dsyCopyToWorking(identifier, received);
}
void dsySyncZmGen(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncZmGen", identifier);
    dsyCopyToWorking(identifier, received);
}
void dsySyncZmWfm(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncZmWfm", identifier);
    dsyCopyToWorking(identifier, received);
}
void dsySyncZmMulti(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncZmMulti", identifier);
    dsyCopyToWorking(identifier, received);
}
void dsySyncAnnotation(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncAnnotation", identifier);
    dsyCopyToWorking(identifier, received);
}

void dsySyncingDone()
{
    dsyRecordCall("dsySyncingDone");
    dsyCommitStaticWfmRedraw();
    dsySyncingDoneCount = dsySyncingDoneCount + 1;
}

SHELL_VAR(dsySyncingDoneCount);
