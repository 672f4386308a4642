// Conversion strategies: one object per waveform record through which math,
// measurements, histograms and mask testing read samples without knowing the
// record's sample type. A strategy reads a sample at an index or an address,
// converts between sample codes and units, classifies samples (valid, null,
// under range, over range) and carries the typed searches. Strategies and their
// sample cursors come from memory partitions: the partition identifier sits in
// the pointer-sized word ahead of the object.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "measurements/meas_values.h"
#include "memPartLib.h"

class WfmFacade;
class GenericResourceAdaptor;
class ScreenAdaptor;
class MaskProxy;
class Mathmeas_Histogram;
struct MaskEnvelope;
struct MathMeas_Environment;
enum IntegrandCode : int32_t;

// The classes of a sample, as bits so that sets of them can be OR-ed.
enum SampleCode : int32_t {
    SC_UNDER = 1,
    SC_VALID = 2,
    SC_OVER = 4,
    SC_NULL = 8,
};

// The partition word that asks for the task memory library's system allocator.
inline PART_ID conversionsSystemAllocator() { return reinterpret_cast<PART_ID>(intptr_t{-1}); }

// Null, -1 or a partition: where a block of bytes comes from; the identifier is
// kept ahead of the object so that the block goes back where it came from.
void* conversionsAllocate(size_t bytes, PART_ID partition);
void conversionsRelease(void* object);

// The classification rule of doubles, inline for the inner loops: by the class
// of the value added to itself, so that magnitudes of 2^1023 and more count as
// over or under range.
[[noreturn]] void conversionsClassFault();
inline SampleCode conversionsFpCode(double x)
{
    const double twice = x + x;
    switch (std::fpclassify(twice)) {
    case FP_NAN: return SC_NULL;
    case FP_INFINITE: return twice > 0 ? SC_OVER : SC_UNDER;
    case FP_NORMAL:
    case FP_SUBNORMAL:
    case FP_ZERO: return SC_VALID;
    default: conversionsClassFault();
    }
}

class FancyPoints {
public:
    virtual ~FancyPoints() = default;
    // A double's class by the floating-point class of its doubling: NaN is null,
    // -infinity under, +infinity over, any other value valid.
    static SampleCode dbl2SampleCode(double x);
    // The class of x + x as the floating-point result flags word: 0x1000
    // (unordered) set for infinities and NaNs, 0x5000 +infinity, 0x9000
    // -infinity, 0x11000 a NaN.
    static uint32_t dbl2FpscrCode(double x);
    // The nearest integer under the processor's rounding mode.
    static double frint(double x);
};

class Conversions_Strategy;
template <typename T>
class SamplePtr;

// A cursor into one record: base is the address of sample 0 as the strategy set
// it last, startIndex the record index that the cursor's index 0 stands for.
class GenericSamplePtr {
public:
    static void* operator new(size_t size, PART_ID partition) { return conversionsAllocate(size, partition); }
    static void operator delete(void* object) { conversionsRelease(object); }
    static void operator delete(void* object, PART_ID) { conversionsRelease(object); }

    GenericSamplePtr(const Conversions_Strategy* strategy, int32_t start);
    virtual ~GenericSamplePtr() = default;
    // Again after the strategy's base address changed.
    virtual void refresh(const Conversions_Strategy* strategy);

    void* base = nullptr;
    int32_t startIndex;
};

class Conversions_Strategy : public FancyPoints {
public:
    static void* operator new(size_t size, PART_ID partition) { return conversionsAllocate(size, partition); }
    static void operator delete(void* object) { conversionsRelease(object); }
    static void operator delete(void* object, PART_ID) { conversionsRelease(object); }

    // The vector strategy of the record's sample type, or null for no waveform.
    static Conversions_Strategy* Select_Conversion_Strategy(WfmFacade* wfm, PART_ID partition,
                                                            unsigned char accessMode, uint32_t recordIndex);
    static Conversions_Strategy* Select_Conversion_Strategy(WfmFacade* wfm, unsigned char accessMode,
                                                            uint32_t recordIndex);

    Conversions_Strategy(WfmFacade* wfm, unsigned char accessMode, uint32_t recordIndex);
    ~Conversions_Strategy() override = default;
    Conversions_Strategy(const Conversions_Strategy&) = delete;
    Conversions_Strategy& operator=(const Conversions_Strategy&) = delete;

