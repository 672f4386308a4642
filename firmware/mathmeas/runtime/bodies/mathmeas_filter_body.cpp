// FILTER: two cascaded boxcars of one odd width (a triangular response whose
// 10-90 % rise time is the requested one), after invalid samples are
// interpolated from their valid neighbours.
#include <cmath>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/runtime/bodies/mathmeas_accumulating_bodies.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "platform/log/sys_assert.h"
#include "waveform/wfm_facade.h"

namespace {

// The 10-90 % rise time of two cascaded boxcars, in boxcar widths (2 - 2 sqrt 0.2).
constexpr double kBoxcarRiseTime = 1.10557;

// Sample i counts from the pointer's startIndex; the value is returned and its validity comes back
// in code.
double unitsAt(SamplePtr<double>* source, uint32_t i, int32_t& code)
{
    return source->strategyGet()->derefSamplePtr(*source, source->startIndex + static_cast<int32_t>(i), code);
}

}  // namespace

// Moving average kept as a running sum over src[l] to src[r - 1], so the cost per sample does not
// grow with the width. src and dst must be different buffers, because src[l] is still read after
// dst at that index has been written.
void math_fsmoothFloatToFloat(const float* src, float* dst, uint32_t mode, uint32_t h, uint32_t n)
{
    if (n == 0)
        return;
    if (h == 0)
        h = 1;
    // Records under 4 samples have no room for a window: the pass copies.
    if (h >= n / 2)
        h = n / 2 > 0 ? n / 2 - 1 : 0;
    // The clamp above keeps w within n, so the first sum cannot read past src: n = 8 with h = 9
    // gives h = 3 and w = 7.
    const uint32_t w = 2 * h + 1;
    uint32_t lag;
    if (mode == MATHcentered)
        lag = h;
    else if (mode == MATHshifted)
        lag = 2 * h;
    else {
        __assert("Assertion failed: 0, file mathmeas/mathmeas_filter, line 258\n");
        // lag has no value on this branch, so the function must leave here; dst stays unwritten.
        return;
    }
    // k is the number of samples in the window at index 0: h + 1 when centered, 1 when shifted.
    // With h = 1, output 2 averages samples 1 to 3 when centered and 0 to 2 when shifted.
    const uint32_t k = w - lag;
    double sum = 0.0;
    for (uint32_t i = 0; i < k; ++i)
        sum += src[i];
    dst[0] = static_cast<float>(sum / k);
    uint32_t r = k;
    uint32_t l = 0;
    for (uint32_t i = 1; i < n; ++i) {
        if (r < n)
            sum += src[r++];
        if (i > lag)
            sum -= src[l++];
        // Dividing by the true count keeps the shorter windows at the ends correct averages.
        dst[i] = static_cast<float>(sum / (r - l));
    }
}

void math_fsmoothIdentity(SamplePtr<double>* source, float* dst, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        dst[i] = static_cast<float>(source->getValueAt(static_cast<int32_t>(i)));
}

void math_interpolateSampleToFloat(SamplePtr<double>* source, float* dst, uint32_t n)
{
    uint32_t i = 0;
    double last = 0.0;
    int32_t code = 0;
    for (; i < n; ++i) {
        last = unitsAt(source, i, code);
        dst[i] = static_cast<float>(last);
        if (code == SC_VALID)
            break;
    }
    // No valid sample: the raw values stay.
    if (i == n)
        return;
    // Leading invalid samples have no left neighbour, so they take the first valid value.
    for (uint32_t j = 0; j < i; ++j)
        dst[j] = static_cast<float>(last);
    uint32_t gap = 0;
    for (uint32_t j = i + 1; j < n; ++j) {
        const double v = unitsAt(source, j, code);
        if (code != SC_VALID) {
            ++gap;
            continue;
        }
        // Draws a straight line across the gap: last = 2, v = 8 and two invalid samples between
        // them give 4 and 6.
        for (uint32_t g = 1; g <= gap; ++g)
            dst[j - gap - 1 + g] = static_cast<float>(last + g * (v - last) / (gap + 1));
        dst[j] = static_cast<float>(v);
        last = v;
        gap = 0;
    }
    // A gap that runs to the end has no right neighbour and holds the last valid value; with gap 0
    // the loop does nothing.
    for (uint32_t j = n - gap; j < n; ++j)
        dst[j] = static_cast<float>(last);
}

