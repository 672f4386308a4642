// Sub-sample deskew: a channel's user skew is split into whole samples (the
// timebase moves the acquisition window by them) and a fraction that is applied
// while the record is moved into the slot, folded into the phases of the channel's
// polyphase sin(x)/x table or applied by linear kernels, together with the record's
// interpolation by L/D and the averaging or envelope merge. Also the centred FIR
// of the filtered acquisition paths.
//
// No locks: the trigger-position update and the mover run in the acquisition
// executor's task and never overlap; one channel is moved at a time.
#pragma once
#include <cstdint>

#include "acquisition/acq_interp.h"

class WfmFacade;

constexpr int ACQ_DESKEW_TABLE_FLOATS = 500;   // the unscrambled table
constexpr int ACQ_DESKEW_MAX_GRID = 800;       // fine phases per input sample at most
// One entry per input sample of a fractional cycle: D of them, D <= 800.
constexpr int ACQ_KEPT_POINTS = ACQ_MAX_DECIMATION;

struct InterpFilterParams {
    int16_t* inputPtr;    // the filter window's start
    int16_t* outputPtr;
    int16_t* validOutputPtr;
    int16_t isScrambledCoefs;   // 1: per-channel polyphase tables
    int16_t isSinx;             // 1: sin(x)/x deskew kernels, 0: linear
    int16_t interpFactor;       // L
    float interpFactorFloat;    // L / D
    int16_t deskewMaxInterpFactor;                  // Lmax, fine phases per input sample
    int16_t deskewMaxInterpFactorIsSampleInterval;  // N, the sample interval in its decade's units
    float smallPointsPerIntervalFloat;              // N / ratio
    double deskewResolution;                        // seconds per skew step
    int32_t inputLength;
    int32_t outputLength;
    int16_t indexToSkewedPoint[INTERP_CHAN_COUNT];  // skew steps within one output interval
    int16_t indexWasNeg[INTERP_CHAN_COUNT];         // 1: a negative fraction borrowed one sample
    int16_t isInterpolating;
    int16_t useMoveAcqInterp;   // 1: deskewed records go through moveAcqInterp
    int16_t decimateByFractInterp;   // D
    int32_t acqMode;
    int16_t* prevDataPtr;
    float* deskewSinxFilter;                     // acqDeskewSinxFilter
    float* chanSinxFilter[INTERP_CHAN_COUNT];    // the channels' acqSinxFilter tables
    int16_t filterSegments;
    int16_t precharge;
    double filterCoefFactor;
    uint32_t rtTrigCnt;
    double dither;
    int16_t envToggle;
    int32_t subSampleDeskewOnOff;
};

extern InterpFilterParams acqDeskewStruct;
extern InterpFilterParams* acqDeskewParams;   // &acqDeskewStruct
extern float* acqDeskewSinxFilter;
extern int16_t keptInterpPoints[ACQ_KEPT_POINTS];
extern int16_t tempInterpFilterBuf[ACQ_BRIDGE_SAMPLES];

// Diagnostic variables (shell).
extern int32_t subSampleDeskewAtSlowRate_Debug;   // keeps deskew on at non-interleaved rates
extern int32_t coefsPrintDebug;                   // channel + 1 whose table is printed after its design
extern int32_t extraInputDebug;                   // shifts the linear kernels' input (0 .. precharge - 1)
// One-shot traces (each prints once, then resets itself): the filter call, the
// sin(x)/x table design, the linear deskew kernel's skew.
extern int32_t doAcqInterpDeskewDebug, sinxScrambleDebug, smallSkewDebug;

// Once, from the digitizer's set-up: the tables, then the defaults.
void initForAcqDeskewInterp();
void initAcqDeskewParams(InterpFilterParams* P);
void updateAcqDeskewParams(InterpFilterParams* P, int32_t interpType, int32_t, int32_t, int16_t ilvRatio, int16_t,
                           int16_t, float, double timePerSmallSample);
// Returns the channel's position adjust: subIvaltPos less the whole samples of the skew.
// The timebase also passes the output interval in sample intervals, which is not used.
double setupForSubSampleDeskew(int channel, double userSkew, double subIvaltPos, double timePerSample,
                               double timePerSmallSample, double = 0.0);
void setSubSampleDeskewOnOff(int32_t onOff);
int32_t getSubSampleDeskewOnOff();
int16_t isSubSampleDeskewAllowed();
void clearVarsUsedBySubSampleDeskew();
int16_t subSampleSkew(int channel);

void moveAcqInterpFilter(WfmFacade* wfm, int32_t pntsToProcess, int32_t channel, int32_t acqMode,
                         InterpFilterParams* P, int32_t* frameLast, int32_t* frameIndex, int32_t frameCount,
                         float ratio, double tfraction);
void moveSamplingDataThenDoInterpFilter(int16_t* dst, int32_t pntsToProcess, int32_t channel, int32_t acqMode,
                                        InterpFilterParams* P, float ratio, double tfraction);
void doAcqInterpFilter(int16_t* input, int16_t* output, int32_t inputLength, int32_t acqMode, InterpFilterParams* P,
                       int32_t channel);
void interpDecimate(InterpFilterParams* P, int channel);
void deskewBySinxInterp(InterpFilterParams* P, int channel);
void deskewByLinearInterp(InterpFilterParams* P, int channel);
int16_t acqInterpGetOutputStartIndex_Deskew(int16_t* subtractOneSample, int16_t preBuf, double tfraction,
                                            float pNorm, float ratio);
// Points each input sample of one fractional cycle contributes (D entries).
void findKeptInterpPoints(int16_t L, int16_t D, int16_t Lmax, int16_t skewIndex, int16_t* kept);
void printInterpFilterParams(const InterpFilterParams* P);

// Centred FIR: out[m] = sum over j of coefs[j] x src[m + h - j], h = (taps - 1) / 2;
// reads src[-h .. count + h - 1] through scratch (count + 2h floats).
void filterFIR(int32_t count, const int16_t* src, float* scratch, float* out, int32_t taps, const float* coefs);
