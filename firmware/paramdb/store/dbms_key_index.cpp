#include "paramdb/dbms_key_index.h"

void dbmsKeyIndex::build(const std::vector<dbmsHashEntryType>& table)
{
    slots.clear();
    builtFor = nullptr;
    builtSize = 0;
    size_t size = 16;
    while (size < 2 * table.size())
        size *= 2;
    std::vector<int32_t> s(size, -1);
    const uint32_t mask = static_cast<uint32_t>(size - 1);
    for (size_t k = 0; k < table.size(); ++k) {
        const uint32_t key = DBMS_GET_HASH_KEY(table[k].hashId);
        uint32_t at = slotOf(key, mask);
        for (; s[at] >= 0; at = (at + 1) & mask)
            if (DBMS_GET_HASH_KEY(table[static_cast<size_t>(s[at])].hashId) == key)
                return;   // a repeated key: which one the search meets is its own affair
        s[at] = static_cast<int32_t>(k);
    }
    slots.swap(s);
    builtFor = table.data();
    builtSize = table.size();
}

const dbmsHashEntryType* dbmsKeyIndex::find(const std::vector<dbmsHashEntryType>& table, uint32_t id) const
{
    const uint32_t key = DBMS_GET_HASH_KEY(id);
    const uint32_t mask = static_cast<uint32_t>(slots.size() - 1);
    for (uint32_t at = slotOf(key, mask);; at = (at + 1) & mask) {
        const int32_t k = slots[at];
        if (k < 0)
            return nullptr;
        const dbmsHashEntryType& e = table[static_cast<size_t>(k)];
        if (DBMS_GET_HASH_KEY(e.hashId) == key)
            return &e;
    }
}
