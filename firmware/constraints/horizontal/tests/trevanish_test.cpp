// Segmented acquisition: frame-number limits and tracking, and how many frames
// (or how long a record) the acquisition memory holds on a node.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "constraints/conversions/wfm_enum.h"
#include "constraints/horizontal/zvh_constraint_lib.h"
#include "horz_test_support.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_records.h"

using namespace horztest;

namespace {

// Checks two parts of segmented acquisition: keeping frame numbers within the counts of the
// waveforms that are on, and fitting records into acquisition memory. The tracking tests fill a
// Tracking, call run() and read the adjusted frames and limits back from the same object. The
// memory tests pack a node block and ask either for the frames a length allows or for the length a
// frame count allows. Those on the HorzLibrary fixture depend on its board and its dirty view.
// Global switches changed by a test are set back in the test itself.
constexpr uint32_t kAll = 0x00A30004, kLive = 0x00A34004;
constexpr uint32_t kWfmCh1 = 0x00448004, kWfmMath1 = 0x00484004, kWfmRef1 = 0x004A0004;

// The arguments of trevanishTrackAdjust, with the three limit arrays.
struct Tracking {
    int32_t sel = 0, live = 0, ref = 0;
    dbmsInOutAllDataType selValues[MAXWFMS] = {}, pairAValues[MAXWFMS] = {}, pairBValues[MAXWFMS] = {};
    // Each limit array is built over the values array declared above, which is where the tests
    // read the results.
    dbmsInOutAllArrayDataType selLimits{MAXWFMS, selValues};
    dbmsInOutAllArrayDataType pairALimits{MAXWFMS, pairAValues};
    dbmsInOutAllArrayDataType pairBLimits{MAXWFMS, pairBValues};
    dbmsRWLongType selRecord = {};
    uint32_t source = kWfmCh1, track = kAll, acqType = kAcqTrevanish;
    int16_t on[MAXWFMS] = {};
    int32_t mathCounts[4] = {}, refCounts[4] = {}, liveCount = 0;
    int32_t pairALive = 0, pairARef = 0, pairBLive = 0, pairBRef = 0;

