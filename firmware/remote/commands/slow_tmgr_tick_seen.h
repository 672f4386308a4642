// Set to 1 (never cleared) once the slow-transaction service command has given
// the transaction manager a per-batch delay.
#pragma once
#include "vxWorks.h"

extern UINT8 slowTmgrTickSeen;
