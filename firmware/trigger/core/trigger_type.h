// Trigger type models and their hardware implementors. A type model watches the
// setting records of one trigger type and tells its implementor, through a
// dispatched wrapper, when the type is switched on, off or changed; the wrapper
// runs the implementor later in the same consumer pass (off 1, on 4, update 5).
// Each trigger event owns one type (or a tree of selectors) and answers for it.
#pragma once
#include <cstdint>
#include <vector>

#include "mapper/dispatched_implementor.h"
#include "mapper/implementor.h"
#include "mapper/rtl_model.h"
#include "rw/tphdict.h"
#include "trigger/trigger_records.h"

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
    ITriggerTypeImplementor* getImplementor() const { return implementor; }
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

    // Seconds a trigger source lags on the main event, on the delayed event, and
    // through its vertical path alone (the channels' current path skews subtracted).
    static double skewForSource(uint32_t source);
    static double skewForDelaySource(uint32_t source);
    static double skewForQuickSource(uint32_t source);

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

// Keeps the subtype that a selection record names (subtypes keyed by the shared
// integer objects) and forwards the type operations to it. A selection change
// reacts at priority 0: the old subtype is switched off and the new one on in the
// same pass. Until the first selection value arrives the most recently added
// subtype answers, and an activation waits for the value. A value that is no key
// is an assertion failure, unless it was registered as a code without a model
// (then none is selected, with a log line).
class TriggerTypeSelector : public virtual ITriggerType {
public:
    explicit TriggerTypeSelector(int32_t bucketCount);
    // The same with five buckets, attached to the record whose value is given.
    explicit TriggerTypeSelector(const uint32_t* selectionValue);
    ~TriggerTypeSelector() override;   // never destroyed: asserts

    void attachToInfo(const AnEnumInfo* info);
    void addSubtype(uint32_t key, ITriggerType* subtype) { addSubsystem(key, subtype); }
    void addSubsystem(uint32_t key, ITriggerType* subtype);
    // A code known to the settings whose type the trigger system has no model for.
    void addUnbuiltCode(uint32_t code);
    // The subtype of a key (null for none) and the number of keys, for the shell
    // and the tests; the unbuilt codes are not keys.
    ITriggerType* subtypeOf(uint32_t key) const;
    int32_t keyCount() const { return static_cast<int32_t>(subsystems.entries()); }
    bool isUnbuiltCode(uint32_t code) const;

    // The key of the selected subtype (0 before the first selection or with none).
    uint32_t getSelection() const;
    ITriggerType* getSelectedType() const { return selectedType; }
    // The subtype a selection value chose: none before the first value.
    ITriggerType* selected() const { return awaitingFirst ? nullptr : selectedType; }
    bool isActive() const { return active != 0; }
    void refreshSelection();
    // The selection record changed (priority 0).
    void dataChanged();

    void hookup() override;
    void activate() override;
    void deactivate() override;
    double timeSkew() override;
    int32_t timeInterpolator() override;
    void setOwner(TriggerEvent* owner) override;
    void doInit50() override;

private:
    // Keyed by the shared integer cells (equal values, one key).
    RWTPtrHashDictionary<long, ITriggerType> subsystems;
    std::vector<uint32_t> unbuilt;
    uint8_t active = 0;
    uint8_t awaitingFirst = 1;
    const uint32_t* selection = nullptr;
    ITriggerType* selectedType = nullptr;
    const long* selectedKey = nullptr;
};
