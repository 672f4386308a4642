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

TEST(MathResources, DeactivatingMathTurnsOffWhatReadsIt)
{
    Table t;
    t.set(0, 0, 1);              // math 1 reads channel 1
    t.set(4, 4 + 2, 0x10);       // measurement 3 reads math 1
    t.set(5, 12, 1);             // the histogram reads math 2
    t.set(20, 4 + 4, 0x01);      // measurement 5 reads the histogram
    t.set(6, 4 + 0, 0x01);       // measurement 1 reads math 3, which is off
    int16_t activation[21] = {};
    for (int a : {0, 4, 5, 6, 12, 14, 16, 20})
        activation[a] = 1;
    uint32_t states[12] = {kOn, kOff, kOff, kOff, kOn, kOn, kOff, kOff, kOn, kOff, kOff, kOff};
    uint32_t histogram = kOn;
    const int32_t count = 4;
    deactivateAllMath(activation, states, &t.block, &histogram, nullptr, nullptr, nullptr, nullptr, &count);

    EXPECT_EQ(std::vector<uint32_t>(states, states + 12),
              std::vector<uint32_t>({kOn, kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOn, kOff, kOff, kOff}));
    EXPECT_EQ(histogram, kOff);
    std::vector<int16_t> expected(21, 0);
    for (int a : {0, 6, 12})   // channel 1, math 3 (its state was OFF) and what reads it
        expected[a] = 1;
    EXPECT_EQ(std::vector<int16_t>(activation, activation + 21), expected);
}

TEST(MathResources, DeactivatingTheHistogramOnlyWhenOn)
{
    Table t;
    t.set(20, 4 + 1, 0x01);   // measurement 2 reads the histogram
    int16_t activation[21] = {};
    activation[13] = 1;
    activation[20] = 1;
    uint32_t histogram = kOff;
    deactivateAllHisto(activation, &t.block, &histogram, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(activation[13], 1);
    EXPECT_EQ(activation[20], 1);
    EXPECT_EQ(histogram, kOff);
    histogram = kOn;
    deactivateAllHisto(activation, &t.block, &histogram, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(activation[13], 0);
    EXPECT_EQ(activation[20], 0);
    EXPECT_EQ(histogram, kOff);
}

}  // namespace
