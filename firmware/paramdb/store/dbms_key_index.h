// An open-addressed index over a hash table sorted by the 17-bit dictionary key:
// a look-up costs one or two probes where the sorted table's binary search costs
// about eleven comparisons. It answers exactly what the binary search answers; a
// table whose keys are not unique keeps the binary search (no index is built).
#pragma once
#include <cstdint>
#include <vector>

#include "paramdb/dbms_ids.h"
#include "paramdb/dbms_file_format.h"

class dbmsKeyIndex {
public:
    // Built over the table as it is now; rebuild after the table changes.
    void build(const std::vector<dbmsHashEntryType>& table);
    // The entry of the table whose key equals id's, or null; built for this table.
    // In the header: a look-up is a few instructions, less than a call's cost.
    const dbmsHashEntryType* find(const std::vector<dbmsHashEntryType>& table, uint32_t id) const
    {
        const uint32_t key = DBMS_GET_HASH_KEY(id);
        const uint32_t mask = static_cast<uint32_t>(slots.size() - 1);
        for (uint32_t at = slotOf(key, mask);; at = (at + 1) & mask) {
            const Slot& slot = slots[at];
            if (slot.index < 0)
                return nullptr;
            if (slot.key == key)
                return &table[static_cast<size_t>(slot.index)];
        }
    }
    bool built(const std::vector<dbmsHashEntryType>& table) const
    {
        return !slots.empty() && builtFor == table.data() && builtSize == table.size();
    }

private:
    static uint32_t slotOf(uint32_t key, uint32_t mask) { return (key * 0x9E3779B1u >> 7) & mask; }
    // The key beside its table index, so a probe reads one cache line.
    struct Slot {
        uint32_t key;
        int32_t index;   // -1: empty
    };
    std::vector<Slot> slots;   // a power of two long
    const dbmsHashEntryType* builtFor = nullptr;
    size_t builtSize = 0;
};
