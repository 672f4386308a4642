/*
 * Wires the pattern, state and setup/hold trigger models to the records they read, the level
 * models they use and one implementor each. The attach and set methods only store pointers and
 * link the partners, so they must have run before hookup, which subscribes to the records and
 * hooks up the level models. From then on the base class drives activation, and each type passes
 * it on to its level models. The implementor reads the settings back through the model it was
 * attached to.
 */
#include "trigger/logic_types.h"

#include <cstddef>

#include "platform/sys_assert.h"
#include "trigger/trigger_codes.h"

#define MAXACQWFM LOGIC_CHANNELS

// ---- pattern and state

int32_t LogicThresholdTypeModel::getTypeId() { return static_cast<int32_t>(trigenum::TRIGlogic); }

// Takes the record pointers by value, so both must be attached before the call; attaching another
// record later does not move the subscription. All four threshold slots must be filled as well,
// since the loop calls through each one.
void LogicThresholdTypeModel::hookupRecords(void* first, void* second)
{
    AbstractTriggerType::hookup();
    subscribeToData(first);
    subscribeToData(second);
    for (TriggerLevelModel* threshold : thresholds)
        threshold->hookup();
}

void LogicThresholdTypeModel::doEarlyActivate()
{
    AbstractTriggerType::doEarlyActivate();
    for (TriggerLevelModel* threshold : thresholds)
        threshold->activate();
}

void LogicThresholdTypeModel::doEarlyDeactivate()
{
    AbstractTriggerType::doEarlyDeactivate();
    for (TriggerLevelModel* threshold : thresholds)
        threshold->deactivate();
}

void LogicThresholdTypeModel::setLevelModel(TriggerLevelModel* lev, int32_t i)
{
    SYS_ASSERT(NULL != lev);
    // The index is the slot in a four-element array, so 3 is the highest accepted and 4 stops
    // here, before anything is written.
    SYS_ASSERT(MAXACQWFM > i);
    lev->setOwner(this);
    thresholds[i] = lev;
}

void LPTypeModel::attachToInfo(LogicPatternInfo* i)
{
    SYS_ASSERT(NULL != i);
    pattern = i;
}

void LPTypeModel::attachToInfo(LogicCommonInfo* i)
{
    SYS_ASSERT(NULL != i);
    common = i;
}

void LPTypeModel::setLogicImplementor(ILPImplementor* impl)
{
    SYS_ASSERT(impl != NULL);
    // The implementor learns its model before the base class gets hold of it, so its getters
    // already have a model to read.
    impl->attachToModel(this);
    setImplementor(impl);
}

uint32_t LPTypeModel::getChanInput(uint32_t channel)
{
    switch (channel) {
    case trigenum::WFMch1:
        return common->inputCh1;
    case trigenum::WFMch2:
        return common->inputCh2;
    case trigenum::WFMch3:
        return common->inputCh3;
    // Channel 4 is the one input kept in the pattern record; channels 1 to 3 come from the record
    // shared with the state type.
    case trigenum::WFMch4:
        return pattern->ch4Input;
    default:
        SYS_ASSERT(0);
    }
}

void LSTypeModel::attachToInfo(LogicStateInfo* LSinfo)
{
    SYS_ASSERT(LSinfo != NULL);
    state = LSinfo;
}

void LSTypeModel::attachToInfo(LogicCommonInfo* LCinfo)
{
    SYS_ASSERT(LCinfo != NULL);
    common = LCinfo;
}

void LSTypeModel::setLogicImplementor(ILSImplementor* impl)
{
    SYS_ASSERT(impl != NULL);
    impl->attachToModel(this);
    setImplementor(impl);
}

uint32_t LSTypeModel::getChanInput(uint32_t channel)
{
    switch (channel) {
    case trigenum::WFMch1:
        return common->inputCh1;
    case trigenum::WFMch2:
        return common->inputCh2;
    case trigenum::WFMch3:
        return common->inputCh3;
    default:   // channel 4 is the state clock
        SYS_ASSERT(0);
    }
}

// ---- setup/hold

int32_t LSHTypeModel::getTypeId() { return static_cast<int32_t>(trigenum::TRIGlogic); }

void LSHTypeModel::attachToInfo(LogicSetupAndHoldInfo* i)
{
    SYS_ASSERT(NULL != i);
    info = i;
}

void LSHTypeModel::setLogicImplementor(ILSHImplementor* impl)
{
    SYS_ASSERT(impl != NULL);
    impl->attachToModel(this);
    // The interface hands over its own base pointer instead of relying on a conversion here.
    setImplementor(impl->asITriggerTypeImplementor());
}

void LSHTypeModel::setLevelModel(TriggerLevelModel* clock, TriggerLevelModel* data)
{
    SYS_ASSERT(NULL != clock && data != NULL);
    clockLevel = clock;
    dataLevel = data;
    clock->setOwner(this);
    data->setOwner(this);
}

void LSHTypeModel::attachToSources(AnEnumInfo* clock, AnEnumInfo* data)
{
    SYS_ASSERT(NULL != clock && NULL != data);
    clockSource = clock;
    dataSource = data;
}

// Needs the info record, both source records and both level models in place. A change of either
// source is delivered just like a change of the setup/hold record itself.
void LSHTypeModel::hookup()
{
    AbstractTriggerType::hookup();
    subscribeToData(info);
    subscribeToData(clockSource);
    subscribeToData(dataSource);
    clockLevel->hookup();
    dataLevel->hookup();
}

void LSHTypeModel::doEarlyActivate()
{
    AbstractTriggerType::doEarlyActivate();
    clockLevel->activate();
    dataLevel->activate();
}

void LSHTypeModel::doEarlyDeactivate()
{
    AbstractTriggerType::doEarlyDeactivate();
    clockLevel->deactivate();
    dataLevel->deactivate();
}
