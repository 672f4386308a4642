// Intensity accumulation tables: the break-point ratio rows, the break points for
// wide and narrow count ranges (and the level held to 1..100), the map and weight
// tables as the simulated controller holds them after a load, the record-length
// load that happens once per length, the compression ratio, and the minimum and
// maximum counts of a pass read back through the count registers.
#include "display/driver/dsy_sornel_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_trace_setup.h"
#include "display/dsy_prellux.h"
#include "driver_board.h"

namespace {

using Points = std::vector<int32_t>;

Points breakPoints(int32_t level, int32_t low, int32_t high)
{
    int32_t p[DSY_SORNEL_MAP_LENGTH_MAX];
    calculateBreakPoints(p, level, low, high);
    return Points(p, p + DSY_SORNEL_MAP_LENGTH_MAX);
}

Points loadedMap()
{
    Points out;
    for (int k = 0; k < DSY_SORNEL_MAP_LENGTH_MAX; ++k)
        out.push_back(static_cast<int32_t>(dsySimSornelMapEntry(k)));
    return out;
}

// Weights as runs: {weight, first slew, last slew}.
struct WeightRun {
    int weight, first, last;
};
void expectWeights(const std::vector<WeightRun>& runs, const char* what)
{
    for (const WeightRun& r : runs)
        for (int slew = r.first; slew <= r.last; ++slew)
            ASSERT_EQ(r.weight, dsySimSornelWeight(slew)) << what << ", slew " << slew;
}

TEST(DsySornel, RatioRowsFollowTheRuleAndTheHandSetEntries)
{
    const std::vector<float> row1 = {0,       0.80275f, 0.83789f, 0.86375f, 0.88435f, 0.90155f, 0.91636f, 0.92938f,
                                     0.94102f, 0.95155f, 0.96118f, 0.97006f, 0.9783f,  0.98599f, 0.9932f};
    const std::vector<float> row50 = {0,       0.00662f, 0.01325f, 0.01987f, 0.02649f, 0.03311f, 0.03974f, 0.04636f,
                                      0.05298f, 0.0596f,  0.10559f, 0.17798f, 0.2877f,  0.4488f,  0.67893f};
    for (int k = 0; k < DSY_SORNEL_MAP_LENGTH_MAX; ++k) {
        EXPECT_EQ(row1[k], BreakPtRatiosTable[0][k]) << "row 1, entry " << k;
        EXPECT_EQ(row50[k], BreakPtRatiosTable[49][k]) << "row 50, entry " << k;
        // Row 25 is linear without 0.0625; row 100 is all 0.
        EXPECT_EQ(k == 0 ? 0.0f : (k + 1) / 16.0f, BreakPtRatiosTable[24][k]) << "row 25, entry " << k;
        EXPECT_EQ(0.0f, BreakPtRatiosTable[99][k]) << "row 100, entry " << k;
    }
    // (10/16)^2 = 0.390625 rounds away from zero.
    EXPECT_EQ(0.39063f, BreakPtRatiosTable[29][9]);
    struct Hand {
        int row, entry;
        float ratio;
    };
    const Hand hand[] = {{93, 14, 0.35f}, {94, 14, 0.30f}, {95, 13, 0.125f}, {95, 14, 0.25f}, {96, 13, 0.10f},
                         {96, 14, 0.20f}, {97, 13, 0.08f}, {97, 14, 0.16f},  {98, 13, 0.06f}, {98, 14, 0.12f},
                         {99, 12, 0.02f}, {99, 13, 0.03f}, {99, 14, 0.08f}};
    for (const Hand& h : hand)
        EXPECT_EQ(h.ratio, BreakPtRatiosTable[h.row - 1][h.entry]) << "row " << h.row << ", entry " << h.entry;
    // Row 92's last entry comes from the rule: (15/16)^14.4, far above the hand-set 0.35.
    EXPECT_GT(BreakPtRatiosTable[91][14], 0.39f);
}

TEST(DsySornel, BreakPointsFitTheCountRangeAndTheLevel)
{
    struct Case {
        int32_t level, low, high;
        Points points;
    };
    const Case cases[] = {
        // Narrow range: R = 10, shift 2, step 1; the last two keep high + 1.
        {50, 1, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 4, 8, 11, 11}},
        // Wide range: R x ratio + low, truncated.
        {50, 1, 1000, {1, 7, 14, 20, 27, 34, 40, 47, 53, 60, 106, 178, 288, 449, 679}},
        {25, 1, 15, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {1, 1, 1000, {1, 803, 838, 864, 885, 902, 917, 930, 942, 952, 962, 971, 979, 986, 994}},
        // Level 100: every ratio is 0, so the points sit at low (or 1).
        {100, 1, 1000, Points(15, 1)},
        {100, 40, 1000, {1, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.points, breakPoints(c.level, c.low, c.high))
            << "level " << c.level << ", " << c.low << ".." << c.high;

    // Levels outside 1..100 (an intensity truncated to 0, the raster's default
    // 0.0) are held at the nearer end instead of reading outside the table.
    EXPECT_EQ(breakPoints(1, 1, 1000), breakPoints(0, 1, 1000));
    EXPECT_EQ(breakPoints(1, 1, 10), breakPoints(-5, 1, 10));
    EXPECT_EQ(breakPoints(100, 1, 1000), breakPoints(250, 1, 1000));
}

TEST(DsySornel, TheDefaultMapAndWeightsAreInTheControllerAfterStartUp)
{
    ASSERT_TRUE(dsytest::startDriverOnBoard());
    const Points map = {1, 10, 23, 39, 55, 73, 91, 111, 131, 152, 173, 195, 217, 240, 263};
    EXPECT_EQ(map, loadedMap());
    expectWeights({{31, 0, 0}, {30, 1, 8}, {29, 9, 16}, {2, 232, 239}, {1, 240, 255}}, "default");
    EXPECT_EQ(31, MaxSlewWeightVal);

    // A map of another parameter replaces it; the default comes back.
    dsySornelSetMapTblCustom(1000);
    EXPECT_NE(map, loadedMap());
    dsySornelSetMapTbl();
    EXPECT_EQ(map, loadedMap());
}

TEST(DsySornel, WeightsFollowTheRecordLengthAndLoadOncePerLength)
{
    ASSERT_TRUE(dsytest::startDriverOnBoard());
    struct Case {
        uint32_t recordLength;
        std::vector<WeightRun> runs;
        int32_t maxWeight;
    };
    const Case cases[] = {
        {500, {{1, 0, 255}}, 1},   // slope 1: 1 at slew 0, 0 raised to 1 after
        {10000, {{5, 0, 0}, {4, 1, 51}, {3, 52, 102}, {2, 103, 153}, {1, 154, 255}}, 5},
        {100000, {{31, 0, 0}, {30, 1, 8}, {29, 9, 16}, {1, 240, 255}}, 31},   // slope 31, the default
        {10000000, {{31, 0, 0}, {30, 1, 8}}, 31},                              // held at 31
    };
    for (const Case& c : cases) {
        dsySornelSetWeightTblForRL(c.recordLength);
        EXPECT_EQ(c.recordLength, lastWeightTblRecordLength);
        EXPECT_EQ(c.maxWeight, MaxSlewWeightVal) << c.recordLength;
        expectWeights(c.runs, "record length");
    }

    // The same length again loads nothing: the default weights loaded in between
    // (which leave the remembered length alone) stay.
    dsySornelSetWeightTblForRL(10000);
    dsySornelSetWeightTbl();
    dsySornelSetWeightTblForRL(10000);
    EXPECT_EQ(31, dsySimSornelWeight(0));
    dsySornelSetWeightTblForRL(10000);
    EXPECT_EQ(31, dsySimSornelWeight(0));
    dsySornelSetWeightTblForRL(20000);
    EXPECT_EQ(10, dsySimSornelWeight(0));
}

TEST(DsySornel, TheMapFitsATraceFromItsCountsOrItsRecordLength)
{
    ASSERT_TRUE(dsytest::startDriverOnBoard());
    DsyTraceSetup setup{};
    setup.usType = 1;
    setup.intensity = 50;
    setup.ulRecordLength = 10000;
    setup.autoBright = 1;
    setup.countsValid = 1;
    setup.minCount = 1;
    setup.maxCount = 10;
    dsySornelIntensityToMap(&setup);
    EXPECT_EQ((Points{1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 4, 8, 11, 11}), loadedMap());
    EXPECT_EQ(5, dsySimSornelWeight(0)) << "the weights of the record length follow";

    // Without valid counts: 1..(RL / 500 + 1) x the largest weight computed before
    // the call (5 now), for vectors; dots leave out the weight.
    setup.countsValid = 0;
    setup.ulRecordLength = 20000;
    dsySornelIntensityToMap(&setup);
    EXPECT_EQ(breakPoints(50, 1, 41 * 5), loadedMap());
    EXPECT_EQ(10, MaxSlewWeightVal);
    setup.usFormat = 1;
    dsySornelIntensityToMap(&setup);
    EXPECT_EQ(breakPoints(50, 1, 41), loadedMap());
    // A huge record length is held at the largest count.
    setup.usFormat = 0;
    setup.ulRecordLength = 400000000;
    dsySornelIntensityToMap(&setup);
    EXPECT_EQ(breakPoints(50, 1, 0x7FFFF), loadedMap());
}

TEST(DsySornel, CompressionRatioAndTheCountsOfAPass)
{
    ASSERT_TRUE(dsytest::startDriverOnBoard());
    struct Case {
        int32_t ratio;
        UINT16 written;
        uint16_t pseudo1X;
    };
    const Case cases[] = {{1, 1, 1}, {4, 7, 1}, {5, 4, 0}, {10, 9, 0}};
    for (const Case& c : cases) {
        dsySornelCompRatio(c.ratio);
        EXPECT_EQ(c.written, dsySimRegister(0x21)) << c.ratio;
        EXPECT_EQ(c.pseudo1X, pseudo1XSornelActive) << c.ratio;
    }

    // One pixel hit until its 19-bit count saturates, one hit once with the
    // lightest weight: the registers read 0x7FFFF (upper 7, lower 0xFFFF) and 1.
    dsySornelSetMapTbl();
    dsySornelSetWeightTbl();
    for (int k = 0; k < 17000; ++k)
        dsySimSornelHit(100, 200, 0);
    dsySimSornelHit(10, 20, 255);
    EXPECT_EQ(0x7FFFFu, dsySimSornelCount(100, 200));
    dsySimSornelEndPass(3);
    EXPECT_EQ(0x7, dsySimRegister(0x24));
    EXPECT_EQ(0xFFFF, dsySimRegister(0x25));
    EXPECT_EQ(0x7FFFF, dsySornelGetMaxCount());
    EXPECT_EQ(1, dsySornelGetMinCount());
    // The counts became steps of colour set 3 in the update plane.
    const int update = dsySimDisplayedPlane() == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0;
    EXPECT_EQ(3 * 16 + 15, dsySimPixel(update, 100, 200));
    EXPECT_EQ(3 * 16 + 1, dsySimPixel(update, 10, 20));
    EXPECT_EQ(0u, dsySimSornelCount(100, 200)) << "the next pass starts from 0";
    // Steps of the default map: 10 reaches two break points, 9 one.
    EXPECT_EQ(2, dsySimSornelStep(10));
    EXPECT_EQ(1, dsySimSornelStep(9));
    EXPECT_EQ(0, dsySimSornelStep(0));
}

TEST(DsySornel, ContractViolationsStopTheCallingTask)
{
    ASSERT_TRUE(dsytest::startDriverOnBoard());
    static uint32_t map[DSY_SORNEL_MAP_LENGTH_MAX];
    static uint8_t weights[DSY_SLEW_LENGTH_MAX];
    struct Case {
        const char* text;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Assertion failed: parameter <= DSY_SORNEL_MAP_WEIGHT_MAX",
         [] { dsySornelCalcMapTbl(map, DSY_SORNEL_MAP_LENGTH_MAX, 0x80000); }},
        {"Assertion failed: table != nullptr", [] { dsySornelCalcMapTbl(nullptr, 1, 310); }},
        {"Assertion failed: count <= DSY_SORNEL_MAP_LENGTH_MAX", [] { dsySornelCalcMapTbl(map, 16, 310); }},
        {"Assertion failed: pulSrcData[i] <= DSY_SORNEL_MAP_WEIGHT_MAX",
         [] {
             map[3] = 0x80000;
             dsySornelSetCustomMapTbl(map, 0, DSY_SORNEL_MAP_LENGTH_MAX);
         }},
        {"Assertion failed: pucSrcData[i] <= DSY_SLEW_WEIGHT_MAX",
         [] {
             weights[7] = 32;
             dsySornelSetCustomWeightTbl(weights, 0, DSY_SLEW_LENGTH_MAX);
         }},
        {"Assertion failed: startIndex + count <= DSY_SLEW_LENGTH_MAX",
         [] { dsySornelSetCustomWeightTbl(weights, 200, 100); }},
    };
    for (const Case& c : cases) {
        fwtest::LogCapture log;
        EXPECT_EQ(1, fwtest::runInTaskState(c.call)) << c.text;
        EXPECT_TRUE(dsytest::eventually([&] { return log.count(c.text) == 1; })) << c.text;
    }
    // 0x7FFFF itself is a valid parameter; semWfm is free after the stopped loads.
    EXPECT_EQ(0, fwtest::runInTaskState([] { dsySornelCalcMapTbl(map, DSY_SORNEL_MAP_LENGTH_MAX, 0x7FFFF); }));
    EXPECT_EQ(1, sem_count(semWfm));
}

}  // namespace
