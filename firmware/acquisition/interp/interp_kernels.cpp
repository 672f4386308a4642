#include "acquisition/interp_kernels.h"

#include <cmath>

#include "acquisition/interp_kernel_sinks.h"

// The sin(x)/x kernels, the one-point accumulations they and the deskew filter
// share, and the copies. Linear, real-points and replicating kernels are in
// interp_kernels_linear.cpp, the unselected integer-factor ones in
// interp_kernels_fixed.cpp.

using namespace interp_detail;

double averageThisPoint(double newValue, double old, double N, double dither)
{
    double a = (old * N + dither + newValue - old) / N;
    return a < 0.0 ? a - 0.5 : a + 0.5;
}

void findMinMax(int16_t value, int16_t** old, int16_t** out, int16_t** toggle)
{
    if (**toggle != 0) {
        if (**old < value)
            **out = value;
        **toggle = 0;
    } else {
        if (**old > value)
            **out = value;
        **toggle = 1;
    }
    ++*old;
    ++*out;
}

namespace {

// Phase j (1 .. L-1) of real sample x[0] over S taps: the taps either side
// accumulated outward, then x[0] and the farthest forward tap.
template <typename T>
float sinxPoint(const T* x, const float* c, int L, int half, int j)
{
    float y = 0.0f;
    for (int m = 1; m < half; ++m) {
        y = std::fmaf(static_cast<float>(x[-m]), c[m * L + j], y);
        y = std::fmaf(static_cast<float>(x[m]), c[m * L - j], y);
    }
    y = std::fmaf(static_cast<float>(x[0]), c[j], y);
    return std::fmaf(static_cast<float>(x[half]), c[half * L - j], y);
}

template <typename T>
float fl4Point(const T* x, const float* c, int L, int j)
{
    float y = static_cast<float>(x[-1]) * c[L + j];
    y = std::fmaf(static_cast<float>(x[0]), c[j], y);
    y = std::fmaf(static_cast<float>(x[1]), c[L - j], y);
    return std::fmaf(static_cast<float>(x[2]), c[2 * L - j], y);
}

// Keeps the points of the L-fold grid that lie on multiples of D; sample n's first
// kept phase follows from n*L mod D, carried along so it never overflows.
template <typename T, typename Sink, typename Point>
void walkSinx(const T* in, Sink& sink, int L, int32_t n, int D, Point point)
{
    if (L < 1 || n <= 0)
        return;
    if (D < 1)
        D = 1;
    int rem = 0;
    for (int32_t s = 0; s < n; ++s) {
        const T* x = in + s;
        for (int j = (D - rem) % D; j < L; j += D) {
            if (j == 0)
                sink.real(x[0]);
            else
                sink.point(point(x, j));
        }
        rem = (rem + L) % D;
    }
}

template <typename T, typename Sink>
void sinxWalk(const T* in, Sink& sink, const float* c, int L, int32_t n, int S, int D)
{
    const int half = S / 2;
    walkSinx(in, sink, L, n, D, [&](const T* x, int j) { return sinxPoint(x, c, L, half, j); });
}

template <typename T, typename Sink>
void fl4Walk(const T* in, Sink& sink, const float* c, int L, int32_t n, int D)
{
    walkSinx(in, sink, L, n, D, [&](const T* x, int j) { return fl4Point(x, c, L, j); });
}

}  // namespace

void sinxInterp(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S)
{
    PlainSink sink{out};
    sinxWalk(in, sink, c, L, n, S, 1);
}

void sinxInterpFL4(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t)
{
    PlainSink sink{out};
    fl4Walk(in, sink, c, L, n, 1);
}

void sinxInterpDec(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S, int16_t D)
{
    PlainSink sink{out};
    sinxWalk(in, sink, c, L, n, S, D);
}

void sinxInterpDecFL4(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t, int16_t D,
                      int16_t)
{
    PlainSink sink{out};
    fl4Walk(in, sink, c, L, n, D);
}

void sinxInterpThenAvg(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S,
                       const int16_t* acc, uint32_t N, double dither)
{
    AvgSink sink{out, acc, static_cast<double>(N), dither};
    sinxWalk(in, sink, c, L, n, S, 1);
}

void sinxInterpDecThenAvg(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S,
                          int16_t D, const int16_t* acc, uint32_t N, double dither)
{
    AvgSink sink{out, acc, static_cast<double>(N), dither};
    sinxWalk(in, sink, c, L, n, S, D);
}

void sinxInterpThenEnv(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S,
                       int16_t* acc, int16_t* toggle)
{
    EnvSink sink{acc, out, toggle};
    sinxWalk(in, sink, c, L, n, S, 1);
}

void sinxInterpDecThenEnv(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S,
                          int16_t D, int16_t* acc, int16_t* toggle)
{
    EnvSink sink{acc, out, toggle};
    sinxWalk(in, sink, c, L, n, S, D);
}

void sinxInterpFloat(const float* in, float* out, const float* c, int16_t L, int32_t n, int16_t S)
{
    FloatSink sink{out};
    sinxWalk(in, sink, c, L, n, S, 1);
}

void sinxInterpFL4Float(const float* in, float* out, const float* c, int16_t L, int32_t n, int16_t)
{
    FloatSink sink{out};
    fl4Walk(in, sink, c, L, n, 1);
}

void sinxInterpDecFloat(const float* in, float* out, const float* c, int16_t L, int32_t n, int16_t S, int16_t D)
{
    FloatSink sink{out};
    sinxWalk(in, sink, c, L, n, S, D);
}

void sinxInterpDecFL4Float(const float* in, float* out, const float* c, int16_t L, int32_t n, int16_t, int16_t D,
                           int16_t)
{
    FloatSink sink{out};
    fl4Walk(in, sink, c, L, n, D);
}

void copyIntDataToBuff(const int16_t* src, int16_t* dst, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = src[i];
}

void copyFloatDataToFloatBuff(const float* src, float* dst, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = src[i];
}

void copyFloatDataToBuff(float* src, int16_t* dst, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        src[i] = clampSample(src[i]);
        dst[i] = static_cast<int16_t>(src[i]);
    }
}

void copyFloatDataToIntBuff(const float* src, int16_t* dst, int32_t n, double scale)
{
    // No clamp: like the board's conversion, the product saturates at 32 bits and
    // only its low 16 bits are stored.
    for (int32_t i = 0; i < n; ++i) {
        double v = std::trunc(static_cast<double>(src[i]) * scale);
        if (std::isnan(v))
            v = 0.0;
        v = v > 2147483647.0 ? 2147483647.0 : (v < -2147483648.0 ? -2147483648.0 : v);
        dst[i] = static_cast<int16_t>(static_cast<int32_t>(v));
    }
}
