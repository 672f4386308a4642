// The four trigger comparators, loaded in two pairs through GTL word 200 (strobe bit
// 0 of word 192). Shadow slots (8 bits): 0-3 the setting of channels 1-4 (Schmitt
// bit 0, Filter bits 1-2, OutputSource bits 3-4), 4 the high-speed trigger selection.
// ComparatorOutput reads the comparators back through their serial port.
//
// Rows, in byte order of the names: R(name, address, first bit, width, members, slot,
// kind, attributes, value names). Kinds: SETTING (reader 3, writer 7, programDTCs, one
// commit unit), OUTPUT (indirect reader 8 with readDTCcomparators, read-only). None
// is initialised.
#pragma once
#include <array>
#include <cstdint>

#include "platform/hw/rax_types.h"

#define DTC_REGISTERS(R)                                              \
    R(ComparatorOutput, 3, 0, 1, 4, -1, OUTPUT, HIDDEN, "")           \
    R(DIAGTESTREG, 0, 0, 5, 4, 0, SETTING, HIDDEN, "")                \
    R(Filter, 0, 1, 2, 4, 0, SETTING, NONE, "DC,LFR,HFR")             \
    R(OutputSource, 0, 3, 2, 4, 0, SETTING, NONE, "OFF,INPUT1,INPUT2") \
    R(Schmitt, 0, 0, 1, 4, 0, SETTING, NONE, "BYPASSED,ACTIVE")       \
    R(highspeed, 1, 0, 2, 1, 4, SETTING, NONE, "NONE,EVT1,EVT3,EVT1and3")

enum DtcRegisterIndex : uint16_t {
#define DTC_ENUM(name, ...) DTC_##name,
    DTC_REGISTERS(DTC_ENUM)
#undef DTC_ENUM
    DTC_REGISTER_QTY
};

constexpr int DTC_SHADOW_QTY = 5;

extern const RaxDevice DTC;
extern const std::array<RaxRegister, DTC_REGISTER_QTY> DTCRegisters;

inline const RaxRegister* dtcRegister(DtcRegisterIndex index) { return &DTCRegisters[index]; }
