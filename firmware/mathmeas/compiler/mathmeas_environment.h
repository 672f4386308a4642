// The parameter set a compiled math or measurement program runs with, and what
// changed in it since the program last ran.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mathmeas/compiler/mathmeas_environment_records.h"
#include "memPartLib.h"

class Conversions_Strategy;
class MathMeas_QualMeasList;
class SnipletContext;
class WfmFacade;

// The enumerator identifiers of the database that the environment compares.
namespace mathenv {
inline constexpr uint32_t OFF = 0x00264004;
inline constexpr uint32_t ON = 0x00268004;
}  // namespace mathenv

// 32-bit enumerations. HL_Method: 0 automatic, 1 histogram, 2 mean, 3 minimum and
// maximum, 4 level not tracked (only ever returned). HL_RefMethod: 0 percent, 1
// absolute, else the database enumerator itself. Tracking_Types: the database
// enumerators.
enum HL_Method : uint32_t { HL_AUTO = 0, HL_HISTOGRAM = 1, HL_MEAN = 2, HL_MINMAX = 3, HL_NOT_TRACKED = 4 };
enum HL_RefMethod : uint32_t { HL_REF_PERCENT = 0, HL_REF_ABSOLUTE = 1 };
enum Tracking_Types : uint32_t {
    MEAStrackBoth = 0x0069C004,
    MEAStrackHigh = 0x006A0004,
    MEAStrackLow = 0x006A4004,
};

template <typename T>
class MathMeas_Environment_Param {
public:
    explicit MathMeas_Environment_Param(T initial = T()) : value(initial) {}
    virtual ~MathMeas_Environment_Param() = default;
    T MathMeas_GetValue() const { return value; }
    void MathMeas_SetValue(T v) { value = v; }

private:
    T value;
};

template <typename T>
class MathMeas_Environment_Struct {
public:
    virtual ~MathMeas_Environment_Struct() = default;
    virtual void MathMeas_Environment_Struct_Assign(const T& newValue) = 0;

protected:
    T value{};
};

constexpr uint16_t MASKS_MAX_NUM_MASKS = 16;
constexpr uint32_t MASKS_MAX_NUM_BOUNDARIES = MATHMEAS_MAX_MASK_BOUNDARIES;

class MathMeas_MaskBoundaries : public MathMeas_Environment_Struct<MathMeas_RTL_MaskBoundaries> {
public:
    // Copies the count and that many entries; the rest keep their values.
    void MathMeas_Environment_Struct_Assign(const MathMeas_RTL_MaskBoundaries& NewValue) override;
    void MathMeas_Environment_Struct_Init();
    const MathMeas_RTL_MaskBoundaries& get() const { return value; }
};

// What the header characterisation remembers of the sources between runs.
struct MathMeas_PersistentContext {
    int32_t characterisingSource;
    int32_t liveSource;
    double horzScale;
    double horzOffset;
    double horzRefPoint;
    double vertScale;
    double vertOffset;
    double horzUserViewScale;
    double horzUserViewOffset;
    double vertUserViewScale;
    double vertUserViewOffset;
    int32_t vertStorageType;
    int32_t livePersistent;   // kept by a reset
    uint64_t highestAcqCounter;
    uint64_t targetAccumulation;
    int32_t recordLength;
    WfmFacade* staticSource;
};

// The quiet NaN with the sign bit set, which the persistent context starts with.
double mathEnvUnknown();

struct MathMeas_Environment {
public:
    typedef void (*SuccessRoutine)(SnipletContext& context);
    typedef void (*TimeoutRoutine)();

    // From a partition (the system partition when null), whose identifier sits
    // in the word ahead of the object.
    static void* operator new(size_t size, PART_ID partition);
    static void operator delete(void* object);
    static void operator delete(void* object, PART_ID) { operator delete(object); }

    MathMeas_Environment();
    MathMeas_Environment(const MathMeas_Environment& other);
    // alias non-zero: shares the other's mask boundaries and quality lists.
    MathMeas_Environment(const MathMeas_Environment& other, unsigned char alias);
    MathMeas_Environment& operator=(const MathMeas_Environment&) = delete;

