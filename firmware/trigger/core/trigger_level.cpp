#include "trigger/trigger_level.h"

#include <cmath>

#include "mapper/rtl_mapper_helper.h"
#include "mapper/up_data_sender.h"
#include "platform/sys_assert.h"
#include "trigger/trig_source.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"

TriggerCompWarehouse* trigCompWarehouse = nullptr;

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
    leaser = new CommandCaller<TriggerLevelModel>(this, &TriggerLevelModel::lease);
    rtlMapperHelper->makeSchedulerOn(leaser, COMPARATOR_LEASE_PRIORITY);
}

void TriggerLevelModel::setAllocationRule(int32_t rule)
{
    if (rule == allocationRule)
        return;
    allocationRule = rule;
    sourceChanged();
}

void TriggerLevelModel::doEarlyActivate() { rtlMapperHelper->schedule(leaser); }

void TriggerLevelModel::doEarlyDeactivate() { giveBack(); }

void TriggerLevelModel::doDataChanged()
{
    if (comparator != nullptr && trigCompWarehouse->fits(comparator, allocationRule)) {
        comparator->update(this);
        return;
    }
    giveBack();
    rtlMapperHelper->schedule(leaser);
}

void TriggerLevelModel::lease()
{
    // Switched off again before the lease ran, or already holding a fitting one.
    if (!isActive())
        return;
    if (comparator == nullptr || !trigCompWarehouse->fits(comparator, allocationRule)) {
        giveBack();
        comparator = trigCompWarehouse->lease(allocationRule, this);
    }
    if (comparator != nullptr)
        comparator->update(this);
}

void TriggerLevelModel::giveBack()
{
    if (comparator != nullptr)
        trigCompWarehouse->giveBack(comparator, this);
    comparator = nullptr;
}

void TriggerLevelModel::doInit50()
{
    if (!isActive())
        return;
    SYS_ASSERT(comparator != nullptr);
    const int32_t sequence = getSequenceId();
    level->level = comparator->fiftyPercentLevel(sequence, getSource());
    const uint32_t id =
        sequence == TRIG_SEQ_DELAYED ? trigenum::trigMgr_delayedTriggerLevel : trigenum::trigMgr_mainTriggerLevel;
    upQueueFloat(UPQ_IMMEDIATE, id, level->level);
}

// ---- comparator

CvxComparator::CvxComparator(int32_t sequenceId, const ChannelTriggerInfo* channelInfo)
    : sequence(sequenceId), channels(channelInfo)
{
}

double CvxComparator::levelFraction(float level, uint32_t source, uint32_t coupling,
                                    const ChannelTriggerInfo* channelInfo)
{
    const double volts = std::isnan(level) ? 0.0 : static_cast<double>(level);
    double gain = 1.0;
    double offset = 0.0;
    double position = 0.0;
    if (source != trigenum::AUXtrigSrc) {
        SYS_ASSERT(channelInfo != nullptr);
        gain = static_cast<double>(channelInfo->acqGain) * static_cast<double>(channelInfo->probeGain) *
               static_cast<double>(channelInfo->externalAtten);
        if (coupling != trigenum::TRIGac && coupling != trigenum::TRIGlfRej) {
            offset = channelInfo->offset;
            position = channelInfo->acqPosition;
        }
    }
    if (gain == 0.0 || !std::isfinite(gain))
        return 0.5;
    return 0.1 * ((volts - offset) / gain + position) + 0.5;
}

namespace {

int32_t channelIndex(uint32_t source)
{
    switch (source) {
    case trigenum::WFMch2:
        return 1;
    case trigenum::WFMch3:
        return 2;
    case trigenum::WFMch4:
        return 3;
    default:
        return 0;
    }
}

}  // namespace

void CvxComparator::update(ITriggerLevel* holderArg)
{
    const uint32_t source = holderArg->getSource();
    programmed = holderArg->getLevel();
    const double fraction =
        levelFraction(programmed, source, holderArg->getCoupling(), &channels[channelIndex(source)]);
    if (!trigHardwareReady)
        return;
    setLevelForSource(static_cast<int32_t>(source), sequence, fraction);
}

float CvxComparator::fiftyPercentLevel(int32_t, uint32_t) const { return programmed; }

// ---- warehouse

TriggerCompWarehouse::TriggerCompWarehouse(ChannelTriggerInfo* channelInfo)
    : channels(channelInfo), mainComparator(TRIG_SEQ_MAIN, channelInfo),
      delayedComparator(TRIG_SEQ_DELAYED, channelInfo)
{
}

void TriggerCompWarehouse::hookup()
{
    auto* caller = new CommandCaller<TriggerCompWarehouse>(this, &TriggerCompWarehouse::channelsChanged);
    for (int32_t ch = 0; ch < 4; ++ch)
        rtlMapperHelper->subscribeIfData(&channels[ch], caller, COMPARATOR_LEASE_PRIORITY);
}

CvxComparator* TriggerCompWarehouse::comparatorFor(int32_t rule)
{
    switch (rule) {
    case TRIG_ALLOC_MAIN:
        return &mainComparator;
    case TRIG_ALLOC_DELAYED:
        return &delayedComparator;
    default:
        return nullptr;   // the logic comparators are not built
    }
}

CvxComparator* TriggerCompWarehouse::lease(int32_t rule, ITriggerLevel* holder)
{
    CvxComparator* comparator = comparatorFor(rule);
    if (comparator == nullptr)
        return nullptr;
    if (comparator->holder != nullptr && comparator->holder != holder)
        comparator->holder->lostLease();
    comparator->holder = holder;
    return comparator;
}

void TriggerCompWarehouse::giveBack(CvxComparator* comparator, ITriggerLevel* holder)
{
    if (comparator != nullptr && comparator->holder == holder)
        comparator->holder = nullptr;
}

bool TriggerCompWarehouse::fits(const CvxComparator* comparator, int32_t rule) const
{
    return comparator != nullptr && comparator == const_cast<TriggerCompWarehouse*>(this)->comparatorFor(rule);
}

void TriggerCompWarehouse::channelsChanged()
{
    for (CvxComparator* comparator : {&mainComparator, &delayedComparator})
        if (comparator->holder != nullptr)
            comparator->update(comparator->holder);
}