uint32_t mathmeasFilterWidth(double risetime, double dt, uint32_t len)
{
    // A rise time of 11.0557 at dt = 1 gives x = 10, which the return below makes 11. A NaN fails
    // both comparisons and yields width 1. The caller must rule out len = 0, or len - 1 would
    // wrap.
    const double x = risetime / (dt * kBoxcarRiseTime);
    if (x > len)
        return len - 1;
    // No rise time (or none that makes sense): no smoothing.
    if (!(x > 0.0))
        return 1;
    // Setting the low bit makes the width odd, so a centered window has equal sides: 4.2 rounds to
    // 4 and becomes 5, 5 stays 5.
    return static_cast<uint32_t>(std::nearbyint(x)) | 1u;
}

SnipletContext& MathMeasFilter::scNonThreaded(SnipletContext& context)
{
    MathMeasStack* stack = context.pExecutionStack;
    GenericResourceAdaptor* output = stack->pgraPop();
    GenericResourceAdaptor* scratch = stack->pgraPop();
    GenericResourceAdaptor* source = stack->pgraPop();
    WfmFacade* o = output->pwfWfmFacadeGet();
    WfmFacade* t = scratch->pwfWfmFacadeGet();
    WfmFacade* s = source->pwfWfmFacadeGet();
    uint32_t len = o->getRecordLength(0, 0);
    uint32_t outSkip = 0;
    // Access mode 1 starts the source at its pre-charge points, 0 at its data;
    // either way source and output samples line up.
    unsigned char sourceMode = 0;
    // Charge points join the span only where both records have the same number of them: 1000
    // samples with 10 before and 5 after in each give 1015. If the leading counts differ, writing
    // starts past the output's own leading points.
    if (len == s->getRecordLength(0, 0)) {
        const uint32_t pre = o->getNumPreChargePoints(0, 0);
        if (pre == s->getNumPreChargePoints(0, 0)) {
            len += pre;
            sourceMode = 1;
        } else
            outSkip = pre;
        const uint32_t post = o->getNumPostChargePoints(0, 0);
        if (post == s->getNumPostChargePoints(0, 0))
            len += post;
    }
    MathMeas_Environment* env = context.pCurrentEnvironment;
    for (uint32_t f = 0; f < context.ulNumberOfFrames; ++f) {
        source->setRecordAccessInfo(sourceMode, f);
        auto* cursor = static_cast<SamplePtr<double>*>(source->pSamplePtrGet());
        auto* outStart = static_cast<float*>(o->getBegOfCurveStorage(f, 0));
        auto* tmp = static_cast<float*>(t->getBegOfCurveStorage(f, 0));
        // A span of no samples is left untouched.
        if (len == 0 || cursor == nullptr || outStart == nullptr || tmp == nullptr)
            continue;
        float* out = outStart + outSkip;
        // Without an environment the rise time is 0, the width becomes 1 and the frame is copied.
        const double risetime = env != nullptr ? env->getFilterRisetime() : 0.0;
        const uint32_t mode = env != nullptr ? env->getFilterMode() : MATHcentered;
        const uint32_t w = mathmeasFilterWidth(risetime, s->getImplicitDimensionScale(0, 0), len);
        // On this path invalid samples are not interpolated; they are stored as getValueAt returns
        // them.
        if (w <= 1) {
            math_fsmoothIdentity(cursor, out, len);
            continue;
        }
        math_interpolateSampleToFloat(cursor, out, len);
        // The smoother cannot work in place, so the first pass goes to scratch and the second
        // brings the result back to out; scratch needs room for len floats. In shifted mode each
        // pass delays the signal by w / 2 samples.
        math_fsmoothFloatToFloat(out, tmp, mode, w / 2, len);
        math_fsmoothFloatToFloat(tmp, out, mode, w / 2, len);
    }
    // The output adaptor goes back on the stack for the next body, also when there were no frames.
    stack->push(output);
    return context;
}
