/*
 * Looks up a channel's comparator in the warehouse under TRIG_ALLOC_LOGIC, after the source has
 * been matched against the four channel codes.
 */
#include "trigger/logic_comparators.h"

#include "trigger/cvx_comparator_warehouse.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_level.h"

CvxComparator* trigLogicComparator(uint32_t source)
{
    const bool channel = source == trigenum::WFMch1 || source == trigenum::WFMch2 || source == trigenum::WFMch3 ||
                         source == trigenum::WFMch4;
    if (!channel || trigComparatorWarehouse == nullptr)
        return nullptr;
    return trigComparatorWarehouse->comparatorFor(TRIG_ALLOC_LOGIC, source);
}
