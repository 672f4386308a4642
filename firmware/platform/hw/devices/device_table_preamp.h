// The preamplifiers of channels 1-4, loaded through GTL word 203: gain and bandwidth
// bytes in pairs (channels 1/3 with strobe bit 1, channels 2/4 with strobe bit 2 of
// word 192), then the 16-bit output word (one nibble per channel, no strobe). Shadow
// slots (8 bits): 0-3 gain and bandwidth per channel, 4-7 output controls per channel.
//
// Rows, in byte order of the names: R(name, address, first bit, width, members, slot,
// kind, attributes, initial value, value names). Kinds: GBW (reader 3, member writer
// 10, upd8GBW, commit unit 0, member-dirt word 1), OUTPUTS (reader 3, writer 7,
// upd8PreampOutputs, unit 1).
#pragma once
#include <array>
#include <cstdint>

#include "platform/hw/rax_types.h"

#define PREAMP_REGISTERS(R)                                                                  \
    R(Bandwidth, 0, 3, 2, 4, 0, GBW, INIT, 0x2, "20MHz,250MHz,FULL,HFSTEP")                  \
    R(DIAGTESTREG, 0, 0, 5, 8, 0, GBW, HIDDEN, 0, "")                                        \
    R(Gain, 0, 0, 3, 4, 0, GBW, INIT, 0x6, "1mV,2mV,5mV,10mV,20mV,,50mV")                    \
    R(Invert, 4, 3, 1, 4, 4, OUTPUTS, NONE, 0, "NORM,INVERT")                                \
    R(OutputControls, 4, 0, 8, 4, 4, OUTPUTS, HIDDEN_INIT, 0x5, "")                          \
    R(Pipe1, 4, 0, 1, 4, 4, OUTPUTS, NONE, 0, "OFF,ON")                                      \
    R(Pipe2, 4, 1, 1, 4, 4, OUTPUTS, NONE, 0, "OFF,ON")                                      \
    R(Pipe3, 4, 2, 1, 4, 4, OUTPUTS, NONE, 0, "OFF,ON")

enum PreampRegisterIndex : uint16_t {
#define PREAMP_ENUM(name, ...) PREAMP_##name,
    PREAMP_REGISTERS(PREAMP_ENUM)
#undef PREAMP_ENUM
    PREAMP_REGISTER_QTY
};

constexpr int PREAMP_SHADOW_QTY = 8;

extern const RaxDevice Preamp;
extern const std::array<RaxRegister, PREAMP_REGISTER_QTY> PreampRegisters;

inline const RaxRegister* preampRegister(PreampRegisterIndex index) { return &PreampRegisters[index]; }
