// The kernels of the sub-sample deskew: polyphase ("scrambled") sin(x)/x kernels
// whose per-channel table already carries the channel's skew in its phases, and
// linear kernels that apply the skew directly. Integer arithmetic as in
// interp_kernels.h: single-precision fused multiply-add, clamp to +-32767,
// truncation toward zero; the averaging members merge the clamped, untruncated
// value with averageThisPoint, the enveloping members every truncated point with
// findMinMax.
//
// Scrambled kernels take the window start: for input sample n the S taps
// window[n .. n + S - 1], whose real sample is window[n + S/2 - 1]. A table holds L
// blocks of S coefficients, one per output phase.
#pragma once
#include <cstdint>

// ---- Scrambled sin(x)/x: (window, out, table, L, n, S [, D, kept] [, acc, N, dither | acc, toggle]).
// One point per sample from block 0: a pure shift by the skew.
void filter_ScrambledCoefs(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n, int16_t S);
void filter_ScrambledCoefsThenAvg(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n, int16_t S,
                                  const int16_t* acc, uint32_t N, double dither);
void filter_ScrambledCoefs_Env(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n, int16_t S,
                               int16_t* acc, int16_t* toggle);
void filter_ScrambledCoefsThenEnv(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n, int16_t S,
                                  int16_t* acc, int16_t* toggle);
// The real sample, then blocks 1 .. L - 1.
void sinxInterp_ScrambledCoefs(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n, int16_t S);
void sinxInterp_ScrambledCoefsThenAvg(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n,
                                      int16_t S, const int16_t* acc, uint32_t N, double dither);
void sinxInterp_ScrambledCoefs_Env(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n, int16_t S,
                                   int16_t* acc, int16_t* toggle);
// Blocks 0 .. L - 1: every point shifted by the skew.
void sinxInterp_ScrambledCoefs_AllPoints(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n,
                                         int16_t S);
void sinxInterp_ScrambledCoefs_AllPointsThenAvg(const int16_t* w, int16_t* out, const float* T, int16_t L,
                                                int32_t n, int16_t S, const int16_t* acc, uint32_t N,
                                                double dither);
void sinxInterp_ScrambledCoefs_AllPoints_Env(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n,
                                             int16_t S, int16_t* acc, int16_t* toggle);
// Fractional ratio L/D over the fractional layout: per cycle of D samples the block
// cursor starts at block 0 and sample j of the cycle yields kept[j] points from
// consecutive blocks. The plain FractInterp members copy the real sample where a
// block has phase 0 (block 0 of an unskewed table); the AllPoints members filter
// every point.
void sinxInterp_ScrambledCoefs_FractInterp(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n,
                                           int16_t S, int16_t D, const int16_t* kept);
void sinxInterp_ScrambledCoefs_FractInterpThenAvg(const int16_t* w, int16_t* out, const float* T, int16_t L,
                                                  int32_t n, int16_t S, int16_t D, const int16_t* kept,
                                                  const int16_t* acc, uint32_t N, double dither);
void sinxInterp_ScrambledCoefs_FractInterp_Env(const int16_t* w, int16_t* out, const float* T, int16_t L,
                                               int32_t n, int16_t S, int16_t D, const int16_t* kept, int16_t* acc,
                                               int16_t* toggle);
void sinxInterp_ScrambledCoefs_AllPoints_FractInterp(const int16_t* w, int16_t* out, const float* T, int16_t L,
                                                     int32_t n, int16_t S, int16_t D, const int16_t* kept);
void sinxInterp_ScrambledCoefs_AllPoints_FractInterp_ThenAvg(const int16_t* w, int16_t* out, const float* T,
                                                             int16_t L, int32_t n, int16_t S, int16_t D,
                                                             const int16_t* kept, const int16_t* acc, uint32_t N,
                                                             double dither);
void sinxInterp_ScrambledCoefs_AllPoints_FractInterp_Env(const int16_t* w, int16_t* out, const float* T, int16_t L,
                                                         int32_t n, int16_t S, int16_t D, const int16_t* kept,
                                                         int16_t* acc, int16_t* toggle);

// ---- Unscrambled: one point per sample at phase k of the half filter c designed
// for Lmax (x at the first real sample). No path selects them.
void sinxInterpDecimate(const int16_t* x, int16_t* out, const float* c, int16_t Lmax, int16_t S, int32_t n,
                        int16_t k);
void sinxInterpDecimateThenAvg(const int16_t* x, int16_t* out, const float* c, int16_t Lmax, int16_t S, int32_t n,
                               int16_t k, const int16_t* acc, uint32_t N, double dither);
void sinxInterpDecimateThenEnv(const int16_t* x, int16_t* out, const float* c, int16_t Lmax, int16_t S, int32_t n,
                               int16_t k, int16_t* acc, int16_t* toggle);
void sinxInterpDecimate_Env(const int16_t* x, int16_t* out, const float* c, int16_t Lmax, int16_t S, int32_t n,
                            int16_t k, int16_t* acc, int16_t* toggle);

// ---- Linear deskew (x at the first real sample; reads x[n]).
// out[i] = x[i] + (x[i+1] - x[i]) / N * k: a shift by k/N of a sample.
void linearInterpFilter(const int16_t* x, int16_t* out, int16_t N, int32_t n, int16_t k);
void linearInterpFilter_Avg(const int16_t* x, int16_t* out, int16_t N, int32_t n, int16_t k, const int16_t* acc,
                            uint32_t weight, double dither);
void linearInterpFilter_Env(const int16_t* x, int16_t* out, int16_t N, int32_t n, int16_t k, int16_t* acc,
                            int16_t* toggle);
// Per sample x[i], then x[i] + (x[i+1] - x[i]) * j / L for j = 1 .. L - 1.
void linearInterpNoSkew(const int16_t* x, int16_t* out, int16_t L, int32_t n);
void linearInterpNoSkew_Avg(const int16_t* x, int16_t* out, int16_t L, int32_t n, const int16_t* acc,
                            uint32_t weight, double dither);
void linearInterpNoSkew_Env(const int16_t* x, int16_t* out, int16_t L, int32_t n, int16_t* acc, int16_t* toggle);
// Per sample L points at (j * perInterval + k) / N of the interval.
void linearInterpWithSkew(const int16_t* x, int16_t* out, int16_t L, int32_t n, int16_t N, int16_t k,
                          float perInterval);
void linearInterpWithSkew_Avg(const int16_t* x, int16_t* out, int16_t L, int32_t n, int16_t N, int16_t k,
                              float perInterval, const int16_t* acc, uint32_t weight, double dither);
void linearInterpWithSkew_Env(const int16_t* x, int16_t* out, int16_t L, int32_t n, int16_t N, int16_t k,
                              float perInterval, int16_t* acc, int16_t* toggle);
// The fractional layout's phase walk: position (D * k + sum) / Lmax in the current
// interval, sum stepping by D * (Lmax / L); cycles of L points until n samples are used.
void linearInterp_AllPoints_FractInterp(const int16_t* x, int16_t* out, int32_t n, int16_t L, int16_t D,
                                        int16_t Lmax, int16_t k);
void linearInterp_AllPoints_FractInterp_Avg(const int16_t* x, int16_t* out, int32_t n, int16_t L, int16_t D,
                                            int16_t Lmax, int16_t k, const int16_t* acc, uint32_t weight,
                                            double dither);
void linearInterp_AllPoints_FractInterp_Env(const int16_t* x, int16_t* out, int32_t n, int16_t L, int16_t D,
                                            int16_t Lmax, int16_t k, int16_t* acc, int16_t* toggle);
