// The logic trigger types of the main event: pattern, state and setup/hold. The
// pattern and state models hold four channel threshold models each (the channels'
// logic comparators); setup/hold a clock level (main set) and a data level
// (delayed set). A logic record change reaches only the implementor.
#pragma once
#include <cstdint>

#include "trigger/trigger_level.h"
#include "trigger/trigger_type.h"

using LogicCommonInfo = TrigLogicCommonRecord;
using LogicPatternInfo = TrigPatternRecord;
using LogicStateInfo = TrigStateRecord;
using LogicSetupAndHoldInfo = TrigSetHoldRecord;

// Sizes the threshold array and, through the macro in the source file, bounds the index that
// setLevelModel() accepts.
constexpr int32_t LOGIC_CHANNELS = 4;   // MAXACQWFM

// What a pattern implementor may read. The virtual base lets a model that combines this interface
// with other virtual paths to ITriggerType keep a single such subobject.
class ILPTypeModel : public virtual ITriggerType {
public:
    virtual uint32_t getFunction() = 0;
    virtual uint32_t getWhen() = 0;
    virtual float getLessLimit() = 0;
    virtual float getMoreLimit() = 0;
    // WFMch1..WFMch4; any other code is an assertion.
    virtual uint32_t getChanInput(uint32_t channel) = 0;
};

// Differs from the pattern interface in having no time limits but a sequence id and a clock
// polarity.
class ILSTypeModel : public virtual ITriggerType {
public:
    virtual int32_t getSequenceId() = 0;
    virtual uint32_t getFunction() = 0;
    virtual uint32_t getWhen() = 0;
    // WFMch1..WFMch3: channel 4 is the clock (getClockPolarity).
    virtual uint32_t getChanInput(uint32_t channel) = 0;
    // Answered from the state record's channel 4 entry, which getChanInput() refuses to give out.
    virtual uint32_t getClockPolarity() = 0;
};

class ILSHTypeModel : public virtual ITriggerType {
public:
    virtual int32_t getSequenceId() = 0;
    virtual uint32_t getClockEdge() = 0;
    virtual float getHoldTime() = 0;
    virtual float getSetupTime() = 0;
    virtual uint32_t getClockSource() = 0;
    virtual uint32_t getDataSource() = 0;
    // Leads from the interface to the model's AbstractTriggerType side, a sideways step between
    // base classes that a static_cast cannot make.
    virtual AbstractTriggerType* asAbstractTriggerType() = 0;
};

class ILPImplementor : public virtual ITriggerTypeImplementor {
public:
    // Called by the model's setLogicImplementor() before the implementor is installed in the
    // model.
    virtual void attachToModel(ILPTypeModel* model) = 0;
};

class ILSImplementor : public virtual ITriggerTypeImplementor {
public:
    virtual void attachToModel(ILSTypeModel* model) = 0;
};

class ILSHImplementor : public virtual ITriggerTypeImplementor {
public:
    virtual void attachToModel(ILSHTypeModel* model) = 0;
    virtual ITriggerTypeImplementor* asITriggerTypeImplementor() = 0;
};

// Implementor bases: hold the model; the hardware implementors derive from them.
class LogicImplementorBase : public TriggerTypeImplementor {
public:
    // The qualified call runs the base class body directly and cannot come back into this
    // override. The same holds for the forwards below.
    void hookup() override { TriggerTypeImplementor::hookup(); }
    void activate() override { TriggerTypeImplementor::activate(); }
    void deactivate() override { TriggerTypeImplementor::deactivate(); }
    void update() override { TriggerTypeImplementor::update(); }
    void modelChanged() override { TriggerTypeImplementor::modelChanged(); }
    IImplementor* asDispatched() override { return TriggerTypeImplementor::asDispatched(); }
};

class LPImplementor : public LogicImplementorBase, public virtual ILPImplementor {
public:
    void attachToModel(ILPTypeModel* modelArg) override { model = modelArg; }
    ILPTypeModel* getModel() const { return model; }
    // Reads through the model pointer, so attachToModel() must have been called first. The value
    // is fetched anew at each call and never cached here.
    uint32_t getWhen() const { return model->getWhen(); }
    uint32_t getFunction() const { return model->getFunction(); }

private:
    ILPTypeModel* model = nullptr;
};

class LSImplementor : public LogicImplementorBase, public virtual ILSImplementor {
public:
    void attachToModel(ILSTypeModel* modelArg) override { model = modelArg; }
    ILSTypeModel* getModel() const { return model; }
    uint32_t getWhen() const { return model->getWhen(); }
    uint32_t getFunction() const { return model->getFunction(); }

private:
    ILSTypeModel* model = nullptr;
};

// Has no shortcut getters like its two siblings; derived classes read their settings through
// getModel().
class LSHImplementor : public LogicImplementorBase, public virtual ILSHImplementor {
public:
    void attachToModel(ILSHTypeModel* modelArg) override { model = modelArg; }
    ITriggerTypeImplementor* asITriggerTypeImplementor() override { return this; }
    ILSHTypeModel* getModel() const { return model; }

private:
    ILSHTypeModel* model = nullptr;
};

