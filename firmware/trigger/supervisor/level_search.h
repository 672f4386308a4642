// Level searches: the trigger comparators as a probe of a signal's extremes. The
// level DAC is stepped by bisection (down to 1/4096 of full scale) and the
// trigger-seen bit polled after each step. Every search owns the trigger hardware
// while it runs (pre-trigger, holdoff, slope, routing and level); the caller
// programs them again afterwards. Levels are fractions of the DAC's full scale.
#pragma once
#include <cstdint>

#include "trigger/trigger_ipc.h"

// Busy wait after each level write of the level search, in microseconds.
extern int32_t delayToAvoidEarlyTriggersWhileDAClevelsSink;
// ON while the communication types set their init-50 levels: shorter polls.
extern uint32_t commTriggerSettleTime;
// Results (fractions) of the last 50 % or percent search.
extern double triggerIPCrangeMax;
extern double triggerIPCrangeMin;
// ON while a mask client's init-50 runs; with it, whether a search may change the
// level (trigger/trigger_ipc.h).

namespace levelcode {
constexpr uint32_t ON = 0x00268004u;
constexpr uint32_t OFF = 0x00264004u;
}  // namespace levelcode

// flag 1: the highest level still crossed upwards; anything else: the lowest
// crossed downwards. Source enum, event 45/46.
double findMinMaxPeak(int32_t flag, int32_t source, int32_t event);
// The level to the idle end of the slope, then two ticks' sleep.
void resetLevel(int32_t slope, int32_t source, int32_t event);
// Positive slope: the highest level the signal still crosses upwards; negative:
// the lowest it crosses downwards. Restores the pre-trigger count.
float searchForLevel(int32_t slope, int32_t source, int32_t event);
// Both searches; the midpoint (written to the level DAC unless a mask request
// forbids it) is returned.
double setLevelTo50Percent(int32_t source, int32_t event);
// As the 50 % search, at percent between the extremes (not clamped).
double setLevelToPercent(int32_t source, int32_t event, int32_t percent);
