/*
 * Computes running averages, extremes, integrals and differences one sample at a time on an
 * execution stack. A per-acquisition call first sets the hold flag, counts, weights or intervals
 * that the sample steps then read, so it has to come before the first sample. Averages and
 * extremes fold each operand into an accumulator popped from the stack and write the result back
 * to it, whereas integrals and differences carry their previous sample in the body object. The
 * create functions at the end allocate the bodies and publish them through global pointers.
 */
#include "mathmeas/runtime/bodies/mathmeas_accumulating_bodies.h"

#include <cmath>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "shellSym.h"
#include "waveform/wfm_facade.h"

// These pointers stay null until the matching create function below has run.
MathMeasTokenCodeBody* ptcbMathMeasConstMinMaxAvg = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarAvg = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorAvg = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarMin = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorMin = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarMax = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorMax = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarIntg = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorIntg = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarDiff = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorDiff = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasFilter = nullptr;

namespace {

// Only the SC_NULL class counts as missing here; other special classes go through the sums and
// comparisons like ordinary numbers.
bool isNaN(double x) { return conversionsFpCode(x) == SC_NULL; }

// What the environment says about this run: the status-change word and the
// highest acquisition counter of the sources.
struct RunNews {
    uint32_t status;
    uint64_t latest;
};
RunNews runNews(const SnipletContext& context)
{
    MathMeas_Environment* env = context.pCurrentEnvironment;
    // Zeros for both fields make frame 0 hold: there are no reset bits, and a counter of 0 is
    // never above the last one seen.
    if (env == nullptr)
        return {0, 0};
    return {env->getStatusChangeInfo(), env->getPersistentContext()->highestAcqCounter};
}

// Frame 0 decides whether the run brings data; later frames keep its decision.
template <typename Fold>
void decideHoldAndReset(Fold& body, const SnipletContext& context, const RunNews& news)
{
    body.ulResetBits = news.status & MATHMEAS_AVG_RESET_BITS;
    // The callers store the new counter after this call, so deciding again in frame 1 would find
    // nothing newer and hold wrongly. With last counter 7, a latest of 7 holds and 8 does not; a
    // reset lifts the hold at 7 too, but the no-new-data bit holds even alongside a reset.
    if (context.ulFrame == 0)
        body.lHoldResult = ((news.status & MATHMEAS_AVG_NO_NEW_DATA) != 0 ||
                            (body.ulResetBits == 0 && news.latest <= body.ullLastAcquisition))
                               ? 1
                               : 0;
}

double sampleInterval(const SnipletContext& context)
{
    // Without a target the interval is 0, which makes the vector integral stay at 0.
    return context.pwfTarget != nullptr ? context.pwfTarget->getImplicitDimensionScale(0, 0) : 0.0;
}

}  // namespace

SnipletContext& MathMeasAvg::scInitializePerAcq(SnipletContext& context)
{
    const RunNews news = runNews(context);
    uint32_t n = context.pCurrentEnvironment != nullptr ? context.pCurrentEnvironment->getAverage() : 1;
    // A count of 0 would never leave 0 and weigh by infinity: it means one.
    if (n == 0)
        n = 1;
    // This compares against the counter of the previous run, so it must come before
    // ullLastAcquisition is overwritten below.
    decideHoldAndReset(*this, context, news);
    uint32_t base = ulResetBits != 0 ? 0 : ulAcqCount;
    if (lHoldResult == 0 && base < n)
        ++base;
    // With n = 4 successive acquisitions count 1, 2, 3, 4, 4 and weigh 1, 1/2, 1/3, 1/4, 1/4: a
    // plain mean at first, then an exponential one. Lowering n cuts a larger count down at once.
    ulAcqCount = base < n ? base : n;
    // A hold before any data leaves the count at 0 and the weight infinite; the fold does not use
    // the weight while holding.
    dAvgWeight = 1.0 / static_cast<double>(ulAcqCount);
    ullLastAcquisition = news.latest;
    return context;
}

SnipletContext& MathMeasAvg::scGenericAvgFn(SnipletContext& context)
{
    MathMeasStack* stack = context.pExecutionStack;
    // The accumulator lies on top of the operand, so the order of these two pops matters.
    GenericResourceAdaptor* accumulator = stack->pgraPop();
    GenericResourceAdaptor* operand = stack->pgraPop();
    const double x = operand->getValue();
    // After a reset the old accumulator value is ignored, and a run that also holds writes 0 back.
    const double prev = ulResetBits != 0 ? 0.0 : accumulator->getValue();
    double y;
    if (lHoldResult == 1)
        y = prev;
    else if (ulAcqCount == 1)
        y = x;
    else {
        // Moves prev towards x by the weight: prev 2, x 5 and weight 1/3 give 3.
        y = std::fma(x - prev, dAvgWeight, prev);
        // A non-finite average restarts from the operand only when the previous
        // result already was of that class; otherwise the previous one stays.
        const SampleCode code = conversionsFpCode(y);
        // A null operand after a valid 3 leaves 3 in place; a valid 5 after a null average
        // replaces it, since the null would otherwise never go away.
        if (code != SC_VALID)
            y = conversionsFpCode(prev) == code ? x : prev;
    }
    stack->push(accumulator->setValue(y));
    return context;
}

