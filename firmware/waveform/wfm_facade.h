// The waveform facade: the one object through which firmware code reads and
// writes a waveform set (the records, their dimensions, user views, curves, bases,
// update records and gates). The facade owns its set.
//
// Record selection: an operation with a waveform index w works on the mixed set's
// record w, or on the one record of any other set whatever w is. Operations
// without an index work on record 0. An index past a mixed set's list, an empty
// place, or an accessor of one record kind on a record of another kind fails with
// an assertion and reads or writes nothing.
//
// Argument order: a setter's new value first, then the part index (dimension,
// curve, update record, gate), the waveform index last; base accessors
// take the waveform index before the base index.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "measurements/meas_values.h"
#include "waveform/ref_wfm_header.h"
#include "waveform/wfm_curve_state.h"
#include "waveform/wfm_curves.h"
#include "waveform/wfm_record_types.h"
#include "waveform/wfm_set.h"

class ScopeData;
class VList;
class PixMap;
class Measurement;
class ManifestConstant;
class Scalar;
class ImplicitDimension;
class ExplicitDimension;
class UserView;
class Curve;
class WfmUpdateSpec;
class Base;
class Gate;

// Shell switch: non-zero prints the facade's progress lines (0 at start).
extern int WFM_FACADE_DEBUG;

// Expansion values of a record.
constexpr unsigned WFM_CURRENT_EXPANSION_SIZE = 4;

class WfmFacade {
public:
    // ---- Construction, copying, destruction.
    WfmFacade();
    explicit WfmFacade(WfmSetType setType);
    // A single set of one record of the kind; a vector record gets count explicit
    // dimensions and curves.
    WfmFacade(WfmDataType dataType, unsigned short count);
    // A mixed set of count empty places (setType must be WFMSET_MIXED).
    WfmFacade(WfmSetType setType, uint32_t count);
    // A segmented-acquisition set of frames frames.
    explicit WfmFacade(uint32_t frames);
    WfmFacade(const WfmFacade& src);
    WfmFacade& operator=(const WfmFacade& src);
    virtual ~WfmFacade();

    // ---- Set level.
    virtual uint32_t getNumberOfWaveformsInSet() const;
    virtual WfmSetType getWaveformSetType() const;
    virtual void setAcquisitionCounter(uint64_t value);
    virtual uint64_t getAcquisitionCounter() const;
    virtual void setTransactionStamp(uint64_t value);
    virtual uint64_t getTransactionStamp() const;
    virtual void setWfmSetSlotID(WfmSlotIdType id);
    virtual WfmSlotIdType getWfmSetSlotID() const;
    virtual void setWaveformSourceSlot(WfmSlotIdType id);
    virtual WfmSlotIdType getWaveformSourceSlot() const;
    virtual uint32_t isWfmSetStatic() const;
    virtual void makeWfmSetStatic();
    virtual void makeWfmSetLive();
    virtual void makeWfmSetLivePersistent();
    virtual void makeWfmSetNonPersistent();
    virtual bool isWfmSetLivePersistent() const;
    virtual void createSingleWfmList(WfmDataType dataType);
    virtual void dataDump() const;
    static uint32_t getExtraHeaderSizePerTrevanish() { return 76; }

