/*
 * Answers an edge implementor from the attached source and edge records, and passes activation,
 * data changes and init-50 on to one level model after the base class step. The source record and
 * level model must be set before hookup, which uses the level unchecked.
 */
#include "trigger/edge_type.h"

#include "platform/sys_assert.h"

void EdgeTypeModel::attachToSource(AnEnumInfo* sourceArg)
{
    SYS_ASSERT(sourceArg != nullptr);
    source = sourceArg;
}

void EdgeTypeModel::attachToInfo(TriggerEdgeInfo* infoArg)
{
    SYS_ASSERT(infoArg != nullptr);
    info = infoArg;
}

void EdgeTypeModel::setLevelModel(TriggerLevelModel* tlm)
{
    SYS_ASSERT(tlm != nullptr);
    level = tlm;
    level->setOwner(this);
}

void EdgeTypeModel::setEdgeImplementor(IEdgeImplementor* impl)
{
    SYS_ASSERT(impl != nullptr);
    // Attached first, so that the base class does not receive an implementor without a model.
    impl->attachToEdgeModel(this);
    setImplementor(impl->asITriggerTypeImplementor());
}

uint32_t EdgeTypeModel::getCoupling()
{
    SYS_ASSERT(info != nullptr);
    return info->coupling;
}

void EdgeTypeModel::hookup()
{
    AbstractTriggerType::hookup();
    // A constant edge record (no datum delivers it) is read, never subscribed.
    subscribeIfData(info);
    subscribeToData(source);
    level->hookup();
}

void EdgeTypeModel::doEarlyActivate()
{
    AbstractTriggerType::doEarlyActivate();
    level->activate();
}

void EdgeTypeModel::doEarlyDeactivate()
{
    AbstractTriggerType::doEarlyDeactivate();
    level->deactivate();
}

void EdgeTypeModel::doDataChanged()
{
    AbstractTriggerType::doDataChanged();
    level->sourceChanged();
}

void EdgeTypeModel::doInit50() { level->doInit50(); }
