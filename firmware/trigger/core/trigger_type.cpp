#include "trigger/trigger_type.h"

#include "mapper/immediate_q_access.h"
#include "mapper/rtl_mapper_helper.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_facade.h"
#include "trigger/trigger_system.h"

uint32_t AbstractTriggerType::getCoupling() { return trigenum::TRIGdc; }

uint32_t AbstractTriggerType::getSlope() { return trigenum::TRIGslopePositive; }

double AbstractTriggerType::timeSkew() { return implementor->timeSkew(); }

int32_t AbstractTriggerType::timeInterpolator() { return implementor->timeInterpolator(); }

void AbstractTriggerType::setImplementor(ITriggerTypeImplementor* implementorArg)
{
    implementor = implementorArg;
    driven = implementorArg;
}

void AbstractTriggerType::hookup()
{
    RtlModel::hookup();
    SYS_ASSERT(implementor != nullptr);
    auto* wrapper = new DispatchedTrigImpl(implementor);
    driven = wrapper;
    wrapper->hookup();
}

void AbstractTriggerType::reprogramHardware()
{
    if (isActive())
        implementor->update();
}

int32_t AbstractTriggerType::getSequenceId() const
{
    SYS_ASSERT(owner != nullptr);
    return owner->getSequenceId();
}

void AbstractTriggerType::doEarlyActivate()
{
    driven->activate();
    rtlMapperHelper->publishChange(TRIGGER_CHANGE_NOTICE);
}

void AbstractTriggerType::doEarlyDeactivate() { driven->deactivate(); }

void AbstractTriggerType::doDataChanged()
{
    driven->update();
    rtlMapperHelper->publishChange(TRIGGER_CHANGE_NOTICE);
}

IImplementor* TriggerTypeImplementor::asDispatched() { return new DispatchedTrigImpl(this); }

void DispatchedTrigImpl::doEarlyUpdate() { rtlMapperHelper->publishChange(TRIGGER_CHANGE_NOTICE); }

// ---- selector

TriggerTypeSelector::TriggerTypeSelector(const uint32_t* codeRecord) : code(codeRecord)
{
    SYS_ASSERT(code != nullptr);
}

void TriggerTypeSelector::addSubtype(uint32_t subtypeCode, ITriggerType* subtype)
{
    SYS_ASSERT(subtype != nullptr && subtypeCount < MAX_SUBTYPES);
    codes[subtypeCount] = subtypeCode;
    subtypes[subtypeCount] = subtype;
    ++subtypeCount;
}

void TriggerTypeSelector::addUnbuiltCode(uint32_t unbuiltCode)
{
    SYS_ASSERT(unbuiltCount < MAX_SUBTYPES);
    unbuilt[unbuiltCount++] = unbuiltCode;
}

ITriggerType* TriggerTypeSelector::lookup(uint32_t wanted)
{
    // Switched on at startup, before the first delivery: the code comes with it.
    if (wanted == 0)
        return nullptr;
    for (int32_t i = 0; i < subtypeCount; ++i)
        if (codes[i] == wanted)
            return subtypes[i];
    bool known = false;
    for (int32_t i = 0; i < unbuiltCount; ++i)
        known = known || unbuilt[i] == wanted;
    SYS_ASSERT(known);
    SYS_logMsg("trigger type %#x has no model: none selected\n", static_cast<_Vx_usr_arg_t>(wanted));
    return nullptr;
}

void TriggerTypeSelector::hookup()
{
    RtlModel::hookup();
    subscribeIfData(const_cast<uint32_t*>(code));
    for (int32_t i = 0; i < subtypeCount; ++i)
        subtypes[i]->hookup();
}

void TriggerTypeSelector::setOwner(TriggerEvent* owner)
{
    for (int32_t i = 0; i < subtypeCount; ++i)
        subtypes[i]->setOwner(owner);
}

double TriggerTypeSelector::timeSkew() { return current != nullptr ? current->timeSkew() : 0.0; }

int32_t TriggerTypeSelector::timeInterpolator() { return current != nullptr ? current->timeInterpolator() : 0; }

void TriggerTypeSelector::doInit50()
{
    if (current != nullptr)
        current->doInit50();
}

void TriggerTypeSelector::doEarlyActivate()
{
    currentCode = *code;
    current = lookup(currentCode);
    if (current != nullptr)
        current->activate();
}

void TriggerTypeSelector::doEarlyDeactivate()
{
    if (current != nullptr)
        current->deactivate();
    current = nullptr;
}

void TriggerTypeSelector::doDataChanged()
{
    if (*code == currentCode)
        return;
    if (current != nullptr)
        current->deactivate();
    currentCode = *code;
    current = lookup(currentCode);
    if (current != nullptr)
        current->activate();
}
