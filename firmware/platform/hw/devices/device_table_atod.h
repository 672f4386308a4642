// The two A/D converters (register members 0 and 1): one 32-bit control word each
// (shadow slots 0 and 1), sent with every load of the PLL and A/D converter chain.
//
// Rows, in byte order of the names: R(name, first bit, width, attributes, initial
// value, value names). Every register: address 0, 2 members, slot 0, reader 5,
// writer 9, commitVandro (one commit unit).
#pragma once
#include <array>
#include <cstdint>

#include "platform/hw/rax_types.h"

#define ATOD_REGISTERS(R)                                                                 \
    R(DELAY, 2, 8, NONE, 0, "")                                                           \
    R(DIAG, 10, 3, NONE, 0, "NORMAL,D1,D2,D3,ERR_DIS,D5,CRSC_FINA,XBIT_FINB")             \
    R(INIT, 0, 21, INIT, 0x100000, "")                                                    \
    R(MUXA, 13, 2, NONE, 0, "CH1_A,CH2_A,CH3_A,CH4_A")                                    \
    R(MUXB, 15, 2, NONE, 0, "CH1_B,CH2_B,CH3_B,CH4_B")                                    \
    R(MUXC, 17, 2, NONE, 0, "CH1_C,CH2_C,CH3_C,CH4_C")                                    \
    R(MUXD, 19, 2, NONE, 0, "CH1_D,CH2_D,CH3_D,CH4_D")                                    \
    R(TRACK, 0, 2, NONE, 0, "TRACK00,TRACK01,TRACK10,TRACK11")

enum AtodRegisterIndex : uint16_t {
#define ATOD_ENUM(name, ...) ATOD_##name,
    ATOD_REGISTERS(ATOD_ENUM)
#undef ATOD_ENUM
    ATOD_REGISTER_QTY
};

constexpr int ATOD_SHADOW_QTY = 2;

extern const RaxDevice ATOD;
extern const std::array<RaxRegister, ATOD_REGISTER_QTY> ATODRegisters;

inline const RaxRegister* atodRegister(AtodRegisterIndex index) { return &ATODRegisters[index]; }
