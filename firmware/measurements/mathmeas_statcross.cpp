/*
 * Serves the measurements with three things: qualifier codes and their arithmetic, running
 * averages, and hit histograms with searches for peaks, valleys and crossings. Qualifiers are
 * combined through small tables, after errors and warnings have been let through unchanged. The
 * averages share one state object, which notices a change of weight and can restart a series. A
 * histogram must be filled by makeHistogram before it is searched, because the searches read the
 * bins, the bounded range and the hit extremes left by that call; several of them report failure
 * with -1.
 */
#include "measurements/mathmeas_statcross.h"

#include <cmath>

namespace {

struct QualRow {
    int32_t event;
    const char* text;
};

// Indexed by qualifier - 4.
const QualRow qualRows[] = {
    {540, "Measurement warning"},
    {541, "Measurement warning, Low signal amplitude"},
    {542, "Measurement warning, Unstable histogram"},
    {543, "Measurement warning, Low resolution"},
    {544, "Measurement warning, Uncertain edge"},
    {545, "Measurement warning, Invalid in minmax"},
    {546, "Measurement warning, Need 3 edges"},
    {548, "Measurement warning, Clipping positive"},
    {549, "Measurement warning, Clipping negative"},
    {547, "Measurement warning, Clipping positive/negative"},
    {2225, "Measurement error, No waveform to measure"},
    {2200, "Measurement error, Measurement system error"},
    {2201, "Measurement error, Zero period"},
    {2202, "Measurement error, No period found"},
    {2203, "Measurement error, No period, second waveform"},
    {2204, "Measurement error, Low signal amplitude"},
    {2205, "Measurement error, Low amplitude, second waveform"},
    {2206, "Measurement error, Invalid gate"},
    {2207, "Measurement error, Measurement overflow"},
    {2208, "Measurement error, Waveform does not cross Mid Ref"},
    {2209, "Measurement error, No second Mid Ref crossing"},
    {2210, "Measurement error, No Mid Ref crossing, second waveform"},
    {2211, "Measurement error, No backwards Mid Ref crossing"},
    {2212, "Measurement error, No negative crossing"},
    {2213, "Measurement error, No positive crossing"},
    {2214, "Measurement error, No crossing"},
    {2215, "Measurement error, No crossing, second waveform"},
    {2216, "Measurement error, No crossing, target waveform"},
    {2217, "Measurement error, Constant waveform"},
    {2218, "Measurement error, Unused"},
    {2219, "Measurement error, No valid edge - No arm sample"},
    {2220, "Measurement error, No valid edge - No arm cross"},
    {2221, "Measurement error, No valid edge - No trigger cross"},
    {2222, "Measurement error, No valid edge - No second cross"},
    {2223, "Measurement error, Waveform mismatch"},
    {2226, "Measurement error, Null Waveform"},
    {2228, "Measurement error, Positive Clipping"},
    {2229, "Measurement error, Negative Clipping"},
    {2227, "Measurement error, Positive and Negative Clipping"},
    {2230, "Measurement error, High Ref < Low Ref"},
};
// Checks only the number of rows. A row moved out of place still compiles, but then qualifiers get
// the wrong event and text.
static_assert(sizeof(qualRows) / sizeof(qualRows[0]) == QUAL_LAST - QUAL_WARNING + 1);

const QualRow* qualRow(Qual q)
{
    if (q < QUAL_WARNING || q > QUAL_LAST)
        return nullptr;
    return &qualRows[q - QUAL_WARNING];
}

typedef Qual QualTable[4][4];

// Row and column 0 (an operand not computed) give a system error.
const QualTable AddQTbl = {{15, 15, 15, 15}, {15, 1, 2, 3}, {15, 2, 2, 4}, {15, 3, 4, 3}};
// Entries are qualifier codes: 1 is good, 2 and 3 are opposite bounds, 4 is a warning and 15 a
// system error. Subtracting turns a bound of the second operand round, so good minus 2 gives 3,
// while 2 minus 2 leaves nothing certain and gives 4.
const QualTable SubQTbl = {{15, 15, 15, 15}, {15, 1, 3, 2}, {15, 2, 4, 2}, {15, 3, 3, 4}};
const QualTable MpyQPPTbl = {{15, 15, 15, 15}, {15, 1, 2, 3}, {15, 2, 4, 4}, {15, 3, 4, 3}};
const QualTable DivQPPTbl = {{15, 15, 15, 15}, {15, 1, 4, 2}, {15, 2, 4, 2}, {15, 3, 4, 4}};
const QualTable DivQPNTbl = {{15, 15, 15, 15}, {15, 1, 3, 4}, {15, 3, 3, 4}, {15, 2, 4, 4}};
const QualTable DivQNPTbl = {{15, 15, 15, 15}, {15, 1, 4, 3}, {15, 2, 4, 4}, {15, 3, 4, 3}};

// Indexed by the low four bits of the mask. A mask of 2 gives 1, good, and a mask of 8 gives 39,
// which qualRow maps to the null waveform text.
const Qual SumQTbl[16] = {15, 2, 1, 2, 3, 4, 3, 4, 39, 4, 4, 4, 4, 4, 4, 4};
const Qual SumSqQTbl[16] = {15, 3, 1, 3, 3, 4, 3, 4, 39, 4, 4, 4, 4, 4, 4, 4};

// Errors win over warnings, warnings over the table; the first operand wins ties.
Qual combine(const QualTable& table, Qual a, Qual b)
{
    if (qualIsError(a))
        return a;
    if (qualIsError(b))
        return b;
    if (qualIsWarning(a))
        return a;
    if (qualIsWarning(b))
        return b;
    // With errors and warnings gone, codes 0 to 3 are left to index the table; a negative value
    // would read in front of it.
    if (a < 0 || b < 0)
        return QUAL_SYSTEM_ERROR;  // not a code at all
    return table[a][b];
}

// The first qualifier beyond the bounds wins, the sum's before the start's. The mask is consulted
// only when both ends are good; a good start with a lower bound at the end means too few edges,
// and anything else becomes a plain warning.
Qual sumRule(const Qual (&table)[16], Qual qSum, uint32_t mask, Qual qStart, Qual qEnd)
{
    if (qSum > QUAL_LOWER_BOUND)
        return qSum;
    if (qStart > QUAL_LOWER_BOUND)
        return qStart;
    if (qStart == QUAL_GOOD && qEnd == QUAL_LOWER_BOUND)
        return QUAL_NEED_3_EDGES;
    if (qStart == QUAL_GOOD && qEnd == QUAL_GOOD)
        return table[mask & 15u];
    return QUAL_WARNING;
}

MathMeas_StatState statState = {0, 0, 0.0, 0.0};

}  // namespace