    // ---- Virtual operations, in slot order.
    virtual ~MathMeas_Environment();
    virtual unsigned char isEnvAlias() const { return aliasFlag; }
    virtual uint16_t getSourceIndex() const { return 0; }
    virtual void setSourceIndex(uint16_t index);
    virtual uint32_t getAverage() const { return Average.MathMeas_GetValue(); }
    virtual void setAverage(uint32_t v) { Average.MathMeas_SetValue(v); }
    virtual uint32_t getAverageCounter() const { return AverageCounter.MathMeas_GetValue(); }
    virtual void setAverageCounter(uint32_t v) { AverageCounter.MathMeas_SetValue(v); }
    virtual uint32_t getMinCounter() const { return MinCounter.MathMeas_GetValue(); }
    virtual void setMinCounter(uint32_t v) { MinCounter.MathMeas_SetValue(v); }
    virtual uint32_t getMaxCounter() const { return MaxCounter.MathMeas_GetValue(); }
    virtual void setMaxCounter(uint32_t v) { MaxCounter.MathMeas_SetValue(v); }
    virtual uint32_t getFilterMode() const { return FilterMode.MathMeas_GetValue(); }
    virtual void setFilterMode(uint32_t v) { FilterMode.MathMeas_SetValue(v); }
    virtual void initMeasQuals(int32_t source);
    virtual void initMeasQuals();
    virtual void setImmedOrSnapTimeout(TimeoutRoutine routine) { immedOrSnapTimeout = routine; }
    virtual TimeoutRoutine getImmedOrSnapTimeout() const { return immedOrSnapTimeout; }
    virtual void setImmedOrSnapSuccess(SuccessRoutine routine) { immedOrSnapSuccess = routine; }
    virtual SuccessRoutine getImmedOrSnapSuccess() const { return immedOrSnapSuccess; }
    virtual int32_t getPauseTheExecutor() const { return PauseTheExecutor.MathMeas_GetValue(); }
    virtual void setPauseTheExecutor(int32_t v) { PauseTheExecutor.MathMeas_SetValue(v); }
    virtual int32_t getProduceNullWaveforms() const { return ProduceNullWaveforms.MathMeas_GetValue(); }
    virtual void setProduceNullWaveforms(int32_t v) { ProduceNullWaveforms.MathMeas_SetValue(v); }
    virtual int32_t getPersistNumRec() const { return PersistNumRec.MathMeas_GetValue(); }
    virtual void setPersistNumRec(int32_t v) { PersistNumRec.MathMeas_SetValue(v); }
    virtual double getSpecCenterFreq() const { return SpecCenterFreq.MathMeas_GetValue(); }
    virtual void setSpecCenterFreq(double v) { SpecCenterFreq.MathMeas_SetValue(v); }
    virtual double getSpecRefLevelOffset() const { return SpecRefLevelOffset.MathMeas_GetValue(); }
    virtual void setSpecRefLevelOffset(double v) { SpecRefLevelOffset.MathMeas_SetValue(v); }
    virtual double getSpecFreqSpan() const { return SpecFreqSpan.MathMeas_GetValue(); }
    virtual void setSpecFreqSpan(double v) { SpecFreqSpan.MathMeas_SetValue(v); }
    virtual double getSpecGatePosition() const { return SpecGatePosition.MathMeas_GetValue(); }
    virtual void setSpecGatePosition(double v) { SpecGatePosition.MathMeas_SetValue(v); }
    virtual double getSpecGateWidth() const { return SpecGateWidth.MathMeas_GetValue(); }
    virtual void setSpecGateWidth(double v) { SpecGateWidth.MathMeas_SetValue(v); }
    virtual uint32_t getSpecMagType() const { return SpecMagType.MathMeas_GetValue(); }
    virtual void setSpecMagType(uint32_t v) { SpecMagType.MathMeas_SetValue(v); }
    virtual double getSpecPhaseSuppress() const { return SpecPhaseSuppress.MathMeas_GetValue(); }
    virtual void setSpecPhaseSuppress(double v) { SpecPhaseSuppress.MathMeas_SetValue(v); }
    virtual uint32_t getSpecPhaseType() const { return SpecPhaseType.MathMeas_GetValue(); }
    virtual void setSpecPhaseType(uint32_t v) { SpecPhaseType.MathMeas_SetValue(v); }
    virtual uint32_t getSpecPhaseUnwrap() const { return SpecPhaseUnwrap.MathMeas_GetValue(); }
    virtual void setSpecPhaseUnwrap(uint32_t v) { SpecPhaseUnwrap.MathMeas_SetValue(v); }
    virtual double getSpecRefLevel() const { return SpecRefLevel.MathMeas_GetValue(); }
    virtual void setSpecRefLevel(double v) { SpecRefLevel.MathMeas_SetValue(v); }
    virtual double getSpecResBW() const { return SpecResBW.MathMeas_GetValue(); }
    virtual void setSpecResBW(double v) { SpecResBW.MathMeas_SetValue(v); }
    virtual uint32_t getSpecWindowType() const { return SpecWindowType.MathMeas_GetValue(); }
    virtual void setSpecWindowType(uint32_t v) { SpecWindowType.MathMeas_SetValue(v); }
    virtual int32_t getSpecFftLength() const { return SpecFftLength.MathMeas_GetValue(); }
    virtual void setSpecFftLength(int32_t v) { SpecFftLength.MathMeas_SetValue(v); }
    virtual double getSpecInterpolationRatio() const { return SpecInterpolationRatio.MathMeas_GetValue(); }
    virtual void setSpecInterpolationRatio(double v) { SpecInterpolationRatio.MathMeas_SetValue(v); }
    virtual uint16_t getSpectralSkip() const { return SpectralSkip.MathMeas_GetValue(); }
    virtual void setSpectralSkip(uint16_t v) { SpectralSkip.MathMeas_SetValue(v); }
    virtual uint16_t getSpecAutoscale() const { return SpecAutoscale.MathMeas_GetValue(); }
    virtual void setSpecAutoscale(uint16_t v) { SpecAutoscale.MathMeas_SetValue(v); }
    virtual double getUserConstant(uint16_t index) const;
    virtual void setUserConstant(double value, uint16_t index);

