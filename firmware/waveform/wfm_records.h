// The waveform records: one per waveform of a waveform set, rooted in ScopeData.
// A record describes its waveform completely except for the samples, which lie in
// curve buffers it only points into; copying a record never copies samples. A
// record owns its parts (dimensions, update records, bases, curve
// descriptions, ET bin flags) and releases them with itself.
//
// Counts and indexes of update records and curves are 32-bit: a segmented
// acquisition holds one of each per frame, and its frame count may exceed 65,535.
#pragma once
#include <cstdint>

#include "measurements/meas_values.h"
#include "waveform/wfm_curve_state.h"
#include "waveform/wfm_curves.h"
#include "waveform/wfm_dimensions.h"
#include "waveform/wfm_gates.h"
#include "waveform/wfm_record_types.h"

// Time base of a record (copied by value).
class Base {
public:
    void dataDump() const;

    uint32_t spacing = 0;   // real-point spacing
    SweepMode sweep = SWEEP_SAMPLE;
    BaseType type = BASE_TIME;
};

class ScopeData {
public:
    static constexpr unsigned kMaxImplicitDims = 4;

    virtual ~ScopeData();
    ScopeData& operator=(const ScopeData& src);

    // The record must not have implicit dimensions yet.
    virtual void setNumberOfImplicitDimensions(unsigned short count);
    // A new deep copy of the record, of its own class.
    virtual ScopeData* clone() const = 0;
    // The root's versions are assertion failures: scalar records have none.
    virtual Base* basePtrGet(unsigned short index) const;
    virtual ExplicitDimension* expDimPtrGet(unsigned short index) const;
    virtual Curve* curvePtrGet(uint32_t index) const;
    virtual void createExplicitDimension();
    virtual void dataDump() const;

    // Called once, on a record without update records.
    void setNumberOfUpdateSpecs(uint32_t count);
    WfmUpdateSpec* specPtrGet(uint32_t index) const;
    // Null for an empty slot; 4 or more is an assertion failure.
    ImplicitDimension* implicitDimGet(unsigned short index) const;

    uint32_t getNumberOfUpdateSpecs() const { return updateSpecCnt; }
    unsigned short getNumberOfImplicitDimensions() const { return impDimRefCnt; }
    uint64_t getGenPurposeCounter() const { return genPurposeCounter; }
    void setGenPurposeCounter(uint64_t v) { genPurposeCounter = v; }
    void incrementGenPurposeCounter() { ++genPurposeCounter; }
    WfmDataType typeGet() const { return type; }
    WfmDataType const_typeGet() const { return type; }
    void typeSet(WfmDataType t) { type = t; }

    ImplicitDimension* impDimPtr[kMaxImplicitDims] = {};
    WfmUpdateSpec** updateSpecPtr = nullptr;
    uint32_t updateSpecCnt = 0;
    uint16_t impDimRefCnt = 0;
    uint16_t expDimRefCnt = 0;
    WfmDataType type = WFMDATA_INVALID;
    uint64_t genPurposeCounter = 0;
    double bitRate = 0.0;
    double startBit = 0.0;
    uint32_t subFrameNum = 0;
    uint32_t accumulatedWfmCnt = 0;
    uint32_t tgtAccumulationCnt = 0;
    double tdrStepAmplitude = 0.0;
    double tdrBaselineReference = 0.0;
    double measuredInputResistance = 0.0;
    double referenceLineImpedance = 0.0;
    int32_t tdrError = 0;
    double tdrRelOpenStep = 0.0;
    double tdrRefImpedanceProbe = 0.0;
    uint16_t spare[7] = {};
    double expansion[4] = {};
    // Equivalent-time bins: one fill flag byte per bin, owned.
    using ETBins = WfmETBins;
    ETBins etBins;

protected:
    ScopeData();
    // Copies the header fields only (counts included, every owned slot empty);
    // the derived copy constructors copy the parts they hold.
    ScopeData(const ScopeData& src);

    void copyHeaderFrom(const ScopeData& src);
    // Copies of the source's update records; missingText is the assertion
    // for an entry the count promises, missingTrace its trace line (or null).
    void copyUpdateSpecsFrom(const ScopeData& src, const char* missingText, const char* missingTrace);
    // Releases the target's oldCount update records and copies the source's.
    void assignUpdateSpecsFrom(const ScopeData& src, uint32_t oldCount, const char* missingText);
    void copyImplicitDimsFrom(const ScopeData& src);
    void assignImplicitDimsFrom(const ScopeData& src);
    void copyEtBinsFrom(const ScopeData& src);
    void assignEtBinsFrom(const ScopeData& src);
    void releaseUpdateSpecs();
    void dumpRoot() const;

    // One owned slot assigned like the records' parts: both filled, the target
    // takes the source's values; only the source, the target gets a copy; only the
    // target, it is released and emptied.
    template <typename T>
    static void assignSlot(T*& target, const T* source)
    {
        if (source && target)
            *target = *source;
        else if (source)
            target = new T(*source);
        else if (target) {
            delete target;
            target = nullptr;
        }
    }
};

class VList : public ScopeData {
public:
    static constexpr unsigned kMaxExplicitDims = 2;

