// The waveform functions that pass one facade operation through: curve buffers,
// record and set fields, dimensions and user views.
#include "waveform/wfm_access.h"

#include "shellSym.h"
#include "waveform/wfm_facade.h"

// ---- Curve buffers.

void* wfmGetCurveBufferStartPtr(const WfmFacade* f) { return f->getBegOfCurveStorage(0, 0); }
void* wfmGetNthCurveBufferStartPtr(const WfmFacade* f, uint32_t curve, uint32_t wfm)
{
    return f->getBegOfCurveStorage(curve, wfm);
}
void* wfmGetCurveBufferEndPtr(const WfmFacade* f) { return f->getEndOfCurveStorage(0, 0); }
void* wfmGetNthCurveBufferEndPtr(const WfmFacade* f, uint32_t curve, uint32_t wfm)
{
    return f->getEndOfCurveStorage(curve, wfm);
}
void* wfmGetMemoryMappingTablePtr(const WfmFacade* f) { return f->getMemoryMappingTablePtr(0, 0); }
void wfmSetMemoryMappingTablePtr(WfmFacade* f, void* table) { f->setMemoryMappingTablePtr(table, 0, 0); }
void wfmSetCurvePreChargeOffsetInBytes(WfmFacade* f, uint32_t bytes) { f->setCurvePreChargeOffsetInBytes(bytes, 0, 0); }
uint32_t wfmGetCurvePreChargeOffsetInBytes(const WfmFacade* f) { return f->getCurvePreChargeOffsetInBytes(0, 0); }
void wfmSetCurveDataOffsetInBytes(WfmFacade* f, uint32_t bytes) { f->setCurveDataOffsetInBytes(bytes, 0, 0); }
uint32_t wfmGetCurveDataOffsetInBytes(const WfmFacade* f) { return f->getCurveDataOffsetInBytes(0, 0); }
void wfmSetPostChargeStartOffsetInBytes(WfmFacade* f, uint32_t bytes) { f->setPostChargeStartOffsetInBytes(bytes, 0, 0); }
uint32_t wfmGetPostChargeStartOffsetInBytes(const WfmFacade* f) { return f->getPostChargeStartOffsetInBytes(0, 0); }
void wfmSetPostChargeStopAndExtraMemInBytes(WfmFacade* f, uint32_t stop, uint32_t extra)
{
    f->setPostChargeStopOffsetInBytes(stop, extra, 0, 0);
}
uint32_t wfmGetPostChargeStopOffsetInBytes(const WfmFacade* f) { return f->getPostChargeStopOffsetInBytes(0, 0); }
uint32_t wfmGetCurveBufferSizeInBytes(const WfmFacade* f) { return f->getEndOfCurveBufferOffsetInBytes(0, 0); }
uint32_t wfmGetNthCurveBufferSizeInBytes(const WfmFacade* f, uint32_t wfm)
{
    return f->getEndOfCurveBufferOffsetInBytes(0, wfm);
}
void wfmGetCurveStateFlags(const WfmFacade* f, WfmCurveStateFlags* out, uint32_t curve, uint32_t wfm)
{
    *out = f->getCurveState(curve, wfm);
}
void wfmSetCurveStateFlags(WfmFacade* f, const WfmCurveStateFlags* in, uint32_t curve, uint32_t wfm)
{
    f->setCurveState(*in, curve, wfm);
}
void setWaveformSizeAndOffsets(WfmFacade* f, ExpFormatType format, uint32_t prePoints, uint32_t points,
                               uint32_t postPoints, uint32_t extraBytes, uint32_t startOffset, uint32_t curve,
                               uint32_t wfm)
{
    f->setWaveformSizeAndOffsets(format, prePoints, points, postPoints, extraBytes, startOffset, curve, wfm);
}
void setPixMapBufferSizeValues(WfmFacade* f, ExpFormatType format, uint32_t rows, uint32_t columns, uint32_t wfm)
{
    f->setPixMapBufferSizeValues(format, rows, columns, wfm);
}
void wfmInitializeAllWaveformBuffersToNull(WfmFacade* f) { f->initializeAllWaveformBuffersToNull(); }

// ---- Sets and records.

