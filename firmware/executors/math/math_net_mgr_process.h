// The math block's net manager ("aMathNetMgr"), until its own type lands: the phases call
// the block's init and hookup entries, and each batch's ids go to the block's
// work on them (executors/math_net_mgr.h).
#pragma once
#include "sdt.h"

extern xProcessType mathNetMgrType;
extern const xInstanceSet aMathNetMgrSet;
