// The pulse trigger types of the main event: glitch, runt, width, timeout and
// transition. Each model reads its pulse record and the shared pulse source, owns
// its level models (runt and transition: a high and a low threshold) and is read
// by its hardware implementor through its own interface.
#pragma once
#include <cstdint>

#include "trigger/trigger_level.h"
#include "trigger/trigger_type.h"

using PulseGlitchInfo = TrigGlitchRecord;
using PulseRuntInfo = TrigRuntRecord;
using PulseWidthInfo = TrigWidthRecord;
using PulseTimeoutInfo = TrigTimeoutRecord;
using PulseTransitionInfo = TrigTransitionRecord;

// ---- model interfaces (slots in the implementors' reading order)

class IPGTypeModel : public virtual ITriggerType {
public:
    // Answered from the source record that is attached separately, while the other settings come
    // from the glitch record.
    virtual uint32_t getSource() = 0;
    virtual uint32_t getFilter() = 0;
    virtual float getWidth() = 0;
    virtual uint32_t getPolarity() = 0;
    // Gives the implementor the AbstractTriggerType side of the model without a cross-cast. The
    // other four interfaces offer the same way out.
    virtual AbstractTriggerType* asAbstractTriggerType() = 0;
};

// Has a when condition where the glitch interface has a filter, and is otherwise read alike.
class IPRTypeModel : public virtual ITriggerType {
public:
    virtual uint32_t getSource() = 0;
    virtual uint32_t getWhen() = 0;
    virtual float getWidth() = 0;
    virtual uint32_t getPolarity() = 0;
    virtual AbstractTriggerType* asAbstractTriggerType() = 0;
};

class IPWTypeModel : public virtual ITriggerType {
public:
    virtual uint32_t getSource() = 0;
    virtual uint32_t getWhen() = 0;
    // The width condition has two bounds, whereas the other pulse interfaces carry a single time
    // or width.
    virtual float getHighLimit() = 0;
    virtual float getLowLimit() = 0;
    virtual uint32_t getPolarity() = 0;
    virtual AbstractTriggerType* asAbstractTriggerType() = 0;
};

class IPTTypeModel : public virtual ITriggerType {
public:
    virtual uint32_t getSource() = 0;
    // The model takes this time from the record field called width.
    virtual float getTime() = 0;
    virtual uint32_t getPolarity() = 0;
    virtual AbstractTriggerType* asAbstractTriggerType() = 0;
};

// Also the face the communication AMI model shows the transition implementor.
class IPNTypeModel : public virtual ITriggerType {
public:
    virtual uint32_t getSource() = 0;
    // Together with getTime() this gives the time condition; a communication model answers it with
    // a fixed code, while PNTypeModel reads its record.
    virtual uint32_t getWhen() = 0;
    virtual float getTime() = 0;
    virtual uint32_t getPolarity() = 0;
    // The model's own share of the trigger's time skew, in seconds.
    virtual double getTimeSkew() = 0;
    virtual AbstractTriggerType* asAbstractTriggerType() = 0;
};

// ---- implementor interfaces and bases

#define MVL_PULSE_IMPLEMENTOR(X)                                                              \
    class IP##X##Implementor : public virtual ITriggerTypeImplementor {                       \
    public:                                                                                   \
        virtual void attachToModel(IP##X##TypeModel* model) = 0;                              \
        virtual ITriggerTypeImplementor* asITriggerTypeImplementor() = 0;                     \
    };                                                                                        \
    class P##X##Implementor : public TriggerTypeImplementor, public virtual IP##X##Implementor { \
    public:                                                                                   \
        void attachToModel(IP##X##TypeModel* modelArg) override { model = modelArg; }         \
        ITriggerTypeImplementor* asITriggerTypeImplementor() override { return this; }        \
        IP##X##TypeModel* getModel() const { return model; }                                  \
        void hookup() override { TriggerTypeImplementor::hookup(); }                          \
        void activate() override { TriggerTypeImplementor::activate(); }                      \
        void deactivate() override { TriggerTypeImplementor::deactivate(); }                  \
        void update() override { TriggerTypeImplementor::update(); }                          \
        void modelChanged() override { TriggerTypeImplementor::modelChanged(); }              \
        IImplementor* asDispatched() override { return TriggerTypeImplementor::asDispatched(); } \
                                                                                              \
    private:                                                                                  \
        IP##X##TypeModel* model = nullptr;                                                    \
    };

