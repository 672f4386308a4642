#include "mathmeas/compiler/meas_rate.h"

#include <atomic>

#include "mathmeas/compiler/math_resources.h"
#include "shellSym.h"

uint32_t measFastRateSlots = 0;
uint32_t measSlowRateSlots = 0;

namespace {

constexpr uint32_t kOn = 0x00268004u;

// The mapper's task reads the sets while "tmgr" writes them.
void recompute(const MeasRateInputs& in)
{
    uint32_t fast = 0, slow = 0;
    for (int k = 1; k <= 8; ++k) {
        if (in.displayStates[k] != kOn || in.activation[MATH_ACTIVATION_MEAS_FIRST + k - 1] == 0)
            continue;
        if (k == in.annotated)
            fast |= 1u << k;
        else
            slow |= 1u << k;
    }
    std::atomic_ref<uint32_t>(measFastRateSlots).store(fast);
    std::atomic_ref<uint32_t>(measSlowRateSlots).store(slow);
}

}  // namespace

void measAnnotationChangedMeasRate(const MeasRateInputs& in)
{
    recompute(in);
}

// A math switched on or off takes the measurements that read it with it; their
// activation already follows, so every slot is looked at again.
void measMathStateChangedMeasRate(int32_t, const MeasRateInputs& in)
{
    recompute(in);
}

void measStatisticModeChangedMeasRate(const MeasRateInputs& in)
{
    recompute(in);
}

SHELL_VAR(measFastRateSlots);
SHELL_VAR(measSlowRateSlots);
