// Service diagnostics of the trigger hardware.
#include "trigger/trigger_examiner.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "digitizer/acq_strobes.h"
#include "digitizer/dig_diag.h"
#include "digitizer/dig_public_cmds.h"
#include "digitizer/dsp_port.h"
#include "digitizer/gtl_comp.h"
#include "digitizer/track_hold.h"
#include "platform/hw/acq_proc_link.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "platform/log/sys_assert.h"
#include "platform/log/sys_log.h"
#include "shellSym.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_pulse.h"
#include "trigger/trig_source.h"
#include "trigger/trig_status.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_logic.h"

using namespace trigcode;

const uint32_t gtlProgForTrigNibDiag[32] = {0x001EF00B, 0x043E3D0B, 0x001E0007};
// Poll limit of diagDoAveragePeriodMeas, applied to its two waiting loops separately. It is also a
// shell variable, so it can change while the system runs. A value of 1 or less gives up at the
// first poll that finds the hardware not ready.
int32_t diagPeriodMeasMostPolls = 1000;

namespace {

// Verdicts are character codes, so both are nonzero: compare a test's return with kPass and do not
// use it as a truth value.
constexpr int32_t kPass = 'P';
constexpr int32_t kFail = 'F';
// Event codes handed to the trigger set-up calls. They are not the selectors of readTrigStatus,
// which takes 0 for MUT and 1 for DUT; diagTriggersWithinFor translates between the two.
constexpr int32_t kMain = 45, kDelayed = 46;
constexpr int32_t kEdgeType = 47;
constexpr int32_t kOff = 0;
// In seconds. The interpolator and delta counter readings are scaled by this constant, while
// trigBtlConfidenceDiag takes its limit from updateValueForClockVariable instead.
constexpr double kTiClockPeriod = 3.2e-9;

// Null params count as quiet, so tests may be called without a parameter block.
bool verbose(const TestParams_s* params) { return params != nullptr && params->verbose != 0; }

// The member picks one element of a register array, such as a byte of a counter. With
// GTL_DIAGTESTREG it carries a byte address instead, as in gtlBigCountersDiag.
int32_t gtl(GtlRegisterIndex r, int32_t member = 0) { return raxRead(gtlRegister(r), 0, member); }
void setGtl(GtlRegisterIndex r, int32_t v, int32_t member = 0) { raxWrite(gtlRegister(r), 0, member, v, nullptr); }
int32_t btl(BtlRegisterIndex r) { return raxRead(btlRegister(r), 0, 0); }
void setBtl(BtlRegisterIndex r, int32_t v) { raxWrite(btlRegister(r), 0, 0, v, nullptr); }

// Writes the failure text, logs it when asked to, and answers 'F'.
int32_t fail(const TestParams_s* params, char* result, const char* text)
{
    // The "%s" keeps a percent sign in the text from being read as a format. The result buffer
    // must hold kCalDiagResultBytes; longer text is cut and still terminated.
    std::snprintf(result, kCalDiagResultBytes, "%s", text);
    // The log gets the result buffer, not the text argument: the log task prints later, and
    // callers often build the text in a local array that is gone by then. The result buffer
    // therefore has to outlive the call.
    if (verbose(params))
        SYS_logMsg("%s\n", reinterpret_cast<_Vx_usr_arg_t>(result));
    return kFail;
}

// The set-up steps a test runs first, in the order its letters give.
void setup(const char* letters)
{
    // Letters run left to right and may differ in order between tests: "ITDC" runs the DSP,
    // trigger, digitizer and connector steps, without the channel and vertical ones. An unknown
    // letter ends in an assertion.
    for (const char* c = letters; *c; ++c) {
        switch (*c) {
        case 'A': acqProcChannelInit(); break;
        case 'I': initDspForReadOrWrite(); break;
        case 'V': diagSetupVertHw(); break;
        case 'T': setupTrigSupervisor(); break;
        case 'D': setupDigSupervisor(); break;
        case 'C': setupConnectorHwSupervisor(); break;
        default: SYS_ASSERT(false);
        }
    }
}

using Ex = CvxTriggerExaminer;

// Zero or a negative value still sleeps for about a microsecond; see sysDelayLoop.
void wait(int32_t ms) { Ex::sysDelayLoop(ms); }

// MUT (0) or DUT (1) must read `asserted`; else the test fails with the text.
bool statusIs(int32_t which, bool asserted) { return Ex::readTrigStatus(which) == asserted; }

// Selects the source and the edge trigger type in one call; level, slope and coupling stay with
// the caller.
void edgeOn(int32_t source, int32_t event) { selectSourceForTrigger(source, event, kEdgeType); }

// Describes one serial register: where bits are written, where the last stage is read back, and
// how many zeros follow the marker bit to bring it there. The length under test is thus zeros + 1.
struct Chain {
    const char* test;
    GtlRegisterIndex data;
    int32_t zeros;
    GtlRegisterIndex output;
};

// Pushes a single 1 through the chain and checks that it arrives at the output after exactly zeros
// + 1 writes and is gone one write later. The first check finds a chain that loses or misplaces
// the bit, the second an output stuck high.
int32_t serialChain(const Chain& c, TestParams_s* params, char* result)
{
    Ex::logName(c.test, result);
    setup("ITDC");
    // Each write to the data register moves the chain by one stage. For the attenuator chain this
    // marker and 31 zeros make 32 writes, which also flush whatever the chain held before.
    setGtl(c.data, 0x80);
    for (int32_t n = 0; n < c.zeros; ++n)
        setGtl(c.data, 0);
    char text[64];
    int32_t got = gtl(c.output);
    if (got != 1) {
        std::snprintf(text, sizeof text, "** exp data= 0x%x actual= 0x%x", 1u, static_cast<unsigned>(got));
        return fail(params, result, text);
    }
    // The 33rd write in the example of 31 zeros: the marker leaves the last stage and the zero
    // behind it must show.
    setGtl(c.data, 0);
    got = gtl(c.output);
    if (got != 0) {
        std::snprintf(text, sizeof text, "** exp data= 0x%x actual= 0x%x", 0u, static_cast<unsigned>(got));
        return fail(params, result, text);
    }
    return kPass;
}

// The first byte address of a 48-bit counter and its bytes through DIAGTESTREG.
int32_t firstByteOf(GtlRegisterIndex r) { return static_cast<int32_t>(gtlRegister(r)->address); }

}  // namespace

// ---- procedural helpers ------------------------------------------------------------------

void disableAutoTrigger() { setGtl(GTL_AUTOTRIGEN, 0); }

// Has no effect. Several tests call it at fixed points, some of them in verbose runs alone, and it
// is reachable from the shell under this name.
void trigDiagLoop() {}

