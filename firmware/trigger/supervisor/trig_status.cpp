/*
 * Reads trigger status and time counters from the BTL and GTL, drives the auto trigger, and
 * measures the period of a source. A measurement puts the main and delayed events on the same
 * source, polls for the delayed trigger, and combines the delta counter with the two interpolators
 * to get the time between them. doPeriodMeas tries a single interval first and hands short or
 * missing results to doAveragePeriodMeas. Both reprogram the delayed event, so doPeriodMeas saves
 * its registers beforehand and puts them back on either way out. The waits block the calling task,
 * for up to 10 seconds in waitForEptho.
 */
#include "trigger/trig_status.h"

#include <cstdio>
#include <ctime>

#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/tasks/sys_task.h"
#include "platform/time/time_tag.h"
#include "shellSym.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_source.h"
#include "trigger/trig_sup_lock.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_logic.h"
#include "trigger/trigger_status.h"

// Start of the timer started last; startTimer overwrites it whichever timer it is given.
TrigTimer triggerTimerStartTime = {0, 0};
// Microseconds that settle adds for channels 1 and 2; it can be changed from the shell.
uint32_t watchCaseTimer = 1000;

namespace {

int32_t btlRead(BtlRegisterIndex r, int member = 0) { return raxRead(btlRegister(r), 0, member); }
int32_t gtlRead(GtlRegisterIndex r, int member = 0) { return raxRead(gtlRegister(r), 0, member); }
void btlWrite(BtlRegisterIndex r, int32_t v) { raxWrite(btlRegister(r), 0, 0, v, nullptr); }
void gtlWrite(GtlRegisterIndex r, int32_t v, int member = 0) { raxWrite(gtlRegister(r), 0, member, v, nullptr); }

// One interpolator count is a thousandth of the clock period.
constexpr double TI_COUNT_SECONDS = TRIG_TI_CLOCK_PERIOD / 1000.0;
constexpr int32_t HOLDOFF_POLLS = 101;
constexpr int32_t EPTHO_TIMEOUT_MS = 10000;
constexpr int32_t PMS_RETRIES = 100;
constexpr int32_t PERIOD_ATTEMPTS = 9;
constexpr int32_t FIRST_POLLS = 52;
constexpr int32_t MORE_POLLS = 7;
constexpr int32_t BIT3 = 3;
constexpr int32_t SHADOW_WORD = 12;
constexpr int32_t SHADOW_CLEAR_FORCE = 14;

// Splits the time, in units of 32 ns, into five bytes, least significant first. For 1 ms that is
// 31250 units: byte 0 is 18, byte 1 is (31250 - 18) / 256 = 122, and the rest are 0. Five bytes
// hold 40 bits; anything above is dropped.
void writeAutoTimer(GtlRegisterIndex timer, double seconds)
{
    double a = seconds * 1e9 / 32.0;
    for (int i = 0; i < 5; ++i) {
        const double b = static_cast<double>(static_cast<int64_t>(a) & 0xFF);
        gtlWrite(timer, static_cast<int32_t>(b), i);
        a = (a - b) / 256.0;
    }
}

// Both events on the source's positive edge, with the coupling given.
void bothEventsOn(int32_t source, int32_t coupling)
{
    for (int32_t event : {TRIG_EVENT_MAIN, TRIG_EVENT_DELAYED}) {
        selectSlopeForTrigger(event, trigcode::TRIGslopePositive, source);
        selectTypeForTrigger(TRIG_CLASS_EDGE, event, source);
        selectSourceForTrigger(source, event, TRIG_CLASS_EDGE);
    }
    selectCouplingForTrigger(coupling, TRIG_EVENT_MAIN);
    selectCouplingForTrigger(coupling, TRIG_EVENT_DELAYED);
}

void clearForceTrigger()
{
    TrigSupervisorLock hold;
    writeBtlWord8Field(btlRegister(BTL_FORCETRIG), 0, SHADOW_CLEAR_FORCE, 8);
}

// The delta counter gives whole clock periods between the events, and the interpolators supply the
// part of a period at either end. The result is negative if the delayed event came first by more
// than that correction.
double measuredTime()
{
    double delta = 0.0, mainTi = 0.0, delayedTi = 0.0;
    rdDeltaCtrHwAction(&delta);
    readMainTimeInterp(&mainTi);
    readDelayTimeInterp(&delayedTi);
    return delta + mainTi - delayedTi;
}

// Tests the same two PMS bits as status type 3; while either is set the measurement is repeated.
bool retryPending(int32_t pms) { return (pms & 3) != 0; }

// The channels' comparator paths settle longer the lower the channel.
void settle(int32_t source)
{
    using namespace trigcode;
    // The waits add up: channel 4 gets 11 ms, channel 3 gets 19 ms, channel 2 gets 20 ms and
    // channel 1 gets 22 ms with the default watchCaseTimer. Other sources do not wait.
    if (source != WFMch1 && source != WFMch2 && source != WFMch3 && source != WFMch4)
        return;
    wasteMicroseconds(11000);
    if (source == WFMch4)
        return;
    wasteMicroseconds(8000);
    if (source == WFMch3)
        return;
    wasteMicroseconds(watchCaseTimer);
    if (source == WFMch2)
        return;
    wasteMicroseconds(2000);
}

// The four values that restoreDelayedSetup writes back. The first is read from the GTL shadow but
// goes back through MTRIGCTRL, together with its shadow word.
struct SavedDelayedSetup {
    int32_t forceShadow, denSrc, dtrigSrc, dmode;
};

SavedDelayedSetup saveDelayedSetup()
{
    return {gtlRead(GTL_FORCETRIGSHADOW), btlRead(BTL_DENSRC), btlRead(BTL_DTRIGSRC), btlRead(BTL_DMODE)};
}

void restoreDelayedSetup(const SavedDelayedSetup& s)
{
    // Held across all four writes so that no other lock holder sees a half-restored setup.
    TrigSupervisorLock hold;
    writeBtlWord8Field(btlRegister(BTL_MTRIGCTRL), s.forceShadow, SHADOW_WORD, static_cast<uint32_t>(s.forceShadow));
    btlWrite(BTL_DENSRC, s.denSrc);
    btlWrite(BTL_DTRIGSRC, s.dtrigSrc);
    btlWrite(BTL_DMODE, s.dmode);
}

}  // namespace

