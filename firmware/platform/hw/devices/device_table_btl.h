// The second trigger logic (device BTL): bus-mapped registers whose rows,
// addresses and fields are shared with the simulated board (acqboard_btl_regs.h).
#pragma once
#include <array>
#include <cstdint>

#include "acqboard_btl_regs.h"
#include "platform/hw/rax_types.h"

enum BtlRegisterIndex : uint16_t {
#define BTL_ENUM(name, ...) BTL_##name,
    ACQBOARD_BTL_REGISTERS(BTL_ENUM)
#undef BTL_ENUM
    BTL_REGISTER_QTY
};

constexpr int BTL_SHADOW_QTY = 0;

extern const RaxDevice BTL;
extern const std::array<RaxRegister, BTL_REGISTER_QTY> BTLRegisters;

inline const RaxRegister* btlRegister(BtlRegisterIndex index) { return &BTLRegisters[index]; }
