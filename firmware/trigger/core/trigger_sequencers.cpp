/*
 * Passes record changes and switching to the implementors behind the qualifier and the delayed
 * sequencer, and decides when an event's trigger type is on. An implementor is handed its model
 * when attached and can read the settings through the getters, so modelChanged() carries no
 * values. Records and implementors must be attached before hookup(), which subscribes to the
 * records and asserts the implementor. The null sequencer needs neither: it drives its type
 * straight from its own activation.
 */
#include "trigger/trigger_sequencers.h"

#include "mapper/mapper_assert.h"
#include "mapper/rtl_mapper_helper.h"
#include "platform/sys_assert.h"
#include "trigger/trigger_type.h"

namespace {

constexpr uint32_t ON = 0x00268004u;

}  // namespace

// ---- qualifier

void TriggerQualifier::attachToInfo(const TriggerQualifierInfo* record)
{
    MAPPER_ASSERT_AS(record != nullptr, "info", "../src/TriggerQualifier, line 157");
    info = record;
}

void TriggerQualifier::attachToMainTimePerDiv(const ADoubleInfo* record)
{
    MAPPER_ASSERT_AS(record != nullptr, "mainTdiv", "../src/TriggerQualifier, line 169");
    mainTdiv = record;
}

void TriggerQualifier::attachToAcqMode(const AnEnumInfo* record)
{
    MAPPER_ASSERT_AS(record != nullptr, "acqMode", "../src/TriggerQualifier, line 181");
    acqMode = record;
}

void TriggerQualifier::attachToAcqType(const AnEnumInfo* record)
{
    MAPPER_ASSERT_AS(record != nullptr, "acqType", "../src/TriggerQualifier, line 193");
    acqType = record;
}

void TriggerQualifier::attachToImplementor(IQualifierImplementor* impl)
{
    MAPPER_ASSERT(impl, "../src/TriggerQualifier, line 93");
    // The implementor gets its back pointer here. Only its IImplementor face is kept, because the
    // later calls are just hookup, switching and change notices.
    impl->attachToQualifier(this);
    implAsIImplementor = impl->asIImplementor();
}

float TriggerQualifier::getHoldoffTime() const
{
    MAPPER_ASSERT(info, "../src/TriggerQualifier, line 101");
    return info->actualHoldoff;
}

uint32_t TriggerQualifier::getSalvrick() const
{
    MAPPER_ASSERT(info, "../src/TriggerQualifier, line 109");
    // TriggerSystem::findMode() compares this with TRIGauto and takes any other value as
    // TRIGnormal.
    return info->mode;
}

uint32_t TriggerQualifier::getHoldoffBy() const
{
    MAPPER_ASSERT(info, "../src/TriggerQualifier, line 117");
    return info->holdoffBy;
}

double TriggerQualifier::getMainTimePerDiv() const
{
    MAPPER_ASSERT(mainTdiv, "../src/TriggerQualifier, line 126");
    return mainTdiv->timePerDiv;
}

uint32_t TriggerQualifier::getAcqMode() const
{
    MAPPER_ASSERT(acqMode, "../src/TriggerQualifier, line 135");
    return acqMode->value;
}

uint32_t TriggerQualifier::getAcqType() const
{
    MAPPER_ASSERT(acqType, "../src/TriggerQualifier, line 144");
    return acqType->value;
}

void TriggerQualifier::hookup()
{
    RtlModel::hookup();
    // The model only reads these records; the const is cast away for the subscription alone.
    subscribeToData(const_cast<TriggerQualifierInfo*>(info));
    subscribeToData(const_cast<ADoubleInfo*>(mainTdiv));
    subscribeToData(const_cast<AnEnumInfo*>(acqType));
    subscribeToData(const_cast<AnEnumInfo*>(acqMode));
    MAPPER_ASSERT(implAsIImplementor, "../src/TriggerQualifier, line 205");
    implAsIImplementor->hookup();
}

void TriggerQualifier::doEarlyActivate()
{
    MAPPER_ASSERT(implAsIImplementor, "../src/TriggerQualifier, line 69");
    implAsIImplementor->activate();
}

