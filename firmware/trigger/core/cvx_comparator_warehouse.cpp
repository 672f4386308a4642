/*
 * Makes the comparators once and answers which of them serves a given trigger level. A look-up
 * takes the level's rule and source through comparatorFor to mainFor, delayFor or logicFor and
 * changes no lease. Leasing adds a check that the comparator found is free, while
 * refreshAllocation drops all leases as soon as one level's answer has changed. Besides its
 * arguments a look-up depends on the two main trigger records, which can move a delayed aux level
 * between aux and the dummy.
 */
#include "trigger/cvx_comparator_warehouse.h"

#include "mapper/mapper_assert.h"
#include "trigger/cvx_comparator.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_level.h"

CvxComparatorWarehouse* trigComparatorWarehouse = nullptr;
// Both records are read through these pointers at each look-up, so a new main source or type
// changes the delayed aux answer at once. A lease already given does not follow until
// refreshAllocation is called for its level.
const uint32_t* trigMainEdgeSourceRecord = nullptr;
const uint32_t* trigMainTriggerTypeRecord = nullptr;

namespace {

// Two channels share a main and a delayed comparator, so both events can watch the same channel at
// different levels.
bool lowPair(uint32_t source) { return source == trigenum::WFMch1 || source == trigenum::WFMch2; }
bool highPair(uint32_t source) { return source == trigenum::WFMch3 || source == trigenum::WFMch4; }

// The main edge trigger on aux holds the aux comparator.
bool mainEdgeOnAux()
{
    // Either pointer being null gives false before anything is dereferenced.
    return trigMainEdgeSourceRecord != nullptr && trigMainTriggerTypeRecord != nullptr &&
           *trigMainEdgeSourceRecord == trigenum::AUXtrigSrc && *trigMainTriggerTypeRecord == trigenum::TRIGedge;
}

}  // namespace

CvxComparatorWarehouse::CvxComparatorWarehouse(ChannelTriggerInfo* channelInfo)
{
    trigSetChannelInfo(channelInfo);
    // The loop variable is a reference to the array's pointer; a plain copy would leave the array
    // null.
    for (CvxComparator*& comparator : comparators)
        comparator = new CvxComparator;
    comparators[0]->asAlpha();
    comparators[1]->asBeta();
    comparators[2]->asGamma();
    comparators[3]->asDelta();
    line = new CvxComparator;
    line->asLine();
    aux = new CvxComparator;
    aux->asAux();
    dummy = new CvxComparator;
    dummy->asDummy();
}

void CvxComparatorWarehouse::hookup()
{
    for (CvxComparator* comparator : comparators) {
        MAPPER_ASSERT_AS(comparator != nullptr, "comparators[i] != NULL", "../src/CvxComparatorWarehouse, line 78");
        comparator->hookup();
    }
    line->hookup();
    aux->hookup();
    dummy->hookup();
}

// Takes the lease from levels whose own comparator has not changed too, because the level that
// moved may now need a comparator another one holds.
void CvxComparatorWarehouse::newResourceNeed()
{
    for (CvxComparator* comparator : comparators)
        comparator->loseLease();
    line->loseLease();
    aux->loseLease();
    dummy->loseLease();
}

CvxComparator* CvxComparatorWarehouse::mainFor(uint32_t source)
{
    if (lowPair(source))
        return comparators[0];
    if (highPair(source))
        return comparators[2];
    if (source == trigenum::AUXtrigSrc)
        return aux;
    MAPPER_ASSERT_AS(source == trigenum::LINEtrigSrc, "0", "../src/CvxComparatorWarehouse, line 140");
    return line;
}

CvxComparator* CvxComparatorWarehouse::delayFor(uint32_t source)
{
    if (lowPair(source))
        return comparators[1];
    if (highPair(source))
        return comparators[3];
    MAPPER_ASSERT_AS(source == trigenum::AUXtrigSrc, "0", "../src/CvxComparatorWarehouse, line 166");
    // With an edge on aux as main trigger a delayed aux level gets the dummy; with a pulse on aux
    // as main trigger it gets aux itself.
    return mainEdgeOnAux() ? dummy : aux;
}

CvxComparator* CvxComparatorWarehouse::logicFor(uint32_t source)
{
    // The logic gate watches four channels at once, so here no two channels share a comparator,
    // unlike in the main and delayed look-ups.
    switch (source) {
    case trigenum::WFMch1:
        return comparators[0];
    case trigenum::WFMch2:
        return comparators[1];
    case trigenum::WFMch3:
        return comparators[2];
    case trigenum::WFMch4:
        return comparators[3];
    default:
        MAPPER_ASSERT_AS(false, "0", "../src/CvxComparatorWarehouse, line 190");
        return comparators[0];
    }
}

CvxComparator* CvxComparatorWarehouse::comparatorFor(int32_t rule, uint32_t source)
{
    switch (rule) {
    case TRIG_ALLOC_MAIN:
        return mainFor(source);
    case TRIG_ALLOC_DELAYED:
        return delayFor(source);
    case TRIG_ALLOC_LOGIC:
        return logicFor(source);
    default:
        MAPPER_ASSERT_AS(false, "0", "../src/CvxComparatorWarehouse, line 109");
        return dummy;   // drives nothing
    }
}

CvxComparator* CvxComparatorWarehouse::getMainComparatorFor(ITriggerLevel* level)
{
    return mainFor(level->getSource());
}

CvxComparator* CvxComparatorWarehouse::getDelayComparatorFor(ITriggerLevel* level)
{
    return delayFor(level->getSource());
}

CvxComparator* CvxComparatorWarehouse::getLogicComparatorFor(ITriggerLevel* level)
{
    return logicFor(level->getSource());
}

CvxComparator* CvxComparatorWarehouse::getComparatorFor(ITriggerLevel* level)
{
    return comparatorFor(level->getAllocationRule(), level->getSource());
}

AbstractComparator* CvxComparatorWarehouse::leaseComparatorFor(ITriggerLevel* level)
{
    CvxComparator* comp = getComparatorFor(level);
    // Nothing is marked as leased here: until the comparator has its lessee, a second call finds
    // the same one free.
    MAPPER_ASSERT_AS(!(comp->isInUse()), "!(comp->isInUse())", "../src/CvxComparatorWarehouse, line 120");
    return comp;
}

bool CvxComparatorWarehouse::refreshAllocation(ITriggerLevel* level, AbstractComparator* comparator)
{
    // Comparators are compared, not sources. A main level going from WFMch1 to WFMch2 stays on
    // alpha and keeps its lease; going to WFMch3 it needs gamma, so the leases are dropped and
    // true tells the caller to lease again.
    if (getComparatorFor(level) == comparator)
        return false;
    newResourceNeed();
    return true;
}

void CvxComparatorWarehouse::calibrateComparators()
{
    // The dummy drives no hardware and is never calibrated.
    for (CvxComparator* comparator : comparators)
        comparator->calibrate();
    line->calibrate();
    aux->calibrate();
}
