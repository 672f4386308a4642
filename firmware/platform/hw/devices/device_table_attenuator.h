// The input attenuator relays of channels 1-4, driven through GTL word 202. Shadow
// slots (8 bits): 0-3 the coil byte of each channel, 4-7 its logical setting
// (Coupling bits 0-1, Termination bit 2, Gain bits 3-4), translated to coils by
// Logical2PhysicalTranslation.
//
// Rows, in byte order of the names: R(name, address, first bit, width, members, slot,
// kind, attributes, initial value, value names). Kinds (reader 3, writer 7): COILS
// (upd8Attenuators, commit unit 0), LOGICAL (upd8LogicalAttenuators, unit 1).
#pragma once
#include <array>
#include <cstdint>

#include "platform/hw/rax_types.h"

#define ATTENUATOR_REGISTERS(R)                                                   \
    R(AllCoils, 0, 0, 8, 4, 0, COILS, HIDDEN, 0, "")                              \
    R(Coupling, 4, 0, 2, 4, 4, LOGICAL, INIT, 0x2, "OFF,AC,DC,CAL")               \
    R(DIAGTESTREG, 0, 0, 8, 8, 0, COILS, HIDDEN, 0, "")                           \
    R(Gain, 4, 3, 2, 4, 4, LOGICAL, INIT, 0x1, "100X,10X,1X")                     \
    R(Termination, 4, 2, 1, 4, 4, LOGICAL, INIT0, 0, "1MEG,50OHM")

enum AttenuatorRegisterIndex : uint16_t {
#define ATTENUATOR_ENUM(name, ...) ATTENUATOR_##name,
    ATTENUATOR_REGISTERS(ATTENUATOR_ENUM)
#undef ATTENUATOR_ENUM
    ATTENUATOR_REGISTER_QTY
};

constexpr int ATTENUATOR_SHADOW_QTY = 8;

extern const RaxDevice Attenuator;
extern const std::array<RaxRegister, ATTENUATOR_REGISTER_QTY> AttenuatorRegisters;

inline const RaxRegister* attenuatorRegister(AttenuatorRegisterIndex index)
{
    return &AttenuatorRegisters[index];
}
