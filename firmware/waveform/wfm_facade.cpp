// Transitional bodies: stubs until written.
#include "waveform/wfm_facade.h"

#include <limits>

#include "waveform/wfm_set.h"

int WFM_FACADE_DEBUG = 0;

uint32_t WfmFacade::getNumberOfWaveformsInSet() const
{
    
    return {};
}

WfmSetType WfmFacade::getWaveformSetType() const
{
    
    return waveformSetPtr->setType;
}

void WfmFacade::setAcquisitionCounter(uint64_t value)
{
    (void)value;
    kept.acquisitionStamp = value;
}

uint64_t WfmFacade::getAcquisitionCounter() const
{
    
    return kept.acquisitionStamp;
}

void WfmFacade::setTransactionStamp(uint64_t value)
{
    (void)value;
    kept.transactionStamp = value;
}

uint64_t WfmFacade::getTransactionStamp() const
{
    
    return kept.transactionStamp;
}

void WfmFacade::setWfmSetSlotID(WfmSlotIdType id)
{
    (void)id;
    
}

WfmSlotIdType WfmFacade::getWfmSetSlotID() const
{
    
    return {};
}

void WfmFacade::setWaveformSourceSlot(WfmSlotIdType id)
{
    (void)id;
    
}

WfmSlotIdType WfmFacade::getWaveformSourceSlot() const
{
    
    return {};
}

uint32_t WfmFacade::isWfmSetStatic() const
{
    
    return {};
}

void WfmFacade::makeWfmSetStatic()
{
    
    
}

void WfmFacade::makeWfmSetLive()
{
    
    
}

void WfmFacade::makeWfmSetLivePersistent()
{
    
    
}

void WfmFacade::makeWfmSetNonPersistent()
{
    
    
}

bool WfmFacade::isWfmSetLivePersistent() const
{
    
    return {};
}

void WfmFacade::createSingleWfmList(WfmDataType dataType)
{
    (void)dataType;
    
}

WfmDataType WfmFacade::getWaveformDataType(uint32_t w) const
{
    (void)w;
    return {};
}

void WfmFacade::setGeneralPurposeCounter(uint64_t v, uint32_t w)
{
    (void)v; (void)w;
    
}

uint64_t WfmFacade::getGeneralPurposeCounter(uint32_t w) const
{
    (void)w;
    return {};
}

void WfmFacade::incrementGenPurposeCounter(uint32_t w)
{
    (void)w;
    
}

unsigned short WfmFacade::getImplicitDimensionCnt(uint32_t w) const
{
    (void)w;
    return {};
}

uint32_t WfmFacade::getWfmUpdateSpecCnt(uint32_t w) const
{
    (void)w;
    return {};
}

unsigned short WfmFacade::getExplicitDimensionCount(uint32_t w) const
{
    (void)w;
    return {};
}

void WfmFacade::setBitRate(double v, uint32_t w)
{
    (void)v; (void)w;
    
}

double WfmFacade::getBitRate(uint32_t w) const
{
    (void)w;
    return {};
}

void WfmFacade::setStartBit(double v, uint32_t w)
{
    (void)v; (void)w;
    
}

double WfmFacade::getStartBit(uint32_t w) const
{
    (void)w;
    return {};
}

void WfmFacade::setSubFrameNum(uint32_t v, uint32_t w)
{
    (void)v; (void)w;
    
}

uint32_t WfmFacade::getSubFrameNum(uint32_t w) const
{
    (void)w;
    return {};
}

void WfmFacade::setAccumulatedWfmCnt(uint32_t v, uint32_t w)
{
    (void)v; (void)w;
    kept.accumulated = v;
}

uint32_t WfmFacade::getAccumulatedWfmCnt(uint32_t w) const
{
    (void)w;
    return kept.accumulated;
}

void WfmFacade::setTargetAccumulationCnt(uint32_t v, uint32_t w)
{
    (void)v; (void)w;
    kept.targetAccumulation = v;
}

uint32_t WfmFacade::getTargetAccumulationCnt(uint32_t w) const
{
    (void)w;
    return kept.targetAccumulation;
}

void WfmFacade::setTdrStepAmplitude(double v, uint32_t w)
{
    (void)v; (void)w;
    
}

double WfmFacade::getTdrStepAmplitude(uint32_t w) const
{
    (void)w;
    return {};
}

void WfmFacade::setTdrBaselineReference(double v, uint32_t w)
{
    (void)v; (void)w;
    
}

