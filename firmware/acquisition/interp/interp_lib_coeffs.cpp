// Coefficient designs (windowed sinc, designed in double and stored as float),
// their polyphase layouts, and the split of a ratio into L/D.
#include <cmath>
#include <cstdio>

#include "acquisition/interp_lib.h"
#include "platform/sys_log.h"
#include "shellSym.h"

int32_t isScale = 1;
int32_t lastCoefValDbg = 1;
int32_t coefsGenDebug = 0;

namespace {

// Windowed sinc c[1 .. h-1] at i/L samples; c[0] = 1.
void designSinc(float* c, int L, int h, double exponent)
{
    const double pi = 4.0 * std::atan(1.0);
    c[0] = 1.0f;
    for (int i = 1; i < h; ++i) {
        const double x = i * pi / L;
        const double w = std::exp(exponent * static_cast<double>(i) * i / (static_cast<double>(h) * h));
        c[i] = static_cast<float>(std::sin(x) / x * w);
    }
}

// Unity DC gain for each interpolated phase: phase i and its mirror L - i share
// coefficients; for even L phase L/2 is its own mirror. Phase 0 stays as it is.
void normalisePhases(float* c, int L, int half)
{
    for (int i = 1; i < (L + 1) / 2; ++i) {
        float sum = c[i] + c[half * L - i];
        for (int m = 1; m < half; ++m)
            sum += c[m * L + i] + c[m * L - i];
        c[i] /= sum;
        c[half * L - i] /= sum;
        for (int m = 1; m < half; ++m) {
            c[m * L + i] /= sum;
            c[m * L - i] /= sum;
        }
    }
    if (L % 2 == 0) {
        float sum = 0.0f;
        for (int m = 0; m < half; ++m)
            sum += 2.0f * c[L / 2 + m * L];
        for (int m = 0; m < half; ++m)
            c[L / 2 + m * L] /= sum;
    }
}

// One block of S taps for fine phase p, in the order they multiply
// x[n - S/2 + 1] .. x[n + S/2]. p stays within 0 .. Lmax so no index leaves c[0 .. h].
void layBlock(float* dst, const float* src, int S, int Lmax, int p)
{
    p = p < 0 ? 0 : (p > Lmax ? Lmax : p);
    const int half = S / 2;
    for (int t = 0; t < half; ++t)
        dst[t] = src[(half - 1 - t) * Lmax + p];
    for (int t = half; t < S; ++t)
        dst[t] = src[(t - half + 1) * Lmax - p];
}

}  // namespace

void computeSinxCoeffs(float* c, int16_t L, int16_t S, int16_t normalise, double)
{
    if (L < 1 || S < 2)
        return;
    const int h = L * S / 2;
    designSinc(c, L, h, -1.75);
    if (normalise)
        normalisePhases(c, L, S / 2);
    c[h] = static_cast<float>(lastCoefValDbg);
    if (coefsGenDebug)
        SYS_logMsg("computeSinxCoeffs L=%d S=%d normalise=%d\n", L, S, normalise);
}

void computeSinxCoeffsFL4(float* c, int16_t L, int16_t, int16_t normalise, double factor)
{
    if (L < 1)
        return;
    designSinc(c, L, 2 * L, factor);
    if (normalise)
        normalisePhases(c, L, 2);
}

void scrambleCoeffs(float* dst, const float* src, int16_t L, int16_t S, int16_t skewIndex, int16_t Lmax,
                    int16_t allPhases, int16_t)
{
    if (L < 1 || S < 2)
        return;
    const int step = Lmax / L;
    const int blocks = allPhases ? L : 1;
    for (int k = 0; k < blocks; ++k)
        layBlock(dst + k * S, src, S, Lmax, skewIndex + k * step);
}

void scrambleCoeffsIntInterp(float* dst, const float* src, int16_t L, int16_t S, int16_t skewIndex, int16_t Lmax,
                             int16_t allPhases, int16_t ignored)
{
    scrambleCoeffs(dst, src, L, S, skewIndex, Lmax, allPhases, ignored);
}

