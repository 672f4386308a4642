#include "platform/number_set_array.h"

#include <algorithm>
#include <cstring>
#include "platform/sys_assert.h"

namespace {

uint32_t zeroWord = 0;

}

NumberSetArray::NumberSetArray(uint32_t rows, uint32_t setSize)
    : rows(rows), setSize(setSize), wordsPerRow((setSize + 31) / 32)
{
    words = new uint32_t[totalWords()]();
}

NumberSetArray::~NumberSetArray()
{
    delete[] words;
}

uint32_t NumberSetArray::totalWords() const
{
    return std::max(rows * wordsPerRow, 1u);
}

uint32_t* NumberSetArray::storageOfRow(uint32_t r) const
{
    return r < rows ? words + r * wordsPerRow : &zeroWord;
}

void NumberSetArray::empty()
{
    memset(words, 0, totalWords() * sizeof(uint32_t));
}

NumberSetArray& NumberSetArray::operator=(const NumberSetArray& other)
{
    for (uint32_t r = rows; r-- > 0;) {
        NumberSet mine(*this, r);
        mine = NumberSet(other, r);
    }
    return *this;
}

bool NumberSetArray::operator==(const NumberSetArray& other) const
{
    if (rows != other.rows || setSize != other.setSize) {
        return false;
    }
    uint32_t count = rows * wordsPerRow;
    if (0 == count) {
        return true;
    }
    if (0 != memcmp(words, other.words, (count - 1) * sizeof(uint32_t))) {
        return false;
    }
    uint32_t mask = NumberSet::lastWordMask(setSize);
    return (words[count - 1] & mask) == (other.words[count - 1] & mask);
}

NumberSet* NumberSetArray::correlatedWith(uint32_t member) const
{
    NumberSet* with = new NumberSet(setSize);
    NumberSet without(setSize);
    for (uint32_t r = rows; r-- > 0;) {
        NumberSet row(*this, r);
        if (row.isPresent(member)) {
            *with |= row;
        } else {
            without |= row;
        }
    }
    without.complement();
    *with &= without;
    return with;
}

NumberSetSet::NumberSetSet(uint32_t capacity, uint32_t setSize)
    : NumberSetArray(capacity, setSize), capacity(capacity)
{
    SYS_ASSERT(2 <= capacity);
    rows = 0;
}

uint32_t NumberSetSet::add(const NumberSet& set)
{
    for (uint32_t r = 0; r < rows; ++r) {
        if (NumberSet(*this, r) == set) {
            return r;
        }
    }
    if (rows == capacity) {
        grow();
    }
    uint32_t index = rows++;
    NumberSet row(*this, index);
    row = set;
    return index;
}

void NumberSetSet::grow()
{
    uint32_t newCapacity = capacity * 3 / 2;
    uint32_t* grown = new uint32_t[std::max(wordsPerRow * newCapacity, 1u)]();
    memcpy(grown, words, rows * wordsPerRow * sizeof(uint32_t));
    delete[] words;
    words = grown;
    capacity = newCapacity;
}
