// Procedural access to waveform sets held as opaque facade handles.
#pragma once
#include <cstdint>

#include "waveform/wfm_record_types.h"

class WfmFacade;

// The waveform's vertical position (explicit dimension 0 of record 0).
double wfmGetVerticalPosition(const WfmFacade* f);
void wfmSetVerticalPosition(WfmFacade* f, double position);

// Curve layout: the buffer holds a pre-charge lead-in (the 800 points that
// interpolated real-time records carry), the record proper from the data offset,
// then post-charge.
uint32_t wfmGetCurveBufferSizeInBytes(const WfmFacade* w);
int32_t wfmGetRecordLength(const WfmFacade* w);
uint32_t wfmGetCurvePreChargeOffsetInBytes(const WfmFacade* w);
void wfmSetCurvePreChargeOffsetInBytes(WfmFacade* w, uint32_t bytes);
uint32_t wfmGetCurveDataOffsetInBytes(const WfmFacade* w);
void wfmSetCurveDataOffsetInBytes(WfmFacade* w, uint32_t bytes);
uint32_t wfmGetPostChargeStartOffsetInBytes(const WfmFacade* w);
void wfmSetPostChargeStartOffsetInBytes(WfmFacade* w, uint32_t bytes);
void wfmSetPostChargeStopAndExtraMemInBytes(WfmFacade* w, uint32_t stop, uint32_t extra);

// Trigger-to-first-sample offset of a curve, in samples.
double wfmGetTToffset(const WfmFacade* w, int curve, int wfm);
void wfmSetTToffset(WfmFacade* w, int curve, int wfm, double offset);
// The 32-bit curve state word (WfmCurveStateFlags).
void wfmGetCurveStateFlags(const WfmFacade* w, uint32_t* word, int curve, int wfm);
void wfmSetCurveStateFlags(WfmFacade* w, const uint32_t* word, int curve, int wfm);
void wfmSetAccumulatedWfmCnt(WfmFacade* w, int wfm, uint32_t count);
// Volts per sample code, offset and storage type of the vertical dimension.
double wfmGetExplicitDimensionScale(const WfmFacade* w, int dim, int wfm);
double wfmGetExplicitDimensionOffset(const WfmFacade* w, int dim, int wfm);
int32_t wfmGetExplicitDimensionStorageType(const WfmFacade* w, int dim, int wfm);

// A new single pixel-map set with the header of the vector set f; its buffer layout
// and storage are the caller's. The caller owns it.
WfmFacade* createPixMapWaveformFromYTvector(const WfmFacade* f);
