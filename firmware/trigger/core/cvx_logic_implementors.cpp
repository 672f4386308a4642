/*
 * Turns the settings of the pattern, state and setup/hold models into calls on the trigger
 * supervisor. Activation selects the logic type on the main event, and each update then programs
 * the class from its model. Pattern and state set the gate function before the channel inputs;
 * setup/hold sets its window, routes clock and data, and picks the clock slope. Activation and
 * doUpdate do nothing to the hardware until trigHardwareReady is set, a test the public update
 * steps leave to their caller. Skews are sums of path delays in seconds.
 */
#include "trigger/cvx_logic_implementors.h"

#include "platform/sys_assert.h"
#include "trigger/trig_pulse.h"
#include "trigger/trig_source.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_skew.h"

namespace {

int32_t code(uint32_t value) { return static_cast<int32_t>(value); }

// Fits in a signed 32-bit integer, so it compares equal to the condition after code() has cast it.
constexpr int32_t TRIGmoreThan = 0x008D4004;
constexpr uint32_t kChannels[] = {trigenum::WFMch1, trigenum::WFMch2, trigenum::WFMch3, trigenum::WFMch4};

// The pattern's less-than limit runs against a second limit of 3.4 ns.
constexpr double kLessThanSecondLimit = 3.4e-9;
// Below this sum the setup/hold window is widened to the least one.
constexpr double kLeastWindowTest = 1.9e-9;
constexpr float kLeastWindow = 2e-9f;

// Fixed delays of the glitch-filter and main-edge paths and the process
// variation's coefficients on the logic paths (seconds).
constexpr double kGlitchFilterPath = -4.6805e-8;
// The edge implementor has a constant of the same value in its own file; changing one does not
// change the other.
constexpr double kMainEdgePath = 1.8374e-8;
// These three are multiplied by the process variation before they are added. A variation of 2
// moves a time-qualified pattern by -0.832 ns and a plain one by -1.732 ns.
constexpr double kTimedPatternVariation = -4.16e-10;
constexpr double kPatternVariation = -8.66e-10;
constexpr double kStateVariation = -1.345e-9;
constexpr double kSetHoldPath = 1.62e-10;

void selectLogicType()
{
    if (trigHardwareReady)
        selectTypeForTrigger(trigcode::TRIGlogic, TRIG_SEQ_MAIN, trigcode::WFMch1);
}

// The gate knows AND and NAND only: OR and NOR become NAND and AND of the inverted
// inputs, and a false condition inverts the output once more.
void programFunction(uint32_t function, uint32_t when)
{
    CvxTrigSupervisor::selectLogicFunction(
        CvxTrigSupervisor::absoluteLogicFunctionFor(code(function), code(when)));
}

// The function is needed as well as the input, since it decides whether the input is inverted. For
// a true condition, channel 1 high OR channel 2 high becomes NAND of channel 1 low and channel 2
// low. A new function therefore calls for the inputs to be programmed again, not just the gate.
void programInput(uint32_t input, uint32_t function, uint32_t channel)
{
    CvxTrigSupervisor::setBooleanLogicInput(CvxTrigSupervisor::inputAsHwValue(code(input), code(function)),
                                            code(channel));
}

}  // namespace

// ---- pattern

void CvxLPImplementor::doActivate() { selectLogicType(); }

void CvxLPImplementor::doUpdate()
{
    if (!trigHardwareReady)
        return;
    updateFunction();
    updateInputs();
    updateTiming();
}

void CvxLPImplementor::updateFunction()
{
    programFunction(getFunction(), getWhen());
    CvxTrigSupervisor::selectPatternTrigger();
}

void CvxLPImplementor::updateInputs()
{
    for (uint32_t channel : kChannels)
        updateInput(channel);
}

void CvxLPImplementor::updateInput(uint32_t channel)
{
    programInput(getModel()->getChanInput(channel), getFunction(), channel);
}

void CvxLPImplementor::updateTiming()
{
    const int32_t when = code(getWhen());
    // Less-than uses two timers, the user's limit in TIMER_1 and the fixed one in TIMER_2, while
    // more-than uses the glitch filter's width. In both cases the limit is written before the
    // comparison is selected. True and false need no limit, and any other condition asserts.
    if (when == trigcode::TRIGlessThan) {
        setPulseWidthLimit(trigcode::TIMER_2, kLessThanSecondLimit);
        setPulseWidthLimit(trigcode::TIMER_1, getModel()->getLessLimit());
        setTimePatternHw(trigcode::TRIGlessThan);
    } else if (when == TRIGmoreThan) {
        selectGlitchWidth(getModel()->getMoreLimit());
        setTimePatternHw(TRIGmoreThan);
    } else if (when != trigcode::TRIGtrue && when != trigcode::TRIGfalse) {
        __assert("Assertion failed: 0, file ../src/CvxLPImplementor, line 96\n");
    }
}

