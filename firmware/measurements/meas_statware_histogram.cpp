/*
 * Counts a band of pixmap columns into one bin per row with makeHistogram, which must run first,
 * and finds the emptiest bin of a range with findMinima, which reads those bins.
 */
#include "measurements/meas_statware_histogram.h"

#include <cmath>

#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "platform/log/sys_assert.h"

#define STATWARE_ASSERT(expr)                                                                       \
    ((expr) ? static_cast<void>(0)                                                                  \
            : __assert("Assertion failed: " #expr ", file measurements/meas_statware_histogram, line " \
                       SYS_ASSERT_STR(__LINE__) "\n"))

void Statware_Histogram::makeHistogram(int32_t firstColumn, int32_t lastColumn, double top, double bottom,
                                       int32_t, HistogramMode mode)
{
    auto* pixmap = dynamic_cast<Pixmap_Conversions_Strategy*>(source);
    STATWARE_ASSERT(pixmap != nullptr);
    // Levels made from rows come back a rounding error off their row.
    const double topRow = std::floor(pixmap->unitsToSamples(top) + 0.5);
    const double bottomRow = std::floor(pixmap->unitsToSamples(bottom) + 0.5);
    for (uint64_t& b : bins)
        b = 0;
    sampleCount = pixmap->makeHistogram(bins, topRow, bottomRow, firstColumn, lastColumn, mode, 0);
    firstIndex = firstColumn;
    lastIndex = lastColumn;
    scale = 1.0;
    offset = 0.0;
    unitsPerBin = pixmap->unitsPerSampleGet();
    unitsOffset = pixmap->samplesToUnits(0.0);
    // Either level may have the smaller row number, so the bin range is put in ascending order.
    firstBin = static_cast<int32_t>(std::fmin(topRow, bottomRow));
    lastBin = static_cast<int32_t>(std::fmax(topRow, bottomRow));
}

int32_t Statware_Histogram::findMinima(int32_t lowBin, int32_t highBin, char) const
{
    // An empty range answers lowBin without reading a bin.
    if (lowBin > highBin)
        return lowBin;
    // A double, because the middle can fall between bins: for 2 to 5 it is 3.5, so with equal
    // counts 3 and 4 are equally near and the strict comparison keeps 3.
    const double middle = (lowBin + highBin) / 2.0;
    int32_t best = lowBin;
    for (int32_t b = lowBin + 1; b <= highBin; ++b)
        if (bins[b] < bins[best] || (bins[b] == bins[best] && std::fabs(b - middle) < std::fabs(best - middle)))
            best = b;
    return best;
}
