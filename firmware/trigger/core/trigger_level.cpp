/*
 * Keeps each trigger level paired with a leased comparator that follows its level and source
 * records. Activation or a lost lease schedules leaseResources(), which takes the comparator the
 * warehouse names and switches it on; later data changes either re-allocate or update the one
 * held. The 50 % search and the percent setting run the other way: the comparator answers in
 * volts, and the model stores that in its record and reprograms the hardware. Records and owner
 * must be attached before activation.
 */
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
#include "trigger/trig_source.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_status.h"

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
    // Leasing comes ahead of the comparator's switching on (4) and programming (5), so both can
    // still follow in the same pass.
    rtlMapperHelper->makeSchedulerOn(leaser, COMPARATOR_LEASE_PRIORITY);
}

void TriggerLevelModel::setAllocationRule(int32_t rule)
{
    // An unchanged rule must not disturb the leases, since sourceChanged() can start a new
    // allocation.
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
    // Without a lease there is nothing to update; leaseResources() activates a comparator later,
    // and that calls its update().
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
    // The lessee is set before activation because loseLease() ignores a comparator without one.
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
    // Video and edge levels go up even when masked. For other types, a mask request ON with level
    // changes not ON sends nothing.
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
    // Only rule 1 counts as delayed here; rules 0 and 2 count as main. For a type other than edge,
    // rule 1 therefore sends the high threshold and the other two the low one.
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
    // The lessee hears first; an active one drops its pointer and schedules a new lease. With
    // lessee cleared at the end, a repeated call returns at the guard.
    lessee->lostLease();
    deactivate();
    lessee = nullptr;
}

void AbstractComparator::sourceChanged() { trigCompWarehouse->newResourceNeed(); }