// Writes kOff to the four preamp channels, from 3 down to 0, through one deferred list. The list
// starts empty and is consumed before returning, so no write is left waiting when the caller goes
// on.
void turnOffPreampTrigOut()
{
    RaxDeferredList list = nullptr;
    for (int32_t ch = 3; ch >= 0; --ch)
        raxWrite(preampRegister(PREAMP_Pipe2), 0, ch, kOff, &list);
    raxConsumeDeferredList(&list);
}

// ---- auxiliary operations -------------------------------------------------------------------

void CvxTriggerExaminer::logName(const char* testName, char*)
{
    SYS_ASSERT(testName != nullptr);
}

// Selects MUT (0), DUT (1) or EPTHO (2). Another selector reads as false, which a caller cannot
// tell from a status that is not asserted.
bool CvxTriggerExaminer::readTrigStatus(int32_t which)
{
    switch (which) {
    case 0: return btl(BTL_MUT) != 0;
    case 1: return btl(BTL_DUT) != 0;
    case 2: return btl(BTL_EPTHO) != 0;
    default: return false;
    }
}

void CvxTriggerExaminer::sysDelayLoop(int32_t milliseconds)
{
    // nanosleep accepts at most 999999999 in tv_nsec, hence the split into seconds and rest: 1500
    // ms becomes 1 s and 500000000 ns. A delay of zero or less becomes 1000 ns, so polling loops
    // still give up the processor.
    timespec t{};
    if (milliseconds <= 0) {
        t.tv_nsec = 1000;
    } else {
        t.tv_sec = milliseconds / 1000;
        t.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    }
    nanosleep(&t, nullptr);
}

// Selections 1 to 3 pass through; other values fall back to 0 instead of reaching the register.
void CvxTriggerExaminer::setFedgeFreqTo(int32_t n) { setGtl(GTL_FEDGESEL, n >= 1 && n <= 3 ? n : 0); }

// The fraction runs from 0.0 to 1.0 and maps onto 0 to 4095, cut to a whole number: 0.5 gives 2047
// and 0.095 gives 389. There is no clamping, so the caller must stay within the range.
void CvxTriggerExaminer::lineTrig_setLevelForSource(double fraction)
{
    raxWrite(dacRegister(DAC_AuxBias), 0, 0, 512, nullptr);
    raxWrite(dacRegister(DAC_TrigLevel), 0, 3, static_cast<int32_t>(fraction * 4095.0), nullptr);
}

// Joins two count bytes into 16 bits and turns them into seconds, one count being a thousandth of
// a TI clock, or 3.2 ps. High byte 0x01 and low byte 0x00 give 256 counts, about 0.82 ns.
double CvxTriggerExaminer::readMainTimeInterp()
{
    const uint32_t count = (static_cast<uint32_t>(gtl(GTL_MTICOUNTH)) & 0xFF) << 8 | (gtl(GTL_MTICOUNTL) & 0xFF);
    return count * kTiClockPeriod / 1000.0;
}

// Same scaling as the main interpolator. Callers add the main reading to the delta time and
// subtract this one.
double CvxTriggerExaminer::readDelayTimeInterp()
{
    const uint32_t count = (static_cast<uint32_t>(gtl(GTL_DTICOUNTH)) & 0xFF) << 8 | (gtl(GTL_DTICOUNTL) & 0xFF);
    return count * kTiClockPeriod / 1000.0;
}

// Builds the time between main and delayed trigger from six counter elements and a separate low
// part. The sign carries the order: the result is negative when BTL_MAINORDELAY is nonzero.
double CvxTriggerExaminer::rdDeltaCtrHwAction()
{
    const uint32_t lsb = static_cast<uint32_t>(btl(BTL_LSBDELTA));
    const bool delayFirst = btl(BTL_MAINORDELAY) != 0;
    uint32_t d[6];
    for (int32_t e = 0; e < 6; ++e)
        d[e] = static_cast<uint32_t>(gtl(GTL_DELCNTR, e)) & 0xFFFF;
    // The shifts put bit 8 of d[0], d[1] and d[2] at bits 4, 12 and 20, leaving bits 0 to 3 for
    // the low part from BTL_LSBDELTA. The result covers 28 bits.
    const uint32_t low = lsb | (d[0] >> 4) | (d[1] << 4) | (d[2] << 12);
    // The upper bytes of the last three elements form the next 24 bits, which do not fit beside
    // the low 28 in a 32-bit word.
    const uint32_t high = (d[3] >> 8) | ((d[4] >> 8) << 8) | ((d[5] >> 8) << 16);
    // 268435456 is 2 to the 28th, the weight of bit 0 of the high part. The sum is made in double,
    // which holds 52 bits exactly. With high = 1 and low = 0 the time is about 0.859 s.
    const double time = (static_cast<double>(high) * 268435456.0 + low) * kTiClockPeriod;
    return delayFirst ? -time : time;
}

// Prepares the DSP side of the nibble test: registers first, then the program, then command 0x500.
// trigNibDiagForTestValue initialises the DSP again afterwards and issues its own command, 0x100,
// to get the result.
void CvxTriggerExaminer::loadDiagDspProgToAcqMem()
{
    dspInit(15);
    dspRegSet(15, 0x1A00, 0x600);
    dspRegSet(15, 0x1600, 1);
    dspRegSet(15, 0x5800, 0);
    dspLoadNamedProgToAcqMem(15, 8);
    dspCommand(15, 0x500);
}

// Loads the program lines and gives entry 1 of the adder RAM the test value and entry 1 of the
// multiplier RAM a one, with entry 0 of both at zero. The program must hold as many words as
// stated; lines beyond 32 are ignored. GTL_A8ENABLE stays set on return.
void CvxTriggerExaminer::setGtlIIcompForTrigNibDiag(const uint32_t* program, int32_t words, uint16_t value)
{
    setGtl(GTL_A8ENABLE, 1);   // BIT9ADDMODE
    for (int32_t line = 0; line < words && line < 32; ++line)
        cramLineII(line, program[line]);
    setGtlIIadderRam(0, 0);
    setGtlIIadderRam(1, value);
    setGtlIImultiplierRam(0, 0);
    setGtlIImultiplierRam(1, 1);
}

// Sleeps before each look, so n = 21 takes at least 21 ms when nothing triggers, and n of zero or
// less answers false without reading. kMain looks at MUT, any other event at DUT.
bool CvxTriggerExaminer::diagTriggersWithinFor(int32_t n, int32_t event)
{
    for (int32_t k = 0; k < n; ++k) {
        wait(1);
        if (readTrigStatus(event == kMain ? 0 : 1))
            return true;
    }
    return false;
}

