// The cycle measurements built on the mid crossings: period, frequency, pulse
// widths, duty cycles, burst width and the cycle bounds, and the record's value
// at a fractional sample position.
#include <cmath>
#include <cstdint>

#include "mathmeas/conversions/mathmeas_conversions.h"
#include "measurements/mathmeas_histogrm.h"
#include "measurements/mathmeas_statcross.h"
#include "measurements/meas_library.h"
#include "waveform/wfm_facade.h"

namespace {

// The order of the qualifier enumerators decides what counts as usable here, as it does for the
// crossings these measurements read.
constexpr bool cycleQualValid(Qual q) { return q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH; }

// Spans below these (in samples) are reported with the low-resolution warning.
constexpr double kMinPeriodSamples = 16.0;
// Applied to the distance between the two crossings before scaling, so the limits do not depend on
// the time base.
constexpr double kMinWidthSamples = 11.0;
constexpr double kMinBurstSamples = 6.0;

}  // namespace

// Factor from a span in samples to the horizontal unit. Without a conversion strategy the scale
// kept in the results serves; failing that, 1.0 leaves spans in samples.
double Measurements::horzScale()
{
    if (pconvConversion == nullptr)
        return pqmlResults != nullptr ? pqmlResults->dHorzScale : 1.0;
    // The call fills both variables, but the record number alone is needed, to read the scale of
    // the record the strategy works on.
    unsigned char mode = 0;
    uint32_t record = 0;
    pconvConversion->getRecordAccessInfo(mode, record);
    WfmFacade* wfm = pconvConversion->getpmwWfmHeader();
    return wfm != nullptr ? wfm->getImplicitDimensionScale(0, record) : 1.0;
}

double Measurements::crossingInterval(MathMeas_MeasName name, double start, Qual startQual, double end,
                                      Qual endQual, Qual startMissing, Qual endMissing, bool endFirst,
                                      double minimum, Qual* qual)
{
    // Common end of the interval measurements: picks the qualifier, scales the span and stores the
    // entry. If a crossing is missing the value stays NaN and the caller's qualifier for that end
    // replaces the crossing's own.
    Qual q = QUAL_NOTYETCOMPUTED;
    double value = dblNAN();
    // The flag decides which end is blamed when both are missing: the burst width then reports its
    // end qualifier, the others their start qualifier.
    if (endFirst && !cycleQualValid(endQual))
        q = endMissing;
    else if (!cycleQualValid(startQual))
        q = startMissing;
    else if (!cycleQualValid(endQual))
        q = endMissing;
    else {
        const double span = end - start;
        // A short span is reported, not discarded: 12 samples against a minimum of 16 still give
        // 12 times the scale, marked QUAL_LOW_RESOLUTION. A negative span takes the same branch.
        q = span < minimum ? QUAL_LOW_RESOLUTION : subQFn(endQual, startQual);
        value = span * horzScale();
    }
    store(name, value, q);
    *qual = q;
    return value;
}

double Measurements::meas_period(Qual* qual)
{
    // First and third crossings have the same slope, so their distance is one whole period.
    Qual q1 = QUAL_NOTYETCOMPUTED, q3 = QUAL_NOTYETCOMPUTED;
    const double first = obtain(MEAS_MCROSS1, q1);
    const double third = obtain(MEAS_MCROSS3, q3);
    return crossingInterval(MEAS_PERIOD, first, q1, third, q3, QUAL_NO_MIDREF_CROSS, QUAL_NO_PERIOD, false,
                            kMinPeriodSamples, qual);
}

double Measurements::meas_burstwidth(Qual* qual)
{
    Qual q1 = QUAL_NOTYETCOMPUTED, qb = QUAL_NOTYETCOMPUTED;
    const double first = obtain(MEAS_MCROSS1, q1);
    // The last crossing comes from a backward search. With a single crossing in the gate both
    // searches meet at about the same position, and the span falls below the minimum.
    const double last = obtain(MEAS_MCROSS1BACK, qb);
    return crossingInterval(MEAS_BURSTWIDTH, first, q1, last, qb, QUAL_NO_MIDREF_CROSS, QUAL_NO_CROSS_TARGET, true,
                            kMinBurstSamples, qual);
}

