// The PLL and the two A/D converters share one serial chain (GTL word 201, strobe
// bit 3 of word 192): every load carries a PLL latch and both converter words, 21 bits
// each. The two devices initialise each other once; until the one started first is
// finalised no chain word is shifted, so the first load carries the converters'
// initial words.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

// Shifts the PLL word, then converter word 1, then converter word 0, and loads them.
void commitVandroPll(uint32_t pllWord, uint32_t converter0, uint32_t converter1);
// Commit of the PLL latches: the register's latch (data above its two address bits).
void commitPll(const RaxRegister* reg, int instance);
// Commit of the converter registers: re-sends the PLL function latch with both words.
void commitVandro(const RaxRegister* reg, int instance);
void diagFacade(const RaxRegister* reg, int instance);
// Commit of SampleClockTweak: programs N for (1000 + tweak / 2) x 1.25 MHz.
void setMainSampleRate(const RaxRegister* reg, int instance);

void initA2D();
void finalizeA2D();
void initializePLL();
void finalizePLL();

// 0 no chain initialisation running, 1 started by the converters, 2 by the PLL.
extern uint32_t chainInitOwner;