const Qual MinQual[16] = {15, 12, 1, 12, 11, 12, 1, 12, 39, 12, 2, 12, 14, 12, 2, 12};
const Qual MaxQual[16] = {15, 12, 1, 1, 11, 11, 11, 11, 39, 14, 3, 3, 11, 11, 11, 11};

int32_t MathMeas_QualEventCode(Qual q)
{
    const QualRow* row = qualRow(q);
    return row ? row->event : 0;
}

const char* MathMeas_QualText(Qual q)
{
    const QualRow* row = qualRow(q);
    return row ? row->text : nullptr;
}

Qual addQFn(Qual a, Qual b) { return combine(AddQTbl, a, b); }
Qual subQFn(Qual a, Qual b) { return combine(SubQTbl, a, b); }
Qual mpyQPPFn(Qual a, Qual b) { return combine(MpyQPPTbl, a, b); }
Qual divQPPFn(Qual a, Qual b) { return combine(DivQPPTbl, a, b); }
Qual divQPNFn(Qual a, Qual b) { return combine(DivQPNTbl, a, b); }
Qual divQNPFn(Qual a, Qual b) { return combine(DivQNPTbl, a, b); }

Qual sumQFn(Qual qSum, uint32_t mask, Qual qStart, Qual qEnd) { return sumRule(SumQTbl, qSum, mask, qStart, qEnd); }
Qual sumSqQFn(Qual qSum, uint32_t mask, Qual qStart, Qual qEnd)
{
    return sumRule(SumSqQTbl, qSum, mask, qStart, qEnd);
}

