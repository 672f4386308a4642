// Bit set of the numbers 0 to size-1, most significant bit first: member n is
// bit 31 - (n mod 32) of word n / 32. Bits at and beyond size stay 0.
// No lock: a set belongs to one task or to a caller that locks around it.
#pragma once
#include <cstdint>

class NumberSetArray;

class NumberSet {
public:
    explicit NumberSet(uint32_t size);                  // owning and empty; 0 becomes 1
    NumberSet(const NumberSet& other);                  // owning copy
    NumberSet(uint32_t size, uint32_t* storage);        // borrows the words as they are
    NumberSet(const NumberSetArray& array, uint32_t row);   // views one row
    ~NumberSet();

    void add(uint32_t n);      // ignored at or beyond size
    void remove(uint32_t n);   // ignored at or beyond size
    bool isPresent(uint32_t n) const;
    void empty();
    void complement();
    NumberSet& operator=(const NumberSet& other) { fillFrom(other); return *this; }
    void fillFrom(const NumberSet& other);
    bool operator==(const NumberSet& other) const;
    // Both run over this set's words; the other set has at least as many.
    NumberSet& operator|=(const NumberSet& other);
    NumberSet& operator&=(const NumberSet& other);

    // The smallest member above after (-1 for the first), or -1.
    int32_t nextMember(int32_t after) const;
    // Drops its own storage and views the other set's words; the size stays.
    void initFrom(const NumberSet& other);

    uint32_t* bitz() const;
    uint32_t storageSize() const { return (size + 31) / 32; }
    static uint32_t indexOf(uint32_t n) { return n / 32; }

    // The valid bits of the last word of a set of `size` numbers.
    static uint32_t lastWordMask(uint32_t size);

private:
    uint32_t size;
    uint32_t* bits;
    uint32_t* owned;
};
