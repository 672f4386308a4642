// The horizontal design data against its rules: every node of the four tables
// (lengths by node index, keys by their definitions, the spacing identity, the
// undefined nodes), the two pipes4 tables' differences, the rows given exactly,
// and the sample-interval, time/div and fast-raster tables.
#include "constraints/horizontal/horz_cons_utility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "constraints/horizontal/zvh_constraint_lib.h"

namespace {

struct Table {
    const char* name;
    const HorzRow* rows;
    // Highest interleave found anywhere in the table. It is 4 for pipes4_maxilv2 too, whose
    // 16,000,000-point nodes still use four pipes from 400 us/div.
    int maxIlv;
    // Nodes above it must be undefined in every row. It follows the memory: 16,000,000 points with
    // four pipes, 8,000,000 with two and 4,000,000 with one.
    int lastNode;   // highest defined node
};

const Table kTables[] = {
    {"pipes4_maxilv4", pipes4_maxilv4_memory4000000, 4, 15},
    {"pipes4_maxilv2", pipes4_maxilv2_memory4000000, 4, 15},
    {"pipes2_maxilv2", pipes2_maxilv2_memory4000000, 2, 14},
    {"pipes1_maxilv1", pipes1_maxilv1_memory4000000, 1, 13},
};

// Lengths a node index may have, in whichever table or row. The sets rise without overlapping, so
// a length belongs to just one index and a node number means about the same record size at each
// time/div.
const std::set<int32_t> kLengthsOfNode[HC_MAX_RLEN_SETTINGS] = {
    {50},
    {250},
    {500, 1000},
    {2000, 2500},
    {4000, 5000},
    {8000, 10000, 12500},
    {20000, 25000},
    {40000, 50000},
    {100000, 125000},
    {200000, 250000},
    {400000, 500000},
    {1000000, 1250000},
    {2000000, 2500000},
    {3125000, 3750000, 4000000, 5000000},
    {6250000, 7500000, 7812500, 8000000, 10000000},
    {12500000, 15000000, 15625000, 16000000},
};

// Gathers one node from the six parallel arrays. The order has to be that of HorzNode's fields:
// key, ilv and si have the same type, so the compiler would accept a swap.
HorzNode nodeAt(const HorzRow& r, int n)
{
    return {r.lng[n], r.key[n], r.etr[n], r.ilv[n], r.div[n], r.si[n]};
}

// Decided by the factor and not by the key, so that the key can be checked against something
// independent of it.
bool realTime(const HorzNode& n) { return n.etr == 1; }

// The key a node must carry by the definitions of its bits.
uint8_t expectedKey(int row, int node, const HorzNode& n)
{
    uint8_t key;
    if (realTime(n)) {
        key = HC_KEY_RT;
        if (node >= 2) {
            key |= HC_KEY_FULL_RT;
            // Roll needs a slow row, a pipe interval of at least 2 ms and at most 50000 points. In
            // row 29 node 2 has 4 ms and is keyed 0xE0, while node 3 has 0.8 ms and stays 0xC0. In
            // row 36 node 8 has 4 ms as well, but its 100000 points rule it out.
            if (row >= 29 && validSampleIntervals[n.si] >= 2e-3f && n.lng <= 50000)
                key |= HC_KEY_ROLL;
        }
    } else {
        // A factor of exactly 100 may still be offered. In row 0 node 2 has factor 100 and key
        // 0x02, node 3 has 500 and key 0x01, and nodes 0 and 1 get 0x01 for their index despite a
        // factor of 100.
        key = (n.etr > 100 || node < 2) ? HC_KEY_ET_NOT_OFFERED : HC_KEY_ET;
    }
    // Added to real-time and equivalent-time keys alike, giving 0xC8, 0x0A or 0x09. Exactly
    // 2,000,000 points does not count as long.
    if (n.lng > 2000000)
        key |= HC_KEY_LONG;
    return key;
}

TEST(HorzNodeTables, EveryNodeKeepsTheRules)
{
    for (const Table& t : kTables) {
        for (int row = 0; row < HC_MAX_TDIV_SETTINGS; ++row) {
            const HorzRow& r = t.rows[row];
            // Restarts with each row, since lengths must rise strictly within a row. That is what
            // lets a search reach a shorter record by stepping to a lower node.
            int32_t previous = 0;
            for (int node = 0; node < HC_MAX_RLEN_SETTINGS; ++node) {
                SCOPED_TRACE(std::string(t.name) + " row " + std::to_string(row) + " node " +
                             std::to_string(node));
                const HorzNode n = nodeAt(r, node);
                // For an undefined node only the key is checked; its other entries carry no
                // meaning.
                if (node > t.lastNode) {
                    EXPECT_EQ(n.key, HC_KEY_NONE);
                    continue;
                }
                ASSERT_NE(n.key, HC_KEY_NONE);
                EXPECT_EQ(kLengthsOfNode[node].count(n.lng), 1u) << n.lng;
                EXPECT_GT(n.lng, previous);
                previous = n.lng;
                EXPECT_EQ(n.key, expectedKey(row, node, n));
                // From node 2 on this compares the value with itself; the check below covers those
                // nodes.
                EXPECT_FLOAT_EQ(n.div, node == 0 ? 1.0f : node == 1 ? 5.0f : n.div);
                if (node >= 2) {
                    // 8 divisions only at the long nodes of the rows from 200 us/div.
                    const bool eight = row >= 20 && (n.lng == 4000000 || n.lng == 8000000 || n.lng == 16000000);
                    EXPECT_TRUE(n.div == 10.0f || (eight && n.div == 8.0f)) << n.div;
                }
                ASSERT_LT(n.si, HC_NUM_SAMPLE_INTERVALS);
                // The spacing identity.
                const double spacing = timeDivs[row] * n.div / n.lng;
                // The pipe interval is divided by the pipes in real time and by the factor in
                // equivalent time. At row 16, 100 us over 1000000 points is 0.1 ns, or 0.4 ns / 4
                // pipes; over 2000000 points it is 0.05 ns, or 0.4 ns / 8.
                const double expected = realTime(n) ? validSampleIntervals[n.si] / n.ilv
                                                    : validSampleIntervals[n.si] / n.etr;
                // Compared as a ratio, because spacings run from picoseconds to fractions of a
                // second and no absolute tolerance would fit them all.
                EXPECT_NEAR(spacing / expected, 1.0, 1e-6);
                if (realTime(n)) {
                    EXPECT_TRUE(n.ilv == 1 || n.ilv == 2 || n.ilv == 4);
                    EXPECT_LE(n.ilv, t.maxIlv);
                    // Each pipe stores 4,000,000 points, so the 10,000,000 points of row 19 node
                    // 14 need all four pipes.
                    EXPECT_LE(n.lng, 4000000 * n.ilv) << "longer than its pipes' memory";
                } else {
                    // Equivalent time uses a single pipe and gets its density from the factor,
                    // which is at least 2 since 1 means real time.
                    EXPECT_EQ(n.ilv, 1);
                    EXPECT_GE(n.etr, 2);
                }
            }
            // The upward search of horzFindNode stops at node 2 at the latest, never
            // on an undefined node.
            EXPECT_TRUE(r.key[2] & (HC_KEY_ET | HC_KEY_FULL_RT)) << t.name << " row " << row;
        }
    }
}

TEST(HorzNodeTables, ConfigurationsSelectTheirTables)
{
    // Configurations 0 and 1 share all their tables; configuration 2 differs only with four pipes
    // per channel.
    const HorzRow* expected[HC_INST_CONFIG][HC_CHANS_COMBINATIONS] = {
        {pipes4_maxilv4_memory4000000, pipes2_maxilv2_memory4000000, pipes1_maxilv1_memory4000000},
        {pipes4_maxilv4_memory4000000, pipes2_maxilv2_memory4000000, pipes1_maxilv1_memory4000000},
        {pipes4_maxilv2_memory4000000, pipes2_maxilv2_memory4000000, pipes1_maxilv1_memory4000000},
    };
    for (int c = 0; c < HC_INST_CONFIG; ++c) {
        for (int comb = 0; comb < HC_CHANS_COMBINATIONS; ++comb)
            EXPECT_EQ(hconConfig[c][comb], expected[c][comb]) << c << "," << comb;
    }
    // The longest record of each table is the memory of the pipes one channel has.
    EXPECT_EQ(horzMaxAcqLenAvailable(0, 0), 16000000);
    // The maxilv2 table gives up four-pipe interleaving only on fast rows, so its longest record
    // is still 16,000,000 points.
    EXPECT_EQ(horzMaxAcqLenAvailable(2, 0), 16000000);
    EXPECT_EQ(horzMaxAcqLenAvailable(1, 1), 8000000);
    EXPECT_EQ(horzMaxAcqLenAvailable(2, 2), 4000000);
}

// True for nodes with 0.1 ns between points, the densest real-time sampling in the tables: four
// pipes at 0.4 ns.
bool fourPipesFastest(const HorzNode& n) { return realTime(n) && n.ilv == 4 && n.si == 0; }

TEST(HorzNodeTables, TheMaxilv2TableReplacesOnlyFourPipesOnTheFastestInterval)
{
    const HorzRow* four = pipes4_maxilv4_memory4000000;
    const HorzRow* two = pipes4_maxilv2_memory4000000;
    for (int row = 0; row < HC_MAX_TDIV_SETTINGS; ++row) {
        for (int node = 0; node < HC_MAX_RLEN_SETTINGS; ++node) {
            SCOPED_TRACE("row " + std::to_string(row) + " node " + std::to_string(node));
            const HorzNode a = nodeAt(four[row], node), b = nodeAt(two[row], node);
            const bool same = a.lng == b.lng && a.key == b.key && a.etr == b.etr && a.ilv == b.ilv &&
                              a.div == b.div && a.si == b.si;
            // 20 ns/div also moves node 2 to the two-pipe 1000 points.
            const bool replaced = (row >= 6 && row <= 20 && fourPipesFastest(a)) || (row == 8 && node == 2);
            // Checked in both directions: a node outside the rule must be equal in all six fields,
            // and one inside it must differ in at least one.
            EXPECT_EQ(same, !replaced);
            if (row >= 6 && row <= 20) {
                // Stronger than the replacement rule: in these rows no four-pipe real-time node
                // may remain, whatever its interval.
                EXPECT_FALSE(realTime(b) && b.ilv == 4);
            }
            if (!replaced)
                continue;
            if (row == 6) {
                // The length stays, so the 0.1 ns spacing does too, now reached as 0.4 ns with
                // factor 4 instead of four pipes.
                EXPECT_EQ(b.etr, 4);
                EXPECT_EQ(b.lng, a.lng);
            } else if (row == 7) {
                EXPECT_EQ(node, 2);
                // Still real time, at twice the spacing: 100 ns hold 500 points at 0.2 ns.
                EXPECT_EQ(b.lng, 500);
                EXPECT_EQ(b.ilv, 2);
            } else if (row == 8) {
                if (node == 2) {
                    // Ten divisions are 200 ns, so two pipes at 0.2 ns give 1000 points.
                    EXPECT_EQ(b.lng, 1000);
                    EXPECT_EQ(b.ilv, 2);
                } else {
                    EXPECT_EQ(node, 3);
                    // 2500 points in 200 ns are 0.08 ns apart, which is 0.4 ns with factor 5.
                    EXPECT_EQ(b.lng, 2500);
                    EXPECT_EQ(b.key, HC_KEY_ET);
                    EXPECT_EQ(b.etr, 5);
                }
            } else if (row <= 18) {
                // On the 0.4 ns interval factor 4 keeps the 0.1 ns spacing and with it the length;
                // factor 5 gives 0.08 ns and a quarter more points.
                EXPECT_TRUE(b.etr == 4 || b.etr == 5);
                EXPECT_EQ(b.key, b.lng > 2000000 ? HC_KEY_ET | HC_KEY_LONG : HC_KEY_ET);
                EXPECT_TRUE(b.lng == a.lng || kLengthsOfNode[node].count(b.lng));
            } else {
                // Both rows come to 0.125 ns, the 2 ns interval of index 3 divided by 16: 1 ms
                // over 8,000,000 points in row 19, 2 ms over 16,000,000 in row 20. Row 20 spans
                // ten divisions this way, against eight with four pipes.
                EXPECT_EQ(b.lng, row == 19 ? 8000000 : 16000000);
                EXPECT_EQ(b.key, HC_KEY_ET | HC_KEY_LONG);
                EXPECT_EQ(b.etr, 16);
                EXPECT_EQ(b.si, 3);
            }
        }
    }
    // The rows that the description names have their four-pipe nodes.
    EXPECT_TRUE(fourPipesFastest(nodeAt(four[6], 0)));
    EXPECT_TRUE(fourPipesFastest(nodeAt(four[7], 2)));
    EXPECT_TRUE(fourPipesFastest(nodeAt(four[8], 3)));
    EXPECT_TRUE(fourPipesFastest(nodeAt(four[19], 14)));
    EXPECT_TRUE(fourPipesFastest(nodeAt(four[20], 15)));
    // All three nodes have factor 4, but nodes 0 and 1 are not offered because of their index.
    // Without a real-time node 0 here, configuration 2 starts at row 7.
    EXPECT_EQ(two[6].key[0], HC_KEY_ET_NOT_OFFERED);
    EXPECT_EQ(two[6].key[1], HC_KEY_ET_NOT_OFFERED);
    EXPECT_EQ(two[6].key[2], HC_KEY_ET);
    // The 16,000,000-point nodes from 400 us/div still interleave four pipes.
    for (int row = 21; row < HC_MAX_TDIV_SETTINGS; ++row)
        EXPECT_EQ(two[row].ilv[15], 4) << row;
}

// Row and node locate the entry; the other fields follow HorzNode's order, so a line of the list
// reads like a node.
struct Given {
    int row, node;
    int32_t lng;
    uint8_t key;
    int32_t etr;
    uint8_t ilv;
    float div;
    uint8_t si;
};

// The rows of pipes4_maxilv4_memory4000000 given node for node.
const Given kGiven[] = {
    {0, 0, 50, 0x01, 100, 1, 1, 0}, {0, 1, 250, 0x01, 100, 1, 5, 0}, {0, 2, 500, 0x02, 100, 1, 10, 0},
    {0, 3, 2500, 0x01, 500, 1, 10, 0}, {0, 12, 2000000, 0x01, 400000, 1, 10, 0},
    {0, 13, 4000000, 0x09, 800000, 1, 10, 0}, {0, 14, 8000000, 0x09, 1600000, 1, 10, 0},
    {0, 15, 16000000, 0x09, 3200000, 1, 10, 0},
    {6, 0, 50, 0x80, 1, 4, 1, 0}, {6, 1, 250, 0x80, 1, 4, 5, 0}, {6, 2, 500, 0xC0, 1, 4, 10, 0},
    {6, 3, 2500, 0x02, 20, 1, 10, 0}, {6, 4, 5000, 0x02, 40, 1, 10, 0}, {6, 5, 10000, 0x02, 80, 1, 10, 0},
    {6, 6, 25000, 0x01, 200, 1, 10, 0}, {6, 12, 2000000, 0x01, 16000, 1, 10, 0},
    {9, 0, 50, 0x80, 1, 1, 1, 1}, {9, 1, 250, 0x80, 1, 1, 5, 1}, {9, 2, 500, 0xC0, 1, 1, 10, 1},
    {9, 3, 2000, 0xC0, 1, 2, 10, 0}, {9, 4, 4000, 0xC0, 1, 4, 10, 0}, {9, 5, 10000, 0x02, 10, 1, 10, 0},
    {9, 6, 25000, 0x02, 25, 1, 10, 0}, {9, 7, 50000, 0x02, 50, 1, 10, 0}, {9, 8, 100000, 0x02, 100, 1, 10, 0},
    {9, 9, 250000, 0x01, 250, 1, 10, 0}, {9, 12, 2000000, 0x01, 2000, 1, 10, 0},
    {10, 5, 8000, 0xC0, 1, 4, 10, 0}, {10, 6, 25000, 0x02, 25, 1, 10, 1}, {10, 7, 50000, 0x02, 25, 1, 10, 0},
    {10, 8, 100000, 0x02, 50, 1, 10, 0}, {10, 9, 200000, 0x02, 100, 1, 10, 0},
    {10, 10, 500000, 0x01, 250, 1, 10, 0},
    {16, 0, 50, 0x80, 1, 1, 1, 19}, {16, 1, 250, 0x80, 1, 1, 5, 19}, {16, 2, 500, 0xC0, 1, 1, 10, 19},
    {16, 3, 2500, 0xC0, 1, 1, 10, 13}, {16, 4, 5000, 0xC0, 1, 1, 10, 11}, {16, 5, 12500, 0xC0, 1, 1, 10, 7},
    {16, 6, 25000, 0xC0, 1, 1, 10, 5}, {16, 7, 50000, 0xC0, 1, 1, 10, 3}, {16, 8, 125000, 0xC0, 1, 1, 10, 1},
    {16, 9, 250000, 0xC0, 1, 1, 10, 0}, {16, 10, 500000, 0xC0, 1, 2, 10, 0},
    {16, 11, 1000000, 0xC0, 1, 4, 10, 0}, {16, 12, 2000000, 0x02, 8, 1, 10, 0},
    {16, 13, 4000000, 0x0A, 16, 1, 10, 0}, {16, 14, 8000000, 0x0A, 32, 1, 10, 0},
    {16, 15, 16000000, 0x0A, 64, 1, 10, 0},
    {19, 11, 1250000, 0xC0, 1, 1, 10, 1}, {19, 12, 2500000, 0xC8, 1, 1, 10, 0},
    {19, 13, 5000000, 0xC8, 1, 2, 10, 0}, {19, 14, 10000000, 0xC8, 1, 4, 10, 0},
    {19, 15, 15000000, 0x0A, 6, 1, 10, 0},
    {20, 11, 1000000, 0xC0, 1, 1, 10, 3}, {20, 12, 2500000, 0xC8, 1, 1, 10, 1},
    {20, 13, 4000000, 0xC8, 1, 1, 8, 0}, {20, 14, 8000000, 0xC8, 1, 2, 8, 0},
    {20, 15, 16000000, 0xC8, 1, 4, 8, 0},
    {29, 0, 50, 0x80, 1, 1, 1, 56}, {29, 1, 250, 0x80, 1, 1, 5, 56}, {29, 2, 500, 0xE0, 1, 1, 10, 56},
    {29, 3, 2500, 0xC0, 1, 1, 10, 52}, {29, 11, 1000000, 0xC0, 1, 1, 10, 29},
    {29, 12, 2500000, 0xC8, 1, 1, 10, 25}, {29, 13, 4000000, 0xC8, 1, 1, 8, 22},
    {29, 14, 8000000, 0xC8, 1, 2, 8, 22}, {29, 15, 15625000, 0xC8, 1, 4, 10, 24},
    {36, 2, 500, 0xE0, 1, 1, 10, 66}, {36, 3, 2000, 0xE0, 1, 1, 10, 64}, {36, 4, 5000, 0xE0, 1, 1, 10, 62},
    {36, 5, 10000, 0xE0, 1, 1, 10, 61}, {36, 6, 20000, 0xE0, 1, 1, 10, 60}, {36, 7, 50000, 0xE0, 1, 1, 10, 57},
    {36, 8, 100000, 0xC0, 1, 1, 10, 56}, {36, 9, 200000, 0xC0, 1, 1, 10, 55},
    {36, 10, 500000, 0xC0, 1, 1, 10, 52}, {36, 11, 1000000, 0xC0, 1, 1, 10, 51},
    {36, 12, 2000000, 0xC0, 1, 1, 10, 50}, {36, 13, 4000000, 0xC8, 1, 1, 8, 47},
    {36, 14, 8000000, 0xC8, 1, 2, 10, 48}, {36, 15, 16000000, 0xC8, 1, 4, 10, 48},
};

TEST(HorzNodeTables, GivenRowsHoldTheirNodes)
{
    for (const Given& g : kGiven) {
        SCOPED_TRACE("row " + std::to_string(g.row) + " node " + std::to_string(g.node));
        const HorzNode n = nodeAt(pipes4_maxilv4_memory4000000[g.row], g.node);
        EXPECT_EQ(n.lng, g.lng);
        EXPECT_EQ(n.key, g.key);
        EXPECT_EQ(n.etr, g.etr);
        EXPECT_EQ(n.ilv, g.ilv);
        EXPECT_EQ(n.div, g.div);
        EXPECT_EQ(n.si, g.si);
    }
    // Row 6: the factors of nodes 6 to 12 run from 200 to 16000, all keyed 01;
    // longer nodes are keyed 09.
    for (int node = 6; node <= 12; ++node)
        EXPECT_EQ(pipes4_maxilv4_memory4000000[6].key[node], HC_KEY_ET_NOT_OFFERED) << node;
    // The factors of these nodes are above 100 too; the long bit comes on top because they exceed
    // 2,000,000 points.
    for (int node = 13; node <= 15; ++node) {
        EXPECT_EQ(pipes4_maxilv4_memory4000000[6].key[node], HC_KEY_ET_NOT_OFFERED | HC_KEY_LONG);
        EXPECT_EQ(pipes4_maxilv4_memory4000000[9].key[node], HC_KEY_ET_NOT_OFFERED | HC_KEY_LONG);
    }
}

TEST(HorzNodeTables, SampleIntervalsAndTimeDivs)
{
    const std::vector<std::pair<int, double>> intervals = {
        {0, 0.4e-9}, {1, 0.8e-9}, {15, 80e-9}, {16, 100e-9}, {25, 800e-9}, {26, 1e-6},
        {37, 10e-6}, {52, 800e-6}, {53, 1e-3}, {66, 0.8},
    };
    for (const auto& [index, value] : intervals)
        EXPECT_FLOAT_EQ(validSampleIntervals[index], static_cast<float>(value)) << index;
    // Strictly rising means no duplicates, so an interval cannot belong to two indices.
    for (int i = 1; i < HC_NUM_SAMPLE_INTERVALS; ++i)
        EXPECT_LT(validSampleIntervals[i - 1], validSampleIntervals[i]) << i;
    const std::vector<std::pair<int, double>> rows = {
        {0, 200e-12}, {4, 1.25e-9}, {6, 5e-9}, {10, 80e-9}, {16, 10e-6}, {19, 100e-6},
        {29, 0.2}, {31, 1.0}, {36, 40.0},
    };
    for (const auto& [row, value] : rows)
        EXPECT_DOUBLE_EQ(timeDivs[row], value) << row;
    // horzSRdFindNode depends on this order: it stops at the first row whose spacing reaches the
    // wanted one, which is the nearest from above only if time/div rises with the row.
    for (int i = 1; i < HC_MAX_TDIV_SETTINGS; ++i)
        EXPECT_LT(timeDivs[i - 1], timeDivs[i]) << i;
}

TEST(HorzNodeTables, FastRasterTables)
{
    // The two modes agree up to row 9 and part from row 10. In the rows listed from there on, etr
    // is the length divided by 500 in the sample table and by 1000 in the peak-detect table: in
    // row 16, 12500 / 500 = 25 and 10000 / 1000 = 10.
    struct Row {
        int row;
        ZvhConstraintEntry sample, peak;
    } rows[] = {
        {0, {500, 1, 200, 292}, {500, 1, 200, 292}},     {9, {500, 1, 1, 292}, {500, 1, 1, 292}},
        {10, {1000, 1, 2, 292}, {1000, 1, 1, 292}},      {11, {2500, 1, 5, 292}, {1000, 3, 1, 292}},
        {14, {5000, 5, 10, 292}, {5000, 5, 5, 292}},     {15, {5000, 7, 10, 273}, {5000, 7, 5, 273}},
        {16, {12500, 7, 25, 273}, {10000, 8, 10, 273}},  {21, {500000, 7, 1000, 273}, {400000, 8, 400, 273}},
        {22, {500000, 11, 1000, 273}, {500000, 11, 500, 273}},
        {23, {1000000, 11, 2000, 273}, {1000000, 11, 1000, 273}},
        {36, {1000000, 51, 2000, 273}, {1000000, 51, 1000, 273}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        const ZvhConstraintEntry& s = zvhConstraintTableSample[r.row];
        const ZvhConstraintEntry& p = zvhConstraintTablePkDetect[r.row];
        // Compared as whole vectors, so a mismatch prints all four values of the entry together.
        EXPECT_EQ(std::vector<int32_t>({s.length, s.si, s.etr, s.word4}),
                  std::vector<int32_t>({r.sample.length, r.sample.si, r.sample.etr, r.sample.word4}));
        EXPECT_EQ(std::vector<int32_t>({p.length, p.si, p.etr, p.word4}),
                  std::vector<int32_t>({r.peak.length, r.peak.si, r.peak.etr, r.peak.word4}));
    }
    // Entry 0 belongs to row 23, and the 14 entries reach row 36. Both modes share the interval in
    // these rows, though their etr values differ.
    const int32_t slowSi[] = {11, 13, 16, 19, 22, 26, 29, 33, 37, 41, 44, 48, 50, 51};
    for (int row = 23; row < HC_MAX_TDIV_SETTINGS; ++row) {
        EXPECT_EQ(zvhConstraintTableSample[row].si, slowSi[row - 23]) << row;
        EXPECT_EQ(zvhConstraintTablePkDetect[row].si, slowSi[row - 23]) << row;
    }
    // The factor brings the 0.8 ns interval down to the spacing of 500 points over ten divisions.
    // In row 0 that is 2 ns / 500 = 4 ps, or 0.8 ns / 200; in row 9, 400 ns / 500 is 0.8 ns
    // itself, hence 1.
    const int32_t fastEtr[] = {200, 160, 80, 40, 32, 20, 8, 4, 2, 1};
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(zvhConstraintTableSample[row].etr, fastEtr[row]) << row;
}

}  // namespace