void wfmAddWaveformToMixedWfmList(WfmFacade* f, WfmDataType kind, uint32_t place, unsigned short explicitCount,
                                  unsigned short implicitCount)
{
    f->addWaveformToMixedWfmList(kind, place, explicitCount, implicitCount);
}
void wfmDataDump(const WfmFacade* f) { f->dataDump(); }
uint32_t wfmGetNumberOfWaveformsInSet(const WfmFacade* f) { return f->getNumberOfWaveformsInSet(); }
WfmDataType wfmGetWaveformDataType(const WfmFacade* f, uint32_t wfm) { return f->getWaveformDataType(wfm); }
bool wfmIsWfmSetStatic(const WfmFacade* f) { return f->isWfmSetStatic(); }
void wfmMakeWfmSetStatic(WfmFacade* f) { f->makeWfmSetStatic(); }
void wfmMakeWfmSetLive(WfmFacade* f) { f->makeWfmSetLive(); }
void wfmSetSlotID(WfmFacade* f, WfmSlotIdType slot) { f->setWfmSetSlotID(slot); }
WfmSlotIdType wfmGetSlotID(const WfmFacade* f) { return f->getWfmSetSlotID(); }
void wfmSetSourceSlotID(WfmFacade* f, WfmSlotIdType slot) { f->setWaveformSourceSlot(slot); }
WfmSlotIdType wfmGetSourceSlotID(const WfmFacade* f) { return f->getWaveformSourceSlot(); }
void wfmSetTransactionId(WfmFacade* f, uint64_t id) { f->setTransactionStamp(id); }
uint64_t wfmGetTransactionId(const WfmFacade* f) { return f->getTransactionStamp(); }
void wfmSetAcquisitionCounter(WfmFacade* f, uint64_t count) { f->setAcquisitionCounter(count); }
uint64_t wfmGetAcquisitionCounter(const WfmFacade* f) { return f->getAcquisitionCounter(); }
uint32_t wfmGetAccumulatedWfmCnt(const WfmFacade* f, uint32_t wfm) { return f->getAccumulatedWfmCnt(wfm); }
void wfmSetAccumulatedWfmCnt(WfmFacade* f, uint32_t wfm, uint32_t count) { f->setAccumulatedWfmCnt(count, wfm); }
void wfmSetNumberOfTrevanishs(WfmFacade* f, uint32_t frames) { f->setNumberOfTrevanishs(frames, 0); }
uint32_t wfmGetNumberOfTrevanishs(const WfmFacade* f) { return f->getNumberOfTrevanishs(0); }
void wfmSetNumberOfAcquiredTrevanishs(WfmFacade* f, uint32_t frames) { f->setNumberOfAcquiredTrevanishs(frames, 0); }
uint32_t wfmGetNumberOfAcquiredTrevanishs(const WfmFacade* f) { return f->getNumberOfAcquiredTrevanishs(0); }
void wfmSetPixMapDisplayFormat(WfmFacade* f, DisplayFormat format, uint32_t wfm)
{
    f->setPixMapDisplayFormat(format, wfm);
}
void wfmSetSweepMode(WfmFacade* f, SweepMode mode) { f->setSweepMode(mode, 0, 0); }
SweepMode wfmGetSweepMode(const WfmFacade* f) { return f->getSweepMode(0, 0); }
void wfmSetBaseType(WfmFacade* f, BaseType type) { f->setBaseType(type, 0, 0); }
BaseType wfmGetBaseType(const WfmFacade* f) { return f->getBaseType(0, 0); }
void wfmSetTToffset(WfmFacade* f, double offset, uint32_t update, uint32_t wfm) { f->setTTOffset(offset, update, wfm); }
double wfmGetTToffset(const WfmFacade* f, uint32_t update, uint32_t wfm) { return f->getTTOffset(update, wfm); }

// ---- Dimensions and user views.