MathMeas_StatState& mathmeasStatState() { return statState; }

// Weight 0 means no exponential average at all (the plain running form
// throughout) and weight 1 makes the mean the newest value with no spread;
// neither may divide by zero.
void calculateCorrectionFactor(uint32_t weight)
{
    const double w = weight;
    statState.factorA = weight == 0 ? 0.0 : 1.0 / w;
    // Makes up for deviations being taken from a mean that already includes the value. For a
    // weight of 4 it is 4 * 7 / (2 * 9), about 1.56.
    statState.factorB = weight <= 1 ? 0.0 : w * (2.0 * w - 1.0) / (2.0 * (w - 1.0) * (w - 1.0));
}

double doMean(uint32_t n, uint32_t weight, double value, double mean)
{
    if (n <= 1)
        return value;
    // Until the count passes the weight this is the plain running mean. After that the newest
    // value gets a fixed share: weight 4, mean 10 and value 14 give 11.
    if (weight == 0 || n <= weight)
        return mean + (value - mean) / n;
    // The factors of this weight also for the value that brings a new weight.
    if (weight != statState.previousWeight)
        calculateCorrectionFactor(weight);
    return mean + statState.factorA * (value - mean);
}

double doStddev(uint32_t n, uint32_t weight, double deviation, double stdDev)
{
    if (weight != statState.previousWeight) {
        calculateCorrectionFactor(weight);
        statState.restart = 1;
    }
    if (n <= 1)
        return 0.0;
    const double s2 = stdDev * stdDev;
    const double d2 = deviation * deviation;
    double variance;
    if (weight == 0 || n <= weight) {
        // The deviation is measured from the mean that already includes the value, and n / m
        // corrects for that. The values 1, 3 and 5 give variances of 0, 2 and 4, the sample
        // variances at each step.
        const double m = n - 1;
        variance = s2 + (d2 * n / m - s2) / m;
    } else {
        variance = s2 + statState.factorA * (statState.factorB * d2 - s2);
    }
    return std::sqrt(variance > 0.0 ? variance : 0.0);
}

void doStatMeanStddev(uint32_t& count, double& max, double& min, double& mean, double& stdDev, double value,
                      uint32_t weight)
{
    const uint32_t n = ++count;
    // A new weight restarts the series at this value, provided it is at least the third. n keeps
    // the old count, so max and min are not reset and go on across the restart.
    if (weight != statState.previousWeight && n >= 3) {
        count = 1;
        calculateCorrectionFactor(weight);
        statState.restart = 1;
        mean = value;
        stdDev = 0.0;
    } else if (statState.restart && n >= 3) {
        // The restart flag stays set here, so other series sharing the state also begin again,
        // until a series on its first or second value clears it.
        count = 1;
        mean = value;
        stdDev = 0.0;
    } else {
        statState.restart = 0;
        mean = doMean(n, weight, value, mean);
        stdDev = doStddev(n, weight, mean - value, stdDev);
    }
    if (n == 1) {
        max = value;
        min = value;
    } else if (value > max) {
        max = value;
    } else if (value < min) {
        min = value;
    }
    statState.previousWeight = weight;
}

// ---- The pixel-map histogram

#include <algorithm>
#include <limits>

#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "platform/log/sys_assert.h"
#include "waveform/wfm_facade.h"

#define STATCROSS_ASSERT(expr)                                                                     \
    ((expr) ? static_cast<void>(0)                                                                 \
            : __assert("Assertion failed: " #expr ", file mathmeas_statcross, line " SYS_ASSERT_STR( \
                  __LINE__) "\n"))

namespace {
// Hit-weighted mean bin, rounded: 1 hit in bin 10 and 3 in bin 11 give 10.75 and so 11. Without
// hits there is no mean and -1 is returned.
int32_t centroidOf(const uint64_t* counts, int32_t lo, int32_t hi)
{
    double weighted = 0.0, total = 0.0;
    for (int32_t b = lo; b <= hi; ++b) {
        const auto c = static_cast<double>(counts[b]);
        weighted += c * b;
        total += c;
    }
    if (total == 0.0)
        return -1;
    return static_cast<int32_t>(std::nearbyint(weighted / total));
}
}  // namespace

