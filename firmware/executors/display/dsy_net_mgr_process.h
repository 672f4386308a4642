// The display block's net manager ("aDsyNetMgr", type dsyNetMgr), a NetManager: it
// runs the block's start-up phases through the display's net-manager entries,
// creates the display executor ("aDsyExecutor") in its startup phase, applies the
// cursor positions (their id reaches the executor as 0) and the user colours of
// each batch itself and hands the batch to the executor, and stops and re-creates the
// executor around diagnostics.
#pragma once
#include <cstdint>

#include "executive/src/net_manager_base.h"
#include "sdt.h"

struct DsyNetMgrVars : NetManagerVars {
    SDL_PId executorPid;   // null until the first startup
    SDL_PId ownPid;        // its address goes to the display's mapper side
    bool startupDone;
};

constexpr int32_t DSY_CURSOR_POS_ID = 0x300001;
constexpr int32_t DSY_UPDATE_USER_COLORS_ID = 0x100019;

extern xProcessType dsyNetMgrType;
extern const xInstanceSet aDsyNetMgrSet;

// The net manager's own share of a batch: repositions the cursors (and sets that
// entry to 0) and loads the user colours (whose entry stays) for their ids.
void dsyNetMgrApplyOwnChanges(int32_t* ids, int32_t count);
