// The histogram of a record's vertical values over an index range: 515
// unsigned 64-bit bins, bin 0 under-range, 1 to 512 values, 513 over-range and
// 514 null. The record's conversion strategy fills it (only the strategy knows
// the sample type); the histogram owns the bin layout, the mapping between
// codes, bins and units, and the searches over the bins.
#pragma once
#include <cstdint>

#include "measurements/meas_values.h"

class Conversions_Strategy;

constexpr int32_t MATHMEAS_HISTO_SIZE = 515;

class Mathmeas_Histogram {
public:
    // Counts are left as they are: a fill clears them.
    explicit Mathmeas_Histogram(Conversions_Strategy* strategy);
    virtual ~Mathmeas_Histogram() = default;

    // Samples start..end of the strategy's record between two limits in
    // units; clipFlags: the special kinds the range may hold (1 under-range,
    // 4 over-range, 8 null).
    virtual void makeHistogram(int32_t clipFlags, int32_t start, int32_t end, double lowLimit, Qual lowQual,
                               double highLimit, Qual highQual);
    // Count, sum and sum of squares (units) of the samples of fromBin..toBin;
    // parts 2 asks for the value bins. Returns the parts that contributed
    // (1 under-range, 2 value bins, 4 over-range).
    virtual int32_t doSumStuff(int32_t parts, int32_t fromBin, int32_t toBin, uint64_t& count,
                               double& sum, double& sumOfSquares);

    // The most frequent value searched from fromUnits toward toUnits, and with
    // both pointers the mean and sample deviation of its surroundings.
    double findPeak(double criterion, double fromUnits, double toUnits, Qual& qual, double* mean, double* sigma);
    // The mean of the samples between two levels, as the lower edge of its bin.
    double findMean(double criterion, double fromUnits, double toUnits, Qual& qual, uint64_t* count);

    int32_t samplesToBins(double code);
    int32_t unitsToBins(double units);
    double binsToUnits(int32_t bin, Qual& qual);
    double binsToSamples(int32_t bin);

    int32_t quantitization() const { return quantization; }
    int32_t pk2pkInBins() const { return lastBin - firstBin + 1; }
    int32_t numBins() const { return histoSize; }
    double totalCount() const { return static_cast<double>(sampleTotal); }

    Conversions_Strategy* strategy;
    double lowLimit = 0.0, highLimit = 0.0;
    Qual lowLimitQual = QUAL_NOTYETCOMPUTED, highLimitQual = QUAL_NOTYETCOMPUTED;
    uint64_t sampleTotal = 0;
    int32_t firstBin = 0, lastBin = 0;
    // The bins of the record's clip boundaries; with narrow bins they may lie
    // outside the array and then serve only as clamp bounds and markers.
    int32_t underCodeBin = 1, overCodeBin = 512;
    const int32_t histoSize = MATHMEAS_HISTO_SIZE;
    const int32_t overRangeBin = 513;
    const int32_t underRangeBin = 0;
    const int32_t nullBin = 514;
    int32_t startIndex = 0, endIndex = 0;
    double binOffset = 0.0, binScale = 1.0;
    double unitsPerBin = 0.0, unitsAtBinZero = 0.0;
    int32_t countOutOfRange = 1;
    int32_t smoothWidth = 1;   // the pixmap histogram's smoothing width
    int32_t quantization = 1;
    uint64_t counts[MATHMEAS_HISTO_SIZE];

protected:
    void computeQuantization();
    int32_t boundedBin(int32_t bin) const;
};
