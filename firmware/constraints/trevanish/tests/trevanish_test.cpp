// Segmented acquisition on the instrument's own definition: the frame count against
// memory and the record length, the modes that cannot run with it, the frame
// numbers shown from 1 and stored from 0, tracking, and the time-stamp query.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "constraints/horizontal/zvh_constraint_lib.h"
#include "constraints/trevanish/trevanish_constraints.h"
#include "mathmeas/compiler/math_resources.h"
#include "timebase_fixture.h"

namespace {

using namespace tbtest;

// Enumerators.
constexpr uint32_t kTrevanish = 0x006B4004, kLive = 0x00A34004, kAll = 0x00A30004;
constexpr uint32_t kWfmCh1 = 0x00448004, kWfmCh2 = 0x0044C004;
constexpr uint32_t kTsAll = 0x00B64004, kTsSelected = 0x00B7C004, kTsQuery = 0x00AD0004;

// Parameters.
constexpr uint32_t kCount = 0x00B180D4, kAcqType = 0x009AC070, kRecLengthList = 0x009DC0F4;
constexpr uint32_t kHistogram = 0x00AA4070, kReadouts = 0x00B28070, kSelWfm = 0x01834070;
constexpr uint32_t kSelFrame = 0x011A0054, kNumFrames = 0x01DD0054, kStartFrame = 0x01DDC054;
constexpr uint32_t kRefFrame = 0x00B40054, kRefWfm = 0x00B48070, kTrack = 0x011BC070;
constexpr uint32_t kRefFrameR = 0x00B44054, kRefWfmR = 0x00B4C070, kTrackR = 0x011C0070;
constexpr uint32_t kSelFrameLiveR = 0x011A4054, kSelFrameRefR = 0x011A8054;
constexpr uint32_t kNumFramesLiveR = 0x01DD4054, kStartFrameLiveR = 0x01DE0054;
constexpr uint32_t kTsDone = 0x0145C070, kTsType = 0x0146C070, kTsSrc = 0x01460070;
constexpr uint32_t kTsStart = 0x01464054, kTsStop = 0x01468054, kTsGmt = 0x001BC054, kTsFrac = 0x001B8060;
constexpr uint32_t kTsPtr = 0x003B8054, kSrMode = 0x00E68070, kSrReadDone = 0x00F3C070;
constexpr uint32_t kWfmMemory = 0x010380D4, kResourceTable = 0x00BEC06C;

// Errors.
constexpr uint32_t kErr38 = 38, kErr39 = 39, kErr40 = 40, kErr41 = 41, kErr42 = 42, kErr52 = 52;

class Trevanish : public TimeBase {
protected:
    bool refused(int32_t result) { return result == 1; }

    // Segmented acquisition on, at 200 us/div with 50-point records: memory for well
    // over 100000 frames.
    void roomyFrames()
    {
        ASSERT_EQ(transaction(kTrevanishMode, kOn), 0);
        ASSERT_EQ(transaction(kTDiv, 200e-6), 0);
        ASSERT_EQ(transaction(kRLen, int32_t{50}), 0);
        ASSERT_EQ(value<int32_t>(kRLen), 50);
        ASSERT_EQ(value<uint32_t>(kAcqType), kTrevanish);
    }