double Measurements::pulseWidth(bool positive, Qual* qual)
{
    // The second crossing first: it settles the first crossing's polarity.
    Qual q2 = QUAL_NOTYETCOMPUTED, qo = QUAL_NOTYETCOMPUTED;
    const double second = obtain(MEAS_MCROSS2, q2);
    // The pulse starts at the second crossing when the first has the other slope.
    const bool late = getCross1Polarity() == (positive ? '-' : '+');
    // For a positive pulse after a falling first crossing the pulse runs from the second to the
    // third crossing; after a rising one from the first to the second. The negative pulse mirrors
    // this.
    const double other = obtain(late ? MEAS_MCROSS3 : MEAS_MCROSS1, qo);
    const double start = late ? second : other, end = late ? other : second;
    const Qual qs = late ? q2 : qo, qe = late ? qo : q2;
    store(MEAS_WIDTH_START_INDEX, start, qs);
    store(MEAS_WIDTH_END_INDEX, end, qe);
    // A positive pulse starts on a rise and ends on a fall, so a missing start reports no positive
    // crossing; for a negative pulse the two qualifiers swap.
    const Qual noRise = QUAL_NO_POSITIVE_CROSS, noFall = QUAL_NO_NEGATIVE_CROSS;
    return crossingInterval(positive ? MEAS_PWIDTH : MEAS_NWIDTH, start, qs, end, qe, positive ? noRise : noFall,
                            positive ? noFall : noRise, false, kMinWidthSamples, qual);
}

double Measurements::meas_pwidth(Qual* qual) { return pulseWidth(true, qual); }

double Measurements::meas_nwidth(Qual* qual) { return pulseWidth(false, qual); }

double Measurements::meas_frequency(Qual* qual)
{
    Qual qp = QUAL_NOTYETCOMPUTED;
    const double period = obtain(MEAS_PERIOD, qp);
    double value = dblNAN();
    Qual q = QUAL_ZERO_PERIOD;
    // A NaN period differs from zero and enters this branch, where the value stays NaN and the
    // qualifier is derived from the period's. An exact zero keeps QUAL_ZERO_PERIOD and is not
    // divided by.
    if (period != 0.0) {
        value = cycleQualValid(qp) ? 1.0 / period : dblNAN();
        q = divQPPFn(QUAL_GOOD, qp);
    }
    store(MEAS_FREQUENCY, value, q);
    *qual = q;
    return value;
}

double Measurements::duty(bool positive, Qual* qual)
{
    Qual qw = QUAL_NOTYETCOMPUTED, qf = QUAL_NOTYETCOMPUTED;
    // The width is requested first, which also settles the crossings and the first slope read
    // further down.
    const double width = obtain(positive ? MEAS_PWIDTH : MEAS_NWIDTH, qw);
    const double frequency = obtain(MEAS_FREQUENCY, qf);
    Qual q = mpyQPPFn(qw, qf);
    if (cycleQualValid(q) && qf == QUAL_UPPER_BOUND)
        q = QUAL_NEED_3_EDGES;
    // Must choose the same crossings as pulseWidth, or the stored duty bounds would not frame the
    // pulse that was measured.
    const bool late = getCross1Polarity() == (positive ? '-' : '+');
    Qual qs = QUAL_NOTYETCOMPUTED, qe = QUAL_NOTYETCOMPUTED;
    const double start = obtain(late ? MEAS_MCROSS2 : MEAS_MCROSS1, qs);
    const double end = obtain(late ? MEAS_MCROSS3 : MEAS_MCROSS2, qe);
    store(MEAS_DUTY_START_INDEX, start, qs);
    store(MEAS_DUTY_END_INDEX, end, qe);
    // A width of 2 us at 250 kHz gives 0.000002 * 250000 * 100 = 50 percent. A failed width or
    // frequency carries its NaN through the product.
    const double value = width * frequency * 100.0;
    const MathMeas_MeasName name = positive ? MEAS_PDUTY : MEAS_NDUTY;
    store(name, value, q);
    *qual = q;
    return value;
}

double Measurements::meas_pduty(Qual* qual) { return duty(true, qual); }

