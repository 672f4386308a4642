#include "trigger/cvx_sequencer_implementors.h"

#include "platform/sys_log.h"
#include "trigger/trigger_type.h"

namespace {

constexpr uint32_t ON = 0x00268004u;
constexpr uint32_t TRIGdelayByEvents = 0x002F8004u;
constexpr uint32_t TRIGdelayByTime = 0x00300004u;
constexpr double BY_EVENTS_SKEW = -1.042e-9;
constexpr double BY_TIME_SKEW = 2.83e-10;

}  // namespace

double CvxSequencerImplementor::timeSkew(double incoming, ITriggerType* type)
{
    if (sequencer == nullptr || sequencer->getState() != ON)
        return incoming;
    const uint32_t by = sequencer->getDelayBy();
    if (by == TRIGdelayByEvents)
        return type->timeSkew() + BY_EVENTS_SKEW;
    if (by == TRIGdelayByTime)
        return type->timeSkew() + BY_TIME_SKEW;
    SYS_logMsg("CvxSequencerImplementor::timeSkew should never get here\n");
    return type->timeSkew();
}

int32_t CvxSequencerImplementor::timeInterpolator(int32_t incoming, ITriggerType*)
{
    return sequencer != nullptr && sequencer->getState() == ON ? 1 : incoming;
}
