// The display controller (device Dsy): bus-mapped registers whose rows,
// addresses and fields are shared with the simulated board (acqboard_dsy_regs.h).
#pragma once
#include <array>
#include <cstdint>

#include "acqboard_dsy_regs.h"
#include "platform/hw/rax_types.h"

enum DsyRegisterIndex : uint16_t {
#define DSY_ENUM(name, ...) DSY_##name,
    ACQBOARD_DSY_REGISTERS(DSY_ENUM)
#undef DSY_ENUM
    DSY_REGISTER_QTY
};

constexpr int DSY_SHADOW_QTY = 6;

extern const RaxDevice Dsy;
extern const std::array<RaxRegister, DSY_REGISTER_QTY> DsyRegisters;

inline const RaxRegister* dsyRegister(DsyRegisterIndex index) { return &DsyRegisters[index]; }
