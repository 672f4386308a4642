/*
 * Admits or refuses a snapshot and clears its result array on admission; changes of activation are
 * simply handed on to the resource recount.
 */
#include "mathmeas/compiler/meas_activation.h"

#include "diagnostics/error_reporter.h"

namespace {

constexpr uint32_t kStart = 0x002B4004u, kStartComm = 0x011BC004u;
constexpr uint32_t kSourceNotActive = 102;

bool active(uint32_t source, const int16_t* activation)
{
    // measSourceRow gives -1 for a source outside the waveform list, such as the histogram, and
    // that must not reach the index.
    const int32_t row = measSourceRow(source);
    return row >= 0 && activation[row] != 0;
}

}  // namespace

int32_t setupForMeasSnapshot(uint32_t command, uint32_t source, const int16_t* activation, double* results)
{
    if ((command != kStart && command != kStartComm) || !active(source, activation))
        return 1;
    for (int i = 0; i < MEAS_SNAPSHOT_ENTRIES; ++i)
        results[i] = MEAS_NO_VALUE;
    return 0;
}

int32_t set_Meas_Histo_ZizIR_MaskC_ActivationState(int32_t, const MathResourceView& view)
{
    mathRecountResources(view);
    return 0;
}
