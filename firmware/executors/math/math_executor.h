// The math executor (type mathExecutor, task "aMathExecutor"): runs one compiled
// math or measurement program of the math block. For every new consistent set
// of its sources it reads them through the slot manager, writes the program's
// result into its own target slot (stamped with the sources' time stamp) and
// gives the sources back. Its net manager hands it the program, the environments
// and each new transaction id, starts it, pauses and resumes it through the
// environment, and kills it.
//
// mathImmediateExecutor ("aMathImmedExecutor") derives from it for the immediate
// measurement: it stamps its target with each request's transaction, reads once
// under a time-out, executes once (or publishes the time-out result) and reports
// executorFinished, after which its net manager kills it. mathStaticExecutor
// ("aMathStaticExecutor") runs a program without live sources once per
// startExecution, without any read when it has no sources. Neither runs on the
// execution timer.
#pragma once
#include <cstdint>

#include "sdt.h"

extern xProcessType mathExecutorType;
extern xProcessType mathImmediateExecutorType;
extern xProcessType mathStaticExecutorType;
extern const xInstanceSet aMathExecutorSet;
extern const xInstanceSet aMathImmedExecutorSet;
extern const xInstanceSet aMathStaticExecutorSet;

// Read request id of every read of a math executor.
constexpr int32_t MATH_EXEC_READ_REQ_ID = 42;
// The time-out word every reader passes with a read.
constexpr int32_t MATH_EXEC_READ_TIMEOUT_WORD = 99999900;
// Clock ticks an immediate executor waits for its grant.
constexpr int MATH_IMMED_READ_TIMEOUT_TICKS = 3200;