unsigned short wfmGetNumberOfImplicitDimensions(const WfmFacade* f) { return f->getImplicitDimensionCnt(0); }
unsigned short wfmGetNumberOfExplicitDimensions(const WfmFacade* f) { return f->getExplicitDimensionCount(0); }
uint32_t getNthImplicitDimensionSize(const WfmFacade* f, unsigned short dim)
{
    return f->getImplicitDimensionSize(dim, 0);
}
uint32_t getNthExplicitDimensionSize(const WfmFacade* f, unsigned short dim)
{
    return f->getExplicitDimensionSize(dim, 0);
}
ExpFormatType getCurveDataType(const WfmFacade* f) { return f->getExplicitDimensionFormat(0, 0); }
ExpFormatType wfmGetCurveDataType(const WfmFacade* f) { return f->getExplicitDimensionFormat(0, 0); }
ExpFormatType getNthCurveDataType(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->getExplicitDimensionFormat(dim, wfm);
}
ExpFormatType wfmGetNthCurveDataType(const WfmFacade* f, unsigned short dim)
{
    return f->getExplicitDimensionFormat(dim, 0);
}
ExpStorageType wfmGetCurveStorageType(const WfmFacade* f) { return f->getExplicitDimensionStorageType(0, 0); }
void wfmSetExplicitDimensionStorageType(WfmFacade* f, ExpStorageType type, unsigned short dim, uint32_t wfm)
{
    f->setExplicitDimensionStorageType(type, dim, wfm);
}
ExpStorageType wfmGetExplicitDimensionStorageType(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->getExplicitDimensionStorageType(dim, wfm);
}
void wfmSetImplicitDimensionScale(WfmFacade* f, double value) { f->setImplicitDimensionScale(value, 0, 0); }
double wfmGetImplicitDimensionScale(const WfmFacade* f) { return f->getImplicitDimensionScale(0, 0); }
void wfmSetImplicitDimensionOffset(WfmFacade* f, double value, unsigned short dim, uint32_t wfm)
{
    f->setImplicitDimensionOffset(value, dim, wfm);
}
double wfmGetImplicitDimensionOffset(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->getImplicitDimensionOffset(dim, wfm);
}
double wfmGetImplicitDimensionReferencePoint(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->getImplicitDimensionReferencePoint(dim, wfm);
}
void wfmSetTriggerPosition(WfmFacade* f, double value) { f->setImplicitDimensionReferencePoint(value, 0, 0); }
double wfmGetTriggerPosition(const WfmFacade* f) { return f->getImplicitDimensionReferencePoint(0, 0); }
double wfmGetHorizontalReference(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->getHorizontalReference(dim, wfm);
}
double wfmGetTrigDelay(const WfmFacade* f, unsigned short dim, uint32_t wfm) { return f->getTriggerDelay(dim, wfm); }
void wfmSetExplicitDimensionScale(WfmFacade* f, double value, unsigned short dim, uint32_t wfm)
{
    f->setExplicitDimensionScale(value, dim, wfm);
}
double wfmGetExplicitDimensionScale(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->getExplicitDimensionScale(dim, wfm);
}
void wfmSetExplicitDimensionOffset(WfmFacade* f, double value, unsigned short dim, uint32_t wfm)
{
    f->setExplicitDimensionOffset(value, dim, wfm);
}
double wfmGetExplicitDimensionOffset(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->getExplicitDimensionOffset(dim, wfm);
}
void wfmSetVerticalPosition(WfmFacade* f, double value) { f->setExplicitDimensionReferencePoint(value, 0, 0); }
double wfmGetVerticalPosition(const WfmFacade* f) { return f->getExplicitDimensionReferencePoint(0, 0); }
void wfmSetExplicitDimensionMinExtentAsDBL(WfmFacade* f, double value, unsigned short dim, uint32_t wfm)
{
    f->setExplicitDimensionMinExtent(value, dim, wfm);
}
double wfmGetExplicitDimensionMinExtentAsDBL(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->wfmExplicitDimensionMinExtentGet(dim, wfm);
}
void wfmSetExplicitDimensionMinExtentAsULL(WfmFacade* f, uint64_t value, unsigned short dim, uint32_t wfm)
{
    f->setExplicitDimensionMinExtent(static_cast<unsigned long long>(value), dim, wfm);
}
uint64_t wfmGetExplicitDimensionMinExtentAsULL(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return static_cast<uint64_t>(f->wfmExplicitDimensionMinExtentGet(dim, wfm));
}
void wfmSetExplicitDimensionMaxExtentAsDBL(WfmFacade* f, double value, unsigned short dim, uint32_t wfm)
{
    f->setExplicitDimensionMaxExtent(value, dim, wfm);
}
double wfmGetExplicitDimensionMaxExtentAsDBL(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->wfmExplicitDimensionMaxExtentGet(dim, wfm);
}
void wfmSetExplicitDimensionMaxExtentAsULL(WfmFacade* f, uint64_t value, unsigned short dim, uint32_t wfm)
{
    f->setExplicitDimensionMaxExtent(static_cast<unsigned long long>(value), dim, wfm);
}
uint64_t wfmGetExplicitDimensionMaxExtentAsULL(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return static_cast<uint64_t>(f->wfmExplicitDimensionMaxExtentGet(dim, wfm));
}
void wfmSetImplicitDimensionUserViewScale(WfmFacade* f, double value, unsigned short dim, uint32_t wfm)
{
    f->setImplicitDimensionUserViewScale(value, dim, wfm);
}
double wfmGetImplicitDimensionUserViewScale(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->getImplicitDimensionUserViewScale(dim, wfm);
}
void wfmSetImplicitDimensionUserViewOffset(WfmFacade* f, double value, unsigned short dim, uint32_t wfm)
{
    f->setImplicitDimensionUserViewOffset(value, dim, wfm);
}
double wfmGetImplicitDimensionUserViewOffset(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->getImplicitDimensionUserViewOffset(dim, wfm);
}
void wfmSetImplicitDimensionUserViewPointDensity(WfmFacade* f, uint32_t value, unsigned short dim, uint32_t wfm)
{
    f->setImpDimUserViewPointDensity(value, dim, wfm);
}
uint32_t wfmGetImplicitDimensionUserViewPointDensity(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->getImplicitDimensionUserViewPointDensity(dim, wfm);
}
void wfmSetImplicitDimensionUserViewDsyFocusPoint(WfmFacade* f, double value, unsigned short dim, uint32_t wfm)
{
    f->setImplicitDimensionUserViewDsyFocusPoint(value, dim, wfm);
}
double wfmGetImplicitDimensionUserViewDsyFocusPoint(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->getImplicitDimensionUserViewDsyFocusPoint(dim, wfm);
}
void wfmSetExplicitDimensionUserViewScale(WfmFacade* f, double value, unsigned short dim, uint32_t wfm)
{
    f->setExplicitDimensionUserViewScale(value, dim, wfm);
}
double wfmGetExplicitDimensionUserViewScale(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->getExplicitDimensionUserViewScale(dim, wfm);
}
void wfmSetExplicitDimensionUserViewOffset(WfmFacade* f, double value, unsigned short dim, uint32_t wfm)
{
    f->setExplicitDimensionUserViewOffset(value, dim, wfm);
}
double wfmGetExplicitDimensionUserViewOffset(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->getExplicitDimensionUserViewOffset(dim, wfm);
}
void wfmSetExplicitDimensionUserViewPointDensity(WfmFacade* f, uint32_t value, unsigned short dim, uint32_t wfm)
{
    f->setExplicitDimensionUserViewPointDensity(value, dim, wfm);
}
uint32_t wfmGetExplicitDimensionUserViewPointDensity(const WfmFacade* f, unsigned short dim, uint32_t wfm)
{
    return f->getExplicitDimensionUserViewPointDensity(dim, wfm);
}