int32_t readTrigStatus(int32_t type)
{
    switch (type) {
    case 0: return btlRead(BTL_MUT) != 0 ? 1 : 0;
    case 1: return btlRead(BTL_DUT) != 0 ? 1 : 0;
    case 2: return btlRead(BTL_EPTHO) != 0 ? 1 : 0;
    case 3: return (btlRead(BTL_PMS) & 3) != 0 ? 1 : 0;
    case 4: return (btlRead(BTL_PMS) & 4) != 0 ? 1 : 0;
    case 5: return (btlRead(BTL_COUNTERDIAG) >> 4) & 1;
    // Types 6 to 9 map to bits 0 to 3, so type 8 reads bit 2; type 5 above reads bit 4, the one
    // holdoffComplete polls.
    case 6:
    case 7:
    case 8:
    case 9: return (btlRead(BTL_COUNTERDIAG) >> (type - 6)) & 1;
    default: return 0;
    }
}

int32_t triggerStatusFromGTL()
{
    const int32_t s = gtlRead(GTL_STATUSREG);
    // Folds the bits from 5 upward onto those from 0 and keeps the originals, so 0x20 gives 0x21.
    return s | (s >> 5);
}

int32_t trigStatus()
{
    // A finished main interpolator takes precedence: 4 is returned just while EPTHO is set and
    // done is still 0.
    const int32_t done = gtlRead(GTL_MTIDONE);
    if (gtlRead(GTL_EPTHO) != 0 && done == 0)
        return 4;
    return 2 * done;
}

int32_t holdoffComplete()
{
    // At most 101 polls with a task delay after each failed one, so other tasks can run meanwhile.
    for (int32_t i = 0; i < HOLDOFF_POLLS; ++i) {
        if (btlRead(BTL_COUNTERDIAG) & 0x10)
            return 1;
        SYS_taskDelay(1);
    }
    return 0;
}

void startTimer(TrigTimer* timer)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timer->seconds = now.tv_sec;
    timer->nanoseconds = now.tv_nsec;
    triggerTimerStartTime = *timer;
}

bool timeIsUp(const TrigTimer* timer, int32_t ms)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The nanosecond part may be negative and the seconds make up for it: from 1.9 s to 3.1 s
    // gives -800 + 2000 = 1200 ms.
    const int64_t elapsed = (now.tv_nsec - timer->nanoseconds) / 1000000 + (now.tv_sec - timer->seconds) * 1000;
    return elapsed >= ms;
}

// Polls without a delay between reads. The bit is tested before the clock, so it is read at least
// once; 0 means the time ran out, and the period measurements then give up with 0.
int32_t waitForEptho()
{
    TrigTimer timer;
    startTimer(&timer);
    for (;;) {
        if (readTrigStatus(2))
            return 1;
        if (timeIsUp(&timer, EPTHO_TIMEOUT_MS))
            return 0;
    }
}

