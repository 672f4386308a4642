#include "trigger/cvx_edge_implementor.h"

#include "trigger/trig_counters.h"
#include "trigger/trig_pulse.h"
#include "trigger/trig_source.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"

namespace {

int32_t eventOf(IEdgeTypeModel* model) { return model->asAbstractTriggerType()->getSequenceId(); }

// The main edge path's own delay, common to the edge-like implementors.
constexpr double kMainEdgePathSkew = 1.8374e-8;

}  // namespace

double CvxEdgeImplementor::timeSkew()
{
    IEdgeTypeModel* model = getModel();
    const double own = model->getTimeSkew();
    const uint32_t source = model->getSource();
    const double path = eventOf(model) == TRIG_SEQ_DELAYED ? skewForDelaySource(source) : skewForSource(source);
    return path + ((static_cast<double>(absMainEdgeSkew) + kMainEdgePathSkew) + own);
}

int32_t CvxEdgeImplementor::timeInterpolator() { return eventOf(getModel()) == TRIG_SEQ_DELAYED ? 1 : 0; }

void CvxEdgeImplementor::doUpdate()
{
    if (!trigHardwareReady)
        return;
    IEdgeTypeModel* model = getModel();
    const int32_t event = eventOf(model);
    const auto source = static_cast<int32_t>(model->getSource());
    selectSourceForTrigger(source, event, getTypeId());
    selectCouplingForTrigger(static_cast<int32_t>(model->getCoupling()), event);
    selectSlopeForTrigger(event, static_cast<int32_t>(model->getSlope()), source);
    // A delayed trigger counting events on the aux input needs the aux path to the
    // B trigger; every other edge gives it back.
    if (event == TRIG_SEQ_DELAYED && source == static_cast<int32_t>(trigenum::AUXtrigSrc) && delayBy != nullptr &&
        *delayBy == static_cast<uint32_t>(trigcode::TRIGdelayByEvents))
        setupForAuxSourceOnBTrigger();
    else
        clearAuxSourceOnBTrigger();
}

void CvxEdgeImplementor::doDeactivate()
{
    if (!trigHardwareReady)
        return;
    selectCouplingForTrigger(static_cast<int32_t>(trigenum::TRIGdc), eventOf(getModel()));
}
