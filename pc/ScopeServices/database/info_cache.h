// The parameter-database object's cache of the information records it has read,
// by (identifier, element index).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "param_info_record.h"

namespace osv {

class InfoCache {
public:
    static constexpr uint32_t kBuckets = 1511;

    InfoCache() : buckets_(kBuckets) {}
    // Inserts or overwrites.
    void Store(int32_t id, int32_t index, const ParamInfoRecord& record);
    // 1 with the record copied, or 0.
    int Lookup(int32_t id, int32_t index, ParamInfoRecord& record) const;
    bool Holds(int32_t id, int32_t index) const;
    // Every cached (identifier, index), bucket by bucket.
    std::vector<std::pair<int32_t, int32_t>> Keys() const;

private:
    struct Entry {
        int32_t id;
        int32_t index;
        ParamInfoRecord record;
    };
    static uint32_t bucket(int32_t id) { return (static_cast<uint32_t>(id) / 16) % kBuckets; }
    const Entry* find(int32_t id, int32_t index) const;

    std::vector<std::vector<Entry>> buckets_;
};

}  // namespace osv
