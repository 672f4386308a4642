// The look-up index answers what the sorted table's binary search answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "paramdb/dbms_key_index.h"

namespace {

uint32_t idOf(uint32_t key, uint32_t low) { return (key << 14) | (low & 0x3FFFu); }

// The reference: a binary search over the keys, as the store has always done.
const dbmsHashEntryType* search(const std::vector<dbmsHashEntryType>& t, uint32_t id)
{
    auto it = std::lower_bound(t.begin(), t.end(), DBMS_GET_HASH_KEY(id),
                               [](const dbmsHashEntryType& e, uint32_t key) { return DBMS_GET_HASH_KEY(e.hashId) < key; });
    return it != t.end() && DBMS_GET_HASH_KEY(it->hashId) == DBMS_GET_HASH_KEY(id) ? &*it : nullptr;
}

TEST(DbmsKeyIndex, EveryKeyPresentOrAbsentAnswersAsTheSearch)
{
    std::mt19937 random(7);
    for (size_t n : {0u, 1u, 2u, 15u, 16u, 17u, 2000u, 5000u}) {
        SCOPED_TRACE(n);
        // Distinct keys over the whole 17-bit range, clustered so that probes collide.
        std::vector<uint32_t> keys;
        for (uint32_t k = 0; keys.size() < n; ++k)
            keys.push_back((k * 7919u + (k % 3) * 65536u) & 0x1FFFFu);
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        std::vector<dbmsHashEntryType> table;
        for (uint32_t key : keys)
            table.push_back({idOf(key, random()), static_cast<uint32_t>(random())});
        dbmsKeyIndex index;
        index.build(table);
        ASSERT_TRUE(index.built(table));
        // Present keys with other low bits (the key alone decides), and every other key.
        for (uint32_t key = 0; key <= 0x1FFFFu; key += (n > 100 ? 1 : 97)) {
            const uint32_t id = idOf(key, random());
            ASSERT_EQ(index.find(table, id), search(table, id)) << std::hex << id;
        }
    }
}

TEST(DbmsKeyIndex, NoIndexForRepeatedKeysOrAChangedTable)
{
    std::vector<dbmsHashEntryType> table = {{idOf(5, 1), 10}, {idOf(5, 2), 11}, {idOf(9, 0), 12}};
    dbmsKeyIndex index;
    index.build(table);
    EXPECT_FALSE(index.built(table)) << "a repeated key keeps the search";
    table.erase(table.begin());
    index.build(table);
    EXPECT_TRUE(index.built(table));
    table.push_back({idOf(20, 0), 13});
    EXPECT_FALSE(index.built(table)) << "built for the table as it was";
}

}  // namespace
