// Integer-factor kernels that no driver selects, kept for the shell: linear
// interpolation by L (optionally decimated), pair replication, and the step
// softener applied before interpolating a sharp edge.
#include "acquisition/interp_kernels.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "acquisition/interp_kernel_sinks.h"
#include "shellSym.h"

using namespace interp_detail;

namespace {

template <typename T>
T nullOf();
template <>
int16_t nullOf<int16_t>()
{
    return INTERP_NULL_SAMPLE;
}
template <>
float nullOf<float>()
{
    return INTERP_NULL_FLOAT;
}

template <typename T>
T linearStep(T a, T b, int j, int L)
{
    if constexpr (std::is_same_v<T, float>)
        return a + (b - a) * static_cast<float>(j) / static_cast<float>(L);
    else
        return static_cast<T>(a + static_cast<int32_t>(static_cast<double>(b - a) * j / L));
}

template <typename T>
void linearByL(const T* in, T* out, int L, int32_t count, int flag)
{
    for (int32_t n = 0; n < count; ++n) {
        *out++ = in[n];
        for (int j = 1; j < L; ++j)
            *out++ = flag ? nullOf<T>() : linearStep(in[n], in[n + 1], j, L);
    }
}

// Points of the last member of a group of D so that each group yields L in all.
inline int lastOfGroup(int L, int D)
{
    return L - (D - 1) * (L / D);
}

template <typename T>
void linearByLDec(const T* in, T* out, int L, int32_t count, int D, int flag)
{
    if (D < 1)
        D = 1;
    const int P = D == 1 ? L : L / D + 1;
    for (int32_t c = 0; c < count; c += D) {
        // The value walks on from x[c] across the group, each interval's points
        // advancing by that interval's slope.
        T v = in[c];
        *out++ = v;
        for (int32_t i = c; i < c + D; ++i) {
            T step;
            if constexpr (std::is_same_v<T, float>)
                step = D * (in[i + 1] - in[i]) / L;
            else
                step = static_cast<T>(static_cast<int32_t>(D * (in[i + 1] - in[i]) / L));
            for (int p = 1; p < P; ++p) {
                v = static_cast<T>(v + step);
                *out++ = flag ? nullOf<T>() : v;
            }
        }
    }
}

template <typename T>
void putPair(T*& out, const T* pair, int times)
{
    for (int t = 0; t < times; ++t) {
        *out++ = pair[0];
        *out++ = pair[1];
    }
}

template <typename T>
void replicateByL(const T* in, T* out, int L, int32_t count, int D)
{
    if (D < 1)
        D = 1;
    for (int32_t p = 0; p < count / 2; ++p)
        putPair(out, in + 2 * p, p % D == D - 1 ? lastOfGroup(L, D) : L / D);
}

template <typename T>
void replicateReals(const T* in, T* out, int L, int32_t count, int D)
{
    if (D < 1)
        D = 1;
    const T nullPair[2] = {nullOf<T>(), nullOf<T>()};
    for (int32_t p = 0; p < count / 2; ++p) {
        putPair(out, in + 2 * p, 1);
        putPair(out, nullPair, (p % D == D - 1 ? lastOfGroup(L, D) : L / D) - 1);
    }
}

}  // namespace

void linearInterp(const int16_t* in, int16_t* out, int16_t L, int32_t count, int16_t flag)
{
    linearByL(in, out, L, count, flag);
}

void linearInterpFloat(const float* in, float* out, int16_t L, int32_t count, int16_t flag)
{
    linearByL(in, out, L, count, flag);
}

void linearInterpDec(const int16_t* in, int16_t* out, int16_t L, int32_t count, int16_t D, int16_t flag)
{
    linearByLDec(in, out, L, count, D, flag);
}

void linearInterpDecFloat(const float* in, float* out, int16_t L, int32_t count, int16_t D, int16_t flag)
{
    linearByLDec(in, out, L, count, D, flag);
}

void pointReplicate(const int16_t* in, int16_t* out, int16_t L, int32_t count)
{
    replicateByL(in, out, L, count, 1);
}

void pointReplicateFloat(const float* in, float* out, int16_t L, int32_t count)
{
    replicateByL(in, out, L, count, 1);
}

void pointReplicateDec(const int16_t* in, int16_t* out, int16_t L, int32_t count, int16_t D)
{
    replicateByL(in, out, L, count, D);
}

void pointReplicateDecFloat(const float* in, float* out, int16_t L, int32_t count, int16_t D)
{
    replicateByL(in, out, L, count, D);
}

void pointReplicateReals(const int16_t* in, int16_t* out, int16_t L, int32_t count, int16_t D)
{
    replicateReals(in, out, L, count, D);
}

void pointReplicateRealsFloat(const float* in, float* out, int16_t L, int32_t count, int16_t D)
{
    replicateReals(in, out, L, count, D);
}

void prefilter(int16_t* in, void*, int32_t count, int16_t flag)
{
    int16_t* x = in;
    for (int32_t s = 0; s < count; ++s) {
        const int32_t d1 = x[1] - x[2], d2 = x[2] - x[3], d3 = x[3] - x[4];
        if (std::abs(d1 + d3 - 2 * d2) >= std::abs(d1 - d3) + 12800) {
            const int32_t corr = (7 * (d2 >> 1)) >> 5;
            if (std::abs((x[0] - x[1]) - d1) <= std::abs(d2) >> 2)
                x[2] = toSample(static_cast<float>(x[2] - corr));
            if (std::abs((x[4] - x[5]) - d3) <= std::abs(d2) >> 3)
                x[3] = toSample(static_cast<float>(x[3] + corr));
        }
        if (flag)
            ++x;
    }
}

void prefilterFloat(float* in, void*, int32_t count, int16_t flag)
{
    float* x = in;
    for (int32_t s = 0; s < count; ++s) {
        const float d1 = x[1] - x[2], d2 = x[2] - x[3], d3 = x[3] - x[4];
        if (std::fabs(d1 + d3 - 2.0f * d2) >= std::fabs(d1 - d3) + 0.390625f) {
            const float corr = 0.109375f * d2;
            if (std::fabs((x[0] - x[1]) - d1) <= std::fabs(d2) / 4.0f)
                x[2] -= corr;
            if (std::fabs((x[4] - x[5]) - d3) <= std::fabs(d2) / 8.0f)
                x[3] += corr;
        }
        if (flag)
            ++x;
    }
}

SHELL_FUNC(linearInterp);
SHELL_FUNC(linearInterpFloat);
SHELL_FUNC(linearInterpDec);
SHELL_FUNC(linearInterpDecFloat);
SHELL_FUNC(pointReplicate);
SHELL_FUNC(pointReplicateFloat);
SHELL_FUNC(pointReplicateDec);
SHELL_FUNC(pointReplicateDecFloat);
SHELL_FUNC(pointReplicateReals);
SHELL_FUNC(pointReplicateRealsFloat);
SHELL_FUNC(prefilter);
SHELL_FUNC(prefilterFloat);
SHELL_FUNC(copyFloatDataToBuff);
SHELL_FUNC(copyFloatDataToIntBuff);
