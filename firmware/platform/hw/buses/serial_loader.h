// Bit-serial loading of the acquisition board's shift-register ports: one plain
// (not byte-reversed) 32-bit store per bit, the bit in the word's most significant
// position, most significant bit of the value first, 1 microsecond per bit.
#pragma once
#include <cstdint>

// Shifts the low n bits of value (n 0 to 32) into the port.
void shiftLeftToHW(uint32_t port, uint32_t value, int n);
void byteLeftShiftRegLoader(uint32_t port, uint32_t value);    // 8 bits
void shortLeftShiftRegLoader(uint32_t port, uint32_t value);   // 16 bits
void longLeftShiftRegLoader(uint32_t port, uint32_t value);    // 32 bits
