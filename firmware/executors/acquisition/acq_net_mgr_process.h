// The acquisition block's net manager ("aAcqNetMgr"), a NetManager: it runs the
// block's start-up phases through the mapper's acquisition entries and, on every
// batch of changes, first makes sure the executor of the mapped acquire type runs
// (created by the first batch, replaced when the type changes) and then hands it the
// changed ids and waits until it applied them. For diagnostics it stops its executor
// when the activity coordinator asks; the first batch afterwards creates a new one.
#pragma once
#include <cstdint>

#include "executive/src/net_manager_base.h"
#include "sdt.h"

class CppNetMgr;

struct AcqNetMgrVars : NetManagerVars {
    SDL_PId ownPid;             // its address goes to the mapper's acquisition side
    bool startupDone;
    SDL_PId executorPid;        // the last executor created (null before the first)
    uint32_t executorAcqType;   // the type it runs for; 0 while no executor runs
};

extern xProcessType acqNetMgrType;
extern const xInstanceSet aAcqNetMgrSet;

// The block's init and hookup, also for tests that play the net manager.
CppNetMgr* acqNetMgrInitBlock(void* pidCell);
void acqNetMgrHookupBlock();
// The executor set of an acquire type (equivalent time runs the real-time one);
// null for a type whose executor is not built, or an unknown one.
const xInstanceSet* acqExecutorSetOf(uint32_t acqType);
