#include "display/dsy_acq_reset.h"

#include <atomic>

#include "display/dsy_planes.h"
#include "display/dsy_trace_pipeline.h"
#include "shellSym.h"

namespace {
// Told from the acquisition executor's task, read by the display executor's.
std::atomic<int32_t> resetsTold{0};
std::atomic<int32_t> resetsPending{0};
std::atomic<bool> persistenceClear{false};
}  // namespace

void dsyAcqReset(int32_t)
{
    persistenceClear.store(true);
    resetsPending.store(0);
    resetsTold.fetch_add(1);
    // The display skids over the frames still in flight, treated as persistence off.
    ldsyResetPendingCount = 0;
    dsySkidIsOver = 0;
    dsyAcqResetOccurred = 4;
    dsyWfmStateCacheInitNeeded = 1;
}

void dsyAcqResetPending()
{
    resetsPending.fetch_add(1);
    ldsyResetPendingCount = ldsyResetPendingCount + 1;
}

int32_t dsyAcqResetCount() { return resetsTold.load(); }
int32_t dsyAcqResetsPending() { return resetsPending.load(); }
bool dsyPersistenceClearArmed() { return persistenceClear.load(); }

SHELL_FUNC(dsyAcqResetCount);
SHELL_FUNC(dsyAcqResetsPending);
