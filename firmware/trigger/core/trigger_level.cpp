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

// ---- comparator

CvxComparator::CvxComparator(int32_t sequenceId, const ChannelTriggerInfo* channelInfo, const char* chipName)
    : sequence(sequenceId), chip(chipName), channels(channelInfo)
{
}

void CvxComparator::doUpdate()
{
    if (getLessee() != nullptr)
        program(getLessee());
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

void CvxComparator::program(ITriggerLevel* holderArg)
{
    if (std::strcmp(chip, "dummy") == 0)
        return;   // stands in for a comparator another level holds: drives nothing
    const uint32_t source = holderArg->getSource();
    programmed = holderArg->getLevel();
    programmedCoupling = holderArg->getCoupling();
    const double fraction =
        levelFraction(programmed, source, holderArg->getCoupling(), &channels[channelIndex(source)]);
    if (!trigHardwareReady)
        return;
    setLevelForSource(static_cast<int32_t>(source), sequence, fraction);
}

float CvxComparator::fiftyPercentLevel(int32_t sequenceId, uint32_t source)
{
    return searched(sequenceId, source, 50);
}

float CvxComparator::percentLevel(int32_t sequenceId, uint32_t source, int32_t percent)
{
    return searched(sequenceId, source, percent);
}

double CvxComparator::fractionToVolts(double fraction, uint32_t source, uint32_t coupling) const
{
    double gain = 1.0;
    double offset = 0.0;
    double position = 0.0;
    if (source != trigenum::AUXtrigSrc) {
        const ChannelTriggerInfo& info = channels[channelIndex(source)];
        gain = static_cast<double>(info.acqGain) * static_cast<double>(info.probeGain) *
               static_cast<double>(info.externalAtten);
        if (coupling != trigenum::TRIGac && coupling != trigenum::TRIGlfRej) {
            offset = info.offset;
            position = info.acqPosition;
        }
    }
    if (gain == 0.0 || !std::isfinite(gain))
        return offset;
    return ((fraction - 0.5) / 0.1 - position) * gain + offset;
}

float CvxComparator::searched(int32_t sequenceId, uint32_t source, int32_t percent)
{
    if (!trigHardwareReady)
        return programmed;   // nothing to measure with
    const auto src = static_cast<int32_t>(source);
    const double fraction =
        percent == 50 ? setLevelTo50Percent(src, sequenceId) : setLevelToPercent(src, sequenceId, percent);
    restoreAfterSearch(sequenceId, src);
    if (triggerIPCmaskRequest == levelcode::ON) {
        triggerIPClevelMin.store(static_cast<float>(fractionToVolts(triggerIPCrangeMin, source, programmedCoupling)),
                                 std::memory_order_release);
        triggerIPClevelMax.store(static_cast<float>(fractionToVolts(triggerIPCrangeMax, source, programmedCoupling)),
                                 std::memory_order_release);
    }
    return static_cast<float>(fractionToVolts(fraction, source, programmedCoupling));
}

void CvxComparator::restoreAfterSearch(int32_t sequenceId, int32_t source)
{
    // The search left the slope at its last pass; nothing below init-50's priority
    // may run in this pass, so the holder's slope goes back here. The routing stays
    // the edge routing the search set, as the edge-like types have it.
    if (getLessee() == nullptr)
        return;
    selectSlopeForTrigger(sequenceId, static_cast<int32_t>(getLessee()->getSlope()), source);
}

// ---- calibration constants

namespace {

// The comparator chips: alpha and gamma serve the main event (channels 1-2 and
// 3-4), beta and delta the delayed one; aux and line use beta's hysteresis.
const char* chipOf(int32_t sequenceId, uint32_t source)
{
    const bool main = sequenceId != TRIG_SEQ_DELAYED;
    switch (source) {
    case trigenum::WFMch1:
    case trigenum::WFMch2:
        return main ? "Alpha" : "Beta";
    case trigenum::WFMch3:
    case trigenum::WFMch4:
        return main ? "Gamma" : "Delta";
    default:
        return "Beta";
    }
}

}  // namespace

float CvxComparator::getGainAt(uint32_t source) const
{
    const bool main = sequence != TRIG_SEQ_DELAYED;
    const char* name = nullptr;
    switch (source) {
    case trigenum::WFMch1:
        name = main ? "CC_TRIGalpha1dcGain" : "CC_TRIGbeta1dcGain";
        break;
    case trigenum::WFMch2:
        name = main ? "CC_TRIGalpha2dcGain" : "CC_TRIGbeta2dcGain";
        break;
    case trigenum::WFMch3:
        name = main ? "CC_TRIGgamma3dcGain" : "CC_TRIGdelta3dcGain";
        break;
    case trigenum::WFMch4:
        name = main ? "CC_TRIGgamma4dcGain" : "CC_TRIGdelta4dcGain";
        break;
    case trigenum::AUXtrigSrc:
        name = "CC_TRIGtrigAuxGain";
        break;
    case trigenum::LINEtrigSrc:
        name = "CC_TRIGtrigLineGain";
        break;
    default:
        return 0.0f;
    }
    float gain = 0.0f;
    cc_getFloat(name, &gain);
    return gain;
}

bool CvxComparator::storeHyst(const char* key, float value) const
{
    char name[48];
    std::snprintf(name, sizeof name, "CC_TRIGhyst%s%s", chipOf(sequence, calibrationSource), key);
    return cc_setFloat(name, value) == 1;
}

bool CvxComparator::setHystGain(float value) { return storeHyst("Gain", value); }
bool CvxComparator::setHystOffset(float value) { return storeHyst("Offset", value); }
bool CvxComparator::setHystLevGain(float value) { return storeHyst("LevGain", value); }
bool CvxComparator::setHystRefDac(float value) { return storeHyst("RefDac", value); }
