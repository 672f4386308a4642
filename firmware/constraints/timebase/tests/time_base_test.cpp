// The main time base through real transactions on the instrument's definition:
// the time/div row, the channel bytes of the node block, the record-length node
// and the refusals.
#include <cmath>
#include <limits>

#include "timebase_fixture.h"

using namespace tbtest;

namespace {

constexpr int16_t kActive = 1, kInactive = 0;

double nextUp(double v, int ulps)
{
    for (int i = 0; i < ulps; ++i)
        v = std::nextafter(v, std::numeric_limits<double>::infinity());
    return v;
}

}  // namespace

TEST_F(TimeBase, PowerUpChoosesARowAndNodeOfTheTables)
{
    EXPECT_EQ(byte(tbChannelMask), 1u);   // channel 1 active
    EXPECT_EQ(byte(tbNumChannels), 1u);
    EXPECT_EQ(byte(tbChanComb), 0u);
    EXPECT_EQ(byte(tbRow), byte(tbRequestedRow));
    EXPECT_DOUBLE_EQ(value<double>(kTDiv), horzTDiv(byte(tbRow)));
    EXPECT_EQ(value<int32_t>(kRLen), horzLength(0, static_cast<int32_t>(byte(tbRow)),
                                                static_cast<int32_t>(byte(tbNode)), kOff));
    EXPECT_EQ(rlTrigger, 0);
    EXPECT_EQ(tdTrigger, 0);
}

