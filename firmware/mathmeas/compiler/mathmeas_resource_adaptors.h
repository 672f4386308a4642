// Resource adaptors: how code bodies reach sources, targets and stack values.
// Adaptors come from a memory partition, whose identifier sits in the word
// ahead of the object (null: the system partition), so that a run's adaptors,
// their strategies, sample pointers and measurement objects vanish with the
// pool it resets.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mathmeas/compiler/mathmeas_runtime_support.h"
#include "memPartLib.h"

class WfmFacade;
class SnipletContext;
class Conversions_Strategy;
class GenericSamplePtr;
template <typename T>
class SamplePtr;
class MaskProxy;
class Measurements;
enum MathMeas_MeasName : int32_t;

class GenericResourceAdaptor {
public:
    static void* operator new(size_t size, PART_ID partition);
    static void operator delete(void* object);
    // Only for a constructor that throws (none does).
    static void operator delete(void* object, PART_ID) { operator delete(object); }

    GenericResourceAdaptor() = default;
    GenericResourceAdaptor(const GenericResourceAdaptor&) = delete;
    GenericResourceAdaptor& operator=(const GenericResourceAdaptor&) = delete;
    // The base versions are internal faults: each adaptor overrides what it supports.
    virtual ~GenericResourceAdaptor() = default;
    virtual void refresh();
    virtual GenericResourceAdaptor* setValue(double value);
    virtual GenericResourceAdaptor* setValue(WfmFacade* value);
    virtual GenericResourceAdaptor* setValue(void* value);
    virtual double getValue();
    virtual double getValue(int32_t index);
    virtual void* getAddress();
    virtual void* pvAddressGet();
    virtual void* pvBaseAddressGet();
    virtual WfmFacade* pwfWfmFacadeGet();
    virtual Conversions_Strategy* pconvConversionGet();
    virtual GenericSamplePtr* pSamplePtrGet();
    virtual GenericResourceAdaptor* doMeasurement(MathMeas_MeasName name, GenericResourceAdaptor* second);
    virtual int32_t maskCount(MaskProxy& mask);
    virtual void setRecordAccessInfo(unsigned char mode, uint32_t frame);
};

// One value of the value stack: a double, a pointer or a header in one 8-byte field.
class GenericStackAdaptor : public GenericResourceAdaptor {
public:
    GenericResourceAdaptor* setValue(double value) override;
    GenericResourceAdaptor* setValue(WfmFacade* value) override;
    GenericResourceAdaptor* setValue(void* value) override;
    double getValue() override { return value.d; }
    void* pvAddressGet() override { return value.p; }
    WfmFacade* pwfWfmFacadeGet() override { return static_cast<WfmFacade*>(value.p); }

private:
    union {
        double d;
        void* p;
    } value = {0.0};
};

// Any waveform: its header, strategy and sample address; it measures itself
// through a measurement object of the run's pool.
class GenericWaveformAdaptor : public GenericResourceAdaptor {
public:
    GenericWaveformAdaptor(SnipletContext* context, WfmFacade* waveform, Conversions_Strategy* strategy,
                           void* address)
        : pContext(context), pwf(waveform), pconvConversion(strategy), pvAddress(address)
    {
    }
    void* pvAddressGet() override { return pvAddress; }
    void* pvBaseAddressGet() override { return pvAddress; }
    WfmFacade* pwfWfmFacadeGet() override { return pwf; }
    Conversions_Strategy* pconvConversionGet() override { return pconvConversion; }
    GenericResourceAdaptor* doMeasurement(MathMeas_MeasName name, GenericResourceAdaptor* second) override;
    int32_t maskCount(MaskProxy& mask) override;
    // A waveform of one record has no frames to move between.
    void setRecordAccessInfo(unsigned char, uint32_t) override {}

protected:
    SnipletContext* pContext;
    WfmFacade* pwf;
    Conversions_Strategy* pconvConversion;
    void* pvAddress;
};

