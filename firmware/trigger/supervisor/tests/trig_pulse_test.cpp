// Pulse, logic and timeout trigger hardware on the simulated board: the EXTL
// control byte each class builds, the extended timers' three ranges, the timeout
// correction and the logic input and function programming.
#include "trigger/trig_pulse.h"

#include <gtest/gtest.h>

#include <array>

#include "diagnostics/cal_const_store.h"
#include "platform/hw/device_table_extl.h"
#include "trig_test_board.h"
#include "trigger/trig_source.h"
#include "trigger/trig_supervisor.h"

using namespace trigcode;
using namespace trigtest;

namespace {

// Drives the pulse, timeout, setup/hold and logic trigger calls on the simulated board and checks
// the registers they leave behind. The tests share that hardware, so the fixture's SetUp fills
// both extended timers and the control byte with filler, which lets a check tell a written
// register from an untouched one. Where no literal codes are given, a test loads a timer through
// setPulseWidthLimit and uses what it reads back as the expected value for a higher-level call.
// Registering the environment during static initialisation makes googletest set it up before the
// first fixture.
const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

// What one timer holds: fast code, slow code, counter bytes 0 to 3.
using Timer = std::array<int32_t, 6>;

// Takes n as 1 or 2, while the DAC elements count from zero, so timer 2 reads element 1 of both
// DACs. Returning an array lets a test compare a whole timer with one EXPECT_EQ.
Timer timer(int n)
{
    const GtlRegisterIndex counter = n == 1 ? GTL_EX1CNTR : GTL_EX2CNTR;
    return {dac(DAC_ETLFast, n - 1), dac(DAC_ETLSlow, n - 1), gtl(counter, 0),
            gtl(counter, 1),         gtl(counter, 2),         gtl(counter, 3)};
}

// Overwrites both timers with values that appear in no expected timer below, so a skipped write
// shows as a mismatch and even a byte that should be zero has to be written. Unlike timer(), n
// counts from zero here.
void scribbleTimers()
{
    for (int n = 0; n < 2; ++n) {
        setDac(DAC_ETLFast, n, 1111);
        setDac(DAC_ETLSlow, n, 1111);
        for (int k = 0; k < 4; ++k)
            setGtl(n == 0 ? GTL_EX1CNTR : GTL_EX2CNTR, 0x55, k);
    }
}

int32_t extlControl() { return raxRead(extlRegister(EXTL_ExtendedTriggerLogic), 0, 0); }

class TrigPulse : public ::testing::Test {
protected:
    // The filler goes in after setupTrigSupervisor, so it replaces whatever setup left in these
    // registers. 0x33 equals none of the control bytes expected below, which exposes a class that
    // never writes its own.
    void SetUp() override
    {
        raxRequireInitOf(&EXTL);
        setupTrigSupervisor();
        raxWrite(extlRegister(EXTL_ExtendedTriggerLogic), 0, 0, 0x33, nullptr);
        scribbleTimers();
    }
};

// The table brackets the range limits: 35.9 ns still uses the fast DAC with the slow one parked at
// 2048, 36 ns already uses the slow DAC with the fast one parked at 2248, and 520 ns needs the
// counter. For that last one, trunc((520 - 400) / 12.8) = 9, and 9 - 3 gives counter byte 6.
TEST_F(TrigPulse, TimerRangeFollowsTheTimeWithCodesFromTheTimerModel)
{
    struct Case {
        int32_t timerCode;
        double seconds;
        int timer;
        Timer expected;
    } cases[] = {
        {TIMER_1, 3.59e-8, 1, {2023, 2048, 0, 0, 0, 0}},    // fast range
        {TIMER_1, 1.5e-9, 1, {547, 2048, 0, 0, 0, 0}},      // under 3 ns: remapped
        {TIMER_1, 0.9e-9, 1, {0, 2048, 0, 0, 0, 0}},        // quotient beyond O + 2048
        {TIMER_1, -1e-9, 1, {0, 2048, 0, 0, 0, 0}},         // at or below the flop time
        {TIMER_1, 3.6e-8, 1, {2248, 249, 0, 0, 0, 0}},      // slow range
        {TIMER_1, 5.1e-7, 1, {2248, 3825, 0, 0, 0, 0}},
        {TIMER_1, 5.2e-7, 1, {2248, 3655, 6, 0, 0, 0}},     // GTL: n = 9, counter n - 3
        {TIMER_2, 2e-8, 2, {1964, 2048, 0, 0, 0, 0}},       // timer 2's own constants
    };
    for (const Case& c : cases) {
        // Without fresh filler, codes left by the previous case could satisfy this one, since
        // neighbouring rows share several values.
        scribbleTimers();
        // 3 - timer maps 1 to 2 and 2 to 1, giving the timer that this call must leave alone.
        const Timer other = timer(3 - c.timer);
        setPulseWidthLimit(c.timerCode, c.seconds);
        EXPECT_EQ(c.expected, timer(c.timer)) << c.seconds;
        EXPECT_EQ(other, timer(3 - c.timer)) << "the other timer is untouched";
    }
}

TEST_F(TrigPulse, LongGtlTimesFillAllFourCounterBytes)
{
    // 1 s: n = trunc((1 - 400 ns) / 12.8 ns) = 78124968, counter 78124965 = 0x04A817A5.
    setPulseWidthLimit(TIMER_2, 1.0);
    // Counter bytes are stored least significant first, so 0x04A817A5 reads back as A5, 17, A8,
    // 04. Elements 0 and 1 of the array are DAC codes and are left out of the comparison.
    const Timer t = timer(2);
    EXPECT_EQ((std::array<int32_t, 4>{0xA5, 0x17, 0xA8, 0x04}), (std::array<int32_t, 4>{t[2], t[3], t[4], t[5]}));
}

// Checks which timers a class loads as well as its control byte. A false flag means the timer must
// keep its filler: accepting a positive glitch needs timer 1 alone, and a plain runt uses neither.
TEST_F(TrigPulse, ClassesWriteTheirControlByteAndTimers)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*program)();
        int32_t control;
        bool timer1, timer2;
    } cases[] = {
        {"glitch reject either",
         [] { selectPulseGlitchTrigger(45, WFMch1, TRIGeither, TRIGglitchReject, 2e-8); }, 0x9C, true, true},
        {"glitch accept positive",
         [] { selectPulseGlitchTrigger(45, WFMch1, TRIGslopePositive, TRIGglitchAccept, 2e-8); }, 0x04, true,
         false},
        {"width outside", [] { selectPulseWidthTrigger(45, WFMch2, TRIGslopePositive, TRIGwhenOutside, 4e-8, 2e-8); },
         0x90, true, true},
        {"width inside", [] { selectPulseWidthTrigger(45, WFMch2, TRIGslopeNegative, TRIGwhenInside, 4e-8, 2e-8); },
         0x48, true, true},
        {"runt occurs", [] { selectPulseRuntTrigger(45, WFMch1, TRIGslopePositive, TRIGruntOccurs, 2e-8); }, 0x00,
         false, false},
        {"runt wider either", [] { selectPulseRuntTrigger(45, WFMch3, TRIGeither, TRIGruntWiderThan, 2e-8); }, 0x0A,
         true, true},
        {"transition less", [] { selectPulseTransitionTimeTrigger(45, WFMch4, TRIGslopeNegative, TRIGlessThan, 2e-8); },
         0x02, true, false},
        {"timeout high", [] { selectTimeoutTimePolarity(WFMch1, TRIGstaysHigh, 2e-8); }, 0xF0, true, true},
        {"timeout either", [] { selectTimeoutTimePolarity(WFMch3, TRIGeither, 2e-8); }, 0xFE, true, true},
    };
    for (const Case& c : cases) {
        // Runs the fixture setup again for each row, since control byte and timers written by the
        // previous class would otherwise hide a missing write in the next.
        SetUp();
        // Must be read after the filler goes in and before the program runs, because the flags
        // below are judged by difference from this snapshot.
        const Timer before1 = timer(1), before2 = timer(2);
        c.program();
        EXPECT_EQ(c.control, extlControl()) << c.name;
        EXPECT_EQ(c.timer1, timer(1) != before1) << c.name;
        EXPECT_EQ(c.timer2, timer(2) != before2) << c.name;
    }
}

