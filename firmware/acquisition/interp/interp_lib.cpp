// The display path's shared record and buffers, its parameter upkeep, and the two
// drivers that pick a kernel for a record and place the kernel's first output.
#include "acquisition/interp_lib.h"

#include <cstdio>

#include "acquisition/interp_kernels.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"

// The display instance is created with these four fields; initInterp keeps them.
InterpParams interpArgs = [] {
    InterpParams p{};
    p.extraPoints = 2;
    p.outputLength = 500;
    p.sinxCoeffsForInterp = 0;
    p.isShowRealsOnly = 0;
    return p;
}();
int16_t interpInBuf[INTERP_IN_BUF_LEN];
int16_t interpOutBuf[INTERP_OUT_BUF_LEN];
float interpInBufFloat[INTERP_IN_BUF_LEN];
float interpOutBufFloat[INTERP_OUT_BUF_LEN];
float sinxFilter[SINX_FILTER_LEN];

int32_t testInterp = 0;
int32_t replicate = 0;
int32_t segments = 10;
int32_t interp_Debug = 0;
int32_t interpDbg = 0;
int32_t iDbg = 0;

namespace {

// Above this L the drivers interpolate linearly, so no table is designed for it
// (the display's table holds L*10/2 + 1 floats up to L = 1599 only).
constexpr int MAX_SINX_L = 400;

}  // namespace

InterpParams* initInterp(InterpParams* p)
{
    p->inputPtr = interpInBuf;
    p->outputPtr = interpOutBuf;
    p->validOutputPtr = interpOutBuf + 100;
    p->isInterp = 1;
    p->horZoomFactor = 1;
    p->inputLength = 500;
    p->horizOffset = 0;
    p->isSinx = 0;
    p->isReplicate = 0;
    p->pNorm = 0.0f;
    p->ttoff = 0.0f;
    p->prebuf = 100;
    p->filterSegments = 10;
    p->precharge = 4;
    p->filterPtr = sinxFilter;
    p->filterCoefFactor = -1.75;
    p->interpFactorFloat = 1.0f;
    p->decRatio = 1;
    p->is3Fourth = 0;
    p->acqMode = INTERP_DIGsample;
    return p;
}

InterpParams* updateIsInterp(InterpParams* p, double inputSamplesPerPoint)
{
    p->isInterp = inputSamplesPerPoint < 0.99 ? 1 : 0;
    return p;
}

void updateInterpParams(const WfmFacade* wfm, InterpParams* p, float interpFactorFloat, int32_t horizOffset,
                        int32_t outputLength, int16_t isSinx, int16_t isShowRealsOnly, float pNorm, float ttoff)
{
    int32_t dividend = 0;
    const int32_t D = findIntDivisorFromFloat(&dividend, 250, interpFactorFloat);
    p->interpFactorFloat = interpFactorFloat;
    p->decRatio = static_cast<int16_t>(D);
    p->horZoomFactor = static_cast<int16_t>(dividend);
    p->horizOffset = horizOffset;
    p->isShowRealsOnly = isShowRealsOnly;
    p->pNorm = pNorm;
    p->outputLength = outputLength;
    p->inputLength = static_cast<int32_t>(static_cast<float>(static_cast<uint32_t>(outputLength)) /
                                              interpFactorFloat +
                                          0.5) +
                     2;
    p->filterSegments = 10;
    p->precharge = 4;
    if (testInterp)
        p->isReplicate = static_cast<int16_t>(replicate);
    else
        p->isReplicate = wfm && wfmGetExplicitDimensionStorageType(wfm, 0, 0) == EXPLICIT_MIN_MAX ? 1 : 0;
    if (p->isReplicate) {
        p->ttoff = 0.0f;
        return;
    }
    p->isSinx = isSinx;
    const int L = p->horZoomFactor;
    if (isSinx && L != p->sinxCoeffsForInterp && L >= 1 && L <= MAX_SINX_L) {
        computeSinxCoeffs(p->filterPtr, p->horZoomFactor, 10, static_cast<int16_t>(isScale));
        p->sinxCoeffsForInterp = p->horZoomFactor;
    }
    p->ttoff = ttoff;
    if (interpDbg)
        printf("updateInterpParams: ratio=%f L=%d D=%d inputLength=%d\n", static_cast<double>(interpFactorFloat),
               p->horZoomFactor, p->decRatio, static_cast<int>(p->inputLength));
}

