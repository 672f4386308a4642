#include "diagnostics/cal_manager_steps.h"

#include <atomic>

#include "shellSym.h"

namespace {
std::atomic<CalPhaseCalFn> phaseCalStep{nullptr};
}  // namespace

void calSetPhaseCalStep(CalPhaseCalFn fn) { phaseCalStep.store(fn); }

int32_t runPhaseCal()
{
    const CalPhaseCalFn fn = phaseCalStep.load();
    return fn != nullptr ? fn(0) : -1;
}

SHELL_FUNC(runPhaseCal);
