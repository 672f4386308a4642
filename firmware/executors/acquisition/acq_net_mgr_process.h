// The acquisition block's net manager ("aAcqNetMgr"), until its own type lands:
// the phases call the block's init, hookup and startup entries, startup starts the
// acquisition executor, and each batch's ids go to that executor.
#pragma once
#include <cstdint>

#include "executors/acq_executor.h"
#include "sdt.h"

class CppNetMgr;

extern xProcessType acqNetMgrType;
extern const xInstanceSet aAcqNetMgrSet;
extern AcqExecutor* TheAcqExecutor;

// The block's work in each phase, also for tests that play the process.
CppNetMgr* acqNetMgrInitBlock(void* pidCell);
void acqNetMgrHookupBlock();
// Starts the executor; false when its task cannot be made.
bool acqNetMgrStartupBlock();
void acqNetMgrProcessChanges(const int32_t* ids, int32_t count);