    // ---- Record-level fields of record(w).
    virtual WfmDataType getWaveformDataType(uint32_t w) const;
    virtual void setGeneralPurposeCounter(uint64_t v, uint32_t w);
    virtual uint64_t getGeneralPurposeCounter(uint32_t w) const;
    virtual void incrementGenPurposeCounter(uint32_t w);
    virtual unsigned short getImplicitDimensionCnt(uint32_t w) const;
    virtual uint32_t getWfmUpdateSpecCnt(uint32_t w) const;
    virtual unsigned short getExplicitDimensionCount(uint32_t w) const;
    virtual void setBitRate(double v, uint32_t w);
    virtual double getBitRate(uint32_t w) const;
    virtual void setStartBit(double v, uint32_t w);
    virtual double getStartBit(uint32_t w) const;
    virtual void setSubFrameNum(uint32_t v, uint32_t w);
    virtual uint32_t getSubFrameNum(uint32_t w) const;
    virtual void setAccumulatedWfmCnt(uint32_t v, uint32_t w = 0);
    virtual uint32_t getAccumulatedWfmCnt(uint32_t w = 0) const;
    virtual void setTargetAccumulationCnt(uint32_t v, uint32_t w = 0);
    virtual uint32_t getTargetAccumulationCnt(uint32_t w = 0) const;
    virtual void setTdrStepAmplitude(double v, uint32_t w);
    virtual double getTdrStepAmplitude(uint32_t w) const;
    virtual void setTdrBaselineReference(double v, uint32_t w);
    virtual double getTdrBaselineReference(uint32_t w) const;
    virtual void setMeasuredInputResistance(double v, uint32_t w);
    virtual double getMeasuredInputResistance(uint32_t w) const;
    virtual void setReferenceLineImpedence(double v, uint32_t w);
    virtual double getReferenceLineImpedance(uint32_t w) const;
    virtual void setTdrError(int32_t v, uint32_t w);
    virtual int32_t getTdrError(uint32_t w) const;
    virtual void setTdrRelOpenStep(double v, uint32_t w);
    virtual double getTdrRelOpenStep(uint32_t w) const;
    virtual void setTdrRefImpedanceProbe(double v, uint32_t w);
    virtual double getTdrRefImpedanceProbe(uint32_t w) const;
    virtual double getExpansionElement(short i, uint32_t w) const;
    // Equivalent-time bins: the record's pair of bin count and fill flags.
    virtual WfmETBins& getETBinsFilled(uint32_t w = 0);
    virtual WfmETBins& createETBinsArray(uint32_t n, uint32_t w = 0);
    virtual void removeETBinsArray(uint32_t w = 0);
    virtual void initializeEtBins(uint32_t n, uint32_t w);

    // ---- Vector-record fields.
    virtual void setExplicitDimensionCount(unsigned short n, uint32_t w);
    virtual void deleteExplicitDimensionList(uint32_t w);
    virtual void deleteCurveList(uint32_t w);
    virtual void setNumberOfTrevanishs(uint32_t v, uint32_t w);
    virtual uint32_t getNumberOfTrevanishs(uint32_t w) const;
    virtual void setNumberOfAcquiredTrevanishs(uint32_t v, uint32_t w = 0);
    virtual uint32_t getNumberOfAcquiredTrevanishs(uint32_t w = 0) const;
    // Curve buffers of record(w), judged by record 0's kind.
    virtual uint32_t getNumberOfWaveformBuffers(uint32_t w) const;

    // ---- Pixmap-record fields.
    virtual void setPixMapDisplayFormat(DisplayFormat v, uint32_t w);
    virtual DisplayFormat getPixMapDisplayFormat(uint32_t w) const;
    virtual void setPixMapMaxValue(uint64_t v, uint32_t w);
    virtual uint64_t getPixMapMaxValue(uint32_t w) const;
    virtual void incrementPixMapMaxValue(uint32_t w);

    // ---- Measurement, constant and scalar fields of record 0.
    virtual void setMeasurementValue(double v);
    virtual double getMeasurementValue() const;
    virtual double* getMeasurementAddress();
    virtual void setMeasurementValidity(Qual v);
    virtual Qual getMeasurementValidity() const;
    virtual void setMeasurementStatsCount(uint32_t v);
    virtual uint32_t getMeasurementStatsCount() const;
    virtual void setMeasurementStatsMinimum(double v);
    virtual double getMeasurementStatsMinimum() const;
    virtual void setMeasurementStatsMaximum(double v);
    virtual double getMeasurementStatsMaximum() const;
    virtual void setMeasurementStatsStandardDeviation(double v);
    virtual double getMeasurementStatsStandardDeviation() const;
    virtual void setMeasurementStatsMean(double v);
    virtual double getMeasurementStatsMean() const;
    virtual void setMeasurementStatisticsMode(uint32_t v);
    virtual uint32_t getMeasurementStatisticsMode() const;
    virtual void setMeasurementStatisticsWeight(uint32_t v);
    virtual uint32_t getMeasurementStatisticsWeight() const;
    virtual void setManifestConstantValue(double v);
    virtual double getManifestConstantValue() const;
    virtual double* getManifestConstantAddress();
    virtual void setScalarUnits(const char* units);
    virtual void getScalarUnits(char* out) const;

