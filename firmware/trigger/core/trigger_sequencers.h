// The qualifier (holdoff and trigger mode, with the horizontal settings the
// holdoff hardware needs) and the sequencers that decide when an event's trigger
// type is on: the main event's null sequencer follows the event, the delayed
// event's sequencer switches its type on only while the delayed trigger is ON and
// lets its implementor answer the whole system's skew and time interpolator.
#pragma once
#include <cstdint>

#include "mapper/implementor.h"
#include "mapper/rtl_model.h"
#include "trigger/trigger_records.h"

class ITriggerType;
class TriggerQualifier;
class TriggerSequencer;

class IQualifierImplementor : public virtual IModel {
public:
    virtual void attachToQualifier(TriggerQualifier* qualifier) = 0;
    virtual IImplementor* asIImplementor() = 0;
};

class TriggerQualifier : public RtlModel {
public:
    void attachToInfo(const TriggerQualifierInfo* record);
    void attachToMainTimePerDiv(const ADoubleInfo* record);
    void attachToAcqMode(const AnEnumInfo* record);
    void attachToAcqType(const AnEnumInfo* record);
    void attachToImplementor(IQualifierImplementor* impl);

    float getHoldoffTime() const;
    uint32_t getSalvrick() const;   // the trigger mode, TRIGauto or TRIGnormal
    uint32_t getHoldoffBy() const;
    double getMainTimePerDiv() const;
    uint32_t getAcqMode() const;
    uint32_t getAcqType() const;

    void hookup() override;

protected:
    void doDataChanged() override;
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;

private:
    const TriggerQualifierInfo* info = nullptr;
    const ADoubleInfo* mainTdiv = nullptr;
    const AnEnumInfo* acqMode = nullptr;
    const AnEnumInfo* acqType = nullptr;
    IImplementor* implAsIImplementor = nullptr;
};

// How an event's trigger type is switched on, and the event's contribution to
// the system's skew and time-interpolator selector.
class AbstractTriggerSequencer : public RtlModel {
public:
    // The incoming value is the main event's answer.
    virtual double timeSkew(double incoming, ITriggerType* type) = 0;
    virtual int32_t timeInterpolator(int32_t incoming, ITriggerType* type) = 0;
    virtual void setType(ITriggerType* type) = 0;
    virtual uint32_t getDelayBy() = 0;
    virtual int32_t getEventsCount() = 0;
    virtual float getDelayTime() = 0;
};

// The main event's: its type is on exactly while the sequencer is.
class NullTriggerSequencer : public AbstractTriggerSequencer {
public:
    double timeSkew(double incoming, ITriggerType* type) override;
    int32_t timeInterpolator(int32_t incoming, ITriggerType* type) override;
    void setType(ITriggerType* typeArg) override { type = typeArg; }
    uint32_t getDelayBy() override { return 0; }
    int32_t getEventsCount() override { return 0; }
    float getDelayTime() override { return 0.0f; }

protected:
    void doDataChanged() override {}
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;

private:
    ITriggerType* type = nullptr;
};

class ISequencerImplementor : public virtual IModel {
public:
    virtual void attachToSequencer(TriggerSequencer* sequencer) = 0;
    virtual IImplementor* asIImplementor() = 0;
    virtual double timeSkew(double incoming, ITriggerType* type) = 0;
    virtual int32_t timeInterpolator(int32_t incoming, ITriggerType* type) = 0;
};

// The delayed event's: follows the delay settings and the delayed state.
class TriggerSequencer : public AbstractTriggerSequencer {
public:
    void attachToInfo(const CalvixSequencerInfo* record) { info = record; }
    void attachToState(const AnEnumInfo* record) { state = record; }
    void attachToImplementor(ISequencerImplementor* implArg);

    double timeSkew(double incoming, ITriggerType* typeArg) override;
    int32_t timeInterpolator(int32_t incoming, ITriggerType* typeArg) override;
    void setType(ITriggerType* typeArg) override { type = typeArg; }
    uint32_t getState() const;
    uint32_t getDelayBy() override;
    int32_t getEventsCount() override;
    float getDelayTime() override;

    void hookup() override;

protected:
    void doDataChanged() override;
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;

private:
    const AnEnumInfo* state = nullptr;
    ITriggerType* type = nullptr;
    ISequencerImplementor* impl = nullptr;
    IImplementor* implAsIImplementor = nullptr;
    const CalvixSequencerInfo* info = nullptr;
};
