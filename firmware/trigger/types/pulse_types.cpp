/*
 * Connects the five pulse trigger models to their records, the common source record, their level
 * models and their implementors. Glitch, width and timeout share the handling of one level model,
 * runt and transition that of a high and a low one. Records, source and levels have to be set
 * before hookup, which subscribes to them. A later record change first runs the base class
 * reaction; all types but runt then let their level models react as well, and timeout first
 * chooses again where its level is allocated.
 */
#include "trigger/pulse_types.h"

#include <cstddef>

#include "platform/sys_assert.h"
#include "trigger/trigger_codes.h"

namespace {
// Compared only with the polarity in the timeout record, to pick the allocation rule.
constexpr uint32_t TRIGeither = 0x00930004u;
}  // namespace

// ---- shared

void PulseTypeModelBase::attachToSource(AnEnumInfo* source)
{
    SYS_ASSERT(source != NULL);
    this->source = source;
}

int32_t PulseTypeModelBase::getTypeId() { return static_cast<int32_t>(trigenum::TRIGpulse); }

void PulseSingleLevelModel::setLevelModel(TriggerLevelModel* levelModel)
{
    // The owner is set ahead of the assertion, so this guard keeps a null pointer from being used
    // before the assertion reports it.
    if (levelModel != NULL)
        levelModel->setOwner(this);
    SYS_ASSERT(levelModel != NULL);
    level = levelModel;
}

// Pulse records are always delivered: subscribed unconditionally, then the source.
void PulseSingleLevelModel::hookupRecords(void* record)
{
    AbstractTriggerType::hookup();
    subscribeToData(record);
    subscribeToData(source);
    level->hookup();
}

void PulseSingleLevelModel::doEarlyActivate()
{
    AbstractTriggerType::doEarlyActivate();
    level->activate();
}

void PulseSingleLevelModel::doEarlyDeactivate()
{
    AbstractTriggerType::doEarlyDeactivate();
    level->deactivate();
}

// The level models' own reaction, run directly: the type decides when they re-check.
void PulseSingleLevelModel::doDataChanged()
{
    AbstractTriggerType::doDataChanged();
    static_cast<RtlModel*>(level)->doDataChanged();
}

// The level model does the whole init-50 job; the type adds nothing of its own.
void PulseSingleLevelModel::doInit50() { level->doInit50(); }

void PulseThresholdModel::setThresholdModel(TriggerLevelModel* highArg, TriggerLevelModel* lowArg)
{
    // Either pointer may be null up to the assertions below, and the members are changed only
    // after both have passed.
    if (highArg != nullptr)
        highArg->setOwner(this);
    if (lowArg != nullptr)
        lowArg->setOwner(this);
    TriggerLevelModel* highThreshold = highArg;
    TriggerLevelModel* lowThreshold = lowArg;
    SYS_ASSERT(highThreshold != NULL);
    SYS_ASSERT(lowThreshold != NULL);
    high = highThreshold;
    low = lowThreshold;
}

void PulseThresholdModel::hookupRecords(void* record)
{
    AbstractTriggerType::hookup();
    subscribeToData(record);
    subscribeToData(source);
    high->hookup();
    low->hookup();
}

void PulseThresholdModel::doEarlyActivate()
{
    AbstractTriggerType::doEarlyActivate();
    high->activate();
    low->activate();
}

void PulseThresholdModel::doEarlyDeactivate()
{
    AbstractTriggerType::doEarlyDeactivate();
    high->deactivate();
    low->deactivate();
}

// ---- glitch

void PGTypeModel::attachToInfo(PulseGlitchInfo* PGinfo)
{
    SYS_ASSERT(PGinfo != NULL);
    info = PGinfo;
}

void PGTypeModel::setPulseImplementor(IPGImplementor* impl)
{
    SYS_ASSERT(impl != NULL);
    impl->attachToModel(this);
    setImplementor(impl->asITriggerTypeImplementor());
}

// ---- runt: a record change reaches only the implementor

void PRTypeModel::attachToInfo(PulseRuntInfo* PRinfo)
{
    SYS_ASSERT(PRinfo != NULL);
    info = PRinfo;
}

void PRTypeModel::setPulseImplementor(IPRImplementor* impl)
{
    SYS_ASSERT(impl != NULL);
    impl->attachToModel(this);
    setImplementor(impl->asITriggerTypeImplementor());
}

// ---- width

void PWTypeModel::attachToInfo(PulseWidthInfo* PWinfo)
{
    SYS_ASSERT(PWinfo != NULL);
    info = PWinfo;
}

void PWTypeModel::setPulseImplementor(IPWImplementor* impl)
{
    SYS_ASSERT(impl != NULL);
    impl->attachToModel(this);
    setImplementor(impl->asITriggerTypeImplementor());
}

// ---- timeout

void PTTypeModel::attachToInfo(PulseTimeoutInfo* PTinfo)
{
    SYS_ASSERT(PTinfo != NULL);
    info = PTinfo;
}

void PTTypeModel::setPulseImplementor(IPTImplementor* impl)
{
    SYS_ASSERT(impl != NULL);
    impl->attachToModel(this);
    setImplementor(impl->asITriggerTypeImplementor());
}

void PTTypeModel::refreshAllocationRule()
{
    // Reads the polarity from the record each time. An either polarity gives TRIG_ALLOC_DELAYED,
    // any other value TRIG_ALLOC_MAIN.
    level->setAllocationRule(static_cast<IPTTypeModel*>(this)->getPolarity() == TRIGeither ? TRIG_ALLOC_DELAYED : TRIG_ALLOC_MAIN);
}

void PTTypeModel::doEarlyActivate()
{
    // Calls the common base directly and not PulseSingleLevelModel, whose version would activate
    // the level at once. The rule has to be set between the two steps, so that the level is
    // activated under the current polarity.
    AbstractTriggerType::doEarlyActivate();
    refreshAllocationRule();
    level->activate();
}

void PTTypeModel::doDataChanged()
{
    AbstractTriggerType::doDataChanged();
    // The polarity may be what changed, so the rule is renewed before the level model re-checks
    // itself; in the other order it would react under the old rule.
    refreshAllocationRule();
    static_cast<RtlModel*>(level)->doDataChanged();
}

// ---- transition: a record change also re-checks both thresholds

void PNTypeModel::attachToInfo(PulseTransitionInfo* PNinfo)
{
    SYS_ASSERT(PNinfo != NULL);
    info = PNinfo;
}

void PNTypeModel::setPulseImplementor(IPNImplementor* impl)
{
    SYS_ASSERT(impl != NULL);
    impl->attachToModel(this);
    setImplementor(impl->asITriggerTypeImplementor());
}

void PNTypeModel::doDataChanged()
{
    AbstractTriggerType::doDataChanged();
    // Both thresholds re-check on each delivered change, the high one first, whichever field or
    // record it came from.
    static_cast<RtlModel*>(high)->doDataChanged();
    static_cast<RtlModel*>(low)->doDataChanged();
}
