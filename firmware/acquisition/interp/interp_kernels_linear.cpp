// The fractional kernels the drivers select besides sin(x)/x: linear
// interpolation (plain, averaging, enveloping, float, and shifted by a sub-sample
// skew), real points only and (min, max) pair replication. A ratio f = L/D is
// walked with a position fX in the current input interval that steps by 1/f.
#include "acquisition/interp_kernels.h"

#include <cmath>

#include "acquisition/interp_kernel_sinks.h"

using namespace interp_detail;

namespace {

inline float lerp(float a, float b, float fX)
{
    return std::fmaf(b - a, fX, a);
}

// Points from fX onward in interval [x[i], x[i+1]]; leaves fX past the interval.
template <typename T, typename Emit>
void walkInterval(const T* x, int32_t i, float& fX, float dx, Emit emit)
{
    const float a = static_cast<float>(x[i]);
    const float b = static_cast<float>(x[i + 1]);
    while (fX < 1.0f) {
        emit(a, b, fX);
        fX += dx;
    }
    fX -= 1.0f;
}

// The display walk: groups of D intervals, each interval walked while i <= n,
// groups repeated while i < n (it reads at most x[n + 1]).
template <typename T, typename Emit>
void walkFract(const T* x, int32_t n, int D, float& fX, float dx, Emit emit)
{
    if (D < 1)
        D = 1;
    int32_t i = 0;
    do {
        for (int g = 0; g < D && i <= n; ++g, ++i)
            walkInterval(x, i, fX, dx, emit);
    } while (i < n);
}

// The merging walk: whole groups of D intervals while i < n.
template <typename T, typename Emit>
void walkFractGroups(const T* x, int32_t n, int D, float& fX, float dx, Emit emit)
{
    if (D < 1)
        D = 1;
    for (int32_t i = 0; i < n;)
        for (int g = 0; g < D; ++g, ++i)
            walkInterval(x, i, fX, dx, emit);
}

}  // namespace

void linearInterpFract(const int16_t* in, int16_t* out, int32_t n, int16_t D, float f)
{
    if (!(f > 0.0f))
        return;   // a ratio that never advances has no walk
    const float dx = 1.0f / f;
    float fX = dx;
    *out++ = in[0];
    walkFract(in, n, D, fX, dx, [&](float a, float b, float t) { *out++ = toSample(lerp(a, b, t)); });
}

void linearInterpFractFloat(const float* in, float* out, int32_t n, int16_t D, float f)
{
    if (!(f > 0.0f))
        return;   // a ratio that never advances has no walk
    const float dx = 1.0f / f;
    float fX = dx;
    *out++ = in[0];
    walkFract(in, n, D, fX, dx, [&](float a, float b, float t) { *out++ = lerp(a, b, t); });
}

void linearInterpFractThenAvg(const int16_t* in, int16_t* out, int32_t n, int16_t D, uint32_t N,
                              const int16_t* acc, float f, double dither)
{
    if (!(f > 0.0f))
        return;   // a ratio that never advances has no walk
    AvgSink sink{out, acc, static_cast<double>(N), dither};
    const float dx = 1.0f / f;
    float fX = dx;
    sink.real(in[0]);
    walkFractGroups(in, n, D, fX, dx, [&](float a, float b, float t) { sink.point(lerp(a, b, t)); });
}

void linearInterpFractThenEnv(const int16_t* in, int16_t* out, int32_t n, int16_t D, int16_t* acc,
                              int16_t* toggle, float f)
{
    if (!(f > 0.0f))
        return;   // a ratio that never advances has no walk
    EnvSink sink{acc, out, toggle};
    const float dx = 1.0f / f;
    float fX = dx;
    sink.real(in[0]);
    walkFractGroups(in, n, D, fX, dx, [&](float a, float b, float t) { sink.point(lerp(a, b, t)); });
}

// The skewed members start the walk at k/N instead of writing x[0]: every point,
// the first included, lies k/N of an input sample later than the unskewed walk's.
void linearInterpFractWithSkew(const int16_t* x, int16_t* out, int32_t n, int16_t D, float f, int16_t N,
                               int16_t k)
{
    if (!(f > 0.0f))
        return;   // a ratio that never advances has no walk
    const float dx = 1.0f / f;
    float fX = static_cast<float>(k) / static_cast<float>(N);
    walkFract(x, n, D, fX, dx, [&](float a, float b, float t) { *out++ = toSample(lerp(a, b, t)); });
}