// Shows which width argument feeds which timer. The last argument, 20 ns, lands in timer 1 and the
// one before it, 600 ns, in timer 2. The glitch class loads its single 20 ns limit into both
// timers, which supplies the reference codes for timer 1.
TEST_F(TrigPulse, GlitchAndWidthLoadTheTimersWithTheirOwnLimits)
{
    selectPulseGlitchTrigger(45, WFMch1, TRIGeither, TRIGglitchReject, 2e-8);
    const Timer glitch1 = timer(1), glitch2 = timer(2);
    EXPECT_EQ(2, btl(BTL_MEVNTHSRC)) << "EVNTE";
    selectPulseWidthTrigger(45, WFMch1, TRIGslopePositive, TRIGwhenInside, 6e-7, 2e-8);
    EXPECT_EQ(glitch1, timer(1)) << "limit 1 goes to timer 1";
    // Loads 600 ns directly to learn the codes timer 2 should hold after the width trigger.
    setPulseWidthLimit(TIMER_2, 6e-7);
    const Timer limit2 = timer(2);
    EXPECT_NE(glitch2, limit2);
    // Puts 20 ns back into timer 2, so the final comparison passes only if the width call itself
    // loads 600 ns.
    selectPulseGlitchTrigger(45, WFMch1, TRIGeither, TRIGglitchReject, 2e-8);
    selectPulseWidthTrigger(45, WFMch1, TRIGslopePositive, TRIGwhenInside, 6e-7, 2e-8);
    EXPECT_EQ(limit2, timer(2)) << "limit 2 goes to timer 2";
}