namespace {

template <typename T>
int16_t startIndex(T** inputStart, int16_t prebuf, float ttoff, float pNorm, float ratio)
{
    int32_t k;
    if (ttoff >= pNorm) {
        k = static_cast<int32_t>(((ttoff - pNorm) - 1.0f) * ratio);
        --*inputStart;
    } else {
        k = static_cast<int32_t>((ttoff - pNorm) * ratio);
    }
    int32_t index = prebuf + k;
    index = index < 0 ? 0 : (index > prebuf ? prebuf : index);
    return static_cast<int16_t>(index);
}

enum class Kernel { ReplicateReals, Replicate, Reals, SinxDec, Sinx, Fl4Dec, Fl4, Linear };

Kernel chooseKernel(const InterpParams* p)
{
    const int D = p->decRatio;
    const bool forcedLinear = (D > 2 && D % 2 == 1) || D > 8;
    if (p->isReplicate)
        return p->isShowRealsOnly ? Kernel::ReplicateReals : Kernel::Replicate;
    if (p->isShowRealsOnly)
        return Kernel::Reals;
    if (p->isSinx && !forcedLinear && p->horZoomFactor <= MAX_SINX_L) {
        if (p->filterSegments > 4)
            return D > 1 ? Kernel::SinxDec : Kernel::Sinx;
        return D > 1 ? Kernel::Fl4Dec : Kernel::Fl4;
    }
    return Kernel::Linear;
}

// Steps 1 to 5 of both drivers: false when nothing is to be written.
template <typename T>
bool placeOutput(InterpParams* p, T** start, T** out, int16_t* realPointOffset)
{
    *realPointOffset = 0;
    if (!p->isInterp || p->horZoomFactor <= 1)
        return false;
    *start = reinterpret_cast<T*>(p->inputPtr) + p->precharge + p->extraPoints;
    const int16_t index = startIndex(start, p->prebuf, p->ttoff, p->pNorm, p->interpFactorFloat);
    *out = reinterpret_cast<T*>(p->outputPtr) + index;
    int16_t offset = static_cast<int16_t>(p->horZoomFactor - (p->prebuf - index));
    *realPointOffset = offset == p->horZoomFactor ? 0 : offset;
    return true;
}

}  // namespace

int16_t getOutputStartIndex(int16_t** inputStart, int16_t prebuf, float ttoff, float pNorm, float interpFactorFloat)
{
    return startIndex(inputStart, prebuf, ttoff, pNorm, interpFactorFloat);
}

int16_t getOutputStartIndexFloat(float** inputStart, int16_t prebuf, float ttoff, float pNorm,
                                 float interpFactorFloat)
{
    return startIndex(inputStart, prebuf, ttoff, pNorm, interpFactorFloat);
}

