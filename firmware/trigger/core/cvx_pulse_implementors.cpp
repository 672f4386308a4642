/*
 * Programs the glitch, runt, width, timeout and transition triggers and computes the time skew of
 * each path. An update reads its settings from the model, stops if the hardware is not ready, then
 * routes the source before selecting the class with its polarity and limits. Glitch and width work
 * on the event their type serves, runt and transition on the main event with the source on both,
 * and a timeout moves to the delayed path for either polarity. Skews start from the source's path
 * and add the filter or runt delay and small corrections.
 */
#include "trigger/cvx_pulse_implementors.h"

#include "trigger/trig_pulse.h"
#include "trigger/trig_source.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_skew.h"

namespace {

int32_t code(uint32_t value) { return static_cast<int32_t>(value); }

// Fixed delay of the glitch-filter path, and the coefficients by which the
// process variation moves the pulse paths that leave it.
constexpr double kGlitchFilterPath = -4.6805e-8;
// The constants ending in Extra are seconds added as they stand; those ending in Variation are
// first multiplied by the process variation.
constexpr double kEitherGlitchExtra = -1.45e-10;
constexpr double kWidthExtra = -1e-10;
constexpr double kRuntPath = 1.6981e-8;
constexpr double kRuntWiderVariation = -8.27e-10;
constexpr double kTransitionVariation = -8.27e-10;
constexpr double kEitherTimeoutVariation = -1.787e-9;

// Base of the skew for glitch, width, timeout and transition. With a source skew of 1 ns and a
// filter skew of zero it gives -45.805 ns, so a negative result is normal.
double glitchFilterPath(uint32_t source)
{
    return TriggerTypeImplementor::skewForSource(source) + static_cast<double>(absGlitchFilterSkew) +
           kGlitchFilterPath;
}

double processVariation() { return CvxTrigSupervisor::btlProcessVariation(); }

// The runt and transition classes use the comparators of both events: the low
// threshold on the main path, the high one on the delayed path.
void routeToBothEvents(uint32_t source)
{
    // Both events must name the same source, or the two thresholds would watch different signals.
    // For WFMch1 the warehouse's main rule gives alpha and its delayed rule beta.
    selectSourceForTrigger(code(source), TRIG_SEQ_MAIN, code(trigenum::TRIGpulse));
    selectSourceForTrigger(code(source), TRIG_SEQ_DELAYED, code(trigenum::TRIGpulse));
}

}  // namespace

double CvxPGImplementor::timeSkew()
{
    IPGTypeModel* model = getModel();
    double skew = glitchFilterPath(model->getSource());
    // Either polarity brings the fixed part from -46.805 to -46.950 ns.
    if (code(model->getPolarity()) == trigcode::TRIGeither)
        skew += kEitherGlitchExtra;
    return skew;
}

double CvxPRImplementor::timeSkew()
{
    IPRTypeModel* model = getModel();
    const uint32_t source = model->getSource();
    // The condition decides the path. With the source and shared skews at zero and a variation of
    // 1, a wider-than runt gives -47.632 ns; every other runt gives +16.981 ns and has no
    // variation term.
    if (code(model->getWhen()) == trigcode::TRIGruntWiderThan)
        return TriggerTypeImplementor::skewForSource(source) + processVariation() * kRuntWiderVariation +
               static_cast<double>(absGlitchFilterSkew) + kGlitchFilterPath;
    return TriggerTypeImplementor::skewForSource(source) + static_cast<double>(absRuntSkew) + kRuntPath;
}

double CvxPWImplementor::timeSkew() { return glitchFilterPath(getModel()->getSource()) + kWidthExtra; }

double CvxPTImplementor::timeSkew()
{
    IPTTypeModel* model = getModel();
    double skew = glitchFilterPath(model->getSource());
    // Only the variation term is added for either polarity; the source's part comes from
    // skewForSource in both cases, although the update then routes the source to the delayed
    // event.
    if (code(model->getPolarity()) == trigcode::TRIGeither)
        skew += processVariation() * kEitherTimeoutVariation;
    return skew;
}

