// The consistent-set process (task "Consistent_Set"): one per Read. It collects one
// read grant of each listed slot, takes back grants older than the others, and when
// the grants' stamps match answers the reading executor with ReadGrant, each header
// in the cell of its slot's request position. Created by slot control with
// (readReqId, SlotReqList, executor, time stamp).
#pragma once
#include "sdt.h"

extern const xInstanceSet bufferSetSet;
