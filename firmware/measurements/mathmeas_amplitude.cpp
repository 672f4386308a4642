// Amplitude, peak-to-peak, mean, RMS and overshoot: each combines levels,
// extremes, integrals and the cycle of the same record, touching no sample
// itself; what sets them apart is which degenerate cases give a value.
#include <cmath>
#include <cstdint>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "measurements/mathmeas_statcross.h"
#include "measurements/meas_library.h"

namespace {

// Tests a span of the Qual enumeration by numeric order, so whichever enumerators lie between the
// two ends pass; inserting or reordering values there changes which results the methods below
// compute.
constexpr bool amplitudeQualCarries(Qual q) { return q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH; }

}  // namespace

double Measurements::meas_amplitude(Qual* qual)
{
    Qual qHigh = QUAL_NOTYETCOMPUTED, qLow = QUAL_NOTYETCOMPUTED;
    const double high = obtain(MEAS_HIGH, qHigh), low = obtain(MEAS_LOW, qLow);
    double v = high - low;
    // Stands only when the high level is clipped upward and the low level downward; any other pair
    // gets its qualifier from subQFn.
    Qual q = QUAL_CLIP_BOTH;
    if (qHigh != QUAL_CLIP_POSITIVE || qLow != QUAL_CLIP_NEGATIVE) {
        q = subQFn(qHigh, qLow);
        // An inverted pair, such as high 0.2 and low 0.5 giving -0.3, is requalified here, and the
        // test below then decides from the new qualifier whether the number survives or becomes
        // NaN.
        if (v < 0.0 && amplitudeQualCarries(q))
            q = QUAL_LOW_AMPLITUDE;
    }
    if (qualIsError(q))
        v = dblNAN();
    store(MEAS_AMPLITUDE, v, q);
    *qual = q;
    return v;
}

double Measurements::meas_peak2pk(Qual* qual)
{
    Qual qMax = QUAL_NOTYETCOMPUTED, qMin = QUAL_NOTYETCOMPUTED;
    const double max = obtain(MEAS_MAX, qMax), min = obtain(MEAS_MIN, qMin);
    // The difference is stored and returned whatever the qualifier says, unlike the amplitude,
    // which turns to NaN on an error; callers have to read the qualifier first.
    const double v = max - min;
    const Qual q = qMax == QUAL_CLIP_POSITIVE && qMin == QUAL_CLIP_NEGATIVE ? QUAL_CLIP_BOTH : subQFn(qMax, qMin);
    store(MEAS_PEAKTOPEAK, v, q);
    *qual = q;
    return v;
}

double Measurements::meas_mean(Qual* qual)
{
    Qual qs = QUAL_NOTYETCOMPUTED, qe = QUAL_NOTYETCOMPUTED, q = QUAL_NOTYETCOMPUTED;
    const double start = obtain(MEAS_STARTGATE, qs), end = obtain(MEAS_ENDGATE, qe);
    // The gates count in samples, so the interval turns their distance into time. Gates 100 and
    // 300 at 1 ns span 200 ns, and an area of 4e-7 then gives a mean of 2.0. Without a conversion
    // object the span is 0, which leads to the single-sample branch instead of a division.
    const double dt = pconvConversion != nullptr ? pconvConversion->getSampleInterval() : 0.0;
    const double span = (end - start) * dt;
    double v = dblNAN();
    if (span == 0.0) {
        v = valueat(start);
        q = QUAL_GOOD;
    } else {
        const double area = obtain(MEAS_AREA, q);
        if (amplitudeQualCarries(q))
            v = area / span;
    }
    store(MEAS_MEAN, v, q);
    *qual = q;
    return v;
}

double Measurements::meas_cmean(Qual* qual)
{
    double start = 0.0, end = 0.0, period = 0.0;
    Qual qs = QUAL_NOTYETCOMPUTED, qe = QUAL_NOTYETCOMPUTED, qp = QUAL_NOTYETCOMPUTED, q = QUAL_NO_PERIOD;
    cycleOf(start, qs, end, qe, period, qp);
    double v = dblNAN();
    // An unusable period is reported as QUAL_NO_PERIOD whatever its own qualifier was, while a
    // failed area further down passes its own qualifier on.
    if (!amplitudeQualCarries(qp)) {
        q = QUAL_NO_PERIOD;
    } else if (period == 0.0) {
        // A cycle of no length has no area to divide, so the sample at its start stands for the
        // mean and lends its qualifier.
        v = valueat(start);
        q = qs;
    } else {
        const double area = obtain(MEAS_CAREA, q);
        if (amplitudeQualCarries(q))
            v = area / period;
    }
    store(MEAS_CMEAN, v, q);
    *qual = q;
    return v;
}

