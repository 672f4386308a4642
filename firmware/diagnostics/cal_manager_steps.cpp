#include "diagnostics/cal_manager_steps.h"

#include <atomic>
#include <ctime>

#include "shellSym.h"

namespace {
std::atomic<CalPhaseCalFn> phaseCalStep{nullptr};
std::atomic<CalDisplayStepFn> displayInit{nullptr};
std::atomic<CalDisplayStepFn> displayApply{nullptr};
std::atomic<CalGmtClockFn> gmtClock{nullptr};
}  // namespace

void calSetPhaseCalStep(CalPhaseCalFn fn) { phaseCalStep.store(fn); }

int32_t runPhaseCal()
{
    const CalPhaseCalFn fn = phaseCalStep.load();
    return fn != nullptr ? fn(0) : -1;
}

void calSetDisplayCleanupSteps(CalDisplayStepFn init, CalDisplayStepFn applyNextRegs)
{
    displayInit.store(init);
    displayApply.store(applyNextRegs);
}

void dsyCleanup()
{
    if (const CalDisplayStepFn init = displayInit.load())
        init();
    if (const CalDisplayStepFn apply = displayApply.load())
        apply();
}

void calSetGmtClock(CalGmtClockFn fn) { gmtClock.store(fn); }

uint32_t calGmtSeconds()
{
    const CalGmtClockFn fn = gmtClock.load();
    return fn != nullptr ? fn() : static_cast<uint32_t>(std::time(nullptr));
}

SHELL_FUNC(runPhaseCal);
SHELL_FUNC(dsyCleanup);
