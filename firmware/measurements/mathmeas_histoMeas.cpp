// The histogram record's measurements: one pass over its 200 (vertical) or 500
// (horizontal) bins stores every result, the other operations answer from the
// results list.
#include "measurements/mathmeas_histoMeas.h"

#include <cmath>
#include <cstdint>

#include "display/traces/dsy_tx.h"
#include "measurements/meas_library.h"
#include "platform/log/sys_assert.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_interface.h"

namespace {

constexpr int32_t kVerticalBins = 200;
constexpr int32_t kHorizontalBins = 500;

// The results derived from positions: none without a hit.
constexpr MathMeas_MeasName kPositionResults[] = {
    MEAS_HIGH,   MEAS_MEAN,   MEAS_MAX,    MEAS_MIN,    MEAS_PEAKTOPEAK, MEAS_MEDIAN,
    MEAS_SIGMA1, MEAS_SIGMA2, MEAS_SIGMA3, MEAS_STDDEV,
};

}  // namespace

unsigned long long countHitsWithinNstddev(int n, int first, int last, double mean, double sigma,
                                          const unsigned long long* counts)
{
    // The conversion truncates toward zero: a bin straddling a bound counts
    // only when its number lies inside.
    auto lo = static_cast<int64_t>(mean - n * sigma);
    auto hi = static_cast<int64_t>(mean + n * sigma);
    // A wide sigma can push the bounds below zero or past the array, so they are held to the
    // caller's occupied bins.
    if (lo < first)
        lo = first;
    if (hi > last)
        hi = last;
    unsigned long long sum = 0;
    for (int64_t b = lo; b <= hi; ++b)
        sum += counts[b];
    return sum;
}

// Works in bin numbers and converts through value() when storing, so the mean and sigma keep their
// fractions. Returns the total hits and hands the other results to store(); qual is good even for
// an empty histogram.
double Histogram_Measurements::meas_hits(Qual* qual)
{
    const auto* counts = static_cast<const unsigned long long*>(pwfHistogram->getBegOfCurveStorage(0, 0));
    const ExpStorageType orientation = pwfHistogram->getExplicitDimensionStorageType(0, 0);
    const bool vertical = orientation == EXPLICIT_VERT_HIST;
    if (!vertical && orientation != EXPLICIT_HOR_HIST)
        __assert("Assertion failed: 0, file mathmeas_histoMeas, line 253\n");
    WfmSlotType type = WFM_SLOT_NONE;
    int32_t number = 0;
    slotIdToIdAndNumber(pwfHistogram->getWaveformSourceSlot(), &type, &number);
    int32_t trace = 0;
    // Maps the slot number to a zero-based trace index: channel 1 gives 0, math 1 gives 4 and
    // reference 1 gives 8.
    switch (type) {
    case WFM_SLOT_CH: trace = number - 1; break;
    case WFM_SLOT_MATH: trace = number + 3; break;
    case WFM_SLOT_REF: trace = number + 7; break;
    default: __assert("Assertion failed: 0, file mathmeas_histoMeas, line 274\n");
    }
    // Bin 0 of a vertical histogram is the top row; the fraction is counted
    // from the top of the graticule.
    const auto value = [vertical, trace](double bin) {
        return vertical ? dsyTxGratPctToVUnits(trace, 0, (bin + 1.0) / kVerticalBins)
                        : dsyTxColumnToTime(trace, 0, bin);
    };

    // Stored ahead of the empty test, so the waveform count is there even when nothing was hit.
    store(MEAS_WAVEFORMS, static_cast<double>(pwfHistogram->getAccumulatedWfmCnt(0)), QUAL_GOOD);
    const int32_t bins = vertical ? kVerticalBins : kHorizontalBins;
    int32_t first = 0;
    while (first < bins && counts[first] == 0)
        ++first;
    // Leaving here protects the divisions by n below and the backward search for last, which has
    // no lower bound of its own and needs an occupied bin to stop.
    if (first == bins) {
        store(MEAS_HITS, 0.0, QUAL_GOOD);
        store(MEAS_PEAKHITS, 0.0, QUAL_GOOD);
        for (MathMeas_MeasName name : kPositionResults)
            store(name, dblNAN(), QUAL_NO_WAVEFORM);
        *qual = QUAL_GOOD;
        return 0.0;
    }
    int32_t last = bins - 1;
    while (counts[last] == 0)
        --last;

    const double lowest = value(first), highest = value(last);
    // Row numbers grow downward, so the lowest occupied row number holds the largest vertical
    // value; columns grow with time.
    const double max = vertical ? lowest : highest, min = vertical ? highest : lowest;
    store(MEAS_MAX, max, QUAL_GOOD);
    store(MEAS_MIN, min, QUAL_GOOD);
    store(MEAS_PEAKTOPEAK, max - min, QUAL_GOOD);

    unsigned long long n = 0, peak = 0;
    double moment = 0.0;
    int32_t peakBin = first;
    for (int32_t b = first; b <= last; ++b) {
        n += counts[b];
        moment += static_cast<double>(counts[b]) * b;
        // The strict comparison keeps the first of equal peaks: the upper row or the earlier
        // column.
        if (counts[b] > peak) {
            peak = counts[b];
            peakBin = b;
        }
    }
    const double mean = moment / static_cast<double>(n);
    store(MEAS_HITS, static_cast<double>(n), QUAL_GOOD);
    store(MEAS_PEAKHITS, static_cast<double>(peak), QUAL_GOOD);
    store(MEAS_HIGH, value(peakBin), QUAL_GOOD);
    store(MEAS_MEAN, value(mean), QUAL_GOOD);

    // The median is the first bin whose running total reaches half: with 10 hits spread as 2, 4, 4
    // the totals are 2, 6, 10, and the second bin is taken at 6.
    const unsigned long long half = n / 2;
    unsigned long long running = 0;
    int32_t median = first;
    bool medianFound = false;
    double squares = 0.0;
    for (int32_t b = first; b <= last; ++b) {
        running += counts[b];
        if (!medianFound && running >= half) {
            median = b;
            medianFound = true;
        }
        const double d = b - mean;
        squares += static_cast<double>(counts[b]) * d * d;
    }
    // Dividing by n - 1 gives the sample deviation; a single hit gets 0 instead of 0 / 0.
    const double sigma = n > 1 ? std::sqrt(squares / static_cast<double>(n - 1)) : 0.0;
    store(MEAS_MEDIAN, value(median), QUAL_GOOD);
    // Sigma is a distance, not a position, so the value at bin 0 is taken off to cancel the
    // offset: a vertical sigma of 4 is the difference between the fractions 5/200 and 1/200.
    // Vertical values fall as rows rise, hence the absolute value.
    store(MEAS_STDDEV, std::fabs(value(sigma) - value(0.0)), QUAL_GOOD);

    const MathMeas_MeasName shares[] = {MEAS_SIGMA1, MEAS_SIGMA2, MEAS_SIGMA3};
    for (int k = 1; k <= 3; ++k) {
        const unsigned long long within = countHitsWithinNstddev(k, first, last, mean, sigma, counts);
        store(shares[k - 1], static_cast<double>(within) * 100.0 / static_cast<double>(n), QUAL_GOOD);
    }
    *qual = QUAL_GOOD;
    return static_cast<double>(n);
}