    // What memory and math allow at the record length in use.
    int32_t framesThatFit()
    {
        const int32_t length = value<int32_t>(kRLen);
        const int64_t block = value<int64_t>(kNodeBlock);
        const uint32_t mode = value<uint32_t>(kAcqMode);
        const int32_t memory = value<int32_t>(kAvailableAcqLen);
        const int16_t extraA = value<int16_t>(0x001A00D0), extraB = value<int16_t>(0x001A40D0);
        const int16_t header = value<int16_t>(0x0148C050), overhead = value<int16_t>(0x01490050);
        uint32_t multiplier = 0;
        int16_t rolling = 0;
        const int32_t acq = calculateMaxAcqPossibleTrevanishcount(
            &length, &extraA, &extraB, &block, &mode, &memory, &header, &overhead,
            value<double>(kQueueDuration), kOff, &multiplier, &rolling, -1);
        int16_t states[26] = {};
        for (int i = 0; i < 21; ++i)
            states[i] = value<int16_t>(kActivation, i);
        dbmsBlock table{};
        dbCheckPoint->getBlock(kResourceTable, &table, dbErrorAssert);
        const int32_t math = calculateMaxPossibleTrevanishcount(value<int32_t>(kWfmMemory), &table, states, length);
        std::free(table.data);
        return std::min(acq, math);
    }

    dbmsRWLongListType lengths()
    {
        dbmsRWLongListType list{};
        EXPECT_EQ(store->dbmsGetAll(36, kRecLengthList, &list, -1, 0), 0);
        return list;
    }

    bool sawError(uint32_t id) { return errors.count(id) != 0; }
};

}  // namespace

TEST_F(Trevanish, CountAbove100000IsCappedBeforeMemoryIsAsked)
{
    ASSERT_NO_FATAL_FAILURE(roomyFrames());
    // Memory holds more than 100000 but fewer than 200000: without the cap first the
    // count would come down to what fits.
    ASSERT_GT(framesThatFit(), 100000);
    ASSERT_LT(framesThatFit(), 200000);
    EXPECT_EQ(transaction(kCount, int32_t{200000}), 0);
    EXPECT_EQ(value<int32_t>(kCount), 100000);
    EXPECT_EQ(value<int32_t>(kRLen), 50);
}

TEST_F(Trevanish, TooManyFramesShortenTheRecordOrLowerTheCount)
{
    ASSERT_NO_FATAL_FAILURE(roomyFrames());
    ASSERT_EQ(transaction(kRLen, int32_t{5000}), 0);
    const int32_t length = value<int32_t>(kRLen);
    const int32_t fit = framesThatFit();
    ASSERT_LT(fit, 100000);

    // One frame more than fits: a shorter record holds them, and the time base
    // takes that record's node.
    ASSERT_EQ(transaction(kCount, fit + 1), 0);
    EXPECT_EQ(value<int32_t>(kCount), fit + 1);
    const int32_t shorter = value<int32_t>(kRLen);
    EXPECT_LT(shorter, length);
    EXPECT_EQ(horzLength(static_cast<int32_t>(byte(tbChanComb)), static_cast<int32_t>(byte(tbRow)),
                         static_cast<int32_t>(byte(tbNode)), kOff),
              shorter);
    EXPECT_GE(framesThatFit(), fit + 1);

    // Fewer frames never touch the record.
    ASSERT_EQ(transaction(kCount, int32_t{10}), 0);
    EXPECT_EQ(value<int32_t>(kCount), 10);
    EXPECT_EQ(value<int32_t>(kRLen), shorter);

    // At the shortest record there is nothing to shorten: the count comes down.
    const dbmsRWLongListType list = lengths();
    ASSERT_EQ(transaction(kRLen, list.values[list.valueRangeStart]), 0);
    ASSERT_EQ(value<int32_t>(kRLen), list.values[list.valueRangeStart]);
    ASSERT_EQ(transaction(kTDiv, 5e-9), 0);
    const int32_t shortest = framesThatFit();
    ASSERT_LT(shortest, 100000);
    EXPECT_EQ(transaction(kCount, int32_t{100000}), 0);
    EXPECT_EQ(value<int32_t>(kCount), shortest);
    EXPECT_EQ(value<int32_t>(kRLen), list.values[list.valueRangeStart]);
}

