/*
 * Programs the pulse and logic triggers: glitch, runt, width, transition, timeout, setup/hold,
 * pattern and state. A pulse selector routes the event, builds an ExtlControl value through
 * helpers, loads limit times into the timers and finally writes the control; the class step may
 * assign the value that later steps OR into, so it runs first. setPulseWidthLimit picks one of
 * three ranges and turns seconds into DAC codes and a GTL count. Its constants are shared globals
 * with typical defaults, replaced from the calibration store on first use. Logic triggers are set
 * either by CvxTrigSupervisor's register writes or by free functions that gather bits in a BtlData
 * set.
 */
#include "trigger/trig_pulse.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "diagnostics/cal_const_store.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_extl.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_source.h"
#include "trigger/trig_sup_lock.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_skew.h"

using namespace trigcode;

// Load-time values are the typical ones; the store's values replace them.
float timer1rampFast = 2.44e-6f, timer1CountOffsetFast = 43, timer1tFlopFast = 1.8e-10f;
float timer1rampSlow = 1.3662e-4f, timer1CountOffsetSlow = 4, timer1tFlopSlow = 4.6e-10f;
float timer1PnpLatency = 9.3e-8f;
float timer2rampFast = 2.401e-6f, timer2CountOffsetFast = 38, timer2tFlopFast = 3.8e-10f;
float timer2rampSlow = 1.37e-4f, timer2CountOffsetSlow = 6, timer2tFlopSlow = 6e-10f;
float timer2PnpLatency = 1.1e-7f;
float extlClockToDataDelay = 3.2e-9f, absRuntSkew = 0, absMainEdgeSkew = 0;
float absDataDelaySkew = 3.2e-9f;
// Enters the slow-range code alone; the GTL range uses a literal 4089, so changing this with
// incBase or decBase shifts one range and not the other. The store does not replace it.
float timerTestBase = 4089.0f;

// A second set of constants, written by timerTestSetupValue. Changing them leaves the live timer1
// and timer2 values above as they are.
float timerTestSetupT1CountOffsetSlow = 4, timerTestSetupT1RampSlow = 1.3662e-4f;
float timerTestSetupT1tFlopSlow = 4.6e-10f, timerTestSetupT1CountOffsetFast = 43;
float timerTestSetupT1RampFast = 2.44e-6f, timerTestSetupT1tFlopFast = 1.8e-10f;
float timerTestSetupT1PnpLatency = 9.3e-8f;
float timerTestSetupT2CountOffsetSlow = 6, timerTestSetupT2RampSlow = 1.37e-4f;
float timerTestSetupT2tFlopSlow = 6e-10f, timerTestSetupT2CountOffsetFast = 38;
float timerTestSetupT2RampFast = 2.401e-6f, timerTestSetupT2tFlopFast = 3.8e-10f;
float timerTestSetupT2PnpLatency = 1.1e-7f;