// With either polarity the requested time is adjusted before loading: 20 ns gains 3 ns, 500 ns
// gains 185 ns, 3 ns loses about 0.71 ns and 10 ns stays as it is. A single polarity loads the
// time unchanged.
TEST_F(TrigPulse, EitherPolarityTimeoutIsCorrectedBeforeLoading)
{
    struct Case {
        int32_t polarity;
        double requested;
        double loaded;
    } cases[] = {
        {TRIGeither, 5e-7, 6.85e-7},
        {TRIGeither, 3e-9, 3e-9 - 7.142857142857142e-10},
        {TRIGeither, 1e-8, 1e-8},
        {TRIGeither, 2e-8, 2.3e-8},
        {TRIGeither, 1.5e-6, 1.85e-6},
        {TRIGeither, 5e-6, 5.4e-6},
        {TRIGstaysLow, 5e-7, 5e-7},
    };
    for (const Case& c : cases) {
        // Timer 2 takes the corrected time and timer 1 the same time plus one second. Loading both
        // directly yields the expected codes without repeating the timer model here.
        setPulseWidthLimit(TIMER_2, c.loaded);
        setPulseWidthLimit(TIMER_1, c.loaded + 1.0);
        const Timer expected2 = timer(2), expected1 = timer(1);
        // Wipes the reference codes just loaded, otherwise the checks would pass even if the
        // timeout call wrote nothing.
        scribbleTimers();
        selectTimeoutTimePolarity(WFMch1, c.polarity, c.requested);
        EXPECT_EQ(expected2, timer(2)) << c.requested;
        EXPECT_EQ(expected1, timer(1)) << c.requested;
        EXPECT_DOUBLE_EQ(c.loaded, timeoutCorrectedTime(c.polarity, c.requested));
    }
}

TEST_F(TrigPulse, EitherTimeoutRoutesTheSecondComparatorAndKeepsTheMsrcChannelBits)
{
    // 6 is binary 110. The expected 2 shows that bit 2 is cleared while the two low bits survive.
    setBtl(BTL_MSRC, 6);
    selectTimeoutTimePolarity(WFMch2, TRIGeither, 5e-7);
    EXPECT_EQ(2, btl(BTL_MSRC));
    EXPECT_EQ(2, btl(BTL_EVENTD));
    EXPECT_EQ(3, btl(BTL_EVNTDWIDTH));
    EXPECT_EQ(4, btl(BTL_DTRIGSRC)) << "EVNT2";
    selectTimeoutTimePolarity(WFMch4, TRIGeither, 5e-7);
    EXPECT_EQ(5, btl(BTL_DTRIGSRC)) << "EVNT4";
}