// A time/div between two rows takes the larger; within 4 units in the last place
// of a row it takes that row.
TEST_F(TimeBase, RequestedTimePerDivSelectsItsRow)
{
    struct Case {
        double requested;
        double expected;
    } cases[] = {
        {3e-6, 4e-6},
        {4e-6, 4e-6},
        {nextUp(4e-6, 3), 4e-6},
        {nextUp(4e-6, 6), 10e-6},
        {1.5e-9, 5e-9},   // below the first real-time row of one channel
        {39.0, 40.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        ASSERT_EQ(transaction(kTDiv, c.requested), 0);
        EXPECT_DOUBLE_EQ(value<double>(kTDiv), c.expected);
        EXPECT_DOUBLE_EQ(horzTDiv(byte(tbRow)), c.expected);
        EXPECT_EQ(byte(tbRequestedRow), byte(tbRow));
    }
}

// Two more channels move the combination to one pipe per channel, whose first
// real-time row is above the requested one; the request is kept and comes back.
TEST_F(TimeBase, ChannelsMoveTheRowInUseAndTheRequestComesBack)
{
    ASSERT_EQ(transaction(kTDiv, 5e-9), 0);
    const uint32_t requested = byte(tbRow);
    ASSERT_DOUBLE_EQ(horzTDiv(requested), 5e-9);

    ASSERT_EQ(transaction({set(kActivation, kActive, 1), set(kActivation, kActive, 2)}), 0);
    EXPECT_EQ(byte(tbChannelMask), 0x7u);
    EXPECT_EQ(byte(tbNumChannels), 3u);
    EXPECT_EQ(byte(tbChanComb), 2u);
    EXPECT_EQ(byte(tbRow), static_cast<uint32_t>(horzMinTDivIdx(2, 0)));
    EXPECT_EQ(byte(tbRequestedRow), requested);
    EXPECT_DOUBLE_EQ(value<double>(kTDiv), horzTDiv(byte(tbRow)));

    ASSERT_EQ(transaction({set(kActivation, kInactive, 1), set(kActivation, kInactive, 2)}), 0);
    EXPECT_EQ(byte(tbChanComb), 0u);
    EXPECT_EQ(byte(tbRow), requested);
    EXPECT_DOUBLE_EQ(value<double>(kTDiv), 5e-9);
}

// No row leaves room for even the shortest record: the row in use stays (and no
// look-up past the last row stops the task).
TEST_F(TimeBase, WithoutARowThatFitsTheRowInUseStays)
{
    ASSERT_EQ(transaction(kTDiv, 4e-6), 0);
    const int64_t block = value<int64_t>(kNodeBlock);
    ASSERT_EQ(transaction(kAvailableAcqLen, int32_t{40}), 0);

    EXPECT_EQ(transaction(kTDiv, 1e-3), 0);
    EXPECT_DOUBLE_EQ(value<double>(kTDiv), 4e-6);
    EXPECT_EQ(horzNodeBlockByte(value<int64_t>(kNodeBlock), tbRow), horzNodeBlockByte(block, tbRow));
    EXPECT_EQ(horzNodeBlockByte(value<int64_t>(kNodeBlock), tbRequestedRow),
              horzNodeBlockByte(block, tbRequestedRow));
}

// The queue duration holds the spread of the active channels' deskews.
TEST_F(TimeBase, QueueDurationFollowsTheActiveChannelsDeskew)
{
    ASSERT_EQ(transaction({set(kDeskew, 2e-9, 0), set(kDeskew, -1e-9, 1)}), 0);
    EXPECT_DOUBLE_EQ(value<double>(kQueueDuration), 2e-9);
    ASSERT_EQ(transaction(kActivation, kActive, 1), 0);
    EXPECT_DOUBLE_EQ(value<double>(kQueueDuration), 3e-9);
}

// A requested length halfway between two entries of the row's list takes the
// longer; one point nearer the shorter takes the shorter.
TEST_F(TimeBase, RequestedRecordLengthTakesTheNearestNode)
{
    ASSERT_EQ(transaction(kTDiv, 4e-6), 0);
    const int32_t row = static_cast<int32_t>(byte(tbRow));
    int32_t lengths[HC_MAX_RLEN_SETTINGS] = {};
    int32_t first = -1, last = -1;
    horzLengthList(0, row, 0, std::numeric_limits<int32_t>::max(), 0x40, lengths, &first, &last, 0.0,
                   kOff);
    ASSERT_GE(first, 0);
    ASSERT_GT(last, first + 1);
    const int32_t shorter = lengths[first + 1], longer = lengths[first + 2];
    ASSERT_EQ((longer - shorter) % 2, 0);
    const int32_t halfway = shorter + (longer - shorter) / 2;

    ASSERT_EQ(transaction(kRLen, halfway), 0);
    EXPECT_EQ(value<int32_t>(kRLen), longer);
    EXPECT_EQ(byte(tbNode), static_cast<uint32_t>(first + 2));
    EXPECT_EQ(byte(tbRequestedNode), byte(tbNode));

    ASSERT_EQ(transaction(kRLen, halfway - 1), 0);
    EXPECT_EQ(value<int32_t>(kRLen), shorter);
    EXPECT_EQ(value<uint32_t>(kRestricted), kFalse);
}

// A client's time/div and record length are requests wherever they stand in its
// batch, not only as its last entry.
TEST_F(TimeBase, ARequestAnywhereInTheBatchIsTaken)
{
    ASSERT_EQ(transaction(kTDiv, 4e-6), 0);
    const uint32_t row = byte(tbRow);
    int32_t lengths[HC_MAX_RLEN_SETTINGS] = {};
    int32_t first = -1, last = -1;
    horzLengthList(0, static_cast<int32_t>(row), 0, std::numeric_limits<int32_t>::max(), 0x40, lengths, &first,
                   &last, 0.0, kOff);
    ASSERT_GT(last, first + 1);

    // Each batch also moves a deskew, before or after the request.
    double deskew = 0.0;
    auto batch = [&](Set request, bool requestFirst) {
        deskew += 1e-12;
        return requestFirst ? std::vector<Set>{request, set(kDeskew, deskew, 0)}
                            : std::vector<Set>{set(kDeskew, deskew, 0), request};
    };
    for (bool requestFirst : {true, false}) {
        SCOPED_TRACE(requestFirst ? "request first" : "request last");
        const double tdiv = requestFirst ? 10e-6 : 4e-6;
        ASSERT_NE(value<double>(kTDiv), tdiv);
        ASSERT_EQ(transaction(batch(set(kTDiv, tdiv), requestFirst)), 0);
        EXPECT_DOUBLE_EQ(value<double>(kTDiv), tdiv);
        EXPECT_EQ(byte(tbRequestedRow), byte(tbRow));
    }
    ASSERT_EQ(byte(tbRow), row);
    for (bool requestFirst : {true, false}) {
        SCOPED_TRACE(requestFirst ? "request first" : "request last");
        const int32_t wanted = lengths[requestFirst ? first + 1 : first + 2];
        ASSERT_NE(value<int32_t>(kRLen), wanted);
        ASSERT_EQ(transaction(batch(set(kRLen, wanted), requestFirst)), 0);
        EXPECT_EQ(value<int32_t>(kRLen), wanted);
        EXPECT_EQ(byte(tbRequestedNode), byte(tbNode));
    }
}

// The trigger-position bounds of a record, on the two horizontal references in
// percent: the largest position and its step. The trigger position times, in
// seconds, keep their own range.
TEST_F(TimeBase, ThousandPointsGiveTriggerPositionBounds)
{
    // A row whose list holds 1000 points.
    int32_t row = -1;
    for (int32_t r = 0; r < HC_MAX_TDIV_SETTINGS && row < 0; ++r)
        if (horzLength(0, r, 2, kOff) == 1000 && (horzKey(0, r, 2, kOff) & HC_KEY_FULL_RT))
            row = r;
    ASSERT_GE(row, 0);
    ASSERT_EQ(transaction(kTDiv, horzTDiv(static_cast<uint32_t>(row))), 0);
    ASSERT_EQ(transaction(kRLen, int32_t{1000}), 0);
    ASSERT_EQ(value<int32_t>(kRLen), 1000);

    for (uint32_t id : {kHRef, kDelayHRef}) {
        dbmsRWDoubleType r = {};
        ASSERT_EQ(store->dbmsGetAll(36, id, &r, -1, 0), 0);
        EXPECT_NEAR(r.maxValue, 99.9, 1e-12);
        EXPECT_NEAR(r.resolution, 0.1, 1e-12);
    }
    for (uint32_t id : {kTPos, kTrigPosition}) {
        dbmsRWDoubleType r = {};
        ASSERT_EQ(store->dbmsGetAll(36, id, &r, -1, 0), 0);
        EXPECT_EQ(r.maxValue, 1000.0);
    }
}

// The options byte follows segmented mode, sampling and acquisition mode.
TEST_F(TimeBase, OptionsByteFollowsTheAcquisitionSettings)
{
    struct Case {
        uint32_t trevanish, repet, mode, options;
    } cases[] = {
        {kOff, kAcqRt, kSample, 0x40},  {kOff, kAcqIt, kSample, 0x40},
        // Real-time sampling with the waveform database turns the database off
        // again (acqZizIRCompatibility), so the database comes with equivalent time.
        {kOff, kAcqEt, kSample, 0x42},  {kOff, kAcqEt, kWfmDB, 0x42},
        {kOn, kAcqEt, kSample, 0xC0},   {kOff, kAcqRt, kHiRes, 0x48},
        {kOff, kAcqRt, kPkDetect, 0x50}, {kOff, kAcqEt, kEnvelope, 0x52},
        {kOn, kAcqRt, kHiRes, 0xC8},    {kOff, kAcqRt, kAverage, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.options);
        ASSERT_EQ(transaction({set(kTrevanishMode, c.trevanish), set(kRepet, c.repet),
                               set(kAcqMode, c.mode)}),
                  0);
        EXPECT_EQ(byte(tbOptions), c.options);
    }
}

// The searches take equivalent-time nodes unless the sampling is real time, though
// the node block keeps the same options: at 10 us/div, 2,000,000 points are an
// equivalent-time node.
TEST_F(TimeBase, RealTimeSamplingLowersAnEquivalentTimeNode)
{
    ASSERT_EQ(transaction(kTDiv, 10e-6), 0);
    const int32_t row = static_cast<int32_t>(byte(tbRow));
    ASSERT_EQ(horzLength(0, row, 12, kOff), 2000000);
    ASSERT_TRUE(horzKey(0, row, 12, kOff) & HC_KEY_ET);

    ASSERT_EQ(transaction(kRLen, int32_t{2000000}), 0);
    EXPECT_EQ(value<int32_t>(kRLen), horzLength(0, row, 11, kOff));
    EXPECT_EQ(byte(tbNode), 11u);
    EXPECT_EQ(byte(tbOptions), 0x40u);

    ASSERT_EQ(transaction(kRepet, kAcqIt), 0);
    ASSERT_EQ(transaction(kRLen, int32_t{2000000}), 0);
    EXPECT_EQ(value<int32_t>(kRLen), 2000000);
    EXPECT_EQ(byte(tbNode), 12u);
    EXPECT_EQ(byte(tbOptions), 0x40u);
}

// Channel activations the display format or optical filtering forbid, and time
// bases optical filtering fixes, are refused with their error.
TEST_F(TimeBase, ForbiddenChangesAreRefusedWithTheirError)
{
    struct Case {
        const char* what;
        uint32_t format, filter;
        Set request;
        uint32_t error;
    } cases[] = {
        {"XY", kXy, kOff, set(kActivation, kActive, 2), 34},   // channel 2 is paired with 1
        {"XYZ", kXyz, kOff, set(kActivation, kActive, 3), 35},
        {"optical channel", kYt, kOn, set(kActivation, kActive, 2), 59},
        {"optical time/div", kYt, kOn, set(kTDiv, 4e-6), 59},
        {"optical segmented", kYt, kOn, set(kTrevanishMode, kOn), 59},
        {"optical record length", kYt, kOn, set(kRLen, int32_t{1000}), 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(transaction({set(kFormat, c.format), set(kFilter, c.filter)}), 0);
        const int64_t block = value<int64_t>(kNodeBlock);
        const double tdiv = value<double>(kTDiv);
        EXPECT_EQ(transaction({c.request}), 1);
        EXPECT_EQ(errors, std::set<uint32_t>{c.error});
        EXPECT_EQ(value<int64_t>(kNodeBlock), block);
        EXPECT_EQ(value<double>(kTDiv), tdiv);
        // XYZ starts the fast raster; it stays on in YT until turned off. XY and
        // XYZ turn the channels paired with channel 1 on; they go off again.
        ASSERT_EQ(transaction({set(kFormat, kYt), set(kFilter, kOff), set(kZvhState, kOff), set(kWfmState, kOff, 1),
                               set(kWfmState, kOff, 2), set(kWfmState, kOff, 3)}),
                  0);
    }

    // A mask recall brings its own channels while optical filtering (and its
    // record length) is on.
    constexpr uint32_t kMaskRecall = 0x01790070, kStart = 0x002B4004;
    ASSERT_EQ(transaction(kTDiv, 5e-9), 0);
    ASSERT_EQ(transaction(kRLen, int32_t{500}), 0);
    ASSERT_EQ(value<int32_t>(kRLen), 500);
    ASSERT_EQ(transaction(kFilter, kOn), 0);
    EXPECT_EQ(transaction({set(kActivation, kActive, 1), set(kMaskRecall, kStart)}), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(byte(tbNumChannels), 2u);
    ASSERT_EQ(transaction({set(kFilter, kOff), set(kActivation, kInactive, 1)}), 0);

    // In XY mode a channel whose user state is on may come back.
    ASSERT_EQ(transaction({set(kFormat, kXy), set(kWfmState, kOn, 1)}), 0);
    EXPECT_EQ(transaction(kActivation, kActive, 1), 0);
    EXPECT_TRUE(errors.empty());
}

// A gate-width set that would change the record length is refused without an
// error; the same length request of its own is taken.
TEST_F(TimeBase, GateWidthThatWouldChangeTheRecordLengthIsRefusedSilently)
{
    const int32_t length = value<int32_t>(kRLen);
    const double gate = value<double>(kGateWidth, 0);
    // The gate width last: it is what started the transaction.
    EXPECT_EQ(transaction({set(kRLen, length + 1), set(kGateWidth, gate + 1e-6, 0)}), 1);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(value<int32_t>(kRLen), length);
    EXPECT_EQ(value<double>(kGateWidth, 0), gate);

    EXPECT_EQ(transaction({set(kGateWidth, gate + 1e-6, 0), set(kRLen, length + 1)}), 0);
    EXPECT_EQ(value<int32_t>(kRLen), length);
}

// The segmented-frame count is only ever lowered, to what the acquisition memory
// holds at the record length in use.
TEST_F(TimeBase, FrameCountIsLoweredToWhatTheMemoryHolds)
{
    constexpr uint32_t kFrames = 0x00B180D4, kMaxFrames = 0x01498054;   // trevanish_count, its limit
    ASSERT_EQ(transaction({set(kFrames, int32_t{2000000000}), set(kAcqMode, kAverage)}), 0);
    const int32_t limit = value<int32_t>(kMaxFrames);
    EXPECT_GT(limit, 1);
    EXPECT_LE(value<int32_t>(kFrames), limit);
    EXPECT_GT(value<int32_t>(kFrames), 0);

    ASSERT_EQ(transaction({set(kFrames, int32_t{1}), set(kAcqMode, kSample)}), 0);
    EXPECT_EQ(value<int32_t>(kFrames), 1);

    // Longer records leave room for fewer frames.
    const int32_t length = value<int32_t>(kRLen);
    ASSERT_EQ(transaction(kRLen, length * 20), 0);
    ASSERT_GT(value<int32_t>(kRLen), length);
    EXPECT_LT(value<int32_t>(kMaxFrames), limit);
}
