// How the display driver reaches its controller: every field through the register
// layer by its row of the display's register table, never by a computed address,
// except the data ports handed to the port copy routines.
#pragma once
#include <cstdint>

#include "platform/hw/device_table_dsy.h"
#include "platform/hw/rax_access.h"

inline void dsyRegWrite(DsyRegisterIndex reg, uint32_t value)
{
    raxWrite(dsyRegister(reg), 0, 0, static_cast<int32_t>(value), nullptr);
}

inline uint32_t dsyRegRead(DsyRegisterIndex reg)
{
    return static_cast<uint32_t>(raxRead(dsyRegister(reg), 0, 0));
}

// Bus address of a data port (its register word).
inline uint32_t dsyPortAddress(DsyRegisterIndex reg)
{
    const RaxRegister* r = dsyRegister(reg);
    return raxMapOf(r, 0).base + 4 * r->address;
}