Statware_Histogram::Statware_Histogram(Conversions_Strategy* s) : Mathmeas_Histogram(s) {}

void Statware_Histogram::makeHistogram(int32_t clipFlags, int32_t start, int32_t end, double low, Qual lowQual,
                                       double high, Qual highQual)
{
    Mathmeas_Histogram::makeHistogram(clipFlags, start, end, low, lowQual, high, highQual);
}

int32_t Statware_Histogram::doSumStuff(int32_t parts, int32_t fromBin, int32_t toBin, uint64_t& count,
                                       double& sum, double& sumOfSquares)
{
    return Mathmeas_Histogram::doSumStuff(parts, fromBin, toBin, count, sum, sumOfSquares);
}

int32_t Statware_Histogram::doSumStuff(int32_t flags, double& sum, double& sumSq)
{
    uint64_t n = 0;
    return doSumStuff(flags, underCodeBin, overCodeBin, n, sum, sumSq);
}

// Fills one bin per column (horizontal) or per row (vertical) with the hits between columns a and
// b and levels d and c, c being the upper one. An lSmoothN above 1 stores sums over that many bins
// instead of raw counts. Returns the highest bin.
uint64_t Statware_Histogram::makeHistogram(int32_t a, int32_t b, double c, double d, int32_t lSmoothN,
                                                     HistogramMode mode)
{
    const double rowC = strategy->unitsToSamples(c);
    const double rowD = strategy->unitsToSamples(d);
    const WfmDataType type = strategy->getpmwWfmHeader()->getWaveformDataType(0);
    if (type != WFMDATA_PIXMAP && type != WFMDATA_ZIZIR) {
        STATCROSS_ASSERT((mode == HISTmode_vertical) && (lSmoothN == 1));
        lowLimit = d;
        highLimit = c;
        lowLimitQual = highLimitQual = QUAL_GOOD;
        for (uint64_t& n : counts)
            n = 0;
        sampleTotal = 0;
        strategy->makeHistogram(*this, strategy->possibleFancyPoints(), a, b, rowD, rowC);
        return trimAndCount();
    }
    if (mode != HISTmode_horizontal && mode != HISTmode_vertical) {
        STATCROSS_ASSERT(0);
    }
    auto* pixmap = static_cast<Pixmap_Conversions_Strategy*>(strategy);
    lowLimit = d;
    highLimit = c;
    lowLimitQual = highLimitQual = QUAL_GOOD;
    const double rc = pixmap->boundedVert(rowC);
    const double rd = pixmap->boundedVert(rowD);
    startIndex = pixmap->boundedHorz(a);
    endIndex = pixmap->boundedHorz(b);
    for (uint64_t& n : counts)
        n = 0;
    if (lSmoothN > 1) {
        uint64_t scratch[MATHMEAS_HISTO_SIZE] = {};
        pixmap->makeHistogram(scratch, rc, rd, startIndex, endIndex, mode, 0);
        smoothWidth = lSmoothN;
        if (mode == HISTmode_horizontal)
            smoothArray(counts, scratch, startIndex, endIndex, lSmoothN);
        else
            smoothArray(counts, scratch, static_cast<int32_t>(rd), static_cast<int32_t>(rc), lSmoothN);
    } else
        pixmap->makeHistogram(counts, rc, rd, startIndex, endIndex, mode, 0);
    binOffset = 0.0;
    binScale = 1.0;
    countOutOfRange = mode;
    if (mode == HISTmode_horizontal) {
        WfmFacade* w = strategy->getpmwWfmHeader();
        unitsPerBin = w->getImplicitDimensionScale(0, 0);
        unitsAtBinZero = w->getImplicitDimensionOffset(0, 0);
        underCodeBin = 0;
        overCodeBin = COLUMNS_IN_PIXMAP_GRID - 1;
        firstBin = startIndex;
        lastBin = endIndex;
    } else {
        unitsPerBin = pixmap->unitsPerSampleGet();
        // Places bin 0 so that the row of level 0.0 comes out as zero: with 0.0 on row 100 and
        // 0.02 per row, bin 0 stands for -2.0.
        unitsAtBinZero = -(unitsPerBin * pixmap->unitsToSamples(0.0));
        underCodeBin = 0;
        overCodeBin = ROWS_IN_PIXMAP_GRID - 1;
        firstBin = static_cast<int32_t>(std::floor(rd));
        lastBin = static_cast<int32_t>(std::ceil(rc));
    }
    return trimAndCount();
}