TEST_F(TrigPulse, RuntAndSlewratePolarityEnables)
{
    struct Case {
        int32_t polarity;
        int32_t pos, neg;
    } cases[] = {
        {TRIGslopePositive, 1, 0},
        {TRIGslopeNegative, 0, 1},
        {TRIGeither, 1, 1},
    };
    for (const Case& c : cases) {
        selectRuntPolarity(c.polarity);
        selectSlewratePolarity(c.polarity);
        EXPECT_EQ(c.pos, btl(BTL_MENRUNTPOS));
        EXPECT_EQ(c.neg, btl(BTL_MENRUNTNEG));
        EXPECT_EQ(c.pos, btl(BTL_MENEDGEPOS));
        EXPECT_EQ(c.neg, btl(BTL_MENEDGENEG));
    }
    // The preceding TRIGeither row left both enables at 1, and an unknown polarity must not clear
    // them.
    selectSlewratePolarity(12345);
    EXPECT_EQ(1, btl(BTL_MENEDGEPOS));
    EXPECT_EQ(1, btl(BTL_MENEDGENEG));
}

TEST_F(TrigPulse, SetupHoldAndTimePatternControl)
{
    // 5 is binary 101, and setup/hold drops bit 2 while keeping the low bits, which leaves 1.
    setBtl(BTL_MSRC, 5);
    CvxTrigSupervisor::selectSetHoldTrigger();
    EXPECT_EQ(0xF1, extlControl());
    EXPECT_EQ(1, btl(BTL_MSRC));
    // The two time comparisons differ in bit 3 of the control byte: 2 for less than, 10 for
    // greater than.
    setTimePatternHw(TRIGlessThan);
    EXPECT_EQ(2, extlControl());
    setTimePatternHw(TRIGgreaterThan);
    EXPECT_EQ(10, extlControl());
    EXPECT_EQ(1, btl(BTL_MEVNT));
}

// The programmed function is AND or NAND, so OR and NOR are rewritten by De Morgan: a OR b equals
// NOT(NOT a AND NOT b), hence OR becomes NAND with inverted inputs and NOR becomes AND. Asking for
// a false output swaps AND and NAND. Inputs flip for OR and NOR, and a don't-care stays as it is.
TEST(TrigLogic, FunctionAndInputTranslation)
{
    struct FunctionCase {
        int32_t function, output, expected;
    } functions[] = {
        {TRIGand, TRIGtrue, TRIGand},   {TRIGnand, TRIGtrue, TRIGnand}, {TRIGor, TRIGtrue, TRIGnand},
        {TRIGnor, TRIGtrue, TRIGand},   {TRIGor, TRIGfalse, TRIGand},   {TRIGnor, TRIGfalse, TRIGnand},
        {TRIGand, TRIGfalse, TRIGnand},
    };
    for (const FunctionCase& c : functions)
        EXPECT_EQ(c.expected, CvxTrigSupervisor::absoluteLogicFunctionFor(c.function, c.output));
    struct InputCase {
        int32_t input, function, expected;
    } inputs[] = {
        {TRIGinputLow, TRIGnor, TRIGinputHigh},       {TRIGinputHigh, TRIGor, TRIGinputLow},
        {TRIGinputDontCare, TRIGor, TRIGinputDontCare}, {TRIGinputLow, TRIGand, TRIGinputLow},
        {TRIGinputHigh, TRIGnand, TRIGinputHigh},
    };
    for (const InputCase& c : inputs)
        EXPECT_EQ(c.expected, CvxTrigSupervisor::inputAsHwValue(c.input, c.function));
}