SnipletContext& MathMeasMinMax::scInitializePerAcq(SnipletContext& context)
{
    const RunNews news = runNews(context);
    decideHoldAndReset(*this, context, news);
    // A count of 1 makes extremeStep take the operand outright. On wrap-around 0 becomes 2,
    // because leaving it at 0 would bring the next run to 1 and throw away the extreme so far.
    if (ulResetBits != 0)
        ulAcqCount = 1;
    else if (++ulAcqCount == 0)
        ulAcqCount = 2;
    ullLastAcquisition = news.latest;
    return context;
}

namespace {
// The callable says whether the operand displaces the stored extreme. Nulls are sorted out before
// it is asked, because a comparison with NaN is false: a stored NaN would never give way to a
// valid operand.
template <typename Better>
SnipletContext& extremeStep(MathMeasMinMax& body, SnipletContext& context, Better better)
{
    MathMeasStack* stack = context.pExecutionStack;
    GenericResourceAdaptor* accumulator = stack->pgraPop();
    GenericResourceAdaptor* operand = stack->pgraPop();
    const double x = operand->getValue();
    const double prev = body.ulResetBits != 0 ? 0.0 : accumulator->getValue();
    double y;
    if (body.lHoldResult == 1)
        y = prev;
    else if (body.ulAcqCount == 1)
        y = x;
    else if (isNaN(x))
        y = prev;
    else if (isNaN(prev))
        y = x;
    else
        y = better(x, prev) ? x : prev;
    stack->push(accumulator->setValue(y));
    return context;
}
}  // namespace

SnipletContext& MathMeasMinMax::scGenericMinFn(SnipletContext& context)
{
    // The comparison is strict, so on a tie the stored value stays; the maximum does the same.
    return extremeStep(*this, context, [](double x, double prev) { return x < prev; });
}
SnipletContext& MathMeasMinMax::scGenericMaxFn(SnipletContext& context)
{
    return extremeStep(*this, context, [](double x, double prev) { return x > prev; });
}

SnipletContext& MathMeasIntg::step(SnipletContext& context)
{
    MathMeasStack* stack = context.pExecutionStack;
    const double x = stack->pgraPop()->getValue();
    // Frame 0 relies on scInitializePerAcq for its zeros; later frames clear the state themselves
    // at their first sample.
    if (context.ulSampleIndex == 0 && context.ulFrame != 0) {
        dIntegral = 0.0;
        dPrevious = 0.0;
    }
    // A null is passed on but kept out of the state, since adding it would turn the rest of the
    // frame into nulls. The next valid sample pairs with the last valid one.
    if (isNaN(x)) {
        stack->push(x);
        return context;
    }
    // With a half interval of 0.05, samples 2 and 4 give 0.05 * 2 = 0.1 and then 0.1 + 0.05 * 6 =
    // 0.4.
    dIntegral = std::fma(x + dPrevious, dHalfInterval, dIntegral);
    dPrevious = x;
    stack->push(dIntegral);
    return context;
}

SnipletContext& MathMeasScalarIntg::scInitializePerAcq(SnipletContext& context)
{
    dIntegral = 0.0;
    dPrevious = 0.0;
    // One fiftieth of a horizontal division of the math waveform.
    const double scale = context.pCurrentEnvironment != nullptr ? context.pCurrentEnvironment->getMathHorzScale() : 0.0;
    // A scale of 0.001 gives a step of 0.00002 and a half interval of 0.00001.
    dHalfInterval = scale * 0.5 / 50.0;
    return context;
}

SnipletContext& MathMeasVectorIntg::scInitializePerAcq(SnipletContext& context)
{
    dIntegral = 0.0;
    dPrevious = 0.0;
    dHalfInterval = 0.5 * sampleInterval(context);
    return context;
}

// A constant has slope 0 whatever its value, but the operand must still be popped to keep the
// stack level.
SnipletContext& MathMeasScalarDiff::scThreaded(SnipletContext& context)
{
    context.pExecutionStack->pgraPop();
    context.pExecutionStack->push(0.0);
    return context;
}

