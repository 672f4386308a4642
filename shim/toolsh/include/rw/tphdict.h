// A hash dictionary of pointers, the class library's RWTPtrHashDictionary: keys and
// values are held by pointer and never owned; keys are compared by value (K's ==)
// and spread over a fixed number of buckets by the hash function given at
// construction. Iteration (apply) runs bucket by bucket, each bucket in insertion
// order.
#pragma once
#include <cstddef>
#include <vector>

template <class K, class V>
class RWTPtrHashDictionary {
public:
    typedef unsigned (*HashFunction)(const K&);

    RWTPtrHashDictionary(HashFunction hashArg, std::size_t bucketCount)
        : hash(hashArg), table(bucketCount == 0 ? 1 : bucketCount)
    {
    }

    // Adds the pair; an equal key already present is replaced.
    void insertKeyAndValue(K* key, V* value)
    {
        if (Pair* pair = locate(*key)) {
            pair->key = key;
            pair->value = value;
            return;
        }
        bucketOf(*key).push_back(Pair{key, value});
        ++count;
    }
    bool contains(const K* key) const { return locate(*key) != nullptr; }
    // The value of an equal key, else null.
    V* findValue(const K* key) const
    {
        const Pair* pair = locate(*key);
        return pair == nullptr ? nullptr : pair->value;
    }
    // The stored key equal to the one given, else null.
    K* findKey(const K* key) const
    {
        const Pair* pair = locate(*key);
        return pair == nullptr ? nullptr : pair->key;
    }
    std::size_t entries() const { return count; }
    bool isEmpty() const { return count == 0; }
    template <class F>
    void apply(F visit) const
    {
        for (const std::vector<Pair>& bucket : table)
            for (const Pair& pair : bucket)
                visit(pair.key, pair.value);
    }

private:
    struct Pair {
        K* key;
        V* value;
    };
    std::vector<Pair>& bucketOf(const K& key) { return table[hash(key) % table.size()]; }
    const std::vector<Pair>& bucketOf(const K& key) const { return table[hash(key) % table.size()]; }
    Pair* locate(const K& key)
    {
        for (Pair& pair : bucketOf(key))
            if (*pair.key == key)
                return &pair;
        return nullptr;
    }
    const Pair* locate(const K& key) const
    {
        for (const Pair& pair : bucketOf(key))
            if (*pair.key == key)
                return &pair;
        return nullptr;
    }

    HashFunction hash;
    std::vector<std::vector<Pair>> table;
    std::size_t count = 0;
};