// Finds a signal peak by a 12-step binary search of the trigger level, as a fraction of the range.
// Polarity 1 seeks the highest level that still triggers, any other value the lowest. The level is
// moved through the line trigger DAC whatever the source, and the delayed event is refused.
double CvxTriggerExaminer::diagFindMinMaxPeak(int32_t polarity, int32_t source, int32_t event)
{
    SYS_ASSERT(event != kDelayed);
    setTimeForPreTrigger(0.0, 4e-9);
    setHoldoffTime(2.5e-7);
    // Each trial starts from the end of the range beyond the peak being sought, so the logic is
    // reset there before the level moves to the value on trial.
    const double park = polarity == 1 ? 1.0 : 0.0;
    selectSlopeForTrigger(event, polarity == 1 ? TRIGslopePositive : TRIGslopeNegative, source);
    double level = 0.5;
    double step = 1024.0 / 4096.0;
    for (int32_t n = 0; n < 12; ++n) {
        lineTrig_setLevelForSource(park);
        resetTriggerLogic();
        lineTrig_setLevelForSource(level);
        const bool triggered = diagTriggersWithinFor(21, event);
        // For the upper peak a trigger means the level may go higher; for the lower peak it means
        // it may go lower. With polarity 1, a trigger at 0.5 leads to 0.75, and a miss there leads
        // back to 0.625.
        if ((polarity == 1) == triggered)
            level += step;
        else
            level -= step;
        // Steps run from 0.25 down to 1/8192, so their sum stays just below 0.5 and the level
        // cannot leave the range 0.0 to 1.0.
        step /= 2;
    }
    return level;
}

// Sets the level halfway between the two peaks found and returns it: peaks at 0.8 and 0.2 give
// 0.5. The searches reset the trigger logic and change slope, holdoff and pretrigger time, so
// whatever the caller needs of these has to be set afterwards.
double CvxTriggerExaminer::diagSetLevelTo50Percent(int32_t source, int32_t event)
{
    const double mean = (diagFindMinMaxPeak(1, source, event) + diagFindMinMaxPeak(0, source, event)) / 2.0;
    setLevelForSource(source, event, mean);
    return mean;
}

// Measures the time over which count events pass and divides by count. Main and delayed trigger
// watch the same source, with the delayed one held back by the event count. An answer of 0.0 means
// that no measurement was made, not a very short period.
double CvxTriggerExaminer::diagDoAveragePeriodMeas(int32_t source, int32_t count)
{
    for (int32_t event : {kMain, kDelayed}) {
        selectSlopeForTrigger(event, TRIGslopePositive, source);
        edgeOn(source, event);
        selectCouplingForTrigger(TRIGdc, event);
    }
    selectDelayTrigTypeUsage(TRIGdelayByEvents, TRIGafterTime);
    setDelayEventCount(count);
    resetTriggerLogic();
    // The holdoff and the metastability check answer in microseconds; hardware that
    // never answers must not hold the diagnostics.
    int32_t polls = 0;
    // The delay of zero becomes about a microsecond per poll, so the default limit lets this loop
    // last a millisecond or somewhat more.
    while (!readTrigStatus(2)) {
        if (++polls >= diagPeriodMeasMostPolls) {
            SYS_logMsg("diagDoAveragePeriodMeas: EPTHO never ended\n");
            return 0.0;
        }
        wait(0);
    }
    if (!diagTriggersWithinFor(21, kDelayed))
        return 0.0 / count;
    // The limit starts afresh for the second loop. Here one pass may wait 21 ms for a trigger, so
    // the default of 1000 polls can take about 21 s before it gives up.
    polls = 0;
    while (btl(BTL_PMS) != 0) {
        if (++polls >= diagPeriodMeasMostPolls) {
            SYS_logMsg("diagDoAveragePeriodMeas: PMS never cleared\n");
            return 0.0;
        }
        // While PMS is set the acquisition is taken again; the counters are read after the loop,
        // once PMS reads zero.
        strobeAcqInit();
        if (!diagTriggersWithinFor(21, kDelayed))
            continue;
    }
    // The delta counter gives whole clocks between the two triggers. The interpolators correct
    // both ends: the main fraction is added and the delayed one taken off.
    return (rdDeltaCtrHwAction() + readMainTimeInterp() - readDelayTimeInterp()) / count;
}

// GTL_CC_ON0 is written while GTL_TNBANK is 1, and the bank is put back to 0 before the supervisor
// set-up runs. Keep that order when adding writes, since the bank in force decides where they go.
void CvxTriggerExaminer::setupTrigSupervisorForDiag()
{
    setGtl(GTL_A8ENABLE, 0);   // GTLI
    setGtl(GTL_TNBANK, 1);     // GTL_COMP
    setGtl(GTL_CC_ON0, 0);
    setGtl(GTL_TNBANK, 0);     // GTLII
    setupTrigSupervisor();
}

void CvxTriggerExaminer::turnTNBankBitOn()
{
    setGtl(GTL_TNBANK, 1);
    setGtl(GTL_TNBANK1, 1);
}

void CvxTriggerExaminer::turnTNBankBitOff() { setGtl(GTL_TNBANK, 0); }

// The member hides the free function of the same name, hence the leading colons. The control block
// starts as zeros, is filled by the free function and then goes to the hardware in one action.
void CvxTriggerExaminer::setGlitchFilter(int32_t value)
{
    ExtlControl control{};
    ::setGlitchFilter(value, &control);
    setExtendedTrigCtrHwAction(&control);
}

// Works like setGlitchFilter, with the channel fixed to WFMch1.
void CvxTriggerExaminer::selectGlitchPolarity(int32_t polarity)
{
    ExtlControl control{};
    ::selectGlitchPolarity(polarity, WFMch1, &control);
    setExtendedTrigCtrHwAction(&control);
}

// The register access operations from here on are not served by this class: a call ends in an
// assertion. The return value in readReg merely completes the function.
void CvxTriggerExaminer::acqProcInit() { SYS_ASSERT(false); }
int32_t CvxTriggerExaminer::readReg(int32_t)
{
    SYS_ASSERT(false);
    return 0;
}
void CvxTriggerExaminer::writeReg(int32_t, int32_t) { SYS_ASSERT(false); }
void CvxTriggerExaminer::modifyRegField(int32_t, int32_t, int32_t) { SYS_ASSERT(false); }

// ---- comparator, edge, line and delayed trigger tests -------------------------------------------

