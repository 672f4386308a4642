// The roll acquisition executor ("aAcqRollExecutor"), an acqExecutor for the roll
// acquire type: the roll hardware runs on and delivers new points in portions
// (PtAvail, from the copy task of the roll engine); each portion is written into the
// channel slots at once under one stamp, grant by grant. A single sequence pauses at
// once and goes on writing, in Pausing, until the record is full; a reader that holds
// a slot longer than cancelWriteDelay ticks stops the roll.
#pragma once
#include <cstdint>

#include "executors/acquisition/acq_executor_process.h"
#include "sdt.h"

struct AcqRollExecutorVars : AcqExecutorVars {
    bool stoppedByExecutor;
    bool cancelWriteTimerActive;
    int32_t cancelWriteDelay;
    int32_t whyStop;
};

constexpr int32_t ROLL_CANCEL_WRITE_DELAY = 6000;

extern xProcessType acqRollExecutorType;
extern const xInstanceSet aAcqRollExecutorSet;
