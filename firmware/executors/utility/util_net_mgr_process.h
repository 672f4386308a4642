// The utility block's net manager ("aUtilNetMgr"), until its own type lands: the phases call
// the block's init and hookup entries; its executors read their records
// themselves, so a batch is pulled and passed on to nobody yet.
#pragma once
#include "sdt.h"

extern xProcessType utilNetMgrType;
extern const xInstanceSet aUtilNetMgrSet;
