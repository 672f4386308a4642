#include "trigger/trigger_level.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "mapper/mapper_assert.h"
#include "mapper/rtl_mapper_helper.h"
#include "mapper/up_data_sender.h"
#include "diagnostics/cal_const_store.h"
#include "platform/sys_assert.h"
#include "trigger/level_search.h"
#include "trigger/logic_comparators.h"
#include "trigger/trig_source.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_status.h"

TriggerCompWarehouse* trigCompWarehouse = nullptr;

namespace {

constexpr uint32_t trigMgr_commAmiHighThreshold = 0x01A3005Cu;
constexpr uint32_t trigMgr_commAmiLowThreshold = 0x01A3405Cu;

// A mask client's init-50 that may not change the levels only learns the range.
bool levelsMasked()
{
    return triggerIPCmaskRequest == levelcode::ON && triggerIPCchangeLevels != levelcode::ON;
}

}  // namespace

// ---- level model

void TriggerLevelModel::attachToSource(AnEnumInfo* sourceArg)
{
    SYS_ASSERT(sourceArg != nullptr);
    source = sourceArg;
}

void TriggerLevelModel::attachToLevel(AFloatInfo* levelArg)
{
    SYS_ASSERT(levelArg != nullptr);
    level = levelArg;
}

void TriggerLevelModel::hookup()
{
    RtlModel::hookup();
    subscribeIfData(level);
    subscribeIfData(source);
    leaser = new CommandCaller<TriggerLevelModel>(this, &TriggerLevelModel::leaseResources);
    rtlMapperHelper->makeSchedulerOn(leaser, COMPARATOR_LEASE_PRIORITY);
}

void TriggerLevelModel::setAllocationRule(int32_t rule)
{
    if (rule == allocationRule)
        return;
    allocationRule = rule;
    sourceChanged();
}

CvxComparator* TriggerLevelModel::leased() const { return static_cast<CvxComparator*>(comparator); }

void TriggerLevelModel::doEarlyActivate()
{
    // Every active level is allocated afresh, this one included.
    trigCompWarehouse->newResourceNeed();
    rtlMapperHelper->schedule(leaser);
}

void TriggerLevelModel::doEarlyDeactivate()
{
    if (comparator != nullptr)
        trigCompWarehouse->newResourceNeed();
}

void TriggerLevelModel::lostLease()
{
    // An inactive model keeps its stale reference until its next lease replaces it.
    if (!isActive())
        return;
    comparator = nullptr;
    rtlMapperHelper->schedule(leaser);
}

void TriggerLevelModel::doDataChanged()
{
    if (comparator == nullptr)
        return;
    if (!trigCompWarehouse->refreshAllocation(this, comparator))
        comparator->modelChanged();
    triggerStatusReset();
}

void TriggerLevelModel::leaseResources()
{
    if (!isActive())
        return;
    comparator = trigCompWarehouse->leaseComparatorFor(this);
    comparator->setLessee(this);
    comparator->activate();
}

void TriggerLevelModel::doInit50()
{
    if (!isActive())
        return;
    const int32_t sequence = getSequenceId();
    if (comparator == nullptr)
        __assert("Assertion failed: 0, file ../src/TriggerLevelModel, line 252\n");
    level->level = static_cast<float>(comparator->doInit50(sequence, getSource()));
    // The search left the routing its own way: the type programs it again, at once
    // (this runs at priority 7, after the pass's updates).
    owner->reprogramHardware();
    if (!levelsMasked())
        leased()->program(this);
    const auto type = static_cast<uint32_t>(getTypeId());
    if (type == trigenum::TRIGvideoType) {
        upQueueFloat(UPQ_IMMEDIATE, trigenum::trigMgr_mainTriggerLevel, level->level);
    } else if (static_cast<int32_t>(type) == TRIG_TYPE_EDGE || triggerIPCmaskRequest != levelcode::ON ||
               triggerIPCchangeLevels == levelcode::ON) {
        const uint32_t id =
            sequence == TRIG_SEQ_MAIN ? trigenum::trigMgr_mainTriggerLevel : trigenum::trigMgr_delayedTriggerLevel;
        upQueueFloat(UPQ_IMMEDIATE, id, level->level);
    }
    triggerStatusReset();
}

void TriggerLevelModel::setLevel(int32_t percent)
{
    if (!isActive())
        return;
    SYS_ASSERT(comparator != nullptr);
    const int32_t sequence = allocationRule == TRIG_ALLOC_DELAYED ? TRIG_SEQ_DELAYED : TRIG_SEQ_MAIN;
    level->level = comparator->setLevel(sequence, getSource(), percent);
    owner->reprogramHardware();
    if (!levelsMasked()) {
        leased()->program(this);
        uint32_t id = trigenum::trigMgr_mainTriggerLevel;
        if (getTypeId() != TRIG_TYPE_EDGE)
            id = sequence == TRIG_SEQ_DELAYED ? trigMgr_commAmiHighThreshold : trigMgr_commAmiLowThreshold;
        upQueueFloat(UPQ_IMMEDIATE, id, level->level);
    }
    triggerStatusReset();
}

