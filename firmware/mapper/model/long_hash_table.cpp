/*
 * Stores long pairs in hashed buckets that are searched linearly. Writing and both kinds of lookup
 * share bucketIndex, so a key is sought where it was stored.
 */
#include "mapper/long_hash_table.h"

#include "mapper/mapper_assert.h"

LongHashTable::LongHashTable(int32_t bucketCount) : table(static_cast<std::size_t>(bucketCount))
{
    // Zero buckets would make the modulo in bucketIndex divide by zero.
    SYS_ASSERT(bucketCount > 0);
}

LongHashTable::~LongHashTable() { SYS_ASSERT(0); }

std::size_t LongHashTable::bucketIndex(long key) const
{
    // key x 1000003 modulo 2^32; the key itself is compared whole.
    const uint32_t hash = static_cast<uint32_t>(static_cast<unsigned long>(key) * 1000003u);
    // With 100 buckets, key 2 hashes to 2000006 and lands in bucket 6. Keys that share a bucket
    // only lengthen the search.
    return hash % table.size();
}

void LongHashTable::atPut(long key, long value)
{
    auto& bucket = table[bucketIndex(key)];
    for (auto& entry : bucket) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    bucket.emplace_back(key, value);
    ++count;
}

bool LongHashTable::containsKey(long key) const
{
    for (const auto& entry : table[bucketIndex(key)])
        if (entry.first == key)
            return true;
    return false;
}

long LongHashTable::at(long key) const
{
    MAPPER_ASSERT_AS(containsKey(key), "containsKey( key )", "../src/LongHashTable.cpp, line 77");
    for (const auto& entry : table[bucketIndex(key)])
        if (entry.first == key)
            return entry.second;
    return 0;   // not reached
}