    void run()
    {
        // Pair B goes in before pair A, and the counts sit between the switches and the pairs.
        // Many arguments share a type, so a wrong order could compile unnoticed.
        trevanishTrackAdjust(&sel, &live, &ref, &selLimits, &selRecord, &source, &track, &acqType, on,
                             mathCounts, refCounts, &liveCount, &pairBLimits, &pairBLive, &pairBRef,
                             &pairALimits, &pairALive, &pairARef);
    }
    // [minimum, maximum] of a limit array for a channel (or math) and a reference.
    static std::vector<int32_t> limits(const dbmsInOutAllDataType* values)
    {
        // Slot 0 stands for the channel and math group and slot 8 for the references;
        // expectSameForEachClass checks that the other slots agree with these two.
        return {values[0].longData.minValue, values[0].longData.maxValue, values[8].longData.minValue,
                values[8].longData.maxValue};
    }
    void expectSameForEachClass(const dbmsInOutAllDataType* values)
    {
        for (int i = 0; i < MAXWFMS; ++i) {
            const int first = i < 8 ? 0 : 8;
            EXPECT_EQ(values[i].longData.minValue, values[first].longData.minValue) << i;
            EXPECT_EQ(values[i].longData.maxValue, values[first].longData.maxValue) << i;
        }
    }
};

// Source reference 1 on with 6 frames, channel 1 on with 10.
Tracking refAndChannel(int32_t sel, int32_t live, int32_t ref)
{
    // Frames count from 0, so 6 reference frames allow 0 to 5 and 10 live frames allow 0 to 9. The
    // source is the reference, so sel has the reference's limit.
    Tracking t;
    t.source = kWfmRef1;
    t.on[0] = 1;
    t.on[8] = 1;
    t.liveCount = 10;
    t.refCounts[0] = 6;
    t.sel = sel;
    t.live = live;
    t.ref = ref;
    return t;
}

TEST(TrevanishTracking, TrackedTogetherTheFramesMoveWithinTheirLimits)
{
    Tracking t = refAndChannel(5, 3, 4);
    t.pairALive = 0, t.pairARef = 0;
    t.pairBLive = 12, t.pairBRef = 4;
    t.run();
    EXPECT_EQ(std::vector<int32_t>({t.sel, t.live, t.ref}), std::vector<int32_t>({5, 3, 4}));
    // Tracked frames share one shift, so the tightest frame sets the room. Live frame 3 can drop
    // by 3, which gives sel a minimum of 5 - 3 = 2; sel is already at its top, 5, so nothing can
    // rise.
    EXPECT_EQ(t.selRecord.minValue, 2);
    EXPECT_EQ(t.selRecord.maxValue, 5);
    EXPECT_EQ(Tracking::limits(t.selValues), std::vector<int32_t>({0, 3, 1, 4}));
    t.expectSameForEachClass(t.selValues);
    // Pair A moves nothing; pair B's live frame is past 9 and both come down by 3.
    EXPECT_EQ(Tracking::limits(t.pairAValues), std::vector<int32_t>({0, 5, 0, 5}));
    EXPECT_EQ(t.pairBLive, 9);
    EXPECT_EQ(t.pairBRef, 1);
    // From 9 and 1 the pair can drop by only 1 before its reference reaches 0, and cannot rise
    // because live is at its last frame.
    EXPECT_EQ(Tracking::limits(t.pairBValues), std::vector<int32_t>({8, 9, 0, 1}));
    t.expectSameForEachClass(t.pairBValues);

    // Frame 7 is 2 past the last reference frame, so all three drop by 2, including the two that
    // were within range.
    Tracking moved = refAndChannel(7, 3, 4);
    moved.run();
    EXPECT_EQ(std::vector<int32_t>({moved.sel, moved.live, moved.ref}), std::vector<int32_t>({5, 1, 2}));
}

TEST(TrevanishTracking, LiveTrackingClampsEachFrameToItsGroup)
{
    Tracking t = refAndChannel(7, 12, -2);
    t.track = kLive;
    // One frame below 0 and one past the end: each is clamped alone, with no shift passed to its
    // partner.
    t.pairALive = -1, t.pairARef = 6;
    t.run();
    EXPECT_EQ(std::vector<int32_t>({t.sel, t.live, t.ref}), std::vector<int32_t>({5, 9, 0}));
    EXPECT_EQ(t.selRecord.minValue, 0);
    EXPECT_EQ(t.selRecord.maxValue, 5);
    EXPECT_EQ(t.pairALive, 0);
    EXPECT_EQ(t.pairARef, 5);
    for (const dbmsInOutAllDataType* values : {t.selValues, t.pairAValues, t.pairBValues}) {
        EXPECT_EQ(Tracking::limits(values), std::vector<int32_t>({0, 9, 0, 5}));
        t.expectSameForEachClass(values);
    }
}

TEST(TrevanishTracking, CountsThatSetNoLimitOrOneFrame)
{
    // The last frame is the count less one, so this is the limit a count of INT32_MAX would give.
    const int32_t none = INT32_MAX - 1;
    struct Case {
        const char* what;
        uint32_t acqType;
        int16_t ch1, math1;
        int32_t liveCount, mathCount;
        bool recall;
        int32_t liveMax;
    } cases[] = {
        {"no waveform on", kAcqTrevanish, 0, 0, 10, 10, false, none},
        {"not segmented", kAcqRt, 1, 1, 10, 10, false, none},
        {"a 0 count counts as one frame", kAcqTrevanish, 1, 1, 10, 0, false, 0},
        {"the smallest count of the group", kAcqTrevanish, 1, 1, 10, 4, false, 3},
        {"channels have no count during a recall", kAcqTrevanish, 1, 0, 10, 0, true, none},
    };
    for (const Case& c : cases) {
        Tracking t;
        t.track = kLive;
        t.acqType = c.acqType;
        t.source = kWfmMath1;
        t.on[0] = c.ch1;
        t.on[4] = c.math1;
        t.liveCount = c.liveCount;
        t.mathCounts[0] = c.mathCount;
        t.sel = -3;
        t.live = 50;
        // This is a global, so it is cleared right after the run to keep a recall from leaking
        // into the next case.
        RecallInProgress = c.recall ? 1 : 0;
        t.run();
        RecallInProgress = 0;
        EXPECT_EQ(t.selValues[0].longData.maxValue, c.liveMax) << c.what;
        EXPECT_EQ(t.sel, 0) << c.what;   // negative frames come up to 0
        // Frame 50 stays when no limit applies and otherwise falls to the last frame, for example
        // 3 for a count of 4.
        EXPECT_EQ(t.live, std::min(50, c.liveMax)) << c.what;
    }
    // Tracked together with no limits, nothing moves.
    Tracking t = refAndChannel(5, 3, 4);
    t.acqType = kAcqRt;
    t.run();
    EXPECT_EQ(std::vector<int32_t>({t.sel, t.live, t.ref}), std::vector<int32_t>({5, 3, 4}));
    // The minimum holds even without counts: live frame 3 may not go below 0, so sel stops at 5 -
    // 3 = 2.
    EXPECT_EQ(t.selRecord.minValue, 2);
    EXPECT_EQ(t.selRecord.maxValue, none);
}

TEST(TrevanishMemory, MemoryPerRecord)
{
    // The 4 multiplies both the 10 inside the brackets and the 100 outside: 2 * 1058 + 400 = 2516.
    EXPECT_EQ(determineTotalAcqMemPerRecord(10, 4, 1000, 5, 6, 7, 2, 100), 2 * (40 + 1000 + 5 + 6 + 7) + 400);
    EXPECT_EQ(determineTotalAcqMemPerRecord(0, 1, 100, -50, 0, 0, 1, 0), 50);
    int32_t frames = 3;
    EXPECT_EQ(*trevanishFrameAdjust(&frames, &frames, &frames, 1), 6);
    EXPECT_EQ(*trevanishMultipleAdjust(&frames, &frames, -2), 2);
}

// Node block: byte 1 options, 3 combination, 5 row, 6 requested node, 7 node in use.
int64_t nodeBlock(int comb, int row, int node, int options = 0x40)
{
    // Bytes count from the most significant end. Combination 0, row 16 and node 9 give
    // 0x0040000000100909. The fields are widened to 64 bits before the large shifts, which would
    // overflow an int.
    return (int64_t{options} << 48) | (int64_t{comb} << 32) | (int64_t{row} << 16) |
           (int64_t{node} << 8) | node;
}

struct FrameCount {
    int32_t count;
    uint32_t multiplier;
    int16_t rolling;
};

FrameCount maxFrames(int comb, int row, int node, int32_t length, uint32_t acqMode = kDigSample,
                     double duration = 0, uint32_t zvh = kOff, int32_t nodeArg = -1)
{
    const int64_t block = nodeBlock(comb, row, node);
    const int16_t extra = 0, header = 100, overhead = 10;
    const int32_t memory = 4000000;
    // The 99s match no expected value, so an output left unwritten shows up.
    FrameCount r = {0, 99, 99};
    // With nodeArg at its default of -1, the node comes from byte 7 of the block.
    r.count = calculateMaxAcqPossibleTrevanishcount(&length, &extra, &extra, &block, &acqMode, &memory,
                                                    &header, &overhead, duration, zvh, &r.multiplier,
                                                    &r.rolling, nodeArg);
    return r;
}

TEST_F(HorzLibrary, FrameCountDoublesPipesUntilARecordFits)
{
    // Row 16: node 9 one pipe real time, node 11 four pipes, node 12 equivalent time.
    // Memory 4,000,000 per pipe, header 100, overhead 10: one pipe holds 3,999,936.
    struct Case {
        const char* what;
        int comb, node;
        int32_t length;
        uint32_t acqMode;
        double duration;
        uint32_t zvh;
        // The count is whole records times the rolling factor. 3,999,936 / 250,000 leaves 15
        // records, times 4 makes 60; two samples a point leave 7, which makes 28.
        FrameCount expected;
    } cases[] = {
        {"one pipe, rolled over four", 0, 9, 250000, kDigSample, 0, kOff, {15 * 4, 1, 4}},
        {"two samples a point", 0, 9, 250000, kDigHiRes, 0, kOff, {7 * 4, 1, 4}},
        {"with the burden", 0, 9, 250000, kDigSample, 1e-6, kOff, {15 * 4, 1, 4}},
        {"doubled to four pipes", 0, 9, 9000000, kDigSample, 0, kOff, {1, 4, 1}},
        {"fast raster does not double", 0, 9, 9000000, kDigSample, 0, kOn, {0, 1, 4}},
        {"at least (header + 768) a pipe", 0, 11, 100, kDigSample, 0, kOff, {15999840 / 3472, 1, 1}},
        {"equivalent time is not rolled", 0, 12, 2000000, kDigSample, 0, kOff, {1, 1, 1}},
        {"two pipes a channel roll by two", 1, 9, 250000, kDigSample, 0, kOff, {15 * 2, 1, 2}},
    };
    for (const Case& c : cases) {
        const FrameCount r = maxFrames(c.comb, 16, c.node, c.length, c.acqMode, c.duration, c.zvh);
        EXPECT_EQ(r.count, c.expected.count) << c.what;
        EXPECT_EQ(r.multiplier, c.expected.multiplier) << c.what;
        EXPECT_EQ(r.rolling, c.expected.rolling) << c.what;
    }
    // The burden counts: 250,000 + 2,500 points at 1 us on 0.4 ns leave 15 still,
    // at 1 ms (2,500,000 points) only one.
    EXPECT_EQ(maxFrames(0, 16, 9, 250000, kDigSample, 1e-3).count, 1 * 4);
    // The node given overrides byte 7.
    EXPECT_EQ(maxFrames(0, 16, 12, 250000, kDigSample, 0, kOff, 9).count, 15 * 4);
    EnableTrevanishRollingBrusk = 0;
    EXPECT_EQ(maxFrames(0, 16, 9, 250000).count, 15);
    // The fixture does not restore this switch, so it must be set back here for later tests.
    EnableTrevanishRollingBrusk = 1;
}

int32_t longestFor(int32_t frames)
{
    // The block names node 9, yet the results below include lengths of other nodes, because the
    // function searches the row.
    const int64_t block = nodeBlock(0, 16, 9);
    const int16_t extra = 0, header = 100, overhead = 10;
    const int32_t memory = 4000000;
    const uint32_t mode = kDigSample;
    return calculateMaxAcqPossibleRLenForTrevanishcount(&frames, &extra, &extra, &block, &mode, &memory,
                                                        &header, &overhead, 0);
}

TEST_F(HorzLibrary, LongestRecordForAFrameCount)
{
    struct Case {
        int32_t frames;
        uint32_t repet;
        // The result is a length the table offers, not the computed limit: 199,889 points a frame
        // gives 125,000, since the next length, 250,000, is too long.
        int32_t length;
    } cases[] = {
        {4, kAcqRt, 500000},    // limit 999,882: node 10, two pipes
        {20, kAcqRt, 125000},   // limit 199,889
        {1, kAcqRt, 1000000},   // four pipes, the last real-time node
        {1, kAcqEt, 2000000},   // equivalent time allowed unless real time is asked for
        {1000000, kAcqRt, 0},   // nothing fits
        {0, kAcqRt, 0},
    };
    for (const Case& c : cases) {
        // The acquisition type is read through the dirty view, whose entries last for the whole
        // test, so each case sets its own.
        dirty.enums[kRepetParam] = c.repet;
        EXPECT_EQ(longestFor(c.frames), c.length) << c.frames;
    }
}

}  // namespace