uint64_t Statware_Histogram::trimAndCount()
{
    // Both ends close in on occupied bins. If there are none, lastBin ends one below firstBin, so
    // the count loop is skipped, the peak is 0 and ullMinHits keeps the largest value.
    while (firstBin < lastBin && counts[firstBin] == 0)
        ++firstBin;
    while (lastBin >= firstBin && counts[lastBin] == 0)
        --lastBin;
    sampleTotal = 0;
    ullMaxHits = 0;
    lNumOccupied = 0;
    ullMinHits = std::numeric_limits<uint64_t>::max();
    for (int32_t i = firstBin; i <= lastBin; ++i) {
        const uint64_t n = counts[i];
        if (n == 0) {
            ullMinHits = 0;
            continue;
        }
        sampleTotal += n;
        ullMaxHits = std::max(ullMaxHits, n);
        ullMinHits = std::min(ullMinHits, n);
        ++lNumOccupied;
    }
    return ullMaxHits;
}

// Writes running sums, not averages, and returns the largest. Positions beyond an end reuse the
// end bin: for counts 4, 1, 1, 1, 1 and width 5 the first sum is 4 + 4 + 4 + 1 + 1 = 14.
uint64_t smoothArray(uint64_t* pbaDst, uint64_t* pbaSrc, int32_t start, int32_t end,
                               int32_t width)
{
    STATCROSS_ASSERT(pbaDst != pbaSrc);
    if (static_cast<uint32_t>(end) < static_cast<uint32_t>(start))
        start = end;
    const int32_t count = end - start + 1;
    if (width > count)
        width = count;
    uint64_t best = 0;
    if (width <= 1) {
        for (int32_t i = start; i <= end; ++i)
            best = std::max(best, pbaDst[i] = pbaSrc[i]);
        return best;
    }
    const int32_t before = width / 2;                        // bins below i
    const int32_t after = (width & 1) ? before : before - 1;   // bins above i
    auto src = [&](int32_t j) { return pbaSrc[j < start ? start : (j > end ? end : j)]; };
    uint64_t sum = 0;
    for (int32_t j = start - before; j <= start + after; ++j)
        sum += src(j);
    for (int32_t i = start;; ++i) {
        pbaDst[i] = sum;
        best = std::max(best, sum);
        if (i == end)
            break;
        sum += src(i + 1 + after);
        sum -= src(i - before);
    }
    return best;
}

// Mind the sense: false means found. Scans from start towards end, in either direction, for three
// neighbouring bins at or below limit. The end bin itself is not read; from 10 to 20 the last
// group tried is 17 to 19.
bool findNextSetOfSmalls(uint64_t* bins, uint64_t limit, int32_t start, int32_t end,
                         int32_t& at)
{
    if (start < end) {
        for (int32_t i = start; i + 2 < end; ++i)
            if (bins[i] <= limit && bins[i + 1] <= limit && bins[i + 2] <= limit) {
                at = i;
                return false;
            }
    } else {
        for (int32_t i = start; i - 2 > end; --i)
            if (bins[i] <= limit && bins[i - 1] <= limit && bins[i - 2] <= limit) {
                at = i;
                return false;
            }
    }
    at = -1;
    return true;
}

// As above, false means found, and the end bin is left out. When nothing reaches limit, at is
// untouched, so preset it if it matters.
bool findNextLarger(uint64_t* bins, uint64_t limit, int32_t start, int32_t end, int32_t& at)
{
    const int32_t step = start <= end ? 1 : -1;
    for (int32_t i = start; i != end; i += step)
        if (bins[i] >= limit) {
            at = i;
            return false;
        }
    return true;
}