void TriggerQualifier::doEarlyDeactivate()
{
    // Switching off tolerates a missing implementor, whereas switching on asserts one.
    if (implAsIImplementor != nullptr)
        implAsIImplementor->deactivate();
}

void TriggerQualifier::doDataChanged()
{
    // A change in any of the four subscribed records ends up here, and the implementor is not told
    // which one moved.
    MAPPER_ASSERT(implAsIImplementor, "../src/TriggerQualifier, line 80");
    implAsIImplementor->modelChanged();
}

// ---- null sequencer (main event)

double NullTriggerSequencer::timeSkew(double, ITriggerType* typeArg) { return typeArg->timeSkew(); }

int32_t NullTriggerSequencer::timeInterpolator(int32_t, ITriggerType* typeArg)
{
    // The incoming value is dropped: the main event starts the chain, and its type's answer is
    // what the delayed event receives.
    return typeArg->timeInterpolator();
}

void NullTriggerSequencer::doEarlyActivate()
{
    if (type != nullptr)
        type->activate();
}

void NullTriggerSequencer::doEarlyDeactivate()
{
    if (type != nullptr)
        type->deactivate();
}

// ---- delayed sequencer

void TriggerSequencer::attachToImplementor(ISequencerImplementor* implArg)
{
    impl = implArg;
    // A null argument clears both pointers, after which hookup() and activation assert. Both are
    // set before the implementor is called back, so it finds them in place.
    implAsIImplementor = implArg != nullptr ? implArg->asIImplementor() : nullptr;
    if (implArg != nullptr)
        implArg->attachToSequencer(this);
}

uint32_t TriggerSequencer::getState() const
{
    SYS_ASSERT(state);
    return state->value;
}

uint32_t TriggerSequencer::getDelayBy()
{
    SYS_ASSERT(info);
    return info->delayBy;
}

int32_t TriggerSequencer::getEventsCount()
{
    SYS_ASSERT(info);
    return info->eventCount;
}

float TriggerSequencer::getDelayTime()
{
    SYS_ASSERT(info);
    return info->delayTime;
}

double TriggerSequencer::timeSkew(double incoming, ITriggerType* typeArg)
{
    if (impl == nullptr)
        SYS_ASSERT(0);
    // The implementor's return value stands for the whole system, so a main event's answer it does
    // not use is lost.
    return impl->timeSkew(incoming, typeArg);
}

int32_t TriggerSequencer::timeInterpolator(int32_t incoming, ITriggerType* typeArg)
{
    if (impl == nullptr)
        SYS_ASSERT(0);
    return impl->timeInterpolator(incoming, typeArg);
}

void TriggerSequencer::hookup()
{
    RtlModel::hookup();
    subscribeToData(const_cast<CalvixSequencerInfo*>(info));
    subscribeToData(const_cast<AnEnumInfo*>(state));
    MAPPER_ASSERT_AS(implAsIImplementor != nullptr, "0", "../src/TriggerSequencer, line 216");
    implAsIImplementor->hookup();
}

void TriggerSequencer::doEarlyActivate()
{
    MAPPER_ASSERT_AS(implAsIImplementor != nullptr, "0", "../src/TriggerSequencer, line 216");
    // Only the implementor is switched on here; the type waits for doDataChanged(), which looks at
    // the delayed state.
    implAsIImplementor->activate();
}

void TriggerSequencer::doEarlyDeactivate()
{
    if (implAsIImplementor != nullptr)
        implAsIImplementor->deactivate();
}

void TriggerSequencer::doDataChanged()
{
    MAPPER_ASSERT_AS(implAsIImplementor != nullptr, "0", "../src/TriggerSequencer, line 216");
    // The implementor is told and the notice goes out before the type is switched, and both happen
    // even when no type is set.
    implAsIImplementor->modelChanged();
    rtlMapperHelper->publishChange(TRIGGER_CHANGE_NOTICE);
    if (type == nullptr)
        return;
    // Only an active sequencer digests data, so ON here means "switched on".
    if (getState() == ON)
        type->activate();
    else
        type->deactivate();
}