int32_t CvxTriggerExaminer::singleTrigCompDiag(int32_t source, TestParams_s* params, char* result)
{
    // The set-up is split in two so that the logic programming falls after the trigger supervisor
    // and before the digitizer and connector steps.
    setup("AIVT");
    CvxTrigSupervisor::programDtcsForLogic();
    setup("DC");
    setHoldoffTime(4e-9);
    digPreTrig(15, 0, 4e-10);
    disableAutoTrigger();
    turnOffPreampTrigOut();
    selectTypeForTrigger(TRIGlogic, kMain, WFMch1);
    selectLogicFunction(TRIGand, kMain);
    selectLogicTriggerClass(TRIGpattern, 69, kMain);
    for (BtlRegisterIndex r : {BTL_MINPUT1, BTL_MINPUT2, BTL_MINPUT3, BTL_MINPUT4})
        setBtl(r, 0);   // EVNT
    // First the four clock sources are disabled, then the one under test is enabled, so that a MUT
    // seen later comes from this channel and not from a neighbour.
    for (BtlRegisterIndex r : {BTL_MCLKSRCSEL1, BTL_MCLKSRCSEL2, BTL_MCLKSRCSEL3, BTL_MCLKSRCSEL4})
        setBtl(r, 1);   // DISABLE
    const BtlRegisterIndex mine[4] = {BTL_MCLKSRCSEL1, BTL_MCLKSRCSEL2, BTL_MCLKSRCSEL3, BTL_MCLKSRCSEL4};
    // A source other than WFMch2 to WFMch4 counts as channel 1.
    const int32_t channel = source == WFMch2 ? 1 : source == WFMch3 ? 2 : source == WFMch4 ? 3 : 0;
    setBtl(mine[channel], 0);   // ENABLE
    setLevelForSource(source, kMain, 1.0);
    setLevelForSource(source, kDelayed, 1.0);
    wait(1);
    resetTriggerLogic();
    wait(1);
    if (!statusIs(0, false))
        return fail(params, result, "MTOUT must be LO when not triggered");
    setLevelForSource(source, kMain, 0.0);
    setLevelForSource(source, kDelayed, 0.0);
    wait(1);
    if (!statusIs(0, true))
        return fail(params, result, "MTOUT must be HI when triggered");
    return kPass;
}

// Stops at the first channel that fails, so the result keeps that channel's text. Each channel
// repeats the full set-up and does not rely on the one before.
int32_t CvxTriggerExaminer::logicTrigConfDiag(TestParams_s* params, char* result)
{
    for (int32_t source : {WFMch1, WFMch2, WFMch3, WFMch4})
        if (singleTrigCompDiag(source, params, result) != kPass)
            return kFail;
    return kPass;
}

namespace {

int32_t logicTypeComp(const char* name, int32_t source, TestParams_s* params, char* result)
{
    Ex::logName(name, result);
    return Ex::singleTrigCompDiag(source, params, result);
}

}  // namespace

int32_t CvxTriggerExaminer::ch1LogicTypeComp(TestParams_s* p, char* r)
{
    return logicTypeComp("ch1LogicTypeComp\n", WFMch1, p, r);
}
int32_t CvxTriggerExaminer::ch2LogicTypeComp(TestParams_s* p, char* r)
{
    return logicTypeComp("ch2LogicTypeComp\n", WFMch2, p, r);
}
int32_t CvxTriggerExaminer::ch3LogicTypeComp(TestParams_s* p, char* r)
{
    return logicTypeComp("ch3LogicTypeComp\n", WFMch3, p, r);
}
int32_t CvxTriggerExaminer::ch4LogicTypeComp(TestParams_s* p, char* r)
{
    return logicTypeComp("ch4LogicTypeComp\n", WFMch4, p, r);
}

int32_t CvxTriggerExaminer::ch1EdgeTrigDiag(TestParams_s* params, char* result)
{
    logName("ch1EdgeTrigDiag\n", result);
    setup("IATVDC");
    setHoldoffTime(2.5e-7);
    turnOffPreampTrigOut();
    edgeOn(WFMch1, kMain);
    setLevelForSource(WFMch1, kMain, 0.0);
    disableAutoTrigger();
    turnOffPreampTrigOut();
    wait(50);
    resetTriggerLogic();
    wait(50);
    if (!statusIs(0, false))
        return fail(params, result, "MTOUT must be LO when not triggered");
    setLevelForSource(WFMch1, kMain, 1.0);
    wait(50);
    // Arms again while the level rests at 1.0, so the swing that follows comes after arming and is
    // the edge to be caught.
    strobeAcqInit();
    setLevelForSource(WFMch1, kMain, 0.0);
    wait(50);
    if (!statusIs(0, true))
        return fail(params, result, "MTOUT must be HI when triggered");
    return kPass;
}

// Tries the level at both ends of the range, where the line signal must not cross it, and then at
// 0.095, where it must. The DAC values are 0, 4095 and 389.
int32_t CvxTriggerExaminer::lineTrigDiag(TestParams_s* params, char* result)
{
    logName("lineTrigDiag\n", result);
    setup("AIVTDC");
    setHoldoffTime(2.5e-7);
    turnOffPreampTrigOut();
    edgeOn(LINEtrigSrc, kMain);
    lineTrig_setLevelForSource(0.0);
    disableAutoTrigger();
    const struct {
        double level;
        bool asserted;
        const char* text;
    } steps[] = {
        {0.0, false, "MTOUT must be LO when not triggered @ min"},
        {1.0, false, "MTOUT must be LO when not triggered @ max"},
        {0.095, true, "MTOUT must be HI when triggered @ mid"},
    };
    for (const auto& s : steps) {
        lineTrig_setLevelForSource(s.level);
        wait(1);
        resetTriggerLogic();
        // The line signal is slow: 40 ms covers two cycles at 50 Hz, so a crossing has had time to
        // occur before the status is read.
        wait(40);
        if (!statusIs(0, s.asserted))
            return fail(params, result, s.text);
    }
    return kPass;
}

