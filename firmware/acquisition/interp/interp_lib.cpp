#include "acquisition/interp_lib.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"   // bodies follow
#include "acquisition/interp_kernels.h"

InterpParams interpArgs{};
int16_t interpInBuf[INTERP_IN_BUF_LEN];
int16_t interpOutBuf[INTERP_OUT_BUF_LEN];
float interpInBufFloat[INTERP_IN_BUF_LEN];
float interpOutBufFloat[INTERP_OUT_BUF_LEN];
float sinxFilter[SINX_FILTER_LEN];
int32_t isScale = 1, lastCoefValDbg = 1, testInterp = 0, replicate = 0, segments = 10;
int32_t interp_Debug = 0, interpDbg = 0, iDbg = 0, coefsGenDebug = 0;

void computeSinxCoeffs(float* c, int16_t L, int16_t S, int16_t normalise, double factor)
{
    
}

void computeSinxCoeffsFL4(float* c, int16_t L, int16_t S, int16_t normalise, double factor)
{
    
}

void scrambleCoeffs(float* dst, const float* src, int16_t L, int16_t S, int16_t skewIndex, int16_t Lmax, int16_t allPhases, int16_t ignored)
{
    
}

void scrambleCoeffsIntInterp(float* dst, const float* src, int16_t L, int16_t S, int16_t skewIndex, int16_t Lmax, int16_t allPhases, int16_t ignored)
{
    
}

void scrambleCoeffsFractInterp(float* dst, const float* src, int16_t L, int16_t S, int16_t skewIndexIn, int16_t Lmax, int16_t ignored, int16_t decimateBy)
{
    
}

void computeSinxCoeffs_allModes(float* dest, int16_t L, int16_t S, int16_t normalise, int16_t scrambled, int16_t Lmax, int16_t skewIndex, int16_t allPhases, int16_t decimateBy, double factor)
{
    
}

void decimateCoeffs(float* dst, const float* src, int32_t count, int16_t step, int16_t start)
{
    
}

void printCoefs_Debug(const float* c, int16_t L, int16_t S)
{
    
}

int writeFactor(int factor)
{
    return 0;
}

int32_t findIntDivisorFromFloat(int32_t* dividend, int32_t maxTestVal, float value)
{
    return 0;
}

int32_t testNumFloatForIntDivisor(int32_t* product, int32_t i, float value)
{
    return 0;
}

int32_t getDecimation(int32_t* interpFactorInt, int16_t* is3Fourth, double ratio)
{
    return 0;
}

InterpParams* initInterp(InterpParams* p)
{
    return p;
}

InterpParams* updateIsInterp(InterpParams* p, double inputSamplesPerPoint)
{
    return p;
}

void updateInterpParams(const WfmFacade* wfm, InterpParams* p, float interpFactorFloat, int32_t horizOffset, int32_t outputLength, int16_t isSinx, int16_t isShowRealsOnly, float pNorm, float ttoff)
{
    
}

int16_t interpolator(InterpParams* p)
{
    return 0;
}

int16_t interpolatorFloat(InterpParams* p)
{
    return 0;
}

int16_t getOutputStartIndex(int16_t** inputStart, int16_t prebuf, float ttoff, float pNorm, float interpFactorFloat)
{
    return 0;
}

int16_t getOutputStartIndexFloat(float** inputStart, int16_t prebuf, float ttoff, float pNorm, float interpFactorFloat)
{
    return 0;
}
