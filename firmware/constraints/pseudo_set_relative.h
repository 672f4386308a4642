// A knob step on a pseudo parameter whose attributes carry the pseudo bit reaches
// its set function through two words of the pseudo-function manager: the set
// command type (directSet when the set is absolute) and the click count. The set
// function then computes the new value itself instead of taking the one handed to it.
#pragma once
#include <cstdint>

#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_set_cmd_type.h"

#define DBMS_PSEUDO_SETREL_IN_PROGRESS (DbmsInterfaceLibPtr->pseudoFcnMgr->pendingSetType)
#define DBMS_PSEUDO_SETREL_CLICKS (DbmsInterfaceLibPtr->pseudoFcnMgr->pendingClicks)

// For set functions that take absolute values only: a pending step is a
// definition error and stops the calling task.
void cfAssertNoRelativeStep();
