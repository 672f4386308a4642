// The inner loops of the interpolation library: each kernel walks a run of real
// samples once and writes its output points in time order. Integer kernels
// accumulate in single precision with fused multiply-add, clamp to +-32767 (so the
// null 0x8000 never comes out) and truncate toward zero; float kernels store the
// sum as it is. Every kernel reads from the precharge before the first real sample
// up to what its last point needs (S/2 after it for sin(x)/x, one after it for
// linear); the caller supplies those samples.
//
// Coefficient tables are the half filter c[0 .. L*S/2] of interp_lib.h, designed
// for the L and S the kernel is given.
//
// The decimating sin(x)/x kernels keep the points of the L-fold grid that fall on
// multiples of D: for sample n they emit the phases j = (D - (n*L mod D)) mod D,
// then every D further, below L (x[n] itself when that first phase is 0). This is
// exact for every pair L, D; for L mod D = 1 it is the phase rule j = k*D - (n mod D).
// The phase restarts at every call (n counts from the call's first sample).
#pragma once
#include <cstdint>

constexpr int16_t INTERP_NULL_SAMPLE = static_cast<int16_t>(0x8000);
constexpr float INTERP_NULL_FLOAT = 32768.0f;   // non-real positions of the float real-points kernels

// ---- Accumulation of one point.
// Running average: old + (new - old + dither)/N, rounded half away from zero by
// the caller's truncation (0.5 added or subtracted).
double averageThisPoint(double newValue, double old, double N, double dither);
// Envelope merge: with **toggle non-zero the point keeps the maximum, else the
// minimum; **toggle flips; *old and *out advance one sample. A point that does not
// extend the envelope is not written.
void findMinMax(int16_t value, int16_t** old, int16_t** out, int16_t** toggle);

// ---- sin(x)/x family: (in at the first real sample, out, c, L, n, S [, D] [, is3Fourth]
// [, acc, N, dither | acc, toggle]).
void sinxInterp(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S);
void sinxInterpFL4(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S);
void sinxInterpDec(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S, int16_t D);
// is3Fourth: only 0 is ever produced; the kernel treats every value alike.
void sinxInterpDecFL4(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S, int16_t D,
                      int16_t is3Fourth);
void sinxInterpThenAvg(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S,
                       const int16_t* acc, uint32_t N, double dither);
void sinxInterpDecThenAvg(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S,
                          int16_t D, const int16_t* acc, uint32_t N, double dither);
void sinxInterpThenEnv(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S,
                       int16_t* acc, int16_t* toggle);
void sinxInterpDecThenEnv(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S,
                          int16_t D, int16_t* acc, int16_t* toggle);
void sinxInterpFloat(const float* in, float* out, const float* c, int16_t L, int32_t n, int16_t S);
void sinxInterpFL4Float(const float* in, float* out, const float* c, int16_t L, int32_t n, int16_t S);
void sinxInterpDecFloat(const float* in, float* out, const float* c, int16_t L, int32_t n, int16_t S, int16_t D);
void sinxInterpDecFL4Float(const float* in, float* out, const float* c, int16_t L, int32_t n, int16_t S, int16_t D,
                           int16_t is3Fourth);

// ---- Fractional linear family: ratio f = L/D output points per input sample,
// walked in groups of D input intervals.
void linearInterpFract(const int16_t* in, int16_t* out, int32_t n, int16_t D, float f);
void linearInterpFractThenAvg(const int16_t* in, int16_t* out, int32_t n, int16_t D, uint32_t N,
                              const int16_t* acc, float f, double dither);
void linearInterpFractThenEnv(const int16_t* in, int16_t* out, int32_t n, int16_t D, int16_t* acc,
                              int16_t* toggle, float f);
void linearInterpFractFloat(const float* in, float* out, int32_t n, int16_t D, float f);

// The fractional linear walk shifted by a sub-sample skew of k/N input samples
// (k skew steps of a grid of N steps per sample, the same scale as the other
// deskew kernels). Plain, averaging and enveloping members.
void linearInterpFractWithSkew(const int16_t* x, int16_t* out, int32_t n, int16_t D, float f, int16_t N,
                               int16_t k);
void linearInterpFractWithSkew_Avg(const int16_t* x, int16_t* out, int32_t n, int16_t D, float f, int16_t N,
                                   int16_t k, const int16_t* acc, uint32_t weight, double dither);
void linearInterpFractWithSkew_Env(const int16_t* x, int16_t* out, int32_t n, int16_t D, float f, int16_t N,
                                   int16_t k, int16_t* acc, int16_t* toggle);

// ---- Real points only and (min, max) pair replication. Replicating kernels count
// samples: n samples are n/2 pairs.
void interpShowRealsOnly(const int16_t* in, int16_t* out, int32_t n, int16_t D, float f);
void interpShowRealsOnlyFloat(const float* in, float* out, int32_t n, int16_t D, float f);
void pointReplicateFract(const int16_t* in, int16_t* out, int32_t n, int16_t D, float f);
void pointReplicateFractFloat(const float* in, float* out, int32_t n, int16_t D, float f);
void pointReplicateShowRealsOnly(const int16_t* in, int16_t* out, int32_t n, int16_t D, float f);
void pointReplicateShowRealsOnlyFloat(const float* in, float* out, int32_t n, int16_t D, float f);

// ---- Integer-factor operations no driver selects (shell use).
void linearInterp(const int16_t* in, int16_t* out, int16_t L, int32_t count, int16_t flag);
void linearInterpFloat(const float* in, float* out, int16_t L, int32_t count, int16_t flag);
void linearInterpDec(const int16_t* in, int16_t* out, int16_t L, int32_t count, int16_t D, int16_t flag);
void linearInterpDecFloat(const float* in, float* out, int16_t L, int32_t count, int16_t D, int16_t flag);
void pointReplicate(const int16_t* in, int16_t* out, int16_t L, int32_t count);
void pointReplicateFloat(const float* in, float* out, int16_t L, int32_t count);
void pointReplicateDec(const int16_t* in, int16_t* out, int16_t L, int32_t count, int16_t D);
void pointReplicateDecFloat(const float* in, float* out, int16_t L, int32_t count, int16_t D);
void pointReplicateReals(const int16_t* in, int16_t* out, int16_t L, int32_t count, int16_t D);
void pointReplicateRealsFloat(const float* in, float* out, int16_t L, int32_t count, int16_t D);
// Step softener over six samples from the current position, in place; the
// position advances one sample per step when flag is non-zero.
void prefilter(int16_t* in, void* ignored, int32_t count, int16_t flag);
void prefilterFloat(float* in, void* ignored, int32_t count, int16_t flag);

// ---- Copies.
void copyIntDataToBuff(const int16_t* src, int16_t* dst, int32_t n);
void copyFloatDataToFloatBuff(const float* src, float* dst, int32_t n);
// Clamps each source float to +-32767 in place, then stores it truncated.
void copyFloatDataToBuff(float* src, int16_t* dst, int32_t n);
void copyFloatDataToIntBuff(const float* src, int16_t* dst, int32_t n, double scale);