void scrambleCoeffsFractInterp(float* dst, const float* src, int16_t L, int16_t S, int16_t skewIndexIn,
                               int16_t Lmax, int16_t, int16_t decimateBy)
{
    if (L < 1 || S < 2 || Lmax < 1)
        return;
    const int skew = skewIndexIn * decimateBy;
    const int advance = (Lmax / L) * decimateBy;
    int offset = 0;
    for (int i = 0; i < L; ++i) {
        if (i > 0) {
            offset += advance;
            // Each wrap past Lmax: the next point lies in the next input interval.
            while (offset + skew >= Lmax)
                offset -= Lmax;
        }
        const int phase = skew + offset;
        float* block = dst + i * S;
        layBlock(block, src, S, Lmax, phase);
        if (phase == 0)
            block[S - 1] = 0.0f;
    }
}

void computeSinxCoeffs_allModes(float* dest, int16_t L, int16_t S, int16_t normalise, int16_t scrambled,
                                int16_t Lmax, int16_t skewIndex, int16_t allPhases, int16_t decimateBy,
                                double factor)
{
    if (!scrambled) {
        computeSinxCoeffs(dest, L, S, normalise, factor);
        return;
    }
    float* fine = dest + L * S;
    computeSinxCoeffs(fine, Lmax, S, normalise, factor);
    if (decimateBy > 1)
        scrambleCoeffsFractInterp(dest, fine, L, S, skewIndex, Lmax, 0, decimateBy);
    else
        scrambleCoeffsIntInterp(dest, fine, L, S, skewIndex, Lmax, allPhases, 0);
}

void decimateCoeffs(float* dst, const float* src, int32_t count, int16_t step, int16_t start)
{
    for (int32_t k = 0; k < count; ++k)
        dst[k] = src[start + k * step];
}

void printCoefs_Debug(const float* c, int16_t L, int16_t S)
{
    printf("##printCoef arrayPtr =0x%lx, totalCoefs =%d, segments=%d, interpFactor=%d\n",
           static_cast<unsigned long>(reinterpret_cast<uintptr_t>(c)), L * S, S, L);
    for (int i = 0; i < L * S; ++i)
        printf(" i=%d, h(i)=%f\n", i, static_cast<double>(c[i]));
}

int writeFactor(int factor)
{
    return factor;
}

int32_t testNumFloatForIntDivisor(int32_t* product, int32_t i, float value)
{
    const float p = value * static_cast<float>(i);
    *product = static_cast<int32_t>(p);
    return p == static_cast<float>(*product) ? i : -1;
}

int32_t findIntDivisorFromFloat(int32_t* dividend, int32_t maxTestVal, float value)
{
    float v = value;
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t i = 1; i <= maxTestVal; ++i)
            if (testNumFloatForIntDivisor(dividend, i, v) == i)
                return i;
        v = static_cast<float>(v + 0.0005);
    }
    *dividend = static_cast<int32_t>(std::ceil(value + 0.0005));
    return 1;
}

int32_t getDecimation(int32_t* interpFactorInt, int16_t* is3Fourth, double ratio)
{
    *is3Fourth = 0;
    if (ratio > 1.55 && ratio < 1.57) {
        *interpFactorInt = 25;
        return 16;
    }
    const int32_t a = static_cast<int32_t>(4.0 * ratio);
    if (a % 4 == 0) {
        *interpFactorInt = a / 4;
        return 1;
    }
    if (a % 2 == 0) {
        *interpFactorInt = a / 2;
        return 2;
    }
    *interpFactorInt = a;
    if (a % 4 == 3)
        *is3Fourth = 1;
    return 4;
}

SHELL_VAR(isScale);
SHELL_VAR(lastCoefValDbg);
SHELL_VAR(coefsGenDebug);
SHELL_FUNC(computeSinxCoeffs);
SHELL_FUNC(computeSinxCoeffsFL4);
SHELL_FUNC(computeSinxCoeffs_allModes);
SHELL_FUNC(scrambleCoeffs);
SHELL_FUNC(scrambleCoeffsIntInterp);
SHELL_FUNC(scrambleCoeffsFractInterp);
SHELL_FUNC(decimateCoeffs);
SHELL_FUNC(printCoefs_Debug);
SHELL_FUNC(writeFactor);
SHELL_FUNC(findIntDivisorFromFloat);
SHELL_FUNC(testNumFloatForIntDivisor);
SHELL_FUNC(getDecimation);