double WfmFacade::getTdrBaselineReference(uint32_t w) const
{
    (void)w;
    return {};
}

void WfmFacade::setMeasuredInputResistance(double v, uint32_t w)
{
    (void)v; (void)w;
    
}

double WfmFacade::getMeasuredInputResistance(uint32_t w) const
{
    (void)w;
    return {};
}

void WfmFacade::setReferenceLineImpedence(double v, uint32_t w)
{
    (void)v; (void)w;
    
}

double WfmFacade::getReferenceLineImpedance(uint32_t w) const
{
    (void)w;
    return {};
}

void WfmFacade::setTdrError(int32_t v, uint32_t w)
{
    (void)v; (void)w;
    
}

int32_t WfmFacade::getTdrError(uint32_t w) const
{
    (void)w;
    return {};
}

void WfmFacade::setTdrRelOpenStep(double v, uint32_t w)
{
    (void)v; (void)w;
    
}

double WfmFacade::getTdrRelOpenStep(uint32_t w) const
{
    (void)w;
    return {};
}

void WfmFacade::setTdrRefImpedanceProbe(double v, uint32_t w)
{
    (void)v; (void)w;
    
}

double WfmFacade::getTdrRefImpedanceProbe(uint32_t w) const
{
    (void)w;
    return {};
}

double WfmFacade::getExpansionElement(short i, uint32_t w) const
{
    (void)i; (void)w;
    return {};
}

WfmETBins& WfmFacade::getETBinsFilled(uint32_t w)
{
    (void)w;
    kept.etBins.numBins = static_cast<uint32_t>(kept.etBinsStore.size());
    kept.etBins.binsFilled = kept.etBinsCreated ? kept.etBinsStore.data() : nullptr;
    return kept.etBins;
}

WfmETBins& WfmFacade::createETBinsArray(uint32_t n, uint32_t w)
{
    (void)n; (void)w;
    kept.etBinsStore.assign(n, 0);
    kept.etBinsCreated = true;
    return getETBinsFilled(w);
}

void WfmFacade::removeETBinsArray(uint32_t w)
{
    (void)w;
    kept.etBinsStore.clear();
    kept.etBins = WfmETBins{};
    kept.etBinsCreated = false;
}

void WfmFacade::initializeEtBins(uint32_t n, uint32_t w)
{
    (void)n; (void)w;
    
}

void WfmFacade::setExplicitDimensionCount(unsigned short n, uint32_t w)
{
    (void)n; (void)w;
}

void WfmFacade::deleteExplicitDimensionList(uint32_t w)
{
    (void)w;
    
}

void WfmFacade::deleteCurveList(uint32_t w)
{
    (void)w;
    
}

void WfmFacade::setNumberOfTrevanishs(uint32_t v, uint32_t w)
{
    (void)v; (void)w;
    kept.trevanishFrames = v;
}

uint32_t WfmFacade::getNumberOfTrevanishs(uint32_t w) const
{
    (void)w;
    return kept.trevanishFrames;
}

void WfmFacade::setNumberOfAcquiredTrevanishs(uint32_t v, uint32_t w)
{
    (void)v; (void)w;
    kept.acquiredFrames = v;
}

uint32_t WfmFacade::getNumberOfAcquiredTrevanishs(uint32_t w) const
{
    (void)w;
    return kept.acquiredFrames;
}

uint32_t WfmFacade::getNumberOfWaveformBuffers(uint32_t w) const
{
    (void)w;
    return {};
}

void WfmFacade::setPixMapDisplayFormat(DisplayFormat v, uint32_t w)
{
    (void)v; (void)w;
}

DisplayFormat WfmFacade::getPixMapDisplayFormat(uint32_t w) const
{
    (void)w;
    return {};
}

void WfmFacade::setPixMapMaxValue(uint64_t v, uint32_t w)
{
    (void)v; (void)w;
    
}

uint64_t WfmFacade::getPixMapMaxValue(uint32_t w) const
{
    (void)w;
    return {};
}

void WfmFacade::incrementPixMapMaxValue(uint32_t w)
{
    (void)w;
    
}

void WfmFacade::setMeasurementValue(double v)
{
    (void)v;
}

double WfmFacade::getMeasurementValue() const
{
    
    return {};
}

double* WfmFacade::getMeasurementAddress()
{
    
    return {};
}

