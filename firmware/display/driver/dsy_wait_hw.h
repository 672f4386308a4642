// Waiting until the display hardware is idle, with the hang watchdog that frees a
// task whose completion interrupt never comes.
#pragma once
#include <cstdint>

extern int32_t DsyUnHangEnable;          // 0: wait without the watchdog
extern int32_t dsyUnHangLogging;
extern volatile int32_t dsyWaitForHWReduce;   // over-given semWfm brought back
extern volatile int32_t dsyWaitForHWUnHang;   // waits the watchdog ended
// Periods of 60 ticks the watchdog waits again while an engine stays busy, before
// it stops the engine (4 at load).
extern int32_t dsyUnHangRetries;
extern volatile int32_t dsyUnHangEnginesStopped;
// Waits that returned while a copy, clear or decay copy was still running (last
// busy bits).
extern volatile int32_t dsyWaitForHWEarly;
extern volatile int32_t dsyWaitForHWEarlyBusy;

constexpr int DSY_UNHANG_TICKS = 60;

void dsyWaitForHW();
// Watchdog routine (interrupt level).
void dsyUnHang();
// Whether the watchdog exists yet (it is made by the first watched wait).
bool dsyWaitForHWWatchDogMade();
