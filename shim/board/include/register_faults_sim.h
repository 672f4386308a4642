// Back doors for faults on the path between the processor and a device's registers,
// as the register layer sees it: a register element whose read-back has one bit
// stuck, and an element whose address line is shorted so that a write to it also
// lands on another element. Devices and registers are named as in the register
// layer's tables ("DAC", "DIAGTESTREG"); instance and element as the layer counts
// them. Board-wide, cleared by boardRegisterFaultsReset.
#pragma once
#include <cstdint>

// Bit `bit` (0-31) of element `element` of instance `instance` reads `level` (0 or
// 1) whatever was written; level -1 frees that element's stuck bit. -1 for a bit
// outside 0-31, 0 otherwise.
int boardRegisterSetStuckBit(const char* device, const char* reg, int instance, int element, int bit,
                             int level);
// A write to element `from` also writes element `to` of the same register and
// instance; `to` -1 removes the alias of `from`. -1 when from equals to.
int boardRegisterSetAlias(const char* device, const char* reg, int instance, int from, int to);
// No faults.
void boardRegisterFaultsReset();

// For the register layer: true while any fault is set (a cheap test for every access).
bool boardRegisterFaultsActive();
// The value read as the faults leave it.
int32_t boardRegisterFaultRead(const char* device, const char* reg, int instance, int element, int32_t value);
// The element a write to `element` also reaches, -1 when none.
int boardRegisterAliasOf(const char* device, const char* reg, int instance, int element);
