// The two I/O expanders on the board's IIC bus (device address 0x38 + register
// address): port 0x3A (shadow slot 0) carries the auxiliary output controls, port
// 0x3B (slot 2) the TV trigger selection; slot 1 is a diagnostic scratch byte that is
// never sent. Port lines idle high: initialisation starts every slot at 0xFF.
//
// Rows, in byte order of the names: R(name, address, first bit, width, slot, commit
// unit, attributes, initial value, value names). Every register: 1 member, reader 3,
// writer 7, updatePCF8754A.
#pragma once
#include <array>
#include <cstdint>

#include "platform/hw/rax_types.h"

#define IIC_REGISTERS(R)                                                                        \
    R(AuxGate, 2, 3, 1, 0, 0, INIT, 0x1, "FREEZE,RUN")                                          \
    R(AuxSource, 2, 0, 3, 0, 0, INIT0, 0, "MAINFALLING,DELAYFALLING,MAINRISING,DELAYRISING,SOFT") \
    R(AuxStrobe, 2, 4, 1, 0, 0, NONE, 0, "HIGH,LOW")                                            \
    R(DIAGTESTREG, 100, 0, 8, 1, 2, HIDDEN, 0, "")                                              \
    R(QuickTrigHoldoff, 2, 7, 1, 0, 0, INIT0, 0, "NORMAL,RANDOM")                               \
    R(TvCtrl, 3, 4, 1, 2, 1, INIT0, 0, "LINEEVEN,LINEODD")                                      \
    R(TvEvent, 3, 0, 2, 2, 1, INIT, 0x2, "COMPSYNC,ODDEVEN,VERTSYNC,LINE")                      \
    R(TvSrc, 3, 2, 2, 2, 1, INIT0, 0, "TVTRIG1,TVTRIG2,TVTRIG3,TVTRIG4")

enum IicRegisterIndex : uint16_t {
#define IIC_ENUM(name, ...) IIC_##name,
    IIC_REGISTERS(IIC_ENUM)
#undef IIC_ENUM
    IIC_REGISTER_QTY
};

constexpr int IIC_SHADOW_QTY = 3;

extern const RaxDevice IIC;
extern const std::array<RaxRegister, IIC_REGISTER_QTY> IICRegisters;

inline const RaxRegister* iicRegister(IicRegisterIndex index) { return &IICRegisters[index]; }
