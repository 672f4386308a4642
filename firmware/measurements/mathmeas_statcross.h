// Qualifiers of measurement results: their texts and remote event codes, how
// they combine through arithmetic and sums over samples, and the running
// statistics a measurement waveform keeps over acquisitions.
#pragma once
#include <cstdint>

#include "measurements/meas_values.h"

// The remote interface's event code of a qualifier (540-549, 2200-2230), 0 for
// one that is not posted (0 to 3 and codes outside 4 to 43).
int32_t MathMeas_QualEventCode(Qual q);
// The qualifier's text, null for one without (0 to 3 and outside 4 to 43).
const char* MathMeas_QualText(Qual q);

// Qualifier of a + b, a - b, a * b and a / b; P and N are the signs of the
// first and second operand values.
Qual addQFn(Qual a, Qual b);
Qual subQFn(Qual a, Qual b);
Qual mpyQPPFn(Qual a, Qual b);
Qual divQPPFn(Qual a, Qual b);
Qual divQPNFn(Qual a, Qual b);
Qual divQNPFn(Qual a, Qual b);

// Qualifier of a sum (of squares) of samples over a range: the summation's own
// qualifier, the sample-kind mask met (1 under-range, 2 valid, 4 over-range,
// 8 null) and the qualifiers of the range's ends.
Qual sumQFn(Qual qSum, uint32_t mask, Qual qStart, Qual qEnd);
Qual sumSqQFn(Qual qSum, uint32_t mask, Qual qStart, Qual qEnd);

// Qualifiers of a minimum and a maximum by the sample-kind mask met, 0 to 15.
extern const Qual MinQual[16];
extern const Qual MaxQual[16];

// Running statistics of one measurement; count 0 starts them again.
void doStatMeanStddev(uint32_t& count, double& max, double& min, double& mean, double& stdDev, double value,
                      uint32_t weight);
double doMean(uint32_t n, uint32_t weight, double value, double mean);
double doStddev(uint32_t n, uint32_t weight, double deviation, double stdDev);
void calculateCorrectionFactor(uint32_t weight);

// State shared by every measurement's statistics (one writer task, no lock).
struct MathMeas_StatState {
    uint32_t previousWeight;
    uint16_t restart;
    double factorA;
    double factorB;
};
MathMeas_StatState& mathmeasStatState();

// ---- The histogram of a pixel map: rows or columns of the grid as bins.

#include "measurements/mathmeas_histogrm.h"

class Conversions_Strategy;
enum HistogramMode : int32_t;

class Statware_Histogram : public Mathmeas_Histogram {
public:
    explicit Statware_Histogram(Conversions_Strategy* strategy);

    // The sample-record fill and the sums, as the base has them.
    void makeHistogram(int32_t clipFlags, int32_t start, int32_t end, double lowLimit, Qual lowQual,
                       double highLimit, Qual highQual) override;
    int32_t doSumStuff(int32_t parts, int32_t fromBin, int32_t toBin, uint64_t& count, double& sum,
                       double& sumOfSquares) override;
    // Columns a..b between the values c (upper) and d (lower), mode 0 one bin a
    // column, mode 1 one bin a row, smoothed with width lSmoothN when above 1.
    // Returns the largest count.
    virtual uint64_t makeHistogram(int32_t a, int32_t b, double c, double d, int32_t lSmoothN,
                                             HistogramMode mode);

    // Centroid of the first peak of lo..hi (from hi down with dir < 0) rising
    // above limit, or -1; next: the bin after the peak's end.
    int32_t find1Peak(int32_t lo, int32_t hi, int32_t dir, uint64_t limit, uint64_t floor,
                      int32_t& next);
    int32_t force1Peak(int32_t lo, int32_t hi);
    int32_t findMinima(int32_t lo, int32_t hi, char side);
    int32_t findEyeCross(int32_t& lLeft, int32_t& lRght, int32_t& a, int32_t& b);
    int32_t convolveEdges(int32_t lTag1a, int32_t lTag1b, int32_t lTag2a, int32_t lTag2b);
    bool findMid(int32_t& lo, int32_t& hi);
    uint64_t doJitterNoise(int32_t lo, int32_t hi, double& weightedSum, double& width, double& sigma);
    // The base sums over underCodeBin..overCodeBin, the count left out.
    int32_t doSumStuff(int32_t flags, double& sum, double& sumSq);

    int32_t lNumOccupied = 0;
    uint64_t ullMaxHits = 0;
    uint64_t ullMinHits = 0;

private:
    uint64_t trimAndCount();
};

// A moving sum (not a mean) of width bins over start..end, the ends repeated
// beyond the range; writes only pbaDst[start..end]; returns its largest value.
uint64_t smoothArray(uint64_t* pbaDst, uint64_t* pbaSrc, int32_t start, int32_t end,
                               int32_t width);
// Three bins in a row at or below limit, scanning from start toward end:
// false when found (at = the first of them), true with at = -1 when not.
bool findNextSetOfSmalls(uint64_t* bins, uint64_t limit, int32_t start, int32_t end,
                         int32_t& at);
// The first bin at or above limit from start toward end (end excluded): false
// when found, true with at unchanged when not.
bool findNextLarger(uint64_t* bins, uint64_t limit, int32_t start, int32_t end, int32_t& at);
