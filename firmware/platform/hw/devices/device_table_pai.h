// The PCI bridge of the acquisition interface (PAI), device PaiBase: bus words at
// 0x80100000 + 4 x w, instance 0, no shadows. Its register map:
//   word 0    interrupt enables (General): bit 1 global, 22 acquisition board,
//             24 display, 27 DMA A done, 28 DMA B done, 30 target, 31 master
//   word 1    CalibReg: calibration timer (bits 0-19), bit 26 demultiplexer and
//             bit 27 display DMA request latched (writing 1 clears)
//   word 2    wait states, 4 bits per bus target
//   word 3    board configuration
//   word 4, 5 master A, B control: run 0, reset 1, linked 2, abort status 12-13,
//             DIM mode 14-15 (A), tee 7 (A), packing and swapping 16-22
//   word 6    page size of linked transfers in 32-bit words
//   word 7    diagnostic scratch word
//   words 8-12   display clipping and OR-fix values for the tee
//   words 16-19, 20-23  master A, B: transfer count (28 bits), pointer, descriptor
//             table, first page's 32-bit words
//   word 240  interrupt readback: acquisition-board status 0-7 (bits 0, 2, 4-7
//             active low; 4-7 the acquisitions done, 8-11 their point-available
//             flags), pending sources as in word 0
//   DipSwitch the processor board's DIP switches, read through the board support.
//
// Rows, in byte order of the names: R(name, word, first bit, width, kind, attributes,
// initial value, value names). Kinds: DIRECT read-modify-write of the field, FULL
// store of the whole word, DIP the read-only indirect DIP switches. Attributes: INIT
// initialised from the list, INIT0 initialised to 0, HIDDEN.
#pragma once
#include <array>
#include <cstdint>

#include "platform/hw/rax_types.h"