void WfmFacade::setMeasurementValidity(Qual v)
{
    (void)v;
    
}

Qual WfmFacade::getMeasurementValidity() const
{
    
    return {};
}

void WfmFacade::setMeasurementStatsCount(uint32_t v)
{
    (void)v;
    
}

uint32_t WfmFacade::getMeasurementStatsCount() const
{
    
    return {};
}

void WfmFacade::setMeasurementStatsMinimum(double v)
{
    (void)v;
    
}

double WfmFacade::getMeasurementStatsMinimum() const
{
    
    return {};
}

void WfmFacade::setMeasurementStatsMaximum(double v)
{
    (void)v;
    
}

double WfmFacade::getMeasurementStatsMaximum() const
{
    
    return {};
}

void WfmFacade::setMeasurementStatsStandardDeviation(double v)
{
    (void)v;
    
}

double WfmFacade::getMeasurementStatsStandardDeviation() const
{
    
    return {};
}

void WfmFacade::setMeasurementStatsMean(double v)
{
    (void)v;
    
}

double WfmFacade::getMeasurementStatsMean() const
{
    
    return {};
}

void WfmFacade::setMeasurementStatisticsMode(uint32_t v)
{
    (void)v;
    
}

uint32_t WfmFacade::getMeasurementStatisticsMode() const
{
    
    return {};
}

void WfmFacade::setMeasurementStatisticsWeight(uint32_t v)
{
    (void)v;
    
}

uint32_t WfmFacade::getMeasurementStatisticsWeight() const
{
    
    return {};
}

void WfmFacade::setManifestConstantValue(double v)
{
    (void)v;
    
}

double WfmFacade::getManifestConstantValue() const
{
    
    return {};
}

double* WfmFacade::getManifestConstantAddress()
{
    
    return {};
}

void WfmFacade::setScalarUnits(const char* units)
{
    (void)units;
    
}

void WfmFacade::getScalarUnits(char* out) const
{
    (void)out;
    
}

void WfmFacade::setSweepMode(SweepMode v, uint32_t w, unsigned short b)
{
    (void)v; (void)w; (void)b;
    kept.sweepMode = v;
}

SweepMode WfmFacade::getSweepMode(uint32_t w, unsigned short b) const
{
    (void)w; (void)b;
    return kept.sweepMode;
}

void WfmFacade::setBaseType(BaseType v, uint32_t w, unsigned short b)
{
    (void)v; (void)w; (void)b;
    kept.baseType = v;
}

BaseType WfmFacade::getBaseType(uint32_t w, unsigned short b) const
{
    (void)w; (void)b;
    return kept.baseType;
}

void WfmFacade::setRealPointSpacing(uint32_t v, uint32_t w, unsigned short b)
{
    (void)v; (void)w; (void)b;
    
}

uint32_t WfmFacade::getRealPointSpacing(uint32_t w, unsigned short b) const
{
    (void)w; (void)b;
    return {};
}

void WfmFacade::setBegOfCurveStorage(void* p, uint32_t c, uint32_t w)
{
    (void)p; (void)c; (void)w;
    
}

void* WfmFacade::getBegOfCurveStorage(uint32_t c, uint32_t w) const
{
    (void)c; (void)w;
    return {};
}

void WfmFacade::setEndOfCurveStorage(void* p, uint32_t c, uint32_t w)
{
    (void)p; (void)c; (void)w;
    
}

void* WfmFacade::getEndOfCurveStorage(uint32_t c, uint32_t w) const
{
    (void)c; (void)w;
    return {};
}

void WfmFacade::setMemoryMappingTablePtr(void* p, uint32_t c, uint32_t w)
{
    (void)p; (void)c; (void)w;
    
}

void* WfmFacade::getMemoryMappingTablePtr(uint32_t c, uint32_t w) const
{
    (void)c; (void)w;
    return {};
}

void WfmFacade::setCurveState(WfmCurveStateFlags v, uint32_t c, uint32_t w)
{
    (void)v; (void)c; (void)w;
    perCurve(kept.curveStates, c, 0u) = v.word;
}

WfmCurveStateFlags WfmFacade::getCurveState(uint32_t c, uint32_t w) const
{
    (void)c; (void)w;
    return WfmCurveStateFlags::fromWord(c < kept.curveStates.size() ? kept.curveStates[c] : 0);
}

bool WfmFacade::hasCurveStateBeenSet(uint32_t c, uint32_t w) const
{
    (void)c; (void)w;
    return {};
}