double Measurements::meas_nduty(Qual* qual) { return duty(false, qual); }

double Measurements::meas_startcycle(Qual* qual)
{
    // The cycle bounds are sample positions, copied with their qualifier from the first crossing;
    // the end comes from the third in the same way.
    const double v = obtain(MEAS_MCROSS1, *qual);
    store(MEAS_STARTCYCLE, v, *qual);
    return v;
}

double Measurements::meas_endcycle(Qual* qual)
{
    const double v = obtain(MEAS_MCROSS3, *qual);
    store(MEAS_ENDCYCLE, v, *qual);
    return v;
}

// ---- Value at a position ----

double Measurements::valueat(double x)
{
    // Interpolates between the nearest samples on both sides that are not null, so gaps in the
    // record are bridged.
    if (pconvConversion == nullptr || std::isnan(x))
        return dblNAN();
    const int32_t last = pconvConversion->getRecordLength() - 1;
    if (last < 0)
        return 0.0;
    // A position beyond either end reads no sample outside the record.
    auto i0 = static_cast<int32_t>(std::fmin(std::floor(x), static_cast<double>(last)));
    // Steps outward to the left and may end at -1, which means no usable sample there. The loop on
    // the right ends past the last index in the same sense.
    while (i0 >= 0 && pconvConversion->is_nullsampleAt(static_cast<uint32_t>(i0)))
        --i0;
    auto i1 = static_cast<int32_t>(std::fmax(std::ceil(x), 0.0));
    while (i1 <= last && pconvConversion->is_nullsampleAt(static_cast<uint32_t>(i1)))
        ++i1;
    const bool found0 = i0 >= 0, found1 = i1 <= last;
    if (found0 && found1) {
        const double u0 = pconvConversion->getUnitsAt(static_cast<uint32_t>(i0));
        // Both indices meet when x falls exactly on a usable sample; the division below would be
        // by zero.
        if (i1 == i0)
            return u0;
        const double u1 = pconvConversion->getUnitsAt(static_cast<uint32_t>(i1));
        // At x = 4.25 with 1.0 at index 4 and 3.0 at index 5 the result is 1.5. If index 5 is null
        // and index 6 holds 3.0, the weight is 0.25 / 2 and the result 1.25.
        return u0 + (u1 - u0) * (x - i0) / (i1 - i0);
    }
    // With samples on one side the nearest of them is held, so a position outside the record reads
    // its end value. A record of nothing but null samples gives 0.0.
    if (found1)
        return pconvConversion->getUnitsAt(static_cast<uint32_t>(i1));
    if (found0)
        return pconvConversion->getUnitsAt(static_cast<uint32_t>(i0));
    return 0.0;
}

double Pixmap_Measurements::valueat(double x)
{
    if (pconvConversion == nullptr || std::isnan(x))
        return dblNAN();
    // A pixel map has no single value at a position: the answer is the mean of the hits in the
    // column, and the fraction of x is dropped rather than interpolated.
    const auto column = static_cast<int32_t>(std::trunc(x));
    Qual qlo = QUAL_NOTYETCOMPUTED, qhi = QUAL_NOTYETCOMPUTED, qk = QUAL_NOTYETCOMPUTED;
    const double lo = obtain(MEAS_MINVALID, qlo);
    const double hi = obtain(MEAS_MAXVALID, qhi);
    const auto kinds = static_cast<int32_t>(obtain(MEAS_SAMPLECODE, qk));
    Statware_Histogram histogram(pconvConversion);
    // The sampled-record fill, which the pixel-map strategy serves per column.
    histogram.Mathmeas_Histogram::makeHistogram(kinds, column, column, lo, qlo, hi, qhi);
    uint64_t n = 0;
    double sum = 0.0, sumOfSquares = 0.0;
    Mathmeas_Histogram& h = histogram;
    // The sum runs from the underrange to the overrange bin, with the sample kinds deciding what
    // counts.
    h.doSumStuff(kinds, h.underCodeBin, h.overCodeBin, n, sum, sumOfSquares);
    // An empty column: 0 / 0.
    return sum / static_cast<double>(n);
}