#define PAIBASE_REGISTERS(R)                                                   \
    R(ACQDONE1, 240, 4, 1, DIRECT, NONE, 0, "DONE,IDLE")                       \
    R(ACQDONE2, 240, 5, 1, DIRECT, NONE, 0, "DONE,IDLE")                       \
    R(ACQDONE3, 240, 6, 1, DIRECT, NONE, 0, "DONE,IDLE")                       \
    R(ACQDONE4, 240, 7, 1, DIRECT, NONE, 0, "DONE,IDLE")                       \
    R(AclOnAcqBoard, 3, 0, 1, DIRECT, NONE, 0, "NO,YES")                       \
    R(AclRamdacWS, 2, 20, 4, DIRECT, NONE, 0, "")                              \
    R(AcqBdGTL, 240, 2, 1, DIRECT, NONE, 0, "AVAIL,IDLE")                      \
    R(AcqBdInt, 240, 22, 1, DIRECT, NONE, 0, "IDLE,PENDING")                   \
    R(AcqBdIntEnable, 0, 22, 1, DIRECT, NONE, 0, "DISABLE,ENABLE")             \
    R(AqBdIntReadback, 240, 0, 8, DIRECT, NONE, 0, "")                         \
    R(Calib1ReloadVal, 1, 4, 16, DIRECT, NONE, 0, "")                          \
    R(Calib1UpCalib2Reload, 1, 3, 1, DIRECT, NONE, 0, "OFF,ON")                \
    R(CalibReg, 1, 0, 28, DIRECT, NONE, 0, "")                                 \
    R(CalibSShot, 1, 2, 1, DIRECT, NONE, 0, "OFF,ON")                          \
    R(CalibSelect, 1, 0, 2, DIRECT, NONE, 0, "SLOW,GLITCH,FAST_HIGH,FAST_LOW") \
    R(DIAGTESTREG, 7, 0, 32, FULL, HIDDEN, 0, "")                              \
    R(DefaultWS, 2, 0, 4, DIRECT, NONE, 0, "")                                 \
    R(DimNoStop, 4, 15, 1, DIRECT, INIT0, 0, "OFF,ON")                         \
    R(DimNoTee, 4, 14, 1, DIRECT, INIT0, 0, "OFF,ON")                          \
    R(DipSwitch, 2354, 0, 8, DIP, NONE, 0, "")                                 \
    R(DmaADone, 240, 27, 1, DIRECT, NONE, 0, "IDLE,PENDING")                   \
    R(DmaAIntEnable, 0, 27, 1, DIRECT, NONE, 0, "DISABLE,ENABLE")              \
    R(DmaBDone, 240, 28, 1, DIRECT, NONE, 0, "IDLE,PENDING")                   \
    R(DmaBIntEnable, 0, 28, 1, DIRECT, NONE, 0, "DISABLE,ENABLE")              \
    R(DmaIntoDmx, 3, 1, 1, DIRECT, NONE, 0, "OFF,ON")                          \
    R(DmxWS, 2, 8, 4, DIRECT, NONE, 0, "")                                     \
    R(DsyClipEnableReg, 10, 0, 1, DIRECT, NONE, 0, "DISABLE,ENABLE")           \
    R(DsyClipHighReg, 9, 0, 16, FULL, NONE, 0, "")                             \
    R(DsyClipLowReg, 8, 0, 16, FULL, NONE, 0, "")                              \
    R(DsyInt, 240, 24, 1, DIRECT, NONE, 0, "IDLE,PENDING")                     \
    R(DsyIntEnable, 0, 24, 1, DIRECT, NONE, 0, "DISABLE,ENABLE")               \
    R(DsyORFixEnableReg, 12, 0, 1, DIRECT, NONE, 0, "DISABLE,ENABLE")          \
    R(DsyORFixValueReg, 11, 0, 16, FULL, NONE, 0, "")                          \
    R(DsyWS, 2, 4, 4, DIRECT, NONE, 0, "")                                     \
    R(General, 0, 0, 32, DIRECT, NONE, 0, "")                                  \
    R(GlobalIntEnable, 0, 1, 1, DIRECT, NONE, 0, "DISABLE,ENABLE")             \
    R(GtlFastWS, 2, 12, 4, DIRECT, NONE, 0, "")                                \
    R(GtlSlowWS, 2, 16, 4, DIRECT, NONE, 0, "")                                \
    R(InterruptReadBackWS, 2, 28, 4, DIRECT, NONE, 0, "")                      \
    R(InterruptReadback, 240, 0, 32, DIRECT, NONE, 0, "")                      \
    R(MaAborted, 4, 13, 1, DIRECT, NONE, 0, "OK,ABORTED")                      \
    R(MaDscrTable, 18, 0, 32, FULL, NONE, 0, "")                               \
    R(MaFreeze, 4, 3, 1, DIRECT, NONE, 0, "OFF,ON")                            \
    R(MaLinked, 4, 2, 1, DIRECT, INIT0, 0, "LINEAR,LINKED")                    \
    R(MaMWI, 4, 4, 1, DIRECT, NONE, 0, "OFF,ON")                               \
    R(MaPciPriority, 4, 5, 2, DIRECT, NONE, 0, "")                             \
    R(MaPgAborted, 4, 12, 1, DIRECT, NONE, 0, "OK,ABORTED")                    \
    R(MaPgCnt, 19, 0, 16, DIRECT, NONE, 0, "")                                 \
    R(MaPointer, 17, 0, 32, FULL, NONE, 0, "")                                 \
    R(MaReset, 4, 1, 1, DIRECT, INIT0, 0, "RUN,RESET")                         \
    R(MaRun, 4, 0, 1, DIRECT, INIT0, 0, "STOP,RUN")                            \
    R(MaXfrCnt, 16, 0, 28, DIRECT, INIT0, 0, "")                               \
    R(MabPgSize, 6, 0, 16, DIRECT, INIT, 0x400, "")                            \
    R(MasterAControl, 4, 0, 32, DIRECT, NONE, 0, "")                           \
    R(MasterAHistoPack, 4, 8, 1, DIRECT, NONE, 0, "OFF,ON")                    \
    R(MasterAInsertPt, 4, 9, 1, DIRECT, NONE, 0, "OFF,ON")                     \
    R(MasterALWSwab, 4, 11, 1, DIRECT, NONE, 0, "OFF,ON")                      \
    R(MasterAPack16, 4, 22, 1, DIRECT, INIT, 1, "OFF,ON")                      \
    R(MasterAPackPhase, 4, 18, 2, DIRECT, NONE, 0, "")                         \
    R(MasterATrailingPt, 4, 10, 1, DIRECT, NONE, 0, "OFF,ON")                  \
    R(MasterAWSwab, 4, 16, 1, DIRECT, NONE, 0, "OFF,ON")                       \
    R(MasterAbort, 240, 31, 1, DIRECT, NONE, 0, "IDLE,PENDING")                \
    R(MasterBControl, 5, 0, 32, DIRECT, NONE, 0, "")                           \
    R(MasterBFifo_Nonempty, 5, 9, 1, DIRECT, NONE, 0, "EMPTY,NONEMPTY")        \
    R(MasterBPABusWidth, 5, 22, 1, DIRECT, INIT, 1, "8BITS,16BITS")            \
    R(MasterBPackPhase, 5, 18, 2, DIRECT, NONE, 0, "")                         \
    R(MasterBWSwab, 5, 16, 1, DIRECT, NONE, 0, "OFF,ON")                       \
    R(MasterIntEnable, 0, 31, 1, DIRECT, NONE, 0, "DISABLE,ENABLE")            \
    R(MbAborted, 5, 13, 1, DIRECT, NONE, 0, "OK,ABORTED")                      \
    R(MbDscrTable, 22, 0, 32, FULL, NONE, 0, "")                               \
    R(MbLinked, 5, 2, 1, DIRECT, INIT0, 0, "LINEAR,LINKED")                    \
    R(MbModeMRM, 5, 4, 1, DIRECT, INIT, 1, "OFF,ON")                           \
    R(MbPgAborted, 5, 12, 1, DIRECT, NONE, 0, "OK,ABORTED")                    \
    R(MbPgCnt, 23, 0, 16, DIRECT, NONE, 0, "")                                 \
    R(MbPointer, 21, 0, 32, FULL, NONE, 0, "")                                 \
    R(MbReset, 5, 1, 1, DIRECT, INIT0, 0, "RUN,RESET")                         \
    R(MbRun, 5, 0, 1, DIRECT, INIT0, 0, "STOP,RUN")                            \
    R(MbToDsy, 5, 8, 1, DIRECT, NONE, 0, "OFF,ON")                             \
    R(MbXfrCnt, 20, 0, 28, DIRECT, INIT0, 0, "")                               \
    R(PTAVAIL1, 240, 8, 1, DIRECT, NONE, 0, "IDLE,AVAIL")                      \
    R(PTAVAIL2, 240, 9, 1, DIRECT, NONE, 0, "IDLE,AVAIL")                      \
    R(PTAVAIL3, 240, 10, 1, DIRECT, NONE, 0, "IDLE,AVAIL")                     \
    R(PTAVAIL4, 240, 11, 1, DIRECT, NONE, 0, "IDLE,AVAIL")                     \
    R(SpareIOWS, 2, 24, 4, DIRECT, NONE, 0, "")                                \
    R(TargetAbort, 240, 30, 1, DIRECT, NONE, 0, "IDLE,PENDING")                \
    R(TargetIntEnable, 0, 30, 1, DIRECT, NONE, 0, "DISABLE,ENABLE")            \
    R(TeeOn, 4, 7, 1, DIRECT, INIT0, 0, "OFF,ON")                              \
    R(WaitStates, 2, 0, 32, FULL, NONE, 0, "")

enum PaiBaseRegisterIndex : uint16_t {
#define PAIBASE_ENUM(name, ...) PAIBASE_##name,
    PAIBASE_REGISTERS(PAIBASE_ENUM)
#undef PAIBASE_ENUM
    PAIBASE_REGISTER_QTY
};

constexpr uint32_t PAIBASE_BUS_BASE = 0x80100000;

extern const RaxDevice PaiBase;
extern const std::array<RaxRegister, PAIBASE_REGISTER_QTY> PaiBaseRegisters;

inline const RaxRegister* paiBaseRegister(PaiBaseRegisterIndex index) { return &PaiBaseRegisters[index]; }
