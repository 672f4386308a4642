// The interpolating movers and the sub-sample deskew as the real-time mover calls
// them, with the parameter records it reads. Until interpolation and deskew are
// built here, deskew is never allowed and the interpolating movers move the
// record uninterpolated.
#pragma once
#include <cstdint>

class WfmFacade;

constexpr int INTERP_CHANNELS = 4;

// Acquisition interpolation parameters (one record).
struct InterpParams {
    int32_t precharge;   // lead-in samples the interpolator needs on each side
};
extern InterpParams acqInterpParams;

// Sub-sample deskew parameters, per channel.
struct DeskewParams {
    int32_t indexToSkewedPoint[INTERP_CHANNELS];   // non-zero: the channel is deskewed
    int32_t indexWasNeg[INTERP_CHANNELS];
    double acqSkewFrac[INTERP_CHANNELS];
    int32_t subSampleDeskewOnOff;
};
extern DeskewParams deskewParams;
// 1: the deskewed record goes through moveAcqInterp rather than the filter.
extern int32_t useMoveAcqInterp;

// 1 when sub-sample deskew may run.
int32_t isSubSampleDeskewAllowed();
// Index of the interpolator's first output sample after precharge points, for the
// trigger-to-first-sample offset tt and the channel's skew fraction; *dropOne
// becomes 1 when one input sample must be taken off the start.
int32_t acqInterpGetOutputStartIndex(int32_t precharge, double tt, double skewFrac, int32_t* dropOne);
// Move the open transfer of points words into the slot wfm, interpolated
// (moveAcqInterp) or through the deskew filter (moveAcqInterpFilter).
void moveAcqInterp(WfmFacade* wfm, int32_t points, int32_t channel, uint32_t acqMode, const void* params,
                   int32_t* framesUsed, int32_t* frameIndex, float ratio, double tt, int32_t frames);
void moveAcqInterpFilter(WfmFacade* wfm, int32_t points, int32_t channel, uint32_t acqMode, const void* params,
                         int32_t* framesUsed, int32_t* frameIndex, float ratio, double tt, int32_t frames);