TEST_F(TrigPulse, BooleanInputsProgramTheChannelsMainInputPair)
{
    struct Case {
        int32_t input, channel;
        BtlRegisterIndex invert, disable;
        int32_t invertValue, disableValue;
    } cases[] = {
        {TRIGinputDontCare, WFMch3, BTL_MINPUT3, BTL_MCLKSRCSEL3, 0, 1},
        {TRIGinputLow, WFMch1, BTL_MINPUT1, BTL_MCLKSRCSEL1, 1, 0},
        {TRIGinputHigh, WFMch2, BTL_MINPUT2, BTL_MCLKSRCSEL2, 0, 0},
        {TRIGinputLow, WFMch4, BTL_MINPUT4, BTL_MCLKSRCSEL4, 1, 0},
    };
    for (const Case& c : cases) {
        // Presets both bits to the opposite of the expected value, so a bit the call fails to
        // write is detected.
        setBtl(c.invert, 1 - c.invertValue);
        setBtl(c.disable, 1 - c.disableValue);
        if (c.input == TRIGinputDontCare)
            CvxTrigSupervisor::setBooleanInputToDontCare(c.channel);
        else
            CvxTrigSupervisor::setBooleanLogicInput(c.input, c.channel);
        EXPECT_EQ(c.invertValue, btl(c.invert));
        EXPECT_EQ(c.disableValue, btl(c.disable));
    }
    // OR inverts the input before programming it.
    CvxTrigSupervisor::setBooleanLogicInput(TRIGinputHigh, WFMch1, TRIGor);
    EXPECT_EQ(1, btl(BTL_MINPUT1));
    // OR with a true output is programmed as NAND, which sets the bit; with a false output it
    // becomes AND, which clears it.
    CvxTrigSupervisor::selectLogicFunction(TRIGor, TRIGtrue);
    EXPECT_EQ(1, btl(BTL_MANDNAND));
    CvxTrigSupervisor::selectLogicFunction(TRIGor, TRIGfalse);
    EXPECT_EQ(0, btl(BTL_MANDNAND));
}

TEST_F(TrigPulse, LogicClassesRouteTheComparatorsAndTheStateClock)
{
    CvxTrigSupervisor::selectStateTrigger(TRIGslopeNegative);
    EXPECT_EQ(7, btl(BTL_MEVNTHSRC));
    EXPECT_EQ(0, btl(BTL_MCLKSRC34));
    // Even chips select source 1 and odd chips source 2, with the filter off and the Schmitt bit
    // set on all four.
    for (int chip = 0; chip < 4; ++chip) {
        EXPECT_EQ(chip % 2 == 0 ? 1 : 2, dtc(DTC_OutputSource, chip)) << chip;
        EXPECT_EQ(0, dtc(DTC_Filter, chip));
        EXPECT_EQ(1, dtc(DTC_Schmitt, chip));
    }
    CvxTrigSupervisor::selectPatternTrigger();
    EXPECT_EQ(5, btl(BTL_MEVNTHSRC));
}

