// A measurement histogram over 64-bit bin counters: the in-range bins lie
// between the under-range bin (the first) and the over-range bin (the last),
// with the null bin beside the over-range one.
#pragma once
#include <cmath>
#include <cstdint>

constexpr int32_t MATHMEAS_HISTOGRAM_BINS = 515;

class Mathmeas_Histogram {
public:
    int32_t samplesToBins(double code) const { return static_cast<int32_t>(code * scale + offset); }
    // The in-range bins lie between the under-range and the null bin.
    int32_t lowestInRangeBin() const { return underRangeBin + 1; }
    // With flags 2: the hits of bins from..to and the sums of hits x units and
    // hits x units^2, a bin's units being unitsOffset + bin x unitsPerBin.
    void doSumStuff(int32_t flags, int32_t from, int32_t to, uint64_t& count, double& sum, double& sumSq) const
    {
        count = 0;
        sum = sumSq = 0.0;
        if (!(flags & 2))
            return;
        if (from < 0)
            from = 0;
        if (to > highestInRangeBin)
            to = highestInRangeBin;
        for (int32_t b = from; b <= to; ++b) {
            const auto n = static_cast<double>(bins[b]);
            const double u = unitsOffset + b * unitsPerBin;
            count += bins[b];
            sum += n * u;
            sumSq += n * u * u;
        }
    }

    uint64_t sampleCount = 0;
    int32_t firstBin = 0, lastBin = 0;
    int32_t minValueBin = 0, maxValueBin = 0;
    int32_t binCapacity = MATHMEAS_HISTOGRAM_BINS;
    int32_t highestInRangeBin = MATHMEAS_HISTOGRAM_BINS - 3;
    int32_t overRangeBin = MATHMEAS_HISTOGRAM_BINS - 1;
    int32_t underRangeBin = 0;
    int32_t nullBin = MATHMEAS_HISTOGRAM_BINS - 2;
    int32_t firstIndex = 0, lastIndex = 0;
    double offset = 0, scale = 1;
    double unitsPerBin = 0, unitsOffset = 0;
    uint64_t bins[MATHMEAS_HISTOGRAM_BINS] = {};
};