    // ---- Virtual operations, in slot order. The stubs fail the assertion "0".
    virtual bool isPersistent();
    virtual void refresh(WfmFacade* w);
    virtual int32_t possibleFancyPoints() const = 0;
    virtual double getSampleAt(uint32_t index);
    virtual double getSampleAt(void* address);
    virtual double getUnitsAt(uint32_t index);
    virtual double getUnitsAt(void* address);
    virtual double getUnitsAt(int32_t index, unsigned char accessMode, uint32_t recordIndex);
    virtual double samplesToUnits(double code);
    virtual double unitsToSamples(double units);
    // The integration slots belong to the measurement algorithms
    // (measurements/mathmeas_integral). adjustEndpts moves first and last onto
    // the non-null samples around from and to and gives the pieces between;
    // integrateX and integrateXSq integrate the piecewise-linear record (null
    // runs bridged) over whole samples, in units (squared) times samples; the
    // masks gather the sample kinds met.
    virtual void adjustEndpts(IntegrandCode code, double from, double to, int32_t& first, int32_t& last,
                              double& partial, double& partialOfSquares, int32_t& mask);
    virtual void integrateX(int32_t possibleKinds, int32_t first, int32_t last, double& sum, int32_t& mask);
    virtual void integrateXSq(int32_t possibleKinds, int32_t first, int32_t last, double& sumOfSquares,
                              double& valueSum, int32_t& mask);
    virtual int32_t dominmax(int32_t first, int32_t last, double& min, int32_t& minIndex, double& max,
                             int32_t& maxIndex) = 0;
    virtual double intrplatXing(int32_t index, double level, int32_t step, int32_t low, int32_t high, Qual& qual);
    virtual char findEdge(int32_t fancyFlags, double start, double end, int32_t step, char slope, double level,
                          Qual qualIn, double hysteresis, double& armCross, double& trigCross, Qual& qualOut,
                          unsigned char confirm, double bandOffset);
    virtual bool is_OverSample(double code);
    virtual bool is_UnderSample(double code);
    virtual bool is_ValidSample(double code);
    virtual SampleCode sampleToCode(double code);
    virtual SampleCode getSampleCodeAt(uint32_t index);
    virtual int32_t getRecordLength();
    virtual int32_t getHorzSize();
    virtual double getY_UnitsPerDL();
    virtual double getYOffset();
    virtual double getYScale();
    virtual double getTimeAtXIndex(double x);
    virtual double getXIndexAtTime(double t);
    virtual int32_t getNWfmAccum();
    virtual double underSample();
    virtual double overSample();
    virtual void setupSamplePtr(GenericSamplePtr& cursor) const = 0;
    virtual double derefSamplePtr(const SamplePtr<double>& cursor, int32_t i, int32_t& code);
    virtual double derefSamplePtr(const SamplePtr<double>& cursor, int32_t i);
    virtual void* refSamplePtr(const SamplePtr<double>& cursor, int32_t i);
    virtual float derefSamplePtr(const SamplePtr<float>& cursor, int32_t i, int32_t& code);
    virtual float derefSamplePtr(const SamplePtr<float>& cursor, int32_t i);
    virtual void* refSamplePtr(const SamplePtr<float>& cursor, int32_t i);
    virtual double boundedVert(double code);
    virtual int32_t boundedHorz(int32_t i);
    virtual void makeHistogram(Mathmeas_Histogram& histogram, int32_t fancyFlags, int32_t first, int32_t last,
                               double min, double max);
    virtual ScreenAdaptor* prepForHistogram(GenericResourceAdaptor* target, MathMeas_Environment* env,
                                            ScreenAdaptor* sa, unsigned char force);
    virtual void addToHistogram(GenericResourceAdaptor* target, MathMeas_Environment* env, ScreenAdaptor* sa);
    virtual void makeHistogram(GenericResourceAdaptor* target, MathMeas_Environment* env, ScreenAdaptor* sa);
    virtual ScreenAdaptor* prepForPixmap(GenericResourceAdaptor* target, MathMeas_Environment* env,
                                         ScreenAdaptor* sa, unsigned char force);
    virtual void addToPixmap(GenericResourceAdaptor* target, MathMeas_Environment* env, ScreenAdaptor* sa);
    virtual void* maskConvert(MaskProxy& proxy, const MaskEnvelope* envelope);
    virtual int64_t maskCount(const MaskProxy& proxy);
    virtual void* dsyMaskConvert(void* dst, MaskProxy& proxy, const MaskEnvelope* envelope, int32_t& bytesWritten,
                                 int32_t displayRows, int32_t& displayGeometry);
    virtual int64_t maskCount(const MaskProxy& proxy, const void* limits, int32_t displayRows,
                              int32_t& displayGeometry, void (*highlight)(unsigned short, unsigned short),
                              unsigned char doHighlight);
    virtual void* getBaseAdrs() const;
    virtual uint64_t getAcquisitionCounter();
    virtual void setAcquisitionCounter(uint64_t counter);
    virtual void* getBaseAdrs(unsigned char accessMode, uint32_t recordIndex) const = 0;
    virtual void* computeSampleAdrs(const GenericSamplePtr& cursor, int32_t i) const;
    virtual void* computeSampleAdrs(int32_t i, unsigned char accessMode, uint32_t recordIndex);
    virtual void* computeSampleAdrs(int32_t i);
    virtual bool is_nullsampleAt(uint32_t index);
    virtual bool is_oversampleAt(uint32_t index);
    virtual bool is_undersampleAt(uint32_t index);
    virtual bool is_validsampleAt(uint32_t index);
    // The integral from x to sample i1 of the line through samples i0 and i1.
    virtual double sliver(int32_t i0, double x, int32_t i1, IntegrandCode code);

