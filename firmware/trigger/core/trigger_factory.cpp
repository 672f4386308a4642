#include "trigger/trigger_factory.h"

#include "mapper/rtl_mapper_helper.h"
#include "shellSym.h"
#include "trigger/cvx_edge_implementor.h"
#include "trigger/edge_type.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_codes.h"

CvxTriggerFactory* trigFactory = nullptr;

namespace {

EdgeTypeModel* makeEdgeModel(AnEnumInfo* source, TriggerEdgeInfo* edge, AFloatInfo* level, int32_t rule)
{
    auto* model = new EdgeTypeModel();
    model->attachToSource(source);
    model->attachToInfo(edge);
    auto* levelModel = new TriggerLevelModel(rule);
    levelModel->attachToSource(source);
    levelModel->attachToLevel(level);
    model->setLevelModel(levelModel);
    model->setEdgeImplementor(new CvxEdgeImplementor());
    return model;
}

}  // namespace

CvxTriggerFactory::CvxTriggerFactory()
{
    delayEdgeSource.value = trigenum::WFMch1;
    mainEdgeModel = makeEdgeModel(&mainEdgeSource, &mainEdge, &mainTriggerLevel, TRIG_ALLOC_MAIN);
    delayEdgeModel = makeEdgeModel(&delayEdgeSource, &delayEdge, &delayTriggerLevel, TRIG_ALLOC_DELAYED);

    mainSelector = new TriggerTypeSelector(&mainTriggerType.value);
    mainSelector->addSubtype(trigenum::TRIGedge, mainEdgeModel);
    for (uint32_t code : {trigenum::TRIGpulse, trigenum::TRIGlogic, trigenum::TRIGcomm, trigenum::TRIGvideoType})
        mainSelector->addUnbuiltCode(code);
    mainEvent = new TriggerEvent(TRIG_SEQ_MAIN, mainSelector);
    // The delayed event's type is always the delayed edge model.
    delayedEvent = new TriggerEvent(TRIG_SEQ_DELAYED, delayEdgeModel);
}

namespace {

struct OwnedItem {
    int32_t id;
    RtlResetLevels level;
};
constexpr OwnedItem ownedItems[] = {
    {trigitem::mainTriggerType, RTL_RESET_ACQ},   {trigitem::mainEdge, RTL_RESET_ACQ},
    {trigitem::mainEdgeSource, RTL_RESET_ACQ},    {trigitem::mainTriggerLevel, RTL_RESET_ASYNC},
    {trigitem::delayEdge, RTL_RESET_ACQ},         {trigitem::delayEdgeSource, RTL_RESET_ACQ},
    {trigitem::delayTriggerLevel, RTL_RESET_ASYNC}, {trigitem::mainTriggerInit50, RTL_RESET_ASYNC},
    {trigitem::delayedTriggerInit50, RTL_RESET_ASYNC}, {trigitem::ch1TriggerInfo, RTL_RESET_ACQ},
    {trigitem::ch1TriggerInfo + 1, RTL_RESET_ACQ}, {trigitem::ch1TriggerInfo + 2, RTL_RESET_ACQ},
    {trigitem::ch1TriggerInfo + 3, RTL_RESET_ACQ},
};

int32_t sizeOfItem(int32_t id)
{
    for (const TrigItemSize& item : triggerItemSizes)
        if (item.id == id)
            return item.size;
    return 0;
}

}  // namespace

bool CvxTriggerFactory::ownsItem(int32_t identifier)
{
    for (const OwnedItem& item : ownedItems)
        if (item.id == identifier)
            return true;
    return false;
}

void* CvxTriggerFactory::recordOf(int32_t identifier)
{
    switch (identifier) {
    case trigitem::mainTriggerType:
        return &mainTriggerType;
    case trigitem::mainEdge:
        return &mainEdge;
    case trigitem::mainEdgeSource:
        return &mainEdgeSource;
    case trigitem::mainTriggerLevel:
        return &mainTriggerLevel;
    case trigitem::delayEdge:
        return &delayEdge;
    case trigitem::delayEdgeSource:
        return &delayEdgeSource;
    case trigitem::delayTriggerLevel:
        return &delayTriggerLevel;
    case trigitem::mainTriggerInit50:
        return &mainTriggerInit50;
    case trigitem::delayedTriggerInit50:
        return &delayedTriggerInit50;
    default:
        if (identifier >= trigitem::ch1TriggerInfo && identifier < trigitem::ch1TriggerInfo + 4)
            return &channelInfo[identifier - trigitem::ch1TriggerInfo];
        return nullptr;
    }
}

void CvxTriggerFactory::hookup()
{
    for (const OwnedItem& item : ownedItems)
        rtlMapperHelper->receiveDataInto(static_cast<unsigned long>(item.id), recordOf(item.id),
                                         static_cast<unsigned long>(sizeOfItem(item.id)), item.level);
    trigCompWarehouse = new TriggerCompWarehouse(channelInfo);
    trigCompWarehouse->hookup();
    mainEvent->hookup(&mainTriggerInit50.value);
    delayedEvent->hookup(&delayedTriggerInit50.value);
}

void CvxTriggerFactory::startup()
{
    mainEvent->activate();
    delayedEvent->activate();
}

bool trigHardwareReady = false;

void initializeTriggerHW()
{
    setupTrigSupervisor();
    trigHardwareReady = true;
}

SHELL_FUNC(initializeTriggerHW);