    // ---- Non-virtual accessors.
    uint32_t getCrossSearchPolarity() const { return CrossSearchPolarity.MathMeas_GetValue(); }
    void setCrossSearchPolarity(uint32_t v) { CrossSearchPolarity.MathMeas_SetValue(v); }
    int32_t getCrossSearchDirection() const { return CrossSearchDirection.MathMeas_GetValue(); }
    void setCrossSearchDirection(int32_t v) { CrossSearchDirection.MathMeas_SetValue(v); }
    int16_t getPreChargeSize() const { return PreChargeSize.MathMeas_GetValue(); }
    void setPreChargeSize(int16_t v) { PreChargeSize.MathMeas_SetValue(v); }
    HL_RefMethod getReferenceMethod() const { return ReferenceMethod.MathMeas_GetValue(); }
    HL_RefMethod getLReferenceMethod() const { return getReferenceMethod(); }
    HL_RefMethod getMReferenceMethod() const { return getReferenceMethod(); }
    HL_RefMethod getHReferenceMethod() const { return getReferenceMethod(); }
    void setReferenceMethod(HL_RefMethod v) { ReferenceMethod.MathMeas_SetValue(v); }
    HL_Method getHLMethod() const { return HLMethod.MathMeas_GetValue(); }
    void setHLMethod(HL_Method v) { HLMethod.MathMeas_SetValue(v); }
    HL_Method getLMethod() const;
    HL_Method getHMethod() const;
    HL_Method getBaseMethod() const { return HL_AUTO; }
    HL_Method getTopMethod() const { return HL_AUTO; }
    uint32_t getGating() const { return Gating.MathMeas_GetValue(); }
    void setGating(uint32_t v) { Gating.MathMeas_SetValue(v); }
    // The stored gates count only while gating is on.
    double getStartGate() const;
    void setStartGate(double v) { StartGate.MathMeas_SetValue(v); }
    double getEndGate() const;
    void setEndGate(double v) { EndGate.MathMeas_SetValue(v); }
    double getStartIndex(Conversions_Strategy* conversion) const;
    double getEndIndex(Conversions_Strategy* conversion) const;
    double getSkew() const { return Skew.MathMeas_GetValue(); }
    void setSkew(double v) { Skew.MathMeas_SetValue(v); }
    float getHRel() const { return HRel.MathMeas_GetValue(); }
    void setHRel(float v) { HRel.MathMeas_SetValue(v); }
    float getMRel() const { return MRel.MathMeas_GetValue(); }
    void setMRel(float v) { MRel.MathMeas_SetValue(v); }
    float getLRel() const { return LRel.MathMeas_GetValue(); }
    void setLRel(float v) { LRel.MathMeas_SetValue(v); }
    float getHighAbsolute() const { return HighAbsolute.MathMeas_GetValue(); }
    void setHighAbsolute(float v) { HighAbsolute.MathMeas_SetValue(v); }
    float getUserHigh() const { return getHighAbsolute(); }
    void setUserHigh(float v) { setHighAbsolute(v); }
    float getLowAbsolute() const { return LowAbsolute.MathMeas_GetValue(); }
    void setLowAbsolute(float v) { LowAbsolute.MathMeas_SetValue(v); }
    float getUserLow() const { return getLowAbsolute(); }
    void setUserLow(float v) { setLowAbsolute(v); }
    float getHAbs() const { return HAbs.MathMeas_GetValue(); }
    void setHAbs(float v) { HAbs.MathMeas_SetValue(v); }
    float getMAbs() const { return MAbs.MathMeas_GetValue(); }
    void setMAbs(float v) { MAbs.MathMeas_SetValue(v); }
    float getLAbs() const { return LAbs.MathMeas_GetValue(); }
    void setLAbs(float v) { LAbs.MathMeas_SetValue(v); }
    float getRefLevel() const { return RefLevel.MathMeas_GetValue(); }
    void setRefLevel(float v) { RefLevel.MathMeas_SetValue(v); }
    float getHysteresis() const { return Hysteresis.MathMeas_GetValue(); }
    void setHysteresis(float v) { Hysteresis.MathMeas_SetValue(v); }
    uint32_t getSignalType() const { return SignalType.MathMeas_GetValue(); }
    void setSignalType(uint32_t v) { SignalType.MathMeas_SetValue(v); }
    float getEyeMeasWindow() const { return EyeMeasWindow.MathMeas_GetValue(); }
    void setEyeMeasWindow(float v) { EyeMeasWindow.MathMeas_SetValue(v); }
    float getEyeMeasOffset() const { return EyeMeasOffset.MathMeas_GetValue(); }
    void setEyeMeasOffset(float v) { EyeMeasOffset.MathMeas_SetValue(v); }
    uint32_t getJitterLocation() const { return JitterLocation.MathMeas_GetValue(); }
    void setJitterLocation(uint32_t v) { JitterLocation.MathMeas_SetValue(v); }
    uint32_t getNoiseLocation() const { return NoiseLocation.MathMeas_GetValue(); }
    void setNoiseLocation(uint32_t v) { NoiseLocation.MathMeas_SetValue(v); }
    uint32_t getStatistics() const { return Statistics.MathMeas_GetValue(); }
    void setStatistics(uint32_t v) { Statistics.MathMeas_SetValue(v); }
    uint32_t getStatisticsWeight() const { return StatisticsWeight.MathMeas_GetValue(); }
    void setStatisticsWeight(uint32_t v) { StatisticsWeight.MathMeas_SetValue(v); }
    int32_t getSelFrameLiveR() const { return SelFrameLiveR.MathMeas_GetValue(); }
    void setSelFrameLiveR(int32_t v) { SelFrameLiveR.MathMeas_SetValue(v); }
    int32_t getSelFrameRefR() const { return SelFrameRefR.MathMeas_GetValue(); }
    void setSelFrameRefR(int32_t v) { SelFrameRefR.MathMeas_SetValue(v); }
    int32_t getMeasIdxToIndicate() const { return MeasIdxToIndicate.MathMeas_GetValue(); }
    void setMeasIdxToIndicate(int32_t v) { MeasIdxToIndicate.MathMeas_SetValue(v); }
    int32_t getMeasImmedIndicate() const { return MeasImmedIndicate.MathMeas_GetValue(); }
    void setMeasImmedIndicate(int32_t v) { MeasImmedIndicate.MathMeas_SetValue(v); }
    Tracking_Types getTracking() const { return Tracking.MathMeas_GetValue(); }
    void setTracking(Tracking_Types v) { Tracking.MathMeas_SetValue(v); }
    uint32_t getCalculateVertScaleOffset() const { return CalculateVertScaleOffset.MathMeas_GetValue(); }
    void setCalculateVertScaleOffset(uint32_t v) { CalculateVertScaleOffset.MathMeas_SetValue(v); }
    double getMathPosition() const { return MathPosition.MathMeas_GetValue(); }
    void setMathPosition(double v) { MathPosition.MathMeas_SetValue(v); }
    double getMathScale() const { return MathScale.MathMeas_GetValue(); }
    void setMathScale(double v) { MathScale.MathMeas_SetValue(v); }
    double getMathHorzScale() const { return MathHorzScale.MathMeas_GetValue(); }
    void setMathHorzScale(double v) { MathHorzScale.MathMeas_SetValue(v); }
    double getBoxTop() const { return BoxTop.MathMeas_GetValue(); }
    void setBoxTop(double v) { BoxTop.MathMeas_SetValue(v); }
    double getBoxBottom() const { return BoxBottom.MathMeas_GetValue(); }
    void setBoxBottom(double v) { BoxBottom.MathMeas_SetValue(v); }
    double getBoxLeft() const { return BoxLeft.MathMeas_GetValue(); }
    void setBoxLeft(double v) { BoxLeft.MathMeas_SetValue(v); }
    double getBoxRight() const { return BoxRight.MathMeas_GetValue(); }
    void setBoxRight(double v) { BoxRight.MathMeas_SetValue(v); }
    double getExecutionInterval() const { return ExecutionInterval.MathMeas_GetValue(); }
    void setExecutionInterval(double v) { ExecutionInterval.MathMeas_SetValue(v); }
    double getFilterRisetime() const { return FilterRisetime.MathMeas_GetValue(); }
    void setFilterRisetime(double v) { FilterRisetime.MathMeas_SetValue(v); }

