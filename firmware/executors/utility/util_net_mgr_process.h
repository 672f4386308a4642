// The utility block's net manager ("aUtilNetMgr"): runs the block's phases, creates
// the diagnostic executor and then the save/recall waveform executor at start-up,
// and hands every batch to them. The diagnostic mode switched on stops the
// acquisition and display executors through the activity coordinator before the
// batch goes on; switched off, it lets them start again.
#pragma once
#include <cstdint>

#include "executive/src/net_manager_base.h"
#include "sdt.h"

struct UtilNetMgrVars : NetManagerVars {
    SDL_PId ownPid;
    SDL_PId savRecExecutorPid;
    SDL_PId diagExecutorPid;
    bool utilDiagMode;
};

// The diagnostic ids: above 0x3FFFFF and not above this.
constexpr int32_t MAX_DIAG_ID = 0x400001;

extern xProcessType utilNetMgrType;
extern const xInstanceSet aUtilNetMgrSet;
