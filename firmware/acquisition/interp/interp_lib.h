// The interpolation library: the parameter record, the sin(x)/x coefficient
// designs and their polyphase layouts, the split of a ratio into L/D, the display
// path's parameter upkeep and the two drivers that choose a kernel
// (interp_kernels.h) and place its output. One record belongs to one task at a
// time; nothing here locks.
//
// Terms: L (horZoomFactor) output positions per input interval, D (decRatio) the
// decimation of the L-fold grid, S (filterSegments) taps per point, precharge =
// S/2 - 1 samples of look-back. Integer division truncates toward zero.
#pragma once
#include <cstdint>

class WfmFacade;

constexpr int INTERP_CHAN_COUNT = 4;

struct InterpParams {
    int16_t* inputPtr;         // caller's input copy; precharge + extraPoints look-back samples first
    int16_t* outputPtr;
    int16_t* validOutputPtr;   // where the caller takes the result
    int16_t isInterp;
    int16_t horZoomFactor;        // L
    int16_t sinxCoeffsForInterp;  // L the table at filterPtr was last designed for
    int32_t inputLength;          // real samples the kernel walks
    int32_t outputLength;
    int32_t horizOffset;          // first real sample in the source record
    int16_t isSinx;
    int16_t isReplicate;
    int16_t isShowRealsOnly;
    float pNorm;   // sub-sample position of the wanted first output, input samples
    float ttoff;   // source trigger-to-first-sample offset, input samples
    int16_t extraPoints;
    int16_t prebuf;   // output points between outputPtr and validOutputPtr
    int16_t precharge;
    float* filterPtr;
    int16_t filterSegments;   // S
    double filterCoefFactor;  // window exponent of the four-segment design
    float interpFactorFloat;  // L/D
    int16_t decRatio;         // D
    int16_t is3Fourth;
    int16_t chanFilterSegments[INTERP_CHAN_COUNT];
    int16_t chanPrecharge[INTERP_CHAN_COUNT];
    float* chanFilterPtr[INTERP_CHAN_COUNT];
    float acqSkewFrac[INTERP_CHAN_COUNT];
    int32_t acqMode;       // DIGaverage, DIGenvelope or any other (plain)
    uint32_t rtTrigCnt;    // weight of the running average
    int16_t* prevDataPtr;  // accumulated record the merges write into
    double dither;
    int16_t envToggle;
};

// Acquisition modes the drivers tell apart.
constexpr int32_t INTERP_DIGaverage = 0x0009C004;
constexpr int32_t INTERP_DIGenvelope = 0x000A0004;
constexpr int32_t INTERP_DIGsample = 0x000AC004;

// ---- The display path's shared record and static buffers.
constexpr int INTERP_IN_BUF_LEN = 1024;
constexpr int INTERP_OUT_BUF_LEN = 2048;
constexpr int SINX_FILTER_LEN = 8000;
extern InterpParams interpArgs;
extern int16_t interpInBuf[INTERP_IN_BUF_LEN];
extern int16_t interpOutBuf[INTERP_OUT_BUF_LEN];
extern float interpInBufFloat[INTERP_IN_BUF_LEN];
extern float interpOutBufFloat[INTERP_OUT_BUF_LEN];
extern float sinxFilter[SINX_FILTER_LEN];

// ---- Diagnostic variables (shell-settable).
extern int32_t isScale;          // normalise the display and acquisition designs (1)
extern int32_t lastCoefValDbg;   // tail entry c[h] of the half filter (1)
extern int32_t testInterp;       // non-zero: isReplicate comes from replicate (0)
extern int32_t replicate;
extern int32_t segments;         // S the display path asks for (10)
extern int32_t interp_Debug, interpDbg, iDbg, coefsGenDebug;   // trace prints only

// ---- Coefficient design and layout.
// Half filter c[0 .. h], h = L*S/2: c[0] = 1, windowed sinc at i/L samples, tail
// c[h] = lastCoefValDbg. factor is ignored (the window exponent is -1.75).
void computeSinxCoeffs(float* c, int16_t L, int16_t S, int16_t normalise, double factor = -1.75);
// Four-segment design (S = 4) with window exponent factor; no tail entry.
void computeSinxCoeffsFL4(float* c, int16_t L, int16_t S, int16_t normalise, double factor);
// Integer-ratio polyphase layout: blocks of S taps for phases skewIndex + k*(Lmax/L),
// all L of them when allPhases, else only the first. The last argument is ignored.
void scrambleCoeffs(float* dst, const float* src, int16_t L, int16_t S, int16_t skewIndex, int16_t Lmax,
                    int16_t allPhases, int16_t ignored = 0);
void scrambleCoeffsIntInterp(float* dst, const float* src, int16_t L, int16_t S, int16_t skewIndex, int16_t Lmax,
                             int16_t allPhases, int16_t ignored = 0);
// Fractional-ratio layout: L blocks whose phases step by (Lmax/L)*decimateBy,
// wrapping past Lmax into the next input interval.
void scrambleCoeffsFractInterp(float* dst, const float* src, int16_t L, int16_t S, int16_t skewIndexIn,
                               int16_t Lmax, int16_t ignored, int16_t decimateBy);
// Designs and lays out in one call. Scrambled: dest must hold
// L*S + Lmax*S/2 + 1 floats (the fine half filter sits behind the blocks).
void computeSinxCoeffs_allModes(float* dest, int16_t L, int16_t S, int16_t normalise, int16_t scrambled,
                                int16_t Lmax, int16_t skewIndex, int16_t allPhases, int16_t decimateBy,
                                double factor);
void decimateCoeffs(float* dst, const float* src, int32_t count, int16_t step, int16_t start);
void printCoefs_Debug(const float* c, int16_t L, int16_t S);
int writeFactor(int factor);

// ---- Ratio decomposition: value = *dividend / divisor.
int32_t findIntDivisorFromFloat(int32_t* dividend, int32_t maxTestVal, float value);
int32_t testNumFloatForIntDivisor(int32_t* product, int32_t i, float value);
int32_t getDecimation(int32_t* interpFactorInt, int16_t* is3Fourth, double ratio);

// ---- Parameter upkeep of the display path.
InterpParams* initInterp(InterpParams* p);
InterpParams* updateIsInterp(InterpParams* p, double inputSamplesPerPoint);
void updateInterpParams(const WfmFacade* wfm, InterpParams* p, float interpFactorFloat, int32_t horizOffset,
                        int32_t outputLength, int16_t isSinx, int16_t isShowRealsOnly, float pNorm, float ttoff);

// ---- Drivers: choose a kernel, place its first output, return realPointOffset.
int16_t interpolator(InterpParams* p);
int16_t interpolatorFloat(InterpParams* p);
// Index (0 .. prebuf) at which the kernel's first output lands; may move the
// input start back one sample.
int16_t getOutputStartIndex(int16_t** inputStart, int16_t prebuf, float ttoff, float pNorm,
                            float interpFactorFloat);
int16_t getOutputStartIndexFloat(float** inputStart, int16_t prebuf, float ttoff, float pNorm,
                                 float interpFactorFloat);
