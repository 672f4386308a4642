// Kernel-shell commands that set and show DAC registers as normalised values,
// naming them as "Register" or "Register[member]".
#pragma once
#include "platform/hw/rax_types.h"

struct DacNameAndMember {
    const RaxRegister* reg;   // null when the name was not found
    int member;
};

// Prints why a name was not accepted; leaves result.reg null then.
void parseDacName(const char* name, DacNameAndMember* result);
void raxDbgSetDac(const char* name, double x, RaxDeferredList* list);
void raxDbgGetDac(const char* name);
