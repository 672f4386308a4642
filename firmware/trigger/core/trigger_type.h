// Trigger type models and their hardware implementors. A type model watches the
// setting records of one trigger type and tells its implementor, through a
// dispatched wrapper, when the type is switched on, off or changed; the wrapper
// runs the implementor later in the same consumer pass (off 1, on 4, update 5).
// Each trigger event owns one type (or a tree of selectors) and answers for it.
#pragma once
#include <cstdint>

#include "mapper/dispatched_implementor.h"
#include "mapper/implementor.h"
#include "mapper/rtl_model.h"

class TriggerEvent;

// Trigger event sequence identifiers and the edge family's type identifier.
constexpr int32_t TRIG_SEQ_MAIN = 45;
constexpr int32_t TRIG_SEQ_DELAYED = 46;
constexpr int32_t TRIG_TYPE_EDGE = 47;
// Published whenever a type is switched on or its settings change; the timebase
// places the trigger again on it.
constexpr int32_t TRIGGER_CHANGE_NOTICE = 0x300000;

class ITriggerType : public virtual IModel {
public:
    virtual double timeSkew() = 0;
    virtual int32_t timeInterpolator() = 0;
    virtual void setOwner(TriggerEvent* owner) = 0;
    virtual void doInit50() = 0;
};

class ITriggerTypeImplementor : public virtual IImplementor {
public:
    virtual double timeSkew() = 0;
    virtual int32_t timeInterpolator() = 0;
};

// Base of every trigger type model.
class AbstractTriggerType : public RtlModel, public virtual ITriggerType {
public:
    virtual int32_t getTypeId() = 0;
    virtual uint32_t getCoupling();
    virtual uint32_t getSlope();

    double timeSkew() override;
    int32_t timeInterpolator() override;
    void setOwner(TriggerEvent* ownerArg) override { owner = ownerArg; }
    void doInit50() override {}

    // Until hookup the model drives the implementor itself; hookup puts a
    // dispatched wrapper in between.
    void setImplementor(ITriggerTypeImplementor* implementorArg);
    void hookup() override;
    void activate() override { RtlModel::activate(); }
    void deactivate() override { RtlModel::deactivate(); }
    int32_t getSequenceId() const;
    TriggerEvent* getOwner() const { return owner; }
    // Runs the implementor's update now, not through the wrapper: for the init-50
    // pass (priority 7), when a level search has left the trigger hardware its own way.
    void reprogramHardware();

protected:
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;
    void doDataChanged() override;

private:
    TriggerEvent* owner = nullptr;
    ITriggerTypeImplementor* implementor = nullptr;
    IImplementor* driven = nullptr;
};

// Base of the hardware implementors: no callers of its own (the wrapper has them),
// so its IModel and IImplementor calls run the hardware steps at once.
class TriggerTypeImplementor : public virtual ITriggerTypeImplementor {
public:
    void hookup() override {}
    void activate() override { doActivate(); }
    void deactivate() override { doDeactivate(); }
    void update() override { doUpdate(); }
    void modelChanged() override { doUpdate(); }
    IImplementor* asDispatched() override;

protected:
    virtual void doActivate() {}
    virtual void doDeactivate() {}
    virtual void doUpdate() {}
};

class DispatchedTrigImpl : public DispatchedImplementor, public virtual ITriggerTypeImplementor {
public:
    explicit DispatchedTrigImpl(ITriggerTypeImplementor* targetArg)
        : DispatchedImplementor(targetArg), trigTarget(targetArg)
    {
    }
    double timeSkew() override { return trigTarget->timeSkew(); }
    int32_t timeInterpolator() override { return trigTarget->timeInterpolator(); }

protected:
    // An update of an active implementor moves the trigger: the timebase looks again.
    void doEarlyUpdate() override;

private:
    ITriggerTypeImplementor* trigTarget;
};

// Follows one enumerator record and keeps the subtype it names active. A code that
// is neither a subtype nor a code known to have no model is an assertion; a known
// code without a model selects none, with a log line.
class TriggerTypeSelector : public RtlModel, public virtual ITriggerType {
public:
    explicit TriggerTypeSelector(const uint32_t* codeRecord);
    void addSubtype(uint32_t code, ITriggerType* subtype);
    // A code known to the settings whose type the trigger system has no model for.
    void addUnbuiltCode(uint32_t code);

    void hookup() override;
    void activate() override { RtlModel::activate(); }
    void deactivate() override { RtlModel::deactivate(); }
    double timeSkew() override;
    int32_t timeInterpolator() override;
    void setOwner(TriggerEvent* owner) override;
    void doInit50() override;
    ITriggerType* selected() const { return current; }

protected:
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;
    void doDataChanged() override;

private:
    ITriggerType* lookup(uint32_t code);
    static constexpr int32_t MAX_SUBTYPES = 8;
    const uint32_t* code;
    uint32_t codes[MAX_SUBTYPES] = {};
    ITriggerType* subtypes[MAX_SUBTYPES] = {};
    int32_t subtypeCount = 0;
    uint32_t unbuilt[MAX_SUBTYPES] = {};
    int32_t unbuiltCount = 0;
    ITriggerType* current = nullptr;
    uint32_t currentCode = 0;
};
