// The math block's net manager ("aMathNetMgr", type mathNetMgr): it creates the
// up-mapper at start-up and, per change transaction, hands the transaction id to
// the up-mapper and to every executor, kills the executors whose target was
// stopped or got a new program, hands out up-map lists and environments, creates
// an executor of the right kind for every new program and starts the executors
// again, one after another.
#pragma once
#include <cstdint>

#include "sdt.h"

extern xProcessType mathNetMgrType;
extern const xInstanceSet aMathNetMgrSet;

// The sets the net manager creates its processes in: the up-mapper and the
// executors by mode. Tests put stand-ins of their own here.
struct MathBlockSets {
    const xInstanceSet* upMapper;
    const xInstanceSet* executor;
    const xInstanceSet* immediate;
    const xInstanceSet* staticExec;
};
extern MathBlockSets mathBlockSets;

// Trace switch: 0 at load, set by no firmware code; it only adds log lines.
extern int32_t mathSdtDebug;

// What a target entry holds (the process of its executor, the lists and the
// program), for tests and the shell.
struct MathTargetView {
    int32_t inUse;
    SDL_PId executorPid;
    int32_t osTaskId;
    const void* codeBlockList;
    const void* rtlData;
};
MathTargetView mathNetMgrTarget(int32_t targetIndex);
// The code-block lists the net manager has handed out and not taken back.
int32_t mathNetMgrCodeBlockListsOut();
// Shell: the targets in use.
void mathNetMgrShow();