// Looks for one peak that rises above limit after a gap and falls back to a fixed fraction of its
// height. Limit 40 and floor 10 give R = 4, so a peak of 200 ends at the first bin with 50 hits or
// fewer. The position to go on from is written to next only on success.
int32_t Statware_Histogram::find1Peak(int32_t lo, int32_t hi, int32_t dir, uint64_t limit,
                                      uint64_t floor, int32_t& next)
{
    // A floor of 0 (or above the limit) gives no ratio to trail the peak by.
    if (floor == 0 || limit / floor == 0)
        return -1;
    const auto R = static_cast<uint64_t>(limit / floor);
    if (hi < lo + 4)
        return -1;
    const int32_t step = dir >= 0 ? 1 : -1;
    const int32_t far = dir >= 0 ? hi : lo;
    int32_t i = dir >= 0 ? lo : hi;
    uint64_t valley = std::numeric_limits<uint64_t>::max();
    // Three bins in a row at or below limit show that the scan is not starting inside a peak; one
    // bin above limit starts the run and the valley afresh.
    for (int32_t run = 0; run < 3 && i != far; i += step) {
        if (counts[i] <= limit) {
            valley = std::min(valley, counts[i]);
            ++run;
        } else {
            valley = std::numeric_limits<uint64_t>::max();
            run = 0;
        }
    }
    for (; i != far && counts[i] <= limit; i += step)
        valley = std::min(valley, counts[i]);
    if (i == far)
        return -1;

    const int32_t peakStart = i;
    int32_t lastAbove = i;
    uint64_t maximum = counts[i];
    uint64_t trailing = floor;
    int32_t stop = far;
    for (;;) {
        if (i == far) {
            stop = far;
            break;
        }
        if (counts[i + step] <= trailing) {
            stop = i + step;
            break;
        }
        i += step;
        if (counts[i] > limit) {
            lastAbove = i;
            if (counts[i] > maximum) {
                maximum = counts[i];
                trailing = maximum / R;
            }
        }
    }
    // This happens when the range ends while the hits are still above limit, so the peak is cut
    // off and its centre unknown.
    if (stop == lastAbove)
        return -1;
    if (valley != std::numeric_limits<uint64_t>::max() && (valley * R) / 2 > maximum)
        return -1;
    int32_t coreLo = std::min(peakStart, lastAbove), coreHi = std::max(peakStart, lastAbove);
    // Half-way between the peak and its cut-off, 125 for 200 and 50. If that is above limit, the
    // centroid takes in the bins from the first to the last that reach it.
    const uint64_t H = maximum - (maximum - trailing) / 2;
    if (H > limit) {
        while (coreLo < coreHi && counts[coreLo] < H)
            ++coreLo;
        while (coreHi > coreLo && counts[coreHi] < H)
            --coreHi;
    }
    next = stop + 1;
    return centroidOf(counts, coreLo, coreHi);
}

// Takes the highest bin as the peak and the lowest bin on either side of it as its feet, with no
// threshold to pass first. Fewer than five bins give -1.
int32_t Statware_Histogram::force1Peak(int32_t lo, int32_t hi)
{
    if (hi < lo + 4)
        return -1;
    int32_t maxPos = lo, minPos = lo;
    for (int32_t b = lo + 1; b <= hi; ++b) {
        if (counts[b] > counts[maxPos])
            maxPos = b;
        if (counts[b] < counts[minPos])
            minPos = b;
    }
    int32_t left, right;
    if (minPos < maxPos) {
        left = minPos;
        right = maxPos;
        for (int32_t b = maxPos + 1; b <= hi; ++b)
            if (counts[b] < counts[right])
                right = b;
    } else {
        right = minPos;
        left = maxPos;
        for (int32_t b = maxPos - 1; b >= lo; --b)
            if (counts[b] < counts[left])
                left = b;
    }
    uint64_t H;
    if (counts[left] < counts[right]) {
        H = counts[right] / 2;
        while (left < maxPos && counts[left] < H)
            ++left;
    } else {
        H = counts[left] / 2;
        while (right > maxPos && counts[right] < H)
            --right;
    }
    const uint64_t maximum = counts[maxPos];
    const auto root = static_cast<uint64_t>(std::sqrt(static_cast<double>(maximum)));
    // The peak must clear the higher foot by its own counting noise, the square root: a peak of
    // 100 with a foot of 88 passes, with one of 92 it fails.
    if (maximum - root < 2 * H)
        return -1;
    return centroidOf(counts, left, right);
}

