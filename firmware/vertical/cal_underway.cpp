/*
 * Holds one process-wide atomic flag, so tasks other than the calibrating one can poll it without
 * a lock.
 */
#include "vertical/cal_underway.h"

#include <atomic>

#include "shellSym.h"

namespace {
std::atomic<bool> underway{false};
}  // namespace

bool calIsUnderway() { return underway.load(std::memory_order_acquire); }

void announceCalStart() { underway.store(true, std::memory_order_release); }

void announceCalComplete() { underway.store(false, std::memory_order_release); }

SHELL_FUNC(calIsUnderway);