void WfmFacade::curveStateHasBeenCharacterized(uint32_t c, uint32_t w)
{
    (void)c; (void)w;
    
}

void WfmFacade::setCurveCheckSumType(CurveCheckType v, uint32_t c, uint32_t w)
{
    (void)v; (void)c; (void)w;
    
}

CurveCheckType WfmFacade::getCurveCheckSumType(uint32_t c, uint32_t w) const
{
    (void)c; (void)w;
    return {};
}

void WfmFacade::setCurveCheckSumValue(short v, uint32_t c, uint32_t w)
{
    (void)v; (void)c; (void)w;
    
}

short WfmFacade::getCurveCheckSumValue(uint32_t c, uint32_t w) const
{
    (void)c; (void)w;
    return {};
}

void WfmFacade::setCurvePreChargeOffsetInBytes(uint32_t v, uint32_t c, uint32_t w)
{
    (void)v; (void)c; (void)w;
    kept.preChargeBytes = v;
}

uint32_t WfmFacade::getCurvePreChargeOffsetInBytes(uint32_t c, uint32_t w) const
{
    (void)c; (void)w;
    return kept.preChargeBytes;
}

void WfmFacade::setCurveDataOffsetInBytes(uint32_t v, uint32_t c, uint32_t w)
{
    (void)v; (void)c; (void)w;
    kept.dataOffsetBytes = v;
}

uint32_t WfmFacade::getCurveDataOffsetInBytes(uint32_t c, uint32_t w) const
{
    (void)c; (void)w;
    return kept.dataOffsetBytes;
}

void WfmFacade::setPostChargeStartOffsetInBytes(uint32_t v, uint32_t c, uint32_t w)
{
    (void)v; (void)c; (void)w;
    kept.postChargeStartBytes = v;
}

uint32_t WfmFacade::getPostChargeStartOffsetInBytes(uint32_t c, uint32_t w) const
{
    (void)c; (void)w;
    return kept.postChargeStartBytes;
}

void WfmFacade::setPostChargeStopOffsetInBytes(uint32_t v, uint32_t extra, uint32_t c, uint32_t w)
{
    (void)v; (void)extra; (void)c; (void)w;
    kept.postChargeStopBytes = v;
    kept.extraMemBytes = extra;
}

uint32_t WfmFacade::getPostChargeStopOffsetInBytes(uint32_t c, uint32_t w) const
{
    (void)c; (void)w;
    return {};
}

void WfmFacade::setEndOfCurveBufferOffsetInBytes(uint32_t v, uint32_t c, uint32_t w)
{
    (void)v; (void)c; (void)w;
    
}

uint32_t WfmFacade::getEndOfCurveBufferOffsetInBytes(uint32_t c, uint32_t w) const
{
    (void)c; (void)w;
    return {};
}

void WfmFacade::setRealPointOffset(uint32_t v, uint32_t u, uint32_t w)
{
    (void)v; (void)u; (void)w;
    
}

uint32_t WfmFacade::getRealPointOffset(uint32_t u, uint32_t w) const
{
    (void)u; (void)w;
    return {};
}

void WfmFacade::setTTOffset(double v, uint32_t u, uint32_t w)
{
    (void)v; (void)u; (void)w;
    perCurve(kept.ttOffsets, u, 0.0) = v;
}

double WfmFacade::getTTOffset(uint32_t u, uint32_t w) const
{
    (void)u; (void)w;
    return u < kept.ttOffsets.size() ? kept.ttOffsets[u] : 0.0;
}

void WfmFacade::setTriggerTimeStamp(WfmTriggerTimeStamp v, uint32_t u, uint32_t w)
{
    (void)v; (void)u; (void)w;
    
}

WfmTriggerTimeStamp WfmFacade::getTriggerTimeStamp(uint32_t u, uint32_t w) const
{
    (void)u; (void)w;
    return {};
}

void WfmFacade::setTimeStampGmtSeconds(int32_t v, uint32_t u, uint32_t w)
{
    (void)v; (void)u; (void)w;
    perCurve(kept.frameStamps, u, FrameStamp{}).gmtSec = v;
}

int32_t WfmFacade::getTimeStampGmtSeconds(uint32_t u, uint32_t w) const
{
    (void)u; (void)w;
    return u < kept.frameStamps.size() ? kept.frameStamps[u].gmtSec : 0;
}

