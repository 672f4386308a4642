// The display block's net manager ("aDsyNetMgr"), until its own type lands: the phases call
// the block's init and hookup entries, and each batch's ids go to the display
// executor.
#pragma once
#include "sdt.h"

extern xProcessType dsyNetMgrType;
extern const xInstanceSet aDsyNetMgrSet;
