// Resource adaptors: how code bodies reach sources, targets and stack values.
// Adaptors come from a memory partition, whose identifier sits in the word
// ahead of the object (null: the system partition), so that a run's adaptors
// vanish with the pool it resets. The least form adapts scalar records and
// normalised float vector records.
#pragma once
#include <cstddef>
#include <cstdint>

#include "memPartLib.h"

class WfmFacade;
class SnipletContext;
class Conversions_Strategy;
class GenericSamplePtr;
template <typename T>
class SamplePtr;
class MaskProxy;
enum MathMeas_MeasName : int32_t;

class GenericResourceAdaptor {
public:
    static void* operator new(size_t size, PART_ID partition);
    static void operator delete(void* object);
    // Only for a constructor that throws (none does).
    static void operator delete(void* object, PART_ID) { operator delete(object); }

    GenericResourceAdaptor() = default;
    virtual ~GenericResourceAdaptor() = default;
    // The base versions are internal faults: each adaptor overrides what it supports.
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
    virtual GenericResourceAdaptor* doMeasurement(MathMeas_MeasName name, GenericResourceAdaptor* reference);
    virtual int32_t maskCount(MaskProxy& mask);
    virtual void setRecordAccessInfo(unsigned char mode, uint32_t record);
};

// One value of the value stack: a double or a pointer in one 8-byte field.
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

class GenericWaveformAdaptor : public GenericResourceAdaptor {
public:
    explicit GenericWaveformAdaptor(WfmFacade* header) : pwfHeader(header) {}
    WfmFacade* pwfWfmFacadeGet() override { return pwfHeader; }
    Conversions_Strategy* pconvConversionGet() override { return nullptr; }

protected:
    WfmFacade* pwfHeader;
};

class ScalarSourceAdaptor : public GenericWaveformAdaptor {
public:
    explicit ScalarSourceAdaptor(WfmFacade* header);
    double getValue() override { return dValue; }
    GenericResourceAdaptor* setValue(double value) override;
    // A scalar has no records to move between.
    void setRecordAccessInfo(unsigned char, uint32_t) override {}

private:
    double dValue;
};

// A float record of scale 1 and offset 0, read and written at the run's sample
// index through its conversion strategy and units cursor, both from the
// context's pool.
class NormalizedFloatVectorAdaptor : public GenericWaveformAdaptor {
public:
    NormalizedFloatVectorAdaptor(SnipletContext* context, WfmFacade* header);
    ~NormalizedFloatVectorAdaptor() override;
    double getValue() override;
    GenericResourceAdaptor* setValue(double value) override;
    void* pvBaseAddressGet() override;
    Conversions_Strategy* pconvConversionGet() override { return pconv; }
    GenericSamplePtr* pSamplePtrGet() override;
    // Points strategy and cursor at one record (frame) of the waveform.
    void setRecordAccessInfo(unsigned char mode, uint32_t record) override;

private:
    SnipletContext* pContext;
    Conversions_Strategy* pconv;
    SamplePtr<double>* psp;
};

// A record that histogram or pixmap accumulation writes: its counts through its
// conversion strategy, which comes from the context's pool.
class AccumulationTargetAdaptor : public GenericWaveformAdaptor {
public:
    AccumulationTargetAdaptor(SnipletContext* context, WfmFacade* header);
    ~AccumulationTargetAdaptor() override;
    void* pvBaseAddressGet() override;
    Conversions_Strategy* pconvConversionGet() override { return pconv; }
    void setRecordAccessInfo(unsigned char mode, uint32_t record) override;

private:
    Conversions_Strategy* pconv;
};

// The largest adaptor the pool holds; a vector adaptor's strategy and cursor
// come from the pool beside it.
constexpr size_t MATHMEAS_LARGEST_ADAPTOR =
    sizeof(NormalizedFloatVectorAdaptor) > sizeof(ScalarSourceAdaptor)
        ? (sizeof(NormalizedFloatVectorAdaptor) > sizeof(AccumulationTargetAdaptor) ? sizeof(NormalizedFloatVectorAdaptor)
                                                                                    : sizeof(AccumulationTargetAdaptor))
        : sizeof(ScalarSourceAdaptor);

// Null for a null header; otherwise an adaptor from the context's pool for the
// header's data type, appended to the context's table when append is set.
GenericResourceAdaptor* Mathmeas_Create_Adaptor(SnipletContext& context, WfmFacade* header, int append);

// What the run needs of the sources against the target: the mask of target-header
// changes (0x2000 alone: nothing to compute), and applying it. The least form
// reports no change and applies nothing; tests set their own.
typedef uint32_t (*MathMeasCharacterizeSourceFn)(SnipletContext& context);
typedef void (*MathMeasCharacterizeTargetFn)(SnipletContext& context, uint32_t mask);
uint32_t characterizeSourceHeader(SnipletContext& context);
void characterizeTargetHeader(SnipletContext& context, uint32_t mask);
// Null restores the least form's.
void mathmeasSetCharacterizers(MathMeasCharacterizeSourceFn source, MathMeasCharacterizeTargetFn target);