// Each use defines two classes by pasting the letter into the names: G gives the interface
// IPGImplementor and the base PGImplementor, which refers to IPGTypeModel. The model interface
// must therefore be declared above. In each base the model pointer is null until attachToModel(),
// which the model's setPulseImplementor() calls.
MVL_PULSE_IMPLEMENTOR(G)
MVL_PULSE_IMPLEMENTOR(R)
MVL_PULSE_IMPLEMENTOR(W)
MVL_PULSE_IMPLEMENTOR(T)
MVL_PULSE_IMPLEMENTOR(N)
#undef MVL_PULSE_IMPLEMENTOR

// ---- models

// What every pulse model shares: the type identifier, the source record and the
// ITriggerType plumbing.
class PulseTypeModelBase : public AbstractTriggerType {
public:
    // Stores the pointer, not the value, so the record must outlive the model; null is an
    // assertion.
    void attachToSource(AnEnumInfo* sourceArg);
    int32_t getTypeId() override;
    // Names the base class body explicitly, as do the forwards below, so the call cannot return to
    // this override.
    void activate() override { AbstractTriggerType::activate(); }
    void deactivate() override { AbstractTriggerType::deactivate(); }
    double timeSkew() override { return AbstractTriggerType::timeSkew(); }
    int32_t timeInterpolator() override { return AbstractTriggerType::timeInterpolator(); }
    void setOwner(TriggerEvent* owner) override { AbstractTriggerType::setOwner(owner); }

protected:
    // Reads the record at each call, so a new source shows up without attaching again. A source
    // must have been attached before.
    uint32_t sourceCode() const { return source->value; }
    AnEnumInfo* source = nullptr;
};

// Glitch, width and timeout: one level model on the main trigger level.
class PulseSingleLevelModel : public PulseTypeModelBase {
public:
    // Makes this type the owner of the level model. Needed before hookup, activation or an init-50
    // request, all of which call through the pointer unchecked.
    void setLevelModel(TriggerLevelModel* levelModel);
    void doInit50() override;
    TriggerLevelModel* levelModel() const { return level; }

protected:
    // Called by the hookup() of each derived type with its own record, which must be attached by
    // then because the pointer is passed as it is at that moment.
    void hookupRecords(void* record);
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;
    // Passes each delivered change on to the level model after the base class reaction; the
    // timeout type replaces this to insert a step.
    void doDataChanged() override;
    TriggerLevelModel* level = nullptr;
};

// Runt and transition: a high (delayed set) and a low (main set) threshold.
class PulseThresholdModel : public PulseTypeModelBase {
public:
    // High first, low second. Nothing compares the two levels, so swapped arguments would go
    // unnoticed here.
    void setThresholdModel(TriggerLevelModel* high, TriggerLevelModel* low);
    // Types with two thresholds do not react to an init-50 request through this method.
    void doInit50() override {}
    TriggerLevelModel* highThreshold() const { return high; }
    TriggerLevelModel* lowThreshold() const { return low; }

protected:
    // Subscribes to the given record and to the source, then hooks up the high and the low
    // threshold.
    void hookupRecords(void* record);
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;
    TriggerLevelModel* high = nullptr;
    TriggerLevelModel* low = nullptr;
};

