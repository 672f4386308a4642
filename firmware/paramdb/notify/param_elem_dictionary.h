// Sets of (parameter identifier, element) pairs, keyed by identifier with a set of
// elements per identifier: the change list and each notification registry keep
// one. Matching or adding a pair is one hash look-up in each level. No lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "paramdb/change_notify_records.h"

// Element numbers of one identifier.
class IntegerSet {
public:
    IntegerSet() : elems(kBuckets) {}

    void insert(int32_t elem) { elems.insert(elem); }
    void remove(int32_t elem) { elems.erase(elem); }
    bool contains(int32_t elem) const { return elems.count(elem) != 0; }
    int32_t entries() const { return static_cast<int32_t>(elems.size()); }
    bool isEmpty() const { return elems.empty(); }
    std::unordered_set<int32_t>::const_iterator begin() const { return elems.begin(); }
    std::unordered_set<int32_t>::const_iterator end() const { return elems.end(); }

private:
    static constexpr size_t kBuckets = 64;
    std::unordered_set<int32_t> elems;
};

class ParamElemDictionary {
public:
    ParamElemDictionary() : dict(kBuckets) {}

    // A pair is held at most once.
    void add(uint32_t paramId, int32_t elem) { dict[paramId].insert(elem); }
    // Removes one element; an identifier left without elements goes too.
    void remove(uint32_t paramId, int32_t elem);
    void removeParam(uint32_t paramId) { dict.erase(paramId); }
    bool contains(uint32_t paramId, int32_t elem) const;
    int32_t numPairs() const;
    // out holds numPairs() records; the order carries no meaning.
    void getPairs(dbmsParameterChangeNoticeType* out) const;
    void clear() { dict.clear(); }

    using const_iterator = std::unordered_map<uint32_t, IntegerSet>::const_iterator;
    const_iterator begin() const { return dict.begin(); }
    const_iterator end() const { return dict.end(); }

private:
    static constexpr size_t kBuckets = 64;
    std::unordered_map<uint32_t, IntegerSet> dict;
};
