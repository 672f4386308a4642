// Implementors own a piece of the acquisition block's hardware. The models above
// them ask for activation, deactivation and updates; each request is a consumer
// function that runs later in the pass: deactivations at priority 1, activations at
// 4, updates at 5. So a request undone before the pass never reaches the hardware,
// and one implementor switched off and on again in one transaction ends up on.
#pragma once
#include <cstdint>

#include "mapper/acq_rtl_data.h"
#include "mapper/rtl_model.h"

class IImplementor : public virtual IModel {
public:
    virtual void update() = 0;
    virtual void modelChanged() = 0;
    virtual IImplementor* asDispatched() = 0;
};

constexpr SchedPriority IMPLEMENTOR_DEACTIVATE_PRIORITY = 1;
constexpr SchedPriority IMPLEMENTOR_ACTIVATE_PRIORITY = 4;
constexpr SchedPriority IMPLEMENTOR_UPDATE_PRIORITY = 5;

class Implementor : public virtual IImplementor {
public:
    Implementor() = default;
    // Registers the three callers (activate 4, deactivate 1, update 5).
    void hookup() override;
    void activate() override;
    void deactivate() override;
    void update() override;
    void modelChanged() override;
    IImplementor* asDispatched() override { return this; }
    ~Implementor() override;   // never destroyed: asserts

    // The pass's side: switch on, switch off, write the hardware.
    void activateNow();
    void deactivateNow();
    void updateNow();
    void schedule(ConsFuncObjectInterface* consFunc);
    bool isActive() const { return active == 1; }

protected:
    virtual void doDeactivate() = 0;
    virtual void doActivate() = 0;
    virtual void doUpdate() = 0;

private:
    CommandCaller<Implementor>* updateCaller = nullptr;
    CommandCaller<Implementor>* deactivateCaller = nullptr;
    CommandCaller<Implementor>* activateCaller = nullptr;
    int32_t active = 0;   // the hardware is switched on
    int32_t wanted = 0;   // an activation is asked for
};