// Looks for the emptiest spot between two clusters, starting from the middle. '+' skips sparse
// bins at lo only and lets ties move up, '-' does the same at hi and downwards, and anything else
// trims both ends and keeps the tie nearest the middle. Sparse means below the root of the peak,
// 20 for 400.
int32_t Statware_Histogram::findMinima(int32_t lo, int32_t hi, char side)
{
    const int32_t mid0 = (lo + hi) / 2;
    const auto noise = static_cast<uint64_t>(std::sqrt(static_cast<double>(ullMaxHits)));
    if (side != '-')
        while (counts[lo] < noise && lo < mid0)
            ++lo;
    if (side != '+')
        while (counts[hi] < noise && hi > mid0)
            --hi;
    if (lo >= hi)
        return mid0;
    const int32_t mid = (lo + hi) / 2, half = (hi - lo) / 2;
    uint64_t smooth[MATHMEAS_HISTO_SIZE];
    smoothArray(smooth, counts, lo, hi, 5);
    int32_t best = mid;
    for (int32_t k = 1; k < half; ++k) {
        const int32_t up = mid + k, down = mid - k;
        if (side == '+' ? smooth[up] <= smooth[best] : smooth[up] < smooth[best])
            best = up;
        if (side == '-' ? smooth[down] <= smooth[best] : smooth[down] < smooth[best])
            best = down;
    }
    return best;
}

// Returns the middle of the next lobe, with its shoulders in a and b. The caller's lLeft and lRght
// are overwritten with the valleys beside it.
int32_t Statware_Histogram::findEyeCross(int32_t& lLeft, int32_t& lRght, int32_t& a, int32_t& b)
{
    const int32_t from = startIndex, to = endIndex;
    STATCROSS_ASSERT((lLeft <= lRght) && (lLeft <= to) && (lRght >= from));
    // Three quarters without the product: a peak above a third of the range
    // would wrap it below the half, and the lobe would start at lLeft itself.
    const uint64_t M = ullMaxHits, half = M / 2, q3 = M / 4 * 3 + M % 4 * 3 / 4, e8 = M / 8;
    if (half == q3)
        return -1;
    const int32_t L0 = lLeft, R0 = lRght;
    a = lLeft;
    // A lobe already under way at lLeft is passed over first; the wanted one starts where the
    // count climbs to three quarters of the peak.
    while (a <= lRght && counts[a] >= half)
        ++a;
    while (a <= lRght && counts[a] < q3)
        ++a;
    if (a >= lRght)
        return -1;
    // True means no gap was found before lRght. That is accepted only if the count there has come
    // down to half the peak; otherwise the lobe is cut off.
    if (findNextSetOfSmalls(counts, e8, a, lRght, b)) {
        b = lRght;
        if (counts[lRght] > half)
            return -1;
    }
    int32_t valley = b;
    for (int32_t i = b + 1; i <= lRght; ++i)
        if (counts[i] < counts[valley])
            valley = i;
    lRght = valley;
    while (b > a && counts[b] < q3)
        --b;
    valley = a;
    for (int32_t i = a - 1; i >= lLeft; --i)
        if (counts[i] < counts[valley])
            valley = i;
    lLeft = valley;
    const uint64_t v = counts[lLeft];
    while (b - a < 20) {
        if (lLeft > L0 && counts[lLeft - 1] <= counts[lLeft])
            --lLeft;
        if (lRght < R0 && counts[lRght + 1] <= counts[lRght])
            ++lRght;
        if (a <= lLeft + 1 || b >= lRght - 1)
            break;
        --a;
        ++b;
    }
    if (v > half || a == b)
        return -1;
    return (a + b) / 2;
}