void linearInterpFractWithSkew_Avg(const int16_t* x, int16_t* out, int32_t n, int16_t D, float f, int16_t N,
                                   int16_t k, const int16_t* acc, uint32_t weight, double dither)
{
    if (!(f > 0.0f))
        return;   // a ratio that never advances has no walk
    AvgSink sink{out, acc, static_cast<double>(weight), dither};
    const float dx = 1.0f / f;
    float fX = static_cast<float>(k) / static_cast<float>(N);
    walkFractGroups(x, n, D, fX, dx, [&](float a, float b, float t) { sink.point(lerp(a, b, t)); });
}

void linearInterpFractWithSkew_Env(const int16_t* x, int16_t* out, int32_t n, int16_t D, float f, int16_t N,
                                   int16_t k, int16_t* acc, int16_t* toggle)
{
    if (!(f > 0.0f))
        return;   // a ratio that never advances has no walk
    EnvSink sink{acc, out, toggle};
    const float dx = 1.0f / f;
    float fX = static_cast<float>(k) / static_cast<float>(N);
    // The enveloping deskew members add the truncated increment to x[i].
    walkFractGroups(x, n, D, fX, dx, [&](float a, float b, float t) {
        sink.real(static_cast<int16_t>(a + std::trunc((b - a) * t)));
    });
}

namespace {

// Real points only: after the first sample, position R = ceil(f*D) of each group
// of D intervals carries the next real sample, every other position the null.
template <typename Put>
void walkReals(int32_t intervals, int D, float f, Put put)
{
    if (D < 1)
        D = 1;
    const int R = static_cast<int>(std::ceil(f * D));
    const float dx = 1.0f / f;
    float fX = 0.0f;
    int32_t next = 1;   // next real sample (or pair) to place
    for (int32_t walked = 0; walked < intervals;) {
        int r = 1;
        for (int g = 0; g < D; ++g, ++walked) {
            while (fX < 1.0f) {
                put(r == R, next);
                fX += dx;
                ++r;
            }
            fX -= 1.0f;
            ++next;
        }
    }
}

}  // namespace

void interpShowRealsOnly(const int16_t* in, int16_t* out, int32_t n, int16_t D, float f)
{
    if (!(f > 0.0f))
        return;   // a ratio that never advances has no walk
    *out++ = in[0];
    walkReals(n, D, f, [&](bool real, int32_t s) { *out++ = real ? in[s] : INTERP_NULL_SAMPLE; });
}

void interpShowRealsOnlyFloat(const float* in, float* out, int32_t n, int16_t D, float f)
{
    if (!(f > 0.0f))
        return;   // a ratio that never advances has no walk
    *out++ = in[0];
    walkReals(n, D, f, [&](bool real, int32_t s) { *out++ = real ? in[s] : INTERP_NULL_FLOAT; });
}

namespace {

template <typename T>
void replicateShowReals(const T* in, T* out, int32_t n, int D, float f, T null)
{
    *out++ = in[0];
    *out++ = in[1];
    walkReals(n / 2, D, f, [&](bool real, int32_t p) {
        *out++ = real ? in[2 * p] : null;
        *out++ = real ? in[2 * p + 1] : null;
    });
}

template <typename T>
void replicateFract(const T* in, T* out, int32_t n, int D, float f)
{
    if (D < 1)
        D = 1;
    const float dx = 1.0f / f;
    float fX = 0.0f;
    for (int32_t p = 0; p < n / 2;) {
        for (int g = 0; g < D; ++g, ++p) {
            while (fX < 1.0f) {
                *out++ = in[2 * p];
                *out++ = in[2 * p + 1];
                fX += dx;
            }
            fX -= 1.0f;
        }
    }
}

}  // namespace

void pointReplicateFract(const int16_t* in, int16_t* out, int32_t n, int16_t D, float f)
{
    if (!(f > 0.0f))
        return;   // a ratio that never advances has no walk
    replicateFract(in, out, n, D, f);
}

void pointReplicateFractFloat(const float* in, float* out, int32_t n, int16_t D, float f)
{
    if (!(f > 0.0f))
        return;   // a ratio that never advances has no walk
    replicateFract(in, out, n, D, f);
}

void pointReplicateShowRealsOnly(const int16_t* in, int16_t* out, int32_t n, int16_t D, float f)
{
    if (!(f > 0.0f))
        return;   // a ratio that never advances has no walk
    replicateShowReals(in, out, n, D, f, INTERP_NULL_SAMPLE);
}

void pointReplicateShowRealsOnlyFloat(const float* in, float* out, int32_t n, int16_t D, float f)
{
    if (!(f > 0.0f))
        return;   // a ratio that never advances has no walk
    replicateShowReals(in, out, n, D, f, INTERP_NULL_FLOAT);
}
