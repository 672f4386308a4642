/*
 * Keeps one heap cell for each distinct integer in a fixed set of hash buckets, so callers can
 * compare cells by pointer. Insertion reuses an existing cell, while forInt only looks up and
 * never adds.
 */
#include "mapper/int_objects.h"

#include <cstddef>
#include <cstdio>

#include "mapper/mapper_assert.h"
#include "shellSym.h"

IntObjects* intObjects = nullptr;

namespace {

std::size_t bucketOf(long value, std::size_t buckets)
{
    // Unsigned arithmetic lets negative values wrap: with 300 buckets, 1 lands in bucket 103 and
    // -1 in bucket 93.
    return static_cast<uint32_t>(static_cast<unsigned long>(value) * 1000003u) % buckets;
}

}  // namespace

IntObjects::IntObjects(int32_t bucketCount) : table(static_cast<std::size_t>(bucketCount))
{
    SYS_ASSERT(bucketCount > 0);
}

IntObjects::~IntObjects() { SYS_ASSERT(0); }

long* IntObjects::find(long value) const
{
    for (long* cell : table[bucketOf(value, table.size())])
        if (*cell == value)
            return cell;
    return nullptr;
}

long* IntObjects::insert(long value)
{
    if (long* cell = find(value))
        return cell;
    // Cells are allocated singly, so pointers already handed out stay valid when a bucket's vector
    // grows.
    long* cell = new long(value);
    table[bucketOf(value, table.size())].push_back(cell);
    ++count;
    return cell;
}

long* IntObjects::forInt(long value) const
{
    long* cell = find(value);
    if (cell == nullptr)
        MAPPER_ASSERT(0, "../src/IntObjects.cpp, line 100");
    return cell;
}

void IntObjects::showStats()
{
    if (intObjects == nullptr)
        std::printf("No IntObjects\n");
    else
        std::printf("IntObjects containts %d integers.\n", static_cast<int>(intObjects->entries()));
    std::fflush(stdout);
}

SHELL_FUNC_AS("intObjectsShowStats", &IntObjects::showStats);
