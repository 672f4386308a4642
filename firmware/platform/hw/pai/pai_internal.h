// Internal: register access of the PAI (instance 0, member 0 of PaiBase) and the
// start-up of its DMA state.
#pragma once
#include "platform/hw/device_table_pai.h"
#include "platform/hw/rax_access.h"

inline void paiSet(PaiBaseRegisterIndex reg, uint32_t value)
{
    raxWrite(paiBaseRegister(reg), 0, 0, static_cast<int32_t>(value), nullptr);
}

inline uint32_t paiGet(PaiBaseRegisterIndex reg)
{
    return static_cast<uint32_t>(raxRead(paiBaseRegister(reg), 0, 0));
}

// Creates the DMA semaphores and watchdog and the points-per-tick rate.
void paiDmaInit();
