/*
 * Sorts the pending set command type into direct, coarse, fine or unhandled for stepping set
 * functions, and refuses every step for absolute-only ones.
 */
#include "constraints/pseudo_set_relative.h"

CfStepKind cfPendingStep()
{
    switch (DBMS_PSEUDO_SETREL_IN_PROGRESS) {
    case directSet: return cfStepDirect;
    case setRelative:
    case setRelativeNoWrap: return cfStepCoarse;
    case setRelativeFine: return cfStepFine;
    default: return cfStepUnhandled;
    }
}

int32_t cfRefuseRelativeStep() { return DBMS_PSEUDO_SETREL_IN_PROGRESS == directSet ? 0 : 1; }
