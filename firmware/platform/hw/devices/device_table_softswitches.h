// Software switches: one 32-bit word of processor memory, reached like a bus word,
// that the calibration and diagnostics code sets to skip steps of a calibration
// ("ENABLED" = 0). ChannelOLCal (bits 13-16) and spcSwitches (bits 0-12) give packed
// access to the same bits by number.
//
// Rows, in byte order of the names: R(name, first bit, width, members, kind, value
// names). Kinds: BIT (reader 1, writer 2), FIELD (packed reader 11, writer 14).
// Every register: word 0, no shadow, not initialised; clearAllSwitches clears the word.
#pragma once
#include <array>
#include <cstdint>

#include "platform/hw/rax_types.h"

#define SOFTSWITCHES_REGISTERS(R)                                  \
    R(A2DBiasPass1, 4, 1, 1, BIT, "ENABLED,DISABLED")              \
    R(A2DBiasPass2, 7, 1, 1, BIT, "ENABLED,DISABLED")              \
    R(A2DBiasPass3, 9, 1, 1, BIT, "ENABLED,DISABLED")              \
    R(A2DPhaseCalPass1, 1, 1, 1, BIT, "ENABLED,DISABLED")          \
    R(A2DPhaseCalPass2, 6, 1, 1, BIT, "ENABLED,DISABLED")          \
    R(ChanCalPart1, 3, 1, 1, BIT, "ENABLED,DISABLED")              \
    R(ChanCalPart2, 10, 1, 1, BIT, "ENABLED,DISABLED")             \
    R(ChannelOLCal, 13, 1, 4, FIELD, "ENABLED,DISABLED")           \
    R(ETcal, 0, 1, 1, BIT, "ENABLED,DISABLED")                     \
    R(InterleaveCalPass1, 5, 1, 1, BIT, "ENABLED,DISABLED")        \
    R(InterleaveCalPass2, 8, 1, 1, BIT, "ENABLED,DISABLED")        \
    R(OLCalAttenRange, 12, 1, 1, BIT, "1X,10X")                    \
    R(OverloadCal, 2, 1, 1, BIT, "ENABLED,DISABLED")               \
    R(TriggerCal, 11, 1, 1, BIT, "ENABLED,DISABLED")               \
    R(spcSwitches, 0, 1, 13, FIELD, "ENABLED,DISABLED")

enum SoftSwitchesRegisterIndex : uint16_t {
#define SOFTSWITCHES_ENUM(name, ...) SOFTSWITCHES_##name,
    SOFTSWITCHES_REGISTERS(SOFTSWITCHES_ENUM)
#undef SOFTSWITCHES_ENUM
    SOFTSWITCHES_REGISTER_QTY
};

extern const RaxDevice SoftSwitches;
extern const std::array<RaxRegister, SOFTSWITCHES_REGISTER_QTY> SoftSwitchesRegisters;
// The switch word (bit order of a little-endian register, like the bus words).
extern uint32_t softSwitchWord;

inline const RaxRegister* softSwitchesRegister(SoftSwitchesRegisterIndex index)
{
    return &SoftSwitchesRegisters[index];
}

// initialize: every switch "ENABLED".
void clearAllSwitches();
