// Interpolation of real-time acquisitions while they are moved from acquisition
// memory into the slot: the acquisition's parameter record (an InterpParams with
// its per-channel fields), its update from the timebase, the mover that walks the
// DMA pieces with a bridge between them, the per-call set-up of the driver and the
// output start index in the slot's 800-point lead-in.
//
// No locks: the timebase's updates and the mover run in the acquisition
// executor's task, one channel at a time (tempInterpBuf is a single bridge).
#pragma once
#include <cstdint>

#include "acquisition/interp_lib.h"

class WfmFacade;

constexpr int ACQ_INTERP_LEAD_IN = 800;          // slot points before the trigger's output
constexpr int ACQ_SINX_FILTER_FLOATS = 16256;    // coefficient table of one channel
// The bridge between two DMA pieces: 2 x (precharge + 1) samples around the seam
// need 4 x precharge + 2 <= 64; besides those, up to 2 x (D - 1) samples are carried
// so that every kernel call starts on a whole cycle of D inputs.
constexpr int ACQ_BRIDGE_WINDOW = 64;
constexpr int ACQ_MAX_DECIMATION = 800;
constexpr int ACQ_BRIDGE_SAMPLES = ACQ_BRIDGE_WINDOW + 2 * ACQ_MAX_DECIMATION;

extern InterpParams acqInterpArgs;
extern InterpParams* acqInterpParams;            // &acqInterpArgs once initAcqInterp ran
extern float* acqSinxFilter[INTERP_CHAN_COUNT];  // made by initForAcqDeskewInterp
extern int32_t acqSinxFilterFloats;              // floats each of them holds
extern int16_t tempInterpBuf[ACQ_BRIDGE_SAMPLES];

// Diagnostic variables (shell).
extern int32_t filterDbg;          // 1: segments from filterSegmentsDbg, exponent from factor
extern int32_t filterSegmentsDbg;  // segment count the timebase passes (10)
extern int32_t acqFSChan0_Dbg, acqFSChan1_Dbg, acqFSChan2_Dbg, acqFSChan3_Dbg;
extern double factor;              // window exponent with filterDbg (-1.75)
extern int32_t interpSkew;         // output shift of the interpolated record, points
extern int32_t userSkewDebug;      // trace prints only

// Largest segment count whose bridge fits ACQ_BRIDGE_WINDOW.
constexpr int16_t ACQ_MAX_FILTER_SEGMENTS = 2 * ((ACQ_BRIDGE_WINDOW - 2) / 4 + 1);

void initAcqInterp(InterpParams* record);
// From the real-time trigger-position update: interpolation type (DSYsincFilter or
// DSYlinearFilter), display style, interleave ratio, segment count, ratio.
void updateAcqInterpParams(InterpParams* p, int32_t interpType, int32_t displayStyle, int32_t ignored,
                           int16_t ilvRatio, int16_t segments, float ratio);
InterpParams* getVerticalBandwith(InterpParams* p);
void updateAcqInterpParam_acqSkewFrac(InterpParams* p, int channel, float fraction);

void moveAcqInterp(WfmFacade* wfm, int32_t pntsToProcess, int32_t channel, int32_t acqMode, InterpParams* p,
                   int32_t* frameLast, int32_t* frameIndex, int32_t frameCount, float ratio, double tfraction);
void moveSamplingDataThenDoInterp(int16_t* dst, int32_t pntsToProcess, int32_t channel, int32_t acqMode,
                                  InterpParams* p, float ratio, double tfraction);
int16_t doAcqInterp(int16_t* input, int16_t* output, int32_t ignored, int32_t inputLength, int32_t acqMode,
                    InterpParams* p, int32_t ignored2, int32_t channel);
// Index in the slot of the first real sample's output; *subtractOneSample becomes 1
// when the record must start one sample earlier.
int16_t acqInterpGetOutputStartIndex(int16_t* subtractOneSample, int16_t preBuf, double tfraction, float pNorm,
                                     float ratio);

void printInterpParams(const InterpParams* p);
void readFactor();
void skewDataInPlace(int);

// Merges no path calls (shell).
void averageWfms(const int16_t* src, int16_t* dst, int32_t n, uint32_t N);
void envelopeWfms(const int16_t* src, int16_t* dst, int32_t n);
void moveAveragingDataInterp(const int16_t* src, int16_t* dst, int32_t n, int32_t channel);
void moveEnvelopingDataInterp(const int16_t* src, int16_t* dst, int32_t n, int32_t channel);
void initBuffersForAcqInterp();
