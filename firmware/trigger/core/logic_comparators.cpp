#include "trigger/logic_comparators.h"

#include "trigger/cvx_comparator.h"
#include "trigger/trigger_codes.h"

namespace {

CvxComparator* comparators[4] = {};

int32_t indexOf(uint32_t source)
{
    switch (source) {
    case trigenum::WFMch1:
        return 0;
    case trigenum::WFMch2:
        return 1;
    case trigenum::WFMch3:
        return 2;
    case trigenum::WFMch4:
        return 3;
    default:
        return -1;
    }
}

}  // namespace

void trigMakeLogicComparators(const ChannelTriggerInfo* channels)
{
    // Never destroyed: a lease may still point at the comparators of an earlier factory.
    trigSetChannelInfo(const_cast<ChannelTriggerInfo*>(channels));
    for (int32_t i = 0; i < 4; ++i)
        comparators[i] = new CvxComparator();
    comparators[0]->asAlpha();
    comparators[1]->asBeta();
    comparators[2]->asGamma();
    comparators[3]->asDelta();
}

CvxComparator* trigLogicComparator(uint32_t source)
{
    const int32_t i = indexOf(source);
    return i < 0 ? nullptr : comparators[i];
}

bool trigIsLogicComparator(const CvxComparator* comparator)
{
    for (const CvxComparator* c : comparators)
        if (c != nullptr && c == comparator)
            return true;
    return false;
}