    // ---- Base b of record(w).
    virtual void setSweepMode(SweepMode v, uint32_t w = 0, unsigned short b = 0);
    virtual SweepMode getSweepMode(uint32_t w = 0, unsigned short b = 0) const;
    virtual void setBaseType(BaseType v, uint32_t w = 0, unsigned short b = 0);
    virtual BaseType getBaseType(uint32_t w = 0, unsigned short b = 0) const;
    virtual void setRealPointSpacing(uint32_t v, uint32_t w, unsigned short b);
    virtual uint32_t getRealPointSpacing(uint32_t w, unsigned short b) const;

    // ---- Curve c of record(w).
    virtual void setBegOfCurveStorage(void* p, uint32_t c, uint32_t w);
    virtual void* getBegOfCurveStorage(uint32_t c, uint32_t w) const;
    virtual void setEndOfCurveStorage(void* p, uint32_t c, uint32_t w);
    virtual void* getEndOfCurveStorage(uint32_t c, uint32_t w) const;
    virtual void setMemoryMappingTablePtr(void* p, uint32_t c, uint32_t w);
    virtual void* getMemoryMappingTablePtr(uint32_t c, uint32_t w) const;
    // Also marks the state as set.
    virtual void setCurveState(WfmCurveStateFlags v, uint32_t c = 0, uint32_t w = 0);
    virtual WfmCurveStateFlags getCurveState(uint32_t c = 0, uint32_t w = 0) const;
    virtual bool hasCurveStateBeenSet(uint32_t c, uint32_t w) const;
    virtual void curveStateHasBeenCharacterized(uint32_t c, uint32_t w);
    virtual void setCurveCheckSumType(CurveCheckType v, uint32_t c, uint32_t w);
    virtual CurveCheckType getCurveCheckSumType(uint32_t c, uint32_t w) const;
    virtual void setCurveCheckSumValue(short v, uint32_t c, uint32_t w);
    virtual short getCurveCheckSumValue(uint32_t c, uint32_t w) const;
    virtual void setCurvePreChargeOffsetInBytes(uint32_t v, uint32_t c = 0, uint32_t w = 0);
    virtual uint32_t getCurvePreChargeOffsetInBytes(uint32_t c = 0, uint32_t w = 0) const;
    virtual void setCurveDataOffsetInBytes(uint32_t v, uint32_t c = 0, uint32_t w = 0);
    virtual uint32_t getCurveDataOffsetInBytes(uint32_t c = 0, uint32_t w = 0) const;
    virtual void setPostChargeStartOffsetInBytes(uint32_t v, uint32_t c = 0, uint32_t w = 0);
    virtual uint32_t getPostChargeStartOffsetInBytes(uint32_t c = 0, uint32_t w = 0) const;
    // Post-charge stop := v, end of the curve buffer := v + extra.
    virtual void setPostChargeStopOffsetInBytes(uint32_t v, uint32_t extra, uint32_t c, uint32_t w);
    virtual uint32_t getPostChargeStopOffsetInBytes(uint32_t c, uint32_t w) const;
    virtual void setEndOfCurveBufferOffsetInBytes(uint32_t v, uint32_t c, uint32_t w);
    virtual uint32_t getEndOfCurveBufferOffsetInBytes(uint32_t c, uint32_t w) const;

