// Internal to the effective-bits fits (ebits.cpp, ebits_ilv.cpp): constants and
// helpers both share.
#pragma once
#include <cstdint>

namespace ebits_detail {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr double kMaxCondition = 1e7;
inline constexpr double kDeltaMin = 0.00199;
inline constexpr double kDeltaMax = 0.5;
inline constexpr double kDeltaDone = 0.0001;
inline constexpr double kFullScaleSquared = 4294967296.0;   // 65536 codes, squared
inline constexpr int kLd = 10;                              // leading dimension of the fit matrices

// 1-based, column-major element (i, j).
inline double& at(double* a, int32_t ndim, int32_t i, int32_t j) { return a[(j - 1) * ndim + (i - 1)]; }
inline double at(const double* a, int32_t ndim, int32_t i, int32_t j) { return a[(j - 1) * ndim + (i - 1)]; }

bool bit0();
bool bit1();
// The closed-form normal matrix of a fit of m samples at w radians per sample.
void normalMatrix(double* q, int32_t m, double w);
// Sum of y cos(wk) and y sin(wk) over count samples first, first + step, ...
void trigSums(const float* samples, int32_t first, int32_t step, int32_t count, double w, double* sc, double* ss);
bool tooCloseToDcOrNyquist(double w, double r);
double wrap180(double degrees);
int32_t largestPowerOfTwo(int32_t n);
// "   name\n" of pipe i, or a line end without names.
void printName(int32_t i);
// The work buffers are there and hold n points.
bool buffersReady(int32_t n);
// Estimate from the FFT of n samples input_data[0], input_data[step], ...; -1 when
// there is no peak (a constant record). The caller scales it.
double fftEstimate(int32_t step, int32_t n, double* delta);
double clampDelta(double d);

}  // namespace ebits_detail
