// The execution timer ("executionTimer"). No executor registers with it yet, so
// it takes no signal; it exists so that start-up creates all seven processes.
#pragma once
#include "sdt.h"

extern xProcessType executionTimerType;
extern const xInstanceSet executionTimerSet;
