// A dictionary from long to long in a fixed number of buckets. Keys are whole
// longs, so a table keyed by an object's address holds the whole pointer.
// Filled at hookup, read afterwards; never destroyed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class LongHashTable {
public:
    typedef std::vector<std::vector<std::pair<long, long>>> Buckets;

    explicit LongHashTable(int32_t bucketCount);
    ~LongHashTable();   // never destroyed: asserts
    LongHashTable(const LongHashTable&) = delete;
    LongHashTable& operator=(const LongHashTable&) = delete;

    // Replaces the value of a key already present.
    void atPut(long key, long value);
    bool containsKey(long key) const;
    // A key that is not present is an assertion failure.
    long at(long key) const;
    int32_t entries() const { return count; }
    const Buckets& getTable() const { return table; }

    // The key of an object's address.
    static long keyOf(const void* address) { return static_cast<long>(reinterpret_cast<intptr_t>(address)); }

private:
    std::size_t bucketIndex(long key) const;

    Buckets table;
    int32_t count = 0;
};
