// Lock-free bit and field operations of the register layer on words in processor
// memory (shadows, dirty bits, control entries). Every update is an atomic merge,
// so tasks and interrupt handlers may change different fields of one word at once.
#pragma once
#include <cstdint>

// Bit n of a bit array is bit n % 32 of word n / 32.
uint32_t testAndClear(uint32_t* words, unsigned n);   // previous value of the bit
void raxSetBit(uint32_t* words, unsigned n);
uint32_t raxReadAndClear(uint32_t* word);             // exchanges the word with 0
// 4-bit entry n is bits 4 * (n % 8) .. + 3 of word n / 8.
unsigned getNybble(const uint32_t* base, unsigned n);
void putNybble(uint32_t* base, unsigned n, unsigned value);

uint32_t raxFieldMask(unsigned width);   // the low width bits (1 to 32)
// The field of width bits at bit of word, zero- or sign-extended.
int32_t raxExtractField(uint32_t word, unsigned bit, unsigned width, bool isSigned);

// Shadow slots of 1, 2 or 4 bytes in processor order; shadows are 4-byte aligned.
uint32_t raxLoadSlot(const void* shadows, unsigned slot, unsigned bytes);
// Atomically replaces the bits of mask in the slot's value with those of value.
void raxMergeSlot(void* shadows, unsigned slot, unsigned bytes, uint32_t mask, uint32_t value);
