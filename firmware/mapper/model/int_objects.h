// One shared heap cell per integer value: dictionaries keyed by integer objects
// held by pointer (trigger types by identifier, channel constants by channel) take
// their keys from here, so equal integers are the same key. Never destroyed.
#pragma once
#include <cstdint>
#include <vector>

class IntObjects {
public:
    explicit IntObjects(int32_t bucketCount);
    ~IntObjects();   // never destroyed: asserts
    IntObjects(const IntObjects&) = delete;
    IntObjects& operator=(const IntObjects&) = delete;

    // The cell of the value, made when the value is new.
    long* insert(long value);
    // The existing cell; a value never inserted is an assertion failure.
    long* forInt(long value) const;
    int32_t entries() const { return count; }
    // Shell: the number of integers of the global table.
    static void showStats();

private:
    long* find(long value) const;
    std::vector<std::vector<long*>> table;
    int32_t count = 0;
};

// Made by the acquisition block's init (300 buckets); null before.
extern IntObjects* intObjects;
