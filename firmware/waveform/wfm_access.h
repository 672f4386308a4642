// The procedural form of the waveform facade, for code that holds a waveform set as
// an opaque handle (a WfmFacade pointer). Each function calls one facade operation,
// most with the curve, dimension, update-record and waveform indexes at 0, so that a
// caller of a single-waveform, single-curve set needs no indexes; the few with logic
// of their own create, duplicate and delete sets, lay all curve buffers of a set out
// in one block, size that block, test the slot kind, turn a vector set into a pixel
// map and a previewed waveform into a normal one. All are published to the shell.
#pragma once
#include <cstdint>

#include "waveform/wfm_curve_state.h"
#include "waveform/wfm_record_types.h"
#include "waveform/wfm_set.h"
#include "waveform/wfm_slot_id.h"

class WfmFacade;

// ---- Curve buffers and their layout (curve 0 of record 0 unless indexed).
void* wfmGetCurveBufferStartPtr(const WfmFacade* f);
void* wfmGetNthCurveBufferStartPtr(const WfmFacade* f, uint32_t curve, uint32_t wfm);
void* wfmGetCurveBufferEndPtr(const WfmFacade* f);
void* wfmGetNthCurveBufferEndPtr(const WfmFacade* f, uint32_t curve, uint32_t wfm);
void* wfmGetMemoryMappingTablePtr(const WfmFacade* f);
void wfmSetMemoryMappingTablePtr(WfmFacade* f, void* table);
void wfmSetCurvePreChargeOffsetInBytes(WfmFacade* f, uint32_t bytes);
uint32_t wfmGetCurvePreChargeOffsetInBytes(const WfmFacade* f);
void wfmSetCurveDataOffsetInBytes(WfmFacade* f, uint32_t bytes);
uint32_t wfmGetCurveDataOffsetInBytes(const WfmFacade* f);
void wfmSetPostChargeStartOffsetInBytes(WfmFacade* f, uint32_t bytes);
uint32_t wfmGetPostChargeStartOffsetInBytes(const WfmFacade* f);
// Post-charge stop := stop; end of the curve buffer := stop + extra.
void wfmSetPostChargeStopAndExtraMemInBytes(WfmFacade* f, uint32_t stop, uint32_t extra);
uint32_t wfmGetPostChargeStopOffsetInBytes(const WfmFacade* f);
// The curve buffer's size: its end-of-buffer offset.
uint32_t wfmGetCurveBufferSizeInBytes(const WfmFacade* f);
uint32_t wfmGetNthCurveBufferSizeInBytes(const WfmFacade* f, uint32_t wfm);
void wfmGetCurveStateFlags(const WfmFacade* f, WfmCurveStateFlags* out, uint32_t curve, uint32_t wfm);
void wfmSetCurveStateFlags(WfmFacade* f, const WfmCurveStateFlags* in, uint32_t curve, uint32_t wfm);
void setWaveformSizeAndOffsets(WfmFacade* f, ExpFormatType format, uint32_t prePoints, uint32_t points,
                               uint32_t postPoints, uint32_t extraBytes, uint32_t startOffset, uint32_t curve,
                               uint32_t wfm);
void setPixMapBufferSizeValues(WfmFacade* f, ExpFormatType format, uint32_t rows, uint32_t columns,
                               uint32_t wfm);
void wfmInitializeAllWaveformBuffersToNull(WfmFacade* f);
// Places every curve buffer of the set one after the other, without gaps, in
// [start, start + size). A block too small is reported and fails its assertion.
void wfmSetAllCurveBufferPtrs(WfmFacade* f, void* start, uint32_t size);
// Exactly the bytes wfmSetAllCurveBufferPtrs fills; 0 for a set without curves.
uint32_t wfmGetSizeOfCurveBufferToAllocateInBytes(const WfmFacade* f);
// False for measurement and constant sets, true for every other kind.
bool wfmIsBufferNeeded(const WfmFacade* f);
// Points of the record proper of curve 0 of record 0.
uint32_t wfmGetRecordLength(const WfmFacade* f);

// ---- Sets and records.
// A new set of the kind (WfmSetType), the caller's until wfmHdrDelete; null (after
// the assertion) for a kind outside the four.
WfmFacade* wfmCreateWaveformSet(WfmSetType setKind, WfmDataType recordKind, unsigned short explicitCount,
                                uint32_t count);