    // ---- Non-virtual members.
    double unitsPerSampleGet() const { return unitsPerSample; }
    double samplesPerUnitGet() const { return samplesPerUnit; }
    double offsetInSamplesGet() const { return offsetInSamples; }
    WfmFacade* getpmwWfmHeader() const { return wfm; }
    double getExplicitDimensionOffset();
    int32_t getStorageType();
    double getSampleInterval();
    double getImplicitDimensionOffset();
    uint32_t getImplicitDimensionSize();
    double getImplicitDimensionReferencePoint();
    double getTriggerPosition();
    double getTTOffset();
    // Moves the base address to another record (frame) without touching scale
    // and offset.
    void setRecordAccessInfo(unsigned char mode, uint32_t record);
    void getRecordAccessInfo(unsigned char& mode, uint32_t& record) const;
    void setwfmcntWfmIndex(uint32_t record) { recordIndex = record; }
    static bool is_NullSample(double code) { return code != code; }
    bool is_NullSampleAt(uint32_t index) { return is_nullsampleAt(index); }
    static double nullSample();
    static double nullUnits() { return nullSample(); }
    static double underUnits();
    static double overUnits();
    static bool is_NullUnits(double units) { return unitsToCode(units) == SC_NULL; }
    static bool is_UnderUnits(double units) { return unitsToCode(units) == SC_UNDER; }
    static bool is_OverUnits(double units) { return unitsToCode(units) == SC_OVER; }
    static bool is_ValidUnits(double units) { return unitsToCode(units) == SC_VALID; }
    static SampleCode unitsToCode(double units);

protected:
    WfmFacade* wfm;
    double unitsPerSample;
    double samplesPerUnit;
    double offsetInSamples;
    unsigned char accessMode;
    uint32_t recordIndex;
    mutable void* baseAdrs;
};

// A cursor that reads through its strategy: SamplePtr<float> yields sample codes,
// SamplePtr<double> units.
template <typename T>
class SamplePtr : public GenericSamplePtr {
public:
    SamplePtr(Conversions_Strategy* s, int32_t start) : GenericSamplePtr(s, start), strategy(s) {}
    ~SamplePtr() override = default;
    virtual T getValueAt(int32_t i) const { return strategy->derefSamplePtr(*this, startIndex + i); }
    virtual void* getAddressAt(int32_t i) const { return strategy->refSamplePtr(*this, startIndex + i); }
    virtual void refresh() { GenericSamplePtr::refresh(strategy); }
    using GenericSamplePtr::refresh;
    Conversions_Strategy* strategyGet() const { return strategy; }

private:
    Conversions_Strategy* strategy;
};

extern template class SamplePtr<float>;
extern template class SamplePtr<double>;

// Selection by the waveform's data type: null for no waveform and for the scalar
// kinds; the caller owns the strategy.
Conversions_Strategy* MathMeas_Select_Conversion_Strategy(WfmFacade* wfm, PART_ID partition, unsigned char accessMode,
                                                          uint32_t recordIndex);
Conversions_Strategy* MathMeas_Select_Conversion_Strategy(WfmFacade* wfm, unsigned char accessMode,
                                                          uint32_t recordIndex);
Conversions_Strategy* MathMeas_Select_Conversion_Strategy_For_CodeSniplets(WfmFacade* wfm, PART_ID partition);