// Checks delay by events. The main trigger must come first, the delayed one must stay low until
// enough events are counted, and then it must go high. Level swings on WFMch1 stand in for both
// signals.
int32_t CvxTriggerExaminer::dlyTrigDBETrigAfter(TestParams_s* params, char* result)
{
    logName("dlyTrigDBETrigAfter\n", result);
    setup("AIVTDC");
    setHoldoffTime(2.5e-7);
    turnOffPreampTrigOut();
    edgeOn(WFMch1, kMain);
    edgeOn(WFMch1, kDelayed);
    selectDelayTriggerSetup(31, TRIGdelayByEvents, 1.6e-8);
    for (int32_t ch = 0; ch < 4; ++ch)
        raxWrite(dacRegister(DAC_CoarseOffset), 0, ch, 2048, nullptr);
    setLevelForSource(WFMch1, kMain, 1.0);
    setLevelForSource(WFMch1, kDelayed, 1.0);
    disableAutoTrigger();
    turnOffPreampTrigOut();
    resetTriggerLogic();
    // Stage texts go to the log whatever the verbose flag says.
    auto stageFail = [&](const char* stage, const char* text) {
        SYS_logMsg(stage);
        return fail(params, result, text);
    };
    if (!statusIs(0, false))
        return stageFail("start acq\n", "MTOUT must be LO when not triggered");
    if (!statusIs(1, false))
        return stageFail("start acq\n", "DTOUT must be LO when not triggered");
    setLevelForSource(WFMch1, kMain, 0.0);
    wait(1);
    if (!statusIs(0, true))
        return stageFail("set trigger CH1 to enable the DBE counter\n", "MTOUT must be HI when triggered");
    if (!statusIs(1, false))
        return stageFail("set trigger CH1 to enable the DBE counter\n", "DTOUT must be LO when not triggered");
    // One swing more than the 31 events set above. Moving the delayed level alone leaves the main
    // trigger as it is. With two waits of 100 ms per swing the loop takes at least 6.4 s.
    for (int32_t n = 0; n < 32; ++n) {
        setLevelForSource(WFMch1, kDelayed, 1.0);
        wait(100);
        setLevelForSource(WFMch1, kDelayed, 0.0);
        wait(100);
    }
    if (!statusIs(1, true))
        return stageFail("swung the delayed trigger 32 times\n", "DTOUT must be HI when triggered");
    return kPass;
}

// Checks delay by time. Unlike the test by events, the delayed trigger needs no source of its own:
// once the main one fires it must follow after 128 ns, long before the 1 ms wait ends.
int32_t CvxTriggerExaminer::dlyTrigDBTRunsAfter(TestParams_s* params, char* result)
{
    logName("dlyTrigDBTRunsAfter\n", result);
    setup("AITVDC");
    setHoldoffTime(2.5e-7);
    turnOffPreampTrigOut();
    selectDelayTriggerSetup(1, TRIGdelayByTime, 1.28e-7);
    edgeOn(WFMch1, kMain);
    // Written after the delay set-up and the edge selection, so that neither of them can replace
    // this mode before the trigger is armed.
    setBtl(BTL_DMODE, 0);   // RUNS
    trigDiagLoop();
    for (int32_t ch = 0; ch < 4; ++ch)
        raxWrite(dacRegister(DAC_CoarseOffset), 0, ch, 2048, nullptr);
    setLevelForSource(WFMch1, kMain, 1.0);
    disableAutoTrigger();
    wait(1);
    resetTriggerLogic();
    if (!statusIs(0, false))
        return fail(params, result, "MTOUT must be LO when not triggered");
    if (!statusIs(1, false))
        return fail(params, result, "DTOUT must be LO when not triggered");
    setLevelForSource(WFMch1, kMain, 0.0);
    wait(1);
    if (!statusIs(0, true))
        return fail(params, result, "MTOUT must be HI when triggered");
    if (!statusIs(1, true))
        return fail(params, result, "DTOUT must be HI when triggered");
    return kPass;
}

// Uses one transition, the main level going from 1.0 to 0.0, against two limits: it must count as
// inside 2 s and as outside 2 ns. The second part also checks that triggering does not happen
// before that transition.
int32_t CvxTriggerExaminer::slewrateTrigDiag(TestParams_s* params, char* result)
{
    logName("slewrateTrigDiag\n", result);
    setup("AITVDC");
    setHoldoffTime(2.5e-7);
    turnOffPreampTrigOut();
    // Brings both parts to the same start: pulse trigger on WFMch1, levels at 1.0, logic reset
    // last. The direct register writes follow the selection calls, so they have the last word on
    // the sources.
    auto prepare = [&](int32_t when, double time, const char* line) {
        selectPulseTransitionTimeTrigger(kMain, WFMch1, TRIGslopePositive, when, time);
        for (int32_t event : {kMain, kDelayed}) {
            selectSourceForTrigger(WFMch1, event, TRIGpulse);
            setLevelForSource(WFMch1, event, 1.0);
            selectCouplingForTrigger(TRIGhfRej, event);
        }
        turnOffPreampTrigOut();
        disableAutoTrigger();
        setBtl(BTL_MSRC, 4);        // EVNT1
        setBtl(BTL_MEVNTHSRC, 2);   // EVNTE
        if (verbose(params)) {
            SYS_logMsg(line);
            trigDiagLoop();
        }
        wait(1);
        resetTriggerLogic();
    };
    prepare(TRIGwhenInside, 2.0, "TRIGslewratePositive, TRIGwhenInsideLimits, 2.0\n");
    if (!statusIs(0, false))
        return fail(params, result, "whenInsideLimits not triggered: MTOUT must be LO");
    setLevelForSource(WFMch1, kMain, 0.0);
    wait(1);
    if (!statusIs(0, true))
        return fail(params, result, "whenInsideLimits triggered: MTOUT must be HI");

    prepare(TRIGwhenOutside, 2.0e-9, "TRIGslewratePositive, TRIGwhenOutsideLimits, 2.0e-9\n");
    if (!statusIs(0, false))
        return fail(params, result, "whenOutsideLimits not triggered: MTOUT must be LO");
    setLevelForSource(WFMch1, kMain, 1.0);
    wait(1);
    strobeAcqInit();
    if (!statusIs(0, false))
        return fail(params, result, "whenOutsideLimits not triggered neg edge: MTOUT must be LO");
    setLevelForSource(WFMch1, kMain, 0.0);
    wait(1);
    if (!statusIs(0, true))
        return fail(params, result, "whenOutsideLimits triggered: MTOUT must be HI");
    return kPass;
}

// ---- serial chains ------------------------------------------------------------------------------

int32_t CvxTriggerExaminer::trigAttenSerialReg(TestParams_s* params, char* result)
{
    return serialChain({"trigAttenSerialReg\n", GTL_ATTRLYDAT, 31, GTL_SERATTREL}, params, result);
}
int32_t CvxTriggerExaminer::trigPreampSerialReg(TestParams_s* params, char* result)
{
    return serialChain({"trigPreampSerialReg\n", GTL_ATTPREDAT, 15, GTL_SERATTCNT}, params, result);
}
int32_t CvxTriggerExaminer::trigDTCSerialReg(TestParams_s* params, char* result)
{
    return serialChain({"trigDTCSerialReg\n", GTL_DTCDAT, 15, GTL_SERDTC}, params, result);
}
int32_t CvxTriggerExaminer::trigExtlSerialReg(TestParams_s* params, char* result)
{
    return serialChain({"trigExtlSerialReg\n", GTL_EXTLDAT, 7, GTL_SEREXTL}, params, result);
}
int32_t CvxTriggerExaminer::trigDacSerialReg(TestParams_s* params, char* result)
{
    return serialChain({"trigDacSerialReg\n", GTL_DACDAT, 63, GTL_SERDAC}, params, result);
}