    // ---- Update specification u of record(w).
    virtual void setRealPointOffset(uint32_t v, uint32_t u, uint32_t w);
    virtual uint32_t getRealPointOffset(uint32_t u, uint32_t w) const;
    virtual void setTTOffset(double v, uint32_t u, uint32_t w);
    virtual double getTTOffset(uint32_t u, uint32_t w) const;
    virtual void setTriggerTimeStamp(WfmTriggerTimeStamp v, uint32_t u, uint32_t w);
    virtual WfmTriggerTimeStamp getTriggerTimeStamp(uint32_t u, uint32_t w) const;
    // u at or past record 0's update-specification count: the setters do nothing,
    // the getters give 0 and NaN.
    virtual void setTimeStampGmtSeconds(int32_t v, uint32_t u, uint32_t w);
    virtual int32_t getTimeStampGmtSeconds(uint32_t u, uint32_t w) const;
    virtual void setTimeStampFractionalSeconds(double v, uint32_t u, uint32_t w);
    virtual double getTimeStampFractionalSeconds(uint32_t u, uint32_t w) const;

    // ---- Implicit dimension d of record(w).
    virtual void setImplicitDimensionType(DimensionType v, unsigned short d, uint32_t w);
    virtual DimensionType getImplicitDimensionType(unsigned short d, uint32_t w) const;
    virtual void setImplicitDimensionScale(double v, unsigned short d, uint32_t w);
    virtual double getImplicitDimensionScale(unsigned short d, uint32_t w) const;
    virtual void setImplicitDimensionOffset(double v, unsigned short d, uint32_t w);
    virtual double getImplicitDimensionOffset(unsigned short d, uint32_t w) const;
    virtual void setImplicitDimensionSize(uint32_t v, unsigned short d, uint32_t w);
    virtual uint32_t getImplicitDimensionSize(unsigned short d, uint32_t w) const;
    virtual void setImplicitDimensionUnits(const char* v, unsigned short d, uint32_t w);
    virtual void getImplicitDimensionUnits(char* out, unsigned short d, uint32_t w) const;
    virtual void setImplicitDimensionMinExtent(double v, unsigned short d, uint32_t w);
    virtual double getImplicitDimensionMinExtent(unsigned short d, uint32_t w) const;
    virtual void setImplicitDimensionMaxExtent(double v, unsigned short d, uint32_t w);
    virtual double getImplicitDimensionMaxExtent(unsigned short d, uint32_t w) const;
    virtual void setImplicitDimensionResolution(double v, unsigned short d, uint32_t w);
    virtual double getImplicitDimensionResolution(unsigned short d, uint32_t w) const;
    virtual void setImplicitDimensionReferencePoint(double v, unsigned short d, uint32_t w);
    virtual double getImplicitDimensionReferencePoint(unsigned short d, uint32_t w) const;
    virtual void setDataSpacing(uint32_t v, unsigned short d = 0, uint32_t w = 0);
    virtual uint32_t getDataSpacing(unsigned short d = 0, uint32_t w = 0) const;
    virtual void setHorizontalReference(double v, unsigned short d, uint32_t w);
    virtual double getHorizontalReference(unsigned short d, uint32_t w) const;
    virtual void setTriggerDelay(double v, unsigned short d, uint32_t w);
    virtual double getTriggerDelay(unsigned short d, uint32_t w) const;
    virtual void setImplicitDimensionUserViewScale(double v, unsigned short d, uint32_t w);
    virtual double getImplicitDimensionUserViewScale(unsigned short d, uint32_t w) const;
    virtual void setImplicitDimensionUserViewUnits(const char* v, unsigned short d, uint32_t w);
    virtual void getImplicitDimensionUserViewUnits(char* out, unsigned short d, uint32_t w) const;
    virtual void setImplicitDimensionUserViewOffset(double v, unsigned short d, uint32_t w);
    virtual double getImplicitDimensionUserViewOffset(unsigned short d, uint32_t w) const;
    virtual void setImpDimUserViewPointDensity(uint32_t v, unsigned short d, uint32_t w);
    virtual uint32_t getImplicitDimensionUserViewPointDensity(unsigned short d, uint32_t w) const;
    virtual void setImplicitDimensionUserViewDsyFocusPoint(double v, unsigned short d, uint32_t w);
    virtual double getImplicitDimensionUserViewDsyFocusPoint(unsigned short d, uint32_t w) const;

