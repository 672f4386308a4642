#include "trigger/cvx_pulse_implementors.h"

#include "trigger/trig_pulse.h"
#include "trigger/trig_source.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_skew.h"

namespace {

int32_t code(uint32_t value) { return static_cast<int32_t>(value); }

// Both events take the source: the delayed event's comparator holds the high threshold.
void routeToBothEvents(uint32_t source)
{
    selectSourceForTrigger(code(source), TRIG_SEQ_MAIN, code(trigenum::TRIGpulse));
    selectSourceForTrigger(code(source), TRIG_SEQ_DELAYED, code(trigenum::TRIGpulse));
}

}  // namespace

// The glitch filter sits in every pulse class's path.
double CvxPGImplementor::timeSkew() { return absGlitchFilterSkew; }
double CvxPRImplementor::timeSkew() { return absGlitchFilterSkew; }
double CvxPWImplementor::timeSkew() { return absGlitchFilterSkew; }
double CvxPTImplementor::timeSkew() { return absGlitchFilterSkew; }
double CvxPNImplementor::timeSkew() { return absGlitchFilterSkew + getModel()->getTimeSkew(); }

void CvxPGImplementor::doUpdate()
{
    IPGTypeModel* model = getModel();
    const int32_t event = model->asAbstractTriggerType()->getSequenceId();
    const uint32_t source = model->getSource();
    const uint32_t filter = model->getFilter();
    const float width = model->getWidth();
    const uint32_t polarity = model->getPolarity();
    if (!trigHardwareReady)
        return;
    selectSourceForTrigger(code(source), event, code(trigenum::TRIGpulse));
    selectPulseGlitchTrigger(event, code(source), code(polarity), code(filter), width);
}

void CvxPRImplementor::doUpdate()
{
    IPRTypeModel* model = getModel();
    const uint32_t source = model->getSource();
    const uint32_t when = model->getWhen();
    const float width = model->getWidth();
    const uint32_t polarity = model->getPolarity();
    if (!trigHardwareReady)
        return;
    routeToBothEvents(source);
    selectPulseRuntTrigger(TRIG_SEQ_MAIN, code(source), code(polarity), code(when), width);
}

void CvxPWImplementor::doUpdate()
{
    IPWTypeModel* model = getModel();
    const int32_t event = model->asAbstractTriggerType()->getSequenceId();
    const uint32_t source = model->getSource();
    const uint32_t when = model->getWhen();
    const float high = model->getHighLimit();
    const float low = model->getLowLimit();
    const uint32_t polarity = model->getPolarity();
    if (!trigHardwareReady)
        return;
    selectSourceForTrigger(code(source), event, code(trigenum::TRIGpulse));
    selectPulseWidthTrigger(event, code(source), code(polarity), code(when), high, low);
}

void CvxPTImplementor::doUpdate()
{
    IPTTypeModel* model = getModel();
    const int32_t event = model->asAbstractTriggerType()->getSequenceId();
    const uint32_t source = model->getSource();
    const float time = model->getTime();
    const uint32_t polarity = model->getPolarity();
    if (!trigHardwareReady)
        return;
    selectSourceForTrigger(code(source), event, code(trigenum::TRIGpulse));
    if (code(polarity) == trigcode::TRIGeither)
        selectSourceForTrigger(code(source), TRIG_SEQ_DELAYED, code(trigenum::TRIGpulse));
    selectTimeoutTimePolarity(code(source), code(polarity), time);
}

void CvxPNImplementor::doUpdate()
{
    IPNTypeModel* model = getModel();
    const uint32_t source = model->getSource();
    const uint32_t when = model->getWhen();
    const float time = model->getTime();
    const uint32_t polarity = model->getPolarity();
    if (!trigHardwareReady)
        return;
    routeToBothEvents(source);
    selectPulseTransitionTimeTrigger(TRIG_SEQ_MAIN, code(source), code(polarity), code(when), time);
}
