// The execution timer ("executionTimer"): executors register on the fast list
// (1000) or the slow list (2000) and get execTimerTick every period (fast) or every
// third period (slow), one at a time: no tick of a list before the executor has
// acknowledged the previous one. Before each pass the matching up-data queue ends
// its transmission.
#pragma once
#include <cstdint>

#include "sdt.h"

// One registration: the null pid marks a free entry.
struct TimedExecutorData {
    SDL_PId executorPid = SDL_NULL;
    bool acknowledged = false;
    friend bool operator==(const TimedExecutorData&, const TimedExecutorData&) = default;
};

constexpr int EXEC_TIMER_LIST_SIZE = 50;   // indexes 1 to 50

// Elements never set read as the default element.
struct TimedExecutorList {
    TimedExecutorData defaultElement;
    TimedExecutorData items[EXEC_TIMER_LIST_SIZE + 1];   // [0] unused
    TimedExecutorData& operator[](int index) { return items[index]; }
    const TimedExecutorData& operator[](int index) const { return items[index]; }
    friend bool operator==(const TimedExecutorList&, const TimedExecutorList&) = default;
};

struct ExecutionTimerVars {
    int32_t fastCount;
    int32_t slowCount;
    TimedExecutorList fastList;
    TimedExecutorList slowList;
    int32_t periodTicks;
    SDL_PId currentExec;
    int32_t listId;
    int32_t periodCount;
};

// 100 x timerVal rounded toward zero: 5 ticks.
constexpr double EXEC_TIMER_TIMER_VAL = 0.05;
constexpr int32_t EXEC_TIMER_PERIOD_TICKS = static_cast<int32_t>(100 * EXEC_TIMER_TIMER_VAL);
static_assert(EXEC_TIMER_PERIOD_TICKS == 5);

extern xProcessType executionTimerType;
extern const xInstanceSet executionTimerSet;

// Trace hooks the timer calls at each step; both do nothing.
void sdtExeTimerDebug(const char* text, SDL_PId pid);
void sdtExeTimerTrace(const char* text, SDL_PId pid);
