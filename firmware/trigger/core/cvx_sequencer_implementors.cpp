/*
 * Programs trigger mode, holdoff and auto timers from the qualifier model, and the delayed trigger
 * from the sequencer model. A qualifier has to be attached before the first update; later changes
 * reach the hardware through qualifierChanged while the implementor is active. The sequencer's
 * update selects either the main trigger alone or a delay by events or time. Its skew and
 * interpolator answers pass the incoming values through while the delayed trigger is off and
 * replace them while it is on.
 */
#include "trigger/cvx_sequencer_implementors.h"

#include <cmath>

#include "mapper/mapper_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_source.h"
#include "trigger/trig_status.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_type.h"

// Divisors of one second for the short auto timer: 15 gives about 67 ms, 2000 gives 0.5 ms and 4
// gives 250 ms. They are read at each change to auto mode, so a new value takes effect with the
// next update. Zero must not be used, as the timer is 1.0 / divisor.
int32_t shortDef1 = 15;
int32_t shortDef2 = 2000;
int32_t shortDef3 = 4;

namespace {

constexpr uint32_t ON = 0x00268004u;
constexpr uint32_t OFF = 0x00264004u;
constexpr uint32_t TRIGauto = 0x002DC004u;
constexpr uint32_t TRIGnormal = 0x00350004u;
constexpr uint32_t TRIGdelayByEvents = 0x002F8004u;
constexpr uint32_t TRIGdelayByTime = 0x00300004u;
// Acquisitions that build one record over many triggers.
constexpr uint32_t ACQzvh = 0x004E4004u;
constexpr uint32_t ACQet = 0x006B0004u;
constexpr uint32_t DIGenvelope = 0x000A0004u;
constexpr uint32_t DIGaverage = 0x0009C004u;

// Used on deactivation only; a holdoff from the model is passed on without being limited to it.
constexpr float MINIMUM_HOLDOFF = 2.5e-7f;
constexpr double LONG_AUTO_TIMER = 1.0;
// A time base up to 1/59 s per division counts as fast.
constexpr uint32_t FAST_DIVISIONS_PER_SECOND = 59;
constexpr double BY_EVENTS_SKEW = -1.042e-9;
constexpr double BY_TIME_SKEW = 2.83e-10;

// Divisions a second, rounded up; saturated, so that a time base not yet delivered
// (zero) counts as the fastest.
uint32_t divisionsPerSecond(double timePerDiv)
{
    const double n = std::ceil(1.0 / timePerDiv);
    // Written as a negated test so that a NaN is caught along with the infinity from a zero time
    // base. Converting either to an unsigned integer would be undefined.
    if (!(n < 4294967295.0))
        return 4294967295u;
    return n > 0.0 ? static_cast<uint32_t>(n) : 0u;
}

}  // namespace

// ---- qualifier

void CvxQualifierImplementor::attachToQualifier(TriggerQualifier* model)
{
    MAPPER_ASSERT_AS(model != nullptr, "tq", "../src/CvxQualifierImplementor, line 49");
    qualifierModel = model;
}

void CvxQualifierImplementor::setMode(uint32_t mode)
{
    // Every mode other than auto ends here, before the model is read, and leaves the timers as
    // they were.
    if (mode != TRIGauto) {
        setAutoTrigger(static_cast<int32_t>(OFF));
        return;
    }
    const uint32_t acqMode = qualifierModel->getAcqMode();
    const uint32_t acqType = qualifierModel->getAcqType();
    setGtlIIlongAutoTimer(LONG_AUTO_TIMER);
    const uint32_t n = divisionsPerSecond(qualifierModel->getMainTimePerDiv());
    // The acquisition is tested first and overrides the time base. Otherwise 0.1 s per division
    // gives n = 10 and the divisor 4, while 1 ms gives n = 1000 and the divisor 15.
    int32_t divisor;
    if (acqType == ACQzvh || acqType == ACQet || acqMode == DIGenvelope || acqMode == DIGaverage)
        divisor = shortDef2;
    else
        divisor = n > FAST_DIVISIONS_PER_SECOND ? shortDef1 : shortDef3;
    setGtlIIshortAutoTimer(1.0 / divisor);
    // Switched on last, when both timers already hold their new values.
    setAutoTrigger(static_cast<int32_t>(ON));
}

void CvxQualifierImplementor::setHoldoff(float seconds) { setHoldoffTime(seconds); }

void CvxQualifierImplementor::qualifierChanged()
{
    // A change while inactive is not lost, since the next update reads the model afresh.
    if (isActive())
        update();
}

void CvxQualifierImplementor::doDeactivate()
{
    if (!trigHardwareReady)
        return;
    setHoldoff(MINIMUM_HOLDOFF);
    // Normal mode needs no model, so deactivation works even if no qualifier was ever attached.
    setMode(TRIGnormal);
}

void CvxQualifierImplementor::doUpdate()
{
    MAPPER_ASSERT_AS(qualifierModel != nullptr, "qualifierModel", "../src/CvxQualifierImplementor, line 82");
    if (!trigHardwareReady)
        return;
    // Auto mode also depends on the time base and the acquisition settings, so a change in any of
    // them calls for an update, not only a change of mode.
    setMode(qualifierModel->getSalvrick());
    setHoldoff(qualifierModel->getHoldoffTime());
}

// ---- sequencer

void CvxSequencerImplementor::doUpdate()
{
    SYS_ASSERT(sequencerModel != nullptr);
    if (!trigHardwareReady)
        return;
    const float delayTime = sequencerModel->getDelayTime();
    const uint32_t state = sequencerModel->getState();
    const int32_t events = sequencerModel->getEventsCount();
    const uint32_t by = sequencerModel->getDelayBy();
    if (state != ON) {
        mainTriggerOnly();
        return;
    }
    // A delay-by the supervisor does not know leaves the delayed trigger alone.
    selectDelayTriggerSetup(events, static_cast<int32_t>(by), delayTime);
    // The edge implementor makes the same aux setup when the delayed edge is updated, so it
    // happens whether the source or the delay settings change last. A null record skips it.
    if (delayEdgeSourceRecord != nullptr && delayEdgeSourceRecord->value == trigenum::AUXtrigSrc &&
        by == TRIGdelayByEvents)
        setupForAuxSourceOnBTrigger();
}

double CvxSequencerImplementor::timeSkew(double incoming, ITriggerType* type)
{
    // While the delayed trigger is on, the type's skew replaces the incoming one and is not added
    // to it. With 5 ns incoming and 20 ns from the type, the result is 18.958 ns by events and
    // 20.283 ns by time.
    if (sequencerModel == nullptr || sequencerModel->getState() != ON)
        return incoming;
    const uint32_t by = sequencerModel->getDelayBy();
    if (by == TRIGdelayByEvents)
        return type->timeSkew() + BY_EVENTS_SKEW;
    if (by == TRIGdelayByTime)
        return type->timeSkew() + BY_TIME_SKEW;
    SYS_logMsg("CvxSequencerImplementor::timeSkew should never get here\n");
    return type->timeSkew();
}

int32_t CvxSequencerImplementor::timeInterpolator(int32_t incoming, ITriggerType*)
{
    // Uses the same state test as timeSkew, so the interpolator and the skew belong to the same
    // trigger.
    return sequencerModel != nullptr && sequencerModel->getState() == ON ? 1 : incoming;
}

SHELL_VAR(shortDef1);
SHELL_VAR(shortDef2);
SHELL_VAR(shortDef3);