// A vector read through its conversion strategy: values in units at the run's
// sample index or any index; it cannot be written.
class VectorSourceAdaptor : public GenericWaveformAdaptor {
public:
    VectorSourceAdaptor(SnipletContext* context, WfmFacade* waveform);
    ~VectorSourceAdaptor() override;
    GenericResourceAdaptor* setValue(double value) override;
    GenericResourceAdaptor* setValue(void* address) override;
    double getValue() override;
    double getValue(int32_t index) override;
    void* getAddress() override;
    GenericSamplePtr* pSamplePtrGet() override;
    // Points strategy, sample address and sample pointer at one frame.
    void setRecordAccessInfo(unsigned char mode, uint32_t frame) override;

protected:
    SamplePtr<double>* pSamplePtr;
};

// Float samples of scale 1 and offset 0, read and written in place.
class NormalizedFloatVectorAdaptor : public VectorSourceAdaptor {
public:
    NormalizedFloatVectorAdaptor(SnipletContext* context, WfmFacade* waveform);
    GenericResourceAdaptor* setValue(double value) override;
    GenericResourceAdaptor* setValue(void* address) override;
    double getValue() override;
    double getValue(int32_t index) override;
    void* getAddress() override;
};

// A pixel map or waveform database: its counts through its strategy.
class PixmapSourceAdaptor : public GenericWaveformAdaptor {
public:
    PixmapSourceAdaptor(SnipletContext* context, WfmFacade* waveform);
    ~PixmapSourceAdaptor() override;
    // A new strategy for the map as it is now.
    void refresh() override;
    void* pvAddressGet() override { return pvAddress; }
};

// A measured value: of a measurement record, or of a measurement object it owns.
class MeasurementSourceAdaptor : public GenericWaveformAdaptor {
public:
    MeasurementSourceAdaptor(SnipletContext* context, WfmFacade* waveform);
    MeasurementSourceAdaptor(SnipletContext* context, Measurements* measurement);
    ~MeasurementSourceAdaptor() override;
    double getValue() override { return dValue; }
    GenericResourceAdaptor* doMeasurement(MathMeas_MeasName name, GenericResourceAdaptor* second) override;
    int32_t maskCount(MaskProxy& mask) override;
    // Points the measurement at the frame the environment selects for the
    // strategy's waveform; true when that is not frame 0.
    virtual bool setMeasAccessInfo(Conversions_Strategy* strategy);
    virtual void setWfmHeaderMeasurement(WfmFacade* waveform);
    virtual MathMeas_MeasName fetchTargetMeasLabel();

protected:
    Measurements* pmeasMeasurement;
    double dValue;
    MathMeas_MeasName label;
};

// A measurement target: a value written is the waveform's measurement result.
class MeasurementResultAdaptor : public MeasurementSourceAdaptor {
public:
    MeasurementResultAdaptor(SnipletContext* context, WfmFacade* waveform);
    MeasurementResultAdaptor(SnipletContext* context, MeasurementSourceAdaptor& other);
    GenericResourceAdaptor* setValue(double value) override;
    GenericResourceAdaptor* doMeasurement(MathMeas_MeasName name, GenericResourceAdaptor* second) override;
    int32_t maskCount(MaskProxy& mask) override;
    virtual void setMeasurement(double value, MathMeas_MeasName name);
};

// A constant: of a constant record, whose value a write also sets, or of its own.
class ScalarSourceAdaptor : public GenericWaveformAdaptor {
public:
    ScalarSourceAdaptor(SnipletContext* context, WfmFacade* waveform);
    ScalarSourceAdaptor(SnipletContext* context, double value);
    ScalarSourceAdaptor(SnipletContext* context, ScalarSourceAdaptor& other);
    double getValue() override { return dValue; }
    GenericResourceAdaptor* setValue(double value) override;

private:
    double dValue;
};

// The largest adaptor the pool holds.
constexpr size_t MATHMEAS_LARGEST_ADAPTOR = [] {
    size_t sizes[] = {sizeof(VectorSourceAdaptor), sizeof(NormalizedFloatVectorAdaptor), sizeof(PixmapSourceAdaptor),
                      sizeof(MeasurementSourceAdaptor), sizeof(MeasurementResultAdaptor),
                      sizeof(ScalarSourceAdaptor)};
    size_t largest = 0;
    for (size_t s : sizes)
        largest = s > largest ? s : largest;
    return largest;
}();

// Null for a null waveform; otherwise the adaptor for its record kind from the
// context's pool, appended to the context's list when append is non-zero.
GenericResourceAdaptor* Mathmeas_Create_Adaptor(SnipletContext& sc, WfmFacade* pwf, unsigned char append);
