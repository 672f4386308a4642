// A trigger facade whose system answers no skew and the main interpolator: the
// horizontal tests place the trigger without the edge path's delay.
#pragma once
#include "mapper/rtl_mapper_helper.h"
#include "trigger/core/tests/kept_trigger.h"
#include "trigger/trigger_facade.h"
#include "trigger/trigger_sequencers.h"
#include "trigger/trigger_system.h"

namespace horiztest {

class NoSkewType : public ITriggerType {
public:
    double timeSkew() override { return 0.0; }
    int32_t timeInterpolator() override { return 0; }
    void setOwner(TriggerEvent*) override {}
    void doInit50() override {}
    void hookup() override {}
    void activate() override {}
    void deactivate() override {}
};

// A new facade, then a system of two events on types without skew in place of the
// graph's.
inline void installZeroSkewTrigger()
{
    trigtest::newFacade();
    auto* system = new TriggerSystem();
    system->setNumberOfEvents(2);
    for (int16_t i = 0; i < 2; ++i) {
        auto* event = new TriggerEvent();
        event->setSequencer(new NullTriggerSequencer());
        event->setType(new NoSkewType());
        system->setTriggerEvent(i, event);
    }
    trigtest::keepReplaced(triggerSystem);
    triggerSystem = system;
}

}  // namespace horiztest
