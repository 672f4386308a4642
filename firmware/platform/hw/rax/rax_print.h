// Printing registers by name and value for the register commands of the shell.
#pragma once
#include <cstdint>

#include "platform/hw/rax_names.h"
#include "platform/hw/rax_types.h"

// "device[instance]/register[member]"; the instance only for devices with several,
// by name where one maps to it, the member only for registers with several.
void raxPrintName(const RaxRegister* reg, int instance, int member);
void raxPrintNameFromSpec(const RCS* ctl);
// " {value = 0xvalue = name} ", the name only when the value has one.
void raxPrintValue(const RaxRegister* reg, int32_t value);
