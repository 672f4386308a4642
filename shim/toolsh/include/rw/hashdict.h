// The class library's hash dictionary of collectable objects: keys and values are
// held by pointer, keys compared with isEqual and spread by hash. It owns nothing:
// removing an entry hands its key and value back to the caller, and only
// clearAndDestroy deletes them.
#pragma once
#include <cstddef>
#include <vector>

#include "rw/collect.h"

class RWHashDictionary {
public:
    static constexpr std::size_t DEFAULT_CAPACITY = 64;

    explicit RWHashDictionary(std::size_t capacity = DEFAULT_CAPACITY) : table(capacity == 0 ? 1 : capacity) {}
    virtual ~RWHashDictionary() = default;
    RWHashDictionary(const RWHashDictionary&) = delete;
    RWHashDictionary& operator=(const RWHashDictionary&) = delete;

    // Adds the pair and returns the key; an equal key already present leaves the
    // dictionary unchanged and gives null.
    RWCollectable* insertKeyAndValue(RWCollectable* key, RWCollectable* value)
    {
        if (locate(key) != nullptr)
            return nullptr;
        bucketOf(key).push_back(Pair{key, value});
        ++count;
        return key;
    }
    // The value of an equal key, else null.
    RWCollectable* findValue(const RWCollectable* key) const
    {
        const Pair* pair = locate(key);
        return pair == nullptr ? nullptr : pair->value;
    }
    // The stored key equal to the one given (its value in value), else null.
    RWCollectable* findKeyAndValue(const RWCollectable* key, RWCollectable*& value) const
    {
        const Pair* pair = locate(key);
        value = pair == nullptr ? nullptr : pair->value;
        return pair == nullptr ? nullptr : pair->key;
    }
    // Takes the entry out; its key is returned and its value put in value (both
    // null when absent). The caller owns both.
    RWCollectable* removeKeyAndValue(const RWCollectable* key, RWCollectable*& value)
    {
        std::vector<Pair>& bucket = bucketOf(key);
        for (auto it = bucket.begin(); it != bucket.end(); ++it) {
            if (it->key->isEqual(key)) {
                RWCollectable* stored = it->key;
                value = it->value;
                bucket.erase(it);
                --count;
                return stored;
            }
        }
        value = nullptr;
        return nullptr;
    }
    // Deletes every key and value and empties the dictionary.
    void clearAndDestroy()
    {
        for (std::vector<Pair>& bucket : table) {
            for (Pair& pair : bucket) {
                delete pair.key;
                if (pair.value != pair.key)
                    delete pair.value;
            }
            bucket.clear();
        }
        count = 0;
    }
    std::size_t entries() const { return count; }
    bool isEmpty() const { return count == 0; }

private:
    struct Pair {
        RWCollectable* key;
        RWCollectable* value;
    };
    std::vector<Pair>& bucketOf(const RWCollectable* key) { return table[key->hash() % table.size()]; }
    const std::vector<Pair>& bucketOf(const RWCollectable* key) const { return table[key->hash() % table.size()]; }
    const Pair* locate(const RWCollectable* key) const
    {
        for (const Pair& pair : bucketOf(key))
            if (pair.key->isEqual(key))
                return &pair;
        return nullptr;
    }

    std::vector<std::vector<Pair>> table;
    std::size_t count = 0;
};