    explicit VList(WfmDataType type);
    VList(const VList& src);
    VList& operator=(const VList& src);
    ~VList() override;
    ScopeData* clone() const override;
    // The one base, whatever the index.
    Base* basePtrGet(unsigned short index) const override;
    ExplicitDimension* expDimPtrGet(unsigned short index) const override;
    Curve* curvePtrGet(uint32_t index) const override;
    void dataDump() const override;

    // Replaces the explicit dimensions by count new ones (at most 2).
    void expDimCntSet(unsigned short count);
    void expDimListCreate();
    void expDimListDelete();
    // count new curve descriptions; 0 changes nothing. Called once.
    void setCurveRefCnt(uint32_t count);
    void curveListCreate();
    void curveListDelete();
    uint32_t getCurveRefCnt() const { return curveRefCnt; }
    unsigned short expDimCntGet() const { return expDimRefCnt; }
    void setNumberOfFrames(uint32_t frames) { numFrames = frames; }
    uint32_t getNumberOfFrames() const { return numFrames; }
    unsigned short getImplicitDimensionCnt() const { return 1; }

    Base* wfmBase = nullptr;
    ExplicitDimension* expDimList[kMaxExplicitDims] = {};
    Curve** curveList = nullptr;
    uint32_t curveRefCnt = 0;
    uint32_t numFrames = 0;
    uint32_t numAcquiredTrevanishs = 0;
};

// Root of the one-value records; they have no bases, explicit dimensions or curves.
class Scalar : public ScopeData {
public:
    ~Scalar() override;
    void dataDump() const override;
    void unitsSet(const char* val);
    void unitsGet(char* dest) const;
    unsigned short expDimCntGet() const { return 0; }
    unsigned short getImplicitDimensionCnt() const { return 0; }

    Units units{};

protected:
    Scalar();
    Scalar(const Scalar& src) = default;
    Scalar& operator=(const Scalar& src) = default;
};

class ManifestConstant : public Scalar {
public:
    ManifestConstant();
    explicit ManifestConstant(double value);
    ManifestConstant(const ManifestConstant& src);
    ManifestConstant& operator=(const ManifestConstant& src) = default;
    ~ManifestConstant() override;
    ScopeData* clone() const override;
    void dataDump() const override;
    double getManifestConstValue() const { return value; }
    void setManifestConstValue(double v) { value = v; }

    double value = 0.0;
};

class Measurement : public Scalar {
public:
    static constexpr unsigned kGates = 2;

    Measurement();
    Measurement(double value, Qual validity);
    Measurement(const Measurement& src);
    // The root's assignment plus units, value, validity, gates and statistics.
    Measurement& operator=(const Measurement& src) = default;
    ~Measurement() override;
    ScopeData* clone() const override;
    void dataDump() const override;

    double getMeasurementValue() const { return value; }
    void setMeasurementValue(double v) { value = v; }
    Qual getValidityValue() const { return validity; }
    void setValidityValue(Qual q) { validity = q; }
    uint32_t getMeasCount() const { return count; }
    void setMeasCount(uint32_t v) { count = v; }
    double getMeasMin() const { return min; }
    void setMeasMin(double v) { min = v; }
    double getMeasMax() const { return max; }
    void setMeasMax(double v) { max = v; }
    double getMeasStdDev() const { return stdDev; }
    void setMeasStdDev(double v) { stdDev = v; }
    double getMeasMean() const { return mean; }
    void setMeasMean(double v) { mean = v; }
    uint32_t getStatisticsMode() const { return statsMode; }
    void setStatisticsMode(uint32_t v) { statsMode = v; }
    uint32_t getStatisticsWeight() const { return statsWeight; }
    void setStatisticsWeight(uint32_t v) { statsWeight = v; }

    double value = 0.0;
    Qual validity = 0;
    Gate gate[kGates];
    uint32_t count = 0;
    double min = 0.0;
    double max = 0.0;
    double stdDev = 0.0;
    double mean = 0.0;
    uint32_t statsMode = 0;
    uint32_t statsWeight = 0;
};

class PixMap : public ScopeData {
public:
    PixMap();
    // One update record, count implicit dimensions each with its base, and
    // the explicit dimension with its curve description.
    PixMap(DisplayFormat format, unsigned short count);
    PixMap(const PixMap& src);
    PixMap& operator=(const PixMap& src);
    ~PixMap() override;
    ScopeData* clone() const override;
    void setNumberOfImplicitDimensions(unsigned short count) override;
    void createExplicitDimension() override;
    Base* basePtrGet(unsigned short index) const override;
    ExplicitDimension* expDimPtrGet(unsigned short index) const override;
    Curve* curvePtrGet(uint32_t index) const override;
    void dataDump() const override;

    unsigned short expDimCntGet() const { return 1; }
    DisplayFormat getDisplayFormat() const { return displayFormat; }
    void setDisplayFormat(DisplayFormat f) { displayFormat = f; }
    uint64_t getMaxValue() const { return maxValue; }
    void setMaxValue(uint64_t v) { maxValue = v; }
    void incrementMaxValue() { ++maxValue; }

    DisplayFormat displayFormat = DSY_FORMAT_INVALID;
    Base* baseList[kMaxImplicitDims] = {};
    ExplicitDimension* expDimPtr = nullptr;
    Curve* curvePtr = nullptr;
    uint64_t maxValue = 0;
};

// The waveform-database pixel map: a PixMap of its own data type.
class ZizIrPixMap : public PixMap {
public:
    ZizIrPixMap();
    ~ZizIrPixMap() override;
};