// ---- counters and interpolators -------------------------------------------------------------------

int32_t CvxTriggerExaminer::tICountersDiag(TestParams_s* params, char* result)
{
    logName("tICountersDiag\n", result);
    setup("AITVDC");
    setGtl(GTL_TSTEN, 1);   // DIAGEN
    strobeAcqInit();
    // The text serves as a format and must hold exactly one conversion, for the masked value read.
    struct Check {
        GtlRegisterIndex field;
        int32_t mask, expected;
        const char* text;
    };
    // Stops at the first mismatch, so the result names the first register that is wrong.
    auto run = [&](std::initializer_list<Check> checks) {
        for (const Check& c : checks) {
            const int32_t got = gtl(c.field) & c.mask;
            if (got != c.expected) {
                char text[64];
                std::snprintf(text, sizeof text, c.text, static_cast<unsigned>(got));
                fail(params, result, text);
                return false;
            }
        }
        return true;
    };
    if (!run({{GTL_MTICOUNTH, 0xFF, 0, "GTL/MTICOUNTH act/exp 0x%x/0x00"},
              {GTL_MTICOUNTL, 0xE0, 0, "GTL/MTICOUNTL act/exp 0x%x/0x00"},
              {GTL_DTICOUNTH, 0xFF, 0, "GTL/DTICOUNTH act/exp 0x%x/0x00"},
              {GTL_DTICOUNTL, 0xE0, 0, "GTL/DTICOUNTL act/exp 0x%x/0x00"}}))
        return kFail;
    for (int32_t n = 0; n < 7; ++n)
        setGtl(GTL_TSTCLKREG, 0);
    if (!run({{GTL_MTICOUNTL, 0xE0, 0xE0, "GTL/MTICOUNTL act/exp 0x%x/0xe0"},
              {GTL_MTICOUNTH, 0xFF, 0x0E, "GTL/MTICOUNTH act/exp 0x%x/0x0e"},
              {GTL_DTICOUNTL, 0xE0, 0xE0, "GTL/DTICOUNTL act/exp 0x%x/0xe0"},
              {GTL_DTICOUNTH, 0xFF, 0x0E, "GTL/DTICOUNTH act/exp 0x%x/0x0e"}}))
        return kFail;
    // The eighth clock: the step from 0xE0 to 0 tests the wrap that seven clocks cannot reach.
    setGtl(GTL_TSTCLKREG, 0);
    if (!run({{GTL_MTICOUNTL, 0xE0, 0, "GTL/MTICOUNTL act/exp 0x%x/0x00"},
              {GTL_MTICOUNTH, 0xFF, 0x11, "GTL/MTICOUNTH act/exp 0x%x/0x11"},
              {GTL_DTICOUNTL, 0xE0, 0, "GTL/DTICOUNTL act/exp 0x%x/0x00"},
              {GTL_DTICOUNTH, 0xFF, 0x11, "GTL/DTICOUNTH act/exp 0x%x/0x11"}}))
        return kFail;
    setGtl(GTL_TSTRES, 0);
    setGtl(GTL_TSTEN, 0);
    return kPass;
}

// Tests the 48-bit counters twice: first as plain storage, byte by byte through the diagnostic
// register, then as counters with one test clock that has to ripple through the full width.
int32_t CvxTriggerExaminer::gtlBigCountersDiag(TestParams_s* params, char* result)
{
    logName("gtlBigCountersDiag\n", result);
    setup("AITVDC");
    setGtl(GTL_ACQINIT, 1);
    // The range from the first byte of GTL_PRECNTR to the sixth of GTL_DELCNTR is walked as one
    // block, so it relies on the counters lying between these addresses.
    const int32_t first = firstByteOf(GTL_PRECNTR);
    const int32_t last = firstByteOf(GTL_DELCNTR) + 5;
    char text[64];
    for (int32_t a = first; a <= last; ++a)
        setGtl(GTL_DIAGTESTREG, 0, a);
    // Each pass reads a byte and at once writes its opposite. If a write also reached a higher
    // address, that byte would show 0xFF where the first pass still expects 0x00. The second pass
    // checks the ones and leaves zeros behind.
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t expected = pass == 0 ? 0x00 : 0xFF;
        for (int32_t a = first; a <= last; ++a) {
            const int32_t got = gtl(GTL_DIAGTESTREG, a) & 0xFF;
            if (got != expected) {
                std::snprintf(text, sizeof text, pass == 0 ? "Reg 0x%x: exp=0x00, act=0x%x" : "Reg 0x%x: exp=0xff, act=0x%x",
                              static_cast<unsigned>(a), static_cast<unsigned>(got));
                return fail(params, result, text);
            }
            setGtl(GTL_DIAGTESTREG, 0xFF - expected, a);
        }
    }
    const struct {
        GtlRegisterIndex counter;
        const char* name;
    } counters[] = {{GTL_PRECNTR, "Pre"}, {GTL_DPTCNTR, "Dpt"}, {GTL_MPTCNTR, "Mpt"}, {GTL_DBECNTR, "Dbe"},
                    {GTL_DBTCNTR, "Dbt"}};
    for (const auto& c : counters) {
        for (int32_t e = 0; e < 5; ++e)
            setGtl(c.counter, 0, e);
        // The value 0x800000000000 makes a single step down borrow through every lower bit: the
        // result is 0x7FFFFFFFFFFF, so five bytes read 0xFF and the top one 0x7F.
        setGtl(c.counter, 0x80, 5);
    }
    // The delta counter counts up, so it starts with all bits set; one clock carries through the
    // 48 bits and must leave zero.
    for (int32_t e = 0; e < 6; ++e)
        setGtl(GTL_DELCNTR, 0xFF, e);
    // ACQINIT is held while test mode is switched on and is released before the single clock, so
    // the clock finds the loaded values with test mode active.
    setGtl(GTL_ACQINIT, 1);
    setGtl(GTL_TSTEN, 1);
    setGtl(GTL_ACQINIT, 0);
    setGtl(GTL_TSTRES, 1);
    setGtl(GTL_TSTCLKREG, 0);
    for (const auto& c : counters) {
        for (int32_t e = 0; e < 6; ++e) {
            const int32_t expected = e < 5 ? 0xFF : 0x7F;
            const int32_t got = gtl(c.counter, e) & 0xFF;
            if (got != expected) {
                std::snprintf(text, sizeof text, "%s Reg 0x%x: exp=0x%02x, act=0x%x", c.name,
                              static_cast<unsigned>(firstByteOf(c.counter) + e), static_cast<unsigned>(expected),
                              static_cast<unsigned>(got));
                return fail(params, result, text);
            }
        }
    }
    for (int32_t e = 0; e < 6; ++e) {
        const int32_t got = gtl(GTL_DELCNTR, e) & 0xFF;
        if (got != 0) {
            std::snprintf(text, sizeof text, "Delta Reg 0x%x: exp=0x00, act=0x%x",
                          static_cast<unsigned>(firstByteOf(GTL_DELCNTR) + e), static_cast<unsigned>(got));
            return fail(params, result, text);
        }
    }
    setGtl(GTL_TSTRES, 0);
    setGtl(GTL_TSTEN, 0);
    return kPass;
}

