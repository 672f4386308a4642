// The extended trigger logic: its control byte (shadow slot 0) is shifted into GTL
// word 205 without a strobe; slots 1-7 are kept in the shadows only.
//
// Row: ExtendedTriggerLogic, address 0, bits 0-7, 8 members, slot 0, reader 3,
// writer 7, fillExtlControl, initialised to 0.
#pragma once
#include <array>
#include <cstdint>

#include "platform/hw/rax_types.h"

enum ExtlRegisterIndex : uint16_t { EXTL_ExtendedTriggerLogic, EXTL_REGISTER_QTY };

constexpr int EXTL_SHADOW_QTY = 8;

extern const RaxDevice EXTL;
extern const std::array<RaxRegister, EXTL_REGISTER_QTY> EXTLRegisters;

inline const RaxRegister* extlRegister(ExtlRegisterIndex index) { return &EXTLRegisters[index]; }

// Commit function: shifts the control byte into the port.
void fillExtlControl(const RaxRegister* reg, int instance);