    MathMeas_RTL_MaskBoundaries getMaskBoundary(uint16_t usMaskBoundIndex) const;
    void setMaskBoundary(const MathMeas_RTL_MaskBoundaries& list, uint16_t usMaskBoundIndex);

    // The list of source 0 or 1, made empty when there is none.
    MathMeas_QualMeasList& qmlSrcGet(uint16_t source);
    void qmlSrcGet(MathMeas_QualMeasList& out, uint16_t source) const;
    void qmlSrcSet(const MathMeas_QualMeasList& list, uint16_t source);

    uint32_t getStatusChangeInfo() const { return statusChangeInfo; }
    // Clears, then sets; a clear request also stamps the clear tag.
    uint32_t setStatusChangeInfo(uint32_t setBits, uint32_t clearBits);
    uint64_t getTransactionStamp() const { return transactionStamp; }
    void setTransactionStamp(uint64_t stamp) { transactionStamp = stamp; }
    uint64_t getClearTransactionTag() const { return clearTransactionTag; }
    void setClearTransactionTag(uint64_t tag) { clearTransactionTag = tag; }

    MathMeas_PersistentContext* getPersistentContext() { return &persistentContext; }
    void initPersistentContext();

    void getSource2Cache(MathMeas_RTL_ParamsPerSource& out) const { out = source2Cache; }
    void setSource2Cache(const MathMeas_RTL_ParamsPerSource& in) { source2Cache = in; }