// ---- leasing side

void AbstractComparator::loseLease()
{
    if (!isActive() || !isInUse())
        return;
    lessee->lostLease();
    deactivate();
    lessee = nullptr;
}

void AbstractComparator::sourceChanged() { trigCompWarehouse->newResourceNeed(); }

// ---- warehouse

const uint32_t* trigMainEdgeSourceRecord = nullptr;
const uint32_t* trigMainTriggerTypeRecord = nullptr;

TriggerCompWarehouse::TriggerCompWarehouse(ChannelTriggerInfo* channelInfo)
    : channels(channelInfo)
{
    trigSetChannelInfo(channelInfo);
    alpha.asAlpha();
    beta.asBeta();
    gamma.asGamma();
    delta.asDelta();
    line.asLine();
    aux.asAux();
    dummy.asDummy();
}

void TriggerCompWarehouse::hookup()
{
    for (CvxComparator* comparator : {&alpha, &beta, &gamma, &delta, &line, &aux, &dummy})
        comparator->hookup();
    for (uint32_t source : {trigenum::WFMch1, trigenum::WFMch2, trigenum::WFMch3, trigenum::WFMch4}) {
        CvxComparator* comparator = trigLogicComparator(source);
        if (comparator != nullptr)
            comparator->hookup();
    }
    auto* caller = new CommandCaller<TriggerCompWarehouse>(this, &TriggerCompWarehouse::channelsChanged);
    for (int32_t ch = 0; ch < 4; ++ch)
        rtlMapperHelper->subscribeIfData(&channels[ch], caller, COMPARATOR_LEASE_PRIORITY);
}

void TriggerCompWarehouse::newResourceNeed()
{
    for (CvxComparator* comparator : {&alpha, &beta, &gamma, &delta, &line, &aux, &dummy})
        comparator->loseLease();
    for (uint32_t source : {trigenum::WFMch1, trigenum::WFMch2, trigenum::WFMch3, trigenum::WFMch4}) {
        CvxComparator* comparator = trigLogicComparator(source);
        if (comparator != nullptr)
            comparator->loseLease();
    }
}

CvxComparator* TriggerCompWarehouse::comparatorFor(int32_t rule, uint32_t source)
{
    const bool low = source == trigenum::WFMch1 || source == trigenum::WFMch2;
    const bool high = source == trigenum::WFMch3 || source == trigenum::WFMch4;
    switch (rule) {
    case TRIG_ALLOC_MAIN:
        if (low || high)
            return low ? &alpha : &gamma;
        if (source == trigenum::AUXtrigSrc)
            return &aux;
        SYS_ASSERT(source == trigenum::LINEtrigSrc);
        return &line;
    case TRIG_ALLOC_DELAYED:
        if (low || high)
            return low ? &beta : &delta;
        SYS_ASSERT(source == trigenum::AUXtrigSrc);
        // The main edge trigger on aux holds the aux comparator.
        if (trigMainEdgeSourceRecord != nullptr && trigMainTriggerTypeRecord != nullptr &&
            *trigMainEdgeSourceRecord == trigenum::AUXtrigSrc && *trigMainTriggerTypeRecord == trigenum::TRIGedge)
            return &dummy;
        return &aux;
    case TRIG_ALLOC_LOGIC: {
        CvxComparator* comparator = trigLogicComparator(source);
        SYS_ASSERT(comparator != nullptr);
        return comparator;
    }
    default:
        SYS_ASSERT(!"allocation rule");
        return nullptr;
    }
}

CvxComparator* TriggerCompWarehouse::getComparatorFor(ITriggerLevel* level)
{
    return comparatorFor(level->getAllocationRule(), level->getSource());
}

AbstractComparator* TriggerCompWarehouse::leaseComparatorFor(ITriggerLevel* level)
{
    CvxComparator* comp = getComparatorFor(level);
    MAPPER_ASSERT_AS(!(comp->isInUse()), "!(comp->isInUse())", "../src/CvxComparatorWarehouse, line 120");
    return comp;
}

bool TriggerCompWarehouse::refreshAllocation(ITriggerLevel* level, AbstractComparator* comparator)
{
    if (getComparatorFor(level) == comparator)
        return false;
    newResourceNeed();
    return true;
}

void TriggerCompWarehouse::channelsChanged()
{
    for (CvxComparator* comparator : {&alpha, &beta, &gamma, &delta, &line, &aux})
        if (comparator->getLessee() != nullptr)
            comparator->program(comparator->getLessee());
    for (uint32_t source : {trigenum::WFMch1, trigenum::WFMch2, trigenum::WFMch3, trigenum::WFMch4}) {
        CvxComparator* comparator = trigLogicComparator(source);
        if (comparator != nullptr && comparator->getLessee() != nullptr)
            comparator->program(comparator->getLessee());
    }
}
