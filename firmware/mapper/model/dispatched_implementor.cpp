/*
 * Forwards activation, deactivation and update requests to a target implementor from inside the
 * pass, with active and wanted flags separate from the target's. An accepted request queues a
 * caller and runs its early hook at once; the caller later calls the target, which queues its own
 * work. The global rtlMapperHelper must exist before hookup, and hookup must come before the first
 * request.
 */
#include "mapper/dispatched_implementor.h"

#include "mapper/mapper_assert.h"
#include "mapper/rtl_mapper_helper.h"

DispatchedImplementor::DispatchedImplementor(IImplementor* targetArg) : target(targetArg)
{
    SYS_ASSERT(target != nullptr);
}

void DispatchedImplementor::hookup()
{
    activateCaller = new CommandCaller<DispatchedImplementor>(this, &DispatchedImplementor::activateNow);
    rtlMapperHelper->makeSchedulerOn(activateCaller, IMPLEMENTOR_ACTIVATE_PRIORITY);
    deactivateCaller = new CommandCaller<DispatchedImplementor>(this, &DispatchedImplementor::deactivateNow);
    rtlMapperHelper->makeSchedulerOn(deactivateCaller, IMPLEMENTOR_DEACTIVATE_PRIORITY);
    updateCaller = new CommandCaller<DispatchedImplementor>(this, &DispatchedImplementor::updateNow);
    rtlMapperHelper->makeSchedulerOn(updateCaller, IMPLEMENTOR_UPDATE_PRIORITY);
    target->hookup();
}

void DispatchedImplementor::activate()
{
    wanted = 1;
    schedule(activateCaller);
    // Queued directly, since update() drops requests while active is still 0.
    schedule(updateCaller);
    doEarlyActivate();
}

void DispatchedImplementor::deactivate()
{
    wanted = 0;
    schedule(deactivateCaller);
    doEarlyDeactivate();
}

void DispatchedImplementor::update()
{
    if (isActive()) {
        schedule(updateCaller);
        doEarlyUpdate();
    }
}

void DispatchedImplementor::modelChanged()
{
    IImplementor* implementor = this;
    implementor->update();
}

DispatchedImplementor::~DispatchedImplementor() { MAPPER_ASSERT(0, "../src/DispatchedImplementor.cpp, line 58"); }

void DispatchedImplementor::activateNow()
{
    // Activate then deactivate before the pass leaves wanted at 0, so the target hears nothing.
    if (!isActive() && wanted) {
        active = 1;
        target->activate();
    }
}

void DispatchedImplementor::deactivateNow()
{
    if (isActive()) {
        target->deactivate();
        active = 0;
    }
}

void DispatchedImplementor::updateNow()
{
    if (isActive())
        target->update();
}

void DispatchedImplementor::schedule(ConsFuncObjectInterface* consFunc) { rtlMapperHelper->schedule(consFunc); }