namespace {

constexpr uint16_t kEvnte = 2, kEvntbo = 5, kState = 6, kNotState = 7;
constexpr int32_t kEvntd = 1, kSliverd = 2;
constexpr int32_t kEvnt2 = 4, kEvnt4 = 5;
constexpr uint32_t kShadowMsrc = 3;
constexpr double kGftClock = 12.8e-9;
constexpr double kGtlBase = 400e-9;

const RaxRegister* btl(BtlRegisterIndex index) { return btlRegister(index); }
void writeBtl(BtlRegisterIndex index, int32_t value) { raxWrite(btl(index), 0, 0, value, nullptr); }
int32_t readBtl(BtlRegisterIndex index) { return raxRead(btl(index), 0, 0); }

void writeExtl(int32_t value) { raxWrite(extlRegister(EXTL_ExtendedTriggerLogic), 0, 0, value, nullptr); }

// Holds pointers rather than values, so a store load or a shell adjustment takes effect at the
// next timer calculation.
struct TimerConstants {
    float* rampFast;
    float* offsetFast;
    float* flopFast;
    float* rampSlow;
    float* offsetSlow;
    float* flopSlow;
    float* latency;
};
const TimerConstants kTimers[2] = {
    {&timer1rampFast, &timer1CountOffsetFast, &timer1tFlopFast, &timer1rampSlow,
     &timer1CountOffsetSlow, &timer1tFlopSlow, &timer1PnpLatency},
    {&timer2rampFast, &timer2CountOffsetFast, &timer2tFlopFast, &timer2rampSlow,
     &timer2CountOffsetSlow, &timer2tFlopSlow, &timer2PnpLatency},
};
// Anything other than TIMER_1 is taken as timer 2, here and in timerNumber.
const TimerConstants& constantsOf(int32_t timer) { return kTimers[timer == TIMER_1 ? 0 : 1]; }
uint16_t timerNumber(int32_t timer) { return timer == TIMER_1 ? 1 : 2; }

struct NamedConstant {
    const char* name;
    float* value;
};
const NamedConstant kStoreNames[] = {
    {"CC_TRIGtimer1rampFast", &timer1rampFast},
    {"CC_TRIGtimer1CountOffsetFast", &timer1CountOffsetFast},
    {"CC_TRIGtimer1tFlopFast", &timer1tFlopFast},
    {"CC_TRIGtimer1rampSlow", &timer1rampSlow},
    {"CC_TRIGtimer1CountOffsetSlow", &timer1CountOffsetSlow},
    {"CC_TRIGtimer1tFlopSlow", &timer1tFlopSlow},
    {"CC_TRIGtimer1PnpLatency", &timer1PnpLatency},
    {"CC_TRIGtimer2rampFast", &timer2rampFast},
    {"CC_TRIGtimer2CountOffsetFast", &timer2CountOffsetFast},
    {"CC_TRIGtimer2tFlopFast", &timer2tFlopFast},
    {"CC_TRIGtimer2rampSlow", &timer2rampSlow},
    {"CC_TRIGtimer2CountOffsetSlow", &timer2CountOffsetSlow},
    {"CC_TRIGtimer2tFlopSlow", &timer2tFlopSlow},
    {"CC_TRIGtimer2PnpLatency", &timer2PnpLatency},
    {"CC_TRIGextlClockToDataDelay", &extlClockToDataDelay},
    {"CC_TRIGabsRuntSkew", &absRuntSkew},
    {"CC_TRIGabsMainEdgeSkew", &absMainEdgeSkew},
    {"CC_TRIGabsGlitchFilterSkew", &absGlitchFilterSkew},
    {"CC_TRIGabsDataDelaySkew", &absDataDelaySkew},
};

// The store is read once, before the first calculation that needs it. That read replaces earlier
// shell adjustments of constants the store holds; a later direct call to loadTrigTimerConstants
// reads it again.
std::once_flag constantsLoaded;
void ensureConstants() { std::call_once(constantsLoaded, loadTrigTimerConstants); }

// Counts are truncated toward zero like the firmware's integer conversions;
// out-of-range values saturate rather than being undefined.
int32_t truncInt(double x)
{
    // NaN fails both range tests below, so it needs its own exit before the cast.
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return 0x7FFFFFFF;
    if (x <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(x);
}

// The fast and slow ranges time with the DACs alone, so they zero the counter bytes to keep an
// earlier long time from remaining in the GTL.
void clearCounter(ExtTimerSetting* setting)
{
    for (uint16_t& b : setting->counter)
        b = 0;
}

// The event's handling-source field: main event 45 or the delayed event.
void writeEventSource(int32_t event, int32_t value)
{
    writeBtl(event == TRIG_EVENT_MAIN ? BTL_MEVNTHSRC : BTL_DEVNTHSRC, value);
}

// Keeps the low two bits of BTL_MSRC, clears the higher ones and passes the same value for the
// shadow. This is a read-modify-write, so callers hold the supervisor lock.
void writeMsrcLowBits()
{
    const int32_t msrc = readBtl(BTL_MSRC) & 3;
    writeBtlWord8Field(btl(BTL_MSRC), msrc, kShadowMsrc, static_cast<uint32_t>(msrc));
}

// With TRIGeither both timers get the same width. For a single polarity timer 2 is not touched and
// keeps its previous limit.
void widthToTimers(int32_t polarity, double width)
{
    if (polarity == TRIGeither)
        selectGlitchWidth(width);
    else
        setPulseWidthLimit(TIMER_1, width);
}

}  // namespace

void loadTrigTimerConstants()
{
    for (const NamedConstant& c : kStoreNames) {
        float v;
        // A name the store does not return keeps its current value, so a partly filled store still
        // leaves usable constants.
        if (cc_getFloat(c.name, &v) == 1)
            *c.value = v;
    }
}

// Sets DC coupling on both events, then routes by class. Width, glitch and timeout assign
// control->value, discarding bits set earlier; runt and transition leave it alone and ignore
// event, as setPulseTrigWhen chooses their source later. An unknown class changes the coupling and
// nothing else.
void selectPulseTriggerClass(int32_t trigClass, int32_t source, int32_t event, ExtlControl* control)
{
    TrigSupervisorLock hold;
    selectCouplingForTrigger(TRIGdc, TRIG_EVENT_MAIN);
    selectCouplingForTrigger(TRIGdc, TRIG_EVENT_DELAYED);
    if (trigClass == TRIGwidth) {
        writeEventSource(event, kEvnte);
        control->value = 0;
    } else if (trigClass == TRIGglitch || trigClass == TRIGtimeout) {
        writeEventSource(event, kEvnte);
        control->value = 4;
    } else if (trigClass == TRIGrunt || trigClass == TRIGtransition) {
        selectSlopeForTrigger(TRIG_EVENT_MAIN, TRIGslopePositive, source);
        selectSlopeForTrigger(TRIG_EVENT_DELAYED, TRIGslopePositive, source);
        writeBtl(BTL_EVENTD, kEvntd);
        control->spare = 0;
    }
}

// Filter settings other than TRIGglitchReject add no bits, leaving the glitch class's value of 4.
void setGlitchFilter(int32_t filter, ExtlControl* control)
{
    if (filter == TRIGglitchReject)
        control->value |= 0x18;
}

void selectGlitchPolarity(int32_t polarity, int32_t source, ExtlControl* control)
{
    if (polarity == TRIGslopePositive || polarity == TRIGslopeNegative) {
        selectSlopeForTrigger(TRIG_EVENT_MAIN, polarity, source);
    } else if (polarity == TRIGeither) {
        // For either polarity the slope is fixed at positive and bit 0x80 in the control marks the
        // choice.
        selectSlopeForTrigger(TRIG_EVENT_MAIN, TRIGslopePositive, source);
        control->value |= 0x80;
    }
}

namespace {
// Writes both enables under one lock so that the pair changes together. An unknown polarity
// returns false before any write: selectRuntPolarity asserts on that, while selectSlewratePolarity
// ignores it.
bool enablePair(int32_t polarity, BtlRegisterIndex pos, BtlRegisterIndex neg)
{
    int32_t p, n;
    if (polarity == TRIGslopePositive) {
        p = 1, n = 0;
    } else if (polarity == TRIGslopeNegative) {
        p = 0, n = 1;
    } else if (polarity == TRIGeither) {
        p = 1, n = 1;
    } else {
        return false;
    }
    TrigSupervisorLock hold;
    writeBtl(pos, p);
    writeBtl(neg, n);
    return true;
}
}  // namespace

void selectRuntPolarity(int32_t polarity)
{
    if (!enablePair(polarity, BTL_MENRUNTPOS, BTL_MENRUNTNEG))
        __assert("Assertion failed: 0, file ../src/trigSupervisorPublicCmds, line 1860\n");
}

void selectSlewratePolarity(int32_t polarity) { enablePair(polarity, BTL_MENEDGEPOS, BTL_MENEDGENEG); }

void setWidthTrigWhen(int32_t when, ExtlControl* control)
{
    // Whatever is not TRIGwhenOutside gets the other bit pattern, so there is no rejected value.
    control->value |= when == TRIGwhenOutside ? 0x90 : 0x48;
}

// Chooses event source and comparison bits together. TRIGruntOccurs adds no bits because no time
// is compared; an unknown condition returns before writing, which leaves the previous event source
// in force.
void setPulseTrigWhen(int32_t when, ExtlControl* control)
{
    int32_t source, evnt;
    uint16_t bits = 0;
    if (when == TRIGruntOccurs) {
        source = 3, evnt = 1;
    } else if (when == TRIGruntWiderThan) {
        source = 1, evnt = 0, bits = 0x0A;
    } else if (when == TRIGgreaterThan) {
        source = 0, evnt = 0, bits = 0x0A;
    } else if (when == TRIGlessThan) {
        source = 0, evnt = 0, bits = 0x02;
    } else {
        return;
    }
    TrigSupervisorLock hold;
    writeBtl(BTL_MEVNTHSRC, source);
    writeBtl(BTL_MEVNT, evnt);
    control->value |= bits;
}

void selectPulseTimeoutTrig(int32_t polarity, int32_t source, ExtlControl* control)
{
    if (polarity == TRIGeither) {
        TrigSupervisorLock hold;
        // Assigned, not ORed: it replaces the 4 that selectPulseTriggerClass put there for a
        // timeout.
        control->value = 0xFE;
        writeMsrcLowBits();
        writeBtl(BTL_EVENTD, kSliverd);
        writeBtl(BTL_EVNTDWIDTH, 3);
        writeBtl(BTL_MEVNT, 0);
        writeBtl(BTL_DTRIGSRC, source == WFMch3 || source == WFMch4 ? kEvnt4 : kEvnt2);
        // The main slope is set for channels 1 and 3; for another source it stays as it was.
        if (source == WFMch1 || source == WFMch3)
            selectSlopeForTrigger(TRIG_EVENT_MAIN, TRIGslopePositive, source);
    } else if (polarity == TRIGstaysLow) {
        selectGlitchPolarity(TRIGslopeNegative, source, control);
        // Assigned after selectGlitchPolarity, which adds no control bits for a single slope, so
        // nothing is lost.
        control->value = 0xF0;
    } else {
        selectGlitchPolarity(TRIGslopePositive, source, control);
        control->value = 0xF0;
    }
}

// Last step of a pulse selector. The value is cleared once written, so a reused control starts
// from zero instead of carrying old bits over.
void setExtendedTrigCtrHwAction(ExtlControl* control)
{
    writeExtl(control->value);
    control->spare = 0;
    control->value = 0;
}

void setExtendedTrigCountHwAction(const ExtTimerSetting* setting)
{
    // timer is 1 or 2 as set by the range loaders, and the DAC element is one less. A setting that
    // did not go through a loader would still hold 0 and index element -1.
    const int element = setting->timer - 1;
    TrigSupervisorLock hold;
    raxWrite(dacRegister(DAC_ETLFast), 0, element, setting->fastCode, nullptr);
    raxWrite(dacRegister(DAC_ETLSlow), 0, element, setting->slowCode, nullptr);
    const RaxRegister* counter = gtlRegister(setting->timer == 1 ? GTL_EX1CNTR : GTL_EX2CNTR);
    for (int k = 0; k < 4; ++k)
        raxWrite(counter, 0, k, setting->counter[k], nullptr);
}

// Sets the fast DAC code for short times, with the slow DAC parked at 2048. The code is offset +
// 2048 minus ramp / (t - flop), so it rises with t. With timer 1's typical values, 10 ns gives
// 2091 - trunc(2.44e-6 / 9.82e-9) = 2091 - 248 = 1843. Returns the time used, which differs from
// the request below 3 ns.
double loadExtTimeInFastRange(ExtTimerSetting* setting, int32_t timer, double t)
{
    ensureConstants();
    const TimerConstants& c = constantsOf(timer);
    const double ramp = *c.rampFast, offset = *c.offsetFast, flop = *c.flopFast;
    clearCounter(setting);
    setting->timer = timerNumber(timer);
    setting->slowCode = 2048;
    if (t < 3e-9) {
        // tMin is the time at which the code formula reaches 0, about 1.35 ns for timer 1.
        // Requests from 1 to 3 ns are spread linearly over tMin to 3 ns, so 1 ns lands on tMin and
        // 3 ns stays 3 ns, with no jump at the boundary.
        const double tMin = flop + ramp / (offset + 2048);
        t = (t - 1e-9) * (3e-9 - tMin) / 1.9999999999999997e-9 + tMin;
    }
    // At or below the flop time the quotient is undefined or negative and would
    // read back as a longer time; such a time is shorter than any code gives.
    uint16_t code = 0;
    if (t > flop) {
        // Both terms are truncated before the subtraction; subtracting first could give a code one
        // step away. The result is then held within the 12 bits of 0 to 0xFFF.
        const int32_t diff = truncInt(offset + 2048) - truncInt(ramp / (t - flop));
        if (diff > 0xFFF)
            code = 0xFFF;
        else if (diff > 0)
            code = static_cast<uint16_t>(diff);
    }
    setting->fastCode = code;
    return t;
}

double loadExtTimeInSlowRange(ExtTimerSetting* setting, int32_t timer, double t)
{
    ensureConstants();
    const TimerConstants& c = constantsOf(timer);
    clearCounter(setting);
    setting->timer = timerNumber(timer);
    setting->fastCode = 2248;
    // For 100 ns on timer 1 this is 4093 - trunc(1.3662e-4 / 99.54e-9) = 4093 - 1372 = 2721. There
    // is no clamp, so t has to lie well above the flop time; setPulseWidthLimit comes here above
    // 35.9 ns, where the typical constants give about 239 for timer 1.
    setting->slowCode = static_cast<uint16_t>(truncInt(timerTestBase + *c.offsetSlow) -
                                              truncInt(*c.rampSlow / (t - *c.flopSlow)));
    return t;
}

// Splits a long time into whole 12.8 ns clocks, counted by the GTL, and a remainder of at least
// 400 ns, timed by the slow ramp. For 1 us, 600 / 12.8 = 46.875 gives n = 46, and the remainder is
// 1000 - 588.8 = 411.2 ns.
double loadExtTimeInGtl(ExtTimerSetting* setting, int32_t timer, double t)
{
    ensureConstants();
    const TimerConstants& c = constantsOf(timer);
    const double cycles = (t - kGtlBase) / kGftClock;
    const uint32_t n = cycles > 0 ? (cycles >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(cycles)) : 0;
    // The loaded count is three below n, so n must be at least 3. Times above 510 ns give n of 8
    // or more; for n = 46 the bytes are 43, 0, 0, 0.
    const uint32_t count = n - 3;
    for (int k = 0; k < 4; ++k)
        setting->counter[k] = static_cast<uint16_t>((count >> (8 * k)) & 0xFF);
    const double r = t - n * kGftClock;
    setting->timer = timerNumber(timer);
    setting->fastCode = 2248;
    // The remainder loses the latency as well as the flop time before conversion. For 411.2 ns on
    // timer 1, 317.74 ns is left and the code is 4093 - 429 = 3664.
    setting->slowCode = static_cast<uint16_t>(
        truncInt(*c.offsetSlow + 4089) - truncInt(*c.rampSlow / (r - *c.latency - *c.flopSlow)));
    return t;
}

// Limits up to 35.9 ns use the fast ramp, up to 510 ns the slow ramp, and longer ones the GTL
// counter plus slow ramp. Each loader fills the whole setting, so values from another range do not
// linger in the hardware.
void setPulseWidthLimit(int32_t timer, double t)
{
    ExtTimerSetting setting{};
    if (t <= 3.59e-8)
        loadExtTimeInFastRange(&setting, timer, t);
    else if (t <= 5.1e-7)
        loadExtTimeInSlowRange(&setting, timer, t);
    else
        loadExtTimeInGtl(&setting, timer, t);
    setExtendedTrigCountHwAction(&setting);
}

void selectGlitchWidth(double width)
{
    setPulseWidthLimit(TIMER_1, width);
    setPulseWidthLimit(TIMER_2, width);
}

void selectPulseGlitchTrigger(int32_t event, int32_t source, int32_t polarity, int32_t filter,
                              double width)
{
    // The control grows step by step: the glitch class assigns 4, either polarity adds 0x80 and
    // rejection adds 0x18, so the two together write 0x9C.
    ExtlControl control{0, 0};
    selectPulseTriggerClass(TRIGglitch, source, event, &control);
    selectGlitchPolarity(polarity, source, &control);
    setGlitchFilter(filter, &control);
    widthToTimers(polarity, width);
    setExtendedTrigCtrHwAction(&control);
}

namespace {
void runtOrTransition(bool runt, int32_t event, int32_t source, int32_t polarity, int32_t when,
                      double time)
{
    ExtlControl control{0, 0};
    // Starts from a copy of the current comparator state and changes the delayed source, so the
    // other settings are requested as they stand.
    DtcStateInfo request = dtcStateInfo;
    request.delayedSource = static_cast<uint32_t>(source);
    sigCompHwAction(&request);
    if (source == WFMch1 || source == WFMch2)
        writeBtl(BTL_DTRIGSRC, kEvnt2);
    else if (source == WFMch3 || source == WFMch4)
        writeBtl(BTL_DTRIGSRC, kEvnt4);
    selectPulseTriggerClass(runt ? TRIGrunt : TRIGtransition, source, event, &control);
    if (runt)
        selectRuntPolarity(polarity);
    else
        selectSlewratePolarity(polarity);
    setPulseTrigWhen(when, &control);
    // A transition always needs its time. A runt needs one just for TRIGruntWiderThan; otherwise
    // the timers keep their earlier limits.
    if (!runt || when == TRIGruntWiderThan)
        widthToTimers(polarity, time);
    setExtendedTrigCtrHwAction(&control);
}
}  // namespace

void selectPulseRuntTrigger(int32_t event, int32_t source, int32_t polarity, int32_t when,
                            double width)
{
    runtOrTransition(true, event, source, polarity, when, width);
}

void selectPulseTransitionTimeTrigger(int32_t event, int32_t source, int32_t polarity, int32_t when,
                                      double time)
{
    runtOrTransition(false, event, source, polarity, when, time);
}

// Note the parameter order: limit2 comes before limit1. limit1 goes to timer 1 and limit2 to timer
// 2.
void selectPulseWidthTrigger(int32_t event, int32_t source, int32_t polarity, int32_t when,
                             double limit2, double limit1)
{
    ExtlControl control{0, 0};
    selectPulseTriggerClass(TRIGwidth, source, event, &control);
    setWidthTrigWhen(when, &control);
    selectSlopeForTrigger(TRIG_EVENT_MAIN, polarity, source);
    setPulseWidthLimit(TIMER_1, limit1);
    setPulseWidthLimit(TIMER_2, limit2);
    setExtendedTrigCtrHwAction(&control);
}

// Adjusts the timeout for TRIGeither and returns other polarities unchanged. The correction is
// piecewise: 20 ns becomes 23 ns, 100 ns becomes 137 ns, 1.5 us becomes 1.85 us and 5 us becomes
// 5.4 us. The limits sit slightly above round values so that exactly 10 ns, 35 ns, 1 us or 2 us
// falls in the lower band.
double timeoutCorrectedTime(int32_t polarity, double t)
{
    if (polarity != TRIGeither)
        return t;
    if (t <= 3.501e-8) {
        if (t <= 3.01e-9)
            return t - 7.142857142857142e-10;
        if (t <= 1.001e-8)
            return t;
        return t * 1.15;
    }
    if (t < 1.00001e-6)
        return t * 1.37;
    if (t < 2.00001e-6)
        return t + 3.5e-7;
    return t + 4e-7;
}

void selectTimeoutTimePolarity(int32_t source, int32_t polarity, double time)
{
    ExtlControl control{0, 0};
    selectPulseTriggerClass(TRIGtimeout, source, TRIG_EVENT_MAIN, &control);
    selectPulseTimeoutTrig(polarity, source, &control);
    const double t = timeoutCorrectedTime(polarity, time);
    // Timer 2 carries the timeout. Timer 1 is set a full second longer, so its limit lies well
    // beyond it.
    setPulseWidthLimit(TIMER_1, t + 1.0);
    setPulseWidthLimit(TIMER_2, t);
    setExtendedTrigCtrHwAction(&control);
}

void setHoldSetupTimeHoldTime(double setup, double hold)
{
    // Needed here although setPulseWidthLimit's loaders do the same: extlClockToDataDelay is read
    // in this function, before the second loader runs. With the typical 3.2 ns, setup 3 ns and
    // hold 2 ns give 5 ns and 5.2 ns.
    ensureConstants();
    setPulseWidthLimit(TIMER_1, setup + hold);
    setPulseWidthLimit(TIMER_2, hold + extlClockToDataDelay);
}

void setTimePatternHw(int32_t when)
{
    TrigSupervisorLock hold;
    writeBtl(BTL_MEVNTHSRC, kEvnte);
    writeBtl(BTL_MEVNT, 1);
    // Writes the extended logic directly, with the same 0x02 and 0x0A bits that setPulseTrigWhen
    // uses for less than and greater than.
    writeExtl(when == TRIGlessThan ? 2 : 10);
}

// Logic classes.

int32_t CvxTrigSupervisor::inputAsHwValue(int32_t input, int32_t function)
{
    // Without this exit, OR and NOR would turn a don't-care into TRIGinputHigh and the unused
    // channel would take part in the logic.
    if (input == TRIGinputDontCare)
        return input;
    if (function == TRIGor || function == TRIGnor)
        return input == TRIGinputHigh ? TRIGinputLow : TRIGinputHigh;
    return input;
}

// Reduces four functions to the AND and NAND the hardware register offers, by De Morgan: OR is
// NAND of inverted inputs, and NOR is AND of inverted inputs. It is correct only together with
// inputAsHwValue, which does the inverting. OR with output false becomes NAND, then AND: true when
// the inputs are all low.
int32_t CvxTrigSupervisor::absoluteLogicFunctionFor(int32_t function, int32_t output)
{
    int32_t f = function;
    if (function == TRIGnor)
        f = TRIGand;
    else if (function == TRIGor)
        f = TRIGnand;
    else if (function != TRIGand && function != TRIGnand)
        __assert("Assertion failed: 0, file ../src/CvxTrigSupLogic, line 92\n");
    if (output == TRIGfalse) {
        if (f == TRIGand)
            f = TRIGnand;
        else if (f == TRIGnand)
            f = TRIGand;
    }
    return f;
}

// Expects a function already reduced to AND or NAND; anything but TRIGand writes 1.
void CvxTrigSupervisor::selectLogicFunction(int32_t function)
{
    writeBtl(BTL_MANDNAND, function == TRIGand ? 0 : 1);
}

void CvxTrigSupervisor::selectLogicFunction(int32_t function, int32_t output)
{
    selectLogicFunction(absoluteLogicFunctionFor(function, output));
}

// Encodes one channel as an invert bit and a disable bit: high is 0/0, low is 1/0, don't-care is
// 0/1. The input is taken as the hardware level, so for OR or NOR use the overload with a
// function, which inverts first.
void CvxTrigSupervisor::setBooleanLogicInput(int32_t input, int32_t channel)
{
    int32_t invert, disable;
    if (input == TRIGinputLow) {
        invert = 1, disable = 0;
    } else if (input == TRIGinputDontCare) {
        invert = 0, disable = 1;
    } else {
        if (input != TRIGinputHigh)
            __assert("Assertion failed: 0, file ../src/CvxTrigSupLogic, line 263\n");
        invert = 0, disable = 0;
    }
    static constexpr BtlRegisterIndex kInput[4] = {BTL_MINPUT1, BTL_MINPUT2, BTL_MINPUT3, BTL_MINPUT4};
    static constexpr BtlRegisterIndex kSel[4] = {BTL_MCLKSRCSEL1, BTL_MCLKSRCSEL2, BTL_MCLKSRCSEL3,
                                                 BTL_MCLKSRCSEL4};
    int n = 0;
    if (channel == WFMch2)
        n = 1;
    else if (channel == WFMch3)
        n = 2;
    else if (channel == WFMch4)
        n = 3;
    else if (channel != WFMch1)
        __assert("Assertion failed: 0, file ../src/CvxTrigSupLogic, line 288\n");
    // Both bits change under one lock, so another lock holder does not see a new invert bit beside
    // an old disable bit.
    TrigSupervisorLock hold;
    writeBtl(kInput[n], invert);
    writeBtl(kSel[n], disable);
}

void CvxTrigSupervisor::setBooleanLogicInput(int32_t input, int32_t channel, int32_t function)
{
    setBooleanLogicInput(inputAsHwValue(input, function), channel);
}

void CvxTrigSupervisor::setBooleanInputToDontCare(int32_t channel)
{
    setBooleanLogicInput(TRIGinputDontCare, channel);
}

void CvxTrigSupervisor::programDtcsForLogic()
{
    constexpr int32_t kDc = 0, kInput1 = 1, kInput2 = 2, kActive = 1, kNone = 0;
    TrigSupervisorLock hold;
    for (int chip = 0; chip < 4; ++chip)
        raxWrite(dtcRegister(DTC_Filter), 0, chip, kDc, nullptr);
    // Even chips take input 1 and odd chips input 2.
    for (int chip = 0; chip < 4; ++chip)
        raxWrite(dtcRegister(DTC_OutputSource), 0, chip, chip % 2 == 0 ? kInput1 : kInput2, nullptr);
    for (int chip = 0; chip < 4; ++chip)
        raxWrite(dtcRegister(DTC_Schmitt), 0, chip, kActive, nullptr);
    raxWrite(dtcRegister(DTC_highspeed), 0, 0, kNone, nullptr);
}

void CvxTrigSupervisor::selectPatternTrigger()
{
    TrigSupervisorLock hold;
    programDtcsForLogic();
    writeBtl(BTL_MEVNTHSRC, kEvntbo);
}

// Asserts on a slope that is neither positive nor negative. The comparators are programmed before
// the event source is switched to them.
void CvxTrigSupervisor::selectStateTrigger(int32_t slope)
{
    if (slope != TRIGslopeNegative && slope != TRIGslopePositive)
        __assert("Assertion failed: 0, file ../src/CvxTrigSupLogic, line 175\n");
    TrigSupervisorLock hold;
    programDtcsForLogic();
    writeBtl(BTL_MEVNTHSRC, slope == TRIGslopeNegative ? kNotState : kState);
    writeBtl(BTL_MCLKSRC34, 0);
}

void CvxTrigSupervisor::selectSetHoldTrigger()
{
    TrigSupervisorLock hold;
    writeBtl(BTL_EVENTD, kSliverd);
    writeBtl(BTL_EVNTDWIDTH, 3);
    writeBtl(BTL_MEVNTHSRC, kEvnte);
    // Values of 8 and above are left alone; smaller ones are cut to their low two bits.
    if (readBtl(BTL_MSRC) < 8)
        writeMsrcLowBits();
    writeExtl(0xF1);
}

double CvxTrigSupervisor::btlProcessVariation()
{
    ensureConstants();
    // The divisor is the nominal difference 16.981 - 18.374 = -1.393 ns, so zero skews give 1.0. A
    // runt skew of 0.1393 ns lowers the result to 0.9.
    return ((absRuntSkew + 16.981e-9) - (absMainEdgeSkew + 18.374e-9)) / -1.392999999999998e-9;
}

// Diagnostic logic operations.

void selectLogicTriggerClass(int32_t logicClass, int32_t qualifier, int32_t event)
{
    const bool main = event == TRIG_EVENT_MAIN;
    // The source field is four bits wide: shifted by 2 in word 3 for the main event, unshifted in
    // word 4 for the delayed one. A pattern's code 5 is therefore 0x14 in word 3 or 0x05 in word
    // 4.
    const int word = main ? 3 : 4;
    const uint16_t shift = main ? 2 : 0;
    BtlData set;
    clearBtlData(&set);
    DtcStateInfo request;
    clearDtcStateInfo(&request);
    request.logicClass = static_cast<uint32_t>(logicClass);
    ExtlControl control{0, 0};
    if (logicClass == TRIGpattern) {
        setBtlBits(word, static_cast<uint16_t>(0xF << shift), static_cast<uint16_t>(kEvntbo << shift), &set);
    } else if (logicClass == TRIGstate) {
        const uint16_t v = qualifier == 69 ? kState : kNotState;
        setBtlBits(word, static_cast<uint16_t>(0xF << shift), static_cast<uint16_t>(v << shift), &set);
    } else if (logicClass == LOGIC_SETUP_HOLD) {
        // Setup/hold ignores event and uses the main event's field in word 3.
        setBtlBits(10, 0x3, 2, &set);
        setBtlBits(10, 0xC, 3 << 2, &set);
        setBtlBits(3, 0x3C, 2 << 2, &set);
        setBtlBits(8, 0x4, 0, &set);
        control.value = 241;
    } else {
        return;
    }
    TrigSupervisorLock hold;
    btlChangesHwAction(&set);
    sigCompHwAction(&request);
    // Pattern and state leave the extended logic register as it was.
    if (logicClass == LOGIC_SETUP_HOLD)
        setExtendedTrigCtrHwAction(&control);
}

void getLogicPatternBits(int32_t input, int32_t channel, int32_t event, int32_t* word,
                         uint16_t* mask, uint16_t* bits)
{
    const bool main = event == TRIG_EVENT_MAIN;
    // Channel 1 has its bits in a different word from the others. A channel outside 1 to 3 falls
    // through to channel 4's mask, 0x30.
    if (channel == WFMch1) {
        *word = main ? 1 : 4;
        *mask = 0x30;
    } else {
        *word = main ? 2 : 5;
        *mask = channel == WFMch2 ? 0x03 : channel == WFMch3 ? 0x0C : 0x30;
    }
    // Splits the two-bit mask: 0x0C gives upper 0x08 and lower 0x04. High is neither bit, low is
    // the upper one, and whatever else is given counts as don't-care and sets the lower one.
    const uint16_t upper = static_cast<uint16_t>(*mask & (*mask << 1));
    const uint16_t lower = static_cast<uint16_t>(*mask & ~upper);
    if (input == TRIGinputHigh)
        *bits = 0;
    else if (input == TRIGinputLow)
        *bits = upper;
    else
        *bits = lower;
}

void selectBooleanValueForLogicInput(int32_t input, int32_t channel, int32_t event)
{
    int32_t word;
    uint16_t mask, bits;
    getLogicPatternBits(input, channel, event, &word, &mask, &bits);
    BtlData set;
    clearBtlData(&set);
    setBtlBits(word, mask, bits, &set);
    btlChangesHwAction(&set);
}

// The second argument is an event here, unlike the class method of the same name, where it is the
// output sense. OR and NOR are not reduced: everything except TRIGand sets the bit.
void selectLogicFunction(int32_t function, int32_t event)
{
    BtlData set;
    clearBtlData(&set);
    setBtlBits(event == TRIG_EVENT_MAIN ? 3 : 6, 0x1, function == TRIGand ? 0 : 1, &set);
    btlChangesHwAction(&set);
}

void selectStateClkPolarity(int32_t slope, int32_t event)
{
    // Slopes other than positive are treated as negative. For the main event, positive writes 6 <<
    // 2 = 0x18 and negative 7 << 2 = 0x1C.
    const uint16_t v = slope == TRIGslopePositive ? kState : kNotState;
    BtlData set;
    clearBtlData(&set);
    setBtlBits(1, 0x8, 0, &set);
    if (event == TRIG_EVENT_MAIN)
        setBtlBits(3, 0x3C, static_cast<uint16_t>(v << 2), &set);
    else
        setBtlBits(4, 0x0F, v, &set);
    btlChangesHwAction(&set);
}

// Shell commands.

void incRampSlow() { timer1rampSlow += 1e-6f; }
// These adjustments change the live constants, not the hardware; a timer has to be programmed
// again before they show.
void decRampSlow() { timer1rampSlow -= 1e-6f; }
void incFlopSlow() { timer1tFlopSlow += 1e-11f; }
void incBase() { timerTestBase += 1; }
void decBase() { timerTestBase -= 1; }

void printSlow()
{
    printf("timer1tFlopSlow = %10.4e\n", timer1tFlopSlow);
    printf("timer1rampSlow  = %10.4e\n", timer1rampSlow);
    printf("timer1CountOffsetSlow = %10.4e\n", timer1CountOffsetSlow);
}

void printFast()
{
    printf("timer1tFlopFast = %10.4e\n", timer1tFlopFast);
    printf("timer1rampFast  = %10.4e\n", timer1rampFast);
    printf("timer1CountOffsetFast = %10.4e\n", timer1CountOffsetFast);
}

// Sets one test variable to base to the power, since the arguments are integers: base 10 with
// power -9 stores 1e-9. Index 1 to 7 covers timer 1 and 8 to 14 timer 2, in the table's order.
// Outside 1 to 14 nothing is stored, but the value is still returned.
float timerTestSetupValue(int32_t index, int32_t base, int32_t power)
{
    static float* const kVariables[14] = {
        &timerTestSetupT1CountOffsetSlow, &timerTestSetupT1RampSlow, &timerTestSetupT1tFlopSlow,
        &timerTestSetupT1CountOffsetFast, &timerTestSetupT1RampFast, &timerTestSetupT1tFlopFast,
        &timerTestSetupT1PnpLatency,      &timerTestSetupT2CountOffsetSlow, &timerTestSetupT2RampSlow,
        &timerTestSetupT2tFlopSlow,       &timerTestSetupT2CountOffsetFast, &timerTestSetupT2RampFast,
        &timerTestSetupT2tFlopFast,       &timerTestSetupT2PnpLatency,
    };
    const float value = static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(power)));
    if (index < 1 || index > 14)
        return value;
    *kVariables[index - 1] = value;
    return value;
}

SHELL_FUNC(selectPulseGlitchTrigger);
SHELL_FUNC(selectPulseRuntTrigger);
SHELL_FUNC(selectPulseWidthTrigger);
SHELL_FUNC(selectPulseTransitionTimeTrigger);
SHELL_FUNC(selectTimeoutTimePolarity);
SHELL_FUNC(setPulseWidthLimit);
SHELL_FUNC(setHoldSetupTimeHoldTime);
SHELL_FUNC(selectGlitchWidth);
SHELL_FUNC(setTimePatternHw);
SHELL_FUNC(selectRuntPolarity);
SHELL_FUNC(selectSlewratePolarity);
SHELL_FUNC(selectLogicTriggerClass);
SHELL_FUNC(selectBooleanValueForLogicInput);
SHELL_FUNC(selectLogicFunction);
SHELL_FUNC(selectStateClkPolarity);
SHELL_FUNC(loadTrigTimerConstants);
SHELL_FUNC(incRampSlow);
SHELL_FUNC(decRampSlow);
SHELL_FUNC(incFlopSlow);
SHELL_FUNC(incBase);
SHELL_FUNC(decBase);
SHELL_FUNC(printSlow);
SHELL_FUNC(printFast);
SHELL_FUNC(timerTestSetupValue);