// Runs a complete trigger on the internal FEDGE source and judges whether the interpolator and
// delta readings are plausible, not whether they are exact.
int32_t CvxTriggerExaminer::trigBtlConfidenceDiag(TestParams_s* params, char* result)
{
    logName("trigBtlConfidenceDiag\n", result);
    setup("AITVDC");
    turnOffPreampTrigOut();
    setFedgeFreqTo(2);
    edgeOn(FEDGE_SOURCE, kMain);
    edgeOn(FEDGE_SOURCE, kDelayed);
    setBtl(BTL_DENSRC, 0);   // MUT
    setBtl(BTL_MSRC, 4);     // EVNT1
    disableAutoTrigger();
    wait(1);
    resetTriggerLogic();
    // Gives the trigger time to occur. The answer is not used, because the status checks that
    // follow decide and carry the text.
    triggersWithinFor(1, kMain);
    if (!statusIs(0, true))
        return fail(params, result, "MTOUT must be HI when triggered");
    if (!statusIs(1, true))
        return fail(params, result, "DTOUT must be HI when triggered");
    const double main = readMainTimeInterp();
    const double delay = readDelayTimeInterp();
    const double delta = rdDeltaCtrHwAction();
    double btlPeriod = 0, tiPeriod = 0, gftPeriod = 0;
    updateValueForClockVariable(&btlPeriod, &tiPeriod, &gftPeriod);
    if (verbose(params)) {
        // Typed arguments: the log task prints the values later, so they go by value.
        SYS_logMsg("tiClkPeriod*2 should be less than mainTIvalue or ndelayTIvalue\ntiClkPeriod = %g\n"
                   "mainTIvalue = %g \ndelayTIvalue = %g \n",
                   tiPeriod, main, delay);
    }
    // The interpolators read a fraction of one reference period in TI-clock units
    // scaled down by 1000: a plausible reading lies below two TI clocks.
    if (main > tiPeriod * 2.0)
        return fail(params, result, "main TI >  TICLK*2.0");
    if (delay > tiPeriod * 2.0)
        return fail(params, result, "delay TI > TICLK*2.0");
    // The same sum that diagDoAveragePeriodMeas divides by its count; exactly zero means that no
    // time was measured between the triggers.
    if (main + delta - delay == 0.0)
        return fail(params, result, "period = 0");
    return kPass;
}

// Touches no hardware and reports 'F' on each call, with a text naming the tests to run instead.
int32_t CvxTriggerExaminer::trigGtlCompRamDiag(TestParams_s* params, char* result)
{
    logName("trigGtlCompRamDiag\n", result);
    return fail(params, result, "trigGtlCompRamDiag replaced by RegisterDiag(3) and regWalkTest(3)");
}

// ---- glitch and width ------------------------------------------------------------------------------

namespace {

// Preparation of the glitch and width tests, then one step: select, wait, re-arm
// (the first step resets instead) and compare MUT.
template <typename Select>
int32_t pulseSteps(TestParams_s* params, char* result, Select select,
                   std::initializer_list<std::pair<bool, const char*>> expectations)
{
    setup("AIVTDC");
    turnOffPreampTrigOut();
    Ex::setFedgeFreqTo(2);
    selectSourceForTrigger(FEDGE_SOURCE, kMain, TRIGpulse);
    int32_t step = 0;
    for (const auto& [asserted, text] : expectations) {
        select(step);
        if (step == 0) {
            disableAutoTrigger();
            wait(1);
            resetTriggerLogic();
            wait(1);
        } else {
            wait(1);
            strobeAcqInit();
            wait(1);
        }
        if (!statusIs(0, asserted))
            return fail(params, result, text);
        ++step;
    }
    return kPass;
}

}  // namespace

// The four steps agree when the FEDGE pulse is wider than 30 ns and narrower than 320 ns. Accept
// triggers with the width set to 320 ns and not 30 ns, reject the other way round.
int32_t CvxTriggerExaminer::glitchTrigDiag(TestParams_s* params, char* result)
{
    logName("glitchTrigDiag\n", result);
    const struct {
        int32_t mode;
        double width;
    } steps[] = {{TRIGglitchAccept, 30e-9}, {TRIGglitchAccept, 320e-9}, {TRIGglitchReject, 320e-9},
                 {TRIGglitchReject, 30e-9}};
    return pulseSteps(
        params, result,
        [&](int32_t s) { selectPulseGlitchTrigger(kMain, FEDGE_SOURCE, TRIGslopePositive, steps[s].mode, steps[s].width); },
        {{false, "MTOUT must be LO when not triggered in glitch accept"},
         {true, "MTOUT must be HI when triggered in glitch accept"},
         {false, "MTOUT must be LO when not triggered in glitch reject"},
         {true, "MTOUT must be HI when triggered in glitch reject"}});
}

// Each step gives the upper limit first, then the lower one. A pulse between 30 and 320 ns lies
// inside the first pair and outside 30 to 10 ns, so each mode is seen both triggering and staying
// quiet.
int32_t CvxTriggerExaminer::pulseWidthDiag(TestParams_s* params, char* result)
{
    logName("pulseWidthDiag\n", result);
    const struct {
        int32_t when;
        double first, second;
    } steps[] = {{TRIGwhenInside, 320e-9, 30e-9}, {TRIGwhenOutside, 320e-9, 30e-9}, {TRIGwhenOutside, 30e-9, 10e-9},
                 {TRIGwhenInside, 30e-9, 10e-9}};
    return pulseSteps(
        params, result,
        [&](int32_t s) {
            selectPulseWidthTrigger(kMain, FEDGE_SOURCE, TRIGslopePositive, steps[s].when, steps[s].first,
                                    steps[s].second);
        },
        {{true, "MTOUT must be HI when triggered in width within limits"},
         {false, "widthWithinLimiits not triggered: MTOUT must be LO"},
         {true, "MTOUT must be HI when triggered in width outside limits"},
         {false, "widthWithinLimiits not triggered: MTOUT must be LO"}});
}

