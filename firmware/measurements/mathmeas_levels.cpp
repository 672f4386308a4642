// Levels of the measurement library: the middle of the extremes, the top and
// base by the environment's high-low method and tracking, and the reference
// levels through which the crossings are timed.
#include <cmath>
#include <cstdint>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "measurements/mathmeas_statcross.h"
#include "measurements/meas_library.h"
#include "platform/log/sys_assert.h"

#define LEVELS_ASSERT(expr)                                                                        \
    ((expr) ? static_cast<void>(0)                                                                 \
            : __assert("Assertion failed: " #expr ", file measurements/mathmeas_measurements, line " \
                       SYS_ASSERT_STR(__LINE__) "\n"))

namespace {

constexpr bool levelQualValid(Qual q) { return q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH; }

// The reference methods the database hands through as its own enumerators.
constexpr uint32_t kRefHighDelta = 0x00694004;
constexpr uint32_t kRefLowDelta = 0x00698004;

}  // namespace

double Measurements::meas_mid(Qual* qual)
{
    Qual qMax = QUAL_NOTYETCOMPUTED, qMin = QUAL_NOTYETCOMPUTED;
    const double max = obtain(MEAS_MAXVALID, qMax);
    const double min = obtain(MEAS_MINVALID, qMin);
    const double v = (max + min) / 2.0;
    const Qual q = qMax == QUAL_CLIP_POSITIVE && qMin == QUAL_CLIP_NEGATIVE ? QUAL_CLIP_BOTH : addQFn(qMin, qMax);
    store(MEAS_MID, v, q);
    *qual = q;
    return v;
}

double Measurements::levelOf(bool top, Qual* qual)
{
    const MathMeas_MeasName name = top ? MEAS_HIGH : MEAS_LOW;
    if (penvEnvironment == nullptr) {
        store(name, dblNAN(), QUAL_SYSTEM_ERROR);
        *qual = QUAL_SYSTEM_ERROR;
        return dblNAN();
    }
    const HL_Method method = top ? penvEnvironment->getHMethod() : penvEnvironment->getLMethod();
    Qual q = QUAL_NOTYETCOMPUTED;
    double v = dblNAN();
    switch (method) {
    case HL_AUTO:
        // A pulse takes the most frequent level, other signals the mean; an
        // untrusted peak gives way to the extremes.
        v = getSignalType() == 0 ? obtain(top ? MEAS_HISTHIGHMODE : MEAS_HISTLOWMODE, q)
                                 : obtain(top ? MEAS_HISTHIGHMEAN : MEAS_HISTLOWMEAN, q);
        if (q == QUAL_UNSTABLE_HISTOGRAM)
            v = obtain(top ? MEAS_MAXVALID : MEAS_MINVALID, q);
        break;
    case HL_HISTOGRAM: v = obtain(top ? MEAS_HISTHIGHMODE : MEAS_HISTLOWMODE, q); break;
    case HL_MEAN: v = obtain(top ? MEAS_HISTHIGHMEAN : MEAS_HISTLOWMEAN, q); break;
    case HL_MINMAX: v = obtain(top ? MEAS_MAXVALID : MEAS_MINVALID, q); break;
    case HL_NOT_TRACKED:
        v = top ? penvEnvironment->getUserHigh() : penvEnvironment->getUserLow();
        q = QUAL_GOOD;
        break;
    default: LEVELS_ASSERT(measurementFatalError("unknown HLmethod type\n", 0)); break;
    }
    store(name, v, q);
    *qual = q;
    return v;
}

double Measurements::meas_high(Qual* qual) { return levelOf(true, qual); }

double Measurements::meas_low(Qual* qual) { return levelOf(false, qual); }

double Measurements::meas_refLevels(Qual* qual)
{
    Qual qHigh = QUAL_NOTYETCOMPUTED, qLow = QUAL_NOTYETCOMPUTED;
    const double high = obtain(MEAS_HIGH, qHigh);
    const double low = obtain(MEAS_LOW, qLow);
    store(MEAS_refHigh, high, qHigh);
    store(MEAS_refLow, low, qLow);
    const Qual q = subQFn(qHigh, qLow);
    const double amplitude = levelQualValid(q) ? std::fabs(high - low) : dblNAN();
    store(MEAS_refAmplitude, amplitude, q);
    // The eye levels belong to the pixel-map libraries.
    for (MathMeas_MeasName n : {MEAS_pHiBit, MEAS_pLoBit})
        if (fetchMeasQuals(n) == QUAL_NOTYETCOMPUTED)
            store(n, dblNAN(), QUAL_NO_WAVEFORM);
    Qual qRef = QUAL_NOTYETCOMPUTED;
    if (penvEnvironment != nullptr)
        doref(MEAS_REFLEVEL, penvEnvironment->getMReferenceMethod(), penvEnvironment->getMAbs(),
              penvEnvironment->getMRel(), &qRef);
    else
        store(MEAS_REFLEVEL, dblNAN(), QUAL_SYSTEM_ERROR);
    *qual = q;
    return amplitude;
}

double Measurements::doref(MathMeas_MeasName name, uint32_t method, double absolute, double relative, Qual* qual)
{
    Qual q = QUAL_NOTYETCOMPUTED;
    double v = dblNAN();
    auto percent = [&] {
        Qual qa = QUAL_NOTYETCOMPUTED, ql = QUAL_NOTYETCOMPUTED;
        const double amplitude = obtain(MEAS_refAmplitude, qa);
        const double low = obtain(MEAS_refLow, ql);
        v = relative * amplitude + low;
        q = addQFn(qa, ql);
    };
    switch (method) {
    case HL_REF_PERCENT: percent(); break;
    case HL_REF_ABSOLUTE:
        v = absolute;
        q = QUAL_GOOD;
        break;
    case 2:
        if (name == MEAS_MREF || name == MEAS_REFLEVEL)
            v = obtain(MEAS_AOPT, q);
        else
            percent();
        break;
    case kRefHighDelta: v = absolute + obtain(MEAS_refHigh, q); break;
    case kRefLowDelta: v = absolute + obtain(MEAS_refLow, q); break;
    default: LEVELS_ASSERT(measurementFatalError("unknown refmethod type\n", 0)); break;
    }
    store(name, v, q);
    *qual = q;
    return v;
}

double Measurements::meas_href(Qual* qual)
{
    if (penvEnvironment == nullptr)
        return meas_stub(MEAS_HREF, qual);
    return doref(MEAS_HREF, penvEnvironment->getHReferenceMethod(), penvEnvironment->getHAbs(),
                 penvEnvironment->getHRel(), qual);
}

double Measurements::meas_mref(Qual* qual)
{
    if (penvEnvironment == nullptr)
        return meas_stub(MEAS_MREF, qual);
    return doref(MEAS_MREF, penvEnvironment->getMReferenceMethod(), penvEnvironment->getMAbs(),
                 penvEnvironment->getMRel(), qual);
}

double Measurements::meas_lref(Qual* qual)
{
    if (penvEnvironment == nullptr)
        return meas_stub(MEAS_LREF, qual);
    return doref(MEAS_LREF, penvEnvironment->getLReferenceMethod(), penvEnvironment->getLAbs(),
                 penvEnvironment->getLRel(), qual);
}
