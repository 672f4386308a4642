/*
 * Puts the min/max pairs of a vector waveform into a fixed order, larger value first, and makes a
 * pair wholly null if either half is. mathEnvReorder does this in place for each frame, after
 * asserting float data stored as pairs. The point density of the surrogate is simply read from its
 * waveform.
 */
#include "mathmeas/conversions/mathmeas_vector_surrogate.h"

#include <cmath>
#include <limits>

#include "mathmeas/runtime/mathmeas_assert.h"
#include "waveform/wfm_facade.h"

#define SURROGATE_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_conversions", expr)
// With the text of the board's one-selector calls.
#define SURROGATE_ASSERT_AS(expr, text)                                                             \
    ((expr) ? static_cast<void>(0)                                                                  \
            : __assert("Assertion failed: " text ", file mathmeas/mathmeas_conversions, line "      \
                       SYS_ASSERT_STR(__LINE__) "\n"))

template <int N>
uint32_t VectorSurrogate<N>::pointDensity() const
{
    return wfm->getImplicitDimensionUserViewPointDensity(0, 0);
}

// The member body lives in this source file, so another column count needs its own instantiation
// here.
template class VectorSurrogate<500>;

void mathEnvReorder(WfmFacade* pwWfm, uint32_t frames)
{
    if (pwWfm->getWaveformDataType(0) != WFMDATA_VECTOR)
        return;
    SURROGATE_ASSERT_AS(pwWfm->getExplicitDimensionFormat(0, 0) == EXPLICIT_FP32,
                        "pwWfm->getExplicitDimensionFormat() == EXPLICIT_FP32");
    SURROGATE_ASSERT_AS(pwWfm->getExplicitDimensionStorageType(0, 0) == EXPLICIT_MIN_MAX,
                        "pwWfm->getExplicitDimensionStorageType() == EXPLICIT_MIN_MAX");
    // Frame 0 sets the size that all frames must match, margins included.
    const uint32_t bytes = pwWfm->getPostChargeStopOffsetInBytes(0, 0) - pwWfm->getCurvePreChargeOffsetInBytes(0, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The frames of a segmented set are the curves of its record.
    for (uint32_t f = 0; f < frames; ++f) {
        const uint32_t frameBytes =
            pwWfm->getPostChargeStopOffsetInBytes(f, 0) - pwWfm->getCurvePreChargeOffsetInBytes(f, 0);
        SURROGATE_ASSERT(frameBytes == bytes);
        auto* pair = reinterpret_cast<float*>(static_cast<char*>(pwWfm->getBegOfCurveStorage(f, 0)) +
                                              pwWfm->getCurvePreChargeOffsetInBytes(f, 0));
        // A pair is two 4-byte floats, so 4000 bytes hold 500 pairs.
        for (uint32_t k = 0; k < bytes / 8; ++k, pair += 2) {
            // Nulls are handled before ordering, because comparisons with NaN are false and would
            // leave a half-null pair. Otherwise (1.0, 3.0) becomes (3.0, 1.0).
            if (conversionsFpCode(pair[1]) == SC_NULL)
                pair[0] = nan;
            else if (conversionsFpCode(pair[0]) == SC_NULL)
                pair[1] = nan;
            else if (pair[1] > pair[0])
                std::swap(pair[0], pair[1]);
        }
    }
}
