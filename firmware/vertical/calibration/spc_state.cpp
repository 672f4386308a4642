#include "vertical/spc_state.h"

#include "shellSym.h"

intptr_t vertSPCactivePhase = SPC_PHASE_IDLE;
uint32_t vertSPCchannelErrorMask = 0;

SHELL_VAR(vertSPCchannelErrorMask);