// In the rows shown, event 45 uses words 1 and 2 and event 46 uses words 4 and 5, with a two-bit
// field per channel. Low sets the upper bit of the field, don't-care the lower one, and high
// neither.
TEST_F(TrigPulse, DiagnosticLogicOperationsUseChangeSets)
{
    struct Case {
        int32_t input, channel, event;
        int32_t word;
        uint16_t mask, bits;
    } cases[] = {
        {TRIGinputHigh, WFMch1, 45, 1, 0x30, 0},      {TRIGinputLow, WFMch1, 46, 4, 0x30, 0x20},
        {TRIGinputDontCare, WFMch2, 45, 2, 0x03, 0x01}, {TRIGinputLow, WFMch3, 46, 5, 0x0C, 0x08},
        {TRIGinputDontCare, WFMch4, 45, 2, 0x30, 0x10},
    };
    for (const Case& c : cases) {
        int32_t word;
        uint16_t mask, bits;
        getLogicPatternBits(c.input, c.channel, c.event, &word, &mask, &bits);
        EXPECT_EQ(c.word, word);
        EXPECT_EQ(c.mask, mask);
        EXPECT_EQ(c.bits, bits);
        // Starting from all ones reveals both bits that must be cleared and neighbours that must
        // survive. For a low input on channel 3, event 46, word 5 goes from 0x3F to (0x3F & ~0x0C)
        // | 0x08 = 0x3B.
        setBtl(BTL_ALLBTLREGS, 0x3F, c.word);   // six-bit words
        selectBooleanValueForLogicInput(c.input, c.channel, c.event);
        EXPECT_EQ((0x3F & ~c.mask) | c.bits, btl(BTL_ALLBTLREGS, c.word));
    }
    selectLogicFunction(TRIGnand, 46);
    EXPECT_EQ(1, btl(BTL_ALLBTLREGS, 6) & 1);
    selectStateClkPolarity(TRIGslopePositive, 45);
    EXPECT_EQ(6, btl(BTL_MEVNTHSRC));
    selectLogicTriggerClass(LOGIC_SETUP_HOLD, 0, 45);
    EXPECT_EQ(0xF1, extlControl());
    EXPECT_EQ(2, btl(BTL_EVENTD));
    EXPECT_EQ(3, btl(BTL_EVNTDWIDTH));
    EXPECT_EQ(2, btl(BTL_MEVNTHSRC));
}

// A changed ramp constant has to travel from the store through loadTrigTimerConstants into the DAC
// code: 36 ns gives slow code 154 here, against 249 with the usual constant.
TEST_F(TrigPulse, TimerConstantsComeFromTheCalibrationStore)
{
    const float saved = timer1rampSlow;
    ASSERT_EQ(1, cc_setFloat("CC_TRIGtimer1rampSlow", 1.4e-4f));
    loadTrigTimerConstants();
    EXPECT_FLOAT_EQ(1.4e-4f, timer1rampSlow);
    setPulseWidthLimit(TIMER_1, 3.6e-8);
    EXPECT_EQ(154, timer(1)[1]);
    // Both the store and the loaded variable outlive this test, and other tests expect codes and
    // printed text based on the saved value, so both are put back.
    ASSERT_EQ(1, cc_setFloat("CC_TRIGtimer1rampSlow", saved));
    loadTrigTimerConstants();
    EXPECT_FLOAT_EQ(saved, timer1rampSlow);
    EXPECT_DOUBLE_EQ(1.0, CvxTrigSupervisor::btlProcessVariation());
}

TEST(TrigPulseShell, TestVariablesAndBase)
{
    // Reads the starting value, so it has to come before the next call overwrites this variable.
    EXPECT_FLOAT_EQ(1.37e-4f, timerTestSetupT2RampSlow);
    // The first argument selects a variable, and the other two are base and exponent: 10 to the
    // power -4 is 1e-4, and below 2 to the power 3 is 8.
    EXPECT_FLOAT_EQ(1e-4f, timerTestSetupValue(9, 10, -4));
    EXPECT_FLOAT_EQ(1e-4f, timerTestSetupT2RampSlow);
    EXPECT_FLOAT_EQ(8.0f, timerTestSetupValue(1, 2, 3));
    EXPECT_FLOAT_EQ(8.0f, timerTestSetupT1CountOffsetSlow);
    // Selectors 15 and 0 must not disturb the latency variable, which would otherwise become 8.
    timerTestSetupValue(15, 2, 3);
    timerTestSetupValue(0, 2, 3);
    EXPECT_FLOAT_EQ(1.1e-7f, timerTestSetupT2PnpLatency);
    const float base = timerTestBase;
    incBase();
    EXPECT_FLOAT_EQ(base + 1, timerTestBase);
    decBase();
    EXPECT_FLOAT_EQ(base, timerTestBase);
    testing::internal::CaptureStdout();
    // Prints the constants in use rather than the test setup variables: the count offset appears
    // as 4 although its setup counterpart was just set to 8.
    printSlow();
    EXPECT_EQ("timer1tFlopSlow = 4.6000e-10\ntimer1rampSlow  = 1.3662e-04\ntimer1CountOffsetSlow = 4.0000e+00\n",
              testing::internal::GetCapturedStdout());
}

}  // namespace
