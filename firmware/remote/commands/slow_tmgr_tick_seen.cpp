#include "remote/commands/slow_tmgr_tick_seen.h"

UINT8 slowTmgrTickSeen = 0;
