// Eye levels: the window in which the top and base of an eye or a pulse train
// are measured, the statistics of a pixel histogram's bin range, the top and
// base populations with the amplitudes built on them, and the pixel map's
// vector surrogate.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "measurements/mathmeas_statcross.h"
#include "measurements/meas_library.h"
#include "platform/log/sys_assert.h"
#include "waveform/wfm_facade.h"

// The expression is evaluated exactly once in every use, so a call with an effect, such as
// measurementFatalError, may stand as the condition.
#define EYE_ASSERT(expr, module)                                                                  \
    ((expr) ? static_cast<void>(0)                                                                \
            : __assert("Assertion failed: " #expr ", file " module ", line " SYS_ASSERT_STR(__LINE__) "\n"))

namespace {

constexpr bool eyeQualValid(Qual q) { return q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH; }

// Exact up to 2^53 hits; beyond that the count is rounded.
double countOf(uint64_t n) { return static_cast<double>(n); }

}  // namespace

// ---- Histogram statistics ----

Qual Measurements::doHistogramCharacterization(Statware_Histogram& h, int32_t flags, int32_t first, int32_t last,
                                               double& mean, double& span, double& sigma, double& count, Qual q)
{
    // The sums are formed over the full range handed in, before empty end bins are trimmed, so
    // trimming changes the span and not the mean or sigma.
    uint64_t n = 0;
    double s = 0.0, ss = 0.0;
    h.doSumStuff(flags, first, last, n, s, ss);
    count = countOf(n);
    // All outputs are set even without a hit: the mean is NaN, while span and sigma are zero.
    if (n == 0) {
        span = 0.0;
        mean = dblNAN();
        sigma = 0.0;
        return QUAL_NO_WAVEFORM;
    }
    // A single hit has no spread, and the variance below would divide by n - 1 = 0. The sum is
    // already the mean.
    if (n == 1) {
        span = h.unitsPerBin;
        mean = s;
        sigma = 0.0;
        return QUAL_UNSTABLE_HISTOGRAM;
    }
    // The incoming qualifier selects the check: QUAL_NOTYETCOMPUTED skips the test for a cut-off
    // distribution, a usable one runs it, and a failed one passes through unchanged.
    if (q == QUAL_NOTYETCOMPUTED) {
        q = QUAL_GOOD;
    } else if (eyeQualValid(q)) {
        // A distribution the range cuts off shows a tall probe at an end.
        uint64_t peak = 0;
        for (int32_t b = first; b <= last; ++b)
            peak = std::max(peak, h.counts[b]);
        // Integer division: with a peak under 4 hits the limit is 0, and any hit left at an end
        // marks the histogram unstable.
        const uint64_t quarter = peak / 4;
        uint64_t left = h.counts[first], right = h.counts[last];
        // The smaller of the end bin and its outer neighbour counts, so one tall bin at the edge
        // does not condemn the range. With a peak of 400, an end of 150 beside a neighbour of 80
        // passes the limit of 100.
        if (first > h.firstBin && h.counts[first - 1] < left)
            left = h.counts[first - 1];
        if (last < h.lastBin && h.counts[last + 1] < right)
            right = h.counts[last + 1];
        if (left > quarter || right > quarter)
            q = QUAL_UNSTABLE_HISTOGRAM;
    }
    // The range was passed by value, so trimming does not reach the caller's bounds. At least one
    // bin remains.
    if (first < last) {
        while (first < last && h.counts[first] == 0)
            ++first;
        while (last > first && h.counts[last] == 0)
            --last;
    }
    // Both ends count: bins 10 to 14 at 0.01 units per bin span 0.05.
    span = h.unitsPerBin * (last - first + 1);
    const double dn = countOf(n);
    mean = s / dn;
    // Rounding can leave a hair below zero for a single-valued population.
    const double variance = (ss - s * s / dn) / (dn - 1.0);
    // The divisor n - 1 above makes this the sample deviation. The test also yields 0.0 rather
    // than a NaN root when the variance is slightly negative.
    sigma = variance > 0.0 ? std::sqrt(variance) : 0.0;
    return q;
}

Qual Measurements::doHistogramCharacterization(Statware_Histogram& h, int32_t flags, int32_t first, int32_t last,
                                               double& mean, double& span, double& sigma, Qual q)
{
    // For callers that do not need the number of hits.
    double count = 0.0;
    return doHistogramCharacterization(h, flags, first, last, mean, span, sigma, count, q);
}

Qual Measurements::doVerticalCharacterization(int32_t a, int32_t b, double level1, double level2, double& mean,
                                              double& mode, double& low, double& high, double& count)
{
    // The two levels may come in either order; they are sorted for the histogram, while the mode
    // search below takes them as given.
    Statware_Histogram h(pconvConversion);
    h.makeHistogram(a, b, std::max(level1, level2), std::min(level1, level2), 1, HISTmode_vertical);
    double span = 0.0, sigma = 0.0;
    // QUAL_GOOD switches the cut-off test on. As the range is the whole filled histogram, no outer
    // neighbours exist and the end bins are judged alone.
    const Qual q = doHistogramCharacterization(h, static_cast<int32_t>(possibleFancyPoints()), h.firstBin, h.lastBin,
                                               mean, span, sigma, count, QUAL_GOOD);
    if (!eyeQualValid(q)) {
        mean = mode = low = high = dblNAN();
        return q;
    }
    // Collects the qualifiers of the conversions and the peak search. It is not passed on: the
    // caller gets the one from the characterization.
    Qual qb = QUAL_GOOD;
    low = h.binsToUnits(h.firstBin, qb);
    high = h.binsToUnits(h.lastBin, qb);
    mode = h.findPeak(0.0, level1, level2, qb, nullptr, nullptr);
    return q;
}

// ---- The eye window ----

Qual Measurements::getEyeMeasurementWindow(int32_t& start, int32_t& end, MathMeas_MeasName name)
{
    // In the eye case the gating state decides the qualifier. Without gating the window is still
    // filled in with the gate indices, but marked QUAL_INVALID_GATE.
    const bool gating = penvEnvironment != nullptr && penvEnvironment->getGating() == mathenv::ON;
    if (getSignalType() != 0) {
        // An eye on a sampled record: both levels over the whole gate.
        if (fetchMeasQuals(MEAS_eyeWindowStart) != QUAL_NOTYETCOMPUTED) {
            start = static_cast<int32_t>(fetchMeasValues(MEAS_eyeWindowStart));
            end = static_cast<int32_t>(fetchMeasValues(MEAS_eyeWindowEnd));
            return fetchMeasQuals(MEAS_eyeWindowEnd);
        }
        getStartGateIndex(start);
        getEndGateIndex(end);
        const Qual q = gating ? QUAL_GOOD : QUAL_INVALID_GATE;
        store(MEAS_eyeWindowStart, start, q);
        store(MEAS_eyeWindowEnd, end, q);
        return q;
    }
    // The gate serves as the default: it is the window stored on a failure, and its end closes the
    // second bit when there is no third crossing.
    getStartGateIndex(start);
    getEndGateIndex(end);
    const bool top = name == MEAS_PTOP;
    const MathMeas_MeasName from = top ? MEAS_topWindowStart : MEAS_baseWindowStart;
    const MathMeas_MeasName to = top ? MEAS_topWindowEnd : MEAS_baseWindowEnd;
    if ((top || name == MEAS_PBASE) && fetchMeasQuals(from) != QUAL_NOTYETCOMPUTED) {
        // The stored bounds are fractional crossing positions; they are truncated to sample
        // indices and bounded to the record on the way out, while the entries keep the fractions.
        start = pconvConversion->boundedHorz(static_cast<int32_t>(fetchMeasValues(from)));
        Qual qe = QUAL_NOTYETCOMPUTED;
        end = pconvConversion->boundedHorz(static_cast<int32_t>(obtain(to, qe)));
        return qe;
    }
    // The cached path above accepts the top and base levels alone. Any other name arrives here,
    // where there is no pair of entries to fill for it.
    EYE_ASSERT(name == MEAS_PTOP || name == MEAS_PBASE, "mathmeas_eyeMeas");

    // Both windows are closed together with the whole gate as range, so that a later request for
    // the other level finds the same failure without repeating the crossing chain.
    auto fail = [&](Qual q) {
        for (MathMeas_MeasName n : {MEAS_topWindowStart, MEAS_baseWindowStart})
            store(n, start, q);
        for (MathMeas_MeasName n : {MEAS_topWindowEnd, MEAS_baseWindowEnd})
            store(n, end, q);
        return q;
    };
    Qual qr = QUAL_NOTYETCOMPUTED, q1 = QUAL_NOTYETCOMPUTED, q2 = QUAL_NOTYETCOMPUTED, q3 = QUAL_NOTYETCOMPUTED;
    // The mid reference is requested for its qualifier. Its failure is reported as it is, instead
    // of as a missing crossing.
    obtain(MEAS_MREF, qr);
    if (!eyeQualValid(qr))
        return fail(qr);
    const double m2 = obtain(MEAS_MCROSS2, q2);
    if (!eyeQualValid(q2))
        return fail(q2);
    const double m3 = obtain(MEAS_MCROSS3, q3);
    // A second crossing implies a first.
    const double m1 = obtain(MEAS_MCROSS1, q1);
    // The offset multiplies the sum of the two crossings, so 0.5 puts the centre halfway between
    // them. The window is the fraction of the bit that is measured.
    const double f = penvEnvironment->getEyeMeasOffset();
    const double w = penvEnvironment->getEyeMeasWindow();
    const bool rising = getCross1Polarity() == '+';

    // The bit between the first and second crossings.
    double c = (m2 + m1) * f, h = w * 0.5 * (m2 - m1);
    // Crossings at 100 and 200 with offset 0.5 and window 0.2 give a centre of 150 and a half
    // width of 10, so 140 to 160. The crossings themselves are the outer limits.
    double lo = std::max(c - h, m1), hi = std::min(c + h, m2);
    // An offset can push the window past its bit: at 0.8 the centre is 240, and 230 to 200
    // collapses to the single position 200.
    if (hi < lo)
        lo = hi;
    // After a rising first crossing the signal is high up to the second, so this bit measures the
    // top. After a falling one it measures the base.
    store(rising ? MEAS_topWindowStart : MEAS_baseWindowStart, lo, q2);
    store(rising ? MEAS_topWindowEnd : MEAS_baseWindowEnd, hi, q2);

    // The bit that follows; without a third crossing it runs to the gate's end.
    if (eyeQualValid(q3)) {
        c = (m3 + m2) * f;
        h = w * 0.5 * (m3 - m2);
        lo = std::max(c - h, m2);
        hi = std::min(c + h, m3);
    } else {
        // The bounds are stored even so, but under the third crossing's failed qualifier, which
        // the reader of the window gets back.
        lo = m2;
        hi = end;
    }
    if (hi < lo)
        lo = hi;
    store(rising ? MEAS_baseWindowStart : MEAS_topWindowStart, lo, q3);
    store(rising ? MEAS_baseWindowEnd : MEAS_topWindowEnd, hi, q3);
    // Both pairs are stored now, so the second pass takes the cached branch and does the rounding
    // and bounding there. If a window's start entry could stay QUAL_NOTYETCOMPUTED, this would
    // recurse without end.
    return getEyeMeasurementWindow(start, end, name);
}

// For an eye on a pixel map one window, placed between the two mean crossing times, serves both
// levels. A pulse train is handed to the general method.
Qual Pixmap_Measurements::getEyeMeasurementWindow(int32_t& start, int32_t& end, MathMeas_MeasName name)
{
    if (getSignalType() == 0)
        return Measurements::getEyeMeasurementWindow(start, end, name);
    if (fetchMeasQuals(MEAS_eyeWindowStart) != QUAL_NOTYETCOMPUTED) {
        start = static_cast<int32_t>(fetchMeasValues(MEAS_eyeWindowStart));
        Qual qe = QUAL_NOTYETCOMPUTED;
        end = static_cast<int32_t>(obtain(MEAS_eyeWindowEnd, qe));
        return qe;
    }
    Qual q1 = QUAL_NOTYETCOMPUTED, q2 = QUAL_NOTYETCOMPUTED, q = QUAL_NOTYETCOMPUTED;
    // The crossings are times here, not sample positions, so the window is worked out in time and
    // converted to columns at the end.
    const double t2 = obtain(MEAS_tCross2Mean, q2);
    const double t1 = obtain(MEAS_tCross1Mean, q1);
    if (eyeQualValid(q1) && eyeQualValid(q2)) {
        const double f = penvEnvironment->getEyeMeasOffset();
        const double w = penvEnvironment->getEyeMeasWindow();
        const double c = (t2 + t1) * f, h = w * 0.5 * (t2 - t1);
        // The same limits as for a pulse bit, with the crossing times as the outer bounds.
        const double lo = std::max(c - h, t1), hi = std::min(c + h, t2);
        start = pconvPixmap->boundedHorz(static_cast<int32_t>(pconvPixmap->getXIndexAtTime(lo)));
        end = pconvPixmap->boundedHorz(static_cast<int32_t>(pconvPixmap->getXIndexAtTime(hi)));
        q = QUAL_GOOD;
    } else {
        getStartGateIndex(start);
        getEndGateIndex(end);
        q = penvEnvironment->getGating() == mathenv::ON ? QUAL_GOOD : QUAL_INVALID_GATE;
        // One crossing failed: its qualifier; both failed: the gate is the window.
        if (eyeQualValid(q2))
            q = q1;
        else if (eyeQualValid(q1))
            q = q2;
    }
    store(MEAS_eyeWindowStart, start, q);
    store(MEAS_eyeWindowEnd, end, q);
    return q;
}

// ---- Edge folding and characterization ----

double Pixmap_Measurements::synthesizeEdge(Statware_Histogram& h, int32_t first, int32_t last, int32_t shift)
{
    // Folds two clusters that lie shift bins apart onto each other: the lower half moves up by
    // half the shift, the upper half down by the rest. With a shift of 5, bin 10 moves up 2 and
    // bin 15 down 3, and both land in bin 12.
    const int32_t mid = (first + last) / 2;
    const int32_t half = shift >> 1;
    const int32_t odd = shift - 2 * half;
    // The moved counts are gathered apart from the source, since writing them in place would
    // overwrite bins that are still to be read.
    uint64_t scratch[MATHMEAS_HISTO_SIZE];
    std::memset(scratch, 0, sizeof scratch);
    // A shift that would carry a bin off the histogram drops that bin.
    auto inside = [](int32_t b) { return b >= 0 && b < MATHMEAS_HISTO_SIZE; };
    for (int32_t k = first; k <= mid; ++k)
        if (inside(k) && inside(k + half))
            scratch[k + half] = h.counts[k];
    for (int32_t k = mid; k <= last; ++k) {
        const int32_t d = k - half - odd;
        if (!inside(k) || !inside(d))
            continue;
        if (scratch[d] == 0) {
            scratch[d] = h.counts[k];
        } else if (h.counts[k] != 0) {
            // Where both halves hit a bin, the average is kept and the total is lowered: 8 and 4
            // become 6, and 6 hits leave the total.
            scratch[d] = (scratch[d] + h.counts[k]) / 2;
            h.sampleTotal -= scratch[d];
        }
    }
    // The limits are brought into the array before the copy; the loops above checked their indices
    // one by one instead.
    first = std::max(first, 0);
    last = std::min(last, MATHMEAS_HISTO_SIZE - 1);
    for (int32_t b = first; b <= last; ++b)
        h.counts[b] = scratch[b];
    if (first < last) {
        while (first < last && h.counts[first] == 0)
            ++first;
        while (last > first && h.counts[last] == 0)
            --last;
    }
    // The trimmed range becomes the histogram's own, so statistics taken afterwards run over the
    // folded edge.
    h.firstBin = first;
    h.lastBin = last;
    // The distance moved, in units. Dividing by 2.0 keeps the half bin of an odd shift: 5 gives
    // 2.5 bins.
    return (shift / 2.0) * h.unitsPerBin;
}

void Pixmap_Measurements::doEdgeCharacterization()
{
    // No characterization exists at this level, so a request ends in the fatal measurement error.
    // The crossing-time methods still check their entry afterwards in case control comes back.
    EYE_ASSERT(measurementFatalError("no edge characterization for this signal", 0), "mathmeas_measurements");
}

// ---- The vector surrogate ----

Measurements* Pixmap_Measurements::getpmeasVectorSurrogate(unsigned char create)
{
    // Made on first demand and kept. With create zero the call just looks, and returns null as
    // long as no surrogate exists.
    if (pmeasVectorSurrogate == nullptr && create) {
        Conversions_Strategy* conv = Conversions_Strategy::Select_Conversion_Strategy(pwfWfmFacadeGet(), pmpPartition,
                                                                                     0, 0);
        EYE_ASSERT(conv != nullptr, "mathmeas_measurements");
        if (conv == nullptr)
            return nullptr;
        // A new surrogate has no samples yet, whatever the map's acquisition
        // counter (a recalled map's may be the new record's 0).
        pmeasVectorSurrogate =
            new (pmpPartition) Measurements(updateVectorSurrogate(conv, 1), penvEnvironment, nullptr, pmpPartition, 1);
        EYE_ASSERT(pmeasVectorSurrogate != nullptr, "mathmeas_measurements");
        // The surrogate shares this list: its reference levels are the map's.
        if (fetchMeasQuals(MEAS_refAmplitude) == QUAL_NOTYETCOMPUTED) {
            // The pointer is set before this calculation starts, so a request for the surrogate
            // made during it finds the existing one instead of creating another.
            Qual q = QUAL_NOTYETCOMPUTED;
            calcMeasurement(MEAS_refAmplitude, &q, nullptr);
        }
    }
    return pmeasVectorSurrogate;
}

Conversions_Strategy* Pixmap_Measurements::updateVectorSurrogate(Conversions_Strategy* conv, unsigned char force)
{
    WfmFacade* wf = pwfWfmFacadeGet();
    // Equal acquisition counters mean the samples were already derived from this map, and the
    // strategy is returned as it is. Force skips that comparison.
    if (!force && conv->getAcquisitionCounter() == wf->getAcquisitionCounter())
        return conv;
    // The strategy is tied to the current record before its samples are rebuilt; the counter is
    // copied last, after the update it vouches for.
    conv->refresh(wf);
    Qual q = QUAL_NOTYETCOMPUTED;
    auto code = static_cast<int32_t>(obtain(MEAS_SAMPLECODE, q));
    pconvPixmap->updateVectorSurrogate(conv, this, code);
    store(MEAS_SAMPLECODE, code, q);
    conv->setAcquisitionCounter(wf->getAcquisitionCounter());
    return conv;
}

// ---- Top and base ----

double Measurements::meas_ptopbase(Qual* qual)
{
    const int32_t fancy = static_cast<int32_t>(possibleFancyPoints());
    // Relies on the enumerators from MEAS_pTopMean to MEAS_PBASE following one another: a failure
    // writes the entire block, top and base entries alike. An enumerator inserted there would be
    // overwritten too.
    auto fill = [&](int32_t from, int32_t to, double v, Qual q) {
        for (int32_t n = from; n <= to; ++n)
            store(static_cast<MathMeas_MeasName>(n), v, q);
    };
    // The return value is the top mean, read back from the results; the base and the remaining
    // statistics reach their users through the entries.
    auto answer = [&] {
        *qual = fetchMeasQuals(MEAS_pTopMean);
        return fetchMeasValues(MEAS_pTopMean);
    };
    Qual qHi = QUAL_NOTYETCOMPUTED, qLo = QUAL_NOTYETCOMPUTED;
    const double hi = obtain(MEAS_MAXVALID, qHi);
    const double lo = obtain(MEAS_MINVALID, qLo);
    Qual q = subQFn(qHi, qLo);
    // Without a valid range there is nothing to bin, so every entry of the block is closed with
    // the range's qualifier.
    if (!eyeQualValid(q)) {
        fill(MEAS_pTopMean, MEAS_PBASE, dblNAN(), q);
        return answer();
    }
    const bool eye = getSignalType() != 0;
    Statware_Histogram h(pconvConversion);
    bool filled = false;
    int32_t s = 0;
    double split = 0.0;
    // One population of the level window's histogram, from the split up (top)
    // or down (base), stored from its mean on as mean, mode, extreme, sigma and
    // the level itself.
    auto population = [&](bool top) {
        const MathMeas_MeasName first = top ? MEAS_pTopMean : MEAS_pBaseMean;
        // Offsets 0 to 4 count from the mean's enumerator, so the five entries of a population
        // must keep their order for both top and base.
        const auto at = [first](int32_t k) { return static_cast<MathMeas_MeasName>(first + k); };
        int32_t start = 0, end = 0;
        Qual qp = getEyeMeasurementWindow(start, end, top ? MEAS_PTOP : MEAS_PBASE);
        // A mean that is already stored is not measured again; the level entry is then still
        // filled from it below.
        if (eyeQualValid(qp) && fetchMeasQuals(first) == QUAL_NOTYETCOMPUTED) {
            // An eye's window holds both levels, once for both; a pulse's
            // window one of them, split at the other end of the valid range.
            if (!eye || !filled) {
                h.makeHistogram(fancy, start, end, lo, qLo, hi, qHi);
                filled = true;
                split = eye ? findEyeMinima(h, MEAS_MREF) : (top ? lo : hi);
                // For an eye this bin is shared by both calls and belongs to both populations: the
                // base ends in it and the top starts in it.
                s = h.unitsToBins(split);
            }
            // A split outside the filled bins would give the statistics an empty or reversed
            // range. It is reported as a system error, and the population is closed with NaN.
            if (s < h.firstBin || s > h.lastBin) {
                qp = QUAL_SYSTEM_ERROR;
            } else {
                double mean = 0.0, span = 0.0, sigma = 0.0;
                // QUAL_NOTYETCOMPUTED leaves out the cut-off test, which the split itself could
                // trigger, as it cuts the histogram on purpose.
                qp = doHistogramCharacterization(h, fancy, top ? s : h.firstBin, top ? h.lastBin : s, mean, span,
                                                 sigma, QUAL_NOTYETCOMPUTED);
                if (eyeQualValid(qp)) {
                    Qual qb = QUAL_GOOD;
                    const double extreme = h.binsToUnits(top ? h.lastBin : h.firstBin, qb);
                    store(at(0), mean, qp);
                    store(at(1), h.findPeak(0.0, split, extreme, qb, nullptr, nullptr), qp);
                    store(at(2), extreme, qp);
                    store(at(3), sigma, qp);
                }
            }
        }
        if (eyeQualValid(qp)) {
            Qual qm = QUAL_NOTYETCOMPUTED;
            // The level is taken from the mean's entry rather than the local result, so it is also
            // right when the statistics were skipped because they were stored already.
            const double v = obtain(first, qm);
            store(at(4), v, qm);
        } else {
            fill(first, at(4), dblNAN(), qp);
        }
    };
    // The base runs first. For an eye it normally fills the histogram and finds the split; the top
    // then reuses both.
    population(false);
    population(true);
    return answer();
}

double Measurements::meas_oma(Qual* qual)
{
    Qual qt = QUAL_NOTYETCOMPUTED, qb = QUAL_NOTYETCOMPUTED;
    const double t = obtain(MEAS_PTOP, qt);
    const double b = obtain(MEAS_PBASE, qb);
    store(MEAS_omaTop, t, qt);
    store(MEAS_omaBase, b, qb);
    double v = t - b;
    Qual q;
    // A top clipped above and a base clipped below are combined by hand into clipping on both
    // sides; other pairs go through the general rule for differences.
    if (qt == QUAL_CLIP_POSITIVE && qb == QUAL_CLIP_NEGATIVE) {
        q = QUAL_CLIP_BOTH;
    } else {
        q = subQFn(qt, qb);
        // A top below the base is not a usable amplitude, whatever the qualifiers of the two
        // levels say.
        if (v < 0.0 && eyeQualValid(q))
            q = QUAL_LOW_AMPLITUDE;
    }
    // Tests the upper end of the usable range alone; a qualifier above it blanks the difference
    // before it is stored.
    if (q > QUAL_CLIP_BOTH)
        v = dblNAN();
    store(MEAS_OMA, v, q);
    *qual = q;
    return v;
}

// ---- Eye height, width and opening ----

namespace {

// One eye span: the upper edge a - ka * sa, the lower b + kb * sb.
struct EyeSpan {
    // The entries read for the two levels and their spreads. For a width these are crossing times,
    // with the later crossing as the upper level.
    MathMeas_MeasName upperLevel, upperSigma, lowerLevel, lowerSigma;
    // How many sigmas each level is moved inward before the distance is taken.
    double factor;
    MathMeas_MeasName upperEdge, lowerEdge, result;
    // Selects the ratio to the full distance between the levels instead of the distance itself.
    bool opening;
};

// Shared calculation of height, width and opening. The get and put arguments stand in for obtain
// and store, so the order of the reads here is the order in which missing measurements are
// computed.
template <typename Get, typename Put>
double eyeSpan(const EyeSpan& e, Qual* qual, Get get, Put put)
{
    Qual qa = QUAL_NOTYETCOMPUTED, qsa = QUAL_NOTYETCOMPUTED, qb = QUAL_NOTYETCOMPUTED, qsb = QUAL_NOTYETCOMPUTED;
    const double a = get(e.upperLevel, qa);
    const double sa = get(e.upperSigma, qsa);
    Qual q = subQFn(qa, qsa);
    auto finish = [&](double v, Qual qq) {
        put(e.result, v, qq);
        *qual = qq;
        return v;
    };
    // A failed upper side ends the calculation before the lower level is requested, so its
    // qualifier is the one reported.
    if (!eyeQualValid(q))
        return finish(dblNAN(), q);
    const double b = get(e.lowerLevel, qb);
    const double sb = get(e.lowerSigma, qsb);
    // The opening divides by a - b, so equal levels have to leave before that.
    if (e.opening && a == b)
        return finish(dblNAN(), QUAL_NO_WAVEFORM);
    // Levels 1.0 and 0.0 with sigmas of 0.05 and a factor of 3 give edges at 0.85 and 0.15, a
    // distance of 0.70.
    const double upper = a - e.factor * sa, lower = b + e.factor * sb;
    const Qual ql = addQFn(qb, qsb);
    // The edges are stored before the combined qualifier is judged, so they remain available when
    // the span itself fails.
    put(e.upperEdge, upper, q);
    put(e.lowerEdge, lower, ql);
    q = subQFn(q, ql);
    if (!eyeQualValid(q))
        return finish(dblNAN(), q);
    const double d = upper - lower;
    // Edges that meet or overlap mean a closed eye: it reads as 0.0 with a low-resolution mark,
    // never as a negative span.
    if (d <= 0.0)
        return finish(0.0, QUAL_LOW_RESOLUTION);
    return finish(e.opening ? d / (a - b) : d, q);
}

}  // namespace

// Expands to two arguments, the getter and the setter, separated by a comma. A call that names it
// once therefore fills both parameters.
#define EYE_ACCESS                                                                             \
    [this](MathMeas_MeasName n, Qual& q) { return obtain(n, q); },                             \
        [this](MathMeas_MeasName n, double v, Qual q) { store(n, v, q); }

double Pixmap_Measurements::meas_eyeHeight(Qual* qual)
{
    // Three sigmas inward from each level, with the result in vertical units.
    return eyeSpan({MEAS_PTOP, MEAS_pTopSigma, MEAS_PBASE, MEAS_pBaseSigma, 3.0, MEAS_eyeInnerTop, MEAS_eyeInnerBase,
                    MEAS_EYE_HEIGHT, false},
                   qual, EYE_ACCESS);
}

double Pixmap_Measurements::meas_eyeWidth(Qual* qual)
{
    // Same calculation along the time axis: the second crossing is the upper side, so the width is
    // positive when the crossings are in order.
    return eyeSpan({MEAS_tCross2Mean, MEAS_tCross2Sigma, MEAS_tCross1Mean, MEAS_tCross1Sigma, 3.0,
                    MEAS_eyeInnerCross2, MEAS_eyeInnerCross1, MEAS_EYE_WIDTH, false},
                   qual, EYE_ACCESS);
}

double Pixmap_Measurements::meas_eyeOpenFactor(Qual* qual)
{
    // One sigma here, and a ratio: with levels 1.0 and 0.0 and sigmas of 0.05 the edges are 0.95
    // and 0.05, an opening of 0.9.
    return eyeSpan({MEAS_PTOP, MEAS_pTopSigma, MEAS_PBASE, MEAS_pBaseSigma, 1.0, MEAS_eyeOpenTop, MEAS_eyeOpenBase,
                    MEAS_eyeOpenFactor, true},
                   qual, EYE_ACCESS);
}

// ---- Crossing times ----

double Pixmap_Measurements::meas_tCross1(Qual* qual)
{
    // The characterization is expected to store the crossing statistics; the value is then read
    // from the entry and not from a return value.
    doEdgeCharacterization();
    // A characterization that left the entry open would bring the request back here.
    if (fetchMeasQuals(MEAS_tCross1Mean) == QUAL_NOTYETCOMPUTED)
        store(MEAS_tCross1Mean, dblNAN(), QUAL_SYSTEM_ERROR);
    return obtain(MEAS_tCross1Mean, *qual);
}

double Pixmap_Measurements::meas_tCross2(Qual* qual)
{
    doEdgeCharacterization();
    if (fetchMeasQuals(MEAS_tCross2Mean) == QUAL_NOTYETCOMPUTED)
        store(MEAS_tCross2Mean, dblNAN(), QUAL_SYSTEM_ERROR);
    return obtain(MEAS_tCross2Mean, *qual);
}

// ---- Extinction ratio and Q factor ----

double Pixmap_Measurements::meas_extinctionRatio(Qual* qual)
{
    // The height of one row in vertical units, made positive because it serves as a tolerance
    // around zero.
    const double row = std::fabs(pconvPixmap->unitsPerSampleGet());
    Qual qt = QUAL_NOTYETCOMPUTED, qb = QUAL_NOTYETCOMPUTED, q;
    double t = obtain(MEAS_PTOP, qt);
    double b = obtain(MEAS_PBASE, qb);
    double ratio = dblNAN();
    // A base more than one row below zero gives no meaningful ratio: the value stays NaN. A NaN
    // base fails this comparison and is caught by the qualifier in the other branch.
    if (b < -row) {
        if (eyeQualValid(qb))
            qb = QUAL_NEGATIVE_CLIPPING;
        q = divQPPFn(qt, qb);
    } else {
        // Against a base of at least a hundredth of a row.
        if (b <= 0.01 * row) {
            // Keeps the division away from zero and from small negative bases: at 0.001 per row a
            // base of 0.000002 is raised to 0.00001. A good qualifier is lowered to show it;
            // others are kept.
            b = 0.01 * row;
            if (qb == QUAL_GOOD)
                qb = QUAL_LOW_RESOLUTION;
        }
        q = divQPPFn(qt, qb);
        if (eyeQualValid(q)) {
            // A top below the adjusted base is lifted to it, so the ratio is never under 1. The
            // percent form asserts exactly that.
            if (t < b) {
                t = b;
                q = QUAL_LOW_RESOLUTION;
            }
            ratio = t / b;
            if (ratio > 100.0 && q == QUAL_GOOD)
                q = QUAL_LOW_RESOLUTION;
        }
    }
    store(MEAS_EXTINCTIONRATIO, ratio, q);
    *qual = q;
    return ratio;
}

namespace {

// A form of the extinction ratio: convert(r, qr, q) of a valid ratio, else NaN
// with the ratio's qualifier.
template <typename Get, typename Put, typename Convert>
double ratioForm(MathMeas_MeasName name, Qual* qual, Get get, Put put, Convert convert)
{
    // The converter runs for a usable ratio alone and must set the qualifier itself, as q is still
    // QUAL_NOTYETCOMPUTED when it is called.
    Qual qr = QUAL_NOTYETCOMPUTED, q = QUAL_NOTYETCOMPUTED;
    const double r = get(MEAS_EXTINCTIONRATIO, qr);
    double v = dblNAN();
    if (eyeQualValid(qr))
        v = convert(r, qr, q);
    else
        q = qr;
    put(name, v, q);
    *qual = q;
    return v;
}

}  // namespace

double Pixmap_Measurements::meas_extinctionPercent(Qual* qual)
{
    return ratioForm(MEAS_EXTINCTIONPERCENT, qual, EYE_ACCESS, [](double r, Qual qr, Qual& q) {
        // Holds because the ratio is computed from a positive base and a top of at least that
        // base.
        EYE_ASSERT(r >= 1.0, "mathmeas_extinctionPercent");
        q = divQPPFn(QUAL_GOOD, qr);
        // The inverse ratio: an extinction ratio of 20 reads as 5 percent.
        return 100.0 / r;
    });
}

double Pixmap_Measurements::meas_extinctionDb(Qual* qual)
{
    return ratioForm(MEAS_EXTINCTIONDB, qual, EYE_ACCESS, [](double r, Qual qr, Qual& q) {
        // Beyond a ratio of 100, which is 20 dB, the result keeps its value but is marked as low
        // resolution.
        q = r >= 1.0 && r <= 100.0 ? qr : QUAL_LOW_RESOLUTION;
        return 10.0 * std::log10(r);
    });
}

double Pixmap_Measurements::meas_QFactor(Qual* qual)
{
    Qual qt = QUAL_NOTYETCOMPUTED, qb = QUAL_NOTYETCOMPUTED;
    const double t = obtain(MEAS_PTOP, qt);
    const double b = obtain(MEAS_PBASE, qb);
    Qual q = subQFn(qt, qb);
    double v = dblNAN();
    if (eyeQualValid(q)) {
        // The sigmas are requested once both levels are usable; otherwise the value stays NaN
        // under the levels' combined qualifier.
        Qual qst = QUAL_NOTYETCOMPUTED, qsb = QUAL_NOTYETCOMPUTED;
        const double st = obtain(MEAS_pTopSigma, qst);
        const double sb = obtain(MEAS_pBaseSigma, qsb);
        q = divQPPFn(q, addQFn(qst, qsb));
        // A noiseless eye has no spread to divide by.
        if (eyeQualValid(q) && st + sb == 0.0)
            q = QUAL_OVERFLOW;
        // The qualifier is tested again because the sigmas or a zero spread may have spoiled it.
        // Levels 1.0 and 0.0 with two sigmas of 0.05 give 1.0 / 0.1 = 10.
        if (eyeQualValid(q))
            v = (t - b) / (st + sb);
    }
    store(MEAS_QFACTOR, v, q);
    *qual = q;
    return v;
}
