// Callbacks and the diagnostic commit of the DAC device.
#pragma once
#include "platform/hw/rax_types.h"

// initialize: creates the board's chain, then sets up the analog control voltages.
void initDacDevice();
// Commit of the diagnostic scratch register: it is only a shadow.
void specialDiagCommitter(const RaxRegister* reg, int instance);