SnipletContext& MathMeasVectorDiff::scInitializePerAcq(SnipletContext& context)
{
    const double dt = sampleInterval(context);
    // Without a target the interval is 0, so the rate is set to 0 to avoid an infinite one.
    dRate = context.pwfTarget != nullptr ? 1.0 / dt : 0.0;
    dPrevious = 0.0;
    return context;
}

SnipletContext& MathMeasVectorDiff::scThreaded(SnipletContext& context)
{
    MathMeasStack* stack = context.pExecutionStack;
    const double x = stack->pgraPop()->getValue();
    if (context.ulSampleIndex == 0 && context.ulFrame != 0)
        dPrevious = 0.0;
    if (isNaN(x)) {
        stack->push(x);
        return context;
    }
    // At an interval of 0.5 the rate is 2, so samples 3 and 4 give 6 and then 2; the first is
    // measured from 0.
    stack->push((x - dPrevious) * dRate);
    dPrevious = x;
    return context;
}

// The constant body keeps no state between acquisitions, so its mask omits the per-acquisition
// pass.
MathMeasTokenCodeBody* MathMeasCreateConstMinMaxAvgCB() { return ptcbMathMeasConstMinMaxAvg = new MathMeasConstMinMaxAvg(MATHMEAS_PLAIN_FUNCTION_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateScalarAvgCB() { return ptcbMathMeasScalarAvg = new MathMeasScalarAvg(MATHMEAS_ACCUMULATING_SCALAR_CAPABILITIES); }
// The vector masks leave out the non-threaded pass, which the vector classes do not override.
MathMeasTokenCodeBody* MathMeasCreateVectorAvgCB() { return ptcbMathMeasVectorAvg = new MathMeasVectorAvg(MATHMEAS_ACCUMULATING_VECTOR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateScalarMinCB() { return ptcbMathMeasScalarMin = new MathMeasScalarMin(MATHMEAS_ACCUMULATING_SCALAR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateVectorMinCB() { return ptcbMathMeasVectorMin = new MathMeasVectorMin(MATHMEAS_ACCUMULATING_VECTOR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateScalarMaxCB() { return ptcbMathMeasScalarMax = new MathMeasScalarMax(MATHMEAS_ACCUMULATING_SCALAR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateVectorMaxCB() { return ptcbMathMeasVectorMax = new MathMeasVectorMax(MATHMEAS_ACCUMULATING_VECTOR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateScalarIntgCB() { return ptcbMathMeasScalarIntg = new MathMeasScalarIntg(MATHMEAS_ACCUMULATING_SCALAR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateVectorIntgCB() { return ptcbMathMeasVectorIntg = new MathMeasVectorIntg(MATHMEAS_ACCUMULATING_VECTOR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateScalarDiffCB() { return ptcbMathMeasScalarDiff = new MathMeasScalarDiff(MATHMEAS_PLAIN_FUNCTION_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateVectorDiffCB() { return ptcbMathMeasVectorDiff = new MathMeasVectorDiff(MATHMEAS_ACCUMULATING_VECTOR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateFilterCB() { return ptcbMathMeasFilter = new MathMeasFilter(MATHMEAS_FILTER_CAPABILITIES); }

void MathMeasCreateAvgCB()
{
    MathMeasCreateConstMinMaxAvgCB();
    MathMeasCreateScalarAvgCB();
    MathMeasCreateVectorAvgCB();
    MathMeasCreateScalarMinCB();
    MathMeasCreateVectorMinCB();
    MathMeasCreateScalarMaxCB();
    MathMeasCreateVectorMaxCB();
}

void MathMeasCreateIntgCB()
{
    MathMeasCreateScalarIntgCB();
    MathMeasCreateVectorIntgCB();
}

// FILTER belongs to none of the three group functions and needs its own create call.
void MathMeasCreateDiffCB()
{
    MathMeasCreateScalarDiffCB();
    MathMeasCreateVectorDiffCB();
}

// These entries name the same twelve globals that are defined at the top.
SHELL_VAR(ptcbMathMeasConstMinMaxAvg);
SHELL_VAR(ptcbMathMeasScalarAvg);
SHELL_VAR(ptcbMathMeasVectorAvg);
SHELL_VAR(ptcbMathMeasScalarMin);
SHELL_VAR(ptcbMathMeasVectorMin);
SHELL_VAR(ptcbMathMeasScalarMax);
SHELL_VAR(ptcbMathMeasVectorMax);
SHELL_VAR(ptcbMathMeasScalarIntg);
SHELL_VAR(ptcbMathMeasVectorIntg);
SHELL_VAR(ptcbMathMeasScalarDiff);
SHELL_VAR(ptcbMathMeasVectorDiff);
SHELL_VAR(ptcbMathMeasFilter);