SHELL_FUNC(wfmGetCurveBufferStartPtr);
SHELL_FUNC(wfmGetNthCurveBufferStartPtr);
SHELL_FUNC(wfmGetCurveBufferEndPtr);
SHELL_FUNC(wfmGetNthCurveBufferEndPtr);
SHELL_FUNC(wfmGetMemoryMappingTablePtr);
SHELL_FUNC(wfmSetMemoryMappingTablePtr);
SHELL_FUNC(wfmSetCurvePreChargeOffsetInBytes);
SHELL_FUNC(wfmGetCurvePreChargeOffsetInBytes);
SHELL_FUNC(wfmSetCurveDataOffsetInBytes);
SHELL_FUNC(wfmGetCurveDataOffsetInBytes);
SHELL_FUNC(wfmSetPostChargeStartOffsetInBytes);
SHELL_FUNC(wfmGetPostChargeStartOffsetInBytes);
SHELL_FUNC(wfmSetPostChargeStopAndExtraMemInBytes);
SHELL_FUNC(wfmGetPostChargeStopOffsetInBytes);
SHELL_FUNC(wfmGetCurveBufferSizeInBytes);
SHELL_FUNC(wfmGetNthCurveBufferSizeInBytes);
SHELL_FUNC(wfmGetCurveStateFlags);
SHELL_FUNC(wfmSetCurveStateFlags);
SHELL_FUNC(setWaveformSizeAndOffsets);
SHELL_FUNC(setPixMapBufferSizeValues);
SHELL_FUNC(wfmInitializeAllWaveformBuffersToNull);
SHELL_FUNC(wfmAddWaveformToMixedWfmList);
SHELL_FUNC(wfmDataDump);
SHELL_FUNC(wfmGetNumberOfWaveformsInSet);
SHELL_FUNC(wfmGetWaveformDataType);
SHELL_FUNC(wfmIsWfmSetStatic);
SHELL_FUNC(wfmMakeWfmSetStatic);
SHELL_FUNC(wfmMakeWfmSetLive);
SHELL_FUNC(wfmSetSlotID);
SHELL_FUNC(wfmGetSlotID);
SHELL_FUNC(wfmSetSourceSlotID);
SHELL_FUNC(wfmGetSourceSlotID);
SHELL_FUNC(wfmSetTransactionId);
SHELL_FUNC(wfmGetTransactionId);
SHELL_FUNC(wfmSetAcquisitionCounter);
SHELL_FUNC(wfmGetAcquisitionCounter);
SHELL_FUNC(wfmGetAccumulatedWfmCnt);
SHELL_FUNC(wfmSetAccumulatedWfmCnt);
SHELL_FUNC(wfmSetNumberOfTrevanishs);
SHELL_FUNC(wfmGetNumberOfTrevanishs);
SHELL_FUNC(wfmSetNumberOfAcquiredTrevanishs);
SHELL_FUNC(wfmGetNumberOfAcquiredTrevanishs);
SHELL_FUNC(wfmSetPixMapDisplayFormat);
SHELL_FUNC(wfmSetSweepMode);
SHELL_FUNC(wfmGetSweepMode);
SHELL_FUNC(wfmSetBaseType);
SHELL_FUNC(wfmGetBaseType);
SHELL_FUNC(wfmSetTToffset);
SHELL_FUNC(wfmGetTToffset);
SHELL_FUNC(wfmGetNumberOfImplicitDimensions);
SHELL_FUNC(wfmGetNumberOfExplicitDimensions);
SHELL_FUNC(getNthImplicitDimensionSize);
SHELL_FUNC(getNthExplicitDimensionSize);
SHELL_FUNC(getCurveDataType);
SHELL_FUNC(wfmGetCurveDataType);
SHELL_FUNC(getNthCurveDataType);
SHELL_FUNC(wfmGetNthCurveDataType);
SHELL_FUNC(wfmGetCurveStorageType);
SHELL_FUNC(wfmSetExplicitDimensionStorageType);
SHELL_FUNC(wfmGetExplicitDimensionStorageType);
SHELL_FUNC(wfmSetImplicitDimensionScale);
SHELL_FUNC(wfmGetImplicitDimensionScale);
SHELL_FUNC(wfmSetImplicitDimensionOffset);
SHELL_FUNC(wfmGetImplicitDimensionOffset);
SHELL_FUNC(wfmGetImplicitDimensionReferencePoint);
SHELL_FUNC(wfmSetTriggerPosition);
SHELL_FUNC(wfmGetTriggerPosition);
SHELL_FUNC(wfmGetHorizontalReference);
SHELL_FUNC(wfmGetTrigDelay);
SHELL_FUNC(wfmSetExplicitDimensionScale);
SHELL_FUNC(wfmGetExplicitDimensionScale);
SHELL_FUNC(wfmSetExplicitDimensionOffset);
SHELL_FUNC(wfmGetExplicitDimensionOffset);
SHELL_FUNC(wfmSetVerticalPosition);
SHELL_FUNC(wfmGetVerticalPosition);
SHELL_FUNC(wfmSetExplicitDimensionMinExtentAsDBL);
SHELL_FUNC(wfmGetExplicitDimensionMinExtentAsDBL);
SHELL_FUNC(wfmSetExplicitDimensionMinExtentAsULL);
SHELL_FUNC(wfmGetExplicitDimensionMinExtentAsULL);
SHELL_FUNC(wfmSetExplicitDimensionMaxExtentAsDBL);
SHELL_FUNC(wfmGetExplicitDimensionMaxExtentAsDBL);
SHELL_FUNC(wfmSetExplicitDimensionMaxExtentAsULL);
SHELL_FUNC(wfmGetExplicitDimensionMaxExtentAsULL);
SHELL_FUNC(wfmSetImplicitDimensionUserViewScale);
SHELL_FUNC(wfmGetImplicitDimensionUserViewScale);
SHELL_FUNC(wfmSetImplicitDimensionUserViewOffset);
SHELL_FUNC(wfmGetImplicitDimensionUserViewOffset);
SHELL_FUNC(wfmSetImplicitDimensionUserViewPointDensity);
SHELL_FUNC(wfmGetImplicitDimensionUserViewPointDensity);
SHELL_FUNC(wfmSetImplicitDimensionUserViewDsyFocusPoint);
SHELL_FUNC(wfmGetImplicitDimensionUserViewDsyFocusPoint);
SHELL_FUNC(wfmSetExplicitDimensionUserViewScale);
SHELL_FUNC(wfmGetExplicitDimensionUserViewScale);
SHELL_FUNC(wfmSetExplicitDimensionUserViewOffset);
SHELL_FUNC(wfmGetExplicitDimensionUserViewOffset);
SHELL_FUNC(wfmSetExplicitDimensionUserViewPointDensity);
SHELL_FUNC(wfmGetExplicitDimensionUserViewPointDensity);