TEST_F(Trevanish, AveragingAndEnvelopeAgainstSegmentedAcquisition)
{
    struct Case {
        const char* what;
        std::vector<Set> before;
        Set request;
        bool refused;
        uint32_t error;
        uint32_t mode, acqMode;
    } cases[] = {
        {"average while on", {set(kTrevanishMode, kOn)}, set(kAcqMode, kAverage), true, kErr38, kOn, kSample},
        {"envelope while on", {set(kTrevanishMode, kOn)}, set(kAcqMode, kEnvelope), true, kErr38, kOn, kSample},
        {"on under average", {set(kAcqMode, kAverage)}, set(kTrevanishMode, kOn), false, kErr39, kOn, kSample},
        {"on under envelope", {set(kAcqMode, kEnvelope)}, set(kTrevanishMode, kOn), false, kErr39, kOn, kSample},
        {"waveform database turns it off", {set(kTrevanishMode, kOn)}, set(kAcqMode, kWfmDB), false, 0, kOff, kWfmDB},
        {"average while off", {}, set(kAcqMode, kAverage), false, 0, kOff, kAverage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(transaction({set(kTrevanishMode, kOff)}), 0);
        ASSERT_EQ(transaction({set(kAcqMode, kSample)}), 0);
        for (const Set& s : c.before)
            ASSERT_FALSE(refused(transaction({s})));
        EXPECT_EQ(refused(transaction({c.request})), c.refused);
        EXPECT_EQ(value<uint32_t>(kTrevanishMode), c.mode);
        EXPECT_EQ(value<uint32_t>(kAcqMode), c.acqMode);
        if (c.error != 0) {
            EXPECT_TRUE(sawError(c.error)) << c.error;
        }
        EXPECT_FALSE(sawError(c.error == kErr38 ? kErr39 : kErr38));
    }
}

TEST_F(Trevanish, HistogramAndSegmentedAcquisitionTurnEachOtherOffWithoutRefusing)
{
    // On while the histogram is in use: the histogram goes.
    ASSERT_EQ(transaction(kHistogram, kOn), 0);
    ASSERT_EQ(value<int16_t>(kActivation, 20), 1);
    EXPECT_FALSE(refused(transaction(kTrevanishMode, kOn)));
    EXPECT_TRUE(sawError(kErr52));
    EXPECT_EQ(value<uint32_t>(kTrevanishMode), kOn);
    EXPECT_EQ(value<uint32_t>(kHistogram), kOff);
    EXPECT_EQ(value<int16_t>(kActivation, 20), 0);

    // The histogram switched on afterwards wins.
    EXPECT_FALSE(refused(transaction(kHistogram, kOn)));
    EXPECT_TRUE(sawError(kErr40));
    EXPECT_EQ(value<uint32_t>(kHistogram), kOn);
    EXPECT_EQ(value<uint32_t>(kTrevanishMode), kOff);
}

TEST_F(Trevanish, RecordLengthAndCountChangesRecompileMathWhileSegmented)
{
    // Math 1 = CH1, on: each recompilation gives it a new program.
    constexpr uint32_t kExprMath = 0x01658068, kMathProgram = 0x00C08054;
    ASSERT_EQ(transaction({text(kExprMath, "CH1", 0), set(kWfmState, kOn, 4)}), 0);
    ASSERT_NE(value<int32_t>(kMathProgram, 0), 0);
    auto recompiles = [this](Set s) {
        const int32_t before = value<int32_t>(kMathProgram, 0);
        EXPECT_EQ(transaction({s}), 0);
        return value<int32_t>(kMathProgram, 0) != before;
    };
    EXPECT_FALSE(recompiles(set(kCount, int32_t{2}))) << "a count while not segmented";
    EXPECT_TRUE(recompiles(set(kTrevanishMode, kOn))) << "switching the mode";
    EXPECT_TRUE(recompiles(set(kCount, int32_t{3}))) << "a count while segmented";
    const int32_t length = value<int32_t>(kRLen);
    EXPECT_TRUE(recompiles(set(kRLen, int32_t{1000}))) << "a record length while segmented";
    EXPECT_NE(value<int32_t>(kRLen), length);
}

TEST_F(Trevanish, FrameNumbersAreShownFromOneAndStoredFromZero)
{
    ASSERT_NO_FATAL_FAILURE(roomyFrames());
    ASSERT_EQ(transaction(kCount, int32_t{10}), 0);
    struct Case {
        uint32_t shown;
        int32_t elem;
        uint32_t stored;
    } cases[] = {
        {kSelFrame, 0, kSelFrameLiveR},   {kSelFrame, 9, kSelFrameRefR},  {kNumFrames, 3, kNumFramesLiveR},
        {kStartFrame, 5, kStartFrameLiveR}, {kRefFrame, -1, kRefFrameR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.shown << " " << c.elem);
        ASSERT_EQ(transaction(c.shown, int32_t{4}, c.elem), 0);
        EXPECT_EQ(value<int32_t>(c.stored), 3);
        EXPECT_EQ(value<int32_t>(c.shown, c.elem), 4);
    }
    // Every element of a group shows the group's value.
    EXPECT_EQ(value<int32_t>(kSelFrame, 7), 4);
    EXPECT_EQ(value<int32_t>(kSelFrame, 11), 4);
}

TEST_F(Trevanish, KnobStepsOnTheSelectedFrameScaleWithTheFrameNumber)
{
    ASSERT_NO_FATAL_FAILURE(roomyFrames());
    ASSERT_EQ(transaction(kCount, int32_t{50000}), 0);
    ASSERT_EQ(value<int32_t>(kCount), 50000);
    struct Case {
        int32_t from;
        DbmsSetCmdType kind;
        int32_t clicks;
        int32_t to;
    } cases[] = {
        {12345, setRelative, 1, 13345},   {12345, setRelative, -2, 10345}, {12345, setRelativeFine, 1, 12346},
        {50, setRelative, 1, 60},   {49990, setRelative, 1, 50000},
        {3, setRelative, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " kind " << c.kind << " clicks " << c.clicks);
        ASSERT_EQ(transaction(kSelFrame, c.from, 0), 0);
        ASSERT_EQ(value<int32_t>(kSelFrame, 0), c.from);
        EXPECT_EQ(run(0, {step(kSelFrame, c.clicks, c.kind, 0)}), 0);
        EXPECT_EQ(value<int32_t>(kSelFrame, 0), c.to);
    }
}

TEST_F(Trevanish, TrackedTogetherTheFramesMoveAsOneAndStopAtTheFirstLimit)
{
    ASSERT_NO_FATAL_FAILURE(roomyFrames());
    ASSERT_EQ(transaction(kCount, int32_t{10}), 0);
    ASSERT_EQ(value<uint32_t>(kRefWfmR), kWfmCh1);
    ASSERT_EQ(transaction(kSelFrame, int32_t{3}, 0), 0);   // live 2
    ASSERT_EQ(transaction(kSelFrame, int32_t{2}, 8), 0);   // reference 1
    ASSERT_EQ(transaction(kRefFrame, int32_t{6}), 0);      // reference frame 5
    ASSERT_EQ(transaction(kTrack, kAll), 0);
    EXPECT_EQ(value<uint32_t>(kTrackR), kAll);

    // Ten frames up: the reference frame reaches frame 10 (stored 9) after four.
    EXPECT_EQ(run(0, {step(kSelFrame, 10, setRelativeFine, 0)}), 0);
    EXPECT_EQ(value<int32_t>(kRefFrameR), 9);
    EXPECT_EQ(value<int32_t>(kSelFrameLiveR), 6);
    EXPECT_EQ(value<int32_t>(kSelFrameRefR), 5);

    // Down by a direct value on the reference frame: all three follow.
    ASSERT_EQ(transaction(kRefFrame, int32_t{8}), 0);
    EXPECT_EQ(value<int32_t>(kRefFrameR), 7);
    EXPECT_EQ(value<int32_t>(kSelFrameLiveR), 4);
    EXPECT_EQ(value<int32_t>(kSelFrameRefR), 3);

    // Live tracking moves one alone.
    ASSERT_EQ(transaction(kTrack, kLive), 0);
    ASSERT_EQ(transaction(kSelFrame, int32_t{1}, 0), 0);
    EXPECT_EQ(value<int32_t>(kSelFrameLiveR), 0);
    EXPECT_EQ(value<int32_t>(kRefFrameR), 7);
}

TEST_F(Trevanish, FirstFramePlusNumberOfFramesStaysWithinTheLastFrame)
{
    ASSERT_NO_FATAL_FAILURE(roomyFrames());
    ASSERT_EQ(transaction(kCount, int32_t{10}), 0);
    ASSERT_EQ(transaction(kNumFrames, int32_t{8}, 0), 0);
    EXPECT_EQ(value<int32_t>(kNumFramesLiveR), 7);

    // First frame 5 would run to frame 12: it comes back to 3 (frames 3-10).
    ASSERT_EQ(transaction(kStartFrame, int32_t{5}, 2), 0);
    EXPECT_EQ(value<int32_t>(kStartFrame, 2), 3);
    EXPECT_EQ(value<int32_t>(kStartFrameLiveR), 2);
    EXPECT_EQ(value<int32_t>(kNumFrames, 2), 8);

    // Now ten frames from frame 3: eight remain.
    ASSERT_EQ(transaction(kNumFrames, int32_t{10}, 4), 0);
    EXPECT_EQ(value<int32_t>(kNumFrames, 4), 8);
    EXPECT_EQ(value<int32_t>(kStartFrame, 4), 3);

    // Within the frames nothing moves.
    ASSERT_EQ(transaction(kStartFrame, int32_t{1}, 0), 0);
    ASSERT_EQ(transaction(kNumFrames, int32_t{10}, 0), 0);
    EXPECT_EQ(value<int32_t>(kNumFrames, 0), 10);
    EXPECT_EQ(value<int32_t>(kStartFrame, 0), 1);
}

TEST_F(Trevanish, ReferenceAndSelectedWaveformsMustBeDisplayed)
{
    ASSERT_EQ(transaction(kTrevanishMode, kOn), 0);
    ASSERT_EQ(value<uint32_t>(kWfmState, 1), kOff);

    // A reference waveform that is not displayed is refused by error, not by undoing.
    EXPECT_FALSE(refused(transaction(kRefWfm, kWfmCh2)));
    EXPECT_TRUE(sawError(kErr41));
    EXPECT_EQ(value<uint32_t>(kRefWfmR), kWfmCh1);

    // Readouts of a selected waveform that is not displayed: the time stamp is not there.
    ASSERT_EQ(transaction({set(kReadouts, kOn), set(kSelWfm, kWfmCh2)}), 0);
    ASSERT_EQ(transaction(kTrevanishMode, kOff), 0);
    EXPECT_FALSE(refused(transaction(kTrevanishMode, kOn)));
    EXPECT_TRUE(sawError(kErr42));

    // Channel 1 goes, channel 2 (the selected one) comes: the reference follows it.
    ASSERT_FALSE(refused(transaction(kWfmState, kOn, 1)));
    EXPECT_FALSE(refused(transaction(kWfmState, kOff, 0)));
    EXPECT_EQ(value<uint32_t>(kRefWfmR), kWfmCh2);
    EXPECT_TRUE(sawError(kErr41));
    EXPECT_EQ(value<uint32_t>(kRefWfm), kWfmCh2);
}

// A recall re-evaluates every waveform state; none of them is switched, so the
// selected waveform that is not displayed is not reported again, and the user's
// next switch of it is.
TEST_F(Trevanish, ARecallReportsNothingForTheStatesItReevaluates)
{
    ASSERT_EQ(transaction(kTrevanishMode, kOn), 0);
    ASSERT_EQ(transaction({set(kReadouts, kOn), set(kSelWfm, kWfmCh2)}), 0);
    ASSERT_EQ(value<uint32_t>(kWfmState, 1), kOff);

    EXPECT_EQ(run(1, {}), 0);
    EXPECT_FALSE(sawError(kErr42));
    EXPECT_FALSE(sawError(kErr41));
    EXPECT_EQ(value<uint32_t>(kRefWfmR), kWfmCh1);

    ASSERT_EQ(transaction(kWfmState, kOn, 1), 0);
    EXPECT_FALSE(refused(transaction(kWfmState, kOff, 1)));
    EXPECT_TRUE(sawError(kErr42));
}

// The results' delivery to the asking channel is the remote command set's (its
// time-stamp query tests); here what the constraint leaves behind.
TEST_F(Trevanish, TimeStampResultsEndTheQueryOrAskForTheNextResult)
{
    struct Case {
        uint32_t type;
        uint32_t mode, readDone;
    } cases[] = {
        {kTsSelected, kOff, kFalse},
        {kTsAll, kTsQuery, kTrue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.type);
        ASSERT_EQ(transaction({set(kSrMode, kTsQuery), set(kSrReadDone, kFalse), set(kTsType, c.type),
                               set(kTsSrc, kWfmCh2), set(kTsStart, int32_t{2}), set(kTsStop, int32_t{7}),
                               set(kTsPtr, int32_t{4}), set(kTsGmt, int32_t{1700000000}), set(kTsFrac, 0.25)}),
                  0);
        ASSERT_EQ(transaction(kTsDone, kTrue), 0);
        EXPECT_EQ(value<uint32_t>(kTsDone), kFalse);
        EXPECT_EQ(value<uint32_t>(kSrMode), c.mode);
        EXPECT_EQ(value<uint32_t>(kSrReadDone), c.readDone);
    }
}

// A write kind a set function does not take fails the write, whatever a client sends;
// the values stay. Frame numbers take direct values and steps, the copies of
// waveform and tracking direct values only.
TEST_F(Trevanish, SetFunctionsFailWritesOfKindsTheyDoNotTake)
{
    using SetFn = int32_t (*)(int32_t, void**);
    struct Case {
        const char* what;
        SetFn fn;
        DbmsSetCmdType kind;
    } cases[] = {
        {"selected frame, list index", trevanishSelFrameSetPseudo, setListIndex},
        {"number of frames, list index", trevanishNumFramesSetPseudo, setListIndex},
        {"first frame, list index", trevanishStartFrameSetPsd, setListIndex},
        {"reference frame, list index", trevanishRefFrameSetPseudo, setListIndex},
        {"reference waveform, step", trevanishRefWfmSetPseudo, setRelative},
        {"tracking, step", trevanishTrackSetPseudo, setRelativeFine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t a = 3, b = 4, d = 5;
        dbmsRWLongType own{7, 0, 9, 1, ""};
        uint32_t track = kLive, type = kTrevanish;
        uint32_t states[12] = {kOn};
        void* args[] = {&a, &b, &d, &own, &track, &type, states};
        // The number and first frame take (live, reference, record, tracking).
        void* pairArgs[] = {&a, &b, &own, &track, &type, states, states};
        const bool pair = c.fn == trevanishNumFramesSetPseudo || c.fn == trevanishStartFrameSetPsd;
        store->pseudoFcnMgr->pendingSetType = c.kind;
        store->pseudoFcnMgr->pendingClicks = 1;
        EXPECT_EQ(c.fn(7, pair ? pairArgs : args), 1);
        store->pseudoFcnMgr->pendingSetType = directSet;
        store->pseudoFcnMgr->pendingClicks = 0;
        EXPECT_EQ(std::vector<int32_t>({a, b, d}), std::vector<int32_t>({3, 4, 5}));
    }
}
