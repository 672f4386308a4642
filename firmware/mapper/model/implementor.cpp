/*
 * Turns requests into hardware calls made later in the pass. A request only records what is wanted
 * and queues a caller; the caller checks the flags again when it runs, because later requests may
 * have changed them. Hookup must come first, as it creates the callers.
 */
#include "mapper/implementor.h"

#include "mapper/mapper_assert.h"
#include "mapper/rtl_mapper_helper.h"

void Implementor::hookup()
{
    activateCaller = new CommandCaller<Implementor>(this, &Implementor::activateNow);
    rtlMapperHelper->makeSchedulerOn(activateCaller, IMPLEMENTOR_ACTIVATE_PRIORITY);
    deactivateCaller = new CommandCaller<Implementor>(this, &Implementor::deactivateNow);
    rtlMapperHelper->makeSchedulerOn(deactivateCaller, IMPLEMENTOR_DEACTIVATE_PRIORITY);
    updateCaller = new CommandCaller<Implementor>(this, &Implementor::updateNow);
    rtlMapperHelper->makeSchedulerOn(updateCaller, IMPLEMENTOR_UPDATE_PRIORITY);
}

void Implementor::activate()
{
    wanted = 1;
    schedule(activateCaller);
    schedule(updateCaller);
}

void Implementor::deactivate()
{
    wanted = 0;
    schedule(deactivateCaller);
}

void Implementor::update()
{
    if (isActive())
        schedule(updateCaller);
}

void Implementor::modelChanged()
{
    IImplementor* implementor = this;
    implementor->update();
}

Implementor::~Implementor() { MAPPER_ASSERT(0, "../src/Implementor.cpp, line 52"); }

void Implementor::activateNow()
{
    // Starting from on, deactivate then activate leaves wanted at 1: the off step clears active,
    // so this test passes and the hardware is switched on again.
    if (!isActive() && wanted) {
        active = 1;
        doActivate();
    }
}

void Implementor::deactivateNow()
{
    if (isActive()) {
        doDeactivate();
        active = 0;
    }
}

void Implementor::updateNow()
{
    if (isActive())
        doUpdate();
}

void Implementor::schedule(ConsFuncObjectInterface* consFunc) { rtlMapperHelper->schedule(consFunc); }