// Pattern and state: four channel thresholds, activated and deactivated with the type.
class LogicThresholdTypeModel : public AbstractTriggerType {
public:
    // Makes this type the owner of the level model and stores it in slot i, 0 to 3; a null model
    // is an assertion.
    void setLevelModel(TriggerLevelModel* lev, int32_t i);
    // The index is not checked here, and a slot that has not been set yet gives null.
    TriggerLevelModel* thresholdModel(int32_t i) const { return thresholds[i]; }
    int32_t getTypeId() override;
    void activate() override { AbstractTriggerType::activate(); }
    void deactivate() override { AbstractTriggerType::deactivate(); }
    double timeSkew() override { return AbstractTriggerType::timeSkew(); }
    int32_t timeInterpolator() override { return AbstractTriggerType::timeInterpolator(); }
    void setOwner(TriggerEvent* owner) override { AbstractTriggerType::setOwner(owner); }
    // Empty on purpose of the interface: an init-50 request changes no level through this type.
    void doInit50() override {}

protected:
    // Untyped so that both derived types can pass their own record next to the common one.
    void hookupRecords(void* first, void* second);
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;
    // Filled one by one through setLevelModel(). Hookup, activation and deactivation run over all
    // four, so none may still be null by then.
    TriggerLevelModel* thresholds[LOGIC_CHANNELS] = {};
    // Set by the attachToInfo() overload of the derived type; holds the function and the inputs of
    // channels 1 to 3 for pattern and state alike.
    LogicCommonInfo* common = nullptr;
};

// Combines two records: the logic function comes from the common one, the time condition and the
// channel 4 input from the pattern one. Both attachToInfo() overloads must therefore be called, in
// either order, before hookup() or a getter.
class LPTypeModel : public LogicThresholdTypeModel, public virtual ILPTypeModel {
public:
    void attachToInfo(LogicPatternInfo* i);
    void attachToInfo(LogicCommonInfo* i);
    virtual void setLogicImplementor(ILPImplementor* impl);
    void hookup() override { hookupRecords(common, pattern); }
    uint32_t getFunction() override { return common->function; }
    uint32_t getWhen() override { return pattern->when; }
    float getLessLimit() override { return pattern->lessLimit; }
    float getMoreLimit() override { return pattern->moreLimit; }
    uint32_t getChanInput(uint32_t channel) override;

private:
    LogicPatternInfo* pattern = nullptr;
};

// Built like the pattern model, but channel 4 acts as the clock, so its input setting is reported
// as a polarity.
class LSTypeModel : public LogicThresholdTypeModel, public virtual ILSTypeModel {
public:
    void attachToInfo(LogicStateInfo* LSinfo);
    void attachToInfo(LogicCommonInfo* LCinfo);
    virtual void setLogicImplementor(ILSImplementor* impl);
    void hookup() override { hookupRecords(common, state); }
    // Names the base class version, which settles the sequence id for the interface too.
    int32_t getSequenceId() override { return AbstractTriggerType::getSequenceId(); }
    uint32_t getFunction() override { return common->function; }
    uint32_t getWhen() override { return state->when; }
    uint32_t getChanInput(uint32_t channel) override;
    uint32_t getClockPolarity() override { return state->ch4Input; }

private:
    LogicStateInfo* state = nullptr;
};

// Stands apart from the four-threshold types: it has just two level models, and which channels
// they watch is given by two separate source records.
class LSHTypeModel : public AbstractTriggerType, public virtual ILSHTypeModel {
public:
    void attachToInfo(LogicSetupAndHoldInfo* i);
    virtual void setLogicImplementor(ILSHImplementor* impl);
    // Clock first, data second; both are checked before either is stored or given its owner.
    void setLevelModel(TriggerLevelModel* clock, TriggerLevelModel* data);
    void attachToSources(AnEnumInfo* clock, AnEnumInfo* data);
    TriggerLevelModel* clockLevelModel() const { return clockLevel; }
    TriggerLevelModel* dataLevelModel() const { return dataLevel; }

    void hookup() override;
    void activate() override { AbstractTriggerType::activate(); }
    void deactivate() override { AbstractTriggerType::deactivate(); }
    double timeSkew() override { return AbstractTriggerType::timeSkew(); }
    int32_t timeInterpolator() override { return AbstractTriggerType::timeInterpolator(); }
    void setOwner(TriggerEvent* owner) override { AbstractTriggerType::setOwner(owner); }
    void doInit50() override {}
    int32_t getTypeId() override;
    int32_t getSequenceId() override { return AbstractTriggerType::getSequenceId(); }
    // This and the two getters after it read the record at the time of the call, so info must be
    // attached beforehand.
    uint32_t getClockEdge() override { return info->clockEdge; }
    float getHoldTime() override { return info->holdTime; }
    float getSetupTime() override { return info->setupTime; }
    // The source comes from its own record, not from the setup/hold record, hence
    // attachToSources() as a separate step.
    uint32_t getClockSource() override { return clockSource->value; }
    uint32_t getDataSource() override { return dataSource->value; }
    AbstractTriggerType* asAbstractTriggerType() override { return this; }

protected:
    // Extends the base step by switching on the clock level and then the data level; the
    // deactivating counterpart keeps the same order.
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;

private:
    LogicSetupAndHoldInfo* info = nullptr;
    TriggerLevelModel* clockLevel = nullptr;
    TriggerLevelModel* dataLevel = nullptr;
    AnEnumInfo* clockSource = nullptr;
    AnEnumInfo* dataSource = nullptr;
};