    // ---- Explicit dimension d of record(w).
    virtual void setExplicitDimensionType(DimensionType v, unsigned short d, uint32_t w);
    virtual DimensionType getExplicitDimensionType(unsigned short d, uint32_t w) const;
    virtual void setExplicitDimensionScale(double v, unsigned short d, uint32_t w);
    virtual double getExplicitDimensionScale(unsigned short d, uint32_t w) const;
    virtual void setExplicitDimensionOffset(double v, unsigned short d, uint32_t w);
    virtual double getExplicitDimensionOffset(unsigned short d, uint32_t w) const;
    // The offset under another name.
    virtual void setExplicitDimensionPosition(double v, unsigned short d, uint32_t w);
    virtual double getExplicitDimensionPosition(unsigned short d, uint32_t w) const;
    virtual void setExplicitDimensionSize(uint32_t v, unsigned short d, uint32_t w);
    virtual uint32_t getExplicitDimensionSize(unsigned short d, uint32_t w) const;
    virtual void setExplicitDimensionUnits(const char* v, unsigned short d, uint32_t w);
    virtual void getExplicitDimensionUnits(char* out, unsigned short d, uint32_t w) const;
    virtual void setExplicitDimensionMinExtent(double v, unsigned short d, uint32_t w);
    virtual void setExplicitDimensionMinExtent(unsigned long long v, unsigned short d, uint32_t w);
    virtual double wfmExplicitDimensionMinExtentGet(unsigned short d, uint32_t w) const;
    virtual void setExplicitDimensionMaxExtent(double v, unsigned short d, uint32_t w);
    virtual void setExplicitDimensionMaxExtent(unsigned long long v, unsigned short d, uint32_t w);
    virtual double wfmExplicitDimensionMaxExtentGet(unsigned short d, uint32_t w) const;
    virtual void setExplicitDimensionResolution(double v, unsigned short d, uint32_t w);
    virtual double getExplicitDimensionResolution(unsigned short d, uint32_t w) const;
    virtual void setExplicitDimensionReferencePoint(double v, unsigned short d = 0, uint32_t w = 0);
    virtual double getExplicitDimensionReferencePoint(unsigned short d = 0, uint32_t w = 0) const;
    virtual ExpFormatType getExplicitDimensionFormat(unsigned short d, uint32_t w) const;
    virtual void setExplicitDimensionStorageType(ExpStorageType v, unsigned short d, uint32_t w);
    virtual ExpStorageType getExplicitDimensionStorageType(unsigned short d, uint32_t w) const;
    // Range cells: one 4-byte cell each, seen as a 16-bit value (its high half, the
    // other half left alone by the 16-bit setter), a 32-bit value or a float.
    virtual void setNValueINT16(short v, unsigned short d, uint32_t w);
    virtual void setNValueINT32(int32_t v, unsigned short d, uint32_t w);
    virtual void setNValueFP32(float v, unsigned short d, uint32_t w);
    virtual short getNValueINT16(unsigned short d, uint32_t w) const;
    virtual int32_t getNValueINT32(unsigned short d, uint32_t w) const;
    virtual float getNValueFP32(unsigned short d, uint32_t w) const;
    virtual void setOverRangeINT16(short v, unsigned short d, uint32_t w);
    virtual void setOverRangeINT32(int32_t v, unsigned short d, uint32_t w);
    virtual void setOverRangeFP32(float v, unsigned short d, uint32_t w);
    virtual short getOverRangeINT16(unsigned short d, uint32_t w) const;
    virtual int32_t getOverRangeINT32(unsigned short d, uint32_t w) const;
    virtual float getOverRangeFP32(unsigned short d, uint32_t w) const;
    virtual void setUnderRangeINT16(short v, unsigned short d, uint32_t w);
    virtual void setUnderRangeINT32(int32_t v, unsigned short d, uint32_t w);
    virtual void setUnderRangeFP32(float v, unsigned short d, uint32_t w);
    virtual short getUnderRangeINT16(unsigned short d, uint32_t w) const;
    virtual int32_t getUnderRangeINT32(unsigned short d, uint32_t w) const;
    virtual float getUnderRangeFP32(unsigned short d, uint32_t w) const;
    virtual void setHighRangeINT16(short v, unsigned short d, uint32_t w);
    virtual void setHighRangeINT32(int32_t v, unsigned short d, uint32_t w);
    virtual void setHighRangeFP32(float v, unsigned short d, uint32_t w);
    virtual short getHighRangeINT16(unsigned short d, uint32_t w) const;
    virtual int32_t getHighRangeINT32(unsigned short d, uint32_t w) const;
    virtual float getHighRangeFP32(unsigned short d, uint32_t w) const;
    virtual void setLowRangeINT16(short v, unsigned short d, uint32_t w);
    virtual void setLowRangeINT32(int32_t v, unsigned short d, uint32_t w);
    virtual void setLowRangeFP32(float v, unsigned short d, uint32_t w);
    virtual short getLowRangeINT16(unsigned short d, uint32_t w) const;
    virtual int32_t getLowRangeINT32(unsigned short d, uint32_t w) const;
    virtual float getLowRangeFP32(unsigned short d, uint32_t w) const;
    virtual void setExplicitDimensionUserViewScale(double v, unsigned short d, uint32_t w);
    virtual double getExplicitDimensionUserViewScale(unsigned short d, uint32_t w) const;
    virtual void setExplicitDimensionUserViewUnits(const char* v, unsigned short d, uint32_t w);
    virtual void getExplicitDimensionUserViewUnits(char* out, unsigned short d, uint32_t w) const;
    virtual void setExplicitDimensionUserViewOffset(double v, unsigned short d, uint32_t w);
    virtual double getExplicitDimensionUserViewOffset(unsigned short d, uint32_t w) const;
    virtual void setExplicitDimensionUserViewPointDensity(uint32_t v, unsigned short d, uint32_t w);
    virtual uint32_t getExplicitDimensionUserViewPointDensity(unsigned short d, uint32_t w) const;

