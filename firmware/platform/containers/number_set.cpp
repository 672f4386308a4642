#include "platform/number_set.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include "platform/number_set_array.h"
#include "platform/sys_assert.h"

namespace {

uint32_t bitOf(uint32_t n)
{
    return 0x80000000u >> (n % 32);
}

}

uint32_t NumberSet::lastWordMask(uint32_t size)
{
    uint32_t valid = ((size - 1) % 32) + 1;
    return 0xFFFFFFFFu << (32 - valid);
}

NumberSet::NumberSet(uint32_t size) : size(0 == size ? 1 : size)
{
    owned = new uint32_t[storageSize()]();
    bits = owned;
}

NumberSet::NumberSet(const NumberSet& other) : size(other.size)
{
    uint32_t words = storageSize();
    owned = new uint32_t[std::max(words, 1u)]();
    if (words > 0) {
        memcpy(owned, other.bits, words * sizeof(uint32_t));
    }
    bits = owned;
}

NumberSet::NumberSet(uint32_t size, uint32_t* storage) : size(size), bits(storage), owned(nullptr)
{
}

NumberSet::NumberSet(const NumberSetArray& array, uint32_t row)
    : size(array.setSizeOfRow(row)), bits(array.storageOfRow(row)), owned(nullptr)
{
}

NumberSet::~NumberSet()
{
    delete[] owned;
}

void NumberSet::add(uint32_t n)
{
    if (n < size) {
        bits[indexOf(n)] |= bitOf(n);
    }
}

void NumberSet::remove(uint32_t n)
{
    if (n < size) {
        bits[indexOf(n)] &= ~bitOf(n);
    }
}

bool NumberSet::isPresent(uint32_t n) const
{
    return n < size && 0 != (bits[indexOf(n)] & bitOf(n));
}

void NumberSet::empty()
{
    for (uint32_t w = 0; w < storageSize(); ++w) {
        bits[w] = 0;
    }
}

void NumberSet::complement()
{
    uint32_t words = storageSize();
    for (uint32_t w = 0; w < words; ++w) {
        bits[w] = ~bits[w];
    }
    if (words > 0) {
        bits[words - 1] &= lastWordMask(size);
    }
}

void NumberSet::fillFrom(const NumberSet& other)
{
    if (0 == other.size) {
        empty();
        return;
    }
    uint32_t otherWords = other.storageSize();
    uint32_t mask = lastWordMask(size);
    for (uint32_t w = storageSize(); w-- > 0;) {
        bits[w] = (w < otherWords ? other.bits[w] : 0) & mask;
        mask = 0xFFFFFFFFu;
    }
}

bool NumberSet::operator==(const NumberSet& other) const
{
    if (size != other.size) {
        return false;
    }
    uint32_t words = storageSize();
    for (uint32_t w = 0; w + 1 < words; ++w) {
        if (bits[w] != other.bits[w]) {
            return false;
        }
    }
    uint32_t mask = lastWordMask(size);
    return 0 == words || (bits[words - 1] & mask) == (other.bits[words - 1] & mask);
}

NumberSet& NumberSet::operator|=(const NumberSet& other)
{
    uint32_t words = storageSize();
    for (uint32_t w = 0; w < words; ++w) {
        bits[w] |= other.bits[w];
    }
    if (words > 0) {
        bits[words - 1] &= lastWordMask(size);
    }
    return *this;
}

NumberSet& NumberSet::operator&=(const NumberSet& other)
{
    for (uint32_t w = 0; w < storageSize(); ++w) {
        bits[w] &= other.bits[w];
    }
    return *this;
}

int32_t NumberSet::nextMember(int32_t after) const
{
    uint32_t n = after < 0 ? 0 : static_cast<uint32_t>(after) + 1;
    uint32_t words = storageSize();
    uint32_t w = indexOf(n);
    if (w >= words) {
        return -1;
    }
    uint32_t word = bits[w] & (0xFFFFFFFFu >> (n % 32));
    while (0 == word) {
        if (++w >= words) {
            return -1;
        }
        word = bits[w];
    }
    return static_cast<int32_t>(w * 32 + std::countl_zero(word));
}

void NumberSet::initFrom(const NumberSet& other)
{
    delete[] owned;
    owned = nullptr;
    bits = other.bits;
}

uint32_t* NumberSet::bitz() const
{
    uint32_t* bitMask = bits;
    SYS_ASSERT(bitMask != 0);
    return bitMask;
}
