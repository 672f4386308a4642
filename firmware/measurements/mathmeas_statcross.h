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
