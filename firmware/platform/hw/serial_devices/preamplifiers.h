// Commit functions of the preamplifiers: a channel pair is only loaded when one of
// its members changed; the output word is sent after every load.
#pragma once
#include "platform/hw/rax_types.h"

void upd8GBW(const RaxRegister* reg, int instance);
void upd8PreampOutputs(const RaxRegister* reg, int instance);
