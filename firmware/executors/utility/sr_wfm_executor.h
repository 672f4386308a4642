// The utility block's save/recall waveform executor ("aSaveRecallWfmExecutor"):
// owns the reference slots 9-12 and carries out the waveform operations of the
// save/recall settings (curve query and set, save, copy, time-stamp queries,
// recall, deletion, reference placement), keeping a read or write grant until the
// save/recall code reports the read or the write done.
#pragma once
#include <cstdint>

#include "sdt.h"

extern xProcessType saveRecallWfmExecutorType;
extern const xInstanceSet aSaveRecallWfmExecutorSet;

// Debug switch of the save/recall block (0 at load, set by no firmware code); it
// only adds log lines.
extern int32_t saveWfmDbgSDTFlag;