// Every other result comes from the one pass of meas_hits.
double Histogram_Measurements::answer(MathMeas_MeasName name, Qual* qual)
{
    // The qualifier of the hits tells whether the pass has run; its return value is dropped
    // because the results are read from the list.
    if (fetchMeasQuals(MEAS_HITS) == QUAL_NOTYETCOMPUTED) {
        Qual q = QUAL_NOTYETCOMPUTED;
        calcMeasurement(MEAS_HITS, &q, nullptr);
    }
    *qual = fetchMeasQuals(name);
    if (*qual != QUAL_NOTYETCOMPUTED)
        return fetchMeasValues(name);
    // meas_hits stores the names requested below on both its empty and its normal path; a name
    // added here but not stored there would end up on this line.
    return calcMeasurement(name, qual, nullptr);
}

double Histogram_Measurements::meas_min(Qual* qual) { return answer(MEAS_MIN, qual); }
double Histogram_Measurements::meas_max(Qual* qual) { return answer(MEAS_MAX, qual); }
double Histogram_Measurements::meas_peak2pk(Qual* qual) { return answer(MEAS_PEAKTOPEAK, qual); }
double Histogram_Measurements::meas_mean(Qual* qual) { return answer(MEAS_MEAN, qual); }
double Histogram_Measurements::meas_waveforms(Qual* qual) { return answer(MEAS_WAVEFORMS, qual); }
double Histogram_Measurements::meas_median(Qual* qual) { return answer(MEAS_MEDIAN, qual); }
double Histogram_Measurements::meas_peakHits(Qual* qual) { return answer(MEAS_PEAKHITS, qual); }
double Histogram_Measurements::meas_sigma1(Qual* qual) { return answer(MEAS_SIGMA1, qual); }
double Histogram_Measurements::meas_sigma2(Qual* qual) { return answer(MEAS_SIGMA2, qual); }
double Histogram_Measurements::meas_sigma3(Qual* qual) { return answer(MEAS_SIGMA3, qual); }
double Histogram_Measurements::meas_stdDev(Qual* qual) { return answer(MEAS_STDDEV, qual); }
