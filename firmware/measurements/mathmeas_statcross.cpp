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
const QualTable SubQTbl = {{15, 15, 15, 15}, {15, 1, 3, 2}, {15, 2, 4, 2}, {15, 3, 3, 4}};
const QualTable MpyQPPTbl = {{15, 15, 15, 15}, {15, 1, 2, 3}, {15, 2, 4, 4}, {15, 3, 4, 3}};
const QualTable DivQPPTbl = {{15, 15, 15, 15}, {15, 1, 4, 2}, {15, 2, 4, 2}, {15, 3, 4, 4}};
const QualTable DivQPNTbl = {{15, 15, 15, 15}, {15, 1, 3, 4}, {15, 3, 3, 4}, {15, 2, 4, 4}};
const QualTable DivQNPTbl = {{15, 15, 15, 15}, {15, 1, 4, 3}, {15, 2, 4, 4}, {15, 3, 4, 3}};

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
    if (a < 0 || b < 0)
        return QUAL_SYSTEM_ERROR;  // not a code at all
    return table[a][b];
}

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
    statState.factorB = weight <= 1 ? 0.0 : w * (2.0 * w - 1.0) / (2.0 * (w - 1.0) * (w - 1.0));
}

double doMean(uint32_t n, uint32_t weight, double value, double mean)
{
    if (n <= 1)
        return value;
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
    if (weight != statState.previousWeight && n >= 3) {
        count = 1;
        calculateCorrectionFactor(weight);
        statState.restart = 1;
        mean = value;
        stdDev = 0.0;
    } else if (statState.restart && n >= 3) {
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