// Adds only the glitch record to the single-level base; activation, data changes and init-50 are
// inherited unchanged.
class PGTypeModel : public PulseSingleLevelModel, public virtual IPGTypeModel {
public:
    void attachToInfo(PulseGlitchInfo* infoArg);
    virtual void setPulseImplementor(IPGImplementor* impl);
    // Hands over the pointer held right now, so attachToInfo() must come first. The other four
    // models hook up in the same way.
    void hookup() override { hookupRecords(info); }
    uint32_t getSource() override { return sourceCode(); }
    uint32_t getFilter() override { return info->filter; }
    float getWidth() override { return info->width; }
    uint32_t getPolarity() override { return info->polarity; }
    AbstractTriggerType* asAbstractTriggerType() override { return this; }

private:
    PulseGlitchInfo* info = nullptr;
};

// Inherits no reaction of the thresholds to a data change, unlike the transition type, which
// shares its base class.
class PRTypeModel : public PulseThresholdModel, public virtual IPRTypeModel {
public:
    void attachToInfo(PulseRuntInfo* infoArg);
    virtual void setPulseImplementor(IPRImplementor* impl);
    void hookup() override { hookupRecords(info); }
    uint32_t getSource() override { return sourceCode(); }
    uint32_t getWhen() override { return info->when; }
    float getWidth() override { return info->width; }
    uint32_t getPolarity() override { return info->polarity; }
    AbstractTriggerType* asAbstractTriggerType() override { return this; }

private:
    PulseRuntInfo* info = nullptr;
};

// Behaves like the glitch type in all but its record, which holds a when condition with an upper
// and a lower limit.
class PWTypeModel : public PulseSingleLevelModel, public virtual IPWTypeModel {
public:
    void attachToInfo(PulseWidthInfo* infoArg);
    virtual void setPulseImplementor(IPWImplementor* impl);
    void hookup() override { hookupRecords(info); }
    uint32_t getSource() override { return sourceCode(); }
    uint32_t getWhen() override { return info->when; }
    // The limits are passed on as they are in the record, without a check that high lies above
    // low.
    float getHighLimit() override { return info->highLimit; }
    float getLowLimit() override { return info->lowLimit; }
    uint32_t getPolarity() override { return info->polarity; }
    AbstractTriggerType* asAbstractTriggerType() override { return this; }

private:
    PulseWidthInfo* info = nullptr;
};

// The only single-level type whose allocation rule depends on a setting, which is why it overrides
// both activation and the data change reaction.
class PTTypeModel : public PulseSingleLevelModel, public virtual IPTTypeModel {
public:
    void attachToInfo(PulseTimeoutInfo* infoArg);
    virtual void setPulseImplementor(IPTImplementor* impl);
    void hookup() override { hookupRecords(info); }
    uint32_t getSource() override { return sourceCode(); }
    // The record calls the timeout width; the interface offers it as a time.
    float getTime() override { return info->width; }
    uint32_t getPolarity() override { return info->polarity; }
    AbstractTriggerType* asAbstractTriggerType() override { return this; }
    // An either-polarity timeout takes its comparator from the delayed set.
    void refreshAllocationRule();

protected:
    // Replaces the inherited step in order to set the allocation rule before the level is
    // activated.
    void doEarlyActivate() override;
    void doDataChanged() override;

private:
    PulseTimeoutInfo* info = nullptr;
};

// Adds to the two-threshold base a reaction to data changes, so that both thresholds re-check when
// the record or the source changes.
class PNTypeModel : public PulseThresholdModel, public virtual IPNTypeModel {
public:
    void attachToInfo(PulseTransitionInfo* infoArg);
    virtual void setPulseImplementor(IPNImplementor* impl);
    void hookup() override { hookupRecords(info); }
    uint32_t getSource() override { return sourceCode(); }
    uint32_t getWhen() override { return info->when; }
    float getTime() override { return info->time; }
    uint32_t getPolarity() override { return info->polarity; }
    // A plain transition trigger contributes no skew. Other models behind the same interface can:
    // the AMI model answers five bit times for its eye diagram.
    double getTimeSkew() override { return 0.0; }
    AbstractTriggerType* asAbstractTriggerType() override { return this; }

protected:
    void doDataChanged() override;

private:
    PulseTransitionInfo* info = nullptr;
};
