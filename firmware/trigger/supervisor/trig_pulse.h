// Pulse, logic and timeout trigger hardware: the EXTL control byte, the two
// extended timers (fast DAC, slow DAC, GTL counter) and the BTL fields of the
// pulse and logic classes. Like the rest of the supervisor, nothing here checks
// its arguments or reports an error.
#pragma once
#include <cstdint>

namespace trigcode {
constexpr int32_t TIMER_1 = 418;
constexpr int32_t TIMER_2 = 419;

constexpr int32_t TRIGglitch = 0x008C8004;
constexpr int32_t TRIGrunt = 0x008F0004;
constexpr int32_t TRIGwidth = 0x00910004;
constexpr int32_t TRIGtimeout = 0x0093C004;
constexpr int32_t TRIGtransition = 0x00B60004;
constexpr int32_t TRIGstate = 0x00900004;

constexpr int32_t TRIGglitchAccept = 0x00308004;
constexpr int32_t TRIGglitchReject = 0x0031C004;
constexpr int32_t TRIGeither = 0x00930004;
constexpr int32_t TRIGwhenInside = 0x00908004;
constexpr int32_t TRIGwhenOutside = 0x0090C004;
constexpr int32_t TRIGruntOccurs = 0x00374004;
constexpr int32_t TRIGruntWiderThan = 0x00380004;
constexpr int32_t TRIGlessThan = 0x008CC004;
constexpr int32_t TRIGgreaterThan = 0x00AA4004;
constexpr int32_t TRIGstaysHigh = 0x00B18004;
constexpr int32_t TRIGstaysLow = 0x00B1C004;

constexpr int32_t TRIGinputDontCare = 0x00330004;
constexpr int32_t TRIGinputHigh = 0x00334004;
constexpr int32_t TRIGinputLow = 0x00338004;
constexpr int32_t TRIGand = 0x008B8004;
constexpr int32_t TRIGnand = 0x008D8004;
constexpr int32_t TRIGor = 0x008E4004;
constexpr int32_t TRIGnor = 0x008E0004;
constexpr int32_t TRIGtrue = 0x00904004;
constexpr int32_t TRIGfalse = 0x008C4004;
}  // namespace trigcode

// The EXTL control value under construction; written (and cleared) by
// setExtendedTrigCtrHwAction.
struct ExtlControl {
    uint16_t spare;
    uint16_t value;
};

struct ExtTimerSetting {
    uint16_t counter[4];   // GTL counter bytes, least significant first
    uint16_t fastCode;
    uint16_t slowCode;
    uint16_t timer;        // 1 or 2
};

// Timer model constants (seconds, counts), from the calibration-constant store
// under "CC_TRIG" + the name; read without locking.
extern float timer1rampFast, timer1CountOffsetFast, timer1tFlopFast;
extern float timer1rampSlow, timer1CountOffsetSlow, timer1tFlopSlow, timer1PnpLatency;
extern float timer2rampFast, timer2CountOffsetFast, timer2tFlopFast;
extern float timer2rampSlow, timer2CountOffsetSlow, timer2tFlopSlow, timer2PnpLatency;
extern float extlClockToDataDelay, absRuntSkew, absMainEdgeSkew;
// The setup/hold trigger's data path delay (seconds).
extern float absDataDelaySkew;
extern float timerTestBase;
// Reads every timer constant from the store (those it does not know keep theirs).
void loadTrigTimerConstants();

// Pulse classes.
void selectPulseGlitchTrigger(int32_t event, int32_t source, int32_t polarity, int32_t filter,
                              double width);
void selectPulseRuntTrigger(int32_t event, int32_t source, int32_t polarity, int32_t when,
                            double width);
void selectPulseWidthTrigger(int32_t event, int32_t source, int32_t polarity, int32_t when,
                             double limit2, double limit1);
void selectPulseTransitionTimeTrigger(int32_t event, int32_t source, int32_t polarity, int32_t when,
                                      double time);
void selectTimeoutTimePolarity(int32_t source, int32_t polarity, double time);
void setPulseWidthLimit(int32_t timer, double time);
void setHoldSetupTimeHoldTime(double setup, double hold);
void selectGlitchWidth(double width);
void setTimePatternHw(int32_t when);

// Steps.
void selectPulseTriggerClass(int32_t trigClass, int32_t source, int32_t event, ExtlControl* control);
void setGlitchFilter(int32_t filter, ExtlControl* control);
void selectGlitchPolarity(int32_t polarity, int32_t source, ExtlControl* control);
void selectRuntPolarity(int32_t polarity);
void selectSlewratePolarity(int32_t polarity);
void setWidthTrigWhen(int32_t when, ExtlControl* control);
void setPulseTrigWhen(int32_t when, ExtlControl* control);
void selectPulseTimeoutTrig(int32_t polarity, int32_t source, ExtlControl* control);
void setExtendedTrigCtrHwAction(ExtlControl* control);
void setExtendedTrigCountHwAction(const ExtTimerSetting* setting);
// Each fills the setting for `time` on the timer (418/419) and returns the time used.
double loadExtTimeInFastRange(ExtTimerSetting* setting, int32_t timer, double time);
double loadExtTimeInSlowRange(ExtTimerSetting* setting, int32_t timer, double time);
double loadExtTimeInGtl(ExtTimerSetting* setting, int32_t timer, double time);

// The timeout's time after the either-polarity correction.
double timeoutCorrectedTime(int32_t polarity, double time);

class CvxTrigSupervisor {
public:
    static int32_t inputAsHwValue(int32_t input, int32_t function);
    static int32_t absoluteLogicFunctionFor(int32_t function, int32_t output);
    static void selectLogicFunction(int32_t function);
    static void selectLogicFunction(int32_t function, int32_t output);
    static void setBooleanLogicInput(int32_t input, int32_t channel);
    static void setBooleanLogicInput(int32_t input, int32_t channel, int32_t function);
    static void setBooleanInputToDontCare(int32_t channel);
    static void programDtcsForLogic();
    static void selectPatternTrigger();
    static void selectStateTrigger(int32_t slope);
    static void selectSetHoldTrigger();
    static double btlProcessVariation();
};

// Logic operations of the trigger diagnostics.
void selectLogicTriggerClass(int32_t logicClass, int32_t qualifier, int32_t event);
void getLogicPatternBits(int32_t input, int32_t channel, int32_t event, int32_t* word,
                         uint16_t* mask, uint16_t* bits);
void selectBooleanValueForLogicInput(int32_t input, int32_t channel, int32_t event);
void selectLogicFunction(int32_t function, int32_t event);
void selectStateClkPolarity(int32_t slope, int32_t event);

// Shell.
void incRampSlow();
void decRampSlow();
void incFlopSlow();
void incBase();
void decBase();
void printSlow();
void printFast();
float timerTestSetupValue(int32_t index, int32_t base, int32_t power);
// Typical timer values, set only by timerTestSetupValue (index 1 to 14 in this order).
extern float timerTestSetupT1CountOffsetSlow, timerTestSetupT1RampSlow, timerTestSetupT1tFlopSlow;
extern float timerTestSetupT1CountOffsetFast, timerTestSetupT1RampFast, timerTestSetupT1tFlopFast;
extern float timerTestSetupT1PnpLatency;
extern float timerTestSetupT2CountOffsetSlow, timerTestSetupT2RampSlow, timerTestSetupT2tFlopSlow;
extern float timerTestSetupT2CountOffsetFast, timerTestSetupT2RampFast, timerTestSetupT2tFlopFast;
extern float timerTestSetupT2PnpLatency;
