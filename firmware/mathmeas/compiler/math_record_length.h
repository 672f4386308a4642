// The math definitions' side of a change of the acquisition's record length or
// sample kind. The compiler that rebuilds the definitions is not here yet: a
// propagation is counted, and the definitions are handed on unchanged.
#pragma once
#include <cstdint>

// mathDefinitionsOut and mathDefinitions: the bound math definition block as
// output and as the current value; propagate 1 asks for the recompilation;
// mathCount the bound count. None is read yet.
void recordLengthChangePropogationInMath(void* mathDefinitionsOut, const void* mathDefinitions,
                                         int32_t propagate, const void* mathCount);

// Recompilations asked for since load (propagate 1).
extern int32_t mathRecordLengthPropagations;