    void* getSDLProcessId() const { return sdlProcessId; }
    void setSDLProcessId(void* pid) { sdlProcessId = pid; }

    void resetForBaseEnvironment() {}

private:
    void copyFrom(const MathMeas_Environment& other);
    void deepCopyShared(const MathMeas_Environment& other);

    uint32_t statusChangeInfo = 0x1F07FF;
    uint64_t transactionStamp = 0;
    uint64_t clearTransactionTag = 0;
    MathMeas_PersistentContext persistentContext = {};
    void* sdlProcessId = nullptr;

    MathMeas_Environment_Param<int32_t> PauseTheExecutor{0};
    MathMeas_Environment_Param<int32_t> ProduceNullWaveforms{0};
    MathMeas_Environment_Param<int32_t> PersistNumRec{0};
    MathMeas_Environment_Param<uint32_t> CrossSearchPolarity{63};
    MathMeas_Environment_Param<int32_t> CrossSearchDirection{1};
    MathMeas_Environment_Param<int16_t> PreChargeSize{0};
    MathMeas_Environment_Param<HL_RefMethod> ReferenceMethod{HL_REF_PERCENT};
    MathMeas_Environment_Param<HL_Method> HLMethod{HL_AUTO};
    MathMeas_Environment_Param<uint32_t> Gating{mathenv::OFF};
    MathMeas_Environment_Param<double> StartGate{0.0};
    MathMeas_Environment_Param<double> EndGate{1.0};
    MathMeas_Environment_Param<double> Skew{0.0};
    MathMeas_Environment_Param<float> HRel{0.9f};
    MathMeas_Environment_Param<float> MRel{0.5f};
    MathMeas_Environment_Param<float> LRel{0.1f};
    MathMeas_Environment_Param<float> HighAbsolute{0.0f};
    MathMeas_Environment_Param<float> LowAbsolute{0.0f};
    MathMeas_Environment_Param<float> HAbs{0.0f};
    MathMeas_Environment_Param<float> MAbs{0.0f};
    MathMeas_Environment_Param<float> LAbs{0.0f};
    MathMeas_Environment_Param<float> RefLevel{0.0f};
    MathMeas_Environment_Param<float> Hysteresis{0.1f};
    MathMeas_Environment_Param<uint32_t> SignalType{0};
    MathMeas_Environment_Param<float> EyeMeasWindow{0.2f};
    MathMeas_Environment_Param<float> EyeMeasOffset{0.5f};
    MathMeas_Environment_Param<uint32_t> JitterLocation{0};
    MathMeas_Environment_Param<uint32_t> NoiseLocation{0};
    MathMeas_Environment_Param<uint32_t> Statistics{mathenv::OFF};
    MathMeas_Environment_Param<uint32_t> StatisticsWeight{0};
    MathMeas_Environment_Param<int32_t> SelFrameLiveR{0};
    MathMeas_Environment_Param<int32_t> SelFrameRefR{0};
    MathMeas_Environment_Param<int32_t> MeasIdxToIndicate{0};
    MathMeas_Environment_Param<int32_t> MeasImmedIndicate{static_cast<int32_t>(mathenv::OFF)};
    MathMeas_Environment_Param<Tracking_Types> Tracking{MEAStrackBoth};
    MathMeas_Environment_Param<uint32_t> MinCounter{0};
    MathMeas_Environment_Param<uint32_t> MaxCounter{0};
    MathMeas_Environment_Param<uint32_t> CalculateVertScaleOffset{0};
    MathMeas_Environment_Param<double> MathPosition{0.0};
    MathMeas_Environment_Param<double> MathScale{0.0};
    MathMeas_Environment_Param<double> MathHorzScale{0.0};
    MathMeas_Environment_Param<double> BoxTop{0.0};
    MathMeas_Environment_Param<double> BoxBottom{0.0};
    MathMeas_Environment_Param<double> BoxLeft{0.0};
    MathMeas_Environment_Param<double> BoxRight{0.0};
    MathMeas_Environment_Param<double> ExecutionInterval{0.0};
    MathMeas_Environment_Param<uint32_t> Average{0};
    MathMeas_Environment_Param<uint32_t> AverageCounter{0};
    MathMeas_Environment_Param<double> FilterRisetime{0.0};
    MathMeas_Environment_Param<uint32_t> FilterMode{0};
    MathMeas_Environment_Param<double> SpecCenterFreq{0.0};
    MathMeas_Environment_Param<double> SpecRefLevelOffset{0.0};
    MathMeas_Environment_Param<double> SpecFreqSpan{0.0};
    MathMeas_Environment_Param<double> SpecGatePosition{0.0};
    MathMeas_Environment_Param<double> SpecGateWidth{0.0};
    MathMeas_Environment_Param<uint32_t> SpecMagType{1};
    MathMeas_Environment_Param<double> SpecPhaseSuppress{0.0};
    MathMeas_Environment_Param<uint32_t> SpecPhaseType{1};
    MathMeas_Environment_Param<uint32_t> SpecPhaseUnwrap{1};
    MathMeas_Environment_Param<double> SpecRefLevel{0.0};
    MathMeas_Environment_Param<double> SpecResBW{0.0};
    MathMeas_Environment_Param<uint32_t> SpecWindowType{1};
    MathMeas_Environment_Param<int32_t> SpecFftLength{0};
    MathMeas_Environment_Param<double> SpecInterpolationRatio{0.0};
    MathMeas_Environment_Param<uint16_t> SpectralSkip{0};
    MathMeas_Environment_Param<uint16_t> SpecAutoscale{0};
    MathMeas_Environment_Param<double> UserConstant[MATHMEAS_USER_CONSTANTS];

    MathMeas_MaskBoundaries* maskBoundaries[MASKS_MAX_NUM_MASKS] = {};
    MathMeas_QualMeasList* qmlSlots[2] = {};
    MathMeas_QualMeasList** qmlSource[2] = {&qmlSlots[0], &qmlSlots[1]};
    unsigned char aliasFlag = 0;
    MathMeas_RTL_ParamsPerSource source2Cache = {};
    TimeoutRoutine immedOrSnapTimeout = nullptr;
    SuccessRoutine immedOrSnapSuccess = nullptr;
};
