// Waveform memory beside the acquisition and switching math and the histogram off,
// on resource tables laid out as the dump shows them.
#include "mathmeas/compiler/math_resources.h"

#include <gtest/gtest.h>

#include <vector>

#include "mathmeas/compiler/resource_table_dump.h"

namespace {

constexpr uint32_t kOn = 0x00268004, kOff = 0x00264004;
constexpr int32_t kMemory = 48234496;   // the system waveform memory at load

struct Table {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(FIRST_Row_Size * FIRST_Column_Size, 0);
    dbmsBlock block{static_cast<int32_t>(FIRST_Row_Size * FIRST_Column_Size), nullptr};

    Table() { block.data = bytes.data(); }
    void set(int row, int column, uint8_t value) { bytes[row * FIRST_Column_Size + column] = value; }
};

TEST(MathResources, MemoryPerPointCountsWhatTheWaveformsHold)
{
    struct Case {
        const char* what;
        std::vector<int> active;   // activation elements set to 1
        std::vector<std::vector<int>> cells;   // row, column, value
        int32_t bytes;
    } cases[] = {
        {"nothing active still acquires one channel", {}, {}, 2},
        {"four channels", {0, 1, 2, 3}, {}, 8},
        {"a channel read by an active math", {0, 4}, {{1, 0, 1}}, 2 + 2 + 4},
        {"a channel read by an inactive math", {0}, {{1, 0, 1}}, 2},
        {"temporaries of the math", {0, 4}, {{26, 0, 3}}, 2 + 4 + 12},
        {"a temporary count above a byte", {0, 5}, {{26, 1, 1}, {27, 1, 1}}, 2 + 4 + 4 * 257},
        {"references", {0, 8, 11}, {}, 2 + 2 + 2},
        {"measurements take no record", {0, 12, 20}, {}, 2},
    };
    for (const Case& c : cases) {
        Table t;
        for (const auto& cell : c.cells)
            t.set(cell[0], cell[1], static_cast<uint8_t>(cell[2]));
        int16_t activation[21] = {};
        for (int a : c.active)
            activation[a] = 1;
        EXPECT_EQ(mathMemoryBytesPerPoint(&t.block, activation), c.bytes) << c.what;
        EXPECT_EQ(calculateMaxPossibleRecordLength(kMemory, &t.block, activation, 1), kMemory / c.bytes)
            << c.what;
        EXPECT_EQ(calculateMaxPossibleRecordLength(kMemory, &t.block, activation, 10), kMemory / c.bytes / 10)
            << c.what;
        EXPECT_EQ(calculateMaxPossibleTrevanishcount(kMemory, &t.block, activation, 100000),
                  kMemory / c.bytes / 100000)
            << c.what;
    }
}

TEST(MathResources, LimitsAtTheEdges)
{
    Table t;
    t.set(26, 0, 3);
    int16_t activation[21] = {1, 0, 0, 0, 1};
    // A block shorter than the table reads as empty: no temporaries.
    dbmsBlock shortBlock{26 * FIRST_Column_Size, t.bytes.data()};
    EXPECT_EQ(mathMemoryBytesPerPoint(&shortBlock, activation), 2 + 4);
    EXPECT_EQ(mathMemoryBytesPerPoint(nullptr, activation), 2 + 4);
    EXPECT_EQ(calculateMaxPossibleRecordLength(kMemory, &t.block, activation, 0), kMemory / 18);
    EXPECT_EQ(calculateMaxPossibleTrevanishcount(kMemory, &t.block, activation, 0), 0);
    EXPECT_EQ(calculateMaxPossibleTrevanishcount(kMemory, &t.block, activation, 1), kMemory / 18);
    EXPECT_EQ(calculateMaxPossibleRecordLength(-5, &t.block, activation, 1), 0);
}

}  // namespace
