// Normalised DAC values: a register of width w has mid-scale h = 2^(w-1); a value x
// in [-1, 1) is the code h + floor(h x), and a code c the value (c - h) / h.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

int32_t raxQuantizeDacValue(const RaxRegister* reg, float x);   // clamped to the codes
float raxNormalizeDacSetting(const RaxRegister* reg, int32_t setting);
// Writes the code nearest below x and returns the value actually set.
float raxSetDac(const RaxRegister* reg, int member, float x, RaxDeferredList* list);
float raxGetDac(const RaxRegister* reg, int member);