// Deletes the facade with its set, not its curve storage; null is ignored.
void wfmHdrDelete(WfmFacade* f);
// A new set with a copy of f's header and no curve storage; a segmented set keeps
// its frames (at least one).
WfmFacade* wfmHdrDuplicate(const WfmFacade* f);
void wfmAddWaveformToMixedWfmList(WfmFacade* f, WfmDataType kind, uint32_t place, unsigned short explicitCount,
                                  unsigned short implicitCount);
void wfmDataDump(const WfmFacade* f);
uint32_t wfmGetNumberOfWaveformsInSet(const WfmFacade* f);
WfmDataType wfmGetWaveformDataType(const WfmFacade* f, uint32_t wfm);
bool wfmIsWfmSetStatic(const WfmFacade* f);
void wfmMakeWfmSetStatic(WfmFacade* f);
void wfmMakeWfmSetLive(WfmFacade* f);
void wfmSetSlotID(WfmFacade* f, WfmSlotIdType slot);
WfmSlotIdType wfmGetSlotID(const WfmFacade* f);
void wfmSetSourceSlotID(WfmFacade* f, WfmSlotIdType slot);
WfmSlotIdType wfmGetSourceSlotID(const WfmFacade* f);
void wfmSetTransactionId(WfmFacade* f, uint64_t id);
uint64_t wfmGetTransactionId(const WfmFacade* f);
void wfmSetAcquisitionCounter(WfmFacade* f, uint64_t count);
uint64_t wfmGetAcquisitionCounter(const WfmFacade* f);
uint32_t wfmGetAccumulatedWfmCnt(const WfmFacade* f, uint32_t wfm);
// Waveform first, then the count.
void wfmSetAccumulatedWfmCnt(WfmFacade* f, uint32_t wfm, uint32_t count);
void wfmSetNumberOfTrevanishs(WfmFacade* f, uint32_t frames);
uint32_t wfmGetNumberOfTrevanishs(const WfmFacade* f);
void wfmSetNumberOfAcquiredTrevanishs(WfmFacade* f, uint32_t frames);
uint32_t wfmGetNumberOfAcquiredTrevanishs(const WfmFacade* f);
void wfmSetPixMapDisplayFormat(WfmFacade* f, DisplayFormat format, uint32_t wfm);
void wfmSetSweepMode(WfmFacade* f, SweepMode mode);
SweepMode wfmGetSweepMode(const WfmFacade* f);
void wfmSetBaseType(WfmFacade* f, BaseType type);
BaseType wfmGetBaseType(const WfmFacade* f);
void wfmSetTToffset(WfmFacade* f, double offset, uint32_t update, uint32_t wfm);
double wfmGetTToffset(const WfmFacade* f, uint32_t update, uint32_t wfm);
// By the slot id: 1-4, 5-8, 9-12, 13-21.
bool wfmIsSlotAChannel(const WfmFacade* f);
bool wfmIsSlotAMath(const WfmFacade* f);
bool wfmIsSlotAReference(const WfmFacade* f);
bool wfmIsSlotAMeasurement(const WfmFacade* f);
// By the storage type of explicit dimension 0: a vertical or horizontal histogram.
bool wfmIsSlotAHistogram(const WfmFacade* f);
// A new single pixel-map set (500 x 200 column-ordered 64-bit counts once its
// caller lays it out) with the header of the vector set f.
WfmFacade* createPixMapWaveformFromYTvector(const WfmFacade* f);
// A previewed waveform (accumulated count 0) becomes a normal one, its display
// views derived from its scales; afterwards it changes nothing.
void wfmMakeWfmNotPreviewed(WfmFacade* f);