bool CvxLPImplementor::isTimeQualified()
{
    const int32_t when = code(getWhen());
    return when == trigcode::TRIGlessThan || when == TRIGmoreThan;
}

// Channel 1's path stands for the whole pattern, whichever channels take part. The fixed delay is
// -46.805 ns through the glitch filter and +18.374 ns on the main edge path, so changing the
// condition between timed and untimed shifts the skew by about 65 ns.
double CvxLPImplementor::timeSkew()
{
    const double path = TriggerTypeImplementor::skewForSource(trigenum::WFMch1);
    const double variation = CvxTrigSupervisor::btlProcessVariation();
    if (isTimeQualified())
        return path + variation * kTimedPatternVariation + static_cast<double>(absGlitchFilterSkew) +
               kGlitchFilterPath;
    return path + variation * kPatternVariation + static_cast<double>(absMainEdgeSkew) + kMainEdgePath;
}

// ---- state

void CvxLSImplementor::doActivate() { selectLogicType(); }

void CvxLSImplementor::doUpdate()
{
    if (!trigHardwareReady)
        return;
    updateFunction();
    updateInputs();
}

void CvxLSImplementor::updateFunction()
{
    programFunction(getFunction(), getWhen());
    // The clock polarity goes in with the state selection, so a new polarity needs updateFunction;
    // updateInputs alone would not program it.
    CvxTrigSupervisor::selectStateTrigger(code(getModel()->getClockPolarity()));
}

void CvxLSImplementor::updateInputs()
{
    for (uint32_t channel : {trigenum::WFMch1, trigenum::WFMch2, trigenum::WFMch3})
        updateInput(channel);
    // Channel 4 is the clock, never a gate input.
    CvxTrigSupervisor::setBooleanLogicInput(trigcode::TRIGinputDontCare, trigcode::WFMch4);
}

void CvxLSImplementor::updateInput(uint32_t channel)
{
    programInput(getModel()->getChanInput(channel), getFunction(), channel);
}

double CvxLSImplementor::timeSkew()
{
    return TriggerTypeImplementor::skewForSource(trigenum::WFMch4) + static_cast<double>(absMainEdgeSkew) +
           kMainEdgePath + CvxTrigSupervisor::btlProcessVariation() * kStateVariation;
}

// ---- setup and hold

void CvxLSHImplementor::doActivate() { selectLogicType(); }

void CvxLSHImplementor::doUpdate()
{
    ILSHTypeModel* model = getModel();
    const uint32_t edge = model->getClockEdge();
    const float hold = model->getHoldTime();
    float setup = model->getSetupTime();
    const uint32_t clock = model->getClockSource();
    const uint32_t data = model->getDataSource();
    // Only the local setup time is widened; the hold time and the model stay as they are. Setup
    // 0.5 ns with hold 1 ns sums to 1.5 ns, so setup becomes 1 ns. A sum between 1.9 and 2 ns
    // passes unchanged.
    if (static_cast<double>(setup + hold) < kLeastWindowTest)
        setup = kLeastWindow - hold;
    if (!trigHardwareReady)
        return;
    setHoldSetupTimeHoldTime(setup, hold);
    selectSourceForTrigger(code(clock), TRIG_SEQ_MAIN, TRIG_TYPE_EDGE);
    selectSourceForTrigger(code(data), TRIG_SEQ_DELAYED, TRIG_TYPE_EDGE);
    CvxTrigSupervisor::selectSetHoldTrigger();
    // The slope is set for the clock alone, on the main event that carries it; the data source
    // gets none here.
    selectSlopeForTrigger(TRIG_SEQ_MAIN, code(edge), code(clock));
}

double CvxLSHImplementor::timeSkew()
{
    // The hold time is subtracted, so 2 ns more hold gives 2 ns less skew. As the update widens a
    // short window through setup only, the hold read here is also the one programmed.
    ILSHTypeModel* model = getModel();
    return TriggerTypeImplementor::skewForSource(model->getClockSource()) +
           static_cast<double>(absGlitchFilterSkew) + kGlitchFilterPath -
           static_cast<double>(absDataDelaySkew) + kSetHoldPath - static_cast<double>(model->getHoldTime());
}
