#include "acquisition/interp_kernels.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"   // bodies follow

double averageThisPoint(double newValue, double old, double N, double dither)
{
    return 0.0;
}

void findMinMax(int16_t value, int16_t** old, int16_t** out, int16_t** toggle)
{
    
}

void sinxInterp(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S)
{
    
}

void sinxInterpFL4(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S)
{
    
}

void sinxInterpDec(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S, int16_t D)
{
    
}

void sinxInterpDecFL4(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S, int16_t D, int16_t is3Fourth)
{
    
}

void sinxInterpThenAvg(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S, const int16_t* acc, uint32_t N, double dither)
{
    
}

void sinxInterpDecThenAvg(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S, int16_t D, const int16_t* acc, uint32_t N, double dither)
{
    
}

void sinxInterpThenEnv(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S, int16_t* acc, int16_t* toggle)
{
    
}

void sinxInterpDecThenEnv(const int16_t* in, int16_t* out, const float* c, int16_t L, int32_t n, int16_t S, int16_t D, int16_t* acc, int16_t* toggle)
{
    
}

void sinxInterpFloat(const float* in, float* out, const float* c, int16_t L, int32_t n, int16_t S)
{
    
}

void sinxInterpFL4Float(const float* in, float* out, const float* c, int16_t L, int32_t n, int16_t S)
{
    
}

void sinxInterpDecFloat(const float* in, float* out, const float* c, int16_t L, int32_t n, int16_t S, int16_t D)
{
    
}

void sinxInterpDecFL4Float(const float* in, float* out, const float* c, int16_t L, int32_t n, int16_t S, int16_t D, int16_t is3Fourth)
{
    
}

void linearInterpFract(const int16_t* in, int16_t* out, int32_t n, int16_t D, float f)
{
    
}

void linearInterpFractThenAvg(const int16_t* in, int16_t* out, int32_t n, int16_t D, uint32_t N, const int16_t* acc, float f, double dither)
{
    
}

void linearInterpFractThenEnv(const int16_t* in, int16_t* out, int32_t n, int16_t D, int16_t* acc, int16_t* toggle, float f)
{
    
}

void linearInterpFractFloat(const float* in, float* out, int32_t n, int16_t D, float f)
{
    
}

void linearInterpFractWithSkew(const int16_t* x, int16_t* out, int32_t n, int16_t D, float f, int16_t N, int16_t k)
{
    
}

void linearInterpFractWithSkew_Avg(const int16_t* x, int16_t* out, int32_t n, int16_t D, float f, int16_t N, int16_t k, const int16_t* acc, uint32_t weight, double dither)
{
    
}

void linearInterpFractWithSkew_Env(const int16_t* x, int16_t* out, int32_t n, int16_t D, float f, int16_t N, int16_t k, int16_t* acc, int16_t* toggle)
{
    
}

void interpShowRealsOnly(const int16_t* in, int16_t* out, int32_t n, int16_t D, float f)
{
    
}

void interpShowRealsOnlyFloat(const float* in, float* out, int32_t n, int16_t D, float f)
{
    
}

void pointReplicateFract(const int16_t* in, int16_t* out, int32_t n, int16_t D, float f)
{
    
}

void pointReplicateFractFloat(const float* in, float* out, int32_t n, int16_t D, float f)
{
    
}

void pointReplicateShowRealsOnly(const int16_t* in, int16_t* out, int32_t n, int16_t D, float f)
{
    
}

void pointReplicateShowRealsOnlyFloat(const float* in, float* out, int32_t n, int16_t D, float f)
{
    
}

void linearInterp(const int16_t* in, int16_t* out, int16_t L, int32_t count, int16_t flag)
{
    
}

void linearInterpFloat(const float* in, float* out, int16_t L, int32_t count, int16_t flag)
{
    
}

void linearInterpDec(const int16_t* in, int16_t* out, int16_t L, int32_t count, int16_t D, int16_t flag)
{
    
}

void linearInterpDecFloat(const float* in, float* out, int16_t L, int32_t count, int16_t D, int16_t flag)
{
    
}

void pointReplicate(const int16_t* in, int16_t* out, int16_t L, int32_t count)
{
    
}

void pointReplicateFloat(const float* in, float* out, int16_t L, int32_t count)
{
    
}

void pointReplicateDec(const int16_t* in, int16_t* out, int16_t L, int32_t count, int16_t D)
{
    
}

void pointReplicateDecFloat(const float* in, float* out, int16_t L, int32_t count, int16_t D)
{
    
}

void pointReplicateReals(const int16_t* in, int16_t* out, int16_t L, int32_t count, int16_t D)
{
    
}

void pointReplicateRealsFloat(const float* in, float* out, int16_t L, int32_t count, int16_t D)
{
    
}

void prefilter(int16_t* in, void* ignored, int32_t count, int16_t flag)
{
    
}

void prefilterFloat(float* in, void* ignored, int32_t count, int16_t flag)
{
    
}

void copyIntDataToBuff(const int16_t* src, int16_t* dst, int32_t n)
{
    
}

void copyFloatDataToFloatBuff(const float* src, float* dst, int32_t n)
{
    
}

void copyFloatDataToBuff(float* src, int16_t* dst, int32_t n)
{
    
}

void copyFloatDataToIntBuff(const float* src, int16_t* dst, int32_t n, double scale)
{
    
}
