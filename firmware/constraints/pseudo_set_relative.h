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

// The pending write as a stepping set function handles it.
enum CfStepKind : int32_t {
    cfStepDirect = 0,      // a value
    cfStepCoarse = 1,      // relative, and relative without wrap
    cfStepFine = 2,        // relative fine
    cfStepUnhandled = -1,  // any other type: the set function returns 1
};
CfStepKind cfPendingStep();

// For set functions that take absolute values only: 0 for a direct write, 1 when
// a step is pending; the set function returns it, so a client's step fails the
// write instead of stopping the task.
[[nodiscard]] int32_t cfRefuseRelativeStep();