double Measurements::meas_meandBm(Qual* qual)
{
    Qual qMean = QUAL_NOTYETCOMPUTED;
    const double mean = obtain(MEAS_MEAN, qMean);
    Qual q = qMean;
    // Only a QUAL_GOOD mean is recoded by sign; any other qualifier passes through unchanged. A
    // mean of 0.002 gives 10 * log10(2), about 3.01.
    if (qMean == QUAL_GOOD)
        q = mean == 0.0 ? QUAL_NO_WAVEFORM : mean < 0.0 ? QUAL_LOW_RESOLUTION : QUAL_GOOD;
    // The mean taken in watts; a negative one has no logarithm (NaN).
    const double v = qualIsError(q) ? dblNAN() : 10.0 * std::log10(mean / 0.001);
    store(MEAS_MEANDBM, v, q);
    *qual = q;
    return v;
}

double Measurements::meas_rms(Qual* qual)
{
    Qual q = QUAL_NOTYETCOMPUTED;
    const double energy = obtain(MEAS_ENERGY, q);
    double v = dblNAN();
    if (amplitudeQualCarries(q)) {
        Qual qMax = QUAL_NOTYETCOMPUTED, qMin = QUAL_NOTYETCOMPUTED;
        const double max = obtain(MEAS_MAX, qMax), min = obtain(MEAS_MIN, qMin);
        // An integral of squares cannot be negative, so such an energy is an internal failure and
        // the value stays NaN.
        if (energy < 0.0) {
            q = QUAL_SYSTEM_ERROR;
        } else if (max == min) {
            // On a flat record the RMS is the magnitude of its one level, taken without the energy
            // or the gates.
            v = std::fabs(max);
            q = qMax;
        } else {
            Qual qs = QUAL_NOTYETCOMPUTED, qe = QUAL_NOTYETCOMPUTED;
            double d = obtain(MEAS_ENDGATE, qe) - obtain(MEAS_STARTGATE, qs);
            // Coinciding gates count as one sample interval, which keeps the divisor below from
            // being zero.
            if (d == 0.0)
                d = 1.0;
            v = std::sqrt(energy / (d * pconvConversion->getSampleInterval()));
        }
    }
    store(MEAS_RMS, v, q);
    *qual = q;
    return v;
}

double Measurements::meas_acrms(Qual* qual)
{
    Qual qEnergy = QUAL_NOTYETCOMPUTED, qMean = QUAL_NOTYETCOMPUTED;
    const double energy = obtain(MEAS_ENERGY, qEnergy), mean = obtain(MEAS_MEAN, qMean);
    Qual q = subQFn(qEnergy, qMean);
    double v = dblNAN();
    if (!qualIsError(q)) {
        Qual qMax = QUAL_NOTYETCOMPUTED, qMin = QUAL_NOTYETCOMPUTED;
        // A flat record answers exactly 0 here, since rounding in the subtraction below could
        // leave a tiny negative radicand and turn the result into an error.
        if (obtain(MEAS_MAX, qMax) == obtain(MEAS_MIN, qMin)) {
            v = 0.0;
        } else {
            Qual qs = QUAL_NOTYETCOMPUTED, qe = QUAL_NOTYETCOMPUTED;
            double d = obtain(MEAS_ENDGATE, qe) - obtain(MEAS_STARTGATE, qs);
            if (d == 0.0)
                d = 1.0;
            // Mean square less squared mean: a mean square of 25 with a mean of 3 leaves 16, so
            // the result is 4.
            const double radicand = energy / (d * pconvConversion->getSampleInterval()) - mean * mean;
            if (radicand < 0.0)
                q = QUAL_SYSTEM_ERROR;
            else
                v = std::sqrt(radicand);
        }
    }
    store(MEAS_ACRMS, v, q);
    *qual = q;
    return v;
}

