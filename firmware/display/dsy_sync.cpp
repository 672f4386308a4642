// The least display executor: each sync copies its item's received record into
// the display's working record; the trace sync works through the changed-trace
// bits of the copy it received. Runs in the display net manager's task, after the
// list is released.
#include "display/dsy_sync.h"

#include <cstdlib>
#include <cstring>

#include "display/dsy_net_mgr.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_trace_record.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

volatile int32_t dsySyncingDoneCount = 0;

namespace {

void* workingRecords[DSY_ITEMS] = {};

typedef void (*DsySyncFn)(int32_t identifier, void* received);

struct SyncRange {
    int32_t first;
    int32_t count;
    DsySyncFn sync;
};

const SyncRange kSyncs[] = {
    {DSY_TRACE_ITEM, 1, &dsySyncTD},
    {DSY_GLOBAL_MODES_ITEM, 1, &dsySyncGM},
    {DSY_ACQ_MODE_ITEM, 1, &dsySyncAcqMode},
    {DSY_HISTO_MODE_ITEM, 1, &dsySyncHistoMode},
    {DSY_TRIG_LEVEL_ITEM, 1, &dsySyncTrigLevel},
    {DSY_TRACE_VLIMIT_ITEM, 1, &dsySyncTraceVLimit},
    {DSY_MEAS_ANNO_ITEM, 1, &dsySyncAnnotation},
    {DSY_MASK_DEFINE_ITEM, 1, &dsySyncMaskParams},
    {DSY_MASK_BND_BLK_FIRST_ITEM, DSY_MASK_BND_BLK_ITEMS, &dsySyncMaskVertices},
    {DSY_AUTOSET_ITEM, 1, &dsySyncAutosetStat},
    {DSY_USER_PALETTE_ITEM, 1, &dsySyncGM},
    {DSY_ZOOM_GENERAL_ITEM, 1, &dsySyncZmGen},
    {DSY_ZOOM_WAVEFORM_FIRST_ITEM, DSY_ZOOM_WAVEFORM_ITEMS, &dsySyncZmWfm},
    {DSY_ZOOM_MULTI_FIRST_ITEM, DSY_ZOOM_MULTI_ITEMS, &dsySyncZmMulti},
    {DSY_CURSOR_GENERAL_ITEM, 1, &dsySyncCursorGen},
    {DSY_CURSOR_POS_ITEM, 1, &dsySyncCursorPos},
    {DSY_SPECTRAL_GATE_ITEM, 1, &dsySyncSpectralGates},
    {DSY_MASK_TEST_MODE_ITEM, 1, &dsySyncMaskTestMode},
};

DsySyncFn syncOf(int32_t identifier)
{
    for (const SyncRange& r : kSyncs)
        if (r.first <= identifier && identifier < r.first + r.count)
            return r.sync;
    return nullptr;
}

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
void dsySyncAcqMode(int32_t identifier, void* received) { dsyCopyToWorking(identifier, received); }

void dsySyncTD(int32_t identifier, void* received)
{
    auto* in = static_cast<DsyTraceRecord*>(received);
    auto* working = static_cast<DsyTraceRecord*>(dsyWorkingRecord(identifier));
    // The mapper never clears its mask: take each bit of this copy once.
    for (int wfm = 0; wfm < DSY_TRACE_WAVEFORMS; ++wfm) {
        const auto bit = static_cast<uint16_t>(1u << wfm);
        if ((in->changedTraces & bit) == 0)
            continue;
        in->changedTraces = static_cast<uint16_t>(in->changedTraces & ~bit);
        if (working->traceState[wfm] != in->traceState[wfm])
            working->traceState[wfm] = in->traceState[wfm];
    }
    std::memcpy(working->activation, in->activation, sizeof working->activation);
    working->changedTraces = 0;
}

void dsySyncGM(int32_t identifier, void* received) { dsyCopyToWorking(identifier, received); }
void dsySyncTrigLevel(int32_t identifier, void* received) { dsyCopyToWorking(identifier, received); }
void dsySyncCursorGen(int32_t identifier, void* received) { dsyCopyToWorking(identifier, received); }
void dsySyncCursorPos(int32_t identifier, void* received) { dsyCopyToWorking(identifier, received); }
void dsySyncSpectralGates(int32_t identifier, void* received) { dsyCopyToWorking(identifier, received); }
void dsySyncHistoMode(int32_t identifier, void* received) { dsyCopyToWorking(identifier, received); }
void dsySyncMaskParams(int32_t identifier, void* received) { dsyCopyToWorking(identifier, received); }
void dsySyncMaskVertices(int32_t identifier, void* received) { dsyCopyToWorking(identifier, received); }
void dsySyncAutosetStat(int32_t identifier, void* received) { dsyCopyToWorking(identifier, received); }
void dsySyncTraceVLimit(int32_t identifier, void* received) { dsyCopyToWorking(identifier, received); }
void dsySyncZmGen(int32_t identifier, void* received) { dsyCopyToWorking(identifier, received); }
void dsySyncZmWfm(int32_t identifier, void* received) { dsyCopyToWorking(identifier, received); }
void dsySyncZmMulti(int32_t identifier, void* received) { dsyCopyToWorking(identifier, received); }
void dsySyncAnnotation(int32_t identifier, void* received) { dsyCopyToWorking(identifier, received); }

void dsySyncingDone() { dsySyncingDoneCount = dsySyncingDoneCount + 1; }

void dsyExecutorProcessChanges(const int32_t* ids, int32_t count)
{
    for (int32_t k = 0; k < count; ++k) {
        DsySyncFn sync = syncOf(ids[k]);
        if (sync != nullptr)   // element 0 carries the transaction identifier
            sync(ids[k], dsyReceivedRecord(ids[k]));
    }
    dsySyncingDone();
}

SHELL_VAR(dsySyncingDoneCount);