void WfmFacade::setTimeStampFractionalSeconds(double v, uint32_t u, uint32_t w)
{
    (void)v; (void)u; (void)w;
    perCurve(kept.frameStamps, u, FrameStamp{}).fracSec = v;
}

double WfmFacade::getTimeStampFractionalSeconds(uint32_t u, uint32_t w) const
{
    (void)u; (void)w;
    return u < kept.frameStamps.size() ? kept.frameStamps[u].fracSec : std::numeric_limits<double>::quiet_NaN();
}

void WfmFacade::setImplicitDimensionType(DimensionType v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

DimensionType WfmFacade::getImplicitDimensionType(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setImplicitDimensionScale(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    kept.implicitScale[dimIndex(d)] = v;
}

double WfmFacade::getImplicitDimensionScale(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return kept.implicitScale[dimIndex(d)];
}

void WfmFacade::setImplicitDimensionOffset(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

double WfmFacade::getImplicitDimensionOffset(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setImplicitDimensionSize(uint32_t v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    kept.implicitSize = v;
}

uint32_t WfmFacade::getImplicitDimensionSize(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return kept.implicitSize;
}

void WfmFacade::setImplicitDimensionUnits(const char* v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::getImplicitDimensionUnits(char* out, unsigned short d, uint32_t w) const
{
    (void)out; (void)d; (void)w;
    
}

void WfmFacade::setImplicitDimensionMinExtent(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

double WfmFacade::getImplicitDimensionMinExtent(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setImplicitDimensionMaxExtent(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

double WfmFacade::getImplicitDimensionMaxExtent(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setImplicitDimensionResolution(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

double WfmFacade::getImplicitDimensionResolution(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setImplicitDimensionReferencePoint(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    kept.implicitReference = v;
}

double WfmFacade::getImplicitDimensionReferencePoint(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return kept.implicitReference;
}

void WfmFacade::setDataSpacing(uint32_t v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    kept.dataSpacing = v;
}

uint32_t WfmFacade::getDataSpacing(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return kept.dataSpacing;
}

void WfmFacade::setHorizontalReference(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

double WfmFacade::getHorizontalReference(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setTriggerDelay(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

double WfmFacade::getTriggerDelay(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setImplicitDimensionUserViewScale(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

double WfmFacade::getImplicitDimensionUserViewScale(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setImplicitDimensionUserViewUnits(const char* v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::getImplicitDimensionUserViewUnits(char* out, unsigned short d, uint32_t w) const
{
    (void)out; (void)d; (void)w;
    
}

void WfmFacade::setImplicitDimensionUserViewOffset(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

double WfmFacade::getImplicitDimensionUserViewOffset(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setImpDimUserViewPointDensity(uint32_t v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

uint32_t WfmFacade::getImplicitDimensionUserViewPointDensity(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setImplicitDimensionUserViewDsyFocusPoint(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

double WfmFacade::getImplicitDimensionUserViewDsyFocusPoint(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setExplicitDimensionType(DimensionType v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

DimensionType WfmFacade::getExplicitDimensionType(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setExplicitDimensionScale(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    kept.explicitScale[dimIndex(d)] = v;
}

double WfmFacade::getExplicitDimensionScale(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return kept.explicitScale[dimIndex(d)];
}

void WfmFacade::setExplicitDimensionOffset(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    kept.explicitOffset = v;
}

double WfmFacade::getExplicitDimensionOffset(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return kept.explicitOffset;
}

void WfmFacade::setExplicitDimensionPosition(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
}

double WfmFacade::getExplicitDimensionPosition(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setExplicitDimensionSize(uint32_t v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

uint32_t WfmFacade::getExplicitDimensionSize(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setExplicitDimensionUnits(const char* v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::getExplicitDimensionUnits(char* out, unsigned short d, uint32_t w) const
{
    (void)out; (void)d; (void)w;
    
}

void WfmFacade::setExplicitDimensionMinExtent(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::setExplicitDimensionMinExtent(unsigned long long v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

double WfmFacade::wfmExplicitDimensionMinExtentGet(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setExplicitDimensionMaxExtent(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::setExplicitDimensionMaxExtent(unsigned long long v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

double WfmFacade::wfmExplicitDimensionMaxExtentGet(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setExplicitDimensionResolution(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    kept.explicitResolution = v;
}

double WfmFacade::getExplicitDimensionResolution(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return kept.explicitResolution;
}

void WfmFacade::setExplicitDimensionReferencePoint(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    kept.verticalReference = v;
}

double WfmFacade::getExplicitDimensionReferencePoint(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return kept.verticalReference;
}

ExpFormatType WfmFacade::getExplicitDimensionFormat(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return kept.explicitFormat;
}

void WfmFacade::setExplicitDimensionStorageType(ExpStorageType v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    kept.explicitStorageType = v;
}

ExpStorageType WfmFacade::getExplicitDimensionStorageType(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return kept.explicitStorageType;
}

void WfmFacade::setNValueINT16(short v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::setNValueINT32(int32_t v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::setNValueFP32(float v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

short WfmFacade::getNValueINT16(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

int32_t WfmFacade::getNValueINT32(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

float WfmFacade::getNValueFP32(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setOverRangeINT16(short v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::setOverRangeINT32(int32_t v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::setOverRangeFP32(float v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

short WfmFacade::getOverRangeINT16(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

int32_t WfmFacade::getOverRangeINT32(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

float WfmFacade::getOverRangeFP32(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setUnderRangeINT16(short v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::setUnderRangeINT32(int32_t v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::setUnderRangeFP32(float v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

short WfmFacade::getUnderRangeINT16(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

int32_t WfmFacade::getUnderRangeINT32(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

float WfmFacade::getUnderRangeFP32(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setHighRangeINT16(short v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::setHighRangeINT32(int32_t v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::setHighRangeFP32(float v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

short WfmFacade::getHighRangeINT16(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

int32_t WfmFacade::getHighRangeINT32(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

float WfmFacade::getHighRangeFP32(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setLowRangeINT16(short v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::setLowRangeINT32(int32_t v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::setLowRangeFP32(float v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

short WfmFacade::getLowRangeINT16(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

int32_t WfmFacade::getLowRangeINT32(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

float WfmFacade::getLowRangeFP32(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setExplicitDimensionUserViewScale(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

double WfmFacade::getExplicitDimensionUserViewScale(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setExplicitDimensionUserViewUnits(const char* v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

void WfmFacade::getExplicitDimensionUserViewUnits(char* out, unsigned short d, uint32_t w) const
{
    (void)out; (void)d; (void)w;
    
}

void WfmFacade::setExplicitDimensionUserViewOffset(double v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

double WfmFacade::getExplicitDimensionUserViewOffset(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setExplicitDimensionUserViewPointDensity(uint32_t v, unsigned short d, uint32_t w)
{
    (void)v; (void)d; (void)w;
    
}

uint32_t WfmFacade::getExplicitDimensionUserViewPointDensity(unsigned short d, uint32_t w) const
{
    (void)d; (void)w;
    return {};
}

void WfmFacade::setGateStartValue(double v, unsigned short g, uint32_t w)
{
    (void)v; (void)g; (void)w;
    
}

double WfmFacade::getGateStartValue(unsigned short g, uint32_t w) const
{
    (void)g; (void)w;
    return {};
}

void WfmFacade::setGateStopValue(double v, unsigned short g, uint32_t w)
{
    (void)v; (void)g; (void)w;
    
}

double WfmFacade::getGateStopValue(unsigned short g, uint32_t w) const
{
    (void)g; (void)w;
    return {};
}

void WfmFacade::setGateSkewValue(float v, unsigned short g, uint32_t w)
{
    (void)v; (void)g; (void)w;
    
}

float WfmFacade::getGateSkewValue(unsigned short g, uint32_t w) const
{
    (void)g; (void)w;
    return {};
}

void WfmFacade::setNthMeasurementValue(uint32_t n, double v, unsigned short g, uint32_t w)
{
    (void)n; (void)v; (void)g; (void)w;
    
}

double WfmFacade::getNthMeasurement(uint32_t n, unsigned short g, uint32_t w) const
{
    (void)n; (void)g; (void)w;
    return {};
}

void WfmFacade::setNthValidityValue(uint32_t n, Qual v, unsigned short g, uint32_t w)
{
    (void)n; (void)v; (void)g; (void)w;
    
}

Qual WfmFacade::getNthValidityValue(uint32_t n, unsigned short g, uint32_t w) const
{
    (void)n; (void)g; (void)w;
    return {};
}

void WfmFacade::setNthMeasurementAndValidityValue(uint32_t n, double v, Qual q, unsigned short g, uint32_t w)
{
    (void)n; (void)v; (void)q; (void)g; (void)w;
    
}

void WfmFacade::clearAllValidityValues(unsigned short g, uint32_t w)
{
    (void)g; (void)w;
    
}

void WfmFacade::setWaveformSizeAndOffsets(ExpFormatType format, uint32_t pre, uint32_t points, uint32_t post,
                                           uint32_t extra, uint32_t start, uint32_t c, uint32_t w)
{
    (void)format; (void)pre; (void)points; (void)post; (void)extra; (void)start; (void)c; (void)w;
    
}

uint32_t WfmFacade::getRecordLength(uint32_t c, uint32_t w) const
{
    (void)c; (void)w;
    return kept.implicitSize;
}

uint32_t WfmFacade::getNumPreChargePoints(uint32_t c, uint32_t w) const
{
    (void)c; (void)w;
    return {};
}

uint32_t WfmFacade::getNumPostChargePoints(uint32_t c, uint32_t w) const
{
    (void)c; (void)w;
    return {};
}

void WfmFacade::setExplicitDimensionFormat(ExpFormatType format, unsigned short d, uint32_t w)
{
    (void)format; (void)d; (void)w;
    kept.explicitFormat = format;
}

void WfmFacade::setPixMapBufferSizeValues(ExpFormatType format, uint32_t rows, uint32_t columns, uint32_t w)
{
    (void)format; (void)rows; (void)columns; (void)w;
    
}

bool WfmFacade::isCurveBufferNull(uint32_t c) const
{
    (void)c;
    return {};
}

void WfmFacade::setCurveBufferStateToNull(uint32_t c)
{
    (void)c;
    
}

void WfmFacade::initializeWaveformBufferToNull(uint32_t c, uint32_t w)
{
    (void)c; (void)w;
    
}

void WfmFacade::initializeWaveformBuffer(short c, uint32_t w)
{
    (void)c; (void)w;
    
}

void WfmFacade::initializeAllWaveformBuffersToNull()
{
    
    
}

void WfmFacade::initializeWaveformToNULL()
{
    
    
}

void WfmFacade::addWaveformToMixedWfmList(WfmDataType kind, uint32_t index, unsigned short expCount,
                                           unsigned short impCount)
{
    (void)kind; (void)index; (void)expCount; (void)impCount;
}

void WfmFacade::copyDataForSpecialDuplication(const WfmFacade* src)
{
    (void)src;
}

void WfmFacade::makeWaveformSetTypeTrevanish(uint32_t frames)
{
    (void)frames;
    
}

void WfmFacade::makeWaveformSetTypeYTvector()
{
    
    
}

void WfmFacade::makeWaveformSetTypePixMap()
{
    
    
}

void WfmFacade::makeWaveformSetTypeZizIrPixMap()
{
    
    
}

void WfmFacade::makeWaveformSetTypePixMapType(WfmDataType kind)
{
    (void)kind;
    
}


WfmFacade::WfmFacade() : waveformSetPtr(new WfmSet()) {}

WfmFacade::WfmFacade(WfmSetType setType) : waveformSetPtr(new WfmSet(setType)) {}

WfmFacade::WfmFacade(WfmDataType dataType, unsigned short count) : waveformSetPtr(new WfmSet(dataType, count)) {}

WfmFacade::WfmFacade(WfmSetType setType, uint32_t count) : waveformSetPtr(new WfmSet(setType, count)) {}

WfmFacade::WfmFacade(uint32_t frames) : waveformSetPtr(new WfmSet(frames)) {}

WfmFacade::WfmFacade(const WfmFacade& src) : waveformSetPtr(new WfmSet(*src.waveformSetPtr)), kept(src.kept) {}

WfmFacade& WfmFacade::operator=(const WfmFacade& src)
{
    if (this == &src)
        return *this;
    WfmFacade copy(src);
    std::swap(waveformSetPtr, copy.waveformSetPtr);
    kept = src.kept;
    return *this;
}

WfmFacade::~WfmFacade() { delete waveformSetPtr; }

void WfmFacade::dataDump() const { waveformSetPtr->dataDump(); }

uint32_t WfmFacade::bytesPerSample(ExpFormatType format)
{
    switch (format) {
    case EXPLICIT_INT16: return 2;
    case EXPLICIT_INT32:
    case EXPLICIT_UINT32:
    case EXPLICIT_FP32: return 4;
    case EXPLICIT_UINT64:
    case EXPLICIT_FP64: return 8;
    default: return 0;
    }
}
