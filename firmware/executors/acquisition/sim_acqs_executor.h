// The simulated acquisitions executor ("aSimAcqExecutor"), an Executor: in place of
// acquisitions it writes the simulated test signal into channel slot 1, one waveform
// per tick of its own timer, with the stamps and slot requests of a real
// acquisition. It uses no acquisition hardware, signal bridge, preview or execution
// timer. No net manager creates it; it reports to "aAcqNetMgr" through "M1".
#pragma once
#include <cstdint>

#include "executive/src/executor.h"
#include "sdt.h"

class WfmFacade;

struct SimAcqExecutorVars : ExecutorVars {
    WfmFacade* lastGrantedWaveform;   // of the last write grant on slot 1
};

extern xProcessType simulatedAcqsExecutorType;
extern const xInstanceSet aSimAcqExecutorSet;
