#include "trigger/cvx_edge_implementor.h"

#include "trigger/trig_source.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"

namespace {

int32_t eventOf(IEdgeTypeModel* model) { return model->asAbstractTriggerType()->getSequenceId(); }

}  // namespace

// The sources' own skews are not calibrated yet: the edge path adds none.
double CvxEdgeImplementor::timeSkew() { return getModel()->getTimeSkew() + 0.0; }

int32_t CvxEdgeImplementor::timeInterpolator() { return eventOf(getModel()) == TRIG_SEQ_DELAYED ? 1 : 0; }

void CvxEdgeImplementor::doUpdate()
{
    if (!trigHardwareReady)
        return;
    IEdgeTypeModel* model = getModel();
    const int32_t event = eventOf(model);
    const auto source = static_cast<int32_t>(model->getSource());
    selectSourceForTrigger(source, event, TRIG_TYPE_EDGE);
    selectCouplingForTrigger(static_cast<int32_t>(model->getCoupling()), event);
    selectSlopeForTrigger(event, static_cast<int32_t>(model->getSlope()), source);
}

void CvxEdgeImplementor::doDeactivate()
{
    if (!trigHardwareReady)
        return;
    selectCouplingForTrigger(static_cast<int32_t>(trigenum::TRIGdc), eventOf(getModel()));
}
