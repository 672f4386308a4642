// Where a kernel's points go: written plainly, merged into a running average or
// into an envelope. The kernel files share these so each walk is written once.
#pragma once
#include <cmath>
#include <cstdint>

#include "acquisition/interp_kernels.h"

namespace interp_detail {

inline float clampSample(float y)
{
    return y > 32767.0f ? 32767.0f : (y < -32767.0f ? -32767.0f : y);
}

// Clamped first, so the null 0x8000 never comes out; the cast truncates toward zero.
inline int16_t toSample(float y)
{
    return static_cast<int16_t>(clampSample(y));
}

inline int16_t averagedSample(double value, int16_t old, double N, double dither)
{
    double a = averageThisPoint(value, old, N, dither);
    if (std::isnan(a))
        return old;   // a weight of 0 has no average
    // Rounding away from zero can pass the 16-bit range by one count.
    a = a > 32767.0 ? 32767.0 : (a < -32767.0 ? -32767.0 : a);
    return static_cast<int16_t>(a);
}

struct PlainSink {
    int16_t* out;
    void real(int16_t v) { *out++ = v; }
    void point(float y) { *out++ = toSample(y); }
};

struct AvgSink {
    int16_t* out;
    const int16_t* acc;
    double N;
    double dither;
    void real(int16_t v) { *out++ = averagedSample(v, *acc++, N, dither); }
    void point(float y) { *out++ = averagedSample(clampSample(y), *acc++, N, dither); }
};

struct EnvSink {
    int16_t* acc;
    int16_t* out;
    int16_t* toggle;
    void real(int16_t v) { findMinMax(v, &acc, &out, &toggle); }
    void point(float y) { real(toSample(y)); }
};

struct FloatSink {
    float* out;
    void real(float v) { *out++ = v; }
    void point(float y) { *out++ = y; }
};

}  // namespace interp_detail
