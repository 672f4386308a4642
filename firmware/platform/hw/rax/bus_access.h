// Access to bus words of the acquisition board. Its registers are little-endian
// 32-bit words: storeToPCI, readFromPCI and the field merges reverse the byte order
// of every word so that bit numbers are those of the register. busLoad32/busStore32
// move a word in the processor's byte order (the serial port stores use them).
#pragma once
#include <cstdint>

uint32_t busLoad32(uint32_t address);
void busStore32(uint32_t address, uint32_t value);
// Stores desired when the word still holds expected (the processor's reservation).
bool busCompareAndSwap32(uint32_t address, uint32_t expected, uint32_t desired);

// Firmware memory that a device descriptor names by a 32-bit bus address (the
// software-switch word, the DAC channel table): a host pointer does not fit in 32
// bits, so the memory gets an address in a range the board does not decode.
uint32_t busMapHostMemory(void* memory, uint32_t bytes);
// The memory behind such an address, or null when the address is not one.
void* busHostPointer(uint32_t address);

void storeToPCI(uint32_t address, uint32_t value);
uint32_t readFromPCI(uint32_t address);
// Atomically replaces the bits of mask (register bit order) with those of value.
void busMergeField(uint32_t address, uint32_t mask, uint32_t value);

void setHWBit(uint32_t address, int bit);
void clrHWBit(uint32_t address, int bit);
void pulseHWBitLowHigh(uint32_t address, int bit);
void pulseHWBitHighLow(uint32_t address, int bit);
