#include "paramdb/dbms_key_index.h"

void dbmsKeyIndex::build(const std::vector<dbmsHashEntryType>& table)
{
    slots.clear();
    builtFor = nullptr;
    builtSize = 0;
    size_t size = 16;
    while (size < 2 * table.size())
        size *= 2;
    std::vector<Slot> s(size, Slot{0, -1});
    const uint32_t mask = static_cast<uint32_t>(size - 1);
    for (size_t k = 0; k < table.size(); ++k) {
        const uint32_t key = DBMS_GET_HASH_KEY(table[k].hashId);
        uint32_t at = slotOf(key, mask);
        for (; s[at].index >= 0; at = (at + 1) & mask)
            if (s[at].key == key)
                return;   // a repeated key: which one the search meets is its own affair
        s[at] = Slot{key, static_cast<int32_t>(k)};
    }
    slots.swap(s);
    builtFor = table.data();
    builtSize = table.size();
}
