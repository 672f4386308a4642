// Atomic operations on one aligned 32-bit word, safe against other tasks and
// interrupt handlers touching the same word.
#pragma once
#include <cstdint>

uint32_t atomicExchange(uint32_t newValue, uint32_t* address);   // returns the old value
uint32_t atomicMemAnd(uint32_t mask, uint32_t* address);         // returns the old value
uint32_t atomicMemOr(uint32_t mask, uint32_t* address);          // returns the new value
uint32_t readAndClear(uint32_t* address);                        // returns the old value
