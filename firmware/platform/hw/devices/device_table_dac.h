// The DAC device: 12-bit channels of the DAC chain and the co-processor's analog
// control voltages (ACVS). One instance; its base is the address of
// dacLogicalToPhysicalMap, which gives for register address + member the DAC value
// index (chain 0) of chain registers and the ACVS number of ACVS registers.
//
// Rows, in byte order of the names: R(name, address, members, shadow slot, kind,
// initial value). Kinds: CHAIN (writer 18, reader 21, commitDaculator, unit 0), ACVS
// (writer 13, reader 4, raxWait4DacValue, unit 1), DIAG (writer 8, reader 4,
// specialDiagCommitter, unit 2, not initialised). Every field is bits 0-11.
#pragma once
#include <array>
#include <cstdint>

#include "platform/hw/rax_types.h"

#define DAC_REGISTERS(R)                          \
    R(AuxBias, 0, 1, -1, CHAIN, 0x800)            \
    R(Balance, 1, 4, -1, CHAIN, 0x800)            \
    R(CVR, 5, 1, 0, ACVS, 0x800)                  \
    R(CoarseOffset, 6, 4, 1, ACVS, 0x800)         \
    R(DIAGTESTREG, 10, 1, 5, DIAG, 0)             \
    R(DelayTrigHysteresis, 11, 2, -1, CHAIN, 0x800) \
    R(DigHFTrim, 13, 2, -1, CHAIN, 0x800)         \
    R(DigOffset, 15, 8, -1, CHAIN, 0x800)         \
    R(DigPhase, 23, 8, -1, CHAIN, 0x800)          \
    R(DigRank, 31, 2, -1, CHAIN, 0x800)           \
    R(DigReference, 33, 8, -1, CHAIN, 0xC00)      \
    R(ETLFast, 41, 2, -1, CHAIN, 0x800)           \
    R(ETLSlow, 43, 2, -1, CHAIN, 0x800)           \
    R(FineOffset, 45, 4, -1, CHAIN, 0x800)        \
    R(HFAdjust, 49, 4, -1, CHAIN, 0xCE4)          \
    R(MainTrigHysteresis, 53, 2, -1, CHAIN, 0x800) \
    R(OscAdjust, 55, 1, -1, CHAIN, 0x800)         \
    R(ProbeOffset, 56, 4, 6, ACVS, 0x800)         \
    R(TIFastRamp, 60, 2, -1, CHAIN, 0x582)        \
    R(TISlowRamp, 62, 2, -1, CHAIN, 0x640)        \
    R(TrigDelayLevel, 64, 2, -1, CHAIN, 0x800)    \
    R(TrigLevel, 66, 4, -1, CHAIN, 0x800)         \
    R(Varigain, 70, 4, -1, CHAIN, 0x800)

enum DacRegisterIndex : uint16_t {
#define DAC_ENUM(name, ...) DAC_##name,
    DAC_REGISTERS(DAC_ENUM)
#undef DAC_ENUM
    DAC_REGISTER_QTY
};

constexpr int DAC_SHADOW_QTY = 10;
constexpr int DAC_CHANNEL_TABLE_SIZE = 74;

extern const RaxDevice DAC;
extern const std::array<RaxRegister, DAC_REGISTER_QTY> DACRegisters;
// By register address + member: DAC value index or ACVS number.
extern const uint16_t dacLogicalToPhysicalMap[DAC_CHANNEL_TABLE_SIZE];

inline const RaxRegister* dacRegister(DacRegisterIndex index) { return &DACRegisters[index]; }