// ---- Dimensions and their user views (dimension 0 of record 0 unless indexed).
unsigned short wfmGetNumberOfImplicitDimensions(const WfmFacade* f);
unsigned short wfmGetNumberOfExplicitDimensions(const WfmFacade* f);
uint32_t getNthImplicitDimensionSize(const WfmFacade* f, unsigned short dim);
uint32_t getNthExplicitDimensionSize(const WfmFacade* f, unsigned short dim);
ExpFormatType getCurveDataType(const WfmFacade* f);
ExpFormatType wfmGetCurveDataType(const WfmFacade* f);
ExpFormatType getNthCurveDataType(const WfmFacade* f, unsigned short dim, uint32_t wfm);
ExpFormatType wfmGetNthCurveDataType(const WfmFacade* f, unsigned short dim);
ExpStorageType wfmGetCurveStorageType(const WfmFacade* f);
void wfmSetExplicitDimensionStorageType(WfmFacade* f, ExpStorageType type, unsigned short dim, uint32_t wfm);
ExpStorageType wfmGetExplicitDimensionStorageType(const WfmFacade* f, unsigned short dim, uint32_t wfm);
void wfmSetImplicitDimensionScale(WfmFacade* f, double value);
double wfmGetImplicitDimensionScale(const WfmFacade* f);
void wfmSetImplicitDimensionOffset(WfmFacade* f, double value, unsigned short dim, uint32_t wfm);
double wfmGetImplicitDimensionOffset(const WfmFacade* f, unsigned short dim, uint32_t wfm);
double wfmGetImplicitDimensionReferencePoint(const WfmFacade* f, unsigned short dim, uint32_t wfm);
// The trigger position: the reference point of implicit dimension 0.
void wfmSetTriggerPosition(WfmFacade* f, double value);
double wfmGetTriggerPosition(const WfmFacade* f);
double wfmGetHorizontalReference(const WfmFacade* f, unsigned short dim, uint32_t wfm);
double wfmGetTrigDelay(const WfmFacade* f, unsigned short dim, uint32_t wfm);
void wfmSetExplicitDimensionScale(WfmFacade* f, double value, unsigned short dim, uint32_t wfm);
double wfmGetExplicitDimensionScale(const WfmFacade* f, unsigned short dim, uint32_t wfm);
void wfmSetExplicitDimensionOffset(WfmFacade* f, double value, unsigned short dim, uint32_t wfm);
double wfmGetExplicitDimensionOffset(const WfmFacade* f, unsigned short dim, uint32_t wfm);
// The vertical position: the reference point of explicit dimension 0.
void wfmSetVerticalPosition(WfmFacade* f, double value);
double wfmGetVerticalPosition(const WfmFacade* f);
void wfmSetExplicitDimensionMinExtentAsDBL(WfmFacade* f, double value, unsigned short dim, uint32_t wfm);
double wfmGetExplicitDimensionMinExtentAsDBL(const WfmFacade* f, unsigned short dim, uint32_t wfm);
void wfmSetExplicitDimensionMinExtentAsULL(WfmFacade* f, uint64_t value, unsigned short dim, uint32_t wfm);
// The stored double truncated to 64 bits.
uint64_t wfmGetExplicitDimensionMinExtentAsULL(const WfmFacade* f, unsigned short dim, uint32_t wfm);
void wfmSetExplicitDimensionMaxExtentAsDBL(WfmFacade* f, double value, unsigned short dim, uint32_t wfm);
double wfmGetExplicitDimensionMaxExtentAsDBL(const WfmFacade* f, unsigned short dim, uint32_t wfm);
void wfmSetExplicitDimensionMaxExtentAsULL(WfmFacade* f, uint64_t value, unsigned short dim, uint32_t wfm);
uint64_t wfmGetExplicitDimensionMaxExtentAsULL(const WfmFacade* f, unsigned short dim, uint32_t wfm);
void wfmSetImplicitDimensionUserViewScale(WfmFacade* f, double value, unsigned short dim, uint32_t wfm);
double wfmGetImplicitDimensionUserViewScale(const WfmFacade* f, unsigned short dim, uint32_t wfm);
void wfmSetImplicitDimensionUserViewOffset(WfmFacade* f, double value, unsigned short dim, uint32_t wfm);
double wfmGetImplicitDimensionUserViewOffset(const WfmFacade* f, unsigned short dim, uint32_t wfm);
void wfmSetImplicitDimensionUserViewPointDensity(WfmFacade* f, uint32_t value, unsigned short dim, uint32_t wfm);
uint32_t wfmGetImplicitDimensionUserViewPointDensity(const WfmFacade* f, unsigned short dim, uint32_t wfm);
void wfmSetImplicitDimensionUserViewDsyFocusPoint(WfmFacade* f, double value, unsigned short dim, uint32_t wfm);
double wfmGetImplicitDimensionUserViewDsyFocusPoint(const WfmFacade* f, unsigned short dim, uint32_t wfm);
void wfmSetExplicitDimensionUserViewScale(WfmFacade* f, double value, unsigned short dim, uint32_t wfm);
double wfmGetExplicitDimensionUserViewScale(const WfmFacade* f, unsigned short dim, uint32_t wfm);
void wfmSetExplicitDimensionUserViewOffset(WfmFacade* f, double value, unsigned short dim, uint32_t wfm);
double wfmGetExplicitDimensionUserViewOffset(const WfmFacade* f, unsigned short dim, uint32_t wfm);
void wfmSetExplicitDimensionUserViewPointDensity(WfmFacade* f, uint32_t value, unsigned short dim, uint32_t wfm);
uint32_t wfmGetExplicitDimensionUserViewPointDensity(const WfmFacade* f, unsigned short dim, uint32_t wfm);