    // ---- Gate g (0 or 1) of measurement record(w); n is the measurement, 0..177.
    virtual void setGateStartValue(double v, unsigned short g, uint32_t w);
    virtual double getGateStartValue(unsigned short g, uint32_t w) const;
    virtual void setGateStopValue(double v, unsigned short g, uint32_t w);
    virtual double getGateStopValue(unsigned short g, uint32_t w) const;
    virtual void setGateSkewValue(float v, unsigned short g, uint32_t w);
    virtual float getGateSkewValue(unsigned short g, uint32_t w) const;
    virtual void setNthMeasurementValue(uint32_t n, double v, unsigned short g, uint32_t w);
    virtual double getNthMeasurement(uint32_t n, unsigned short g, uint32_t w) const;
    virtual void setNthValidityValue(uint32_t n, Qual v, unsigned short g, uint32_t w);
    virtual Qual getNthValidityValue(uint32_t n, unsigned short g, uint32_t w) const;
    virtual void setNthMeasurementAndValidityValue(uint32_t n, double v, Qual q, unsigned short g, uint32_t w);
    virtual void clearAllValidityValues(unsigned short g, uint32_t w);

    // ---- Curve-buffer layout (byte offsets from the curve's start of storage).
    virtual void setWaveformSizeAndOffsets(ExpFormatType format, uint32_t pre, uint32_t points, uint32_t post,
                                           uint32_t extra, uint32_t start, uint32_t c, uint32_t w);
    virtual uint32_t getRecordLength(uint32_t c = 0, uint32_t w = 0) const;
    virtual uint32_t getNumPreChargePoints(uint32_t c, uint32_t w) const;
    virtual uint32_t getNumPostChargePoints(uint32_t c, uint32_t w) const;
    // Keeps the point counts: every curve of the record gets curve d's offsets in
    // the new sample width.
    virtual void setExplicitDimensionFormat(ExpFormatType format, unsigned short d, uint32_t w);
    virtual void setPixMapBufferSizeValues(ExpFormatType format, uint32_t rows, uint32_t columns, uint32_t w);