int16_t interpolator(InterpParams* p)
{
    int16_t* in;
    int16_t* out;
    int16_t realPointOffset;
    if (!placeOutput(p, &in, &out, &realPointOffset))
        return 0;
    const int16_t L = p->horZoomFactor, S = p->filterSegments, D = p->decRatio;
    const int32_t n = p->inputLength;
    const float f = p->interpFactorFloat;
    const float* c = p->filterPtr;
    const bool avg = p->acqMode == INTERP_DIGaverage, env = p->acqMode == INTERP_DIGenvelope;
    switch (chooseKernel(p)) {
    case Kernel::ReplicateReals:
        pointReplicateShowRealsOnly(in, out, n, D, f);
        break;
    case Kernel::Replicate:
        pointReplicateFract(in, out, n, D, f);
        break;
    case Kernel::Reals:
        interpShowRealsOnly(in, out, n, D, f);
        break;
    case Kernel::SinxDec:
        if (avg)
            sinxInterpDecThenAvg(in, out, c, L, n, S, D, p->prevDataPtr, p->rtTrigCnt, p->dither);
        else if (env)
            sinxInterpDecThenEnv(in, out, c, L, n, S, D, p->prevDataPtr, &p->envToggle);
        else
            sinxInterpDec(in, out, c, L, n, S, D);
        break;
    case Kernel::Sinx:
        if (avg)
            sinxInterpThenAvg(in, out, c, L, n, S, p->prevDataPtr, p->rtTrigCnt, p->dither);
        else if (env)
            sinxInterpThenEnv(in, out, c, L, n, S, p->prevDataPtr, &p->envToggle);
        else
            sinxInterp(in, out, c, L, n, S);
        break;
    case Kernel::Fl4Dec:
        sinxInterpDecFL4(in, out, c, L, n, S, D, p->is3Fourth);
        break;
    case Kernel::Fl4:
        sinxInterpFL4(in, out, c, L, n, S);
        break;
    case Kernel::Linear:
        if (avg)
            linearInterpFractThenAvg(in, out, n, D, p->rtTrigCnt, p->prevDataPtr, f, p->dither);
        else if (env)
            linearInterpFractThenEnv(in, out, n, D, p->prevDataPtr, &p->envToggle, f);
        else
            linearInterpFract(in, out, n, D, f);
        break;
    }
    if (interp_Debug)
        printf("interpolator: L=%d D=%d n=%d realPointOffset=%d\n", L, D, static_cast<int>(n), realPointOffset);
    return realPointOffset;
}

int16_t interpolatorFloat(InterpParams* p)
{
    float* in;
    float* out;
    int16_t realPointOffset;
    if (!placeOutput(p, &in, &out, &realPointOffset))
        return 0;
    const int16_t L = p->horZoomFactor, S = p->filterSegments, D = p->decRatio;
    const int32_t n = p->inputLength;
    const float f = p->interpFactorFloat;
    const float* c = p->filterPtr;
    switch (chooseKernel(p)) {
    case Kernel::ReplicateReals:
        pointReplicateShowRealsOnlyFloat(in, out, n, D, f);
        break;
    case Kernel::Replicate:
        pointReplicateFractFloat(in, out, n, D, f);
        break;
    case Kernel::Reals:
        interpShowRealsOnlyFloat(in, out, n, D, f);
        break;
    case Kernel::SinxDec:
        sinxInterpDecFloat(in, out, c, L, n, S, D);
        break;
    case Kernel::Sinx:
        sinxInterpFloat(in, out, c, L, n, S);
        break;
    case Kernel::Fl4Dec:
        sinxInterpDecFL4Float(in, out, c, L, n, S, D, p->is3Fourth);
        break;
    case Kernel::Fl4:
        sinxInterpFL4Float(in, out, c, L, n, S);
        break;
    case Kernel::Linear:
        linearInterpFractFloat(in, out, n, D, f);
        break;
    }
    if (iDbg)
        printf("interpolatorFloat: L=%d D=%d n=%d realPointOffset=%d\n", L, D, static_cast<int>(n), realPointOffset);
    return realPointOffset;
}

// The record is published by address (the shell passes &interpArgs to the prints).
static const bool interpArgsPublished =
    (shellSymRegisterVar("interpArgs", &interpArgs, ShellVarType::Pointer), true);
SHELL_VAR(testInterp);
SHELL_VAR(replicate);
SHELL_VAR(segments);
SHELL_VAR(interp_Debug);
SHELL_VAR(interpDbg);
SHELL_VAR(iDbg);
SHELL_FUNC(initInterp);
SHELL_FUNC(updateIsInterp);
SHELL_FUNC(updateInterpParams);
SHELL_FUNC(interpolator);
SHELL_FUNC(interpolatorFloat);
SHELL_FUNC(getOutputStartIndex);
SHELL_FUNC(getOutputStartIndexFloat);
