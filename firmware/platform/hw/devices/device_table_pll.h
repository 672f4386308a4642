// The sample-clock synthesiser PLL: reached only through the PLL and A/D converter
// chain (GTL word 201). Shadow slots (32 bits): 0 N latch (serial address 1),
// 1 function latch (address 2), 2 diagnostic scratch, 3 R latch (address 0),
// 4 SampleClockTweak (signed 8 bits, half-steps of 1.25 MHz around 1.25 GHz).
//
// Rows, in byte order of the names: R(name, address, first bit, width, members, slot,
// kind, commit unit, attributes, initial value, value names). Kinds: LATCH (reader 5,
// writer 9, commitPll), TWEAK (reader 10, writer 9, setMainSampleRate), DIAG (packed
// reader 15, writer 17, diagFacade). Commit units: one per latch.
#pragma once
#include <array>
#include <cstdint>

#include "platform/hw/rax_types.h"

#define PLL_REGISTERS(R)                                                                   \
    R(A_CNTR, 1, 0, 5, 1, 0, LATCH, 0, NONE, 0, "")                                        \
    R(B_CNTR, 1, 5, 13, 1, 0, LATCH, 0, NONE, 0, "")                                       \
    R(CP_3STATE, 2, 6, 1, 1, 1, LATCH, 1, NONE, 0, "")                                     \
    R(DIAGTESTREG, 33, 0, 8, 3, 2, DIAG, 3, HIDDEN_PACKED, 0, "")                          \
    R(FASTLOCK_ENABLE, 2, 7, 1, 1, 1, LATCH, 1, INIT, 0x1, "OFF,ON")                       \
    R(FASTLOCK_MODE, 2, 8, 2, 1, 1, LATCH, 1, INIT0, 0, "MODE1,MODE3,MODE2,MODE4")         \
    R(Fo_LD, 2, 2, 3, 1, 1, LATCH, 1, INIT, 0x1,                                           \
      "TRISTATE,DIGITAL_LOCKDETECT,N_OUT,FORCEHIGH,R_OUT,OPENDRAIN_LOCKDETECT,SERIAL_OUT," \
      "FORCELOW")                                                                          \
    R(GO, 1, 18, 1, 1, 0, LATCH, 0, INIT, 0x1, "")                                         \
    R(LockDetectCriterion, 0, 18, 1, 1, 3, LATCH, 2, INIT, 0x1, "THREECYCLES,FIVECYCLES")  \
    R(N_CNTR, 1, 0, 18, 1, 0, LATCH, 0, NONE, 0, "")                                       \
    R(PHSDET_POL, 2, 5, 1, 1, 1, LATCH, 1, INIT, 0x1, "NEGATIVE,POSITIVE")                 \
    R(PWR_CTRL, 2, 1, 1, 1, 1, LATCH, 1, INIT0, 0, "NORMAL,POWERDOWN")                     \
    R(PWR_DOWN_MODE, 2, 18, 1, 1, 1, LATCH, 1, NONE, 0, "ASYNC,SYNC")                      \
    R(RESET, 2, 0, 1, 1, 1, LATCH, 1, INIT, 0x1, "")                                       \
    R(R_CNTR, 0, 0, 14, 1, 3, LATCH, 2, INIT, 0x5, "")                                     \
    R(SampleClockTweak, 32, 0, 8, 1, 4, TWEAK, 4, NONE, 0, "")                             \
    R(TEST_F19, 2, 20, 1, 1, 1, LATCH, 1, NONE, 0, "")                                     \
    R(TIMEOUT, 2, 10, 4, 1, 1, LATCH, 1, NONE, 0, "")

enum PllRegisterIndex : uint16_t {
#define PLL_ENUM(name, ...) PLL_##name,
    PLL_REGISTERS(PLL_ENUM)
#undef PLL_ENUM
    PLL_REGISTER_QTY
};

constexpr int PLL_SHADOW_QTY = 5;

extern const RaxDevice PLL;
extern const std::array<RaxRegister, PLL_REGISTER_QTY> PLLRegisters;

inline const RaxRegister* pllRegister(PllRegisterIndex index) { return &PLLRegisters[index]; }
