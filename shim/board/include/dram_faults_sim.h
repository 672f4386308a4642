// The processor's word loads and stores of its main memory and NVRAM as the memory
// tests make them, with a back door for a memory cell stuck at a value: a stuck word
// reads that value whatever was stored. Addresses are the host addresses of the words.
#pragma once
#include <cstdint>

uint32_t boardsimMemRead32(const volatile uint32_t* word);
void boardsimMemWrite32(volatile uint32_t* word, uint32_t value);

// Back door: the word at `address` (4-byte aligned) reads `value`; -1 when eight
// words are stuck already. boardsimClearStuckWords frees them all.
int boardsimSetStuckWord(uintptr_t address, uint32_t value);
void boardsimClearStuckWords();
