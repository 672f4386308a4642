// The edge trigger type: the model over a source record and an edge record
// (coupling, slope), its level model, and the implementor base that reads it.
// One model serves the main edge trigger and the delayed trigger.
#pragma once
#include <cstdint>

#include "trigger/trigger_level.h"
#include "trigger/trigger_type.h"

// The view of a trigger that an edge implementor reads. EdgeTypeModel and the communication edge
// models both provide it, so an implementor written against it can serve either.
class IEdgeTypeModel : public virtual ITriggerType {
public:
    virtual uint32_t getSlope() = 0;
    virtual uint32_t getSource() = 0;
    virtual uint32_t getCoupling() = 0;
    // The model's own share of the trigger's time skew, in seconds.
    virtual double getTimeSkew() = 0;
    // Gives access to the common base class, which this interface does not derive from, without a
    // cast.
    virtual AbstractTriggerType* asAbstractTriggerType() = 0;
};

// An implementor has to be given its model before it can read a slope, source or coupling;
// setEdgeImplementor does this.
class IEdgeImplementor : public virtual ITriggerTypeImplementor {
public:
    virtual void attachToEdgeModel(IEdgeTypeModel* model) = 0;
    virtual ITriggerTypeImplementor* asITriggerTypeImplementor() = 0;
};

class EdgeTypeModel : public AbstractTriggerType, public virtual IEdgeTypeModel {
public:
    void attachToSource(AnEnumInfo* sourceArg);
    void attachToInfo(TriggerEdgeInfo* infoArg);
    void setLevelModel(TriggerLevelModel* tlm);
    virtual void setEdgeImplementor(IEdgeImplementor* impl);

    void hookup() override;
    // These forwards name the base implementation, so calls made through IEdgeTypeModel also end
    // up in AbstractTriggerType.
    void activate() override { AbstractTriggerType::activate(); }
    void deactivate() override { AbstractTriggerType::deactivate(); }
    int32_t getTypeId() override { return TRIG_TYPE_EDGE; }
    uint32_t getCoupling() override;
    // Read from the record at each call, so attachToInfo must have run; the same goes for the
    // source below.
    uint32_t getSlope() override { return info->slope; }
    uint32_t getSource() override { return source->value; }
    // A plain edge adds no skew of its own, unlike the communication types.
    double getTimeSkew() override { return 0.0; }
    AbstractTriggerType* asAbstractTriggerType() override { return this; }
    double timeSkew() override { return AbstractTriggerType::timeSkew(); }
    int32_t timeInterpolator() override { return AbstractTriggerType::timeInterpolator(); }
    void setOwner(TriggerEvent* owner) override { AbstractTriggerType::setOwner(owner); }
    void doInit50() override;
    TriggerLevelModel* levelModel() const { return level; }

protected:
    void doDataChanged() override;
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;

private:
    // The class deletes none of these three objects, so they must outlive the model.
    TriggerLevelModel* level = nullptr;
    TriggerEdgeInfo* info = nullptr;
    AnEnumInfo* source = nullptr;
};

class EdgeImplementor : public TriggerTypeImplementor, public virtual IEdgeImplementor {
public:
    void attachToEdgeModel(IEdgeTypeModel* modelArg) override { model = modelArg; }
    ITriggerTypeImplementor* asITriggerTypeImplementor() override { return this; }
    IEdgeTypeModel* getModel() const { return model; }

    void hookup() override { TriggerTypeImplementor::hookup(); }
    void activate() override { TriggerTypeImplementor::activate(); }
    void deactivate() override { TriggerTypeImplementor::deactivate(); }
    void update() override { TriggerTypeImplementor::update(); }
    void modelChanged() override { TriggerTypeImplementor::modelChanged(); }
    IImplementor* asDispatched() override { return TriggerTypeImplementor::asDispatched(); }

private:
    // Null until attachToEdgeModel runs, and getModel returns it as it is.
    IEdgeTypeModel* model = nullptr;
};