// Serves both cycle RMS names, with ac choosing whether the cycle mean is removed and which name
// is stored. A zero period yields NaN with QUAL_NO_PERIOD, where meas_cmean falls back on a
// sample.
double Measurements::cycleRms(bool ac, Qual* qual)
{
    double start = 0.0, end = 0.0, period = 0.0;
    Qual qs = QUAL_NOTYETCOMPUTED, qe = QUAL_NOTYETCOMPUTED, qp = QUAL_NOTYETCOMPUTED, q = QUAL_NO_PERIOD;
    cycleOf(start, qs, end, qe, period, qp);
    double v = dblNAN();
    if (amplitudeQualCarries(qp) && period != 0.0) {
        Qual qEnergy = QUAL_NOTYETCOMPUTED;
        const double energy = obtain(MEAS_CENERGY, qEnergy);
        double radicand = energy / period;
        q = qEnergy;
        if (ac) {
            Qual qMean = QUAL_NOTYETCOMPUTED;
            const double mean = obtain(MEAS_CMEAN, qMean);
            // The mean now contributes to the result, so its qualifier has to be merged with that
            // of the energy before the error test.
            q = subQFn(qEnergy, qMean);
            radicand -= mean * mean;
        }
        if (!qualIsError(q)) {
            if (radicand < 0.0)
                q = QUAL_SYSTEM_ERROR;
            else
                v = std::sqrt(radicand);
        }
    }
    store(ac ? MEAS_CACRMS : MEAS_CRMS, v, q);
    *qual = q;
    return v;
}

double Measurements::meas_crms(Qual* qual) { return cycleRms(false, qual); }

double Measurements::meas_cacrms(Qual* qual) { return cycleRms(true, qual); }

double Measurements::meas_aopt(Qual* qual)
{
    // No optical power to measure on this record.
    store(MEAS_AOPTDBM, dblNAN(), QUAL_NO_WAVEFORM);
    store(MEAS_AOPT, dblNAN(), QUAL_NO_WAVEFORM);
    *qual = QUAL_NO_WAVEFORM;
    return dblNAN();
}

double Measurements::overshoot(bool positive, Qual* qual)
{
    const MathMeas_MeasName name = positive ? MEAS_POVERSHOOT : MEAS_NOVERSHOOT;
    Qual qA = QUAL_NOTYETCOMPUTED, q = QUAL_NOTYETCOMPUTED;
    const double amplitude = obtain(MEAS_AMPLITUDE, qA);
    double v = dblNAN();
    // Each amplitude failure ends as QUAL_LOW_AMPLITUDE, and the zero test protects the division
    // by amplitude below.
    if (!amplitudeQualCarries(qA) || amplitude == 0.0) {
        q = QUAL_LOW_AMPLITUDE;
    } else if (penvEnvironment != nullptr && penvEnvironment->getHLMethod() == HL_MINMAX) {
        // The value is 0 rather than NaN, so only the qualifier tells it from a measured zero.
        v = 0.0;
        q = QUAL_INVALID_IN_MINMAX;
    } else {
        Qual qPeak = QUAL_NOTYETCOMPUTED, qLevel = QUAL_NOTYETCOMPUTED, qBin = QUAL_NOTYETCOMPUTED;
        const double peak = obtain(positive ? MEAS_MAX : MEAS_MIN, qPeak);
        const double level = obtain(positive ? MEAS_HIGH : MEAS_LOW, qLevel);
        // The operands are ordered so that an excursion beyond the level is positive on either
        // side.
        const double d = positive ? peak - level : level - peak;
        // Differences under half a histogram bin are not resolved: with a bin of 0.02, an
        // excursion of 0.008 reports 0. A NaN bin size fails this comparison, and the percentage
        // is then computed.
        if (std::fabs(d) < 0.5 * obtain(MEAS_HISTBINSIZE, qBin)) {
            v = 0.0;
            q = QUAL_LOW_RESOLUTION;
        } else {
            // A peak of 2.1 over a high of 2.0 with an amplitude of 2.0 gives 0.1 * 50, or 5
            // percent.
            v = d * (100.0 / amplitude);
            // The qualifiers go in the same order as the operands of the subtraction above, and
            // the sign of the difference then picks the division rule.
            q = positive ? subQFn(qPeak, qLevel) : subQFn(qLevel, qPeak);
            q = d > 0.0 ? divQPPFn(q, qA) : divQNPFn(q, qA);
        }
    }
    store(name, v, q);
    *qual = q;
    return v;
}

double Measurements::meas_povershoot(Qual* qual) { return overshoot(true, qual); }

double Measurements::meas_novershoot(Qual* qual) { return overshoot(false, qual); }
