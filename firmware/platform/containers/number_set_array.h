// Rows of equally sized bit sets in one block of words, and a growing set of
// distinct bit sets built on it. No lock, as NumberSet.
#pragma once
#include <cstdint>
#include "platform/number_set.h"

class NumberSetArray {
public:
    NumberSetArray(uint32_t rows, uint32_t setSize);   // allocated and empty
    ~NumberSetArray();
    NumberSetArray(const NumberSetArray&) = delete;

    uint32_t setSizeOfRow(uint32_t r) const { return r < rows ? setSize : 0; }
    // Beyond the rows: a shared word that holds 0.
    uint32_t* storageOfRow(uint32_t r) const;
    void empty();
    NumberSetArray& operator=(const NumberSetArray& other);
    bool operator==(const NumberSetArray& other) const;
    // The members that occur only in rows that also hold member; the caller deletes it.
    NumberSet* correlatedWith(uint32_t member) const;

    uint32_t rows;
    uint32_t setSize;
    uint32_t wordsPerRow;

protected:
    uint32_t totalWords() const;   // words of the rows, at least one

    uint32_t* words;
};

class NumberSetSet : public NumberSetArray {
public:
    // capacity is at least 2 (it grows by half).
    NumberSetSet(uint32_t capacity, uint32_t setSize);

    // The index of the row equal to set, appending it first when none is.
    uint32_t add(const NumberSet& set);
    void grow();

    uint32_t capacity;
};
