/*
 * Packs bits, nybbles, fields and small slots into 32-bit words and changes them without locks.
 * Field and slot updates go through mergeWord, while the single-bit operations use the atomic word
 * primitives. The slot functions first find the aligned word that holds the slot and then work on
 * it by shift and mask.
 */
#include "platform/hw/rax_bits.h"

#include <atomic>
#include <bit>

#include "platform/atomic_word.h"

namespace {

void mergeWord(uint32_t* word, uint32_t mask, uint32_t value)
{
    std::atomic_ref<uint32_t> w(*word);
    uint32_t old = w.load();
    // A failed exchange reloads old, so the next try merges into the current word and keeps what
    // others changed in the meantime.
    while (!w.compare_exchange_weak(old, (old & ~mask) | (value & mask)))
        ;
}

// The aligned word holding a slot and the slot's shift inside it: byte k of a
// word lies at bit 8k on a little-endian host and at bit 24 - 8k on a big-endian one.
uint32_t* slotWord(const void* shadows, unsigned slot, unsigned bytes, unsigned* shift)
{
    uintptr_t at = reinterpret_cast<uintptr_t>(shadows) + uintptr_t{slot} * bytes;
    // Example: slot 1 of 2-byte slots starts at byte 2, which gives shift 16 on a little-endian
    // host and 0 on a big-endian one.
    unsigned inWord = static_cast<unsigned>(at & 3);
    if constexpr (std::endian::native == std::endian::little)
        *shift = 8 * inWord;
    else
        *shift = 8 * (4 - bytes - inWord);
    return reinterpret_cast<uint32_t*>(at & ~uintptr_t{3});
}

}  // namespace

uint32_t testAndClear(uint32_t* words, unsigned n)
{
    // Bit 37, for example, is bit 5 of word 1.
    uint32_t bit = 1u << (n % 32);
    return (atomicMemAnd(~bit, &words[n / 32]) & bit) ? 1 : 0;
}

void raxSetBit(uint32_t* words, unsigned n) { atomicMemOr(1u << (n % 32), &words[n / 32]); }

uint32_t raxReadAndClear(uint32_t* word) { return readAndClear(word); }

unsigned getNybble(const uint32_t* base, unsigned n)
{
    uint32_t w = std::atomic_ref<uint32_t>(const_cast<uint32_t&>(base[n / 8])).load();
    // Entry 10 lies in word 1 at bits 8 to 11.
    return (w >> (4 * (n % 8))) & 0xF;
}

void putNybble(uint32_t* base, unsigned n, unsigned value)
{
    unsigned shift = 4 * (n % 8);
    mergeWord(&base[n / 8], 0xFu << shift, (value & 0xFu) << shift);
}

// Width 32 needs its own case because shifting a 32-bit value by 32 is undefined. Width 5 gives
// 0x1F.
uint32_t raxFieldMask(unsigned width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1; }

int32_t raxExtractField(uint32_t word, unsigned bit, unsigned width, bool isSigned)
{
    uint32_t field = (bit >= 32 ? 0 : word >> bit) & raxFieldMask(width);
    // Copies the field's top bit into all higher bits: word 0xF0, bit 4, width 4 yields 15
    // unsigned and -1 signed.
    if (isSigned && width < 32 && (field >> (width - 1)) & 1)
        field |= ~raxFieldMask(width);
    return static_cast<int32_t>(field);
}

uint32_t raxLoadSlot(const void* shadows, unsigned slot, unsigned bytes)
{
    unsigned shift;
    uint32_t* word = slotWord(shadows, slot, bytes, &shift);
    uint32_t w = std::atomic_ref<uint32_t>(*word).load();
    return (w >> shift) & raxFieldMask(8 * bytes);
}

void raxMergeSlot(void* shadows, unsigned slot, unsigned bytes, uint32_t mask, uint32_t value)
{
    unsigned shift;
    uint32_t* word = slotWord(shadows, slot, bytes, &shift);
    // Cuts the mask to the slot's size so that the merge cannot spill into the next slot: for a
    // 1-byte slot 0x1FF becomes 0xFF.
    uint32_t slotMask = mask & raxFieldMask(8 * bytes);
    mergeWord(word, slotMask << shift, (value & slotMask) << shift);
}
