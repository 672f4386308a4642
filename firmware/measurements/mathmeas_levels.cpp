// Levels of the measurement library: the middle of the extremes, the top and
// base by the environment's high-low method and tracking, and the reference
// levels through which the crossings are timed.
#include <cmath>
#include <cstdint>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "measurements/mathmeas_histogrm.h"
#include "measurements/mathmeas_statcross.h"
#include "measurements/meas_library.h"
#include "measurements/mathmeas_NRZ_measurements.h"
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

// ---- Histogram levels ----

void Measurements::doHistogramStuff(unsigned char force)
{
    if (!force && fetchMeasQuals(MEAS_HISTLOWMODE) != QUAL_NOTYETCOMPUTED)
        return;
    Mathmeas_Histogram histogram(pconvConversion);
    doHistogramStuff(histogram);
}

bool Measurements::prepareHistogram(Mathmeas_Histogram& h, bool all, double& mid, double& criterion, double& lower,
                                    double& upper)
{
    Qual qMid = QUAL_NOTYETCOMPUTED, qFlags = QUAL_NOTYETCOMPUTED;
    mid = obtain(MEAS_MID, qMid);
    const auto flags = static_cast<int32_t>(obtain(MEAS_SAMPLECODE, qFlags));
    if (qMid == QUAL_NOTYETCOMPUTED || qMid > QUAL_CLIP_BOTH) {
        for (int n = MEAS_HISTLOWMODE; n <= MEAS_HISTBINSIZE; ++n)
            if (all || n <= MEAS_HISTHIGHMEAN || n == MEAS_HISTBINSIZE)
                store(static_cast<MathMeas_MeasName>(n), dblNAN(), qMid);
        return false;
    }
    int32_t first = 0, last = -1;
    gateRange(first, last);
    Qual qLo = QUAL_NOTYETCOMPUTED, qHi = QUAL_NOTYETCOMPUTED;
    const double lo = obtain(MEAS_MINVALID, qLo);
    const double hi = obtain(MEAS_MAXVALID, qHi);
    h.makeHistogram(flags, first, last, lo, qLo, hi, qHi);
    store(MEAS_HISTBINSIZE, h.unitsPerBin, QUAL_GOOD);
    criterion = getCriterion(h);
    lower = (flags & 1) ? -HUGE_VAL : h.lowLimit;
    upper = (flags & 4) ? HUGE_VAL : h.highLimit;
    return true;
}

void Measurements::doHistogramStuff(Mathmeas_Histogram& h)
{
    double mid = 0.0, criterion = 0.0, lower = 0.0, upper = 0.0;
    if (!prepareHistogram(h, false, mid, criterion, lower, upper))
        return;
    Qual q = QUAL_NOTYETCOMPUTED;
    double v = h.findMean(criterion, mid, lower, q, nullptr);
    store(MEAS_HISTLOWMEAN, v, q);
    v = h.findMean(criterion, mid, upper, q, nullptr);
    store(MEAS_HISTHIGHMEAN, v, q);
    v = h.findPeak(criterion, mid, lower, q, nullptr, nullptr);
    store(MEAS_HISTLOWMODE, v, q);
    v = h.findPeak(criterion, mid, upper, q, nullptr, nullptr);
    store(MEAS_HISTHIGHMODE, v, q);
}

// Twice the average count of an occupied bin, with a floor for a histogram
// whose values fill only a few bins.
double Measurements::getCriterion(Mathmeas_Histogram& h)
{
    const double n = h.totalCount();
    const double span = static_cast<double>(h.lastBin - h.firstBin + 1);
    const double q = static_cast<double>(h.quantitization());
    const double a = span > 1.0 ? 2.0 * n * q / span : 2.0 * n;
    const double b = 2.0 * n / (span + 515.0 / (4.0 * q)) + 8.0;
    return a > b ? a : b;
}

void Pixmap_Measurements::doHistogramStuff(unsigned char force)
{
    if (!force && fetchMeasQuals(MEAS_HISTLOWMODE) != QUAL_NOTYETCOMPUTED)
        return;
    Statware_Histogram histogram(pconvPixmap);
    doHistogramStuff(histogram);
}

void Pixmap_Measurements::doHistogramStuff(Statware_Histogram& h)
{
    Measurements::doHistogramStuff(static_cast<Mathmeas_Histogram&>(h));
}

double Pixmap_Measurements::getCriterion(Mathmeas_Histogram& h)
{
    int32_t n = (h.lastBin - h.firstBin + 1) / h.quantitization();
    if (h.counts[h.underRangeBin] != 0)
        ++n;
    if (h.counts[h.overRangeBin] != 0)
        ++n;
    return n == 0 ? dblNAN() : 2.0 * h.totalCount() / static_cast<double>(n);
}

void PixmapNRZ_Measurements::doHistogramStuff(unsigned char force)
{
    const Qual ratio = fetchMeasQuals(MEAS_HISTHILORATIO);
    if (!force && (ratio == QUAL_GOOD || ratio == fetchMeasQuals(MEAS_HISTHIGHSIGMA)))
        return;
    Statware_Histogram histogram(pconvPixmap);
    doHistogramStuff(histogram);
}

void PixmapNRZ_Measurements::doHistogramStuff(Statware_Histogram& h)
{
    double mid = 0.0, criterion = 0.0, lower = 0.0, upper = 0.0;
    if (!prepareHistogram(h, true, mid, criterion, lower, upper))
        return;
    // The eye's own mean splits its two levels better than the extremes do.
    Qual q = QUAL_NOTYETCOMPUTED;
    double split = h.findMean(criterion, lower, upper, q, nullptr);
    if (!levelQualValid(q))
        split = mid;
    uint64_t nLow = 0, nHigh = 0;
    double v = h.findMean(criterion, split, lower, q, &nLow);
    store(MEAS_HISTLOWMEAN, v, q);
    v = h.findMean(criterion, split, upper, q, &nHigh);
    store(MEAS_HISTHIGHMEAN, v, q);
    store(MEAS_HISTHILORATIO, nLow == 0 ? 1.0 : static_cast<double>(nHigh) / static_cast<double>(nLow), QUAL_GOOD);
    double mean = 0.0, sigma = 0.0;
    v = h.findPeak(criterion, split, lower, q, &mean, &sigma);
    store(MEAS_HISTLOWMODE, v, q);
    store(MEAS_HISTLOWPEAKMEAN, mean, q);
    store(MEAS_HISTLOWSIGMA, sigma, q);
    v = h.findPeak(criterion, split, upper, q, &mean, &sigma);
    store(MEAS_HISTHIGHMODE, v, q);
    store(MEAS_HISTHIGHPEAKMEAN, mean, q);
    store(MEAS_HISTHIGHSIGMA, sigma, q);
}
