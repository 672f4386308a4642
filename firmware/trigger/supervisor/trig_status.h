// Trigger status reads, polls with their time-outs, the GTL auto trigger, the time
// interpolator and main-to-delayed delta counts, and the period measurement that
// uses the main and delayed events on one source.
#pragma once
#include <cstdint>

struct TrigTimer {
    int64_t seconds;
    int64_t nanoseconds;
};
extern TrigTimer triggerTimerStartTime;

constexpr int32_t TRIG_AUTO_ON = 0x00268004;
constexpr int32_t TRIG_AUTO_OFF = 0x00264004;
// The latch value the status up-mapping sees for an auto-triggered acquisition.
constexpr int32_t TRIG_AUTO_LATCHED = 2048;

// type 0 MUT, 1 DUT, 2 EPTHO, 3 PMS bits 0-1, 4 PMS bit 2, 5 COUNTERDIAG bit 4,
// 6-9 COUNTERDIAG bits 0-3; 1 when set; any other type 0 without a read.
int32_t readTrigStatus(int32_t type);
// GTL STATUSREG with the current bits 5-7 also on their latched bits 0-2.
int32_t triggerStatusFromGTL();
// 4 when the GTL sees the end of holdoff but the main interpolator is not done,
// else 2 x MTIDONE.
int32_t trigStatus();

// 1 when COUNTERDIAG bit 4 is seen within 101 polls (one tick apart).
int32_t holdoffComplete();
// 1 when the end of holdoff is seen within 10 s.
int32_t waitForEptho();
// 1 when the event's trigger bit (45 main, else delayed) is seen within n + 1 polls
// 1 ms apart; n < 0 polls nothing.
int32_t triggersWithinFor(int32_t n, int32_t event);

void startTimer(TrigTimer* timer);
bool timeIsUp(const TrigTimer* timer, int32_t ms);

void setAutoTrigger(int32_t code);
// Timers in 32 ns units, 40 bits least significant byte first.
void setGtlIIshortAutoTimer(double seconds);
void setGtlIIlongAutoTimer(double seconds);
int32_t readTriggerSystemAutoTriggerLatch();
int32_t readTriggerSystemPLLTriggerLatch();

// Interpolator counts (13 bits, 3.2 ps each) and times.
int32_t rdMainTimeInterpHwAction();
int32_t rdDelayTimeInterpHwAction();
void readMainTimeInterp(double* seconds);
void readDelayTimeInterp(double* seconds);
// Main-to-delayed time (negative when the delayed event came first); returns the
// count's low 28 bits.
int32_t rdDeltaCtrHwAction(double* seconds);

// The period of the signal on a channel, 0 when nothing triggers. Changes source,
// slope, coupling, holdoff and delay of both events; restores the force-trigger
// word and the delayed event's source, enable and mode.
double doPeriodMeas(int32_t source);
double doAveragePeriodMeas(int32_t source, int32_t count);
// Shell: prints the frequency and the period.
void useDoPeriod(int32_t source);

extern uint32_t watchCaseTimer;
