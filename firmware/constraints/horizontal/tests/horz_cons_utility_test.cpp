// The look-ups and searches of the horizontal library on its own tables: sample
// intervals, configurations, first rows, node searches, burdens, length lists and
// their fast-raster forms, and the assertions on indices outside the tables.
#include "constraints/horizontal/horz_cons_utility.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "constraints/horizontal/zvh_constraint_lib.h"
#include "horz_test_support.h"

using namespace horztest;

namespace {

// No record is longer than this, so the caller's limit never lowers a node in the cases that use
// it.
constexpr int32_t kAnyLength = INT32_MAX;

// Accepted values lie slightly to either side of an entry: 0.401 ns is 0.25 % above entry 0, and
// 0.797 s is 0.4 % below entry 66. 2.02 us and 2.048 us are only 1.4 % apart and still have to
// land on different entries.
TEST_F(HorzLibrary, SampleIntervalIndexIsTheEntryWithinOnePercent)
{
    // The search covers all 67 entries: intervals above 10 us find their own.
    const std::vector<std::pair<double, int32_t>> cases = {
        {0.8e-9, 1},  {0.401e-9, 0}, {1e-5, 37},    {2.02e-6, 29}, {2.048e-6, 30},
        {12.5e-6, 39}, {1e-3, 53},   {0.797, 66},   {0.8, 66},
    };
    for (const auto& [interval, index] : cases)
        EXPECT_EQ(horzSIidx(interval), index) << interval;
    // Each of these is more than 1 % away from its neighbours. 0.39 ns misses the first entry, 0.4
    // ns, by 2.5 %, and 0.9 ms falls between 800 us and 1 ms.
    for (double far : {1.1e-6, 3e-9, 0.39e-9, 0.9e-3}) {
        EXPECT_TRUE(failsWith([far] { horzSIidx(far); },
                              "Assertion failed: validSampleIntervals[index] < (siVal * 1.01), file "
                              "../src/horzConsUtility.c, line 302"))
            << far;
    }
    EXPECT_FLOAT_EQ(horzSIval(37), 10e-6f);
}

TEST_F(HorzLibrary, ConfigurationFollowsTheBoardExceptDuringSpc)
{
    // Identifiers 0 and 255 stand for any board that is neither 5 nor 7. Board 7 gives
    // configuration 1 with or without the flag, so the other boards are the ones that show the
    // flag taking precedence.
    const std::vector<std::pair<int32_t, int32_t>> boards = {{5, 0}, {7, 1}, {8, 2}, {255, 2}, {0, 2}};
    for (const auto& [id, config] : boards) {
        // The flag has to be cleared at the end of each turn, or the next board's first check
        // would read configuration 1.
        board(id);
        EXPECT_EQ(horzInstConfig(), config) << id;
        EXPECT_EQ(horzSPCcontext(1), 1);
        EXPECT_EQ(horzConsImInSPC, 1);
        EXPECT_EQ(horzInstConfig(), 1) << id;
        EXPECT_EQ(horzSPCcontext(0), 0);
    }
}

TEST_F(HorzLibrary, FirstRowIsTheFirstRealTimeNodeZero)
{
    // Node 0 is 50 points over one division. Four pipes at 0.4 ns give 0.1 ns spacing, so it needs
    // 5 ns/div, row 6. Two pipes need 10 ns/div, row 7, and one pipe 20 ns/div, row 8. Board 8
    // starts at row 7 even with four pipes, because its table has no real-time node 0 in row 6.
    // With equivalent time allowed the answer is row 0.
    struct Case {
        int32_t board, chanComb, etAllowed, row;
    } cases[] = {
        {5, 0, 0, 6}, {7, 0, 0, 6}, {8, 0, 0, 7}, {5, 1, 0, 7}, {5, 2, 0, 8},
        {8, 1, 0, 7}, {8, 2, 0, 8}, {5, 0, 1, 0}, {8, 2, 1, 0},
    };
    for (const Case& c : cases) {
        board(c.board);
        EXPECT_EQ(horzMinTDivIdx(c.chanComb, c.etAllowed), c.row)
            << "board " << c.board << " combination " << c.chanComb << " et " << c.etAllowed;
    }
}

TEST_F(HorzLibrary, TimeDivOfARowAndTheAssertionPastTheLast)
{
    EXPECT_DOUBLE_EQ(horzTDiv(16), 10e-6);
    EXPECT_DOUBLE_EQ(horzTDiv(36), 40.0);
    EXPECT_TRUE(failsWith([] { horzTDiv(37); },
                          "Assertion failed: index >= 0 && index < HC_MAX_TDIV_SETTINGS, file "
                          "../src/horzConsUtility.c, line 343"));
}

TEST_F(HorzLibrary, FindNodeLowersThenRaisesInItsOrder)
{
    // The column lowered is the return value, which reports the caller's limit alone: moves caused
    // by options, undefined nodes or the burden return 0. At row 16 a limit of 600000 turns node
    // 11 (1000000 points) into node 10 (500000) and returns 1. A limit of 100 ends at node 0
    // although 0x80 is not given, so the upward move to node 2 does not follow a lowering by the
    // limit. In row 36 node 15 already fills the memory of four pipes, so any burden pushes it to
    // node 14.
    struct Case {
        const char* what;
        uint32_t chanComb, row;
        int32_t reqNode, maxLength, options;
        double duration;
        int32_t node, lowered;
    } cases[] = {
        {"10 us/div, equivalent time not allowed", 0, 16, 12, kAnyLength, 0x40, 0, 11, 0},
        {"10 us/div, equivalent time allowed", 0, 16, 12, kAnyLength, 0x42, 0, 12, 0},
        {"50 points without 0x80", 0, 16, 0, kAnyLength, 0x40, 0, 2, 0},
        {"250 points without 0x80", 0, 16, 1, kAnyLength, 0x42, 0, 2, 0},
        {"50 points with 0x80", 0, 16, 0, kAnyLength, 0xC0, 0, 0, 0},
        {"250 points with 0x80", 0, 16, 1, kAnyLength, 0xC2, 0, 1, 0},
        {"the caller's limit", 0, 16, 11, 600000, 0x40, 0, 10, 1},
        {"a limit below node 2", 0, 16, 5, 100, 0x40, 0, 0, 1},
        {"long records excluded", 0, 19, 14, kAnyLength, 0x48, 0, 11, 0},
        {"factor above 100 not offered", 0, 6, 8, kAnyLength, 0x42, 0, 5, 0},
        {"memory with the burden", 0, 36, 15, kAnyLength, 0x40, 1e-3, 14, 0},
        {"memory without burden", 0, 36, 15, kAnyLength, 0x40, 0, 15, 0},
        {"undefined node", 1, 36, 15, kAnyLength, 0x40, 0, 14, 0},
        {"undefined nodes, one pipe", 2, 36, 15, kAnyLength, 0x40, 0, 13, 0},
    };
    for (const Case& c : cases) {
        // Neither start value is a possible result, so an output the search leaves unwritten shows
        // up.
        uint32_t row = 99;
        int32_t node = -5;
        EXPECT_EQ(horzFindNode(c.chanComb, c.row, c.reqNode, c.maxLength, c.options, &row, &node, kOff,
                               c.duration),
                  c.lowered)
            << c.what;
        EXPECT_EQ(node, c.node) << c.what;
        EXPECT_EQ(row, c.row) << c.what;
    }
}

TEST_F(HorzLibrary, FindNodeAssertsOnIndicesOutsideTheTables)
{
    uint32_t row = 0;
    int32_t node = 0;
    // Each case has just one index out of range, so the text tells which check fired. Nodes 16 and
    // -1 lie directly outside the two ends of the valid range.
    struct Case {
        uint32_t chanComb, row;
        int32_t reqNode;
        const char* text;
    } cases[] = {
        {0, 16, 16, "reqRes >= 0 && reqRes < HC_MAX_RLEN_SETTINGS, file ../src/horzConsUtility.c, line 894"},
        {0, 16, -1, "reqRes >= 0 && reqRes < HC_MAX_RLEN_SETTINGS, file ../src/horzConsUtility.c, line 894"},
        {0, 37, 2, "reqTdiv >= 0 && reqTdiv < HC_MAX_TDIV_SETTINGS, file ../src/horzConsUtility.c, line 895"},
        {3, 16, 2, "chAct >= 0 && chAct < HC_CHANS_COMBINATIONS, file ../src/horzConsUtility.c, line 898"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(failsWith([&] { horzFindNode(c.chanComb, c.row, c.reqNode, kAnyLength, 0x40, &row, &node, kOff, 0); },
                              std::string("Assertion failed: ") + c.text))
            << c.text;
    }
    // Fast raster checks its own way.
    EXPECT_TRUE(failsWith([&] { horzFindNode(0, 16, 16, kAnyLength, 0x40, &row, &node, kOn, 0); },
                          "Assertion failed: reqRes >= 0 && reqRes < HC_MAX_RLEN_SETTINGS, file "
                          "../src/zvhConstraintLib.cpp, line 304"));
    EXPECT_TRUE(failsWith([&] { zvhHorzFindNode(0, 37, 0, 0, 0, &row, &node); },
                          "Assertion failed: reqTdiv >= 0 && reqTdiv < HC_MAX_TDIV_SETTINGS, file "
                          "../src/zvhConstraintLib.cpp, line 305"));
    EXPECT_TRUE(failsWith([&] { zvhHorzFindNode(3, 0, 0, 0, 0, &row, &node); },
                          "Assertion failed: chAct >= 0 && chAct < HC_CHANS_COMBINATIONS, file "
                          "../src/zvhConstraintLib.cpp, line 306"));
}

TEST_F(HorzLibrary, BurdenIsProportionalWithALeastAbove25ns)
{
    // Row 16: node 11 interleaves four pipes at 0.4 ns, node 9 is one pipe at 0.4 ns.
    struct Case {
        // The burden is duration / interval * pipes. For node 11, 25 ns gives 25 / 0.4 * 4 = 250.
        // At 26 ns the product would be 260, but the least burden of 640 per pipe applies and
        // raises it to 2560. From 1 us the product, 10000, is above that least value and stands.
        // Node 9 has one pipe, hence a quarter of these figures, with 62.5 cut to 62.
        int32_t node;
        double duration;
        int32_t burden;
    } cases[] = {
        {11, 25e-9, 250},  {11, 26e-9, 2560}, {11, 1e-6, 10000}, {11, 0, 0},
        {9, 25e-9, 62},    {9, 26e-9, 640},   {9, 1e-6, 2500},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(horzBurden(0, 16, c.node, kOff, c.duration), c.burden, 1) << c.node << " " << c.duration;
    // 1000 s at 0.1 ns would be 1e13 points, beyond 32 bits, so the result is held at the largest
    // value.
    EXPECT_EQ(horzBurden(0, 16, 11, kOff, 1e3), INT32_MAX);
    EXPECT_EQ(zapBurden, 640);
}

TEST_F(HorzLibrary, MaxInterleaveOfEachCombination)
{
    // Combinations outside 0 to 2 give 1 here instead of an assertion.
    const std::vector<std::pair<int32_t, int32_t>> cases = {{0, 4}, {1, 2}, {2, 1}, {3, 1}, {-1, 1}};
    for (const auto& [comb, ilv] : cases)
        EXPECT_EQ(horzMaxInterleave(comb), ilv) << comb;
}

TEST_F(HorzLibrary, SerialTriggerQueueDuration)
{
    constexpr uint32_t kTrigSerial = 0x00E54004, kTrigEdge = 0x00294004;
    // Each number is a count of bit times, divided by the bit rate: 9 bits at 1e6 bit/s make 9 us.
    // The B3ZS, B8ZS and B6ZS codes need 9, 14 and 12 bits, the other known ones 5. The last entry
    // is a code outside the known set and gives 0.
    const std::vector<std::pair<uint32_t, double>> codes = {
        {0x00E64004, 5},  {0x00E70004, 5}, {0x00E78004, 5}, {0x00E7C004, 5}, {0x00E80004, 5},
        {0x00E68004, 9},  {0x00E6C004, 14}, {0x010E0004, 12}, {0x00E60004, 0},
    };
    for (const auto& [code, bits] : codes)
        EXPECT_DOUBLE_EQ(horzQueSTrigDuration(kTrigSerial, code, 1e6), bits / 1e6) << std::hex << code;
    // A known code counts only when the trigger type is serial.
    EXPECT_DOUBLE_EQ(horzQueSTrigDuration(kTrigEdge, 0x00E64004, 1e6), 0.0);
}

TEST_F(HorzLibrary, LengthListHoldsTheRowAndTheAcceptedRange)
{
    // Options and limit move only first and last; the lengths stay those of the whole row. At row
    // 16 nodes 12 to 15 are equivalent time, so 0x02 extends the range from 11 to 15. With one
    // pipe, nodes 14 and 15 are undefined and the range ends at 13.
    struct Case {
        const char* what;
        int32_t chanComb, row, maxLength, options, first, last;
    } cases[] = {
        {"real time", 0, 16, kAnyLength, 0x40, 2, 11},
        {"with equivalent time", 0, 16, kAnyLength, 0x42, 2, 15},
        {"with short nodes", 0, 16, kAnyLength, 0xC0, 0, 11},
        {"the caller's limit", 0, 16, 600000, 0x40, 2, 10},
        {"one pipe", 2, 36, kAnyLength, 0x40, 2, 13},
    };
    for (const Case& c : cases) {
        int32_t lengths[HC_MAX_RLEN_SETTINGS], first = -9, last = -9;
        horzLengthList(c.chanComb, c.row, 0, c.maxLength, c.options, lengths, &first, &last, 0, kOff);
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
        for (int n = 0; n < HC_MAX_RLEN_SETTINGS; ++n) {
            // The expected row comes from configuration 0, so the fixture has to start on a board
            // that uses the same tables.
            const HorzRow& r = hconConfig[0][c.chanComb][c.row];
            EXPECT_EQ(lengths[n], r.key[n] == HC_KEY_NONE ? 0 : r.lng[n]) << c.what << " node " << n;
        }
    }
}

TEST_F(HorzLibrary, FastRasterHasOneNodePerRow)
{
    // Rows 8 and 9 are the two sides of the change from equivalent to real time; in row 12 the
    // sample and peak-detect lengths differ.
    for (int32_t row : {0, 8, 9, 12, 36}) {
        int32_t lengths[HC_MAX_RLEN_SETTINGS], first = -9, last = -9;
        horzLengthList(0, row, 5, kAnyLength, 0x40, lengths, &first, &last, 0, kOn);
        EXPECT_EQ(lengths[0], zvhConstraintTableSample[row].length) << row;
        for (int n = 1; n < HC_MAX_RLEN_SETTINGS; ++n)
            EXPECT_EQ(lengths[n], 0);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 0);
        // Option bit 0x10, added here, selects the peak-detect table instead of the sample table.
        horzLengthList(0, row, 5, kAnyLength, 0x50, lengths, &first, &last, 0, kOn);
        EXPECT_EQ(lengths[0], zvhConstraintTablePkDetect[row].length) << row;

        uint32_t outRow = 0;
        int32_t node = -1;
        // Requested node 7, a limit of 0 and a duration of 1 s have no effect: the row comes back
        // unchanged with node 0, and nothing counts as lowered.
        EXPECT_EQ(horzFindNode(2, row, 7, 0, 0, &outRow, &node, kOn, 1.0), 0);
        EXPECT_EQ(outRow, static_cast<uint32_t>(row));
        EXPECT_EQ(node, 0);
    }
    // Keyed equivalent time up to 20 ns/div, full-screen real time from 40 ns/div.
    EXPECT_EQ(horzKey(0, 8, 0, kOn), HC_KEY_ET);
    EXPECT_EQ(horzKey(0, 9, 0, kOn), HC_KEY_FULL_RT);
}

TEST_F(HorzLibrary, FastRasterNodesFollowTheAcquisitionMode)
{
    // The length by the working mode, the node by the committed one.
    dirty.enums[kAcqModeParam] = kDigPkDetect;
    // The two stores get different modes on purpose, so that reading the wrong one changes the
    // length: row 12 has 5000 points in sample mode and 2000 in peak detect.
    checkPoint.enums[kAcqModeParam] = kDigSample;
    EXPECT_EQ(horzLength(0, 12, 3, kOn), 2000);
    HorzNode n;
    horzNode(&n, 0, 12, 3, kOn);
    EXPECT_EQ(n.lng, 5000);
    EXPECT_EQ(n.si, 1);
    EXPECT_EQ(n.etr, 1);
    EXPECT_EQ(n.key, HC_KEY_FULL_RT);
    checkPoint.enums[kAcqModeParam] = kDigPkDetect;
    horzNode(&n, 0, 12, 3, kOn);
    EXPECT_EQ(n.lng, 2000);
    EXPECT_EQ(n.si, 3);
    // Peak detect uses its table only above row 9; equivalent time up to row 8.
    zvhHorzNodeWithAcqMode(&n, 0, 5, 0, kDigPkDetect);
    // These are the sample table's values for row 5, although peak detect was passed.
    EXPECT_EQ(n.lng, 500);
    EXPECT_EQ(n.etr, 20);
    EXPECT_EQ(n.key, HC_KEY_ET);
    EXPECT_EQ(n.ilv, 1);
    EXPECT_EQ(n.div, 10.0f);
    // Only the working mode goes back; the committed one is still peak detect, yet the length
    // follows at once.
    dirty.enums[kAcqModeParam] = kDigSample;
    EXPECT_EQ(horzLength(0, 12, 3, kOn), 5000);
}

TEST_F(HorzLibrary, TableLookUpsFollowTheConfiguration)
{
    // Row 7 node 2: four pipes at 0.4 ns on board 5, two on board 8.
    HorzNode n;
    // Row 7 is 10 ns/div, so ten divisions last 100 ns. Four pipes at 0.4 ns put 1000 points
    // there, two pipes 500.
    horzNode(&n, 0, 7, 2, kOff);
    EXPECT_EQ(n.lng, 1000);
    EXPECT_EQ(n.ilv, 4);
    board(8);
    horzNode(&n, 0, 7, 2, kOff);
    EXPECT_EQ(n.lng, 500);
    EXPECT_EQ(n.ilv, 2);
    EXPECT_EQ(horzLength(0, 7, 2, kOff), 500);
    EXPECT_EQ(horzKey(0, 7, 2, kOff), HC_KEY_RT | HC_KEY_FULL_RT);
    // The board is still 8, so the return to 1000 points can only come from the flag.
    horzSPCcontext(1);   // configuration 1 whatever the board
    EXPECT_EQ(horzLength(0, 7, 2, kOff), 1000);
}

}  // namespace