int32_t triggersWithinFor(int32_t n, int32_t event)
{
    const BtlRegisterIndex bit = event == TRIG_EVENT_MAIN ? BTL_MUT : BTL_DUT;
    // Makes n + 1 polls about 1 ms apart, so 42 allows 43 reads; a negative n reads nothing and
    // returns 0.
    for (int32_t i = 0; i <= n; ++i) {
        if (btlRead(bit) != 0)
            return 1;
        wasteMicroseconds(1000);
    }
    return 0;
}

void setAutoTrigger(int32_t code)
{
    if (code != TRIG_AUTO_ON) {
        gtlWrite(GTL_AUTOTRIGEN, 0);
        return;
    }
    {
        // The address and the shadow word are in place before the enable goes to 1. The block ends
        // the hold before the wait and the strobe that follow.
        TrigSupervisorLock hold;
        gtlWrite(GTL_BITLOC, BIT3);
        gtlWrite(GTL_BTLFORCETRIGADDR, 8);
        shadowUpdate(SHADOW_WORD, static_cast<uint32_t>(btlRead(BTL_MTRIGCTRL)));
        gtlWrite(GTL_AUTOTRIGEN, 1);
        clearDravoc();
    }
    wasteTime();
    strobeAcqInit();
}

void setGtlIIshortAutoTimer(double seconds) { writeAutoTimer(GTL_SHAUTOCNTR, seconds); }
void setGtlIIlongAutoTimer(double seconds) { writeAutoTimer(GTL_LNGAUTOCNTR, seconds); }

// Reading consumes the latch: the first call after it was set returns TRIG_AUTO_LATCHED and the
// next returns 0 until it is set again.
int32_t readTriggerSystemAutoTriggerLatch()
{
    if (triggerSystemAutoTriggerLatch == 0)
        return 0;
    triggerSystemAutoTriggerLatch = 0;
    return TRIG_AUTO_LATCHED;
}

int32_t readTriggerSystemPLLTriggerLatch() { return 0; }

// Joins the low register with five bits of the high one. High 0x21 and low 0x34 give 0x134,
// because the mask drops the upper bits.
int32_t rdMainTimeInterpHwAction() { return gtlRead(GTL_MTICOUNTL) | (gtlRead(GTL_MTICOUNTH) & 0x1F) << 8; }
int32_t rdDelayTimeInterpHwAction() { return gtlRead(GTL_DTICOUNTL) | (gtlRead(GTL_DTICOUNTH) & 0x1F) << 8; }
void readMainTimeInterp(double* seconds) { *seconds = rdMainTimeInterpHwAction() * TI_COUNT_SECONDS; }
void readDelayTimeInterp(double* seconds) { *seconds = rdDelayTimeInterpHwAction() * TI_COUNT_SECONDS; }

int32_t rdDeltaCtrHwAction(double* seconds)
{
    const int64_t lsb = btlRead(BTL_LSBDELTA) & 0xF;
    const bool delayedFirst = btlRead(BTL_MAINORDELAY) != 0;
    gtlWrite(GTL_ACQINIT, 0);
    int64_t d[6];
    for (int i = 0; i < 6; ++i)
        d[i] = gtlRead(GTL_DELCNTR, i) & 0xFF;
    // Four low bits come from the BTL and six bytes from the GTL, 52 bits in all, which is why the
    // sum is 64 bits wide. With lsb 5 and d[0] 2 the count is 5 + 32 = 37.
    const int64_t count = (lsb | d[0] << 4 | d[1] << 12 | d[2] << 20) + ((d[3] | d[4] << 8 | d[5] << 16) << 28);
    const double t = static_cast<double>(count) * TRIG_TI_CLOCK_PERIOD;
    *seconds = delayedFirst ? -t : t;
    // The return value holds just the low 28 bits and no sign; the full signed interval is in
    // seconds.
    return static_cast<int32_t>(count & 0xFFFFFFF);
}