    // ---- Null state and fills.
    virtual bool isCurveBufferNull(uint32_t c) const;
    virtual void setCurveBufferStateToNull(uint32_t c);
    virtual void initializeWaveformBufferToNull(uint32_t c, uint32_t w);
    virtual void initializeWaveformBuffer(short c, uint32_t w);
    virtual void initializeAllWaveformBuffersToNull();
    virtual void initializeWaveformToNULL();

    // ---- Mixed sets, special duplication, set-kind conversions.
    virtual void addWaveformToMixedWfmList(WfmDataType kind, uint32_t index, unsigned short expCount,
                                           unsigned short impCount);
    // Copies src's header values into this set, which may be of another kind.
    virtual void copyDataForSpecialDuplication(const WfmFacade* src);
    virtual void makeWaveformSetTypeTrevanish(uint32_t frames);
    virtual void makeWaveformSetTypeYTvector();
    virtual void makeWaveformSetTypePixMap();
    virtual void makeWaveformSetTypeZizIrPixMap();
    virtual void makeWaveformSetTypePixMapType(WfmDataType kind);

    // Bytes per sample of a format (an assertion failure and 0 past EXPLICIT_FP64).
    static uint32_t bytesPerSample(ExpFormatType format);

private:
    friend class WfmFacadeTestAccess;

    WfmSet* waveformSetPtr;

    // Record and part selection; each fails with an assertion rather than hand out
    // a record or part that is not there or not of the kind asked for.
    ScopeData* record(uint32_t w) const;
    VList* vectorRecord(uint32_t w) const;
    PixMap* pixMapRecord(uint32_t w) const;
    Measurement* measurementRecord(uint32_t w) const;
    ManifestConstant* constantRecord(uint32_t w) const;
    Scalar* scalarRecord(uint32_t w) const;
    ImplicitDimension* implicitDim(unsigned short d, uint32_t w) const;
    ExplicitDimension* explicitDim(unsigned short d, uint32_t w) const;
    ::UserView* implicitView(unsigned short d, uint32_t w) const;
    ::UserView* explicitView(unsigned short d, uint32_t w) const;
    Curve* curve(uint32_t c, uint32_t w) const;
    WfmUpdateSpec* updateSpec(uint32_t u, uint32_t w) const;
    Base* base(uint32_t w, unsigned short b) const;
    Gate* gate(unsigned short g, uint32_t w) const;
    bool stampIndexValid(uint32_t u) const;

    enum class RangeCell { NValue, OverRange, UnderRange, HighRange, LowRange };
    uint32_t& rangeCell(RangeCell which, unsigned short d, uint32_t w) const;
    void setCell16(RangeCell which, short v, unsigned short d, uint32_t w);
    void setCell32(RangeCell which, int32_t v, unsigned short d, uint32_t w);
    void setCellFP(RangeCell which, float v, unsigned short d, uint32_t w);
    short getCell16(RangeCell which, unsigned short d, uint32_t w) const;
    int32_t getCell32(RangeCell which, unsigned short d, uint32_t w) const;
    float getCellFP(RangeCell which, unsigned short d, uint32_t w) const;

    uint32_t curveSampleBytes(uint32_t c, uint32_t w) const;
    void fillWithNullValue(uint32_t c, uint32_t w, bool absolute);
    // Deletes the set and takes set in its place.
    void replaceSet(WfmSet* set);
    // Hands the set over to the caller and takes replacement in its place.
    WfmSet* takeSet(WfmSet* replacement);
    // Curve 0 of record w holds curveBytes bytes (16-bit points for a vector).
    void layOutWaveform(uint32_t w, uint32_t curveBytes);
    bool recordZeroKeepsCurve() const;

    // ---- Forms the save/recall, slot, math and display code use, kept over the set.
public:
    // Start and end of curve 0's storage (null when record 0 keeps no curve).
    void* getCurveBufferStartPtr() const;
    void* getCurveBufferEndPtr() const;
    // Places curve 0 of record 0 at start, bytes long.
    void setCurveStorage(void* start, unsigned bytes);
    uint32_t getCurveBufferSizeInBytes() const;

