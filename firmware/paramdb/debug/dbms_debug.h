// Debug switches of the store, set together from the kernel shell with DbDebug.
#pragma once
#include <cstdint>

extern int32_t DbmsLogger;        // bit 0 logs every set, bit 1 adds ranges, lists, masks
extern int32_t ConstraintTrace;   // traces constraint evaluation

// Bits 0-1 DbmsLogger, bit 2 ConstraintTrace, bit 3 PseudoTrace, bit 4 ChangeNotifyDebug.
void DbDebug(int32_t word);