double doAveragePeriodMeas(int32_t source, int32_t count)
{
    wasteMicroseconds(10000);
    bothEventsOn(source, trigcode::TRIGdc);
    selectDelayTriggerSetup(1, trigcode::TRIGdelayByTime, TRIG_MIN_DELAY);
    resetTriggerLogic();
    if (!waitForEptho())
        return 0.0;
    clearForceTrigger();
    double single = 0.0;
    // First interval: the delayed event follows the main one after the minimum delay, which is
    // subtracted to leave the single-interval estimate.
    if (triggersWithinFor(42, TRIG_EVENT_DELAYED)) {
        int32_t p = btlRead(BTL_PMS);
        for (int32_t i = 0; i < PMS_RETRIES && retryPending(p); ++i) {
            strobeAcqInit();
            if (triggersWithinFor(22, TRIG_EVENT_DELAYED))
                p = btlRead(BTL_PMS);
        }
        single = measuredTime() - TRIG_MIN_DELAY;
    }
    // Second interval: the delayed event now waits for count events, so dividing by count spreads
    // the timing error over many periods.
    selectDelayTriggerSetup(count, trigcode::TRIGdelayByEvents, 1e-6);
    resetTriggerLogic();
    if (!waitForEptho())
        return 0.0;
    double total = 0.0;
    if (triggersWithinFor(22, TRIG_EVENT_DELAYED)) {
        int32_t p = btlRead(BTL_PMS);
        for (int32_t i = 0; i < PMS_RETRIES && retryPending(p); ++i) {
            resetTriggerLogic();
            if (!waitForEptho())
                return 0.0;
            if (triggersWithinFor(22, TRIG_EVENT_DELAYED))
                p = btlRead(BTL_PMS);
        }
        total = measuredTime();
    }
    const double avg = count != 0 ? total / count : 0.0;
    // The average wins if it is at least 2.5 ns or below the single estimate, or if that estimate
    // is 0.5 ns or less. An average of 2 ns beats a single of 3 ns but loses to 1.5 ns, and an
    // average of 0 loses to a single of 8 ns.
    if ((avg != 0.0 && (avg >= 2.5e-9 || avg < single)) || single <= 0.5e-9)
        return avg;
    return single;
}

double doPeriodMeas(int32_t source)
{
    setHoldoffTime(250e-9);
    double period = 0.0;
    int32_t polls = FIRST_POLLS;
    SavedDelayedSetup saved{};
    bool haveSaved = false;
    for (int32_t n = 0; n < PERIOD_ATTEMPTS; ++n) {
        wasteMicroseconds(10000);
        // Later attempts wait longer, from 52 on the first to 108 on the ninth.
        if (n > 0)
            polls += MORE_POLLS;
        // The first save is the caller's setup; later attempts would save our own.
        if (!haveSaved) {
            saved = saveDelayedSetup();
            haveSaved = true;
        }
        settle(source);
        bothEventsOn(source, trigcode::TRIGhfRej);
        selectDelayTriggerSetup(1, trigcode::TRIGdelayByTime, static_cast<double>(static_cast<float>(4e-7)));
        resetTriggerLogic();
        if (!waitForEptho()) {
            // Leave the trigger as the caller had it, not half reprogrammed.
            restoreDelayedSetup(saved);
            return 0.0;
        }
        clearForceTrigger();
        if (!triggersWithinFor(polls, TRIG_EVENT_DELAYED)) {
            period = 0.0;
            continue;
        }
        int32_t p = btlRead(BTL_PMS);
        // If the delayed trigger does not come, p keeps its old value and the loop strobes again,
        // up to 100 times.
        for (int32_t i = 0; i < PMS_RETRIES && retryPending(p); ++i) {
            strobeAcqInit();
            if (triggersWithinFor(polls, TRIG_EVENT_DELAYED))
                p = btlRead(BTL_PMS);
        }
        period = measuredTime();
        break;
    }
    // With a 400 ns delay a short interval can span several periods: a 150 ns source may read 450
    // ns. Results up to 1 us, and the 0 left when all attempts failed, are therefore measured
    // again over 100 events.
    if (period <= 1e-6)
        period = doAveragePeriodMeas(source, 100);
    // Comes after the average measurement, which reprograms the delayed event too.
    restoreDelayedSetup(saved);
    return period;
}

void useDoPeriod(int32_t source)
{
    const double period = doPeriodMeas(source);
    // A period of 0 means nothing was measured, so the division is skipped and just the period is
    // printed.
    if (period != 0.0)
        std::printf("useDoPeriod:  freq is %e \n", 1.0 / period);
    std::printf("useDoPeriod:  period is %e \n", period);
}

SHELL_FUNC(readTrigStatus);
SHELL_FUNC(triggerStatusFromGTL);
SHELL_FUNC(trigStatus);
SHELL_FUNC(holdoffComplete);
SHELL_FUNC(waitForEptho);
SHELL_FUNC(triggersWithinFor);
SHELL_FUNC(setAutoTrigger);
SHELL_FUNC(setGtlIIshortAutoTimer);
SHELL_FUNC(setGtlIIlongAutoTimer);
SHELL_FUNC(readTriggerSystemAutoTriggerLatch);
SHELL_FUNC(useDoPeriod);
SHELL_VAR(watchCaseTimer);