    // Reference header, source, slot and points of a set that the waveform
    // save/recall code builds itself (a received curve, a recalled file, a
    // placeholder reference).
    void setSrHeader(const RefWfmHeader& header) { kept.srHeader = header; }
    const RefWfmHeader& getSrHeader() const { return kept.srHeader; }
    void setSrSource(uint32_t source) { kept.srSource = source; }
    uint32_t getSrSource() const { return kept.srSource; }
    void setSrSlot(int32_t slot) { kept.srSlot = slot; }
    int32_t getSrSlot() const { return kept.srSlot; }
    void setSrPoints(std::vector<int16_t> points) { kept.srPoints = std::move(points); }
    const std::vector<int16_t>& getSrPoints() const { return kept.srPoints; }
    bool isPreviewed() const { return kept.previewed; }
    void setPreviewed(bool p) { kept.previewed = p; }

    // The set as a list of waveforms, each with its kind, its curve 0 and whether
    // that curve holds samples. addWaveform gives an empty set its one record of the
    // kind, and a set with records one more record (the set becomes a mixed set);
    // a curve of bytes bytes holds bytes / 2 16-bit points.
    struct WaveformRecord {
        int32_t dataType = 0;   // 0 and 1: kinds that keep no curve
        uint32_t curveBytes = 0;
        void* curveBuffer = nullptr;
        bool holdsData = false;   // the buffer holds samples
    };
    void addWaveform(int32_t dataType, uint32_t curveBytes);
    // A single set of one record of the kind with a curve of curveBytes bytes.
    void createSingleWfmList(int32_t dataType, uint32_t curveBytes);
    int waveformCount() const;
    WaveformRecord waveformRecord(int k) const;
    void setHoldsData(int k, bool holds);
    int32_t slotId() const { return getWfmSetSlotID(); }
    void setSlotId(int32_t id) { setWfmSetSlotID(id); }
    // A new set of the same kind and layout; the caller owns it.
    virtual WfmFacade* duplicateHeader() const;
    uint32_t curveBytesTotal() const;
    // Lays the curve buffers out one after the other in the block; one that does not
    // fit in the block's bytes gets none.
    void layOutCurveBuffers(void* block, uint32_t bytes);
    void markAllCurvesEmpty();

    // Stamps and views of an acquired set.
    struct UserView {
        double horizScale = 0.0;      // seconds per division
        double horizPosition = 0.0;   // seconds
        double vertScale = 1.0;       // units per division
        double vertPosition = 0.0;    // divisions
        friend bool operator==(const UserView&, const UserView&) = default;
    };
    struct Scaling {
        double xIncrement = 0.0;   // seconds per sample
        double yScale = 1.0;       // units per count
        friend bool operator==(const Scaling&, const Scaling&) = default;
    };
    uint64_t transactionId() const { return getTransactionStamp(); }
    void setTransactionId(uint64_t id) { setTransactionStamp(id); }
    uint64_t acquisitionCounter() const { return getAcquisitionCounter(); }
    uint32_t accumulatedCount() const { return getAccumulatedWfmCnt(0); }
    void setAccumulatedCount(uint32_t count) { setAccumulatedWfmCnt(count, 0); }
    const UserView& userView() const { return kept.view; }
    void setUserView(const UserView& v) { kept.view = v; }
    const Scaling& scaling() const { return kept.scale; }
    void setScaling(const Scaling& s) { kept.scale = s; }
    bool isLivePersistent() const { return isWfmSetLivePersistent(); }
    void setLivePersistent(bool persistent);

private:
    // Copied whole with the facade.
    struct KeptState {
        RefWfmHeader srHeader;
        uint32_t srSource = 0;
        int32_t srSlot = 0;
        std::vector<int16_t> srPoints;
        bool previewed = false;
        std::vector<bool> holds;
        UserView view;
        Scaling scale;
    } kept;
};
