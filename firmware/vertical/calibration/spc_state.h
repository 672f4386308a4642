// State of the running signal path compensation that the calibration tasks read.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

// The soft-switch register of the step now running, SPC_PHASE_IDLE outside a step,
// or SPC_PHASE_PROBECAL / SPC_PHASE_PROBECAL2 during a probe calibration.
extern intptr_t vertSPCactivePhase;
constexpr intptr_t SPC_PHASE_IDLE = 0;
constexpr intptr_t SPC_PHASE_PROBECAL = 1;
constexpr intptr_t SPC_PHASE_PROBECAL2 = 2;
inline const RaxRegister* spcActivePhaseRegister()
{
    return vertSPCactivePhase > SPC_PHASE_PROBECAL2 ? reinterpret_cast<const RaxRegister*>(vertSPCactivePhase)
                                                    : nullptr;
}

// Bit n: channel n's new constants are discarded at the end of the compensation.
extern uint32_t vertSPCchannelErrorMask;
