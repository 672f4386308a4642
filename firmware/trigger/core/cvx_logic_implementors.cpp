#include "trigger/cvx_logic_implementors.h"

#include "trigger/trig_pulse.h"
#include "trigger/trig_source.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"

namespace {

int32_t code(uint32_t value) { return static_cast<int32_t>(value); }

constexpr int32_t TRIGmoreThan = 0x008D4004;
constexpr uint32_t channels[] = {trigenum::WFMch1, trigenum::WFMch2, trigenum::WFMch3, trigenum::WFMch4};

void selectLogicType()
{
    if (trigHardwareReady)
        selectTypeForTrigger(trigcode::TRIGlogic, TRIG_SEQ_MAIN, trigcode::WFMch1);
}

// True or false picks the function's output sense; a pattern held for less or
// more than a time runs on timer 1.
void programPatternWhen(uint32_t function, uint32_t when, float less, float more)
{
    if (code(when) == trigcode::TRIGlessThan || code(when) == TRIGmoreThan) {
        CvxTrigSupervisor::selectLogicFunction(code(function));
        setTimePatternHw(code(when));
        setPulseWidthLimit(trigcode::TIMER_1, code(when) == trigcode::TRIGlessThan ? less : more);
    } else {
        CvxTrigSupervisor::selectLogicFunction(code(function), code(when));
    }
}

}  // namespace

void CvxLPImplementor::doActivate() { selectLogicType(); }

void CvxLPImplementor::doUpdate()
{
    const uint32_t function = getFunction();
    const uint32_t when = getWhen();
    uint32_t inputs[4];
    for (int32_t i = 0; i < 4; ++i)
        inputs[i] = getModel()->getChanInput(channels[i]);
    const float less = getModel()->getLessLimit();
    const float more = getModel()->getMoreLimit();
    if (!trigHardwareReady)
        return;
    CvxTrigSupervisor::selectPatternTrigger();
    programPatternWhen(function, when, less, more);
    for (int32_t i = 0; i < 4; ++i)
        CvxTrigSupervisor::setBooleanLogicInput(code(inputs[i]), code(channels[i]), code(function));
}

void CvxLSImplementor::doActivate() { selectLogicType(); }

void CvxLSImplementor::doUpdate()
{
    const uint32_t function = getFunction();
    const uint32_t when = getWhen();
    const uint32_t clock = getModel()->getClockPolarity();
    uint32_t inputs[3];
    for (int32_t i = 0; i < 3; ++i)
        inputs[i] = getModel()->getChanInput(channels[i]);
    if (!trigHardwareReady)
        return;
    CvxTrigSupervisor::selectStateTrigger(code(clock));
    // The state's "when" picks the output sense of the function.
    CvxTrigSupervisor::selectLogicFunction(code(function), code(when));
    for (int32_t i = 0; i < 3; ++i)
        CvxTrigSupervisor::setBooleanLogicInput(code(inputs[i]), code(channels[i]), code(function));
}

void CvxLSHImplementor::doActivate() { selectLogicType(); }

void CvxLSHImplementor::doUpdate()
{
    ILSHTypeModel* model = getModel();
    const uint32_t edge = model->getClockEdge();
    const float hold = model->getHoldTime();
    const float setup = model->getSetupTime();
    const uint32_t clock = model->getClockSource();
    const uint32_t data = model->getDataSource();
    if (!trigHardwareReady)
        return;
    selectSourceForTrigger(code(clock), TRIG_SEQ_MAIN, trigcode::LOGIC_SETUP_HOLD);
    selectSourceForTrigger(code(data), TRIG_SEQ_DELAYED, trigcode::LOGIC_SETUP_HOLD);
    selectSlopeForTrigger(TRIG_SEQ_MAIN, code(edge), code(clock));
    CvxTrigSupervisor::selectSetHoldTrigger();
    setHoldSetupTimeHoldTime(setup, hold);
}