// ---- trigger nibble ---------------------------------------------------------------------------------

int32_t CvxTriggerExaminer::trigNibDiagForTestValue(uint16_t value, TestParams_s* params, char* result)
{
    int32_t verdict = kPass;
    setup("TVD");
    setGtl(GTL_ACQINIT, 1);
    setGtlIIcompForTrigNibDiag(gtlProgForTrigNibDiag, 32, value);
    wait(50);
    loadDiagDspProgToAcqMem();
    wait(50);
    dspInit(15);
    gtlIIcompOn();
    wait(50);
    dspCommand(15, 0x100);
    // Being volatile, the variable keeps the compiler from dropping the loop, which spends time
    // after the command without sleeping.
    volatile int32_t spin = 0;
    for (int32_t n = 0; n < 100000; ++n)
        spin = n;
    (void)spin;
    wait(50);
    // The nibble is bits 6 to 8 of the value, with the top one repeated into bit 3 as a sign.
    // 0x5555 gives 5 and so 0xD, 0xAAAA gives 2, 0xFFFF gives 0xF and 0x0000 gives 0.
    int32_t expected = (value >> 6) & 7;
    if (expected & 4)
        expected |= 8;
    // These two lines need verbose to be exactly 1, whereas the nibble lines below appear for any
    // nonzero value.
    if (params != nullptr && params->verbose == 1) {
        SYS_logMsg("\ntest value is 0x%x \n", value);
        SYS_logMsg("expected value is 0x%x \n", expected);
        trigDiagLoop();
    }
    // The names are string literals, so the pointers handed to the log remain valid when it prints
    // later. Demuxes are numbered from 1, the names from 0.
    static const char* const kNames[4] = {"A", "B", "C", "D"};
    for (int32_t k = 1; k <= 4; ++k) {
        const int32_t nib = raxRead(demuxRegister(DEMUX_AGSTARTLSB), k, 0) & 0xF;
        if (verbose(params))
            SYS_logMsg("trigNib %s is 0x%x \n", reinterpret_cast<_Vx_usr_arg_t>(kNames[k - 1]), nib);
        if (nib != expected) {
            char text[64];
            std::snprintf(text, sizeof text, "Demux%s trigNib=0x%x, exp=0x%x", kNames[k - 1],
                          static_cast<unsigned>(nib), static_cast<unsigned>(expected));
            fail(params, result, text);
            verdict = kFail;
        }
    }
    // Reached after mismatches too, so the DSP is initialised again whatever the verdict.
    dspInit(15);
    return verdict;
}

// The alternating patterns give different nibbles, 0xD and 2, while the last two drive the bits
// all high and all low. The first value that fails ends the test.
int32_t CvxTriggerExaminer::trigNibDiag(TestParams_s* params, char* result)
{
    logName("trigNibDiag\n", result);
    for (uint16_t value : {0x5555, 0xAAAA, 0xFFFF, 0x0000})
        if (trigNibDiagForTestValue(value, params, result) != kPass)
            return kFail;
    return kPass;
}

// ---- function-table wrappers ---------------------------------------------------------------------------

// Table index, wrapper name, operation.
#define TRIGGER_DIAG_ENTRIES(X)                                                                  \
    X(40, ch1LogicTypeComp, ch1LogicTypeComp) X(41, ch2LogicTypeComp, ch2LogicTypeComp)         \
    X(42, ch3LogicTypeComp, ch3LogicTypeComp) X(43, ch4LogicTypeComp, ch4LogicTypeComp)         \
    X(44, ch1EdgeTrigDiag, ch1EdgeTrigDiag) X(45, lineTrigDiag, lineTrigDiag)                   \
    X(46, dlyTrigDBETrigAfter, dlyTrigDBETrigAfter) X(47, dlyTrigDBTRunsAfter, dlyTrigDBTRunsAfter) \
    X(48, slewrateTrigDiag, slewrateTrigDiag) X(49, trigAttenSerialReg, trigAttenSerialReg)     \
    X(50, trigPreampSerialReg, trigPreampSerialReg) X(51, trigDTCSerialReg, trigDTCSerialReg)   \
    X(52, trigExtlSerialReg, trigExtlSerialReg) X(53, trigDacSerialReg, trigDacSerialReg)       \
    X(54, TICountersDiag, tICountersDiag) X(55, gtlBigCountersDiag, gtlBigCountersDiag)         \
    X(56, trigBtlConfidenceDiag, trigBtlConfidenceDiag) X(57, trigGtlCompRamDiag, trigGtlCompRamDiag) \
    X(58, glitchTrigDiag, glitchTrigDiag) X(59, pulseWidthDiag, pulseWidthDiag)                 \
    X(60, trigNibDiag, trigNibDiag)

// Makes a plain function for each entry, as the table and the shell take it by name. The operation
// is called without an object, so it must be a static member. Entry 54 shows why name and
// operation are separate: TICountersDiag calls tICountersDiag.
#define TRIGGER_DIAG_WRAPPER(index, name, op) \
    int32_t name(TestParams_s* p, char* r) { return Ex::op(p, r); }
TRIGGER_DIAG_ENTRIES(TRIGGER_DIAG_WRAPPER)

namespace {

// Initialised for its side effect of filling the table while static objects are constructed. C++
// sets no order between source files at that stage, so calDiagSetEntry must not depend on another
// file's constructors having run.
const bool kEntriesSet = [] {
#define TRIGGER_DIAG_SET(index, name, op) calDiagSetEntry(index, name);
    TRIGGER_DIAG_ENTRIES(TRIGGER_DIAG_SET)
    return true;
}();

}  // namespace

// Third use of the same list: one added entry gives the wrapper, its table place and its shell
// name together.
#define TRIGGER_DIAG_SHELL(index, name, op) SHELL_FUNC(name);
TRIGGER_DIAG_ENTRIES(TRIGGER_DIAG_SHELL)
SHELL_VAR(diagPeriodMeasMostPolls);
SHELL_FUNC(disableAutoTrigger);
SHELL_FUNC(trigDiagLoop);
SHELL_FUNC(turnOffPreampTrigOut);
// These three are class members without a wrapper or a table index, so the shell name is given as
// text.
SHELL_FUNC_AS("logicTrigConfDiag", &CvxTriggerExaminer::logicTrigConfDiag);
SHELL_FUNC_AS("singleTrigCompDiag", &CvxTriggerExaminer::singleTrigCompDiag);
SHELL_FUNC_AS("trigNibDiagForTestValue", &CvxTriggerExaminer::trigNibDiagForTestValue);
