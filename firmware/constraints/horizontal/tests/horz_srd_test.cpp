// Record lengths of the sample-rate-driven mode: which nodes qualify, the row that
// keeps a point spacing, and the list with its time/div per node.
#include "constraints/horizontal/horz_srd_cons_utility.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "constraints/horizontal/zvh_constraint_lib.h"
#include "horz_test_support.h"

using namespace horztest;

namespace {

// Checks, against the constraint tables, whether a node qualifies, which row keeps a point
// spacing, and the list built for all nodes. The fixture picks board 5 and context 0 before each
// test, so the expected numbers belong to that setup. Two tests go through lengthList, which
// gathers the output arrays and the found range in one List.
TEST_F(HorzLibrary, QualifyingNodes)
{
    const HorzRow* four = pipes4_maxilv4_memory4000000;
    struct Case {
        const char* what;
        const HorzRow* row;
        // Some cases differ in one input to show what decides: node 12 fails with 0x40 and passes
        // with 0x42, and node 11 passes at a limit of exactly 1,000,000 points. Node 13 is refused
        // although 0x4A contains 0x02.
        int32_t node, options, maxLength, qualifies;
    } cases[] = {
        {"short real time with 0x80", &four[16], 0, 0x80, INT32_MAX, 1},
        {"short real time without", &four[16], 0, 0x40, INT32_MAX, 0},
        {"full screen with 0x40", &four[16], 2, 0x40, INT32_MAX, 1},
        {"full screen with 0x80", &four[16], 2, 0x80, INT32_MAX, 1},
        {"full screen with neither", &four[16], 2, 0x02, INT32_MAX, 0},
        {"equivalent time without 0x02", &four[16], 12, 0x40, INT32_MAX, 0},
        {"equivalent time with 0x02", &four[16], 12, 0x42, INT32_MAX, 1},
        {"long records excluded", &four[16], 13, 0x4A, INT32_MAX, 0},
        {"longer than the limit", &four[16], 11, 0x40, 999999, 0},
        {"at the limit", &four[16], 11, 0x40, 1000000, 1},
        {"not offered", &four[6], 8, 0xC2, INT32_MAX, 0},
        {"undefined", &pipes2_maxilv2_memory4000000[16], 15, 0xDA, INT32_MAX, 0},
    };
    // The call takes options before node, the reverse of the table's columns; both are int32_t, so
    // a swap would still compile.
    for (const Case& c : cases)
        EXPECT_EQ(horzSRdQualNode(c.row, c.options, c.node, c.maxLength), c.qualifies) << c.what;
}

struct List {
    double divisions[HC_MAX_RLEN_SETTINGS];
    int32_t lengths[HC_MAX_RLEN_SETTINGS];
    double timeDivs[HC_MAX_RLEN_SETTINGS];
    // -9 is neither a node nor the -1 of an empty result, so a call that leaves these unwritten
    // fails the checks.
    int32_t first = -9, last = -9;
};

List lengthList(int32_t row, int32_t selNode, int32_t options, uint32_t zvh = kOff)
{
    List l;
    // INT32_MAX keeps the length limit from excluding a node.
    horzSRdLengthList(0, row, selNode, options, l.divisions, l.lengths, l.timeDivs, &l.first, &l.last,
                      INT32_MAX, zvh);
    return l;
}

TEST_F(HorzLibrary, ASpacingNoRowReachesFindsNothing)
{
    // 40 s/div over 50 points is 8 s apart; no real-time node of 500 points or more
    // gets there, and the short ones need 0x80.
    const List l = lengthList(36, 0, 0x40);
    EXPECT_EQ(l.first, -1);
    EXPECT_EQ(l.last, -1);
    // With nothing found, lengths and divisions still come from row 0, and a time/div of -1 marks
    // each node as unusable.
    const HorzRow& row0 = pipes4_maxilv4_memory4000000[0];
    for (int n = 0; n < HC_MAX_RLEN_SETTINGS; ++n) {
        EXPECT_EQ(l.lengths[n], row0.lng[n]) << n;
        EXPECT_EQ(l.divisions[n], row0.div[n]) << n;
        EXPECT_EQ(l.timeDivs[n], -1.0) << n;
    }
}

TEST_F(HorzLibrary, FoundNodesKeepThePointSpacing)
{
    // 10 us/div at 250,000 points: 0.4 ns apart.
    const List l = lengthList(16, 9, 0x40);
    EXPECT_EQ(l.first, 2);
    ASSERT_GE(l.last, l.first);
    for (int n = 0; n < HC_MAX_RLEN_SETTINGS; ++n) {
        if (n < l.first || n > l.last) {
            EXPECT_EQ(l.timeDivs[n], -1.0) << n;
            continue;
        }
        ASSERT_GT(l.timeDivs[n], 0) << n;
        // Node 15 cannot meet this check: 400 us * 8 / 16,000,000 is 0.2 ns, not 0.4 ns.
        if (n < 15) {
            EXPECT_NEAR(l.timeDivs[n] * l.divisions[n] / l.lengths[n], 0.4e-9, 1e-15) << n;
        }
    }
    // The search counts ten divisions: 16,000,000 points, which span eight, come
    // nearest at 400 us/div (0.25 ns over ten divisions against 0.625 ns at 1 ms/div).
    EXPECT_EQ(l.last, 15);
    EXPECT_EQ(l.lengths[15], 16000000);
    EXPECT_DOUBLE_EQ(l.timeDivs[15], 400e-6);
    EXPECT_EQ(l.divisions[15], 8.0);
    // 500 points at 20 ns/div; 2,000 points at 80 ns/div, the row nearest from below.
    EXPECT_EQ(l.lengths[2], 500);
    EXPECT_DOUBLE_EQ(l.timeDivs[2], 20e-9);
    EXPECT_EQ(l.lengths[3], 2000);
    EXPECT_DOUBLE_EQ(l.timeDivs[3], 80e-9);

    // node is both input and output, and row starts at a value the search must replace.
    int32_t node = 3, row = 0;
    horzSRdFindNode(2500, 0, &node, &row, 0x40, INT32_MAX, kOff, 0.4e-9f);
    EXPECT_EQ(row, 10);
    EXPECT_EQ(node, 3);
    // Node 0 needs 0x80, which 0x40 lacks, so both outputs become -1.
    node = 0;
    horzSRdFindNode(50, 0, &node, &row, 0x40, INT32_MAX, kOff, 0.4e-9f);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(node, -1);
}

TEST_F(HorzLibrary, FastRasterListAndTheSearchsAssertion)
{
    const List l = lengthList(12, 3, 0x40, kOn);
    EXPECT_EQ(l.lengths[0], zvhConstraintTableSample[12].length);
    EXPECT_EQ(l.divisions[0], 10.0);
    EXPECT_DOUBLE_EQ(l.timeDivs[0], 400e-9);
    // Fast raster has one entry; the rest are 0, not the -1 used for unusable nodes in the normal
    // list.
    for (int n = 1; n < HC_MAX_RLEN_SETTINGS; ++n) {
        EXPECT_EQ(l.lengths[n], 0);
        EXPECT_EQ(l.divisions[n], 0.0);
        EXPECT_EQ(l.timeDivs[n], 0.0);
    }
    EXPECT_EQ(l.first, 0);
    EXPECT_EQ(l.last, 0);
    // The assertion stops the task that calls it, so the search runs in its own task and the log
    // text is matched.
    EXPECT_TRUE(failsWith(
        [] {
            int32_t node = 2, row = 0;
            horzSRdFindNode(500, 0, &node, &row, 0x40, INT32_MAX, kOn, 1e-9);
        },
        "Assertion failed: ON != zvhActive, file ../src/horzSRdConsUtility.c, line 276"));
}

}  // namespace