// Finds the distance between two lobes by sliding the second over the first and taking the
// position with the smallest sum of squared differences. With lTag1a 100, lTag2a 300 and w 20,
// positions 90 to 109 are tried if startIndex allows; a best match at 98 gives 202.
int32_t Statware_Histogram::convolveEdges(int32_t lTag1a, int32_t lTag1b, int32_t lTag2a, int32_t lTag2b)
{
    const int32_t from = startIndex, to = endIndex;
    STATCROSS_ASSERT((lTag1a < lTag1b) && (lTag1b <= lTag2a) && (lTag2a < lTag2b));
    STATCROSS_ASSERT((lTag1a > from) && (lTag2b <= to));
    const int32_t w = lTag2b - lTag2a;
    const int32_t first = std::max(lTag1a - w / 2, startIndex), last = lTag1a + w / 2 - 1;
    // Without a candidate the lobe starts themselves are the distance: the
    // caller takes it as a period.
    int32_t best = lTag1a;
    double bestSum = 0.0;
    for (int32_t p = first; p <= last; ++p) {
        double sum = 0.0;
        for (int32_t j = 0; j < w; ++j) {
            const auto d = static_cast<double>(static_cast<int64_t>(counts[p + j] - counts[lTag2a + j]));
            sum += d * d;
        }
        if (p == first || sum < bestSum) {
            best = p;
            bestSum = sum;
        }
    }
    return lTag2a - best;
}

// Narrows lo and hi to one lobe, then to the outermost bins with at least three quarters of the
// peak. False means that no span of bins was left.
bool Statware_Histogram::findMid(int32_t& lo, int32_t& hi)
{
    const uint64_t M = ullMaxHits, m = ullMinHits;
    uint64_t high, low;
    // Over a low floor the thresholds are a half and an eighth of the peak. Over a high one they
    // sit between floor and peak: 40 and 80 give 60 and 50.
    if (M / 8 > m) {
        high = M / 2;
        low = M / 8;
    } else {
        high = (m + M) / 2;
        low = (m + high) / 2;
        if (high <= 1)
            return false;
    }
    int32_t s1 = -1, g = -1, s2 = -1;
    // Here s1 is the first gap, g the tall bin after it and s2 the gap after that. With nothing
    // tall after s1, the lobe lies before it.
    if (!findNextSetOfSmalls(counts, low, lo, hi, s1)) {
        if (findNextLarger(counts, high, s1, hi, g))
            hi = s1;
        else if (!findNextSetOfSmalls(counts, low, g, hi, s2)) {
            while (g > s1 && counts[g] > low)
                --g;
            lo = g;
            hi = s2;
        } else {
            while (g > s1 && counts[g] > low)
                --g;
            int32_t below = -1;
            // The lobe after s1 runs into hi. If there is a tall bin before s1 and the stretch
            // there is longer, that side is taken instead.
            if (!findNextLarger(counts, high, s1, lo, below) && s1 - lo > hi - g)
                hi = s1;
            else
                lo = g;
        }
    }
    const uint64_t T = M - M / 4;
    if (counts[hi] < T)
        while (hi > lo && counts[hi] < T)
            --hi;
    while (lo < hi && counts[lo] < T)
        ++lo;
    return hi > lo;
}

// Sums the hits and their first and second moments over the requested bins that lie within
// firstBin and lastBin, and returns the hits. An empty overlap returns 0 with weightedSum
// untouched, so test the result first.
uint64_t Statware_Histogram::doJitterNoise(int32_t lo, int32_t hi, double& weightedSum, double& width,
                                                     double& sigma)
{
    width = sigma = 0.0;
    lo = std::max(lo, firstBin);
    hi = std::min(hi, lastBin);
    if (hi < lo)
        return 0;
    double x = unitsAtBinZero + lo * unitsPerBin;
    uint64_t n = 0;
    double s1 = 0.0, s2 = 0.0;
    for (int32_t b = lo; b <= hi; ++b, x += unitsPerBin) {
        const auto c = static_cast<double>(counts[b]);
        n += counts[b];
        s1 += c * x;
        s2 += c * x * x;
    }
    width = (hi - lo + 1) * unitsPerBin;
    if (n > 1) {
        const auto dn = static_cast<double>(n);
        // Rounding can leave a hair below zero for hits on one row or column.
        const double variance = (s2 - s1 * s1 / dn) / (dn - 1.0);
        sigma = variance > 0.0 ? std::sqrt(variance) : 0.0;
    }
    weightedSum = s1;
    return n;
}