double CvxPNImplementor::timeSkew()
{
    IPNTypeModel* model = getModel();
    // The model's own skew enters the sum in this class only, so a type that presents itself as a
    // transition can bring its own correction.
    return glitchFilterPath(model->getSource()) + processVariation() * kTransitionVariation +
           model->getTimeSkew();
}

void CvxPGImplementor::doUpdate()
{
    IPGTypeModel* model = getModel();
    // The same event goes into the routing and the class selection, which keeps the source and the
    // glitch settings on one event.
    const int32_t event = model->asAbstractTriggerType()->getSequenceId();
    const uint32_t source = model->getSource();
    const float width = model->getWidth();
    const uint32_t polarity = model->getPolarity();
    const uint32_t filter = model->getFilter();
    if (!trigHardwareReady)
        return;
    selectSourceForTrigger(code(source), event, code(trigenum::TRIGpulse));
    selectPulseGlitchTrigger(event, code(source), code(polarity), code(filter), width);
}

// Always the main event, whatever event the type serves.
void CvxPRImplementor::doUpdate()
{
    IPRTypeModel* model = getModel();
    const uint32_t source = model->getSource();
    const float width = model->getWidth();
    const uint32_t polarity = model->getPolarity();
    const uint32_t when = model->getWhen();
    if (!trigHardwareReady)
        return;
    routeToBothEvents(source);
    // The class is selected on the main event alone; the delayed event only lends its comparator
    // for the second threshold.
    selectPulseRuntTrigger(TRIG_SEQ_MAIN, code(source), code(polarity), code(when), width);
}

void CvxPWImplementor::doUpdate()
{
    IPWTypeModel* model = getModel();
    const int32_t event = model->asAbstractTriggerType()->getSequenceId();
    const uint32_t source = model->getSource();
    const float high = model->getHighLimit();
    const float low = model->getLowLimit();
    const uint32_t polarity = model->getPolarity();
    const uint32_t when = model->getWhen();
    if (!trigHardwareReady)
        return;
    selectSourceForTrigger(code(source), event, code(trigenum::TRIGpulse));
    // Both limits are passed whatever the condition, high before low. They are both floats, so the
    // compiler would not notice a swap.
    selectPulseWidthTrigger(event, code(source), code(polarity), code(when), high, low);
}

// An either-polarity timeout watches both edges through the delayed event's path,
// with the main comparator of the source held at the bottom of its range.
void CvxPTImplementor::doUpdate()
{
    IPTTypeModel* model = getModel();
    const int32_t event = model->asAbstractTriggerType()->getSequenceId();
    const uint32_t source = model->getSource();
    const float time = model->getTime();
    const uint32_t polarity = model->getPolarity();
    if (!trigHardwareReady)
        return;
    const bool either = code(polarity) == trigcode::TRIGeither;
    // The type's own event is set aside for either polarity: a timeout serving the main event is
    // still routed to the delayed one.
    selectSourceForTrigger(code(source), either ? TRIG_SEQ_DELAYED : event, code(trigenum::TRIGpulse));
    selectTimeoutTimePolarity(code(source), code(polarity), time);
    // Done only for either polarity; with a single polarity the main level is left untouched.
    if (either)
        setLevelForSource(code(source), TRIG_SEQ_MAIN, 0.0);
}

// Always the main event, like the runt.
void CvxPNImplementor::doUpdate()
{
    IPNTypeModel* model = getModel();
    const uint32_t source = model->getSource();
    const float time = model->getTime();
    const uint32_t polarity = model->getPolarity();
    const uint32_t when = model->getWhen();
    if (!trigHardwareReady)
        return;
    routeToBothEvents(source);
    // Like the routing, this ignores the type's sequence id, so the transition cannot be placed on
    // the delayed event.
    selectPulseTransitionTimeTrigger(TRIG_SEQ_MAIN, code(source), code(polarity), code(when), time);
}
